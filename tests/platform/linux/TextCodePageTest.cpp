#include "platform/Errors.h"
#include "platform/Text.h"
#include "support/TestEnvironment.h"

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

// Pieces of different origins are decoded one by one before they are joined: a language text
// in Windows-1251 beside a file name or caption in UTF-8 (and the other way round) reads right,
// in message texts with a placeholder too. A joined byte string decoded as a whole would turn
// the UTF-8 piece into "РњРѕРё".
TEST(TextCodePage, JoinsPiecesEachDecodedByItsOwnCodePage)
{
    using testing_support::Windows1251;
    const struct
    {
        const char* language;
        const char* piece;
    } words[] = {{"Заменить файл", "Мои/Закладки.plv"}, {"Удалить ссылку", "http://пример.рф/Ёлка"}};
    for (const auto& word : words) {
        for (const bool languageIn1251 : {false, true}) {
            for (const bool pieceIn1251 : {false, true}) {
                SCOPED_TRACE(std::string(word.piece) + (languageIn1251 ? " language 1251" : "") +
                             (pieceIn1251 ? " piece 1251" : ""));
                const std::string language =
                    languageIn1251 ? Windows1251(word.language) : std::string(word.language);
                const std::string piece = pieceIn1251 ? Windows1251(word.piece) : std::string(word.piece);
                const std::string expected = std::string(word.language) + "\r\n" + word.piece + " ?";
                EXPECT_EQ(JoinText({language, "\r\n", piece, " ?"}), expected);
                EXPECT_EQ(formatMessage(language + "\r\n%s ?", piece), expected);
                EXPECT_EQ(formatMessage(formatMessage(language + " %d:\r\n%s ?", 3), piece),
                          std::string(word.language) + " 3:\r\n" + word.piece + " ?");
                std::string appended;
                AppendText(appended, language);
                AppendText(appended, piece);
                EXPECT_EQ(appended, std::string(word.language) + word.piece);
            }
        }
    }
}
