/*
 * Table checks of the link rules. They cover which addresses end in a file name, how ampersands
 * are stripped from captions, and what counts as a mail address. They also cover how
 * CopiedLinkKind classifies a copied text, and how a fragment, a query and trailing blanks are
 * cut. Each parameterised suite pairs an input with its expected answer and streams the input on
 * failure, so a failing row can be told apart from the parameter index alone.
 */
#include "model/LinkRules.h"

#include <gtest/gtest.h>

namespace {

// One row of the file-address table: the address, and whether IsFileAddress should call it a file.
struct AddressCase
{
    const char* address;
    bool isFile;
};

class FileAddressTable : public testing::TestWithParam<AddressCase>
{
};

} // namespace

TEST_P(FileAddressTable, EndsInAFileNameWithAnExtension)
{
    // The address is streamed after the check, so the failure message names the row that broke.
    EXPECT_EQ(IsFileAddress(GetParam().address), GetParam().isFile) << GetParam().address;
}

INSTANTIATE_TEST_SUITE_P(
    Table, FileAddressTable,
    testing::Values(AddressCase{"http://a.b/c.html", true}, AddressCase{"http://a.b/d/e.zip", true},
                    AddressCase{"ftp://a.b/d/e.zip", true}, AddressCase{"http://a.b/", false},
                    AddressCase{"http://a.b", false}, AddressCase{"http://a.b/c.d/", false},
                    AddressCase{"http://a.b/c.html?x=1/2", false},
                    AddressCase{"c:\\d\\e.txt", false},
                    // The prefix is found anywhere but cut from the front, and only in lower case.
                    AddressCase{"see http://a", false}, AddressCase{"HTTP://a.b", true},
                    AddressCase{"mailto:a@b.c", false}, AddressCase{"", false},
                    // "https://" is cut as a whole, so a site is no file.
                    AddressCase{"https://a.b", false}, AddressCase{"https://a.b/", false},
                    AddressCase{"https://a.b/c.html", true},
                    AddressCase{"/home/anna/notes.html", true}, AddressCase{"/home/anna/", false},
                    AddressCase{"file:///home/anna/b.html", true}));

// Every ampersand goes, doubled ones included. "Save &&&quit&" becomes "Save quit", not a text
// holding one literal ampersand.
TEST(StripAmpersands, RemovesEveryAmpersand)
{
    EXPECT_EQ(StripAmpersands("&File"), "File");
    EXPECT_EQ(StripAmpersands("Save &&&quit&"), "Save quit");
    EXPECT_EQ(StripAmpersands(""), "");
}

TEST(IsMailAddress, OneAtWithADotBehindIt)
{
    EXPECT_TRUE(IsMailAddress("mailto:x@y.z"));
    EXPECT_FALSE(IsMailAddress("mailto:x@y"));
    EXPECT_FALSE(IsMailAddress("mailto:x.y@z"));
    EXPECT_FALSE(IsMailAddress("mailto:x@y@z.x"));
    EXPECT_TRUE(IsMailAddress("x@y.z"));
    EXPECT_FALSE(IsMailAddress(""));
}

namespace {

// One classification row. The text is passed as already lower-cased and trimmed, and maskMatched
// goes through unchanged. File-address rows with true expect Document, and those with false expect
// None.
struct KindCase
{
    const char* text; // lower-cased and cut
    bool maskMatched;
    TClipboardKinds kinds;
    TLinkKind expected;
};

class CopiedLinkKindTable : public testing::TestWithParam<KindCase>
{
};

// kAll is value-initialised, and the rows expect Web, Ftp, Mail and Document with it, so its
// defaults leave each kind on. kNoFiles turns off only the first flag, which stops Document.
// kNoWeb turns off the second, which stops Web. kNone turns off all four.
constexpr TClipboardKinds kAll{};
constexpr TClipboardKinds kNoFiles{false, true, true, true};
constexpr TClipboardKinds kNoWeb{true, false, true, true};
constexpr TClipboardKinds kNone{false, false, false, false};

} // namespace

TEST_P(CopiedLinkKindTable, FirstKindThatHoldsInOrder)
{
    const KindCase& c = GetParam();
    EXPECT_EQ(CopiedLinkKind(c.text, c.maskMatched, c.kinds), c.expected) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, CopiedLinkKindTable,
    testing::Values(KindCase{"http://a.b/", false, kAll, TLinkKind::Web},
                    KindCase{"http://a.b/c.html", true, kAll, TLinkKind::Document},
                    KindCase{"http://a.b/c.html", true, kNoFiles, TLinkKind::None},
                    KindCase{"http://a.b/c.jpg", false, kAll, TLinkKind::None},
                    KindCase{"ftp://a.b/pub/", false, kAll, TLinkKind::Ftp},
                    KindCase{"ftp://a.b/pub/x.zip", true, kAll, TLinkKind::Document},
                    KindCase{"mailto:x@y.z", false, kAll, TLinkKind::Mail},
                    KindCase{"x@y.z", false, kAll, TLinkKind::None},
                    KindCase{" http://a.b/", false, kAll, TLinkKind::None},
                    KindCase{"http://a.b/", false, kNoWeb, TLinkKind::None},
                    KindCase{"mailto:x@y.z", false, kNone, TLinkKind::None},
                    KindCase{"c:\\d\\e.html", true, kAll, TLinkKind::None},
                    KindCase{"https://a.b/", false, kAll, TLinkKind::Web},
                    KindCase{"https://a.b", false, kAll, TLinkKind::Web},
                    KindCase{"https://a.b/", false, kNoWeb, TLinkKind::None},
                    KindCase{"https://a.b/c.html", true, kAll, TLinkKind::Document},
                    KindCase{"https://a.b/c.jpg", false, kAll, TLinkKind::None},
                    KindCase{"ssh://a.b/", false, kAll, TLinkKind::None},
                    KindCase{"news:comp.lang", false, kAll, TLinkKind::None},
                    KindCase{"/home/anna/notes.html", true, kAll, TLinkKind::Document},
                    KindCase{"/home/anna/notes.html", true, kNoFiles, TLinkKind::None},
                    KindCase{"file:///home/anna/b.html", true, kAll, TLinkKind::Document}));

TEST(CutFragmentAndQuery, CutsAtTheFirstHashThenTheFirstQuestionMark)
{
    EXPECT_EQ(CutFragmentAndQuery("http://a.b/c.html?x=1#top"), "http://a.b/c.html");
    EXPECT_EQ(CutFragmentAndQuery("http://a.b/#x?y"), "http://a.b/");
    EXPECT_EQ(CutFragmentAndQuery("http://a.b/c"), "http://a.b/c");
}

// Only the end is trimmed, so leading and inner blanks stay. A text of blanks and line breaks
// alone becomes empty.
TEST(WithoutTrailingBlanks, DropsLineBreaksAndBlanksAtTheEndOnly)
{
    EXPECT_EQ(WithoutTrailingBlanks("http://a.b/\n"), "http://a.b/");
    EXPECT_EQ(WithoutTrailingBlanks("http://a.b/ \t\r\n\r\n"), "http://a.b/");
    EXPECT_EQ(WithoutTrailingBlanks(" http://a b/"), " http://a b/");
    EXPECT_EQ(WithoutTrailingBlanks(" \r\n"), "");
    EXPECT_EQ(WithoutTrailingBlanks(""), "");
}
