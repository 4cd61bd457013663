#include "platform/Errors.h"

#include "platform/Text.h"

namespace {

// The message and the argument come from different places (a language file, a file name, a
// caption): each is decoded on its own before they are joined.
std::string replaceFirstPlaceholder(std::string_view text, std::string_view placeholder,
                                    std::string_view value)
{
    const std::string message = platform::JoinText({text});
    const auto at = message.find(placeholder);
    if (at == std::string::npos)
        return message;
    const std::string_view whole = message;
    return platform::JoinText({whole.substr(0, at), value, whole.substr(at + placeholder.size())});
}

} // namespace

std::string formatMessage(std::string_view text, std::string_view argument)
{
    return replaceFirstPlaceholder(text, "%s", argument);
}

std::string formatMessage(std::string_view text, long long argument)
{
    return replaceFirstPlaceholder(text, "%d", std::to_string(argument));
}
