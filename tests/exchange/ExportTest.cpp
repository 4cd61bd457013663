/*
 * Tests bookmark export in the Netscape HTML and XBEL formats by exporting trees and importing the
 * output back, requiring both to give the same TreeText. Tests parameterised over both formats
 * cover awkward texts, texts carrying markup that must stay text, and 200 levels of nesting. Other
 * tests check that Windows-1251 text comes out as UTF-8 and that the format follows the file
 * extension. They also check that an unknown extension is refused without creating a file, that
 * stream and system write failures raise EWriteError while the previous file is kept, and that
 * saved fuzzing inputs survive a round trip.
 */
#include "TreeText.h"
#include "exchange/Bookmarks.h"
#include "model/TTovTreeNodes.h"
#include "platform/Errors.h"
#include "platform/Text.h"
#include "support/SystemHelpers.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <streambuf>

using exchange::BookmarkFormat;
using exchange::ExportBookmarks;
using exchange::ImportBookmarks;
using exchange::ImportBookmarksFromMemory;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::UserText;

namespace {

// Addresses and descriptions are parallel lists in which a link is the pair at one index, so both
// are always appended together.
void addLink(TTovTreeNode* node, std::string address, std::string description)
{
    node->LinkAddresses().Add(address);
    node->LinkDescriptions().Add(description);
}

// Nested categories with the texts that are hard to carry: markup characters, Cyrillic, line
// breaks at either end of a description, empty titles, blanks at the end of lines.
void fillCollection(TTovTreeNodes& nodes)
{
    TTovTreeNode* docs = nodes.AddChild(nullptr, UserText("Документы & <заметки>"));
    addLink(docs, "C:\\a.txt", "Notes");
    addLink(docs, "http://example.com/?a=1&b=\"2\"&c='3'", "Title\r\nsecond line\r\n\r\nfourth line");
    addLink(docs, "mailto:someone@example.com", "");
    addLink(docs, "ftp://example.com/", "\r\nonly a second line");
    addLink(docs, "http://trailing/", "title  \r\nrest with blanks  \r\n");
    addLink(docs, "http://tabs/", "\ttab\tinside\r\n\tindented");
    addLink(docs, "http://end-break/", "title\r\n");
    // A category with an empty title that holds a deeper one, so empty titles must also work as
    // parents.
    TTovTreeNode* old = nodes.AddChild(docs, "");
    TTovTreeNode* deeper = nodes.AddChild(old, "Deeper");
    addLink(deeper, UserText("https://пример.рф/путь"), UserText("Пример\r\nОписание"));
    // Two identical links. Both must come back, and they count toward the 10 links checked below
    // (7 in docs, 3 in deeper).
    addLink(deeper, "same", "same");
    addLink(deeper, "same", "same");
    // A category without links.
    nodes.AddChild(docs, "Empty");
    nodes.AddChild(nullptr, "Misc");
}

// Markup a careless writer would let through into the page.
void fillHostile(TTovTreeNodes& nodes)
{
    TTovTreeNode* node = nodes.AddChild(nullptr, "</H3></DL><script>alert(1)</script>");
    addLink(node, "\"><script>alert(2)</script><a href=\"",
            "</A><H3>fake</H3>\r\n<DT><A HREF=\"javascript:x\">y</A>");
    // Text that already looks like escaped entities must come back literally, not unescaped.
    addLink(node, "http://x/]]><!--", "&amp; &lt; <!-- -->\r\n</desc></bookmark><bookmark href=\"z\">");
    nodes.AddChild(node, "</title></folder><folder><title>x");
}

// Exports into a string so the tests can search it and feed it back to the importer.
std::string exported(const TTovTreeNodes& nodes, BookmarkFormat format)
{
    std::ostringstream out;
    ExportBookmarks(nodes, out, format);
    return out.str();
}

class ExportFormat : public testing::TestWithParam<BookmarkFormat>
{
};

} // namespace

