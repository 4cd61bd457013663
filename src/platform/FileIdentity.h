#pragma once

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

// The identity of a file as it is now; nothing when no regular file of that name can be read.
std::optional<FileIdentity> IdentifyFile(const std::string& path);

// Whether the file on disk still holds what `known` describes (nothing: there was no file).
// Another size is a change; otherwise the content decides, whatever the time says, so a file
// touched or written again with the same bytes is no change, and other bytes under the old
// time are one. `known` is brought up to date with the time of such a file. A file that is
// gone now counts as changed only when there was one.
bool SameFileOnDisk(const std::string& path, std::optional<FileIdentity>& known);

} // namespace platform
