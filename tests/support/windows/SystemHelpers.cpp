#include "support/SystemHelpers.h"

#include "platform/FileSystem.h"

#include <windows.h>

#include <cctype>
#include <cstdlib>

namespace testing_support {

void SetEnvironment(const std::string& name, const std::string& value)
{
    ::_putenv_s(name.c_str(), value.c_str());
}

void UnsetEnvironment(const std::string& name)
{
    ::_putenv_s(name.c_str(), "");
}

std::vector<std::string> DirectoryOrder(const std::string& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA entry;
    const HANDLE search = ::FindFirstFileA((folder + "\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        if (std::string name = entry.cFileName; name != "." && name != "..")
            names.push_back(name);
    } while (::FindNextFileA(search, &entry));
    ::FindClose(search);
    return names;
}

namespace {

std::string systemMessage(DWORD error)
{
    ::SetLastError(error);
    return platform::LastSystemError();
}

} // namespace

std::string MissingFileReason()
{
    return systemMessage(ERROR_FILE_NOT_FOUND);
}

FolderAsFileFailure FolderAsFile()
{
    return {"open", systemMessage(ERROR_ACCESS_DENIED)};
}

std::string RunningExecutable()
{
    char path[MAX_PATH * 4];
    const DWORD length = ::GetModuleFileNameA(nullptr, path, sizeof path);
    return std::string(path, length);
}

bool FileNamesAreCaseSensitive()
{
    return false;
}

void SetKeptAttribute(const std::string& path)
{
    ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN);
}

bool HasKeptAttribute(const std::string& path)
{
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN);
}

// Some systems report success without making the link, so the link itself must be there.
bool MakeSymbolicLink(const std::string& target, const std::string& link)
{
    return ::CreateSymbolicLinkA(link.c_str(), target.c_str(),
                                 SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) &&
           IsSymbolicLink(link);
}

bool IsSymbolicLink(const std::string& path)
{
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool MakeNamedPipe(const std::string&)
{
    return false;
}

void MakeReadOnly(const std::string& path)
{
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES)
        ::SetFileAttributesA(path.c_str(), attributes | FILE_ATTRIBUTE_READONLY);
}

// Windows has no per-process limit on the size of a file.
FileSizeLimit::FileSizeLimit(std::uint64_t) {}

FileSizeLimit::~FileSizeLimit() {}

bool FileSizeLimit::Available()
{
    return false;
}

std::optional<std::string> AsOrdinaryUser(const std::function<std::string()>& task)
{
    return task();
}

void OpenToOrdinaryUser(const std::string&) {}

SmallFileSystem::SmallFileSystem(const std::string& folder, std::uint64_t) : m_folder(folder) {}

SmallFileSystem::~SmallFileSystem() = default;

std::optional<bool> KillDuring(const std::function<void()>&, int)
{
    return std::nullopt;
}

ReadOnlyFolder::ReadOnlyFolder(const std::string& folder) : m_folder(folder) {}

ReadOnlyFolder::~ReadOnlyFolder() = default;

bool OnDifferentFileSystems(const std::string& a, const std::string& b)
{
    return !a.empty() && !b.empty() &&
           std::toupper(static_cast<unsigned char>(a[0])) != std::toupper(static_cast<unsigned char>(b[0]));
}

} // namespace testing_support