TEST_P(ExportFormat, ImportGivesBackTheSameTree)
{
    TTovTreeNodes nodes;
    fillCollection(nodes);
    const std::string file = exported(nodes, GetParam());
    // The output must be valid UTF-8, including the Cyrillic texts.
    EXPECT_TRUE(platform::IsValidUtf8(file));

    TTovTreeNodes back;
    const exchange::ImportSummary summary = ImportBookmarksFromMemory(file, GetParam(), back, nullptr);
    EXPECT_EQ(TreeText(back), TreeText(nodes));
    // Five categories: docs, the untitled one, Deeper, Empty and Misc.
    EXPECT_EQ(summary.categories, nodes.Count());
    EXPECT_EQ(summary.links, 10);
    // Only categories and links come back from an export.
    EXPECT_EQ(summary.separators + summary.feeds + summary.queries + summary.others, 0);
}

TEST_P(ExportFormat, MarkupInTextsStaysText)
{
    TTovTreeNodes nodes;
    fillHostile(nodes);
    const std::string file = exported(nodes, GetParam());
    EXPECT_EQ(file.find("<script"), std::string::npos) << file;
    EXPECT_EQ(file.find("<H3>fake"), std::string::npos) << file;
    // The first "<!--" in the file must be where "<!-- This is" begins, or there must be none at
    // all.
    EXPECT_EQ(file.find("<!--"), file.find("<!-- This is")) << file;
    EXPECT_EQ(file.find("<bookmark href=\"z\""), std::string::npos) << file;

    TTovTreeNodes back;
    ImportBookmarksFromMemory(file, GetParam(), back, nullptr);
    EXPECT_EQ(TreeText(back), TreeText(nodes));
}

TEST_P(ExportFormat, NestingDeeperThanBrowsersGoReadsBack)
{
    // XML parsers refuse documents nested past a few hundred levels.
    TTovTreeNodes nodes;
    TTovTreeNode* parent = nullptr;
    // 200 categories, each nested in the one before and each with one link.
    for (int i = 0; i < 200; ++i) {
        parent = nodes.AddChild(parent, "level " + std::to_string(i));
        addLink(parent, "http://x/" + std::to_string(i), "d");
    }
    TTovTreeNodes back;
    ImportBookmarksFromMemory(exported(nodes, GetParam()), GetParam(), back, nullptr);
    EXPECT_EQ(TreeText(back), TreeText(nodes));
}

// Each TEST_P runs once per format.
INSTANTIATE_TEST_SUITE_P(Formats, ExportFormat,
                         testing::Values(BookmarkFormat::Netscape, BookmarkFormat::Xbel));

TEST(Export, OldWindows1251TextIsWrittenAsUtf8)
{
    TTovTreeNodes nodes;
    TTovTreeNode* node = nodes.AddChild(nullptr, "\xD1\xF1\xFB\xEB\xEA\xE8"); // "Ссылки" in Windows-1251
    addLink(node, "http://x/",
            "A\x01"
            "B"); // no markup can carry the control character
    TTovTreeNodes back;
    ImportBookmarksFromMemory(exported(nodes, BookmarkFormat::Netscape), BookmarkFormat::Netscape, back,
                              nullptr);
    // The control character is dropped, leaving "AB".
    EXPECT_EQ(TreeText(back), "Ссылки\n- http://x/ | AB\n");
}

