#include "platform/linux/EmulatedRegistry.h"

#include "platform/Errors.h"
#include "platform/FileSystem.h"
#include "platform/RegistryHive.h"
#include "platform/SaveFile.h"
#include "platform/Text.h"
#include "platform/linux/DesktopBridge.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {
namespace {

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// What tells one state of a hive file from another without reading it: every change replaces
// the file (a new inode and times), and an edit in place changes its times or size.
struct FileStamp
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modified = 0; // nanoseconds
    std::int64_t changed = 0;

    bool operator==(const FileStamp&) const = default;
};

std::int64_t nanoseconds(const timespec& time)
{
    return std::int64_t{time.tv_sec} * 1'000'000'000 + time.tv_nsec;
}

FileStamp stampOf(const struct stat& info)
{
    return {info.st_dev, info.st_ino, info.st_size, nanoseconds(info.st_mtim), nanoseconds(info.st_ctim)};
}

// The last parse of each root's file. A file whose times lie within the file system's clock
// step of its reading could still change without its stamp showing it, so its bytes are kept
// and compared before the parse is trusted again.
struct CachedHive
{
    std::string file;
    FileStamp stamp;
    std::shared_ptr<const RegistryHive> hive;
    std::optional<std::string> bytes;
};

// A file system whose times have no fractions of a second may step them by two seconds (FAT);
// one that keeps nanoseconds steps them by the kernel's tick, 10 ms at the most.
constexpr std::int64_t kCoarseClockStep = 2'000'000'000;
constexpr std::int64_t kFineClockStep = 20'000'000;

std::int64_t clockStepOf(const FileStamp& stamp)
{
    constexpr std::int64_t kSecond = 1'000'000'000;
    return stamp.modified % kSecond != 0 || stamp.changed % kSecond != 0 ? kFineClockStep : kCoarseClockStep;
}

std::optional<CachedHive>& cacheOf(RegistryRoot root)
{
    static std::array<std::optional<CachedHive>, 3> cache;
    return cache[static_cast<std::size_t>(root)];
}

std::int64_t now()
{
    timespec time = {};
    ::clock_gettime(CLOCK_REALTIME, &time);
    return nanoseconds(time);
}

// Whether a state of the file read now can change later only under another stamp.
bool settledNow(const FileStamp& stamp)
{
    return now() - std::max(stamp.modified, stamp.changed) > clockStepOf(stamp);
}

// Keeps the parse of the file as it is under `stamp`; its bytes too while the stamp could still
// hide a change.
void remember(RegistryRoot root, const std::string& file, const FileStamp& stamp,
              std::shared_ptr<const RegistryHive> hive, std::string text)
{
    cacheOf(root) =
        CachedHive{file, stamp, std::move(hive),
                   settledNow(stamp) ? std::nullopt : std::optional<std::string>(std::move(text))};
}

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

