#include "platform/SetupPlaces.h"

namespace platform {

// On Windows setup writes into folders the system keeps; it creates none of its own.
std::vector<std::string> SetupPlaces()
{
    return {};
}

void RemoveSetupLeftovers(const std::vector<std::string>&) {}

bool PackageMenuEntryInstalled()
{
    return false;
}

} // namespace platform
