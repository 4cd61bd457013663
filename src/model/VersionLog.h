#pragma once

#include "model/MergeBaseStore.h"
#include "model/VersionAncestry.h"

#include <optional>
#include <string>
#include <vector>

// Where the computers that share a collection through a sync service record which version grew
// from which: a folder beside the collection, named after it (".links.plv.versions" for
// "links.plv"), holding one log for each computer ("<computer>.log"), a line for each save in
// the form VersionAncestry::Line writes. Each log has one writer, so a sync service never makes
// conflict copies of it, and it travels with the collection to every computer.
//
// Beside its log, each computer keeps the files of its last few saves ("<computer>-<hash>.plv",
// the hash in 16 hex digits), so that the version two computers both grew from is at hand on
// either, whichever computer saved it.
//
// Saves are recorded only where that folder is there already, or where the collection lies in a
// folder that a sync service keeps (its marker: Syncthing's ".stfolder", Dropbox's ".dropbox",
// Nextcloud's and ownCloud's "._sync_*.db" or ".sync_*.db" or ".owncloudsync.log"), so that a
// collection kept elsewhere, or in git, gains no folder of ours.
class VersionLog
{
public:
    VersionLog(std::string collectionPath, std::string computer, std::size_t limit = kLimit);

    const std::string& Folder() const { return m_folder; }
    // Every computer's records; nothing when there are none. Lines that do not read are passed
    // over.
    VersionAncestry Read() const;
    // Whether a save of the collection is recorded.
    bool Records() const;
    // Adds a save to this computer's log, which keeps its last `limit` records: once it holds
    // twice as many, the oldest go.
    KeptOutcome Append(const VersionKey& version, const std::vector<VersionKey>& parents) const;
    // Keeps the bytes of a save recorded last, and of this computer's saves only those of its
    // last `kept` records.
    KeptOutcome KeepBytes(const std::string& bytes, std::size_t kept = kKeptSaves) const;
    // The bytes of a version that some computer keeps, checked against its hash; none when
    // no computer keeps it whole.
    std::optional<std::string> Bytes(std::uint64_t hash) const;

    static constexpr std::size_t kLimit = 2000;
    static constexpr std::size_t kKeptSaves = 8;

private:
    std::string m_folder;
    std::string m_computer;
    std::string m_log;
    std::size_t m_limit;
};

// The name this computer's logs go by: made once, at random, and kept in the state folder
// (platform::StateFolder()/computer); empty when it can be neither read nor kept.
std::string ThisComputer();

// Whether the file lies in a folder that a sync service keeps: the folder or one above it holds
// the service's marker.
bool InSyncedFolder(const std::string& path);
