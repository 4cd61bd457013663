#include "support/BrowserFixtures.h"
#include "support/SystemHelpers.h"
#include "support/TestEnvironment.h"
#include "tools/PlvToolRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

const std::string kData = std::string(PELVOR_TEST_DATA) + "/exchange/";

} // namespace

TEST(PlvToolExchange, ImportNamesWhatCameInAndWhatWasSkipped)
{
    TempDir dir;
    PlvToolResult r = runPlvTool({"import", kData + "firefox.html", dir.file("firefox.plv")});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "imported 6 categories, 5 links; skipped 1 separators, 1 feeds, 2 queries, 0 others\n");
    EXPECT_EQ(runPlvTool({"check", dir.file("firefox.plv")}).out, "6 categories, 5 links\n");

    // The format given wins over the extension.
    WriteFile(dir.file("places.txt"), ReadFile(kData + "nested.xbel"));
    r = runPlvTool({"import", "--format", "xbel", dir.file("places.txt"), dir.file("places.plv")});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "imported 3 categories, 4 links; skipped 1 separators, 0 feeds, 0 queries, 1 others\n");
}

TEST(PlvToolExchange, ExportThenImportGivesTheSameCollection)
{
    TempDir dir;
    ASSERT_EQ(runPlvTool({"import", kData + "chromium.html", dir.file("a.plv")}).code, 0);
    for (const char* file : {"b.html", "b.xbel"}) {
        SCOPED_TRACE(file);
        PlvToolResult r = runPlvTool({"export", dir.file("a.plv"), dir.file(file)});
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, "exported 3 categories, 4 links\n");
        r = runPlvTool({"import", dir.file(file), dir.file("c.plv")});
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(ReadFile(dir.file("c.plv")), ReadFile(dir.file("a.plv")));
    }
    PlvToolResult r = runPlvTool({"export", "--format", "html", dir.file("a.plv"), dir.file("b.txt")});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(ReadFile(dir.file("b.txt")), ReadFile(dir.file("b.html")));
}

TEST(PlvToolExchange, FailuresWriteNothing)
{
    TempDir dir;
    struct Case
    {
        std::vector<std::string> arguments;
        int code;
        std::string message;
        std::string output;
    };
    WriteFile(dir.file("foreign.plv"), "GIF89a");
    const Case cases[] = {
        {{"import", kData + "damaged/truncated.xbel", dir.file("out.plv")}, 1, "is damaged", "out.plv"},
        {{"import", kData + "damaged/web-page.html", dir.file("out.plv")},
         1,
         "is not a Netscape bookmark file",
         "out.plv"},
        {{"import", kData + "damaged/empty.html", dir.file("out.plv")}, 1, "is empty", "out.plv"},
        {{"import", dir.file("missing.html"), dir.file("out.plv")}, 1, "Cannot open file", "out.plv"},
        {{"import", kData + "chromium.html", dir.file("missing/out.plv")},
         1,
         "Cannot create file",
         "missing/out.plv"},
        {{"export", dir.file("foreign.plv"), dir.file("out.html")}, 1, "Invalid format", "out.html"},
        {{"import", kData + "firefox.html"}, 2, "usage: plvtool import", "out.plv"},
        {{"export", "a.plv", "b.html", "c"}, 2, "usage: plvtool export", "b.html"},
        {{"import", dir.file("bookmarks.json"), dir.file("out.plv")}, 2, "cannot tell the format", "out.plv"},
        {{"export", "--format", "json", "a.plv", dir.file("out.html")},
         2,
         "--format takes html or xbel",
         "out.html"},
        {{"export", "a.plv", dir.file("out.html"), "--format"}, 2, "--format takes html or xbel", "out.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[1]);
        const PlvToolResult r = runPlvTool(c.arguments);
        EXPECT_EQ(r.code, c.code);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(std::filesystem::exists(dir.file(c.output)));
    }
    EXPECT_NE(runPlvTool({"help"}).err.find("plvtool import [--format html|xbel] FILE OUT.plv"),
              std::string::npos);
}

// A device or a named pipe in the place of the output is no file to replace: every writer
// refuses it and leaves it what it is.
TEST(PlvToolExchange, EveryWriterRefusesAnOutputThatIsNoFile)
{
    TempDir dir;
    ASSERT_EQ(
        runPlvTool({"copy", std::string(PELVOR_TEST_DATA) + "/collections/example.plv", dir.file("in.plv")})
            .code,
        0);
    struct Target
    {
        std::string name;
        std::string reason;
    };
    std::vector<Target> targets = {{dir.file("folder.out"), "it is a folder"}};
    std::filesystem::create_directory(dir.file("folder.out"));
    if (testing_support::MakeNamedPipe(dir.file("pipe.out")))
        targets.push_back({dir.file("pipe.out"), "not a regular file"});
    if (testing_support::MakeSymbolicLink("/dev/null", dir.file("null.out")))
        targets.push_back({dir.file("null.out"), "not a regular file"});
    for (const Target& target : targets) {
        const std::vector<std::vector<std::string>> commands = {
            {"copy", dir.file("in.plv"), target.name},
            {"import", "--format", "html", kData + "firefox.html", target.name},
            {"export", "--format", "html", dir.file("in.plv"), target.name},
            {"export", "--format", "xbel", dir.file("in.plv"), target.name},
        };
        for (const auto& command : commands) {
            SCOPED_TRACE(command[0] + " " + target.name);
            const PlvToolResult r = runPlvTool(command);
            EXPECT_EQ(r.code, 1);
            EXPECT_EQ(r.err.rfind("plvtool: Cannot create file " + target.name + ": ", 0), 0u) << r.err;
            EXPECT_NE(r.err.find(target.reason), std::string::npos) << r.err;
        }
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("folder.out")));
    if (std::filesystem::exists(dir.file("pipe.out"))) {
        EXPECT_TRUE(std::filesystem::is_fifo(dir.file("pipe.out")));
    }
    if (testing_support::IsSymbolicLink(dir.file("null.out"))) {
        EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
    }
}

