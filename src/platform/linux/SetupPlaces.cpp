#include "platform/SetupPlaces.h"

#include "platform/linux/DesktopBridge.h"
#include "platform/linux/DesktopFiles.h"

#include <algorithm>
#include <filesystem>
#include <unistd.h>

namespace platform {

namespace {

namespace fs = std::filesystem;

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
    for (const std::string& place :
         {desktop::DesktopFolder(), desktop::ApplicationsFolder(), applicationsCache(), mimeFolder(), data,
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

} // namespace platform
