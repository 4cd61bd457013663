// Finding, for each category and link of one side, the base's category or link it is.
#include "model/AddressIndex.h"
#include "model/CollectionMergeSides.h"
#include "model/TTovTreeNodes.h"
#include "platform/Text.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace merge_detail {

std::string_view Side::Address(int link) const
{
    const int cat = linkCat[link];
    return node[cat]->LinkAddress(link - linkStart[cat]);
}

std::string_view Side::Description(int link) const
{
    const int cat = linkCat[link];
    return node[cat]->LinkDescription(link - linkStart[cat]);
}

Side Snapshot(const TTovTreeNodes& nodes)
{
    Side side;
    const auto count = static_cast<std::size_t>(nodes.Count());
    side.node.reserve(count);
    side.parent.reserve(count);
    side.children.reserve(count);
    side.key.reserve(count);
    side.linkStart.reserve(count + 1);
    // The open ancestors of the node at hand, each with its number.
    std::vector<std::pair<const TTovTreeNode*, int>> path;
    int links = 0;
    for (const TTovTreeNode* node = nodes.GetFirstNode(); node; node = node->GetNext()) {
        while (!path.empty() && path.back().first != node->Parent())
            path.pop_back();
        const int index = side.Cats();
        const int parent = path.empty() ? -1 : path.back().second;
        side.node.push_back(node);
        side.parent.push_back(parent);
        side.children.emplace_back();
        std::vector<int>& siblings = parent < 0 ? side.roots : side.children[parent];
        side.indexInParent.push_back(static_cast<int>(siblings.size()));
        siblings.push_back(index);
        side.key.push_back(platform::ToUtf8(node->Text()));
        side.linkStart.push_back(links);
        links += node->LinkCount();
        path.emplace_back(node, index);
    }
    side.linkStart.push_back(links);
    side.linkCat.resize(static_cast<std::size_t>(links));
    for (int cat = 0; cat < side.Cats(); ++cat)
        std::fill(side.linkCat.begin() + side.linkStart[cat], side.linkCat.begin() + side.linkStart[cat + 1],
                  cat);
    side.catMatch.assign(count, -1);
    side.linkMatch.assign(static_cast<std::size_t>(links), -1);
    side.sameAddress.assign(static_cast<std::size_t>(links), 0);
    side.sameDescription.assign(static_cast<std::size_t>(links), 0);
    return side;
}

namespace {

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

} // namespace

bool IsAsciiText(std::string_view text)
{
    // Eight bytes at a time: an address is read whole far more often than it differs.
    std::uint64_t high = 0;
    std::size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + at, 8);
        high |= word;
    }
    for (; at < text.size(); ++at)
        high |= static_cast<unsigned char>(text[at]);
    return (high & 0x8080808080808080ull) == 0;
}

bool SameAsciiAddress(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = a.size(); i > 0; --i)
        if (lowerAscii(a[i - 1]) != lowerAscii(b[i - 1]))
            return false;
    return true;
}

bool SameAddress(std::string_view a, std::string_view b)
{
    if (a == b)
        return true;
    if (IsAsciiText(a) && IsAsciiText(b))
        return SameAsciiAddress(a, b);
    return AddressKey(a) == AddressKey(b);
}

bool SameShownText(std::string_view a, std::string_view b)
{
    return a == b || platform::ToUtf8(a) == platform::ToUtf8(b);
}

namespace {

class Matcher
{
public:
    Matcher(const Side& base, Side& side, std::vector<int>& baseCatOnSide, std::vector<int>& baseLinkOnSide,
            const std::vector<std::string>* otherCaptions)
        : m_base(base), m_side(side), m_baseCat(baseCatOnSide), m_baseLink(baseLinkOnSide),
          m_otherCaptions(otherCaptions)
    {
        m_baseCat.assign(static_cast<std::size_t>(base.Cats()), -1);
        m_baseLink.assign(static_cast<std::size_t>(base.Links()), -1);
        // Matched again with the other side's captions: from the start.
        std::fill(m_side.catMatch.begin(), m_side.catMatch.end(), -1);
        std::fill(m_side.linkMatch.begin(), m_side.linkMatch.end(), -1);
        std::fill(m_side.sameAddress.begin(), m_side.sameAddress.end(), 0);
        std::fill(m_side.sameDescription.begin(), m_side.sameDescription.end(), 0);
    }

