/*
 * Keeps a bounded list of earlier versions of the collection file, bounded by count and total
 * bytes, and picks the version to merge another copy against. BaseForCopy prefers an exact match
 * of the copy in the list. Otherwise it loads every version and compares their link addresses by
 * hash.
 */
#include "model/MergeBaseHistory.h"

#include "model/AddressIndex.h"
#include "model/CollectionFile.h"
#include "model/TTovTreeNodes.h"
#include "model/VersionAncestry.h"
#include "platform/Errors.h"

#include <algorithm>
#include <sstream>
#include <vector>

namespace {

// The hashes of a collection's link addresses, sorted; empty for bytes that are no collection.
std::vector<std::uint64_t> addressHashes(const std::string& bytes)
{
    std::vector<std::uint64_t> hashes;
    TTovTreeNodes nodes;
    std::istringstream in(bytes);
    try {
        // Bytes that fail to load, whether by result or by a thrown error, give an empty list.
        // They then differ from the copy in every one of its links.
        if (LoadFromStream(nodes, in) != LoadResult::Collection)
            return hashes;
    } catch (const EPelvorError&) {
        return hashes;
    }
    for (const TTovTreeNode* node = nodes.GetFirstNode(); node; node = node->GetNext())
        for (int i = 0; i < node->LinkCount(); ++i)
            hashes.push_back(AddressHash(node->LinkAddress(i)));
    std::sort(hashes.begin(), hashes.end());
    return hashes;
}

// How many links one of the two holds and the other does not.
std::size_t difference(const std::vector<std::uint64_t>& a, const std::vector<std::uint64_t>& b)
{
    std::size_t i = 0, j = 0, differ = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i] == b[j]) {
            ++i;
            ++j;
        } else {
            ++differ;
            // Only the side holding the smaller hash advances. With a = {1,2,4} and b = {2,3,4},
            // only 1 and 3 count, so the result is 2. Equal hashes pair off one for one, so
            // duplicates count separately.
            ++(a[i] < b[j] ? i : j);
        }
    }
    return differ + (a.size() - i) + (b.size() - j);
}

} // namespace

void MergeBaseHistory::Add(std::string bytes, bool loaded)
{
    // A repeat of the newest bytes adds no entry but keeps any loaded mark already on it.
    if (!m_versions.empty() && m_versions.back().bytes == bytes) {
        m_versions.back().loaded = m_versions.back().loaded || loaded;
        return;
    }
    const std::uint64_t hash = VersionHash(bytes);
    m_versions.push_back({std::move(bytes), loaded, hash});
    std::size_t total = 0;
    for (const Version& version : m_versions)
        total += version.bytes.size();
    // The newest version always stays, even when it alone passes the byte limit.
    while (m_versions.size() > 1 && (m_versions.size() > m_limit || total > m_byteLimit)) {
        total -= m_versions.front().bytes.size();
        m_versions.pop_front();
    }
}

const std::string* MergeBaseHistory::Find(std::uint64_t hash) const
{
    for (auto it = m_versions.rbegin(); it != m_versions.rend(); ++it)
        if (it->hash == hash)
            return &it->bytes;
    return nullptr;
}

bool MergeBaseHistory::Holds(const std::string& copy) const
{
    return std::any_of(m_versions.begin(), m_versions.end(),
                       [&](const Version& v) { return v.bytes == copy; });
}

std::optional<std::string> MergeBaseHistory::BaseForCopy(const std::string& copy,
                                                         const std::string& current) const
{
    // When the copy is in the list, the base is the nearest loaded version before its newest
    // occurrence, or none.
    for (std::size_t i = m_versions.size(); i-- > 0;)
        if (m_versions[i].bytes == copy) {
            while (i-- > 0)
                if (m_versions[i].loaded)
                    return m_versions[i].bytes;
            return std::nullopt;
        }
    const std::vector<std::uint64_t> copyHashes = addressHashes(copy);
    std::optional<std::string> best;
    std::size_t bestDifference = 0;
    for (const Version& version : m_versions) {
        // On a tie the oldest version wins, since only a strictly smaller difference replaces the
        // best.
        if (version.bytes == current)
            continue;
        const std::size_t d = difference(addressHashes(version.bytes), copyHashes);
        if (!best || d < bestDifference) {
            best = version.bytes;
            bestDifference = d;
        }
    }
    return best;
}
