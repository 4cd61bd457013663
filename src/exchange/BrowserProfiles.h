#pragma once

#include <string>
#include <vector>

namespace exchange {

// A browser profile that holds bookmarks, as found in the user's folders.
struct BrowserProfile
{
    std::string browser; // "Firefox", "Chromium", "Google Chrome", ...
    std::string profile; // the profile's name as the browser shows it
    std::string path;    // its places.sqlite or Bookmarks
    int count = -1;      // its bookmarks, or -1 when the store cannot be read
};

// Where the browsers keep their profiles for a user: `home` and the user's configuration folder
// ($XDG_CONFIG_HOME, else home/.config).
struct BrowserPlaces
{
    std::string home;
    std::string config;
};
// The places of the user this process runs for, from $HOME and $XDG_CONFIG_HOME.
BrowserPlaces UserBrowserPlaces();

// The profiles of Firefox (through its profiles.ini, also of the Flatpak and Snap packages) and
// of the Chromium family (Chromium, Google Chrome, Brave, Vivaldi, Microsoft Edge) that hold a
// bookmark store, Firefox first, each browser's profiles by name. With `count`, each store is
// read to count its bookmarks.
std::vector<BrowserProfile> FindBrowserProfiles(const BrowserPlaces& places, bool count = true);

} // namespace exchange
