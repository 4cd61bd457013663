#include "support/SystemHelpers.h"
#include "support/TestEnvironment.h"
#include "tools/PlvToolRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

const std::string kData = std::string(PELVOR_TEST_DATA) + "/exchange/";

using Result = PlvToolResult;

Result run(std::vector<std::string> arguments)
{
    return runPlvTool(std::move(arguments));
}

} // namespace

TEST(PlvToolExchange, ImportNamesWhatCameInAndWhatWasSkipped)
{
    TempDir dir;
    Result r = run({"import", kData + "firefox.html", dir.file("firefox.plv")});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "imported 6 categories, 5 links; skipped 1 separators, 1 feeds, 2 queries, 0 others\n");
    EXPECT_EQ(run({"check", dir.file("firefox.plv")}).out, "6 categories, 5 links\n");

    // The format given wins over the extension.
    WriteFile(dir.file("places.txt"), ReadFile(kData + "nested.xbel"));
    r = run({"import", "--format", "xbel", dir.file("places.txt"), dir.file("places.plv")});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "imported 3 categories, 4 links; skipped 1 separators, 0 feeds, 0 queries, 1 others\n");
}

TEST(PlvToolExchange, ExportThenImportGivesTheSameCollection)
{
    TempDir dir;
    ASSERT_EQ(run({"import", kData + "chromium.html", dir.file("a.plv")}).code, 0);
    for (const char* file : {"b.html", "b.xbel"}) {
        SCOPED_TRACE(file);
        Result r = run({"export", dir.file("a.plv"), dir.file(file)});
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, "exported 3 categories, 4 links\n");
        r = run({"import", dir.file(file), dir.file("c.plv")});
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(ReadFile(dir.file("c.plv")), ReadFile(dir.file("a.plv")));
    }
    Result r = run({"export", "--format", "html", dir.file("a.plv"), dir.file("b.txt")});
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
        {{"import", kData + "damaged/truncated.html", dir.file("out.plv")}, 1, "is damaged", "out.plv"},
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
        const Result r = run(c.arguments);
        EXPECT_EQ(r.code, c.code);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(std::filesystem::exists(dir.file(c.output)));
    }
    EXPECT_NE(run({"help"}).err.find("plvtool import [--format html|xbel] FILE OUT.plv"), std::string::npos);
}

// A device or a named pipe in the place of the output is no file to replace: every writer
// refuses it and leaves it what it is.
TEST(PlvToolExchange, EveryWriterRefusesAnOutputThatIsNoFile)
{
    TempDir dir;
    ASSERT_EQ(
        run({"copy", std::string(PELVOR_TEST_DATA) + "/collections/example.plv", dir.file("in.plv")}).code,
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
            const Result r = run(command);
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
