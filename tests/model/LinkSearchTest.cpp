#include "model/LinkSearch.h"
#include "model/CategoryPath.h"
#include "model/TTovTreeNodes.h"
#include "platform/Text.h"
#include "support/FindCases.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <random>

using testing_support::LowerLetterByLetter;
using testing_support::UserText;

namespace {

std::string line(const TTovTreeNode* category, int link)
{
    const std::string_view description =
        link < category->LinkDescriptions().Count() ? category->LinkDescriptions()[link] : std::string_view();
    return platform::ToUtf8(CategoryPath(category)) + '\t' +
           platform::ToUtf8(category->LinkAddresses()[link]) + '\t' +
           platform::ToUtf8(FirstLine(description));
}

std::vector<std::string> lines(const std::vector<TFoundLink>& found)
{
    std::vector<std::string> result;
    for (const TFoundLink& f : found)
        result.push_back(line(f.category, f.link));
    return result;
}

std::vector<TFoundLink> uncached(const TTovTreeNodes& nodes, std::string_view text)
{
    std::vector<TFoundLink> found;
    FindLinks(nodes, text, [&found](const TTovTreeNode* category, int link) {
        found.push_back({category, link});
    });
    return found;
}

class FindCase : public testing::TestWithParam<find_cases::Case>
{
};

} // namespace

TEST(CategoryPathTest, JoinsTheCaptionsFromTheTopDown)
{
    TTovTreeNodes nodes;
    TTovTreeNode* work = nodes.AddChild(nullptr, "Work");
    TTovTreeNode* tools = nodes.AddChild(nodes.AddChild(work, "Programming"), "Tools");
    EXPECT_EQ(CategoryPath(tools), "Work\\Programming\\Tools");
    EXPECT_EQ(CategoryPath(work), "Work");
    EXPECT_EQ(CategoryPath(nullptr), "");
    EXPECT_EQ(CategoryPath(nodes.AddChild(work, "")), "Work\\");
}

// Each caption is decoded by itself: captions in Windows-1251 and in UTF-8 make one readable
// path, and the escaped form doubles a "\" inside a caption.
TEST(CategoryPathTest, DecodesEachCaptionAndEscapesBackslashesOnRequest)
{
    const std::string work1251 = "\xd0\xe0\xe1\xee\xf2\xe0";         // "Работа"
    const std::string projects1251 = "\xcf\xf0\xee\xe5\xea\xf2\xfb"; // "Проекты"
    const struct
    {
        std::string parent, child, path, escaped;
    } cases[] = {
        {work1251, UserText("Проекты"), "Работа\\Проекты", "Работа\\Проекты"},
        {UserText("Работа"), projects1251, "Работа\\Проекты", "Работа\\Проекты"},
        {work1251, projects1251, "Работа\\Проекты", "Работа\\Проекты"},
        {UserText("Работа"), UserText("Проекты"), "Работа\\Проекты", "Работа\\Проекты"},
        {"A\\B", work1251 + "\\2", "A\\B\\Работа\\2", "A\\\\B\\Работа\\\\2"},
    };
    for (const auto& c : cases) {
        TTovTreeNodes nodes;
        TTovTreeNode* child = nodes.AddChild(nodes.AddChild(nullptr, c.parent), c.child);
        EXPECT_EQ(CategoryPath(child), c.path);
        EXPECT_EQ(EscapedCategoryPath(child), c.escaped);
    }
}

TEST_P(FindCase, FindsTheLinksInTreeOrder)
{
    TTovTreeNodes nodes;
    find_cases::FillCollection(nodes);
    const std::string text = UserText(GetParam().text);
    TLinkSearch search;
    // Twice: the second search reuses what the first folded.
    for (int round = 0; round < 2; ++round) {
        const TLinkSearchResult result = search.Find(nodes, text);
        EXPECT_EQ(lines(result.links), GetParam().found) << "round " << round;
        EXPECT_EQ(result.total, GetParam().found.size());
    }
    EXPECT_EQ(lines(uncached(nodes, text)), GetParam().found);
}

INSTANTIATE_TEST_SUITE_P(Texts, FindCase, testing::ValuesIn(find_cases::Cases()),
                         [](const auto& info) { return find_cases::CaseName(info.param); });

TEST(LinkSearch, FoldsLettersAsTheProgramShowsThem)
{
    EXPECT_EQ(FoldedForSearch("HTTP://Example.ORG/"), "http://example.org/");
    EXPECT_EQ(FoldedForSearch(UserText("ЁЖИК Ёжик")), "ёжик ёжик");
    // Windows-1251 bytes come out as the same letters in UTF-8.
    EXPECT_EQ(FoldedForSearch("\xC0\xE1\xE2"), "абв");
    EXPECT_EQ(SearchWords(" A\tb\r\nВ  "), (std::vector<std::string>{"a", "b", "в"}));
    EXPECT_EQ(FirstLine("one\r\ntwo"), "one");
    EXPECT_EQ(FirstLine("one\ntwo"), "one");
    EXPECT_EQ(FirstLine("one"), "one");
}