    void Run()
    {
        m_work.emplace_back(-1, -1);
        matchPlaces();
        if (barCaptionsGivenAway()) {
            std::fill(m_side.catMatch.begin(), m_side.catMatch.end(), -1);
            std::fill(m_baseCat.begin(), m_baseCat.end(), -1);
            m_work.emplace_back(-1, -1);
            matchPlaces();
        }
        while (matchLeftovers())
            matchPlaces();
        matchLinks();
    }

private:
    void pair(int sideCat, int baseCat)
    {
        m_side.catMatch[sideCat] = baseCat;
        m_baseCat[baseCat] = sideCat;
        m_work.emplace_back(sideCat, baseCat);
    }

    // Children of matched categories by caption, the k-th of equal captions with the k-th.
    void matchPlaces()
    {
        while (!m_work.empty()) {
            const auto [sideCat, baseCat] = m_work.back();
            m_work.pop_back();
            const std::vector<int>& sideKids = m_side.ChildrenOf(sideCat);
            const std::vector<int>& baseKids = m_base.ChildrenOf(baseCat);
            if (sideKids.empty() || baseKids.empty())
                continue;
            if (sideKids.size() == baseKids.size()) {
                bool same = true;
                for (std::size_t i = 0; same && i < sideKids.size(); ++i)
                    same = m_side.catMatch[sideKids[i]] < 0 && m_baseCat[baseKids[i]] < 0 &&
                           m_side.key[sideKids[i]] == m_base.key[baseKids[i]];
                if (same) {
                    for (std::size_t i = 0; i < sideKids.size(); ++i)
                        pair(sideKids[i], baseKids[i]);
                    continue;
                }
            }
            std::unordered_map<std::string_view, std::vector<int>> byCaption;
            for (auto it = baseKids.rbegin(); it != baseKids.rend(); ++it)
                if (m_baseCat[*it] < 0)
                    byCaption[m_base.key[*it]].push_back(*it);
            for (const int kid : sideKids) {
                if (m_side.catMatch[kid] >= 0)
                    continue;
                const auto found = byCaption.find(m_side.key[kid]);
                if (found == byCaption.end() || found->second.empty())
                    continue;
                const int baseKid = found->second.back();
                if (!m_barred.empty() && m_barred.count(PairKey(kid, baseKid)))
                    continue;
                found->second.pop_back();
                pair(kid, baseKid);
            }
        }
    }

    static std::uint64_t PairKey(int sideCat, int baseCat)
    {
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(sideCat)) << 32 |
               static_cast<std::uint32_t>(baseCat);
    }

    // Bars the pairs found by place whose base category's links (two or more) went, for the
    // most part, to a category that no place of the base accounts for: the caption was given
    // to another category, and the links are to find the base's. Whether a category is
    // accounted for is only known once every place is matched, so the places are then matched
    // again without those pairs.
    bool barCaptionsGivenAway()
    {
        std::unordered_map<std::uint64_t, int> unplaced;
        for (int c = 0; c < m_side.Cats(); ++c)
            if (m_side.catMatch[c] < 0 && m_side.linkStart[c + 1] - m_side.linkStart[c] > 1)
                for (int l = m_side.linkStart[c]; l < m_side.linkStart[c + 1]; ++l)
                    unplaced.emplace(AddressHash(m_side.Address(l)), c);
        if (unplaced.empty())
            return false;
        std::unordered_map<int, int> votes;
        for (int c = 0; c < m_side.Cats(); ++c) {
            const int b = m_side.catMatch[c];
            if (b < 0 || m_base.linkStart[b + 1] - m_base.linkStart[b] < 2)
                continue;
            votes.clear();
            for (int l = m_base.linkStart[b]; l < m_base.linkStart[b + 1]; ++l)
                if (const auto found = unplaced.find(AddressHash(m_base.Address(l))); found != unplaced.end())
                    ++votes[found->second];
            const int half = (m_base.linkStart[b + 1] - m_base.linkStart[b]) / 2;
            if (std::any_of(votes.begin(), votes.end(), [&](const auto& vote) { return vote.second > half; }))
                m_barred.insert(PairKey(c, b));
        }
        return !m_barred.empty();
    }

