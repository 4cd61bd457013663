#include "platform/linux/DesktopEntry.h"

#include <sys/stat.h>

namespace platform::desktop {
namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isFieldCode(std::string_view argument)
{
    return argument == "%f" || argument == "%F" || argument == "%u" || argument == "%U";
}

bool isRegularFile(const std::string& path)
{
    struct stat info = {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The arguments after the program: each in double quotes without one inside, or bare without
// any; nothing when the text is not of that form.
std::optional<std::vector<std::string>> splitPlainArguments(std::string_view text)
{
    std::vector<std::string> arguments;
    std::size_t i = 0;
    while (true) {
        while (i < text.size() && isBlank(text[i]))
            ++i;
        if (i == text.size())
            return arguments;
        if (text[i] == '"') {
            const std::size_t close = text.find('"', i + 1);
            if (close == std::string_view::npos || (close + 1 < text.size() && !isBlank(text[close + 1])))
                return std::nullopt;
            arguments.emplace_back(text.substr(i + 1, close - i - 1));
            i = close + 1;
            continue;
        }
        std::size_t end = i;
        for (; end < text.size() && !isBlank(text[end]); ++end)
            if (text[end] == '"')
                return std::nullopt;
        arguments.emplace_back(text.substr(i, end - i));
        i = end;
    }
}

} // namespace

std::string EscapeValue(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        switch (const char c = text[i]) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        case ' ':
            out += i == 0 ? "\\s" : " ";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string UnescapeValue(std::string_view value)
{
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        switch (const char c = value[++i]) {
        case 's':
            out += ' ';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case '\\':
            out += '\\';
            break;
        default:
            out += '\\';
            out += c;
        }
    }
    return out;
}

std::string QuoteExecArgument(std::string_view argument)
{
    std::string out = "\"";
    for (const char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            out += '\\';
        out += c;
        if (c == '%')
            out += '%';
    }
    return out + '"';
}

std::string ExecValue(const std::vector<std::string>& arguments)
{
    std::string exec;
    for (const std::string& argument : arguments) {
        if (!exec.empty())
            exec += ' ';
        exec += isFieldCode(argument) ? argument : QuoteExecArgument(argument);
    }
    return exec;
}

std::optional<std::vector<std::string>> SplitExecValue(std::string_view exec)
{
    std::vector<std::string> arguments;
    std::size_t i = 0;
    while (true) {
        while (i < exec.size() && isBlank(exec[i]))
            ++i;
        if (i == exec.size())
            return arguments;
        std::string argument;
        bool quoted = false;
        for (; i < exec.size() && (quoted || !isBlank(exec[i])); ++i) {
            const char c = exec[i];
            if (c == '"') {
                quoted = !quoted;
            } else if (c == '\\' && i + 1 < exec.size()) {
                argument += exec[++i];
            } else if (c == '%' && i + 1 < exec.size() && exec[i + 1] == '%') {
                argument += '%';
                ++i;
            } else {
                argument += c;
            }
        }
        if (quoted)
            return std::nullopt;
        arguments.push_back(std::move(argument));
    }
}

std::vector<std::string> SplitCommandLine(std::string_view command)
{
    while (!command.empty() && isBlank(command.front()))
        command.remove_prefix(1);
    if (command.empty())
        return {};
    if (command.front() != '"') {
        const std::size_t end = command.find_first_of(" \t");
        if (end == std::string_view::npos)
            return {std::string(command)};
        auto rest = splitPlainArguments(command.substr(end));
        if (!rest)
            return {std::string(command)};
        rest->insert(rest->begin(), std::string(command.substr(0, end)));
        return *rest;
    }
    // Each quote followed by a blank or the end may close the program's name.
    std::optional<std::vector<std::string>> first;
    for (std::size_t close = 1; close < command.size(); ++close) {
        if (command[close] != '"' || (close + 1 < command.size() && !isBlank(command[close + 1])))
            continue;
        auto split = splitPlainArguments(command.substr(close + 1));
        if (!split)
            continue;
        split->insert(split->begin(), std::string(command.substr(1, close - 1)));
        if (isRegularFile(split->front()))
            return *split;
        if (!first)
            first = std::move(split);
    }
    if (first)
        return *first;
    std::string_view program = command.substr(1);
    while (!program.empty() && (isBlank(program.back()) || program.back() == '"'))
        program.remove_suffix(1);
    return {std::string(program)};
}

std::string JoinCommandLine(const std::vector<std::string>& arguments)
{
    std::string command;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const bool quote = i == 0 || argument.empty() || argument.find_first_of(" \t\"") != std::string::npos;
        if (i > 0)
            command += ' ';
        command += quote ? '"' + argument + '"' : argument;
    }
    return command;
}

std::string EntryLine(std::string_view key, std::string_view value)
{
    return std::string(key) + '=' + EscapeValue(value) + '\n';
}

std::optional<std::string> EntryValue(std::string_view fileText, std::string_view key)
{
    bool inEntry = false;
    while (!fileText.empty()) {
        const std::size_t end = fileText.find('\n');
        std::string_view line = fileText.substr(0, end);
        fileText.remove_prefix(end == std::string_view::npos ? fileText.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!line.empty() && line.front() == '[') {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        if (!inEntry || line.substr(0, key.size()) != key)
            continue;
        std::string_view rest = line.substr(key.size());
        while (!rest.empty() && isBlank(rest.front()))
            rest.remove_prefix(1);
        if (rest.empty() || rest.front() != '=')
            continue;
        rest.remove_prefix(1);
        while (!rest.empty() && isBlank(rest.front()))
            rest.remove_prefix(1);
        return UnescapeValue(rest);
    }
    return std::nullopt;
}

} // namespace platform::desktop
