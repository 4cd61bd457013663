#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// What a file held when the program last read or wrote it: enough to tell whether another
// program (a sync service, a second computer) has changed it since.
struct FileIdentity
{
    std::uint64_t size = 0;
    // The time of the last change as the file system keeps it, in its own ticks.
    std::int64_t modified = 0;
    // A 64-bit hash of the content, to compare with another the program took.
    std::uint64_t hash = 0;

    bool operator==(const FileIdentity&) const = default;
};

// The hash of a file's content, fed with its bytes in order as a reader takes them, so that a
// file read whole need not be read a second time for its identity.
class ContentHasher
{
public:
    ContentHasher();
    void Add(const char* data, std::size_t count);
    // The bytes fed so far.
    std::uint64_t Bytes() const { return m_size + m_held; }
    std::uint64_t Finish() const;

private:
    static constexpr std::size_t kBlock = 32;
    void blocks(const char* data, std::size_t count);

    std::uint64_t m_lanes[4];
    std::uint64_t m_size = 0; // bytes taken into the lanes
    char m_tail[kBlock] = {};
    std::size_t m_held = 0; // bytes of m_tail not yet taken
};

// The identity of a file as it is now; nothing when no regular file of that name can be read.
std::optional<FileIdentity> IdentifyFile(const std::string& path);
// The same, for a file just read whole with every byte fed to `hasher`: it is read again only
// when its size no longer matches what was read.
std::optional<FileIdentity> IdentifyFileRead(const std::string& path, const ContentHasher& hasher);

// Whether the file on disk still holds what `known` describes (nothing: there was no file).
// Another size is a change; otherwise the content decides, whatever the time says, so a file
// touched or written again with the same bytes is no change, and other bytes under the old
// time are one. `known` is brought up to date with the time of such a file. A file that is
// gone now counts as changed only when there was one.
bool SameFileOnDisk(const std::string& path, std::optional<FileIdentity>& known);

} // namespace platform
