#include "platform/FileIdentity.h"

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

// A 64-bit hash of a file's bytes, taken in four lanes of eight bytes each, so that the
// processor works on the lanes side by side: a collection of 100 MB takes a few milliseconds,
// not the tenths of a second of a byte-by-byte hash. The value is only ever compared with
// another taken by the same program, never stored.
class ContentHash
{
public:
    // Takes whole blocks of 32 bytes; returns how many bytes it took.
    std::size_t Blocks(const char* data, std::size_t count)
    {
        std::size_t taken = 0;
        for (; count - taken >= 32; taken += 32)
            for (int lane = 0; lane < 4; ++lane)
                m_lanes[lane] = round(m_lanes[lane], word(data + taken + 8 * lane));
        m_size += taken;
        return taken;
    }

    // The hash of what Blocks took and then of the last bytes, fewer than 32.
    std::uint64_t Finish(const char* tail, std::size_t count) const
    {
        std::uint64_t hash = std::rotl(m_lanes[0], 1) + std::rotl(m_lanes[1], 7) + std::rotl(m_lanes[2], 12) +
                             std::rotl(m_lanes[3], 18);
        hash += m_size + count;
        for (std::size_t i = 0; i < count; ++i)
            hash = std::rotl(hash ^ (static_cast<unsigned char>(tail[i]) * kPrime1), 11) * kPrime2;
        hash ^= hash >> 33;
        hash *= kPrime2;
        hash ^= hash >> 29;
        return hash;
    }

private:
    static std::uint64_t word(const char* bytes)
    {
        std::uint64_t value;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    }
    static std::uint64_t round(std::uint64_t lane, std::uint64_t value)
    {
        return std::rotl(lane + value * kPrime2, 31) * kPrime1;
    }

    std::uint64_t m_lanes[4] = {kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1};
    std::uint64_t m_size = 0;
};

std::optional<std::uint64_t> contentHash(const std::string& path, std::uint64_t& size)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    ContentHash hash;
    std::array<char, 65536> buffer{};
    std::size_t held = 0; // bytes at the buffer's start not taken yet
    size = 0;
    while (in) {
        in.read(buffer.data() + held, static_cast<std::streamsize>(buffer.size() - held));
        const auto count = static_cast<std::size_t>(in.gcount());
        size += count;
        held += count;
        const std::size_t taken = hash.Blocks(buffer.data(), held);
        std::memmove(buffer.data(), buffer.data() + taken, held - taken);
        held -= taken;
    }
    if (in.bad())
        return std::nullopt;
    return hash.Finish(buffer.data(), held);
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
