#include "model/LinkDuplicates.h"

#include "model/SameLink.h"
#include "model/TTovTreeNodes.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// A link's number in tree order and the hash of its key. Different keys of the same hash are
// told apart by comparing the keys, so 32 bits serve.
struct Entry
{
    std::uint32_t hash;
    std::uint32_t link;
};

// Link numbers in tree order, back to their categories.
class LinkNumbers
{
public:
    void add(TTovTreeNode* category, std::uint32_t firstLink)
    {
        m_categories.push_back(category);
        m_firstLinks.push_back(firstLink);
    }

    TLinkPlace place(std::uint32_t link) const
    {
        const auto after = std::upper_bound(m_firstLinks.begin(), m_firstLinks.end(), link);
        const auto at = static_cast<std::size_t>(after - m_firstLinks.begin()) - 1;
        return {m_categories[at], static_cast<int>(link - m_firstLinks[at])};
    }

private:
    std::vector<TTovTreeNode*> m_categories; // those with links
    std::vector<std::uint32_t> m_firstLinks;
};

// Eight bytes a step; keys that meet are compared anyway, so speed counts more than spread.
std::uint32_t hashOf(std::string_view key)
{
    constexpr std::uint64_t kMultiplier = 0x9e3779b97f4a7c15ull;
    std::uint64_t hash = key.size();
    std::size_t i = 0;
    for (; i + 8 <= key.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, key.data() + i, 8);
        hash = (std::rotl(hash, 29) ^ word) * kMultiplier;
    }
    std::uint64_t tail = 0;
    std::memcpy(&tail, key.data() + i, key.size() - i);
    hash = (std::rotl(hash, 29) ^ tail) * kMultiplier;
    hash ^= hash >> 29;
    hash *= kMultiplier;
    return static_cast<std::uint32_t>(hash >> 32);
}

// The links whose hashes some other link shares, or may share, sorted by hash and link. Two
// bit tables tell which hashes were seen once and which again; they are small enough to stay
// in the processor's cache, so most of the million links, which meet no other, cost a look at
// two bits. A table position taken by different hashes only lets a few more links through.
std::vector<Entry> candidates(const std::vector<std::uint32_t>& hashes)
{
    std::size_t bits = 1 << 16;
    while (bits < 16 * hashes.size() && bits < (std::size_t(1) << 24))
        bits *= 2;
    const std::uint32_t mask = static_cast<std::uint32_t>(bits - 1);
    std::vector<std::uint64_t> seen(bits / 64), again(bits / 64);
    for (const std::uint32_t hash : hashes) {
        const std::uint32_t at = hash & mask;
        const std::uint64_t bit = std::uint64_t(1) << (at % 64);
        if (seen[at / 64] & bit)
            again[at / 64] |= bit;
        seen[at / 64] |= bit;
    }
    std::vector<Entry> result;
    for (std::uint32_t link = 0; link < hashes.size(); ++link) {
        const std::uint32_t at = hashes[link] & mask;
        if (again[at / 64] & (std::uint64_t(1) << (at % 64)))
            result.push_back({hashes[link], link});
    }
    std::sort(result.begin(), result.end(), [](const Entry& a, const Entry& b) {
        return a.hash != b.hash ? a.hash < b.hash : a.link < b.link;
    });
    return result;
}

} // namespace

