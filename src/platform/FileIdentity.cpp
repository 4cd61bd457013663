#include "platform/FileIdentity.h"

#include <array>
#include <filesystem>
#include <fstream>

namespace platform {

namespace {

struct FileStamp
{
    std::uint64_t size;
    std::int64_t modified;
};

std::optional<FileStamp> stampOf(const std::string& path)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return std::nullopt;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error)
        return std::nullopt;
    const auto time = std::filesystem::last_write_time(path, error);
    if (error)
        return std::nullopt;
    return FileStamp{static_cast<std::uint64_t>(size),
                     static_cast<std::int64_t>(time.time_since_epoch().count())};
}

std::optional<std::uint64_t> contentHash(const std::string& path, std::uint64_t& size)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::uint64_t hash = 14695981039346656037ULL;
    std::array<char, 65536> buffer{};
    size = 0;
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const std::streamsize count = in.gcount();
        for (std::streamsize i = 0; i < count; ++i) {
            hash ^= static_cast<unsigned char>(buffer[static_cast<std::size_t>(i)]);
            hash *= 1099511628211ULL;
        }
        size += static_cast<std::uint64_t>(count);
    }
    if (in.bad())
        return std::nullopt;
    return hash;
}

} // namespace

std::optional<FileIdentity> IdentifyFile(const std::string& path)
{
    const std::optional<FileStamp> stamp = stampOf(path);
    if (!stamp)
        return std::nullopt;
    FileIdentity identity;
    identity.modified = stamp->modified;
    const std::optional<std::uint64_t> hash = contentHash(path, identity.size);
    if (!hash)
        return std::nullopt;
    identity.hash = *hash;
    return identity;
}

bool SameFileOnDisk(const std::string& path, std::optional<FileIdentity>& known)
{
    const std::optional<FileStamp> stamp = stampOf(path);
    if (!stamp)
        return !known;
    if (!known || stamp->size != known->size)
        return false;
    // A copy that a sync service brings keeps the time of its source, and a coarse clock
    // gives two writes one time: only the content tells.
    const std::optional<FileIdentity> now = IdentifyFile(path);
    if (!now || now->size != known->size || now->hash != known->hash)
        return false;
    known->modified = now->modified;
    return true;
}

} // namespace platform
