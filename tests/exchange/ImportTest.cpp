/*
 * Tests bookmark import: each fixture file is imported at the top level of an empty tree, drawn
 * with TreeText and checked against the expected tree text and against the counts in the returned
 * ImportSummary. Further tests import under a category that already holds entries, choose the
 * format from the file name or from an explicit argument, and require a damaged, foreign, missing
 * or unopenable file to throw while leaving the tree as it was. The last test imports straight
 * from memory.
 */
#include "TreeText.h"
#include "exchange/Bookmarks.h"
#include "model/TTovTreeNodes.h"
#include "platform/Errors.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using exchange::BookmarkFormat;
using exchange::ImportBookmarks;
using exchange::ImportSummary;
using testing_support::TempDir;
using testing_support::UserText;
using testing_support::WriteFile;

namespace {

// Folder of the import fixtures, built from the PELVOR_TEST_DATA build setting; every fixture name
// and damaged case is appended to it.
const std::string kData = std::string(PELVOR_TEST_DATA) + "/exchange/";

// Puts all six counts into one string in a fixed order, so a single comparison checks every count
// and a failure shows which one differs.
std::string summaryText(const ImportSummary& s)
{
    return std::to_string(s.categories) + " categories, " + std::to_string(s.links) + " links, " +
           std::to_string(s.separators) + " separators, " + std::to_string(s.feeds) + " feeds, " +
           std::to_string(s.queries) + " queries, " + std::to_string(s.others) + " others";
}

// One import case: a file name relative to kData, the expected tree in TreeText form (passed
// through UserText before comparing), and the expected summary in summaryText form.
struct Fixture
{
    const char* file;
    const char* tree;
    const char* summary;
};

// The two XBEL fixtures expect the same tree and counts. Both files must therefore come out as the
// same text whatever bytes each holds, for example "Документация" in the nested folder.
const Fixture kFixtures[] = {
    // Bookmarks outside every folder go into a category named after the file's <H1>; folder
    // descriptions, dates, icons, keywords and tags are left behind.
    {"firefox.html",
     "Bookmarks Menu\n"
     "- https://www.mozilla.org/en-US/firefox/central/ | Getting Started\n"
     "Reading\n"
     "- https://example.org/long-read?a=1&b=2 | A long read\\r\\nTwo paragraphs about <markup>\\r\\nand a "
     "second line\n"
     "- https://example.org/after | After the folders\n"
     "  Science\n"
     "  - https://example.org/physics | Physics\n"
     "  Empty\n"
     "Bookmarks Toolbar\n"
     "- https://developer.mozilla.org/ | MDN Web Docs\\r\\nReference for web developers\n"
     "Other Bookmarks\n",
     "6 categories, 5 links, 1 separators, 1 feeds, 2 queries, 0 others"},
    {"chromium.html",
     "Bookmarks bar\n"
     "- https://www.chromium.org/ | The Chromium Projects\n"
     "  Work\n"
     "  - https://example.com/tracker?id=1&view=board | Tracker\n"
     "  - https://example.com/wiki | Wiki\n"
     "Other bookmarks\n"
     "- ftp://ftp.example.com/pub/ | Files\n",
     "3 categories, 4 links, 0 separators, 0 feeds, 0 queries, 0 others"},
    {"entities.html",
     "Новости & погода\n"
     "- https://пример.рф/поиск?q=кот&page=2 | Кот «Учёный» ЖЖ \"тест\" '1' <b>\\r\\nПервая "
     "строка\u00A0описания\\r\\nВторая "
     "строка\n",
     "1 categories, 1 links, 0 separators, 0 feeds, 0 queries, 0 others"},
    {"windows-1251.html",
     "Ссылки\n"
     "- http://example.ru/ | Пример «сайта»\\r\\nОписание\n",
     "1 categories, 1 links, 0 separators, 0 feeds, 0 queries, 0 others"},
    // Folder descriptions and metadata are left behind; an alias counts among the others.
    {"nested.xbel",
     "Places\n"
     "- file:///home/user | Home\n"
     "Projects\n"
     "- https://kde.org/ | KDE & friends\\r\\nDesktop environment\\r\\nand applications\n"
     "- https://example.org/no-title | \n"
     "  Документация\n"
     "  - https://docs.kde.org/?lang=ru&x=<1> | Справка\n",
     "3 categories, 4 links, 1 separators, 0 feeds, 0 queries, 1 others"},
    {"nested-windows-1251.xbel",
     "Places\n"
     "- file:///home/user | Home\n"
     "Projects\n"
     "- https://kde.org/ | KDE & friends\\r\\nDesktop environment\\r\\nand applications\n"
     "- https://example.org/no-title | \n"
     "  Документация\n"
     "  - https://docs.kde.org/?lang=ru&x=<1> | Справка\n",
     "3 categories, 4 links, 1 separators, 0 feeds, 0 queries, 1 others"},
};

// Parameterised over kFixtures, so each file runs the same checks.
class ImportFixture : public testing::TestWithParam<Fixture>
{
};

} // namespace