TEST(PlvToolExchange, ImportNeverReplacesTheBookmarkFileOrAnotherFile)
{
    TempDir dir;
    const std::string bookmarks = ReadFile(kData + "chromium.html");
    WriteFile(dir.file("same.htm"), bookmarks);
    WriteFile(dir.file("notes.txt"), "my notes");
    struct Case
    {
        std::vector<std::string> arguments;
        const char* message;
    };
    const Case cases[] = {
        {{"import", dir.file("same.htm"), dir.file("same.htm")}, "is the bookmark file being imported"},
        {{"import", dir.file("same.htm"), dir.path().string() + "/./same.htm"},
         "is the bookmark file being imported"},
        {{"import", dir.file("same.htm"), dir.file("notes.txt")}, "exists and is not a collection"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        const PlvToolResult r = runPlvTool(c.arguments);
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    EXPECT_EQ(ReadFile(dir.file("same.htm")), bookmarks);
    EXPECT_EQ(ReadFile(dir.file("notes.txt")), "my notes");

    // A collection, or an empty file, is replaced.
    ASSERT_EQ(runPlvTool({"import", dir.file("same.htm"), dir.file("a.plv")}).code, 0);
    WriteFile(dir.file("empty.plv"), "");
    for (const char* target : {"a.plv", "empty.plv"})
        EXPECT_EQ(runPlvTool({"import", kData + "firefox.html", dir.file(target)}).code, 0) << target;
    EXPECT_EQ(runPlvTool({"check", dir.file("empty.plv")}).out, "6 categories, 5 links\n");
}

TEST(PlvToolExchange, ImportSaysWhereADamagedFileStopped)
{
    TempDir dir;
    const PlvToolResult r =
        runPlvTool({"import", kData + "damaged/inner-list-closed-only.html", dir.file("a.plv")});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "imported 1 categories, 1 links; skipped 0 separators, 0 feeds, 0 queries, 0 others\n"
              "the file is damaged: stopped at line 2 (the file ends inside a list of bookmarks); what "
              "came before was imported\n");
}

// An output that is the input, by any name, or an existing file of another kind than the one
// written, is someone's work: every writer refuses it and leaves it as it was.
TEST(PlvToolExchange, AnOutputThatIsTheInputOrOfAnotherKindIsRefused)
{
    TempDir dir;
    ASSERT_EQ(runPlvTool({"import", kData + "chromium.html", dir.file("a.plv")}).code, 0);
    ASSERT_EQ(runPlvTool({"export", dir.file("a.plv"), dir.file("old.html")}).code, 0);
    ASSERT_EQ(runPlvTool({"export", dir.file("a.plv"), dir.file("old.xbel")}).code, 0);
    WriteFile(dir.file("notes.html"), "<html><body>my notes</body></html>\n");
    WriteFile(dir.file("notes.txt"), "remember the milk\n");
    std::filesystem::create_hard_link(dir.file("a.plv"), dir.file("hard.html"));
    const bool linked = testing_support::MakeSymbolicLink(dir.file("a.plv"), dir.file("soft.xbel"));
    struct Case
    {
        std::vector<std::string> arguments;
        std::string message;
    };
    std::vector<Case> cases = {
        {{"export", "--format", "html", dir.file("a.plv"), dir.file("a.plv")},
         "is the collection being exported"},
        {{"export", dir.file("a.plv"), dir.file("hard.html")}, "is the collection being exported"},
        {{"export", dir.file("a.plv"), dir.file("notes.html")}, "exists and is not an HTML bookmark file"},
        {{"export", dir.file("a.plv"), dir.file("old.xbel"), "--format", "html"},
         "exists and is not an HTML bookmark file"},
        {{"export", "--format", "xbel", dir.file("a.plv"), dir.file("old.html")},
         "exists and is not an XBEL bookmark file"},
        {{"copy", dir.file("a.plv"), dir.file("a.plv")}, "is the collection being copied"},
        {{"copy", dir.file("a.plv"), dir.file("notes.txt")}, "exists and is not a collection"},
        {{"copy", dir.file("a.plv"), dir.file("old.html")}, "exists and is not a collection"},
    };
    if (linked)
        cases.push_back(
            {{"export", dir.file("a.plv"), dir.file("soft.xbel")}, "is the collection being exported"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[0] + " " + c.arguments[c.arguments.size() - 1]);
        std::map<std::string, std::string> before;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            before[entry.path().string()] = ReadFile(entry.path().string());
        const PlvToolResult r = runPlvTool(c.arguments);
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        for (const auto& [file, bytes] : before)
            EXPECT_EQ(ReadFile(file), bytes) << file;
    }
    // A file of the kind written is replaced as before.
    EXPECT_EQ(runPlvTool({"export", dir.file("a.plv"), dir.file("old.html")}).code, 0);
    EXPECT_EQ(runPlvTool({"export", dir.file("a.plv"), dir.file("old.xbel")}).code, 0);
    EXPECT_EQ(runPlvTool({"copy", dir.file("a.plv"), dir.file("b.plv")}).code, 0);
    EXPECT_EQ(runPlvTool({"copy", dir.file("a.plv"), dir.file("b.plv")}).code, 0);
}

TEST(PlvToolExchange, BrowserStoresAreKnownByTheirContent)
{
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "ff");
    std::filesystem::create_directories(dir.path() / "ch");
    // Names that say nothing of the format.
    const std::string places = testing_support::MakeFirefoxPlaces(dir.path() / "ff");
    const std::string bookmarks = testing_support::MakeChromiumBookmarks(dir.path() / "ch");
    std::filesystem::rename(bookmarks, dir.file("saved.html"));
    const std::pair<std::string, const char*> cases[] = {
        {places,
         "imported 6 categories, 6 links; skipped 1 separators, 0 feeds, 1 queries, 0 others, 1 tags, "
         "2 empty or internal roots\n"},
        {dir.file("saved.html"),
         "imported 4 categories, 4 links; skipped 0 separators, 0 feeds, 0 queries, 0 "
         "others, 0 tags, 1 empty or internal roots\n"},
    };
    for (const auto& [file, said] : cases) {
        SCOPED_TRACE(file);
        PlvToolResult r = runPlvTool({"import", file, dir.file("out.plv")});
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, said);
    }
    EXPECT_EQ(runPlvTool({"check", dir.file("out.plv")}).out, "4 categories, 4 links\n");

    WriteFile(dir.file("settings.json"), R"({"theme": "dark"})");
    PlvToolResult r = runPlvTool({"import", dir.file("settings.json"), dir.file("bad.plv")});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "plvtool: " + dir.file("settings.json") + " is not a Chromium bookmark file\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("bad.plv")));
}

TEST(PlvToolExchange, BrowsersListsTheProfilesOfAFakeHome)
{
    TempDir home;
    const std::filesystem::path h = home.path();
    std::filesystem::create_directories(h / ".mozilla/firefox/a.default");
    WriteFile((h / ".mozilla/firefox/profiles.ini").string(),
              "[Profile0]\nName=default\nIsRelative=1\nPath=a.default\n");
    testing_support::MakeFirefoxPlaces(h / ".mozilla/firefox/a.default");
    std::filesystem::create_directories(h / ".config/vivaldi/Default");
    testing_support::MakeChromiumBookmarks(h / ".config/vivaldi/Default");
    testing_support::ScopedEnvironment setHome("HOME", h);
    testing_support::ScopedEnvironment noConfig("XDG_CONFIG_HOME", nullptr);
    const PlvToolResult r = runPlvTool({"browsers"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "Firefox\tdefault\t" + (h / ".mozilla/firefox/a.default/places.sqlite").string() +
                         "\t6\n" + "Vivaldi\tDefault\t" + (h / ".config/vivaldi/Default/Bookmarks").string() +
                         "\t4\n");
}
