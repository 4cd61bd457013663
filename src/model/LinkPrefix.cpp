#include "model/LinkPrefix.h"

namespace {

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool beginsWithScheme(std::string_view address)
{
    const std::size_t colon = address.find(':');
    if (colon == std::string_view::npos || colon < 2 || !isAsciiLetter(address[0]))
        return false;
    for (std::size_t i = 1; i < colon; ++i) {
        const char c = address[i];
        if (!isAsciiLetter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.')
            return false;
    }
    return true;
}

} // namespace

std::string AddressWithPrefix(std::string_view address)
{
    if (beginsWithScheme(address) || address.starts_with('/'))
        return std::string(address);
    return "http://" + std::string(address);
}
