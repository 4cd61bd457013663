#pragma once

#include <QString>

#include <string>
#include <string_view>

// The one pair of conversions between the program's byte strings and the widgets' QString.
// Bytes are decoded as the platform's text routines say (UTF-8, or Windows-1251 when not valid
// UTF-8); text coming back from a widget is new text and becomes UTF-8.
QString toQString(std::string_view bytes);
std::string fromQString(const QString& text);
