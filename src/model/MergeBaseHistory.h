#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

// The versions of one collection that the program last loaded or saved, newest last, as the
// bytes of their files: the bases of its merges. A change on disk merges against the newest.
// A sync service's conflict copy was written from some older version on another computer or
// on this one, so its base is chosen among them:
// - a copy that is one of these versions (this computer's own save that lost to a newer one)
//   takes the newest version loaded before it: the last one that came from elsewhere, which
//   both the copy and the version that beat it grew from;
// - any other copy takes the newest version of which the copy lacks the fewest links, leaving
//   out the collection as it is now. A base that is too old only lets a deletion come back; one
//   that is too new would take what was added since as deleted on the copy's side, so the
//   choice leans to the version that makes the fewest deletions.
// The history holds at most `limit` versions and `byteLimit` bytes; the oldest go first, the
// newest always stays.
class MergeBaseHistory
{
public:
    explicit MergeBaseHistory(std::size_t limit = 32, std::size_t byteLimit = 64u << 20)
        : m_limit(limit), m_byteLimit(byteLimit)
    {
    }

    struct Version
    {
        std::string bytes;
        bool loaded;            // read from disk, rather than written by this computer
        std::uint64_t hash = 0; // VersionHash of the bytes
    };

    // A version loaded or saved; the same bytes as the newest add nothing.
    void Add(std::string bytes, bool loaded);
    const std::deque<Version>& Versions() const { return m_versions; }
    const std::string* Newest() const { return m_versions.empty() ? nullptr : &m_versions.back().bytes; }
    void Clear() { m_versions.clear(); }

    // The version whose bytes have the hash `hash` (VersionHash); none when it is not kept.
    const std::string* Find(std::uint64_t hash) const;

    // Whether `copy` is one of these versions: a save of this computer that lost to a newer one.
    bool Holds(const std::string& copy) const;
    // The base for merging `copy` into `current`; none when there is no version to take, and
    // the merge is then two-way.
    std::optional<std::string> BaseForCopy(const std::string& copy, const std::string& current) const;

private:
    std::size_t m_limit;
    std::size_t m_byteLimit;
    std::deque<Version> m_versions;
};
