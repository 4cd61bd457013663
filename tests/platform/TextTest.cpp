#include "platform/Text.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace platform;
using testing_support::LowerLetterByLetter;
using testing_support::UserText;

namespace {

// "Привет" in Windows-1251: the code page of Russian Windows, and of old files read on Linux.
const std::string kPrivetCp1251 = "\xCF\xF0\xE8\xE2\xE5\xF2";

} // namespace

TEST(Text, DecodesTheUserCodePageAndWindows1251)
{
    EXPECT_EQ(DecodeText(UserText("Привет")), U"Привет");
    EXPECT_EQ(DecodeText(kPrivetCp1251), U"Привет");
    EXPECT_EQ(ToUtf8(kPrivetCp1251), "Привет");
    EXPECT_EQ(ToUtf8("\xB9 \x88"), "№ €");
    EXPECT_EQ(ToUtf8(UserText("Ёж")), "Ёж");
    EXPECT_EQ(EncodeText(U"Ёж"), UserText("Ёж"));
    // Overlong forms and surrogates are not UTF-8.
    EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));
    EXPECT_TRUE(IsValidUtf8("a\xF0\x9F\x98\x80"));
}

TEST(Text, ChangesCaseOfLatinAndCyrillicKeepingTheEncoding)
{
    EXPECT_EQ(AnsiUpperCase(UserText("http://Пример.рф/ёЖ")), UserText("HTTP://ПРИМЕР.РФ/ЁЖ"));
    EXPECT_EQ(AnsiLowerCase(UserText("HTTP://ПРИМЕР.РФ/ЁЖ Ї Ў Ґ")), UserText("http://пример.рф/ёж ї ў ґ"));
    EXPECT_EQ(AnsiUpperCase(kPrivetCp1251), "\xCF\xD0\xC8\xC2\xC5\xD2");
    EXPECT_EQ(AnsiLowerCase("\xA8\xC6"), "\xB8\xE6"); // ЁЖ -> ёж in Windows-1251
    EXPECT_EQ(ToUpperChar(U'ё'), U'Ё');
    EXPECT_EQ(ToLowerChar(U'Ґ'), U'ґ');
    EXPECT_EQ(ToUpperChar(U'1'), U'1');
}

TEST(Text, AppendsTheLowerCaseAsUtf8WhateverTheCodePage)
{
    std::string out = "kept ";
    AppendLowerUtf8(out, UserText("ПРИВЕТ, World Ёж"));
    EXPECT_EQ(out, "kept привет, world ёж");
    out.clear();
    AppendLowerUtf8(out, kPrivetCp1251);
    EXPECT_EQ(out, "привет");
    // Longer than the block the letters gather in.
    const std::string text(1000, 'Q');
    out.clear();
    AppendLowerUtf8(out, UserText("Ж") + text);
    EXPECT_EQ(out, "ж" + std::string(1000, 'q'));
}

TEST(Text, AppendsTheSameLowerCaseAsLetterByLetter)
{
    // Every letter below U+0800 and a few beyond, each alone, in one run, and after ASCII, in
    // the user's code page.
    const auto check = [](const std::string& text) {
        std::string out = "kept";
        AppendLowerUtf8(out, text);
        EXPECT_EQ(out, "kept" + LowerLetterByLetter(text)) << testing::PrintToString(text);
    };
    std::u32string letters;
    for (char32_t c = 1; c < 0x800; ++c) {
        check(EncodeText(std::u32string(1, c)));
        letters += c;
    }
    letters += U"\u1E00\u1EFF\u212A\u1E9E\U0001F600";
    check(EncodeText(letters));
    std::u32string spaced;
    for (const char32_t c : letters)
        spaced += std::u32string(1, c) + U"ABCDEFGHI";
    check(EncodeText(spaced));
}

TEST(Text, LowersEightAsciiBytesAtOnce)
{
    // Each ASCII byte in each of the eight places, the others upper-case letters.
    for (int place = 0; place < 8; ++place) {
        for (unsigned byte = 0; byte < 0x80; ++byte) {
            unsigned char bytes[8] = {'A', 'Z', 'M', 'Q', 'A', 'Z', 'B', 'Y'};
            bytes[place] = static_cast<unsigned char>(byte);
            std::uint64_t eight;
            std::memcpy(&eight, bytes, 8);
            ASSERT_EQ(eight & kHighBits, 0u);
            eight = LowerAscii8(eight);
            unsigned char lowered[8];
            std::memcpy(lowered, &eight, 8);
            for (int i = 0; i < 8; ++i) {
                const unsigned b = bytes[i];
                EXPECT_EQ(lowered[i], b >= 'A' && b <= 'Z' ? b + 0x20 : b) << place << ' ' << byte;
            }
        }
    }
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
        {UserText("ПРИВЕТ"), UserText("привет"), 0},
        {kPrivetCp1251, UserText("пРиВеТ"), 0},
        {"abc", "ABD", -1},
        {UserText("б"), UserText("А"), 1},
        {UserText("ё"), UserText("ж"), -1}, // ё sorts between е and ж
        {UserText("ё"), UserText("е"), 1},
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
    EXPECT_EQ(AnsiCompareStr(UserText("Кот"), UserText("Кот")), 0);
    EXPECT_LT(AnsiCompareStr(UserText("кот"), UserText("Кот")), 0);
}
