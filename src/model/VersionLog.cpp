/*
 * Records and reads a collection's version history in a folder beside it, and keeps the bytes of
 * recent saves there. Read gathers every computer's log into one VersionAncestry. Append adds this
 * computer's line and trims its log, KeepBytes writes a save's file and removes this computer's
 * older ones, and Bytes finds a save by hash on any computer. Append the record before calling
 * KeepBytes: KeepBytes removes each of this computer's save files whose hash is not among the
 * log's last records, the one just written included.
 */
#include "model/VersionLog.h"

#include "platform/FileSystem.h"

#include <algorithm>
#include <filesystem>
#include <random>
#include <unordered_set>

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kLogExtension = ".log";
constexpr std::string_view kSaveExtension = ".plv";

std::string readAll(const std::string& path)
{
    std::string bytes;
    // A missing file and an unreadable one both give empty text, so callers treat them alike.
    if (platform::ReadWholeFile(path, bytes) != platform::WholeFileRead::Read)
        bytes.clear();
    return bytes;
}

// A name of letters and digits alone: it becomes part of a file name.
bool plainName(const std::string& name)
{
    // Letters and digits only, so the name can hold no separator or dot and stays within one file
    // name.
    return !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
}

} // namespace

VersionLog::VersionLog(std::string collectionPath, std::string computer, std::size_t limit) : m_limit(limit)
{
    const fs::path collection(collectionPath);
    // For example "/x/links.plv" gives the folder "/x/.links.plv.versions".
    m_folder = (collection.parent_path() / ("." + collection.filename().string() + ".versions")).string();
    // A name that fails the check leaves m_log empty, which makes Records false and Append and
    // KeepBytes refuse.
    if (plainName(computer)) {
        m_computer = std::move(computer);
        m_log = m_folder + platform::PathDelim + m_computer + std::string(kLogExtension);
    }
}

VersionAncestry VersionLog::Read() const
{
    VersionAncestry ancestry;
    std::error_code error;
    // Any error ends the walk quietly; a missing folder gives an empty ancestry.
    for (fs::directory_iterator it(m_folder, error), end; !error && it != end; it.increment(error)) {
        const fs::path& path = it->path();
        if (path.extension() == kLogExtension && it->is_regular_file(error))
            ancestry.Read(readAll(path.string()));
    }
    return ancestry;
}

bool VersionLog::Records() const
{
    std::error_code error;
    // An existing folder is enough; the sync marker is looked for only when it is absent.
    return !m_log.empty() && (fs::is_directory(m_folder, error) || InSyncedFolder(m_folder));
}

KeptOutcome VersionLog::Append(const VersionKey& version, const std::vector<VersionKey>& parents) const
{
    if (m_log.empty())
        return {false, "no name for this computer"};
    std::error_code error;
    fs::create_directories(m_folder, error);
    if (error)
        return {false, m_folder + ": " + error.message()};
    std::string text = readAll(m_log);
    if (!text.empty() && text.back() != '\n')
        text += '\n';
    text += VersionAncestry::Line(version, parents);
    std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    // Trimming waits until the newlines pass twice the limit, then cuts whole lines from the front
    // until the limit remains; with limit 2000, 4001 newlines drop to 2000, so the log is not cut
    // on every save.
    if (lines > 2 * m_limit) {
        std::size_t at = 0;
        for (; lines > m_limit; --lines)
            at = text.find('\n', at) + 1;
        text.erase(0, at);
    }
    return WriteKeptFile(m_log, text);
}

KeptOutcome VersionLog::KeepBytes(const std::string& bytes, std::size_t kept) const
{
    if (m_log.empty())
        return {false, "no name for this computer"};
    const std::string prefix = m_computer + "-";
    if (KeptOutcome written = WriteKeptFile(m_folder + platform::PathDelim + prefix +
                                                HexName(VersionHash(bytes)) + std::string(kSaveExtension),
                                            bytes);
        !written)
        return written;
    // The saves of the log's last records stay; a record names its version by the hash first.
    const std::string log = readAll(m_log);
    std::vector<std::string> hashes;
    // A last line without a newline ends at the text's end; each line's first 16 characters are
    // its version's hash.
    for (std::size_t at = 0; at < log.size();) {
        const std::size_t next = std::min(log.find('\n', at), log.size());
        hashes.push_back(log.substr(at, 16));
        at = next + 1;
    }
    // The last `kept` hashes, or all of them when there are fewer; an empty log leaves none, so
    // every save file of this computer goes.
    const std::unordered_set<std::string> recent(
        hashes.end() - static_cast<std::ptrdiff_t>(std::min(kept, hashes.size())), hashes.end());
    std::error_code error;
    // Paths are gathered first and removed after the walk, so the folder does not change while it
    // is iterated.
    std::vector<fs::path> old;
    for (fs::directory_iterator it(m_folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        // The exact length and this computer's prefix keep other computers' saves and other files
        // out.
        if (name.size() == prefix.size() + 16 + kSaveExtension.size() && name.starts_with(prefix) &&
            name.ends_with(kSaveExtension) && !recent.contains(name.substr(prefix.size(), 16)))
            old.push_back(it->path());
    }
    for (const fs::path& path : old)
        fs::remove(path, error);
    return {};
}

std::optional<std::string> VersionLog::Bytes(std::uint64_t hash) const
{
    const std::string suffix = "-" + HexName(hash) + std::string(kSaveExtension);
    std::error_code error;
    for (fs::directory_iterator it(m_folder, error), end; !error && it != end; it.increment(error)) {
        // Any computer's copy of this hash qualifies; a short or mismatched one is skipped in
        // favour of the next.
        if (!it->path().filename().string().ends_with(suffix))
            continue;
        // A file still on its way from another computer is not whole yet.
        std::string bytes = readAll(it->path().string());
        if (!bytes.empty() && VersionHash(bytes) == hash)
            return bytes;
    }
    return std::nullopt;
}

std::string ThisComputer()
{
    const std::string state = platform::StateFolder();
    if (state.empty())
        return {};
    const std::string file = state + platform::PathDelim + "computer";
    std::string name = readAll(file);
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
        name.pop_back();
    if (plainName(name))
        return name;
    std::random_device random;
    // Two draws make 64 bits, which become 16 lowercase hex digits, high nibble first, a name
    // plainName accepts.
    const std::uint64_t value = (static_cast<std::uint64_t>(random()) << 32) ^ random();
    name = std::string(16, '0');
    for (std::size_t i = 0; i < 16; ++i)
        name[i] = "0123456789abcdef"[(value >> (60 - 4 * i)) & 15];
    std::error_code error;
    fs::create_directories(state, error);
    // The name is used only once it is kept, so every run goes by the same one.
    if (!WriteKeptFile(file, name + "\n"))
        return {};
    return name;
}

bool InSyncedFolder(const std::string& path)
{
    std::error_code error;
    fs::path folder = fs::absolute(path, error);
    if (error)
        return false;
    // Climbs from the path to the root; the root's parent is itself, which ends the loop.
    for (; !folder.empty(); folder = folder.parent_path()) {
        if (fs::exists(folder / ".stfolder", error) || fs::exists(folder / ".dropbox", error) ||
            fs::exists(folder / ".owncloudsync.log", error))
            return true;
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            const std::string name = it->path().filename().string();
            if ((name.starts_with("._sync_") || name.starts_with(".sync_")) && name.ends_with(".db"))
                return true;
        }
        if (folder == folder.parent_path())
            break;
    }
    return false;
}
