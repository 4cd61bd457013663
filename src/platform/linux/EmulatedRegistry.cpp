#include "platform/linux/EmulatedRegistry.h"

#include "platform/Errors.h"
#include "platform/FileSystem.h"
#include "platform/RegistryHive.h"
#include "platform/SaveFile.h"
#include "platform/Text.h"
#include "platform/linux/DesktopBridge.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// The whole file; false with errno set when it cannot be read.
bool readWholeFile(const std::string& path, std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[65536];
    while (true) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            const int savedErrno = errno;
            ::close(fd);
            errno = savedErrno;
            return got == 0;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

RegistryHive loadHive(RegistryRoot root)
{
    const std::string file = RegistryFile(root);
    std::string text;
    if (!readWholeFile(file, text)) {
        if (errno == ENOENT)
            return RegistryHive(root);
        throw ERegistryError("Cannot read the registry file " + file + ": " + LastSystemError());
    }
    return RegistryHive::Parse(text, root, file);
}

// Held for one change of a root. The lock lives in a file of its own because the hive file
// itself is replaced by every change, and a lock on the replaced file would guard nothing.
class HiveLock
{
public:
    explicit HiveLock(const std::string& hiveFile)
    {
        m_fd = ::open((hiveFile + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0)
            return;
        while (::flock(m_fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                ::close(m_fd);
                m_fd = -1;
                return;
            }
        }
    }
    ~HiveLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    HiveLock(const HiveLock&) = delete;
    HiveLock& operator=(const HiveLock&) = delete;

    bool Held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// A hive file without any write permission stands for a root the user has no right to change.
// Checked by hand: the file is replaced rather than written, and root may write anything.
bool mayChange(const std::string& hiveFile)
{
    struct stat info = {};
    if (::stat(hiveFile.c_str(), &info) != 0)
        return errno == ENOENT;
    return (info.st_mode & 0222) != 0 && ::access(hiveFile.c_str(), W_OK) == 0;
}

// Applies one change to the root's current state and stores it; false when the change does not
// apply or cannot be stored, in which case the file stays as it was.
template <typename Change> bool changeHive(RegistryRoot root, Change change)
{
    std::error_code error;
    std::filesystem::create_directories(RegistryFolder(), error);
    const std::string file = RegistryFile(root);
    HiveLock lock(file);
    if (!lock.Held() || !mayChange(file))
        return false;
    RegistryHive hive = loadHive(root);
    if (!change(hive))
        return false;
    try {
        SaveFile save(file);
        save.Stream() << hive.Format();
        save.Commit();
    } catch (const EFileError&) {
        return false;
    }
    return true;
}

// What the system stores for a value written through its ANSI routines: a text whose last byte
// is not zero gets its terminating zero byte, as if the writer had counted it.
RegistryValue asStored(const RegistryValue& value)
{
    const bool text = value.type == RegistryType::String || value.type == RegistryType::ExpandString ||
                      value.type == RegistryType::MultiString;
    if (!text || value.data.empty() || value.data.back() == '\0')
        return value;
    return {value.type, value.data + '\0'};
}

// Windows refuses value names longer than 16,383 letters.
bool valueNameFits(std::string_view name)
{
    constexpr std::size_t kMaxValueNameLength = 16383;
    return name.size() <= kMaxValueNameLength || DecodeText(name).size() <= kMaxValueNameLength;
}

class EmulatedKey : public RegistryKey
{
public:
    EmulatedKey(RegistryRoot root, std::string_view path) : m_root(root), m_path(path) {}

    std::optional<RegistryValue> ReadValue(std::string_view name) override
    {
        RegistryHive hive = loadHive(m_root);
        const RegistryHive::Key* key = hive.FindKey(m_path);
        const RegistryValue* value = key ? key->FindValue(name) : nullptr;
        if (!value)
            return std::nullopt;
        return *value;
    }

    bool WriteValue(std::string_view name, const RegistryValue& value) override
    {
        if (!valueNameFits(name))
            return false;
        // A key deleted since it was opened takes no more values, as with the system's handles.
        return changeHive(m_root, [&](RegistryHive& hive) {
            RegistryHive::Key* key = hive.FindKey(m_path);
            return key && key->SetValue(name, asStored(value));
        });
    }

    bool DeleteValue(std::string_view name) override
    {
        return changeHive(m_root, [&](RegistryHive& hive) {
            RegistryHive::Key* key = hive.FindKey(m_path);
            return key && key->DeleteValue(name);
        });
    }

    std::vector<std::string> SubKeyNames() override
    {
        RegistryHive hive = loadHive(m_root);
        std::vector<std::string> names;
        if (const RegistryHive::Key* key = hive.FindKey(m_path))
            for (const RegistryHive::Key* subKey : key->SubKeys())
                names.push_back(subKey->Name());
        return names;
    }

    bool DeleteSubKey(std::string_view name) override
    {
        return changeHive(m_root, [&](RegistryHive& hive) {
            RegistryHive::Key* key = hive.FindKey(m_path);
            const RegistryHive::Key* subKey = key ? key->FindSubKey(name) : nullptr;
            return subKey && !subKey->HasSubKeys() && key->DeleteSubKey(name);
        });
    }

    // The whole subtree goes in one change of the file.
    bool DeleteSubKeyTree(std::string_view name) override
    {
        return changeHive(m_root, [&](RegistryHive& hive) {
            RegistryHive::Key* key = hive.FindKey(m_path);
            return key && key->DeleteSubKey(name);
        });
    }

private:
    RegistryRoot m_root;
    std::string m_path;
};

} // namespace

std::string RegistryFolder()
{
    if (std::string folder = environment("PELVOR_REGISTRY"); !folder.empty())
        return folder;
    if (std::string config = environment("XDG_CONFIG_HOME"); !config.empty())
        return config + "/pelvor";
    return environment("HOME") + "/.config/pelvor";
}

std::string RegistryFile(RegistryRoot root)
{
    return RegistryFolder() + "/" + std::string(RegistryRootName(root)) + ".reg";
}

std::unique_ptr<RegistryKey> OpenRegistryKey(RegistryRoot root, std::string_view path, bool create)
{
    if (!RegistryHive::SplitKeyPath(path))
        return nullptr;
    const bool present =
        loadHive(root).FindKey(path) ||
        (create &&
         changeHive(root, [&](RegistryHive& current) { return current.CreateKey(path) != nullptr; })) ||
        desktop::AlwaysPresent(root, path);
    if (!present)
        return nullptr;
    // The entries that reach the desktop keep its files in step.
    return desktop::Bridge(root, path, std::make_unique<EmulatedKey>(root, path),
                           [root] { return mayChange(RegistryFile(root)); });
}

} // namespace platform
