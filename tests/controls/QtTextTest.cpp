/*
 * Checks that text conversion reads UTF-8 and the other code page into QString, and writes UTF-8
 * back with embedded nulls intact.
 */
#include "controls/QtText.h"

#include <gtest/gtest.h>

TEST(QtText, DecodesBothCodePagesAndGivesBackUtf8)
{
    EXPECT_EQ(toQString("Ссылки"), QStringLiteral(u"Ссылки"));
    EXPECT_EQ(toQString("\xD1\xF1\xFB\xEB\xEA\xE8"), QStringLiteral(u"Ссылки"));
    EXPECT_EQ(fromQString(QStringLiteral(u"Ссылки")), "Ссылки");
    EXPECT_EQ(fromQString(toQString(std::string("a\0b", 3))), std::string("a\0b", 3));
}
