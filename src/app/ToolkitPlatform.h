#pragma once

#include <optional>
#include <string>

// Chooses the toolkit's platform before the application object is made: where the session is
// Wayland alone and the user chose none, Wayland, since there is no X server to show on. Qt
// aborts when it cannot load the platform it is told to; so each platform named is looked for
// among the installed plugins first. Returns what to tell the user when none of them is
// installed; nothing when the program can go on.
std::optional<std::string> ChooseToolkitPlatform();

// Whether a platform plugin of that name ("xcb", "wayland", "offscreen") is installed.
bool ToolkitPlatformInstalled(const std::string& name);
