#include "support/SystemHelpers.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testing_support {

void SetEnvironment(const std::string& name, const std::string& value)
{
    ::setenv(name.c_str(), value.c_str(), 1);
}

void UnsetEnvironment(const std::string& name)
{
    ::unsetenv(name.c_str());
}

std::vector<std::string> DirectoryOrder(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir))
        if (std::string name = entry->d_name; name != "." && name != "..")
            names.push_back(name);
    ::closedir(dir);
    return names;
}

std::string MissingFileReason()
{
    return std::strerror(ENOENT);
}

FolderAsFileFailure FolderAsFile()
{
    return {"read", std::strerror(EISDIR)};
}

std::string RunningExecutable()
{
    return std::filesystem::canonical("/proc/self/exe").string();
}

bool FileNamesAreCaseSensitive()
{
    return true;
}

void SetKeptAttribute(const std::string& path)
{
    ::chmod(path.c_str(), 0600);
}

bool HasKeptAttribute(const std::string& path)
{
    struct stat info
    {
    };
    return ::stat(path.c_str(), &info) == 0 && (info.st_mode & 0777) == 0600;
}

bool MakeSymbolicLink(const std::string& target, const std::string& link)
{
    std::error_code error;
    std::filesystem::create_symlink(target, link, error);
    return !error;
}

bool IsSymbolicLink(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_symlink(path, error);
}

bool MakeNamedPipe(const std::string& path)
{
    return ::mkfifo(path.c_str(), 0600) == 0;
}

void MakeReadOnly(const std::string& path)
{
    ::chmod(path.c_str(), 0444);
}

namespace {

// The capabilities that let root read a file whatever its permissions say.
constexpr std::uint32_t kReadOverride = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

bool capabilities(__user_cap_data_struct (&data)[2], bool set)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(set ? SYS_capset : SYS_capget, &header, data) == 0;
}

bool setReadOverride(bool on)
{
    __user_cap_data_struct data[2] = {};
    if (!capabilities(data, false))
        return false;
    if (on)
        data[0].effective |= data[0].permitted & kReadOverride;
    else
        data[0].effective &= ~kReadOverride;
    return capabilities(data, true);
}

bool hasReadOverride()
{
    __user_cap_data_struct data[2] = {};
    return capabilities(data, false) && (data[0].effective & kReadOverride) != 0;
}

} // namespace

UnreadableFile::UnreadableFile(std::string path) : m_path(std::move(path))
{
    if (::chmod(m_path.c_str(), 0) != 0)
        return;
    if (hasReadOverride())
        m_droppedOverride = setReadOverride(false);
    m_active = !std::ifstream(m_path).is_open();
}

UnreadableFile::~UnreadableFile()
{
    if (m_droppedOverride)
        setReadOverride(true);
    ::chmod(m_path.c_str(), 0644);
}

FileSizeLimit::FileSizeLimit(std::uint64_t bytes)
{
    struct rlimit limit
    {
    };
    ::getrlimit(RLIMIT_FSIZE, &limit);
    m_saved = limit.rlim_cur;
    // A write past the limit then fails with EFBIG instead of killing the process.
    m_savedHandler = std::signal(SIGXFSZ, SIG_IGN);
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit()
{
    struct rlimit limit
    {
    };
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = m_saved;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, m_savedHandler);
}

bool FileSizeLimit::Available()
{
    return true;
}

} // namespace testing_support
