#include "platform/ShellLink.h"

namespace platform {

bool ShellLinkPathHasFolder(const std::string& linkPath)
{
    const std::size_t cut = linkPath.find_last_of("/\\");
    if (cut == std::string::npos || cut + 1 == linkPath.size())
        return false;
    // "/x.lnk", "\x.lnk", "//x.lnk": a folder made of separators alone is no folder value.
    return linkPath.find_first_not_of("/\\") < cut;
}

} // namespace platform
