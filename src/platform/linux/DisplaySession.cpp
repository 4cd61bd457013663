/*
 * Reads the display environment variables to choose and report how windows reach the screen,
 * counting an empty variable as unset.
 */
#include "platform/DisplaySession.h"

#include <cstdlib>

namespace platform {

namespace {

bool isSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

} // namespace

void PrepareDisplaySession()
{
    // With both sessions present, Qt is sent to X11 unless a platform was chosen.
    if (isSet("WAYLAND_DISPLAY") && isSet("DISPLAY") && !isSet("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
}

bool OnlyWaylandSession()
{
    return isSet("WAYLAND_DISPLAY") && !isSet("DISPLAY");
}

bool OtherProgramsCopiesSeen(std::string_view toolkitPlatform)
{
    return toolkitPlatform == "xcb" || !isSet("WAYLAND_DISPLAY");
}

} // namespace platform