TEST_P(ImportFixture, GivesTheFilesTreeAtTheTopLevel)
{
    TTovTreeNodes nodes;
    // A null parent puts the imported categories at the top level, so the whole tree is what the
    // import made.
    const ImportSummary summary = ImportBookmarks(kData + GetParam().file, nodes, nullptr);
    EXPECT_EQ(TreeText(nodes), UserText(GetParam().tree));
    EXPECT_EQ(summaryText(summary), GetParam().summary);
    // Walks every node in tree order. Imported categories must have ImageIndex and SelectedIndex
    // -1. Address and description lists must have equal counts, because TreeText pairs them by
    // position.
    for (const TTovTreeNode* n = nodes.GetFirstNode(); n; n = n->GetNext()) {
        EXPECT_EQ(n->ImageIndex(), -1);
        EXPECT_EQ(n->SelectedIndex(), -1);
        EXPECT_EQ(n->LinkAddresses().Count(), n->LinkDescriptions().Count());
    }
}

// One test instance per entry of kFixtures.
INSTANTIATE_TEST_SUITE_P(Browsers, ImportFixture, testing::ValuesIn(kFixtures));

TEST(Import, UnderAParentAddsAfterWhatItHolds)
{
    TTovTreeNodes nodes;
    TTovTreeNode* target = nodes.AddChild(nullptr, "firefox");
    nodes.AddChild(target, "Kept");
    target->LinkAddresses().Add("http://kept/");
    target->LinkDescriptions().Add("kept");
    nodes.AddChild(nullptr, "Next");

    const ImportSummary summary = ImportBookmarks(kData + "firefox.html", nodes, target);
    // Five categories here against six at the top level: the loose bookmarks go straight into the
    // target, as its second link, and no "Bookmarks Menu" category is made for them.
    EXPECT_EQ(summary.categories, 5);
    EXPECT_EQ(summary.links, 5);
    EXPECT_EQ(TreeText(nodes),
              "firefox\n"
              "- http://kept/ | kept\n"
              "- https://www.mozilla.org/en-US/firefox/central/ | Getting Started\n"
              "  Kept\n"
              "  Reading\n"
              "  - https://example.org/long-read?a=1&b=2 | A long read\\r\\nTwo paragraphs about "
              "<markup>\\r\\nand a second line\n"
              "  - https://example.org/after | After the folders\n"
              "    Science\n"
              "    - https://example.org/physics | Physics\n"
              "    Empty\n"
              "  Bookmarks Toolbar\n"
              "  - https://developer.mozilla.org/ | MDN Web Docs\\r\\nReference for web developers\n"
              "  Other Bookmarks\n"
              "Next\n");
}

