#include "platform/Errors.h"

namespace {

std::string replaceFirstPlaceholder(std::string_view text, std::string_view placeholder, std::string_view value)
{
    std::string result(text);
    const auto at = result.find(placeholder);
    if (at != std::string::npos)
        result.replace(at, placeholder.size(), value);
    return result;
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
