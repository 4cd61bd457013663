#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The text of freedesktop desktop entries (key files) and the command lines of the registry
// that become their Exec lines.
namespace platform::desktop {

// A string value as a key file holds it: backslash, line feed, tab and carriage return escaped,
// and a leading blank written as "\s" so it is not taken for space around the "=".
std::string EscapeValue(std::string_view text);
std::string UnescapeValue(std::string_view value);

// One argument of an Exec line: in double quotes, with '"', '`', '$' and '\' escaped by a
// backslash and '%' doubled, so no character of it can end the argument, start another or
// stand for a field code.
std::string QuoteExecArgument(std::string_view argument);

// The Exec value (before EscapeValue) that runs these arguments. An argument that is exactly
// one of the file field codes %f, %F, %u or %U is written bare, as the code; every other is
// quoted.
std::string ExecValue(const std::vector<std::string>& arguments);

// The arguments of an Exec value (after UnescapeValue): quotes and escapes resolved, "%%" made
// "%", field codes kept as written. Nothing when a quote is not closed.
std::optional<std::vector<std::string>> SplitExecValue(std::string_view exec);

// A command line as the registry holds it, such as "\"/opt/my prog/pelvor\" \"%1\"": the program,
// in double quotes or bare, then arguments, each in double quotes or bare. A program file name
// may itself hold double quotes (a Linux file name may); where the closing quote is ambiguous
// the split whose program is an existing file is taken.
std::vector<std::string> SplitCommandLine(std::string_view command);
// The inverse: the program always in double quotes, an argument only when it needs them.
std::string JoinCommandLine(const std::vector<std::string>& arguments);

// "Key=value\n" with the value escaped.
std::string EntryLine(std::string_view key, std::string_view value);

// The value of a key in the [Desktop Entry] group of a key file's text, unescaped; nothing
// when the key is missing.
std::optional<std::string> EntryValue(std::string_view fileText, std::string_view key);

} // namespace platform::desktop