// The rest of an open file; false with errno set when it cannot be read.
bool readRest(int fd, std::string& bytes)
{
    char buffer[65536];
    while (true) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

[[noreturn]] void cannotRead(const std::string& file, const std::string& reason)
{
    throw ERegistryError("Cannot read the registry file " + file + ": " + reason);
}

// The changes of a RegistryWriteBatch: for each root, its state with the changes made so far,
// and the changes themselves, to be made again on the file's state when they are written.
struct PendingStore
{
    // The state the batch began from, as last read from the file.
    std::shared_ptr<const RegistryHive> base;
    std::shared_ptr<RegistryHive> working;
    std::vector<std::function<bool(RegistryHive&)>> changes;
};

struct WriteBatch
{
    bool active = false;
    std::array<std::optional<PendingStore>, 3> stores;
};

WriteBatch& writeBatch()
{
    thread_local WriteBatch batch;
    return batch;
}

std::optional<PendingStore>& pendingOf(RegistryRoot root)
{
    return writeBatch().stores[static_cast<std::size_t>(root)];
}

// The root's keys and values as its file holds them now, with the changes of a batch under way.
// The file is parsed again only when it has changed since the last parse.
std::shared_ptr<const RegistryHive> currentHive(RegistryRoot root)
{
    if (const std::optional<PendingStore>& pending = pendingOf(root); writeBatch().active && pending)
        return pending->working;
    const std::string file = RegistryFile(root);
    const FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.Get() < 0) {
        if (errno == ENOENT)
            return std::make_shared<const RegistryHive>(root);
        cannotRead(file, LastSystemError());
    }
    struct stat info = {};
    if (::fstat(fd.Get(), &info) != 0)
        cannotRead(file, LastSystemError());
    // A device or a pipe in its place would never end or never answer.
    if (!S_ISREG(info.st_mode))
        cannotRead(file, "it is not a regular file");
    const FileStamp stamp = stampOf(info);
    std::optional<CachedHive>& cached = cacheOf(root);
    if (cached && cached->file == file && cached->stamp == stamp && !cached->bytes)
        return cached->hive;
    std::string text;
    text.reserve(static_cast<std::size_t>(info.st_size));
    if (!readRest(fd.Get(), text))
        cannotRead(file, LastSystemError());
    if (cached && cached->file == file && cached->stamp == stamp && cached->bytes == text) {
        // Read again once its time is past the clock's step, the file is as it stays.
        if (settledNow(stamp))
            cached->bytes.reset();
        return cached->hive;
    }
    auto hive = std::make_shared<const RegistryHive>(RegistryHive::Parse(text, root, file));
    remember(root, file, stamp, hive, std::move(text));
    return hive;
}

// A copy of the root's current state to change.
RegistryHive loadHive(RegistryRoot root)
{
    return currentHive(root)->Copy();
}

