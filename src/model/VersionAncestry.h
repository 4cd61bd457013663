#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One saved version of a collection: the hash of the file's bytes, and its step, one more than
// the greatest step of the versions it grew from. The step tells apart two saves of the same
// bytes (a link added and deleted again), which grew from different versions; step 0 stands
// for "whichever version of these bytes is known last".
struct VersionKey
{
    std::uint64_t hash = 0;
    std::uint32_t step = 0;

    auto operator<=>(const VersionKey&) const = default;
};

// The hash a version is known by: that of platform::ContentHasher over the file's bytes.
std::uint64_t VersionHash(std::string_view bytes);

// Which version of a collection grew from which, as every computer that shares the collection
// records it at each save: a collection saved after a merge grew from both sides. With it, a
// merge takes as its base the newest version that both sides grew from, wherever the two were
// saved, rather than a guess among the versions this computer happens to have seen.
class VersionAncestry
{
public:
    // Records that `version` was saved from `parents`; whether it was not known before. A
    // version already known keeps the parents it was first recorded with.
    bool Add(const VersionKey& version, const std::vector<VersionKey>& parents);
    // Takes in every version that `other` knows.
    void Take(const VersionAncestry& other);

    // The key of bytes with hash `hash` saved from `parents`.
    VersionKey Saved(std::uint64_t hash, const std::vector<VersionKey>& parents) const;
    // The version known last (the greatest step) with these bytes; step 0 when none is known.
    VersionKey Of(std::uint64_t hash) const;
    bool Knows(const VersionKey& version) const;
    std::size_t Size() const { return m_parents.size(); }

    // The versions of `versions` that are no ancestor of another of them: what a collection
    // that grew from all of them grew from.
    std::vector<VersionKey> Heads(const std::vector<VersionKey>& versions) const;

    // The newest versions that both `mine` and `theirs` grew from (each side given as the
    // versions it grew from) among those that `usable` accepts: none of them is an ancestor
    // of another. Empty when the two share no known version.
    std::vector<VersionKey> NewestShared(const std::vector<VersionKey>& mine,
                                         const std::vector<VersionKey>& theirs,
                                         const std::function<bool(const VersionKey&)>& usable) const;

    // As text, a version a line: "<hash>:<step> <parent hash>:<step> ...", hashes in 16 hex
    // digits. Reading passes over lines it cannot read, so a log cut short or written by
    // another version of the program still reads.
    std::string Text() const;
    static std::string Line(const VersionKey& version, const std::vector<VersionKey>& parents);
    void Read(std::string_view text);

private:
    VersionKey resolved(const VersionKey& version) const;
    // The recorded parents of a known version, step 0 ones resolved.
    std::vector<VersionKey> parentsOf(const VersionKey& version) const;
    std::vector<VersionKey> ancestors(const std::vector<VersionKey>& from, std::uint32_t lowest) const;

    std::map<VersionKey, std::vector<VersionKey>> m_parents;
};

// The base for merging a collection that grew from `mine` with one that grew from `theirs`:
// the bytes of their newest shared version among those `bytesOf` has at hand. Where there are
// several (each side merged the other's earlier work), their own merge is the base. Nothing
// when the two share no version at hand.
std::optional<std::string>
AncestralBase(const VersionAncestry& ancestry, const std::vector<VersionKey>& mine,
              const std::vector<VersionKey>& theirs,
              const std::function<const std::string*(std::uint64_t hash)>& bytesOf);