    // Renamed and moved categories, found by their links, their caption or their place.
    bool matchLeftovers()
    {
        const std::size_t before = m_work.size();
        std::vector<int> sideLeft, baseLeft;
        for (int c = 0; c < m_side.Cats(); ++c)
            if (m_side.catMatch[c] < 0)
                sideLeft.push_back(c);
        for (int c = 0; c < m_base.Cats(); ++c)
            if (m_baseCat[c] < 0)
                baseLeft.push_back(c);
        if (sideLeft.empty() || baseLeft.empty())
            return false;

        std::unordered_map<std::uint64_t, std::vector<int>> catsByAddress;
        for (const int c : baseLeft)
            for (int l = m_base.linkStart[c]; l < m_base.linkStart[c + 1]; ++l) {
                std::vector<int>& cats = catsByAddress[AddressHash(m_base.Address(l))];
                if (cats.empty() || cats.back() != c)
                    cats.push_back(c);
            }
        for (const int c : sideLeft) {
            const int links = m_side.linkStart[c + 1] - m_side.linkStart[c];
            if (links == 0)
                continue;
            std::unordered_map<int, int> votes;
            for (int l = m_side.linkStart[c]; l < m_side.linkStart[c + 1]; ++l) {
                const auto found = catsByAddress.find(AddressHash(m_side.Address(l)));
                if (found != catsByAddress.end())
                    for (const int baseCat : found->second)
                        ++votes[baseCat];
            }
            int best = -1, bestVotes = 0;
            for (const auto& [baseCat, count] : votes)
                if (m_baseCat[baseCat] < 0 && (count > bestVotes || (count == bestVotes && baseCat < best))) {
                    best = baseCat;
                    bestVotes = count;
                }
            if (best >= 0 && bestVotes * 2 > m_base.linkStart[best + 1] - m_base.linkStart[best])
                pair(c, best);
        }

        std::unordered_map<std::string_view, std::vector<int>> sideByCaption, baseByCaption;
        for (const int c : sideLeft)
            if (m_side.catMatch[c] < 0)
                sideByCaption[m_side.key[c]].push_back(c);
        for (const int c : baseLeft)
            if (m_baseCat[c] < 0)
                baseByCaption[m_base.key[c]].push_back(c);
        for (const auto& [caption, cats] : sideByCaption) {
            const auto found = baseByCaption.find(caption);
            if (cats.size() == 1 && found != baseByCaption.end() && found->second.size() == 1)
                pair(cats.front(), found->second.front());
        }

        // A category renamed as the other side renamed it, under the same parent.
        if (m_otherCaptions)
            for (const int c : sideLeft) {
                const int parent = m_side.parent[c];
                if (m_side.catMatch[c] >= 0 || (parent >= 0 && m_side.catMatch[parent] < 0))
                    continue;
                for (const int b : m_base.ChildrenOf(parent < 0 ? -1 : m_side.catMatch[parent]))
                    if (m_baseCat[b] < 0 && (*m_otherCaptions)[b] == m_side.key[c]) {
                        pair(c, b);
                        break;
                    }
            }

        // An empty category renamed where it stands.
        for (const int c : sideLeft) {
            if (m_side.catMatch[c] >= 0)
                continue;
            const int parent = m_side.parent[c];
            if (parent >= 0 && m_side.catMatch[parent] < 0)
                continue;
            const std::vector<int>& baseKids = m_base.ChildrenOf(parent < 0 ? -1 : m_side.catMatch[parent]);
            const auto at = static_cast<std::size_t>(m_side.indexInParent[c]);
            if (at < baseKids.size() && m_baseCat[baseKids[at]] < 0 &&
                m_base.linkStart[baseKids[at] + 1] == m_base.linkStart[baseKids[at]])
                pair(c, baseKids[at]);
        }
        return m_work.size() > before;
    }

    // `sameBytes` tells that the two addresses are the very same bytes, `sameText` that the
    // descriptions are (false when unknown).
    void pairLink(int sideLink, int baseLink, bool sameBytes, bool sameText = false)
    {
        m_side.linkMatch[sideLink] = baseLink;
        m_side.sameAddress[sideLink] = sameBytes;
        m_side.sameDescription[sideLink] = sameText;
        m_baseLink[baseLink] = sideLink;
    }

    // Whether the descriptions of two links are the very same bytes; a list may hold fewer
    // descriptions than links, the others being empty.
    static bool sameDescription(const TStringList& side, int sideAt, const TStringList& base, int baseAt)
    {
        const std::string_view a = sideAt < side.Count() ? side[sideAt] : std::string_view();
        const std::string_view b = baseAt < base.Count() ? base[baseAt] : std::string_view();
        return a == b;
    }

