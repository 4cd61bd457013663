#pragma once

// What the window system must be told before the program's first window.
namespace platform {

// The clipboard watcher must see what other programs copy while its window is hidden. On a
// Wayland session only the focused window learns of clipboard changes, so where the session
// also offers the X11 protocol (XWayland) the program takes that, as clipboard managers do,
// unless the user chose a platform. Call before the application object is made.
void PrepareDisplaySession();

} // namespace platform
