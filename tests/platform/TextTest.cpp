#include "platform/Text.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// "Привет" in Windows-1251.
const std::string kPrivetCp1251 = "\xCF\xF0\xE8\xE2\xE5\xF2";
const std::string kPrivetUtf8 = "Привет";

} // namespace

TEST(Text, DecodesUtf8AndFallsBackToWindows1251)
{
    EXPECT_EQ(DecodeText(kPrivetUtf8), U"Привет");
    EXPECT_EQ(DecodeText(kPrivetCp1251), U"Привет");
    EXPECT_EQ(ToUtf8(kPrivetCp1251), kPrivetUtf8);
    EXPECT_EQ(ToUtf8("\xB9 \x88"), "№ €");
    EXPECT_EQ(EncodeText(U"Ёж"), "Ёж");
    // Overlong forms and surrogates are not UTF-8.
    EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));
    EXPECT_TRUE(IsValidUtf8("a\xF0\x9F\x98\x80"));
}

TEST(Text, ChangesCaseOfLatinAndCyrillicKeepingTheEncoding)
{
    EXPECT_EQ(AnsiUpperCase("http://Пример.рф/ёЖ"), "HTTP://ПРИМЕР.РФ/ЁЖ");
    EXPECT_EQ(AnsiLowerCase("HTTP://ПРИМЕР.РФ/ЁЖ Ї Ў Ґ"), "http://пример.рф/ёж ї ў ґ");
    EXPECT_EQ(AnsiLowerCase("ÀÉÎ ÕÜ Ÿ Ā Ł"), "àéî õü ÿ ā ł");
    EXPECT_EQ(AnsiUpperCase(kPrivetCp1251), "\xCF\xD0\xC8\xC2\xC5\xD2");
    EXPECT_EQ(AnsiLowerCase("\xA8\xC6"), "\xB8\xE6"); // ЁЖ -> ёж in Windows-1251
    EXPECT_EQ(AnsiUpperCase("ß × ÷ 1"), "ß × ÷ 1");
}

TEST(Text, ComparesWithoutRegardToCase)
{
    struct Case
    {
        std::string a, b;
        int sign;
    };
    const Case cases[] = {
        {"http://A.COM", "http://a.com", 0},
        {"ПРИВЕТ", "привет", 0},
        {kPrivetCp1251, "пРиВеТ", 0},
        {"abc", "ABD", -1},
        {"б", "А", 1},
        {"ё", "ж", -1}, // ё sorts between е and ж
        {"ё", "е", 1},
        {"", "a", -1},
        {"ab", "a", 1},
    };
    for (const auto& c : cases) {
        const int result = AnsiCompareText(c.a, c.b);
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
        EXPECT_EQ(AnsiSameText(c.a, c.b), c.sign == 0);
    }
}

TEST(Text, CaseSensitiveComparisonSortsLettersFirstThenLowerCase)
{
    EXPECT_LT(AnsiCompareStr("apple", "Banana"), 0);
    EXPECT_LT(AnsiCompareStr("a", "A"), 0);
    EXPECT_GT(AnsiCompareStr("Ab", "ab"), 0);
    EXPECT_EQ(AnsiCompareStr("Кот", "Кот"), 0);
    EXPECT_LT(AnsiCompareStr("кот", "Кот"), 0);
}