    void matchLinks()
    {
        // Within matched categories; unchanged address lists, by far the most common, need
        // no lookup.
        for (int c = 0; c < m_side.Cats(); ++c) {
            const int b = m_side.catMatch[c];
            if (b < 0)
                continue;
            const int sideFirst = m_side.linkStart[c], sideCount = m_side.linkStart[c + 1] - sideFirst;
            const int baseFirst = m_base.linkStart[b], baseCount = m_base.linkStart[b + 1] - baseFirst;
            if (sideCount == 0 || baseCount == 0)
                continue;
            const TStringList& sideList = m_side.node[c]->LinkAddresses();
            const TStringList& baseList = m_base.node[b]->LinkAddresses();
            const TStringList& sideTexts = m_side.node[c]->LinkDescriptions();
            const TStringList& baseTexts = m_base.node[b]->LinkDescriptions();
            // The front the two lists share pairs one to one: each of its links is the first
            // of its address on both sides.
            const int shorter = std::min(sideCount, baseCount);
            int front = 0;
            for (; front < shorter && sideList[front] == baseList[front]; ++front)
                pairLink(sideFirst + front, baseFirst + front, true,
                         sameDescription(sideTexts, front, baseTexts, front));
            if (front == sideCount || front == baseCount)
                continue;
            const CategoryLinks links{sideList, sideTexts, sideFirst, sideCount,
                                      baseList, baseTexts, baseFirst, baseCount};
            if (!pairByWalk(links, front))
                pairByHash(links, front);
        }
        // Links moved to another category: with the base's links left over, in order.
        std::unordered_map<std::uint64_t, std::vector<int>> byAddress;
        bool anyLeft = false;
        for (int l = 0; l < m_side.Links(); ++l)
            anyLeft = anyLeft || m_side.linkMatch[l] < 0;
        if (!anyLeft)
            return;
        for (int l = m_base.Links() - 1; l >= 0; --l)
            if (m_baseLink[l] < 0)
                byAddress[AddressHash(m_base.Address(l))].push_back(l);
        if (byAddress.empty())
            return;
        for (int l = 0; l < m_side.Links(); ++l)
            if (m_side.linkMatch[l] < 0)
                takeFrom(byAddress, l, m_side.Address(l));
    }

    // One matched category's links on the side and in the base.
    struct CategoryLinks
    {
        const TStringList& side;
        const TStringList& sideTexts;
        int sideFirst, sideCount;
        const TStringList& base;
        const TStringList& baseTexts;
        int baseFirst, baseCount;
    };

    // The links past the front, walked along both lists: equal addresses pair, and a few
    // links added, deleted or replaced on the way are stepped over. The walk's pairs are the
    // rule's (the k-th of equal addresses with the k-th) when no address stepped over is the
    // same as a paired one; the links stepped over then pair among themselves by the rule.
    // False, pairing nothing, when too much differs or an address stepped over is also paired.
    bool pairByWalk(const CategoryLinks& links, int front)
    {
        constexpr std::size_t kMostLeft = 8;
        constexpr int kLookAhead = 3;
        m_walked.clear();
        m_sideLeft.clear();
        m_baseLeft.clear();
        int s = front, b = front;
        while (s < links.sideCount && b < links.baseCount) {
            if (links.side[s] == links.base[b]) {
                m_walked.emplace_back(s++, b++);
                continue;
            }
            int sideSkip = 0, baseSkip = 0;
            for (int d = 1; d <= kLookAhead && sideSkip == 0 && baseSkip == 0; ++d) {
                if (s + d < links.sideCount && links.side[s + d] == links.base[b])
                    sideSkip = d;
                else if (b + d < links.baseCount && links.side[s] == links.base[b + d])
                    baseSkip = d;
            }
            if (sideSkip == 0 && baseSkip == 0)
                sideSkip = baseSkip = 1;
            for (; sideSkip > 0; --sideSkip, ++s)
                m_sideLeft.push_back(looseLink(links.side[s], s));
            for (; baseSkip > 0; --baseSkip, ++b)
                m_baseLeft.push_back(looseLink(links.base[b], b));
            if (m_sideLeft.size() + m_baseLeft.size() > kMostLeft)
                return false;
        }
        if (m_sideLeft.size() + m_baseLeft.size() + static_cast<std::size_t>(links.sideCount - s) +
                static_cast<std::size_t>(links.baseCount - b) >
            kMostLeft)
            return false;
        for (; s < links.sideCount; ++s)
            m_sideLeft.push_back(looseLink(links.side[s], s));
        for (; b < links.baseCount; ++b)
            m_baseLeft.push_back(looseLink(links.base[b], b));
        for (const auto& [sideAt, baseAt] : m_walked)
            if (mayEqualLoose(links.side[sideAt]))
                return false;
        for (const auto& [sideAt, baseAt] : m_walked)
            pairLink(links.sideFirst + sideAt, links.baseFirst + baseAt, true,
                     sameDescription(links.sideTexts, sideAt, links.baseTexts, baseAt));
        for (const Loose& side : m_sideLeft)
            for (Loose& base : m_baseLeft)
                if (base.at >= 0 && base.hash == side.hash && SameAddress(base.address, side.address)) {
                    pairLink(links.sideFirst + side.at, links.baseFirst + base.at,
                             base.address == side.address);
                    base.at = -1;
                    break;
                }
        return true;
    }

