#include "platform/FileIdentity.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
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

constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ULL;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4FULL;

std::uint64_t word(const char* bytes)
{
    std::uint64_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

std::uint64_t mixLane(std::uint64_t lane, std::uint64_t value)
{
    return std::rotl(lane + value * kPrime2, 31) * kPrime1;
}

std::optional<std::uint64_t> contentHash(const std::string& path, std::uint64_t& size)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    ContentHasher hash;
    std::array<char, 65536> buffer{};
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        hash.Add(buffer.data(), static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad())
        return std::nullopt;
    size = hash.Bytes();
    return hash.Finish();
}

} // namespace

// A 64-bit hash taken in four lanes of eight bytes each, so that the processor works on the
// lanes side by side: a collection of 100 MB takes a few milliseconds, not the tenths of a
// second of a byte-by-byte hash. The value is only ever compared with another taken by the
// same program, never stored.
ContentHasher::ContentHasher() : m_lanes{kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1} {}

void ContentHasher::blocks(const char* data, std::size_t count)
{
    for (std::size_t taken = 0; taken < count; taken += kBlock)
        for (int lane = 0; lane < 4; ++lane)
            m_lanes[lane] = mixLane(m_lanes[lane], word(data + taken + 8 * lane));
    m_size += count;
}

void ContentHasher::Add(const char* data, std::size_t count)
{
    if (m_held > 0) {
        const std::size_t part = std::min(count, kBlock - m_held);
        std::memcpy(m_tail + m_held, data, part);
        m_held += part;
        data += part;
        count -= part;
        if (m_held < kBlock)
            return;
        blocks(m_tail, kBlock);
        m_held = 0;
    }
    const std::size_t whole = count - count % kBlock;
    blocks(data, whole);
    std::memcpy(m_tail, data + whole, count - whole);
    m_held = count - whole;
}

std::uint64_t ContentHasher::Finish() const
{
    std::uint64_t hash = std::rotl(m_lanes[0], 1) + std::rotl(m_lanes[1], 7) + std::rotl(m_lanes[2], 12) +
                         std::rotl(m_lanes[3], 18);
    hash += m_size + m_held;
    for (std::size_t i = 0; i < m_held; ++i)
        hash = std::rotl(hash ^ (static_cast<unsigned char>(m_tail[i]) * kPrime1), 11) * kPrime2;
    hash ^= hash >> 33;
    hash *= kPrime2;
    hash ^= hash >> 29;
    return hash;
}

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

std::optional<FileIdentity> IdentifyFileRead(const std::string& path, const ContentHasher& hasher)
{
    const std::optional<FileStamp> stamp = stampOf(path);
    // Another size than was read: the file changed while it was read.
    if (!stamp || stamp->size != hasher.Bytes())
        return IdentifyFile(path);
    return FileIdentity{stamp->size, stamp->modified, hasher.Finish()};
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
