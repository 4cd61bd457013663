#include "platform/FileSearch.h"

#include "platform/MatchesMask.h"

#include <dirent.h>
#include <memory>
#include <sys/stat.h>

namespace platform {

void EnumFiles(const std::string& folder, std::string_view mask,
               const std::function<void(const std::string&)>& found)
{
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.empty() ? "." : folder.c_str()),
                                                  ::closedir);
    if (!dir)
        return;
    const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + '/';
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name == "." || name == ".." || !MatchesMask(name, mask))
            continue;
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            // A link counts as what it points to, the way the system's search reports it.
            struct stat info = {};
            isFolder = ::stat((prefix + name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        }
        if (!isFolder)
            found(name);
    }
}

} // namespace platform
