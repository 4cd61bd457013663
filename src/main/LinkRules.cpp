#include "main/LinkRules.h"

bool IsFileAddress(std::string_view address)
{
    // The prefix is looked for anywhere but always cut from the front, and only in lower case.
    if (address.find("http://") != std::string_view::npos)
        address.remove_prefix(std::min<std::size_t>(7, address.size()));
    else if (address.find("ftp://") != std::string_view::npos)
        address.remove_prefix(std::min<std::size_t>(6, address.size()));
    if (address.find('/') == std::string_view::npos || address.find('.') == std::string_view::npos)
        return false;
    const std::string_view extension = address.substr(address.rfind('.') + 1);
    return extension.find('/') == std::string_view::npos;
}

std::string StripAmpersands(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (const char c : text)
        if (c != '&')
            result += c;
    return result;
}