    // A link the walk stepped over.
    struct Loose
    {
        std::string_view address;
        std::uint64_t hash;
        bool ascii;
        int at; // in its category; -1 once paired
    };

    static Loose looseLink(std::string_view address, int at)
    {
        return {address, AddressHash(address), IsAsciiText(address), at};
    }

    // Whether an address may be the same as one the walk stepped over: surely not when the
    // hashes differ, or for plain ASCII when the lengths or the letters (from the end, where
    // addresses of one site differ) do.
    bool mayEqualLoose(std::string_view address) const
    {
        const bool ascii = IsAsciiText(address);
        std::uint64_t hash = 0;
        for (const std::vector<Loose>* left : {&m_sideLeft, &m_baseLeft})
            for (const Loose& loose : *left) {
                if (ascii && loose.ascii) {
                    if (SameAsciiAddress(address, loose.address))
                        return true;
                    continue;
                }
                if (hash == 0)
                    hash = AddressHash(address);
                if (hash == loose.hash && SameAddress(address, loose.address))
                    return true;
            }
        return false;
    }

    // Each side link past the front takes the first base link of its address not yet taken.
    void pairByHash(const CategoryLinks& links, int front)
    {
        std::vector<std::pair<std::uint64_t, int>>& byHash = m_byHash;
        byHash.clear();
        for (int l = front; l < links.baseCount; ++l)
            byHash.emplace_back(AddressHash(links.base[l]), links.baseFirst + l);
        std::sort(byHash.begin(), byHash.end());
        for (int l = front; l < links.sideCount; ++l) {
            const std::string_view address = links.side[l];
            const std::uint64_t hash = AddressHash(address);
            for (auto it = std::lower_bound(byHash.begin(), byHash.end(), std::make_pair(hash, 0));
                 it != byHash.end() && it->first == hash; ++it)
                if (const std::string_view base = links.base[it->second - links.baseFirst];
                    m_baseLink[it->second] < 0 && SameAddress(base, address)) {
                    pairLink(links.sideFirst + l, it->second, base == address);
                    break;
                }
        }
    }

    // Pairs the side's link with the first base link of the same address still in `byAddress`.
    void takeFrom(std::unordered_map<std::uint64_t, std::vector<int>>& byAddress, int sideLink,
                  std::string_view address)
    {
        const auto found = byAddress.find(AddressHash(address));
        if (found == byAddress.end())
            return;
        std::vector<int>& candidates = found->second;
        for (auto it = candidates.rbegin(); it != candidates.rend(); ++it)
            if (const std::string_view base = m_base.Address(*it); SameAddress(base, address)) {
                pairLink(sideLink, *it, base == address);
                candidates.erase(std::next(it).base());
                return;
            }
    }

    const Side& m_base;
    Side& m_side;
    std::vector<int>& m_baseCat;
    std::vector<int>& m_baseLink;
    const std::vector<std::string>* m_otherCaptions;
    // Pairs by place that matching must pass over (PairKey).
    std::unordered_set<std::uint64_t> m_barred;
    // Matched pairs whose children are still to match; -1, -1 stands for the top level.
    std::vector<std::pair<int, int>> m_work;
    // Room for the pairing of one category's links, kept from one category to the next.
    std::vector<std::pair<int, int>> m_walked;
    std::vector<Loose> m_sideLeft, m_baseLeft;
    std::vector<std::pair<std::uint64_t, int>> m_byHash;
};

} // namespace

void MatchSide(const Side& base, Side& side, std::vector<int>& baseCatOnSide,
               std::vector<int>& baseLinkOnSide, const std::vector<std::string>* otherCaptions)
{
    Matcher(base, side, baseCatOnSide, baseLinkOnSide, otherCaptions).Run();
}

} // namespace merge_detail
