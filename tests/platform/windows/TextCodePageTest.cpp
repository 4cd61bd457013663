#include "platform/Text.h"

#include <gtest/gtest.h>
#include <windows.h>

using namespace platform;

// On Windows the user's code page is the system's ANSI code page; these runs use Russian, 1251.
class TextCodePage : public testing::Test
{
protected:
    void SetUp() override
    {
        if (::GetACP() != 1251)
            GTEST_SKIP() << "the ANSI code page is " << ::GetACP() << ", not 1251";
    }
};

TEST_F(TextCodePage, BytesAreLettersOfTheCodePageEvenWhenTheyLookLikeUtf8)
{
    EXPECT_EQ(EncodeText(U"Ёж"), "\xA8\xE6");
    // "Ж" in UTF-8 is two letters of Windows-1251.
    EXPECT_EQ(DecodeText("\xD0\x96"), U"Р–");
    EXPECT_EQ(ToUtf8("\xD0\x96"), "Р–");
}

TEST_F(TextCodePage, LettersTheCodePageLacksBecomeQuestionMarksNotLookAlikes)
{
    EXPECT_EQ(EncodeText(U"Ā∕Ł"), "???");
    EXPECT_EQ(AnsiUpperCase("\xE0\xFF z"), "\xC0\xDF Z");
}
