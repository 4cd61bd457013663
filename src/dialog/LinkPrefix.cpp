#include "dialog/LinkPrefix.h"

#include "platform/Text.h"

std::string AddressWithPrefix(std::string_view address)
{
    const std::string lower = platform::AnsiLowerCase(address);
    for (std::string_view prefix : {"http://", "ftp://", "mailto:"})
        if (lower.starts_with(prefix))
            return std::string(address);
    return "http://" + std::string(address);
}
