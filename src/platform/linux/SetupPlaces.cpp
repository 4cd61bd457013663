#include "platform/SetupPlaces.h"

#include "platform/linux/DesktopBridge.h"
#include "platform/linux/DesktopFiles.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace platform {

namespace {

namespace fs = std::filesystem;

// The name the package installs its desktop entry under.
constexpr const char* kPackageEntry = "pelvor.desktop";

std::string mimeFolder()
{
    const std::string data = desktop::DataHome();
    return data.empty() ? std::string() : data + "/mime";
}

std::string applicationsCache()
{
    const std::string applications = desktop::ApplicationsFolder();
    return applications.empty() ? std::string() : applications + "/mimeinfo.cache";
}

// Whether a desktop file (mimeapps.list, mimeinfo.cache) holds an entry: a line other than a
// group header, a comment or a blank one.
bool holdsEntries(const std::string& file)
{
    std::string text;
    if (!desktop::ReadTextFile(file, text))
        return true;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string_view line(text.data() + start, end - start);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        if (!line.empty() && line.front() != '[' && line.front() != '#' && line.front() != '\r')
            return true;
        start = end + 1;
    }
    return false;
}

bool isEmptyFolder(const std::string& folder)
{
    std::error_code error;
    return fs::is_directory(folder, error) && fs::is_empty(folder, error) && !error;
}

} // namespace

std::vector<std::string> SetupPlaces()
{
    std::vector<std::string> places;
    const std::string data = desktop::DataHome();
    const std::string config = desktop::ConfigHome();
    const std::string mime = mimeFolder();
    for (const std::string& place :
         {desktop::DesktopFolder(), desktop::ApplicationsFolder(), applicationsCache(), mime,
          // The folders of a MIME database that was there before setup, which building it again
          // with the program's type makes.
          mime.empty() ? std::string() : mime + "/packages",
          mime.empty() ? std::string() : mime + "/application", data,
          data.empty() ? std::string() : fs::path(data).parent_path().string(), desktop::MimeAppsFile(),
          config})
        if (!place.empty() && place.front() == '/' && place != "/")
            places.push_back(place);
    return places;
}

void RemoveSetupLeftovers(const std::vector<std::string>& made)
{
    // Deepest first, so a folder emptied of what setup made inside it can go too.
    std::vector<std::string> places = made;
    std::sort(places.begin(), places.end(), [](const std::string& a, const std::string& b) {
        return std::count(a.begin(), a.end(), '/') > std::count(b.begin(), b.end(), '/');
    });
    const std::vector<std::string> known = SetupPlaces();
    std::error_code error;
    for (const std::string& place : places) {
        // Only the places setup may make, named as they are now.
        if (std::find(known.begin(), known.end(), place) == known.end())
            continue;
        if (place == desktop::MimeAppsFile() || place == applicationsCache()) {
            if (fs::is_regular_file(place, error) && !holdsEntries(place))
                desktop::RemoveFile(place);
        } else if (place == mimeFolder()) {
            // The database update-mime-database built from the program's package alone.
            if (fs::is_directory(place, error) &&
                (!fs::exists(place + "/packages", error) || isEmptyFolder(place + "/packages")))
                fs::remove_all(place, error);
        } else if (isEmptyFolder(place)) {
            ::rmdir(place.c_str());
        }
    }
}

bool PackageMenuEntryInstalled()
{
    // The system's data folders, as the desktop looks for applications in them.
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    const std::string list = dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        const std::string folder = list.substr(start, end - start);
        std::error_code error;
        if (!folder.empty() && folder.front() == '/' &&
            fs::is_regular_file(folder + "/applications/" + kPackageEntry, error))
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace platform
