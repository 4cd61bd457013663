#include "platform/FileSearch.h"

#include "platform/MatchesMask.h"

#include <windows.h>

#include <memory>
#include <type_traits>

namespace platform {
namespace {

struct SearchCloser
{
    void operator()(HANDLE search) const { ::FindClose(search); }
};

// Closes the search however the walk ends, also when `found` raises.
using SearchHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, SearchCloser>;

// Folders and devices are passed over.
constexpr DWORD kNotAFile = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE;

// A link counts as what it points to: a file, or nothing when it leads nowhere.
bool linkLeadsToAFile(const std::string& path)
{
    const HANDLE file = ::CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info = {};
    const bool isFile = ::GetFileInformationByHandle(file, &info) && !(info.dwFileAttributes & kNotAFile) &&
                        ::GetFileType(file) == FILE_TYPE_DISK;
    ::CloseHandle(file);
    return isFile;
}

} // namespace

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
    const HANDLE first = ::FindFirstFileA((prefix + '*').c_str(), &entry);
    if (first == INVALID_HANDLE_VALUE)
        return;
    const SearchHandle search(first);
    do {
        if ((entry.dwFileAttributes & kNotAFile) || !MatchesMask(entry.cFileName, mask))
            continue;
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
            !linkLeadsToAFile(prefix + entry.cFileName))
            continue;
        found(entry.cFileName);
    } while (::FindNextFileA(search.get(), &entry));
}

} // namespace platform
