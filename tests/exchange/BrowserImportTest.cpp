/*
 * Tests the import of browser bookmark stores: Firefox places.sqlite databases and Chromium
 * Bookmarks JSON files. Each case builds a fixture store in a temporary folder, imports it into a
 * TTovTreeNodes tree, and compares the tree's TreeText rendering and the ImportSummary counts with
 * expected strings. Cases cover detecting the store kind, importing under an existing category,
 * and reading a database held open by a running Firefox. They also cover refusing foreign or
 * damaged files with an EReadError that names the file and leaves the tree as it was, surviving
 * hostile nesting, huge titles and parent cycles, and finding profiles in a fake home folder.
 */
#include "TreeText.h"
#include "exchange/BrowserBookmarks.h"
#include "exchange/BrowserProfiles.h"
#include "model/TTovTreeNodes.h"
#include "platform/Errors.h"
#include "support/BrowserFixtures.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>

using exchange::BrowserStore;
using exchange::ImportSummary;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::UserText;
using testing_support::WriteFile;

namespace {

// Puts every count of an ImportSummary into one string in a fixed order, so a single comparison
// checks all seven counts and a failure shows which one differs.
std::string summaryText(const ImportSummary& s)
{
    return std::to_string(s.categories) + " categories, " + std::to_string(s.links) + " links, " +
           std::to_string(s.separators) + " separators, " + std::to_string(s.queries) + " queries, " +
           std::to_string(s.tags) + " tags, " + std::to_string(s.roots) + " roots, " +
           std::to_string(s.others) + " others";
}

// Expected TreeText of the Firefox fixture: each category on its own line, indented two spaces per
// level, with its links below it as "- address | title". The Cyrillic title goes through UserText
// before the comparison.
const char* const kFirefoxTree = "Bookmarks Menu\n"
                                 "- https://www.mozilla.org/firefox/central/ | Getting Started\n"
                                 "  Reading\n"
                                 "  - https://example.org/short | A short read\n"
                                 "  - https://example.org/long-read?a=1&b=2 | A long read\n"
                                 "    Science\n"
                                 "      Physics\n"
                                 "      - https://example.org/quantum | Квантовая механика\n"
                                 "Bookmarks Toolbar\n"
                                 "- https://developer.mozilla.org/ | MDN Web Docs\n"
                                 "Other Bookmarks\n"
                                 "- https://example.org/wal | Written last\n";

// The Chromium counterpart has one fewer root. The ftp link shows that addresses other than http
// ones are kept.
const char* const kChromiumTree = "Bookmarks bar\n"
                                  "- https://www.chromium.org/ | The Chromium Projects\n"
                                  "  Work\n"
                                  "  - https://example.com/tracker?id=1&view=board | Tracker\n"
                                  "    Physics\n"
                                  "    - https://example.org/quantum | Квантовая механика\n"
                                  "Other bookmarks\n"
                                  "- ftp://ftp.example.com/pub/ | Files\n";

} // namespace

