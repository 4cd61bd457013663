#include "model/VersionAncestry.h"

#include "model/CollectionFile.h"
#include "model/CollectionMerge.h"
#include "model/DocumentMerge.h"
#include "model/TTovTreeNodes.h"
#include "platform/Errors.h"
#include "platform/FileIdentity.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>

std::uint64_t VersionHash(std::string_view bytes)
{
    platform::ContentHasher hasher;
    hasher.Add(bytes.data(), bytes.size());
    return hasher.Finish();
}

bool VersionAncestry::Add(const VersionKey& version, const std::vector<VersionKey>& parents)
{
    if (version.step == 0 || m_parents.count(version))
        return false;
    // A parent of step 0 (bytes saved by a program that keeps no record) stands for the newest
    // version known with its bytes, older than this one.
    std::vector<VersionKey> known;
    for (const VersionKey& parent : parents)
        if (parent.step < version.step && std::find(known.begin(), known.end(), parent) == known.end())
            known.push_back(parent);
    m_parents.emplace(version, std::move(known));
    return true;
}

void VersionAncestry::Take(const VersionAncestry& other)
{
    for (const auto& [version, parents] : other.m_parents)
        m_parents.emplace(version, parents);
}

VersionKey VersionAncestry::Saved(std::uint64_t hash, const std::vector<VersionKey>& parents) const
{
    std::uint32_t step = 0;
    for (const VersionKey& parent : parents)
        step = std::max(step, resolved(parent).step);
    return {hash, step + 1};
}

VersionKey VersionAncestry::Of(std::uint64_t hash) const
{
    auto it = m_parents.lower_bound({hash + 1, 0});
    if (it != m_parents.begin() && std::prev(it)->first.hash == hash)
        return std::prev(it)->first;
    return {hash, 0};
}

bool VersionAncestry::Knows(const VersionKey& version) const
{
    return m_parents.count(resolved(version)) != 0;
}

VersionKey VersionAncestry::resolved(const VersionKey& version) const
{
    return version.step ? version : Of(version.hash);
}

std::vector<VersionKey> VersionAncestry::parentsOf(const VersionKey& version) const
{
    std::vector<VersionKey> parents;
    const auto it = m_parents.find(version);
    if (it == m_parents.end())
        return parents;
    for (VersionKey parent : it->second) {
        if (parent.step == 0) {
            // The newest version of those bytes older than this one.
            auto below = m_parents.lower_bound({parent.hash, version.step});
            if (below == m_parents.begin() || std::prev(below)->first.hash != parent.hash)
                continue;
            parent = std::prev(below)->first;
        }
        parents.push_back(parent);
    }
    return parents;
}

// Every version of step `lowest` or more that one of `from` is or grew from, as far as recorded.
std::vector<VersionKey> VersionAncestry::ancestors(const std::vector<VersionKey>& from,
                                                   std::uint32_t lowest) const
{
    std::set<VersionKey> seen;
    std::vector<VersionKey> pending;
    for (const VersionKey& version : from)
        if (const VersionKey key = resolved(version);
            key.step >= std::max(lowest, 1u) && seen.insert(key).second)
            pending.push_back(key);
    while (!pending.empty()) {
        const VersionKey key = pending.back();
        pending.pop_back();
        for (const VersionKey& parent : parentsOf(key))
            if (parent.step >= lowest && seen.insert(parent).second)
                pending.push_back(parent);
    }
    return {seen.begin(), seen.end()};
}

std::vector<VersionKey> VersionAncestry::Heads(const std::vector<VersionKey>& versions) const
{
    std::vector<VersionKey> heads;
    for (const VersionKey& version : versions) {
        const VersionKey key = resolved(version);
        std::vector<VersionKey> others;
        for (const VersionKey& other : versions)
            if (resolved(other) != key)
                others.push_back(other);
        std::vector<VersionKey> below;
        for (const VersionKey& other : others) {
            const std::vector<VersionKey> parents = parentsOf(resolved(other));
            below.insert(below.end(), parents.begin(), parents.end());
        }
        const std::vector<VersionKey> under = ancestors(below, key.step);
        if (!std::binary_search(under.begin(), under.end(), key) &&
            std::find(heads.begin(), heads.end(), key) == heads.end())
            heads.push_back(key);
    }
    return heads;
}

std::vector<VersionKey>
VersionAncestry::NewestShared(const std::vector<VersionKey>& mine, const std::vector<VersionKey>& theirs,
                              const std::function<bool(const VersionKey&)>& usable) const
{
    // Down the steps from both sides at once, as far as needed: a version reached from both
    // sides and at hand is one of the newest shared, unless it lies below one found already.
    // A parent has a smaller step than what grew from it, so a version is taken up only once
    // everything above it has been.
    enum : unsigned char { kMine = 1, kTheirs = 2, kBelow = 4 };
    std::map<VersionKey, unsigned char> reached;
    const auto later = [](const VersionKey& x, const VersionKey& y) {
        return x.step != y.step ? x.step > y.step : x < y;
    };
    std::set<VersionKey, decltype(later)> pending(later);
    // How many pending versions do not lie below a version found: once none, the rest is older.
    std::size_t open = 0;
    const auto reach = [&](const VersionKey& key, unsigned char from) {
        unsigned char& flags = reached[key];
        const unsigned char was = flags;
        flags |= from;
        if (flags == was)
            return;
        if (pending.insert(key).second) {
            open += (flags & kBelow) == 0;
        } else if ((flags & kBelow) && !(was & kBelow)) {
            --open;
        }
    };
    for (const VersionKey& version : mine)
        if (const VersionKey key = resolved(version); key.step)
            reach(key, kMine);
    for (const VersionKey& version : theirs)
        if (const VersionKey key = resolved(version); key.step)
            reach(key, kTheirs);
    std::vector<VersionKey> newest;
    while (open > 0) {
        const VersionKey key = *pending.begin();
        pending.erase(pending.begin());
        unsigned char flags = reached[key];
        if (!(flags & kBelow)) {
            --open;
            if ((flags & (kMine | kTheirs)) == (kMine | kTheirs) && usable(key)) {
                newest.push_back(key);
                flags |= kBelow;
            }
        }
        for (const VersionKey& parent : parentsOf(key))
            reach(parent, flags);
    }
    return newest;
}

