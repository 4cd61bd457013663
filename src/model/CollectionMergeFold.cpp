// The merge's decisions made whole: keeping the categories that hold something, folding
// categories that the two sides' changes made look like two, and counting.
#include "model/AddressIndex.h"
#include "model/CollectionMergeMerger.h"
#include "platform/Text.h"

#include <unordered_map>

namespace merge_detail {

// A category that holds a kept link or category is kept, and so are its ancestors.
void Merger::keepWhatHoldsSomething()
{
    std::vector<char> reached(m_cats.size(), 0);
    auto reach = [&](int c) {
        for (; c >= 0 && !reached[c]; c = m_cats[c].parent) {
            reached[c] = 1;
            if (!m_cats[c].keep) {
                m_cats[c].keep = true;
                m_conflicts.push_back({MergeConflictKind::AddedIntoDeleted, c, {}});
            }
        }
    };
    for (int c = 0; c < static_cast<int>(m_cats.size()); ++c)
        if (m_cats[c].keep)
            reach(c);
    for (const Link& link : m_links)
        if (link.keep)
            reach(link.cat);
}

// Every kept category must hang from the top level through kept categories; one that does
// not (a loop of moves the cycle check missed) goes to the top level rather than be lost.
void Merger::reachEveryKeptCategory()
{
    std::vector<char> state(m_cats.size(), 0); // 0 unknown, 1 on the walk, 2 reaches the top
    std::vector<int> walk;
    for (int start = 0; start < static_cast<int>(m_cats.size()); ++start) {
        if (!m_cats[start].keep)
            continue;
        walk.clear();
        int c = start;
        while (c >= 0 && state[c] == 0 && m_cats[c].keep) {
            state[c] = 1;
            walk.push_back(c);
            c = m_cats[c].parent;
        }
        if (c >= 0 && state[c] != 2) {
            const int last = walk.back();
            m_cats[last].parent = -1;
            m_conflicts.push_back({MergeConflictKind::MovedBoth, last, {}});
        }
        for (const int w : walk)
            state[w] = 2;
    }
}

// Two categories of the same caption under one parent, one that mine alone shows under
// that caption (new there, or renamed to it) and one that theirs alone does, are one
// category that the two sides' changes made look like two (renamed, moved or emptied on
// one side as the other changed it): theirs' goes into mine's, its links and categories
// with it, and a link that both then hold is one. Left apart, each such merge would add one
// more, and merging back and forth multiply them.
void Merger::foldAlikeSiblings()
{
    const int catIds = static_cast<int>(m_cats.size());
    std::vector<std::vector<int>> kids(static_cast<std::size_t>(catIds) + 1);
    bool any = !m_placedApart.empty();
    for (int c = 0; c < catIds; ++c)
        if (m_cats[c].keep) {
            kids[m_cats[c].parent < 0 ? catIds : m_cats[c].parent].push_back(c);
            any = any || m_cats[c].mine < 0 ||
                  (m_cats[c].theirs >= 0 && m_mine.key[m_cats[c].mine] != m_theirs.key[m_cats[c].theirs]);
        }
    if (!any)
        return;
    std::vector<std::vector<int>> linksOf(m_cats.size());
    for (int l = 0; l < static_cast<int>(m_links.size()); ++l)
        if (m_links[l].keep)
            linksOf[m_links[l].cat].push_back(l);
    // Whether a side shows its category `at` under `caption`.
    auto shows = [&](const Side& side, int at, const std::string& caption) {
        return at >= 0 && side.key[at] == caption;
    };
    std::vector<int> parents{catIds};
    for (std::size_t next = 0; next < parents.size(); ++next) {
        const int slot = parents[next];
        std::unordered_map<std::string, std::vector<int>> mineAlone;
        for (const int c : kids[slot]) {
            const std::string caption = platform::ToUtf8(m_cats[c].caption);
            if (shows(m_mine, m_cats[c].mine, caption) && !shows(m_theirs, m_cats[c].theirs, caption))
                mineAlone[caption].push_back(c);
        }
        if (!mineAlone.empty())
            for (const int c : std::vector<int>(kids[slot])) {
                if (!m_cats[c].keep)
                    continue;
                const std::string caption = platform::ToUtf8(m_cats[c].caption);
                if (!shows(m_theirs, m_cats[c].theirs, caption) || shows(m_mine, m_cats[c].mine, caption))
                    continue;
                const auto found = mineAlone.find(caption);
                if (found == mineAlone.end() || found->second.empty())
                    continue;
                const int into = found->second.front();
                found->second.erase(found->second.begin());
                fold(c, into, kids, linksOf);
            }
        for (const int c : kids[slot])
            if (m_cats[c].keep)
                parents.push_back(c);
    }
    // The same category new on both sides, in different places: the links new on both
    // sides that each holds tell it, and it goes where mine put it.
    for (const auto& [into, from] : m_placedApart)
        if (into != from && m_cats[into].keep && m_cats[from].keep && m_cats[into].base < 0 &&
            m_cats[from].base < 0 && m_cats[into].theirs < 0 && m_cats[from].mine < 0 &&
            SameShownText(m_cats[into].caption, m_cats[from].caption) && !isWithin(into, from))
            fold(from, into, kids, linksOf);
}

// Whether category `c` is `outer` or lies within it.
bool Merger::isWithin(int c, int outer) const
{
    for (std::size_t steps = 0; c >= 0 && steps <= m_cats.size(); ++steps, c = m_cats[c].parent)
        if (c == outer)
            return true;
    return false;
}

void Merger::fold(int from, int into, std::vector<std::vector<int>>& kids,
                  std::vector<std::vector<int>>& linksOf)
{
    m_cats[from].keep = false;
    for (const int kid : kids[from]) {
        m_cats[kid].parent = into;
        kids[into].push_back(kid);
    }
    kids[from].clear();
    LinkCursor cursors[3] = {LinkCursor(m_base), LinkCursor(m_mine), LinkCursor(m_theirs)};
    std::unordered_map<std::uint64_t, std::vector<int>> mineOnly;
    for (const int l : linksOf[into])
        if (m_links[l].theirs < 0)
            mineOnly[AddressHash(textsOf(l, cursors).first)].push_back(l);
    for (const int l : linksOf[from]) {
        m_links[l].cat = into;
        const auto [address, description] = textsOf(l, cursors);
        int same = -1;
        if (m_links[l].mine < 0)
            if (const auto found = mineOnly.find(AddressHash(address)); found != mineOnly.end())
                for (auto it = found->second.begin(); it != found->second.end(); ++it)
                    if (SameAddress(textsOf(*it, cursors).first, address)) {
                        same = *it;
                        found->second.erase(it);
                        break;
                    }
        if (same < 0) {
            linksOf[into].push_back(l);
            continue;
        }
        // Counted as added when it was decided; it is one with mine's link now.
        m_links[l].keep = false;
        --m_result.counts.added;
        std::string_view joined = description;
        const Take take = joinDescriptions(textsOf(same, cursors).second, description, joined);
        if (take != Take::Mine) {
            // The text of both, or theirs that holds mine's: kept as a joined text.
            m_links[same].description = Take::Conflict;
            m_joined[same] = joined;
        }
        if (take == Take::Conflict)
            m_conflicts.push_back({MergeConflictKind::BothDescriptions, into, textsOf(same, cursors).first});
    }
    linksOf[from].clear();
}

void Merger::count()
{
    MergeCounts& counts = m_result.counts;
    for (const Cat& cat : m_cats) {
        if (cat.mine < 0) {
            counts.added += cat.keep;
        } else if (!cat.keep) {
            ++counts.deleted;
        } else {
            counts.moved += cat.parent != mergedParent(m_mine, cat.mine);
            const TTovTreeNode* node = m_mine.node[cat.mine];
            counts.changed += cat.caption != node->Text() || cat.image != node->ImageName();
        }
    }
    // The links are counted as they are decided.
}

std::vector<std::string> Merger::pathOf(int cat) const
{
    std::vector<std::string> path;
    for (std::size_t steps = 0; cat >= 0 && steps <= m_cats.size(); ++steps, cat = m_cats[cat].parent)
        path.emplace_back(m_cats[cat].caption);
    return {path.rbegin(), path.rend()};
}

} // namespace merge_detail