TEST(Import, FormatFromTheExtensionOrGiven)
{
    using exchange::FormatFromFileName;
    // Only the extension of the last name in the path counts, and case is ignored.
    // "x.html/bookmarks" ends in a name without an extension, and "html" alone has no dot, so
    // neither gives a format.
    EXPECT_EQ(FormatFromFileName("a/bookmarks.html"), BookmarkFormat::Netscape);
    EXPECT_EQ(FormatFromFileName("BOOKMARKS.HTM"), BookmarkFormat::Netscape);
    EXPECT_EQ(FormatFromFileName("places.XBEL"), BookmarkFormat::Xbel);
    EXPECT_EQ(FormatFromFileName("bookmarks.json"), std::nullopt);
    EXPECT_EQ(FormatFromFileName("x.html/bookmarks"), std::nullopt);
    EXPECT_EQ(FormatFromFileName("html"), std::nullopt);
    // FormatFromName accepts "xbel" but not "netscape".
    EXPECT_EQ(exchange::FormatFromName("xbel"), BookmarkFormat::Xbel);
    EXPECT_EQ(exchange::FormatFromName("netscape"), std::nullopt);

    // The format given wins over the extension.
    TempDir dir;
    // XBEL content under a ".txt" name. Without a format the import throws EFileError. Given
    // BookmarkFormat::Xbel, the same file yields the 4 links of nested.xbel.
    WriteFile(dir.file("places.txt"), testing_support::ReadFile(kData + "nested.xbel"));
    TTovTreeNodes nodes;
    EXPECT_THROW(ImportBookmarks(dir.file("places.txt"), nodes, nullptr), EFileError);
    EXPECT_EQ(ImportBookmarks(dir.file("places.txt"), nodes, nullptr, BookmarkFormat::Xbel).links, 4);
}

TEST(Import, DamagedOrForeignFilesChangeNothing)
{
    struct Case
    {
        const char* file;
        const char* message;
    };
    // Each case pairs a file with a fragment its error message must hold. For a damaged file the
    // fragment includes the line where reading failed.
    const Case cases[] = {
        {"damaged/empty.html", "is empty"},
        {"damaged/blank.xbel", "is empty"},
        {"damaged/truncated.xbel", "is damaged (line 24: "},
        {"damaged/control-character.xbel", "is damaged (line 3: "},
        {"damaged/web-page.html", "is not a Netscape bookmark file"},
        {"damaged/chromium.xbel", "is not an XBEL bookmark file"},
        {"damaged/opml.xbel", "is not an XBEL bookmark file"},
    };
    // Every case starts from a fresh tree whose one category holds one link. After the throw the
    // tree must read exactly as before, so a failed import may not leave behind categories or
    // links it had already read.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TTovTreeNodes nodes;
        TTovTreeNode* target = nodes.AddChild(nullptr, "target");
        target->LinkAddresses().Add("a");
        target->LinkDescriptions().Add("b");
        const std::string file = kData + c.file;
        try {
            ImportBookmarks(file, nodes, target);
            ADD_FAILURE() << "no error";
        } catch (const EReadError& error) {
            // The message must name the full path given as well as the reason.
            EXPECT_NE(std::string(error.what()).find(file), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
        EXPECT_EQ(TreeText(nodes), "target\n- a | b\n");
    }

    TTovTreeNodes nodes;
    // A missing file throws EFOpenError. So does kData, which is a folder, even with the format
    // given, and the tree stays empty in both cases.
    EXPECT_THROW(ImportBookmarks(kData + "missing.html", nodes, nullptr), EFOpenError);
    EXPECT_THROW(ImportBookmarks(kData, nodes, nullptr, BookmarkFormat::Netscape), EFOpenError);
    EXPECT_EQ(nodes.Count(), 0);
}

TEST(Import, AListClosedByTheLastBytesIsWhole)
{
    TTovTreeNodes nodes;
    // The outer list is closed by "</dl >", in lower case and with a blank, as the very last bytes
    // of the input; it must still count as closed, giving one category with one link.
    const std::string file =
        "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p><DT><H3>a</H3><DL><p><DT><A HREF=\"x\">y</A></DL></dl >";
    EXPECT_EQ(exchange::ImportBookmarksFromMemory(file, BookmarkFormat::Netscape, nodes, nullptr).links, 1);
    EXPECT_EQ(TreeText(nodes), "a\n- x | y\n");
}