namespace {

void appendKey(std::string& line, const VersionKey& key)
{
    char text[32];
    std::snprintf(text, sizeof text, "%016llx:%u", static_cast<unsigned long long>(key.hash), key.step);
    line += text;
}

std::optional<VersionKey> readKey(std::string_view word, bool parent)
{
    const std::size_t colon = word.find(':');
    if (colon != 16)
        return std::nullopt;
    VersionKey key;
    const char* end = word.data() + word.size();
    const auto hash = std::from_chars(word.data(), word.data() + colon, key.hash, 16);
    const auto step = std::from_chars(word.data() + colon + 1, end, key.step);
    if (hash.ec != std::errc() || hash.ptr != word.data() + colon || step.ec != std::errc() ||
        step.ptr != end || (key.step == 0 && !parent))
        return std::nullopt;
    return key;
}

} // namespace

std::string VersionAncestry::Line(const VersionKey& version, const std::vector<VersionKey>& parents)
{
    std::string line;
    appendKey(line, version);
    for (const VersionKey& parent : parents) {
        line += ' ';
        appendKey(line, parent);
    }
    line += '\n';
    return line;
}

std::string VersionAncestry::Text() const
{
    std::string text;
    for (const auto& [version, parents] : m_parents)
        text += Line(version, parents);
    return text;
}

void VersionAncestry::Read(std::string_view text)
{
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        std::optional<VersionKey> version;
        std::vector<VersionKey> parents;
        bool whole = true;
        while (!line.empty() && whole) {
            const std::size_t space = std::min(line.find(' '), line.size());
            const std::optional<VersionKey> key = readKey(line.substr(0, space), version.has_value());
            line.remove_prefix(std::min(space + 1, line.size()));
            if (!key)
                whole = false;
            else if (!version)
                version = key;
            else
                parents.push_back(*key);
        }
        if (version && whole)
            Add(*version, parents);
    }
}

namespace {

std::optional<std::string> mergedBytes(const std::string& base, const std::string& mine,
                                       const std::string& theirs)
{
    TTovTreeNodes b, m, t, out;
    try {
        std::istringstream baseIn(base), mineIn(mine), theirsIn(theirs);
        if ((!base.empty() && LoadFromStream(b, baseIn) != LoadResult::Collection) ||
            LoadFromStream(m, mineIn) != LoadResult::Collection ||
            LoadFromStream(t, theirsIn) != LoadResult::Collection)
            return std::nullopt;
    } catch (const EPelvorError&) {
        return std::nullopt;
    }
    MergeCollections(b, m, t, out);
    return CollectionBytes(out);
}

// The base for versions `newest`, none an ancestor of another: the one version itself, or the
// merge of them all, each step of it against the newest versions its two sides share. Past a
// few levels the newest of them stands for all.
std::optional<std::string> baseOf(const VersionAncestry& ancestry, std::vector<VersionKey> newest,
                                  const std::function<const std::string*(std::uint64_t)>& bytesOf, int depth)
{
    if (newest.empty())
        return std::nullopt;
    const std::string* first = bytesOf(newest.front().hash);
    if (!first)
        return std::nullopt;
    std::string base = *first;
    if (depth > 3)
        return base;
    auto usable = [&](const VersionKey& key) { return bytesOf(key.hash) != nullptr; };
    std::vector<VersionKey> grown{newest.front()};
    for (std::size_t i = 1; i < newest.size(); ++i) {
        const std::string* next = bytesOf(newest[i].hash);
        if (!next)
            continue;
        const std::optional<std::string> below =
            baseOf(ancestry, ancestry.NewestShared(grown, {newest[i]}, usable), bytesOf, depth + 1);
        if (std::optional<std::string> merged = mergedBytes(below ? *below : std::string(), base, *next))
            base = std::move(*merged);
        grown.push_back(newest[i]);
    }
    return base;
}

} // namespace

std::optional<std::string> AncestralBase(const VersionAncestry& ancestry, const std::vector<VersionKey>& mine,
                                         const std::vector<VersionKey>& theirs,
                                         const std::function<const std::string*(std::uint64_t hash)>& bytesOf)
{
    auto usable = [&](const VersionKey& key) { return bytesOf(key.hash) != nullptr; };
    return baseOf(ancestry, ancestry.NewestShared(mine, theirs, usable), bytesOf, 0);
}
