#pragma once

#include <string>
#include <string_view>

// Text between bookmark files, which are UTF-8 once their parser has read them, and the
// program's strings, which are in the user's code page.
namespace exchange {

// UTF-8 from the parser as the program's text, without the control characters that no bookmark
// file can carry (all but tab, CR and LF), so that what is read can be written back unchanged.
std::string FromUtf8(std::string_view utf8);

// Every line break (CR LF, LF or CR alone) as CR LF, the line break of the program's texts.
std::string WithCrLf(std::string_view text);

// A title on one line: each line break, with the blanks around it, becomes one blank, and one
// at either end goes.
std::string OnOneLine(std::string_view text);

// A link description split at its first line break: the title, and the rest when there is one.
struct DescriptionParts
{
    std::string_view title;
    std::string_view rest;
    bool hasRest = false;
};
DescriptionParts SplitDescription(std::string_view description);

// Appends the program's text as UTF-8 markup text or attribute value: "&", "<", ">", quotes and
// line breaks as references, so no text can end an element or attribute or start markup.
// Control characters that markup cannot carry are left out. With `xml`, also the characters that
// XML 1.0 forbids.
void AppendEscaped(std::string& out, std::string_view text, bool xml);
// The same for the lines of a text: each line break (CR LF, LF or CR) becomes one LF.
void AppendEscapedLines(std::string& out, std::string_view text, bool xml);

} // namespace exchange
