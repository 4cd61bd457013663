// The merge run from start to end, and its result ordered and given to a sink: the merged
// collection's nodes or a collection file.
#include "model/CollectionMergeMerger.h"
#include "model/CollectionMergeOrder.h"
#include "model/CollectionMergeSinks.h"

#include <algorithm>

namespace merge_detail {

// Decides every category and link, gives them to `sink` in tree order (see write), and
// returns what the merge did.
template <typename Sink> MergeResult Merger::Run(Sink& sink)
{
    for (int c = 0; c < m_base.Cats(); ++c)
        m_base.catMatch[c] = c;
    for (int l = 0; l < m_base.Links(); ++l)
        m_base.linkMatch[l] = l;
    MatchSide(m_base, m_mine, m_baseCatMine, m_baseLinkMine);
    MatchSide(m_base, m_theirs, m_baseCatTheirs, m_baseLinkTheirs);
    // A category renamed alike on both sides may be found on one side only (where its links
    // changed as well); the other side's new caption finds it there too.
    if (const auto captions = renamedOn(m_theirs, m_baseCatTheirs, m_baseCatMine))
        MatchSide(m_base, m_mine, m_baseCatMine, m_baseLinkMine, &*captions);
    if (const auto captions = renamedOn(m_mine, m_baseCatMine, m_baseCatTheirs))
        MatchSide(m_base, m_theirs, m_baseCatTheirs, m_baseLinkTheirs, &*captions);
    numberCategories();
    decideCategories();
    numberLinks();
    decideLinks();
    keepWhatHoldsSomething();
    reachEveryKeptCategory();
    foldAlikeSiblings();
    count();
    write(sink);
    for (const auto& [kind, cat, address] : m_conflicts)
        m_result.conflicts.push_back({kind, pathOf(cat), std::string(address)});
    return std::move(m_result);
}

// Whether the side's links of the category are the base's, in the base's order.
bool Merger::asInBase(const Cat& cat, const Side& side, int sideCat, const std::vector<int>& numbers) const
{
    if (cat.base < 0 || sideCat < 0)
        return false;
    const int first = side.linkStart[sideCat], baseFirst = m_base.linkStart[cat.base];
    const int count = side.linkStart[sideCat + 1] - first;
    if (count != m_base.linkStart[cat.base + 1] - baseFirst)
        return false;
    for (int i = 0; i < count; ++i)
        if (numbers[first + i] != baseFirst + i)
            return false;
    return true;
}

// The category's links in the order of the side that changed them, when the other side left
// them as in the base and the changing side holds every link the category keeps: the order
// merge gives just that, and most categories are so. `links` gets them; false when the
// category is not so.
bool Merger::takeOneSidesOrder(const Cat& cat, int kept, std::vector<int>& links) const
{
    const Side* side = nullptr;
    int sideCat = -1;
    const std::vector<int>* numbers = nullptr;
    if (asInBase(cat, m_theirs, cat.theirs, m_theirsLink)) {
        side = &m_mine, sideCat = cat.mine, numbers = &m_mineLink;
    } else if (asInBase(cat, m_mine, cat.mine, m_mineLink)) {
        side = &m_theirs, sideCat = cat.theirs, numbers = &m_theirsLink;
    }
    if (!side || sideCat < 0)
        return false;
    const int c = static_cast<int>(&cat - m_cats.data());
    links.clear();
    for (int l = side->linkStart[sideCat]; l < side->linkStart[sideCat + 1]; ++l) {
        const Link& link = m_links[(*numbers)[l]];
        if (link.keep && link.cat == c)
            links.push_back((*numbers)[l]);
    }
    if (static_cast<int>(links.size()) == kept)
        return true;
    links.clear();
    return false;
}

// The merged categories in tree order, each given to the sink as sink.Category(parent, caption,
// image name, number of links), which returns what its links and children take as their parent,
// then sink.Link(category, address, description) for each of its links in order, then
// sink.Children(category, number of children).
template <typename Sink> void Merger::write(Sink& sink)
{
    const int catIds = static_cast<int>(m_cats.size());
    // Each side's list of a merged category's children or links, in merged numbers.
    auto childIds = [&](const Side& side, int sideCat, const std::vector<int>& numbers) {
        std::vector<int> ids;
        if (sideCat == kAbsent)
            return ids;
        for (const int c : side.ChildrenOf(sideCat))
            ids.push_back(numbers[c]);
        return ids;
    };
    std::vector<int> baseNumbers(static_cast<std::size_t>(m_base.Cats()));
    for (int i = 0; i < static_cast<int>(baseNumbers.size()); ++i)
        baseNumbers[i] = i;

    std::vector<std::vector<int>> kids(m_cats.size() + 1);
    std::vector<int> linksIn(m_cats.size(), 0);
    for (int c = 0; c < catIds; ++c)
        if (m_cats[c].keep)
            kids[m_cats[c].parent < 0 ? catIds : m_cats[c].parent].push_back(c);
    for (const Link& link : m_links)
        if (link.keep)
            ++linksIn[link.cat];

    OrderMerger catOrder(catIds);
    // A category's links are ordered by numbers of their own, 0 up, so that the order's room
    // is that of the largest category rather than of all links.
    auto linkCount = [](const Side& side, int sideCat) {
        return sideCat < 0 ? 0 : side.linkStart[sideCat + 1] - side.linkStart[sideCat];
    };
    int mostLinks = 0;
    for (const Cat& cat : m_cats)
        mostLinks = std::max(mostLinks, linkCount(m_base, cat.base) + linkCount(m_mine, cat.mine) +
                                            linkCount(m_theirs, cat.theirs));
    OrderMerger linkOrder(mostLinks);
    std::vector<int> localLink(m_links.size(), -1), globalLink;
    // Each side's list of a merged category's links, in the category's own numbers; `numbers`
    // gives the side's links' merged numbers (none for the base: its own).
    auto localLinkIds = [&](const Side& side, int sideCat, const std::vector<int>* numbers,
                            std::vector<int>& ids) {
        ids.clear();
        if (sideCat < 0)
            return;
        for (int l = side.linkStart[sideCat]; l < side.linkStart[sideCat + 1]; ++l) {
            const int id = numbers ? (*numbers)[l] : l;
            int& local = localLink[id];
            if (local < 0) {
                local = static_cast<int>(globalLink.size());
                globalLink.push_back(id);
            }
            ids.push_back(local);
        }
    };
    std::vector<int> sideLinks[3];
    std::vector<char> member; // of each local number: whether the link is in the category at hand
    std::vector<int> order;
    auto orderedKids = [&](int c) {
        const int slot = c < 0 ? catIds : c;
        auto sideCat = [&](int sideOf) { return c < 0 ? -1 : sideOf < 0 ? kAbsent : sideOf; };
        const int b = c < 0 ? -1 : m_cats[c].base;
        auto isMember = [&](int x) { return m_cats[x].keep && m_cats[x].parent == c; };
        catOrder.Merge(childIds(m_base,
                                c < 0   ? -1
                                : b < 0 ? kAbsent
                                        : b,
                                baseNumbers),
                       childIds(m_mine, sideCat(c < 0 ? -1 : m_cats[c].mine), m_mineCat),
                       childIds(m_theirs, sideCat(c < 0 ? -1 : m_cats[c].theirs), m_theirsCat), isMember,
                       order);
        for (const int x : kids[slot])
            if (!catOrder.Placed(x))
                order.push_back(x);
        return order;
    };

    using Parent = decltype(sink.Category(nullptr, {}, {}, std::size_t{}));
    struct Open
    {
        Parent node;
        std::vector<int> kids;
        std::size_t next = 0;
    };
    std::vector<Open> stack;
    stack.push_back({nullptr, orderedKids(-1)});
    std::vector<int> links;
    LinkCursor cursors[3] = {LinkCursor(m_base), LinkCursor(m_mine), LinkCursor(m_theirs)};
    while (!stack.empty()) {
        Open& top = stack.back();
        if (top.next == top.kids.size()) {
            stack.pop_back();
            continue;
        }
        const int c = top.kids[top.next++];
        const Cat& cat = m_cats[c];
        links.clear();
        if (linksIn[c] > 0 && !takeOneSidesOrder(cat, linksIn[c], links)) {
            auto isMember = [&](int x) { return m_links[x].keep && m_links[x].cat == c; };
            localLinkIds(m_base, cat.base, nullptr, sideLinks[0]);
            localLinkIds(m_mine, cat.mine, &m_mineLink, sideLinks[1]);
            localLinkIds(m_theirs, cat.theirs, &m_theirsLink, sideLinks[2]);
            member.resize(globalLink.size());
            for (std::size_t local = 0; local < globalLink.size(); ++local)
                member[local] = isMember(globalLink[local]);
            linkOrder.Merge(
                sideLinks[0], sideLinks[1], sideLinks[2], [&](int local) { return member[local] != 0; },
                links);
            for (int& l : links)
                l = globalLink[l];
            if (static_cast<int>(links.size()) < linksIn[c])
                for (int l = 0; l < static_cast<int>(m_links.size()); ++l)
                    if (isMember(l) && !(localLink[l] >= 0 && linkOrder.Placed(localLink[l])))
                        links.push_back(l);
            for (const int id : globalLink)
                localLink[id] = -1;
            globalLink.clear();
        }
        const Parent node = sink.Category(top.node, cat.caption, cat.image, links.size());
        for (const int l : links) {
            const auto [address, description] = textsOf(l, cursors);
            sink.Link(node, address, description);
        }
        sink.Children(node, kids[c].size());
        if (!kids[c].empty())
            stack.push_back({node, orderedKids(c)});
    }
}

} // namespace merge_detail

using namespace merge_detail;

MergeResult MergeCollections(const TTovTreeNodes& base, const TTovTreeNodes& mine,
                             const TTovTreeNodes& theirs, TTovTreeNodes& out)
{
    TreeSink sink(out);
    MergeResult result = Merger(base, mine, theirs).Run(sink);
    sink.Finish();
    return result;
}

MergeResult MergeCollectionsToStream(const TTovTreeNodes& base, const TTovTreeNodes& mine,
                                     const TTovTreeNodes& theirs, std::ostream& out)
{
    FileSink sink(out);
    MergeResult result = Merger(base, mine, theirs).Run(sink);
    sink.Finish();
    return result;
}