// Held for one change of a root. The lock lives in a file of its own because the hive file
// itself is replaced by every change, and a lock on the replaced file would guard nothing.
class HiveLock
{
public:
    explicit HiveLock(const std::string& hiveFile) : m_path(hiveFile + ".lock")
    {
        // The lock file may be taken away while the lock is held (TidyRegistryStore); a lock
        // on a file that no longer has the name guards nothing, so the name is checked once
        // the lock is held, and a lock taken on a removed file is taken again.
        for (;;) {
            m_fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (m_fd < 0)
                return;
            while (::flock(m_fd, LOCK_EX) != 0) {
                if (errno != EINTR) {
                    ::close(m_fd);
                    m_fd = -1;
                    return;
                }
            }
            struct stat held = {};
            struct stat named = {};
            if (::fstat(m_fd, &held) == 0 && ::stat(m_path.c_str(), &named) == 0 &&
                held.st_dev == named.st_dev && held.st_ino == named.st_ino)
                return;
            ::close(m_fd);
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

    // Takes the lock file away while the lock is held; the next lock makes it again.
    void RemoveFile() const { ::unlink(m_path.c_str()); }

private:
    std::string m_path;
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

std::string& failureReason()
{
    thread_local std::string reason;
    return reason;
}

// Writes the root's file from `hive`; false, with the reason kept, when it is not written.
bool storeHive(const std::string& file, const RegistryHive& hive)
{
    try {
        SaveFile save(file);
        save.Stream() << hive.Format();
        save.Commit();
    } catch (const EFileError& error) {
        failureReason() = error.what();
        return false;
    }
    return true;
}

// Applies one change to the root's current state and stores it; false when the change does not
// apply or cannot be stored, in which case the file stays as it was.
template <typename Change> bool changeHive(RegistryRoot root, Change change)
{
    failureReason().clear();
    std::error_code error;
    std::filesystem::create_directories(RegistryFolder(), error);
    const std::string file = RegistryFile(root);
    if (writeBatch().active) {
        // Made on the batch's state now, and on the file's when the batch is written.
        if (!mayChange(file)) {
            failureReason() = file + ": it is write-protected";
            return false;
        }
        std::optional<PendingStore>& pending = pendingOf(root);
        if (!pending) {
            std::shared_ptr<const RegistryHive> base = currentHive(root);
            pending = PendingStore{base, std::make_shared<RegistryHive>(base->Copy()), {}};
        }
        if (!change(*pending->working))
            return false;
        pending->changes.emplace_back(std::move(change));
        return true;
    }
    HiveLock lock(file);
    if (!lock.Held()) {
        failureReason() = file + ": " + LastSystemError();
        return false;
    }
    if (!mayChange(file)) {
        failureReason() = file + ": it is write-protected";
        return false;
    }
    RegistryHive hive = loadHive(root);
    if (!change(hive))
        return false;
    return storeHive(file, hive);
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
        const auto hive = currentHive(m_root);
        const RegistryHive::Key* key = hive->FindKey(m_path);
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
        return changeHive(
            m_root, [path = m_path, name = std::string(name), value = asStored(value)](RegistryHive& hive) {
                RegistryHive::Key* key = hive.FindKey(path);
                return key && key->SetValue(name, value);
            });
    }

    bool DeleteValue(std::string_view name) override
    {
        return changeHive(m_root, [path = m_path, name = std::string(name)](RegistryHive& hive) {
            RegistryHive::Key* key = hive.FindKey(path);
            return key && key->DeleteValue(name);
        });
    }

    std::vector<std::string> SubKeyNames() override
    {
        const auto hive = currentHive(m_root);
        std::vector<std::string> names;
        if (const RegistryHive::Key* key = hive->FindKey(m_path))
            for (const RegistryHive::Key* subKey : key->SubKeys())
                names.push_back(subKey->Name());
        return names;
    }

    bool HasValues() override
    {
        const auto hive = currentHive(m_root);
        const RegistryHive::Key* key = hive->FindKey(m_path);
        return key && !key->Values().empty();
    }

    bool DeleteSubKey(std::string_view name) override
    {
        return changeHive(m_root, [path = m_path, name = std::string(name)](RegistryHive& hive) {
            RegistryHive::Key* key = hive.FindKey(path);
            const RegistryHive::Key* subKey = key ? key->FindSubKey(name) : nullptr;
            return subKey && !subKey->HasSubKeys() && key->DeleteSubKey(name);
        });
    }

    // The whole subtree goes in one change of the file.
    bool DeleteSubKeyTree(std::string_view name) override
    {
        return changeHive(m_root, [path = m_path, name = std::string(name)](RegistryHive& hive) {
            RegistryHive::Key* key = hive.FindKey(path);
            return key && key->DeleteSubKey(name);
        });
    }

private:
    RegistryRoot m_root;
    std::string m_path;
};

} // namespace

RegistryWriteBatch::RegistryWriteBatch() : m_outermost(!writeBatch().active)
{
    writeBatch().active = true;
}

RegistryWriteBatch::~RegistryWriteBatch()
{
    try {
        Commit();
    } catch (const std::exception&) {
        // Whoever needed to hear of it called Commit.
    }
}

void RegistryWriteBatch::Commit()
{
    if (!std::exchange(m_outermost, false))
        return;
    WriteBatch& batch = writeBatch();
    auto stores = std::move(batch.stores);
    batch.stores = {};
    batch.active = false;
    std::string failures;
    for (std::size_t i = 0; i < stores.size(); ++i) {
        if (!stores[i] || stores[i]->changes.empty())
            continue;
        const auto root = static_cast<RegistryRoot>(i);
        const std::string file = RegistryFile(root);
        // Under the lock, on the file as it is now: what other copies of the program wrote
        // meanwhile stays.
        HiveLock lock(file);
        bool written = false;
        if (lock.Held() && mayChange(file)) {
            const std::shared_ptr<const RegistryHive> now = currentHive(root);
            if (now == stores[i]->base) {
                // Nobody wrote the file meanwhile: the batch's state is the one to write.
                written = storeHive(file, *stores[i]->working);
            } else {
                RegistryHive hive = now->Copy();
                for (const auto& change : stores[i]->changes)
                    change(hive);
                written = storeHive(file, hive);
            }
        } else {
            failureReason() = file + ": " + (lock.Held() ? "it is write-protected" : LastSystemError());
        }
        if (!written)
            failures +=
                (failures.empty() ? "" : "\n") + ("Cannot write the registry file " + failureReason());
    }
    if (!failures.empty())
        throw ERegistryError(failures);
}

std::string RegistryFailure()
{
    return failureReason();
}

std::string RegistryFolder()
{
    if (std::string folder = environment("PELVOR_REGISTRY"); !folder.empty())
        return folder;
    // A relative base folder is to be ignored: it would name a folder below wherever the
    // program happens to run, and start-up changes into the program folder.
    if (std::string config = environment("XDG_CONFIG_HOME"); !config.empty() && config.front() == '/')
        return config + "/pelvor";
    return environment("HOME") + "/.config/pelvor";
}

std::string RegistryFile(RegistryRoot root)
{
    return RegistryFolder() + "/" + std::string(RegistryRootName(root)) + ".reg";
}

std::optional<RegistryRepair> RepairRegistryStore(RegistryRoot root)
{
    const std::string file = RegistryFile(root);
    if (KindOfFile(file) != FileKind::Regular)
        return std::nullopt;
    HiveLock lock(file);
    if (!lock.Held() || !mayChange(file))
        return std::nullopt;
    std::string text;
    struct stat info = {};
    {
        const FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        if (fd.Get() < 0 || ::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode) ||
            !readRest(fd.Get(), text))
            return std::nullopt;
    }
    RegistryRepair repair;
    std::optional<RegistryHive> hive;
    try {
        hive.emplace(RegistryHive::ParseKeepingWhatReads(text, root, file, repair.leftOut));
    } catch (const ERegistryError&) {
        return std::nullopt;
    }
    if (repair.leftOut.empty()) {
        // A whole file: its parse serves the reads that follow.
        remember(root, file, stampOf(info), std::make_shared<const RegistryHive>(std::move(*hive)),
                 std::move(text));
        return std::nullopt;
    }
    // What the user wrote by hand is kept before anything replaces it, never over another
    // damaged file kept earlier.
    repair.keptAs = file + ".damaged";
    for (int number = 2; KindOfFile(repair.keptAs) != FileKind::Missing; ++number) {
        if (KindOfFile(repair.keptAs) == FileKind::Regular) {
            std::ifstream earlier(repair.keptAs, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(earlier)),
                                    std::istreambuf_iterator<char>());
            if (bytes == text)
                break;
        }
        repair.keptAs = file + ".damaged." + std::to_string(number);
    }
    try {
        {
            SaveFile kept(repair.keptAs);
            kept.Stream() << text;
            kept.Commit();
        }
        SaveFile save(file);
        save.Stream() << hive->Format();
        save.Commit();
    } catch (const EFileError&) {
        return std::nullopt;
    }
    repair.file = file;
    return repair;
}