TEST(BrowserImport, StoresComeInAsTheirBrowserShowsThem)
{
    TempDir dir;
    // One case per store kind: file is the fixture path made in dir, and tree and summary are the
    // expected outputs of the import.
    struct Case
    {
        std::string file;
        BrowserStore store;
        const char* tree;
        const char* summary;
    };
    const Case cases[] = {
        // Folders in their positions, not their rows' order; the separator, the query, the tag,
        // the tags root and the empty mobile root are left out and counted; the link whose row
        // is only in the -wal comes in.
        {testing_support::MakeFirefoxPlaces(dir.path()), BrowserStore::Firefox, kFirefoxTree,
         "6 categories, 6 links, 1 separators, 1 queries, 1 tags, 2 roots, 0 others"},
        {testing_support::MakeChromiumBookmarks(dir.path()), BrowserStore::Chromium, kChromiumTree,
         "4 categories, 4 links, 0 separators, 0 queries, 0 tags, 1 roots, 0 others"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The kind is worked out from the file alone and must match the kind the fixture was built
        // as.
        EXPECT_EQ(exchange::BrowserStoreOfFile(c.file), c.store);
        TTovTreeNodes nodes;
        // ImportAnyBookmarkFile is given no store kind, so this also checks that it picks the
        // right reader by itself. A null parent puts the roots at the top level.
        const ImportSummary summary = exchange::ImportAnyBookmarkFile(c.file, nodes, nullptr);
        EXPECT_EQ(TreeText(nodes), UserText(c.tree));
        EXPECT_EQ(summaryText(summary), c.summary);

        // Under a category, the roots become its subcategories.
        TTovTreeNodes under;
        // A top-level "Browser" category. Importing under it must put the same roots one level
        // down.
        TTovTreeNode* parent = under.AddChild(nullptr, "Browser");
        exchange::ImportBrowserBookmarks(c.file, c.store, under, parent);
        // The first root under "Browser" must carry the same title as the first root of the
        // top-level import.
        EXPECT_EQ(under.GetFirstNode()->GetFirstChild()->Text(), nodes.GetFirstNode()->Text());
        // The same categories plus "Browser" alone, so importing under a parent neither drops nor
        // repeats any category.
        EXPECT_EQ(under.Count(), nodes.Count() + 1);
    }
    // The fixture is true to its word: the main file alone lacks the last link (of the 8 rows
    // of bookmarks, with the query and the tag).
    EXPECT_EQ(testing_support::BookmarksInMainFileAlone(cases[0].file), 7);
}

// The fixture is held open as by a running browser. The import must still see a write made
// meanwhile, and must leave the original untouched.
TEST(BrowserImport, ALockedDatabaseIsReadFromACopyWithItsLatestWrites)
{
    TempDir dir;
    const std::string places = testing_support::MakeFirefoxPlaces(dir.path());
    // Recorded so that the test can show afterwards that the import never wrote to the original
    // file.
    const auto before = std::filesystem::last_write_time(places);
    testing_support::RunningFirefox firefox(places);
    // Makes sure the hold really blocks a plain read; otherwise the test would not reach the
    // reading-from-a-copy path at all.
    ASSERT_FALSE(testing_support::PlacesReadable(places));

    TTovTreeNodes nodes;
    const ImportSummary summary =
        exchange::ImportBrowserBookmarks(places, BrowserStore::Firefox, nodes, nullptr);
    // One more than the 6 links of the plain fixture: the link added while the database is held
    // must come in, and the next check finds it by its address.
    EXPECT_EQ(summary.links, 7);
    EXPECT_NE(TreeText(nodes).find("- https://example.org/while-running | Added while running\n"),
              std::string::npos);
    // An unchanged write time shows the import read the database without modifying it.
    EXPECT_EQ(std::filesystem::last_write_time(places), before);
    // Nothing of the copy is left behind.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().rfind("places.sqlite", 0), 0u) << entry.path();
}

TEST(BrowserImport, FilesThatAreNotStoresAreRefusedNamingTheFile)
{
    TempDir dir;
    // The bytes of a real fixture, used as the base for each damaged variant below.
    const std::string valid = ReadFile(testing_support::MakeFirefoxPlaces(dir.path()));
    std::string oldVersion = valid;
    // Zeroing the three high bytes of the four-byte field makes its value exactly 12, which the
    // expected message then quotes.
    oldVersion[60] = oldVersion[61] = oldVersion[62] = 0;
    oldVersion[63] = 12; // user_version, big-endian at offset 60
    // Keeps only the first 4196 bytes.
    std::string truncated = valid.substr(0, 4096 + 100);
    std::string garbled = valid;
    // Flips bits in every seventh byte from offset 4096 on. The first 4096 bytes, including the
    // field at offset 60, stay as they were.
    for (std::size_t i = 4096; i < garbled.size(); i += 7)
        garbled[i] = static_cast<char>(garbled[i] ^ 0x5A);
    struct Case
    {
        const char* name;
        std::string bytes;
        BrowserStore store;
        const char* message;
    };
    // Messages are prefixes. Those ending in "is " accept any reason after the file name.
    const Case cases[] = {
        {"empty.sqlite", "SQLite format 3" + std::string(1, '\0') + std::string(84, '\0'),
         BrowserStore::Firefox, "empty.sqlite is "},
        {"nothing.sqlite", "", BrowserStore::Firefox,
         "nothing.sqlite is not a Firefox bookmark database (places.sqlite)"},
        {"old.sqlite", oldVersion, BrowserStore::Firefox,
         "old.sqlite is a Firefox bookmark database of an unknown version (12)"},
        {"truncated.sqlite", truncated, BrowserStore::Firefox, "truncated.sqlite is "},
        {"garbled.sqlite", garbled, BrowserStore::Firefox, "garbled.sqlite is "},
        {"array.json", "[1, 2, 3]", BrowserStore::Chromium, "array.json is not a Chromium bookmark file"},
        {"other.json", R"({"name": "a settings file"})", BrowserStore::Chromium,
         "other.json is not a Chromium bookmark file"},
        {"broken.json", R"({"roots": {"other": {"children": [)", BrowserStore::Chromium,
         "broken.json is not a Chromium bookmark file: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.file(c.name);
        WriteFile(file, c.bytes);
        // Each case runs through both the path-based and the in-memory reader. The in-memory call
        // is given the file name so that its message names the same file.
        for (const bool inMemory : {false, true}) {
            TTovTreeNodes nodes;
            // A category that exists before the import. The count of 1 checked afterwards shows a
            // refused file adds no partial tree.
            nodes.AddChild(nullptr, "Kept");
            try {
                if (inMemory)
                    exchange::ImportBrowserBookmarksFromMemory(c.bytes, c.store, nodes, nullptr, file);
                else
                    exchange::ImportBrowserBookmarks(file, c.store, nodes, nullptr);
                // Reached only if the import returned normally, which counts as a failure here.
                ADD_FAILURE() << "no error";
            } catch (const EReadError& error) {
                // rfind with position 0 is a prefix test. dir.file puts the temporary folder in
                // front of the expected text, so the message must begin with the full path.
                EXPECT_EQ(std::string(error.what()).rfind(dir.file(c.message), 0), 0u) << error.what();
            }
            EXPECT_EQ(nodes.Count(), 1);
        }
    }
    {
        TTovTreeNodes nodes;
        // A file that does not exist raises EFOpenError, not the EReadError used for bad content.
        EXPECT_THROW(exchange::ImportBrowserBookmarks(dir.file("missing.sqlite"), BrowserStore::Firefox,
                                                      nodes, nullptr),
                     EFOpenError);
    }
}

TEST(BrowserImport, HostileStoresEndInATreeOrAnError)
{
    // Nesting past any browser's, and one title of five megabytes.
    std::string deep;
    // A million nested folder objects that are never closed. The only accepted outcome is an
    // EReadError.
    for (int i = 0; i < 1'000'000; ++i)
        deep += R"({"type":"folder","children":[)";
    TTovTreeNodes nodes;
    EXPECT_THROW(
        exchange::ImportBrowserBookmarksFromMemory(deep, BrowserStore::Chromium, nodes, nullptr, "x"),
        EReadError);
    // 5 << 20 is 5,242,880 'x' characters in a single title. It must still import as one link.
    const std::string wide = R"({"roots":{"other":{"children":[{"type":"url","url":"http://a/","name":")" +
                             std::string(5 << 20, 'x') + R"("}]}}})";
    // The same tree is reused after the failed call above, and the count checked is only that of
    // this call's summary.
    EXPECT_EQ(
        exchange::ImportBrowserBookmarksFromMemory(wide, BrowserStore::Chromium, nodes, nullptr, "x").links,
        1);

    // Rows whose parents make a cycle through the root, or are the rows themselves: what the
    // root reaches comes in once, the rest is counted.
    TempDir dir;
    const std::string places = testing_support::MakeFirefoxPlaces(dir.path());
    // Row 1 gets parent 16, and row 13 becomes its own parent.
    testing_support::ChangePlaces(places, "UPDATE moz_bookmarks SET parent = 16 WHERE id = 1;"
                                          "UPDATE moz_bookmarks SET parent = 13 WHERE id = 13");
    TTovTreeNodes cyclic;
    const ImportSummary summary =
        exchange::ImportBrowserBookmarks(places, BrowserStore::Firefox, cyclic, nullptr);
    // Compared with the plain fixture, links fall from 6 to 5 and others rise from 0 to 1, while
    // categories stay at 6. The cycle therefore repeats no folder, and the row that is no longer
    // reached is counted rather than placed.
    EXPECT_EQ(summaryText(summary),
              "6 categories, 5 links, 1 separators, 1 queries, 1 tags, 2 roots, 1 others");
}

