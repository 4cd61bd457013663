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
        // Only regular files: a reader of a named pipe or a device would wait or read for ever.
        bool isFile = entry->d_type == DT_REG;
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            // A link counts as what it points to; a dangling link is no file.
            struct stat info = {};
            isFile = ::stat((prefix + name).c_str(), &info) == 0 && S_ISREG(info.st_mode);
        }
        if (isFile)
            found(name);
    }
}

} // namespace platform