void TidyRegistryStore()
{
    for (const RegistryRoot root :
         {RegistryRoot::ClassesRoot, RegistryRoot::CurrentUser, RegistryRoot::LocalMachine}) {
        const std::string file = RegistryFile(root);
        const HiveLock lock(file);
        if (!lock.Held())
            continue;
        try {
            const RegistryHive::Key& rootKey = currentHive(root)->RootKey();
            if (!rootKey.HasSubKeys() && rootKey.Values().empty() && mayChange(file))
                ::unlink(file.c_str());
        } catch (const ERegistryError&) {
            // A file that cannot be read is left as it is.
        }
        lock.RemoveFile();
    }
    std::error_code error;
    if (std::filesystem::is_empty(RegistryFolder(), error) && !error)
        std::filesystem::remove(RegistryFolder(), error);
}

std::unique_ptr<RegistryKey> OpenRegistryKey(RegistryRoot root, std::string_view path, bool create)
{
    failureReason().clear();
    if (!RegistryHive::SplitKeyPath(path))
        return nullptr;
    const bool present = currentHive(root)->FindKey(path) ||
                         (create && changeHive(root,
                                               [path = std::string(path)](RegistryHive& current) {
                                                   return current.CreateKey(path) != nullptr;
                                               })) ||
                         desktop::AlwaysPresent(root, path);
    if (!present)
        return nullptr;
    // The entries that reach the desktop keep its files in step.
    return desktop::Bridge(root, path, std::make_unique<EmulatedKey>(root, path),
                           [root] { return mayChange(RegistryFile(root)); });
}

} // namespace platform
