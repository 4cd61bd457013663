/*
 * Table-driven tests for platform::MatchesMask, which decides whether a whole text matches a mask
 * made of *, ? and [ ] sets. Matching ignores case, also in Cyrillic, and accepts Windows-1251
 * text against a UTF-8 mask. Each MaskCase row is passed through UserText and checked by one
 * parameterized test. Further tests check the message for an unclosed set, and check that masks
 * slow for a naive backtracking matcher still finish.
 */
#include "platform/MatchesMask.h"
#include "platform/Errors.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using platform::MatchesMask;
using testing_support::UserText;

namespace {

struct MaskCase
{
    const char* mask;
    const char* text;
    bool matches;
};

// Lets gtest name a failing row by its mask and text instead of printing the struct's raw bytes.
void PrintTo(const MaskCase& c, std::ostream* out)
{
    *out << c.mask << " on " << c.text;
}

class MatchesMaskTable : public testing::TestWithParam<MaskCase>
{
};

} // namespace

TEST_P(MatchesMaskTable, MatchesTheWholeText)
{
    const MaskCase& c = GetParam();
    // MatchesMask takes the text first and the mask second, although each row is written mask
    // first.
    EXPECT_EQ(MatchesMask(UserText(c.text), UserText(c.mask)), c.matches)
        << "mask " << c.mask << " text " << c.text;
}

// Some rows in brief. "*a" on "aaab" fails because the mask must reach the end of the text.
// "[!abc]" on "A" fails because a negated set also ignores case. "[a-]" takes a trailing dash as a
// literal. "[а-я]*" misses "Ёлка" because Ё lies outside the range а–я, so the mask must list ё
// itself.
INSTANTIATE_TEST_SUITE_P(
    Table, MatchesMaskTable,
    testing::Values(
        MaskCase{"*.html", "http://a.b/index.html", true}, MaskCase{"*.html", "http://a.b/INDEX.HTML", true},
        MaskCase{"*.html", "index.htm", false}, MaskCase{"*.html", "index.html.bak", false},
        MaskCase{"*.htm", "index.html", false}, MaskCase{"*.BMP", "folder.bmp", true},
        MaskCase{"*", "", true}, MaskCase{"", "", true}, MaskCase{"", "a", false}, MaskCase{"?", "", false},
        MaskCase{"?", "a", true}, MaskCase{"?", "ab", false}, MaskCase{"*?*?", "a", false},
        MaskCase{"*?*?", "ab", true}, MaskCase{"a*b*c", "aXbYc", true}, MaskCase{"a*b*c", "abc", true},
        MaskCase{"a*b*c", "acb", false}, MaskCase{"**a**", "bab", true}, MaskCase{"*a", "aaab", false},
        MaskCase{"*ab", "aab", true}, MaskCase{"[abc]x", "bx", true}, MaskCase{"[abc]x", "BX", true},
        MaskCase{"[abc]x", "dx", false}, MaskCase{"[a-z]1", "q1", true}, MaskCase{"[a-z]1", "Q1", true},
        MaskCase{"[a-z]1", "91", false}, MaskCase{"[!abc]", "d", true}, MaskCase{"[!abc]", "A", false},
        MaskCase{"[a-]", "-", true}, MaskCase{"*[0-9]", "file7", true}, MaskCase{"*[0-9]", "file", false},
        MaskCase{"[!0-9]*", "7up", false}, MaskCase{"*.пример", "ФАЙЛ.ПРИМЕР", true},
        MaskCase{"[а-я]*", "Ёлка", false}, MaskCase{"[а-яё]*", "Ёлка", true},
        // Windows-1251 text against a UTF-8 mask: "файл.HTML" and "Файл".
        MaskCase{"*.html", "\xf4\xe0\xe9\xeb.HTML", true}, MaskCase{"[а-я]айл", "\xd4\xe0\xe9\xeb", true},
        MaskCase{"*.php3", "x.php", false}, MaskCase{"*.asp", " page.asp", true}));

TEST(MatchesMask, UnclosedSetIsAnErrorNamingTheMask)
{
    for (const char* mask : {"[abc", "*.[", "[!", "a[b-"}) {
        try {
            MatchesMask("abc", mask);
            FAIL() << mask;
        } catch (const EMaskError& error) {
            // Each of the four unclosed forms must throw EMaskError whose text quotes the mask
            // exactly as given.
            EXPECT_EQ(std::string(error.what()),
                      std::string("Invalid mask '") + mask + "': a \"[\" is not closed by \"]\"");
        }
    }
}

// Masks that make a naive backtracking matcher take exponential time.
TEST(MatchesMask, PathologicalMasksAnswerPromptly)
{
    const std::string longText(20'000, 'a');
    EXPECT_TRUE(MatchesMask(longText, std::string(10'000, '*')));
    EXPECT_TRUE(MatchesMask(longText, std::string(10'000, '*') + "a"));
    std::string manyStars;
    for (int i = 0; i < 500; ++i)
        manyStars += "*a";
    // The text holds no "b", so a matcher that retried every split point for each of the 500 stars
    // would run for an exponential number of steps before failing.
    EXPECT_FALSE(MatchesMask(longText, manyStars + "*b"));
    EXPECT_TRUE(MatchesMask(longText, manyStars + "*"));
}
