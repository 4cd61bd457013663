#pragma once

#include "model/MergeBaseHistory.h"
#include "platform/FileIdentity.h"

#include <cstdint>
#include <string>

// What a read or write of the kept state came to. A failure never stops the program: kept
// bases are a help to merges, and without them a merge is two-way.
struct KeptOutcome
{
    bool ok = true;
    std::string reason; // why not, as the system tells it
    explicit operator bool() const { return ok; }
};

// Writes a file of the kept state whole through a temporary file that then replaces it.
KeptOutcome WriteKeptFile(const std::string& path, const std::string& bytes);
// A hash as kept state names it: 16 lowercase hex digits.
std::string HexName(std::uint64_t value);

// The merge bases of each collection kept on disk, so that a merge after a restart still has
// its base, and the conflict copies the user declined to merge, so that they are not offered
// again. Each collection has a folder of its own in the store, named by a hash of its
// canonical path:
//
//   <store>/<16 hex digits>/index             the path, the versions oldest first, the copies
//   <store>/<16 hex digits>/<16 hex>.plv      the bytes of one version, named by their hash
//
// The index is a text of one record a line: a kind, then `key=value` fields, the values
// escaped (%XX for '%', '=', spaces and control bytes), so a path or a name may hold any byte:
//
//   pelvor-merge-bases format=1
//   collection path=/home/anna/Sync/links.plv
//   version file=0123456789abcdef.plv size=1234 hash=0123456789abcdef loaded=1
//   declined name=links%20(conflicted%20copy%202026-12-17%20093012).plv size=99 hash=... modified=...
//
// Readers pass over kinds and keys they do not know, and take a missing key as its default,
// so an index written by another version of the program still reads. Every file is written
// to a temporary file that then replaces it; the index is written last, so a save cut short
// leaves the previous state whole. The history's own limits bound what is kept.
class MergeBaseStore
{
public:
    // The store in `folder`; empty for one that keeps nothing (every call fails).
    explicit MergeBaseStore(std::string folder = DefaultFolder());

    // platform::StateFolder()/merge-bases, or empty when there is no state folder.
    static std::string DefaultFolder();

    // Adds the kept versions of `collection` to `history`, oldest first. Nothing kept is no
    // failure; a version whose file is damaged or missing is left out, and reported.
    KeptOutcome Load(const std::string& collection, MergeBaseHistory& history) const;

    // Keeps the versions `history` holds now for `collection`, in place of those kept before.
    KeptOutcome Save(const std::string& collection, const MergeBaseHistory& history) const;

    // Whether the user declined to merge the copy of that name (its file name) with the
    // content `copy` (size and hash; the time does not count, a copy written again with the
    // same bytes is the same copy).
    bool IsDeclined(const std::string& collection, const std::string& copyName,
                    const platform::FileIdentity& copy) const;
    KeptOutcome Decline(const std::string& collection, const std::string& copyName,
                        const platform::FileIdentity& copy) const;

    // The folder of the collection's state; empty without a store.
    std::string PlaceOf(const std::string& collection) const;

    // The most declined copies kept for one collection; the oldest go first.
    static constexpr std::size_t kDeclinedLimit = 64;

private:
    std::string m_folder;
};
