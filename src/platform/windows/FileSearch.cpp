#include "platform/FileSearch.h"

#include "platform/MatchesMask.h"

#include <windows.h>

namespace platform {

// The search lists the whole folder and MatchesMask picks the names, so a mask means the same
// here as on every other system: the system's own matching also tries each file's short 8.3
// name, by which "*.BMP" would find "picture.bmpx", and knows no sets like [a-z].
void EnumFiles(const std::string& folder, std::string_view mask,
               const std::function<void(const std::string&)>& found)
{
    std::string prefix = folder;
    if (!prefix.empty() && prefix.back() != '\\' && prefix.back() != '/')
        prefix += '\\';
    WIN32_FIND_DATAA entry;
    const HANDLE search = ::FindFirstFileA((prefix + '*').c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && MatchesMask(entry.cFileName, mask))
            found(entry.cFileName);
    } while (::FindNextFileA(search, &entry));
    ::FindClose(search);
}

} // namespace platform