TEST(BrowserProfiles, ProfilesOfBothKindsAreFoundInAFakeHome)
{
    TempDir home;
    const std::filesystem::path h = home.path();
    // Firefox in its old place and a second profile in the new one; Chromium with two profiles,
    // one named in Local State; Brave with one; a Chromium folder without bookmarks.
    std::filesystem::create_directories(h / ".mozilla/firefox/abcd.default-release");
    // The second profile points at a folder that is never created, and it is absent from the
    // expected list.
    WriteFile((h / ".mozilla/firefox/profiles.ini").string(),
              "[Install4F96D1932A9F858E]\nDefault=abcd.default-release\n\n"
              "[Profile0]\nName=default-release\nIsRelative=1\nPath=abcd.default-release\nDefault=1\n\n"
              "[Profile1]\nName=no places yet\nIsRelative=1\nPath=efgh.empty\n\n[General]\nVersion=2\n");
    testing_support::MakeFirefoxPlaces(h / ".mozilla/firefox/abcd.default-release");
    std::filesystem::create_directories(h / "config/mozilla/firefox/Profiles/xyz.work");
    // CRLF line endings, which the profiles.ini reader must accept.
    WriteFile((h / "config/mozilla/firefox/profiles.ini").string(),
              "[Profile0]\r\nName=Work\r\nIsRelative=1\r\nPath=Profiles/xyz.work\r\n");
    testing_support::MakeFirefoxPlaces(h / "config/mozilla/firefox/Profiles/xyz.work");
    // The google-chrome Default folder gets no Bookmarks file, and no Chrome row is expected.
    for (const char* folder : {"config/chromium/Default", "config/chromium/Profile 1",
                               "config/BraveSoftware/Brave-Browser/Default", "config/google-chrome/Default"})
        std::filesystem::create_directories(h / folder);
    testing_support::MakeChromiumBookmarks(h / "config/chromium/Default");
    // A Bookmarks file whose roots is a number. It is still listed, with count -1.
    WriteFile((h / "config/chromium/Profile 1/Bookmarks").string(), "{\"roots\": 3}");
    // Gives Default the display name "Person 1", which replaces its folder name. Profile 1 has no
    // entry here and keeps its folder name.
    WriteFile((h / "config/chromium/Local State").string(),
              R"({"profile": {"info_cache": {"Default": {"name": "Person 1"}}}})");
    testing_support::MakeChromiumBookmarks(h / "config/BraveSoftware/Brave-Browser/Default");

    std::string listed;
    // Two search roots: the home folder for the .mozilla location, and home/config for the others.
    for (const auto& p : exchange::FindBrowserProfiles({h.string(), (h / "config").string()}))
        listed += p.browser + "|" + p.profile + "|" + std::filesystem::relative(p.path, h).string() + "|" +
                  std::to_string(p.count) + "\n";
    // Counts are link counts. The 6 and 4 match the link counts of the Firefox and Chromium import
    // summaries above.
    EXPECT_EQ(listed, "Firefox|default-release|.mozilla/firefox/abcd.default-release/places.sqlite|6\n"
                      "Firefox|Work|config/mozilla/firefox/Profiles/xyz.work/places.sqlite|6\n"
                      "Chromium|Person 1|config/chromium/Default/Bookmarks|4\n"
                      "Chromium|Profile 1|config/chromium/Profile 1/Bookmarks|-1\n"
                      "Brave|Default|config/BraveSoftware/Brave-Browser/Default/Bookmarks|4\n");
}