TEST(Export, ToAFileByItsExtension)
{
    TTovTreeNodes nodes;
    fillCollection(nodes);
    TempDir dir;
    // The format is chosen by extension. ".HTML" in capitals must also select Netscape.
    ExportBookmarks(nodes, dir.file("b.HTML"));
    ExportBookmarks(nodes, dir.file("b.xbel"));
    EXPECT_EQ(ReadFile(dir.file("b.HTML")), exported(nodes, BookmarkFormat::Netscape));
    EXPECT_EQ(ReadFile(dir.file("b.xbel")), exported(nodes, BookmarkFormat::Xbel));
    // An explicit format overrides the ".txt" extension.
    ExportBookmarks(nodes, dir.file("b.txt"), BookmarkFormat::Xbel);
    EXPECT_EQ(ReadFile(dir.file("b.txt")), exported(nodes, BookmarkFormat::Xbel));

    TTovTreeNodes back;
    ImportBookmarks(dir.file("b.HTML"), back, nullptr);
    EXPECT_EQ(TreeText(back), TreeText(nodes));

    // An unknown extension is refused before any file is created.
    EXPECT_THROW(ExportBookmarks(nodes, dir.file("b.json")), EFileError);
    EXPECT_FALSE(std::filesystem::exists(dir.file("b.json")));
    EXPECT_THROW(ExportBookmarks(nodes, dir.file("missing/b.html")), EFCreateError);
}

TEST(Export, AFailingWriteRaises)
{
    // Takes 100 bytes, then refuses more, as a full disk does.
    class FullDisk : public std::streambuf
    {
        // Bytes still accepted. Both overrides draw on this one budget.
        std::streamsize m_room = 100;
        std::streamsize xsputn(const char*, std::streamsize count) override
        {
            // A short count tells the stream that the rest was not written.
            const std::streamsize taken = std::min(count, m_room);
            m_room -= taken;
            return taken;
        }
        // The counter drops even on refusal, and a return of 0 means the character was accepted.
        int_type overflow(int_type) override { return m_room-- > 0 ? 0 : traits_type::eof(); }
    } buffer;
    std::ostream out(&buffer);
    TTovTreeNodes nodes;
    fillCollection(nodes);
    // The export runs past the 100 bytes, and ExportBookmarks must report the refusal as
    // EWriteError.
    EXPECT_THROW(ExportBookmarks(nodes, out, BookmarkFormat::Xbel), EWriteError);
}

TEST(Export, AWriteTheSystemRefusesNamesTheFileAndTheReason)
{
    if (!testing_support::FileSizeLimit::Available())
        GTEST_SKIP() << "this system cannot limit the size of a file";
    TTovTreeNodes nodes;
    TTovTreeNode* category = nodes.AddChild(nullptr, "many");
    // 2000 links make the export far larger than the 1000-byte limit.
    for (int i = 0; i < 2000; ++i)
        addLink(category, "http://example.com/" + std::to_string(i), "link " + std::to_string(i));
    TempDir dir;
    for (const char* name : {"b.html", "b.xbel"}) {
        SCOPED_TRACE(name);
        const std::string file = dir.file(name);
        // This earlier content must still be in the file after the failed export.
        testing_support::WriteFile(file, "previous");
        std::string message;
        {
            // As on a full disk: the system lets no file grow past 1000 bytes.
            testing_support::FileSizeLimit limit(1000);
            try {
                ExportBookmarks(nodes, file);
            } catch (const EWriteError& error) {
                message = error.what();
            }
        }
        // The message must name the file and the system's reason for EFBIG.
        EXPECT_EQ(message, "Cannot write file " + file + ": " + std::strerror(EFBIG));
        EXPECT_EQ(ReadFile(file), "previous");
    }
}

TEST(Export, InputsFoundByFuzzingReadBackFromTheirExport)
{
    // Inputs kept from fuzzing, stored with the test data.
    const std::filesystem::path folder = std::filesystem::path(PELVOR_TEST_DATA) / "exchange" / "crashers";
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        SCOPED_TRACE(entry.path().filename().string());
        // Every file in the folder must have an extension that names a format.
        const auto format = exchange::FormatFromFileName(entry.path().string());
        ASSERT_TRUE(format);
        TTovTreeNodes nodes;
        try {
            ImportBookmarks(entry.path().string(), nodes, nullptr);
        } catch (const EReadError&) {
            // Inputs the importer refuses are skipped. Only those that import must survive the
            // round trip.
            continue;
        }
        TTovTreeNodes back;
        ImportBookmarksFromMemory(exported(nodes, *format), *format, back, nullptr);
        EXPECT_EQ(TreeText(back), TreeText(nodes));
    }
}
