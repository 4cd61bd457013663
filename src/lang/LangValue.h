#pragma once

#include <iosfwd>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// Language files: one entry a line, the key in the first column, "=", and the text between two
// delimiter characters. A line ends at CR, at LF or at CR LF alike, a UTF-8 byte order mark in
// front is skipped, and a Ctrl-Z byte ends the data.

// The text of the first entry of `key` in the file, or "NotFound". Reads the file afresh on every
// call, so an edited file takes effect at once. Raises EInOutError with the file's name and the
// system's reason when the file cannot be opened or read, and when it is not a regular file.
std::string LangValue(const std::string& fileName, std::string_view key);

// The same lookup over an open stream; `fileName` names it in the error.
std::string LangValue(std::istream& in, std::string_view key, const std::string& fileName);

// The texts of a language file read in one pass: a window that applies a language asks for
// many keys, and a large file read once per key would keep it waiting.
class LanguageTable
{
public:
    // Reads the first entry of each of `keys`; raises as LangValue does.
    LanguageTable(const std::string& fileName, const std::vector<std::string_view>& keys);

    // The text of `key`, or "NotFound"; a key not named when the table was read is looked up
    // in the file.
    std::string Value(std::string_view key) const;

private:
    std::string m_fileName;
    std::set<std::string, std::less<>> m_keys;
    std::map<std::string, std::string, std::less<>> m_texts;
};
