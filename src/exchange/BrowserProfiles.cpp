#include "exchange/BrowserProfiles.h"

#include "exchange/BookmarkTree.h"
#include "exchange/BrowserBookmarks.h"
#include "platform/Errors.h"

#include <simdjson.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace exchange {

namespace fs = std::filesystem;

namespace {

// A profiles.ini or a Local State file is a few kilobytes; one far larger is not the browser's.
constexpr std::uintmax_t kLargestIndexFile = 4 << 20;

bool isRegular(const fs::path& path)
{
    std::error_code error;
    return fs::is_regular_file(path, error);
}

std::string readSmallFile(const fs::path& path)
{
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    if (error || size > kLargestIndexFile)
        return {};
    std::ifstream in(path, std::ios::binary);
    std::string text(static_cast<std::size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(size));
    text.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return text;
}

std::string trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

// The [Profile…] sections of a Firefox profiles.ini: each with its Name and Path, the path
// taken from the ini's folder when IsRelative says so.
void addFirefoxProfiles(const fs::path& folder, const std::string& browser,
                        std::vector<BrowserProfile>& found)
{
    const std::string text = readSmallFile(folder / "profiles.ini");
    struct Section
    {
        std::string name, path;
        bool relative = true;
        bool profile = false;
    };
    std::vector<Section> sections;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = trimmed(std::string_view(text).substr(start, end - start));
        start = end + 1;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            sections.push_back({});
            sections.back().profile = line.compare(0, 8, "[Profile") == 0;
            continue;
        }
        const std::size_t equals = line.find('=');
        if (sections.empty() || equals == std::string::npos)
            continue;
        const std::string key = trimmed(std::string_view(line).substr(0, equals));
        const std::string value = trimmed(std::string_view(line).substr(equals + 1));
        if (key == "Name")
            sections.back().name = value;
        else if (key == "Path")
            sections.back().path = value;
        else if (key == "IsRelative")
            sections.back().relative = value != "0";
    }
    for (const Section& section : sections) {
        if (!section.profile || section.path.empty())
            continue;
        const fs::path profile = section.relative ? folder / section.path : fs::path(section.path);
        const fs::path places = profile / "places.sqlite";
        if (isRegular(places))
            found.push_back(
                {browser, section.name.empty() ? section.path : section.name, places.string(), -1});
    }
}

// A Chromium-family browser's profiles are the folders beside its Local State that hold a
// Bookmarks file; Local State gives the names the browser shows for them.
void addChromiumProfiles(const fs::path& folder, const std::string& browser,
                         std::vector<BrowserProfile>& found)
{
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return;
    std::vector<fs::path> profiles;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (isRegular(it->path() / "Bookmarks"))
            profiles.push_back(it->path());
    if (profiles.empty())
        return;
    const std::string localState = readSmallFile(folder / "Local State");
    simdjson::dom::parser parser;
    simdjson::dom::object names;
    bool haveNames = false;
    if (!localState.empty()) {
        const simdjson::padded_string json(localState);
        simdjson::dom::element document;
        if (parser.parse(json).get(document) == simdjson::SUCCESS)
            haveNames = document["profile"]["info_cache"].get_object().get(names) == simdjson::SUCCESS;
    }
    for (const fs::path& profile : profiles) {
        const std::string folderName = profile.filename().string();
        std::string_view shown;
        if (haveNames && names[folderName]["name"].get_string().get(shown) != simdjson::SUCCESS)
            shown = {};
        found.push_back(
            {browser, shown.empty() ? folderName : std::string(shown), (profile / "Bookmarks").string(), -1});
    }
}

} // namespace

BrowserPlaces UserBrowserPlaces()
{
    BrowserPlaces places;
    const char* home = std::getenv("HOME");
    places.home = home ? home : "";
    const char* config = std::getenv("XDG_CONFIG_HOME");
    places.config = config && *config == '/' ? std::string(config) : places.home + "/.config";
    return places;
}

std::vector<BrowserProfile> FindBrowserProfiles(const BrowserPlaces& places, bool count)
{
    std::vector<BrowserProfile> found;
    if (places.home.empty())
        return found;
    const fs::path home(places.home);
    const fs::path config(places.config);
    struct Place
    {
        fs::path folder;
        const char* browser;
        bool firefox;
    };
    const Place kPlaces[] = {
        {home / ".mozilla/firefox", "Firefox", true},
        {config / "mozilla/firefox", "Firefox", true},
        {home / ".var/app/org.mozilla.firefox/.mozilla/firefox", "Firefox (Flatpak)", true},
        {home / ".var/app/org.mozilla.firefox/config/mozilla/firefox", "Firefox (Flatpak)", true},
        {home / "snap/firefox/common/.mozilla/firefox", "Firefox (Snap)", true},
        {config / "chromium", "Chromium", false},
        {home / ".var/app/org.chromium.Chromium/config/chromium", "Chromium (Flatpak)", false},
        {home / "snap/chromium/common/chromium", "Chromium (Snap)", false},
        {config / "google-chrome", "Google Chrome", false},
        {config / "BraveSoftware/Brave-Browser", "Brave", false},
        {config / "vivaldi", "Vivaldi", false},
        {config / "microsoft-edge", "Microsoft Edge", false},
    };
    for (const Place& place : kPlaces) {
        const std::size_t before = found.size();
        if (place.firefox)
            addFirefoxProfiles(place.folder, place.browser, found);
        else
            addChromiumProfiles(place.folder, place.browser, found);
        std::sort(found.begin() + static_cast<std::ptrdiff_t>(before), found.end(),
                  [](const BrowserProfile& a, const BrowserProfile& b) { return a.profile < b.profile; });
    }
    // The same profile reached through two places (a link from the old folder to the new one).
    std::vector<BrowserProfile> unique;
    for (BrowserProfile& profile : found) {
        std::error_code error;
        const bool twice = std::any_of(unique.begin(), unique.end(), [&](const BrowserProfile& seen) {
            return fs::equivalent(seen.path, profile.path, error);
        });
        if (!twice)
            unique.push_back(std::move(profile));
    }
    if (count) {
        for (BrowserProfile& profile : unique) {
            try {
                const auto store = BrowserStoreOfFile(profile.path);
                if (!store)
                    continue;
                const BookmarkTree tree = ReadBrowserStore(profile.path, *store);
                profile.count = tree.summary.links;
            } catch (const EPelvorError&) {
                profile.count = -1;
            }
        }
    }
    return unique;
}

} // namespace exchange