std::vector<TDuplicateGroup> FindDuplicateLinks(const TTovTreeNodes& nodes)
{
    // Every link's key is hashed; only links whose hashes meet are compared by their keys.
    std::vector<std::uint32_t> hashes;
    LinkNumbers numbers;
    std::size_t count = 0;
    for (const TTovTreeNode* node = nodes.GetFirstNode(); node; node = node->GetNext())
        count += static_cast<std::size_t>(node->LinkAddresses().Count());
    hashes.reserve(count);
    std::string scratch;
    std::uint32_t link = 0;
    for (TTovTreeNode* node = nodes.GetFirstNode(); node; node = node->GetNext()) {
        if (node->LinkAddresses().Count() == 0)
            continue;
        numbers.add(node, link);
        for (const std::string_view address : node->LinkAddresses())
            hashes.push_back(hashOf(SameLinkKeyView(address, scratch)));
        link += static_cast<std::uint32_t>(node->LinkAddresses().Count());
    }
    const std::vector<Entry> entries = candidates(hashes);

    // Groups with the number of their first link, to put them in tree order at the end.
    std::vector<std::pair<std::uint32_t, TDuplicateGroup>> groups;
    const auto addressOf = [](const TLinkPlace& place) {
        return place.category->LinkAddresses()[place.link];
    };
    std::string firstKey, scratch2;
    std::vector<std::pair<std::string, std::uint32_t>> run;
    for (std::size_t i = 0; i < entries.size();) {
        std::size_t end = i + 1;
        while (end < entries.size() && entries[end].hash == entries[i].hash)
            ++end;
        if (end - i == 1) {
            i = end;
            continue;
        }
        // Links of one hash, in tree order. Mostly they are one group, which is told without
        // a key of their own for each.
        const TLinkPlace first = numbers.place(entries[i].link);
        firstKey.assign(SameLinkKeyView(addressOf(first), scratch));
        TDuplicateGroup group{first};
        for (std::size_t j = i + 1; j < end; ++j) {
            const TLinkPlace place = numbers.place(entries[j].link);
            if (SameLinkKeyView(addressOf(place), scratch2) != firstKey)
                break;
            group.push_back(place);
        }
        if (group.size() == end - i) {
            groups.emplace_back(entries[i].link, std::move(group));
            i = end;
            continue;
        }
        // Different keys of one hash: those of one key make a group.
        run.clear();
        for (std::size_t j = i; j < end; ++j)
            run.emplace_back(SameLinkKey(addressOf(numbers.place(entries[j].link))), entries[j].link);
        std::stable_sort(run.begin(), run.end(),
                         [](const auto& x, const auto& y) { return x.first < y.first; });
        for (std::size_t x = 0; x < run.size();) {
            std::size_t y = x + 1;
            while (y < run.size() && run[y].first == run[x].first)
                ++y;
            if (y - x > 1) {
                TDuplicateGroup& members = groups.emplace_back(run[x].second, TDuplicateGroup()).second;
                for (std::size_t m = x; m < y; ++m)
                    members.push_back(numbers.place(run[m].second));
            }
            x = y;
        }
        i = end;
    }
    std::sort(groups.begin(), groups.end(), [](const auto& x, const auto& y) { return x.first < y.first; });

    std::vector<TDuplicateGroup> result;
    result.reserve(groups.size());
    for (auto& group : groups)
        result.push_back(std::move(group.second));
    return result;
}

std::vector<TLinkPlace> LinksFiledElsewhere(const TTovTreeNodes& nodes, const TTovTreeNode* category)
{
    const auto inside = [category](const TTovTreeNode* node) {
        return node == category || node->HasAsParent(category);
    };
    std::vector<std::pair<int, TLinkPlace>> found;
    for (const TDuplicateGroup& group : FindDuplicateLinks(nodes)) {
        if (std::all_of(group.begin(), group.end(), [&](const TLinkPlace& p) { return inside(p.category); }))
            continue;
        for (const TLinkPlace& place : group)
            if (inside(place.category))
                found.emplace_back(place.category->AbsoluteIndex(), place);
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second.link < b.second.link;
    });
    std::vector<TLinkPlace> result;
    result.reserve(found.size());
    for (const auto& entry : found)
        result.push_back(entry.second);
    return result;
}

std::optional<TLinkPlace> FindSameLink(const TTovTreeNodes& nodes, std::string_view address,
                                       TLinkPlace except)
{
    const std::string wanted = SameLinkKey(address);
    std::string scratch;
    for (TTovTreeNode* node = nodes.GetFirstNode(); node; node = node->GetNext()) {
        const TStringList& addresses = node->LinkAddresses();
        for (int i = 0; i < addresses.Count(); ++i) {
            if (node == except.category && i == except.link)
                continue;
            if (SameLinkKeyView(addresses[i], scratch) == wanted)
                return TLinkPlace{node, i};
        }
    }
    return std::nullopt;
}
