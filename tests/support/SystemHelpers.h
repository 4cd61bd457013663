#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// What a test needs from the operating system in a form that differs between systems.
namespace testing_support {

void SetEnvironment(const std::string& name, const std::string& value);
void UnsetEnvironment(const std::string& name);

// The names in a folder in the order in which the system lists them, "." and ".." left out.
std::vector<std::string> DirectoryOrder(const std::string& folder);

// The system's reason, as platform::LastSystemError gives it, for a file that does not exist.
std::string MissingFileReason();

// How reading a folder as though it were a file fails: the step that fails ("open" or "read")
// and the system's reason.
struct FolderAsFileFailure
{
    std::string step;
    std::string reason;
};
FolderAsFileFailure FolderAsFile();

// The executable file of the running test, found independently of the program's own routine.
std::string RunningExecutable();

// Whether the file system tells names apart that differ only in case.
bool FileNamesAreCaseSensitive();

// A setting a user may give a file and a save must keep: owner-only access on Linux, the
// hidden attribute on Windows.
void SetKeptAttribute(const std::string& path);
bool HasKeptAttribute(const std::string& path);

// Creates a symbolic link; false where the system does not let this process create one.
bool MakeSymbolicLink(const std::string& target, const std::string& link);
bool IsSymbolicLink(const std::string& path);

// Creates a named pipe, a file whose reader waits for a writer; false where the system has none.
bool MakeNamedPipe(const std::string& path);

// Makes an existing file read-only the way the system marks it: no write permission for anyone
// on Linux, the read-only attribute on Windows.
void MakeReadOnly(const std::string& path);

// While it lives, no file this process writes can grow past the given size, as on a full disk.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(std::uint64_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // Whether this system can limit the size of a file at all.
    static bool Available();

private:
    std::uint64_t m_saved = 0;
    void (*m_savedHandler)(int) = nullptr;
};

// Runs `task` with an ordinary user's rights: as it is where the process has them, in a child
// process that gave up the superuser's (who may write into any folder) where it has not. The
// task's result, or nothing where that cannot be arranged. The task must not use assertions.
std::optional<std::string> AsOrdinaryUser(const std::function<std::string()>& task);

// Lets the ordinary user of AsOrdinaryUser into the folder and everything in it.
void OpenToOrdinaryUser(const std::string& folder);

// A file system of the given size on the folder for the object's lifetime, so that writing
// past it fails as on a full disk; Mounted() is false where this process may not mount one.
class SmallFileSystem
{
public:
    SmallFileSystem(const std::string& folder, std::uint64_t bytes);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    bool Mounted() const { return m_mounted; }

private:
    std::string m_folder;
    bool m_mounted = false;
};

// Runs `task` in a child process and kills it after the given number of microseconds (or
// lets it finish); returns whether it was killed, nothing where no child can be made.
std::optional<bool> KillDuring(const std::function<void()>& task, int microseconds);

// Keeps every process from making files in the folder while the object lives, the superuser
// included where it may mount (a read-only view of the folder over itself); Active() is false
// where neither can be arranged.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const std::string& folder);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
    bool Active() const { return m_active; }

private:
    std::string m_folder;
    bool m_mounted = false;
    bool m_active = false;
};

// Whether two existing names lie on different file systems.
bool OnDifferentFileSystems(const std::string& a, const std::string& b);

} // namespace testing_support