// The fold takes shortcuts (eight ASCII bytes at once, two-byte letters by table, an ASCII
// beginning apart from the rest); whatever the text, it must come out as letter by letter.
TEST(LinkSearch, FoldsAsLetterByLetterWhateverTheShortcut)
{
    // Every letter of two bytes, alone and in one run, with ASCII between them.
    std::string twoByteLetters, twoByteLettersApart;
    for (char32_t c = 0x80; c < 0x800; ++c) {
        const std::string letter{static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
        EXPECT_EQ(FoldedForSearch(letter), LowerLetterByLetter(letter)) << "U+" << std::hex << unsigned(c);
        twoByteLetters += letter;
        twoByteLettersApart += letter + "Az";
    }
    const std::string texts[] = {
        twoByteLetters,
        twoByteLettersApart,
        // The neighbours of A-Z and a-z, on and across eight-byte boundaries.
        "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[`abcdefghijklmnopqrstuvwxyz{\x7f",
        "1234567Z",
        "12345678Z",
        "ABCDEFGH",
        std::string("NUL\0INSIDE", 10),
        // ASCII, then Windows-1251 ("Привет"): the whole text is Windows-1251.
        "HTTP://EXAMPLE.COM/\xcf\xf0\xe8\xe2\xe5\xf2",
        // "ЁЖИКёжикЁ" in UTF-8 between ASCII, and Ё in Windows-1251.
        "ABCDEFGH\xd0\x81\xd0\x96\xd0\x98\xd0\x9a\xd1\x91\xd0\xb6\xd0\xb8\xd0\xba\xd0\x81XYZ",
        "\xa8\xb8 \xc0\xdf\xe0\xff",
        // UTF-8 up to a byte at the very end that is not: Windows-1251 throughout.
        "\xd0\x9f\xd0\xa0\xd0\x98\xd0\x92\xd0\x95\xd0\xa2 ABCDEFGHIJ\xff",
        // Broken sequences: a lead byte at the end, a lone continuation, an overlong slash.
        "ABC\xd0",
        "\x80"
        "abcDEF",
        "\xc0\xaf"
        "ABCDEFGH",
        // Letters of three and four bytes, some whose lower case is elsewhere in Unicode: the
        // Kelvin sign, capital sharp s, dotted capital I, Ÿ, and an emoji.
        "300\xe2\x84\xaa K",
        "STRA\xe1\xba\x9e\xe1\xba\x9e"
        "E",
        "\xc4\xb0STANBUL \xc5\xb8 \xce\xa3\xce\xa3",
        "\xe1\xb8\x80\xe1\xbb\xbe \xf0\x9f\x98\x80 SMILE",
    };
    for (const std::string& text : texts)
        EXPECT_EQ(FoldedForSearch(text), LowerLetterByLetter(text)) << testing::PrintToString(text);
}

TEST(LinkSearch, KeepsTheFirstLinksAndCountsThemAll)
{
    TTovTreeNodes nodes;
    TTovTreeNode* a = nodes.AddChild(nullptr, "A");
    TTovTreeNode* b = nodes.AddChild(nullptr, "B");
    for (int i = 0; i < 5; ++i) {
        a->LinkAddresses().Add("http://a/" + std::to_string(i));
        a->LinkDescriptions().Add("");
        b->LinkAddresses().Add("http://b/" + std::to_string(i));
        b->LinkDescriptions().Add("");
    }
    // A link list longer than its descriptions finds its last links by address alone.
    b->LinkAddresses().Add("http://b/more");
    TLinkSearch search;
    const TLinkSearchResult result = search.Find(nodes, "HTTP", 7);
    EXPECT_EQ(result.total, 11u);
    ASSERT_EQ(result.links.size(), 7u);
    EXPECT_EQ(result.links[4], (TFoundLink{a, 4}));
    EXPECT_EQ(result.links[6], (TFoundLink{b, 1}));
    EXPECT_EQ(search.Find(nodes, "more").links, (std::vector<TFoundLink>{{b, 5}}));
}

// The kept folded text is the only thing that could make the search differ from a fresh one:
// random edits of every kind, each followed by a search that must agree with the uncached one.
TEST(LinkSearch, AgreesWithAFreshSearchThroughEdits)
{
    std::mt19937 random(20261216);
    const auto pick = [&random](int count) {
        return std::uniform_int_distribution<int>(0, count - 1)(random);
    };
    const char* const words[] = {"alpha", "Beta", "GAMMA", "дельта", "ЭХО"};
    const auto text = [&] { return UserText(std::string(words[pick(5)]) + " " + words[pick(5)]); };
    TTovTreeNodes nodes;
    TLinkSearch search;
    for (int step = 0; step < 600; ++step) {
        TTovTreeNode* node = nodes.Count() ? nodes.GetNodeFromIndex(pick(nodes.Count())) : nullptr;
        switch (node ? pick(7) : 0) {
        case 0:
            nodes.AddChild(node && pick(2) ? node : nullptr, "c");
            break;
        case 1:
        case 2:
            node->LinkAddresses().Add("http://" + text());
            node->LinkDescriptions().Add(text());
            break;
        case 3:
            if (node->LinkAddresses().Count())
                node->LinkDescriptions().Put(pick(node->LinkAddresses().Count()), text());
            break;
        case 4:
            if (node->LinkAddresses().Count() > 1) {
                const int from = pick(node->LinkAddresses().Count());
                const int to = pick(node->LinkAddresses().Count());
                node->LinkAddresses().Move(from, to);
                node->LinkDescriptions().Move(from, to);
            }
            break;
        case 5:
            if (nodes.Count() > 3)
                nodes.Delete(node);
            break;
        case 6:
            if (TTovTreeNode* other = nodes.GetNodeFromIndex(pick(nodes.Count()));
                !other->HasAsParent(node) && other != node)
                node->MoveTo(other, AttachAddChild);
            break;
        }
        const std::string asked = text();
        const TLinkSearchResult result = search.Find(nodes, asked);
        const std::vector<TFoundLink> expected = uncached(nodes, asked);
        ASSERT_EQ(result.links, expected) << "step " << step << ", " << asked;
        ASSERT_EQ(result.total, expected.size());
    }
}
