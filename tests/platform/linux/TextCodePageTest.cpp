#include "platform/Text.h"

#include <gtest/gtest.h>

using namespace platform;

// On Linux the user's code page is UTF-8, which holds every letter.
TEST(TextCodePage, NewTextIsUtf8AndOtherBytesAreWindows1251)
{
    EXPECT_EQ(DecodeText("Привет"), U"Привет");
    EXPECT_EQ(EncodeText(U"Ёж"), "Ёж");
    EXPECT_EQ(DecodeText("\xC6"), U"Ж");
}

TEST(TextCodePage, ChangesCaseOfLettersBeyondWindows1251)
{
    EXPECT_EQ(AnsiLowerCase("ÀÉÎ ÕÜ Ÿ Ā Ł"), "àéî õü ÿ ā ł");
    EXPECT_EQ(AnsiUpperCase("ß × ÷ 1"), "ß × ÷ 1");
}
