#pragma once

#include <string_view>

// What the window system must be told before the program's first window.
namespace platform {

// The clipboard watcher must see what other programs copy while its window is hidden. On a
// Wayland session only the focused window learns of clipboard changes, so where the session
// also offers the X11 protocol (XWayland) the program takes that, as clipboard managers do,
// unless the user chose a platform. Call before the application object is made.
void PrepareDisplaySession();

// A Wayland session that offers no X11: a Wayland display and no X display.
bool OnlyWaylandSession();

// Whether the clipboard watcher sees what other programs copy while the program runs on the
// toolkit's platform of that name ("xcb", "wayland", ...): on X11 it does; in a Wayland session
// on any other platform it does not, since only the focused window learns of copies there.
bool OtherProgramsCopiesSeen(std::string_view toolkitPlatform);

} // namespace platform
