#include "support/SystemHelpers.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

std::optional<std::string> AsOrdinaryUser(const std::function<std::string()>& task)
{
    if (::geteuid() != 0)
        return task();
    int channel[2];
    if (::pipe(channel) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0)
        return std::nullopt;
    if (child == 0) {
        ::close(channel[0]);
        // The user "nobody"; its group first, while the rights to change it remain.
        constexpr uid_t kNobody = 65534;
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(2);
        const std::string result = task();
        const ssize_t written = ::write(channel[1], result.data(), result.size());
        ::_exit(written == static_cast<ssize_t>(result.size()) ? 0 : 3);
    }
    ::close(channel[1]);
    std::string result;
    char buffer[4096];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        result.append(buffer, static_cast<std::size_t>(got));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return result;
}

void OpenToOrdinaryUser(const std::string& folder)
{
    if (::geteuid() != 0)
        return;
    namespace fs = std::filesystem;
    // Every folder above it must let the user pass.
    for (fs::path up = fs::path(folder).parent_path(); !up.empty() && up != up.root_path();
         up = up.parent_path()) {
        struct stat info
        {
        };
        if (::stat(up.c_str(), &info) == 0)
            ::chmod(up.c_str(), info.st_mode | 0111);
    }
    std::error_code error;
    ::chown(folder.c_str(), 65534, 65534);
    for (const auto& entry : fs::recursive_directory_iterator(folder, error))
        ::lchown(entry.path().c_str(), 65534, 65534);
}

SmallFileSystem::SmallFileSystem(const std::string& folder, std::uint64_t bytes) : m_folder(folder)
{
    const std::string options = "size=" + std::to_string(bytes);
    m_mounted = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

SmallFileSystem::~SmallFileSystem()
{
    if (m_mounted)
        ::umount2(m_folder.c_str(), MNT_DETACH);
}

std::optional<bool> KillDuring(const std::function<void()>& task, int microseconds)
{
    const pid_t child = ::fork();
    if (child < 0)
        return std::nullopt;
    if (child == 0) {
        task();
        ::_exit(0);
    }
    ::usleep(static_cast<useconds_t>(microseconds));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status);
}

ReadOnlyFolder::ReadOnlyFolder(const std::string& folder) : m_folder(folder)
{
    if (::geteuid() == 0) {
        m_mounted = ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0;
        if (m_mounted)
            m_active =
                ::mount(nullptr, folder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    } else {
        m_active = ::chmod(folder.c_str(), 0555) == 0;
    }
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    if (m_mounted)
        ::umount2(m_folder.c_str(), MNT_DETACH);
    else if (m_active)
        ::chmod(m_folder.c_str(), 0755);
}

bool OnDifferentFileSystems(const std::string& a, const std::string& b)
{
    struct stat first
    {
    };
    struct stat second
    {
    };
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev != second.st_dev;
}

} // namespace testing_support
