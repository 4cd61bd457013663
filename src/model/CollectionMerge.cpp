// The three-way merge: deciding each category and link from its three versions, ordering, and
// writing the result. The rules are listed in CollectionMerge.h.
#include "model/CollectionMerge.h"

#include "model/AddressIndex.h"
#include "model/CollectionMergeOrder.h"
#include "model/CollectionMergeSides.h"
#include "model/CollectionMergeSinks.h"
#include "model/TTovTreeNodes.h"
#include "platform/Text.h"

#include <algorithm>
#include <array>
#include <deque>
#include <optional>
#include <unordered_map>

using namespace merge_detail;

namespace {

constexpr int kAbsent = -2;

// Which side's value a three-way decision takes.
enum class Take : unsigned char { Base, Mine, Theirs, Conflict };

// `mine` or `theirs` absent means that side deleted the item, which changes none of its values.
template <typename Value, typename Same>
Take decide(const std::optional<Value>& base, const std::optional<Value>& mine,
            const std::optional<Value>& theirs, Same same)
{
    if (!mine)
        return theirs ? Take::Theirs : Take::Base;
    if (!theirs)
        return Take::Mine;
    if (!base)
        return same(*mine, *theirs) ? Take::Mine : Take::Conflict;
    if (same(*mine, *base))
        return Take::Theirs;
    if (same(*theirs, *base) || same(*mine, *theirs))
        return Take::Mine;
    return Take::Conflict;
}

template <typename Value>
const Value& taken(Take take, const std::optional<Value>& base, const std::optional<Value>& mine,
                   const std::optional<Value>& theirs)
{
    return take == Take::Base ? *base : take == Take::Theirs ? *theirs : *mine;
}

bool sameBytes(std::string_view a, std::string_view b)
{
    return a == b;
}

bool sameId(int a, int b)
{
    return a == b;
}

class Merger
{
public:
    Merger(const TTovTreeNodes& base, const TTovTreeNodes& mine, const TTovTreeNodes& theirs)
        : m_base(Snapshot(base)), m_mine(Snapshot(mine)), m_theirs(Snapshot(theirs))
    {
    }

    // Decides every category and link, gives them to `sink` in tree order (see write), and
    // returns what the merge did.
    template <typename Sink> MergeResult Run(Sink& sink)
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

private:
    struct Cat
    {
        Cat() = default;
        Cat(int b, int m, int t) : base(b), mine(m), theirs(t) {}
        int base = -1, mine = -1, theirs = -1;
        int parent = -1;
        std::string_view caption, image;
        bool keep = false;
    };
    struct Link
    {
        Link() = default;
        Link(int b, int m, int t) : base(b), mine(m), theirs(t) {}
        int base = -1, mine = -1, theirs = -1;
        int cat = -1;
        // The side whose address and description the link takes; a description that joins
        // both sides' texts is Take::Conflict, its text in m_joined.
        Take address = Take::Base, description = Take::Base;
        bool keep = false;
    };
    struct Pending
    {
        MergeConflictKind kind;
        int cat;
        std::string_view address;
    };

    // The merged number of each side's categories: the base's own, then new ones, a category
    // new on both sides (same caption under the same parent) taking one number.
    void numberCategories()
    {
        m_cats.resize(static_cast<std::size_t>(m_base.Cats()));
        for (int c = 0; c < m_base.Cats(); ++c)
            m_cats[c] = Cat(c, m_baseCatMine[c], m_baseCatTheirs[c]);
        m_mineCat.resize(static_cast<std::size_t>(m_mine.Cats()));
        m_theirsCat.resize(static_cast<std::size_t>(m_theirs.Cats()));
        std::unordered_map<std::string, std::vector<int>> newOnMine;
        auto newKey = [](int parent, const std::string& caption) {
            return std::to_string(parent) + '/' + caption;
        };
        for (int c = 0; c < m_mine.Cats(); ++c) {
            if (m_mine.catMatch[c] >= 0) {
                m_mineCat[c] = m_mine.catMatch[c];
                continue;
            }
            m_mineCat[c] = static_cast<int>(m_cats.size());
            m_cats.emplace_back(-1, c, -1);
            const int parent = m_mine.parent[c] < 0 ? -1 : m_mineCat[m_mine.parent[c]];
            newOnMine[newKey(parent, m_mine.key[c])].push_back(m_mineCat[c]);
        }
        for (auto& [key, ids] : newOnMine)
            std::reverse(ids.begin(), ids.end());
        for (int c = 0; c < m_theirs.Cats(); ++c) {
            if (m_theirs.catMatch[c] >= 0) {
                m_theirsCat[c] = m_theirs.catMatch[c];
                continue;
            }
            const int parent = m_theirs.parent[c] < 0 ? -1 : m_theirsCat[m_theirs.parent[c]];
            const auto found = newOnMine.find(newKey(parent, m_theirs.key[c]));
            if (found != newOnMine.end() && !found->second.empty()) {
                m_theirsCat[c] = found->second.back();
                found->second.pop_back();
                m_cats[m_theirsCat[c]].theirs = c;
                continue;
            }
            m_theirsCat[c] = static_cast<int>(m_cats.size());
            m_cats.emplace_back(-1, -1, c);
        }
    }

    template <typename Get> auto values(const Cat& cat, Get get) const
    {
        using Value = decltype(get(m_base, 0));
        auto of = [&](const Side& side, int c) { return c < 0 ? std::optional<Value>() : get(side, c); };
        return std::array<std::optional<Value>, 3>{of(m_base, cat.base), of(m_mine, cat.mine),
                                                   of(m_theirs, cat.theirs)};
    }

    void decideCategories()
    {
        for (int id = 0; id < static_cast<int>(m_cats.size()); ++id) {
            Cat& cat = m_cats[id];
            const auto captions =
                values(cat, [](const Side& s, int c) { return std::string_view(s.node[c]->Text()); });
            const auto images =
                values(cat, [](const Side& s, int c) { return std::string_view(s.node[c]->ImageName()); });
            const auto parents = values(cat, [this](const Side& s, int c) { return mergedParent(s, c); });
            const Take caption = decide(captions[0], captions[1], captions[2], SameShownText);
            const Take image = decide(images[0], images[1], images[2], SameShownText);
            const Take parent = decide(parents[0], parents[1], parents[2], sameId);
            cat.caption = taken(caption == Take::Conflict ? Take::Mine : caption, captions[0], captions[1],
                                captions[2]);
            cat.image = taken(image == Take::Conflict ? Take::Mine : image, images[0], images[1], images[2]);
            cat.parent =
                taken(parent == Take::Conflict ? Take::Mine : parent, parents[0], parents[1], parents[2]);
            if (caption == Take::Conflict && cat.base >= 0)
                m_conflicts.push_back({MergeConflictKind::RenamedBoth, id, {}});
            if (image == Take::Conflict)
                m_conflicts.push_back({MergeConflictKind::IconBoth, id, {}});
            if (parent == Take::Conflict && cat.base >= 0)
                m_conflicts.push_back({MergeConflictKind::MovedBoth, id, {}});
            if (cat.base < 0 || (cat.mine >= 0 && cat.theirs >= 0)) {
                cat.keep = true;
            } else if (cat.mine >= 0 || cat.theirs >= 0) {
                // Deleted on one side: kept when the other side changed it.
                const int side = cat.mine >= 0 ? 1 : 2;
                if (!SameShownText(*captions[side], *captions[0]) ||
                    !SameShownText(*images[side], *images[0]) || *parents[side] != *parents[0]) {
                    cat.keep = true;
                    m_conflicts.push_back({MergeConflictKind::CategoryDeletedAndChanged, id, {}});
                }
            }
        }
        breakCycles();
    }

    int mergedParent(const Side& side, int c) const
    {
        const int parent = side.parent[c];
        if (parent < 0)
            return -1;
        return &side == &m_base ? parent : &side == &m_mine ? m_mineCat[parent] : m_theirsCat[parent];
    }

    // Moves on both sides can make a category its own ancestor: it then keeps mine's parent,
    // or goes to the top level.
    void breakCycles()
    {
        std::vector<char> state(m_cats.size(), 0); // 0 unseen, 1 on the walk, 2 done
        std::vector<int> walk;
        for (int start = 0; start < static_cast<int>(m_cats.size()); ++start) {
            walk.clear();
            int c = start;
            while (c >= 0 && state[c] == 0) {
                state[c] = 1;
                walk.push_back(c);
                c = m_cats[c].parent;
            }
            if (c >= 0 && state[c] == 1) {
                Cat& cat = m_cats[c];
                const int mineParent = cat.mine >= 0 ? mergedParent(m_mine, cat.mine) : -1;
                cat.parent = mineParent != cat.parent && !isAncestorOrSelf(c, mineParent) ? mineParent : -1;
                m_conflicts.push_back({MergeConflictKind::MovedBoth, c, {}});
            }
            for (const int w : walk)
                state[w] = 2;
        }
    }

    bool isAncestorOrSelf(int cat, int of) const
    {
        for (std::size_t steps = 0; of >= 0 && steps <= m_cats.size(); ++steps, of = m_cats[of].parent)
            if (of == cat)
                return true;
        return false;
    }

    void numberLinks()
    {
        const auto unmatched = [](const Side& side) {
            return static_cast<std::size_t>(std::count(side.linkMatch.begin(), side.linkMatch.end(), -1));
        };
        m_links.reserve(static_cast<std::size_t>(m_base.Links()) + unmatched(m_mine) + unmatched(m_theirs));
        for (int l = 0; l < m_base.Links(); ++l)
            m_links.emplace_back(l, m_baseLinkMine[l], m_baseLinkTheirs[l]);
        m_mineLink.resize(static_cast<std::size_t>(m_mine.Links()));
        m_theirsLink.resize(static_cast<std::size_t>(m_theirs.Links()));
        std::unordered_map<std::uint64_t, std::vector<int>> newOnMine;
        // Each side's links that the base lacks, in order: few, and all that the rest looks at.
        std::vector<int> mineNew, theirsNew;
        auto newKey = [](int cat, std::string_view address) {
            return AddressHash(address) ^ (static_cast<std::uint64_t>(cat) * 0x9E3779B97F4A7C15ull);
        };
        for (int l = 0; l < m_mine.Links(); ++l) {
            if (m_mine.linkMatch[l] >= 0) {
                m_mineLink[l] = m_mine.linkMatch[l];
                continue;
            }
            m_mineLink[l] = static_cast<int>(m_links.size());
            m_links.emplace_back(-1, l, -1);
            mineNew.push_back(l);
            newOnMine[newKey(m_mineCat[m_mine.linkCat[l]], m_mine.Address(l))].push_back(m_mineLink[l]);
        }
        for (int l = 0; l < m_theirs.Links(); ++l) {
            if (m_theirs.linkMatch[l] >= 0) {
                m_theirsLink[l] = m_theirs.linkMatch[l];
                continue;
            }
            theirsNew.push_back(l);
            const int cat = m_theirsCat[m_theirs.linkCat[l]];
            const auto found = newOnMine.find(newKey(cat, m_theirs.Address(l)));
            int same = -1;
            if (found != newOnMine.end())
                for (auto it = found->second.begin(); it != found->second.end(); ++it) {
                    const Link& link = m_links[*it];
                    if (m_mineCat[m_mine.linkCat[link.mine]] == cat &&
                        SameAddress(m_mine.Address(link.mine), m_theirs.Address(l))) {
                        same = *it;
                        found->second.erase(it);
                        break;
                    }
                }
            if (same >= 0) {
                m_theirsLink[l] = same;
                m_links[same].theirs = l;
                continue;
            }
            m_theirsLink[l] = -1;
        }
        // The same link new on both sides in categories that differ (one side renamed or moved
        // the category as the other filed the link) is one link too, filed where mine put it.
        std::unordered_map<std::uint64_t, std::vector<int>> mineLeft;
        for (auto l = mineNew.rbegin(); l != mineNew.rend(); ++l)
            if (m_links[m_mineLink[*l]].theirs < 0)
                mineLeft[AddressHash(m_mine.Address(*l))].push_back(m_mineLink[*l]);
        for (const int l : theirsNew) {
            if (m_theirsLink[l] >= 0)
                continue;
            if (const auto found = mineLeft.find(AddressHash(m_theirs.Address(l))); found != mineLeft.end())
                for (auto it = found->second.rbegin(); it != found->second.rend(); ++it)
                    if (SameAddress(m_mine.Address(m_links[*it].mine), m_theirs.Address(l))) {
                        m_theirsLink[l] = *it;
                        m_links[*it].theirs = l;
                        m_placedApart.emplace_back(m_mineCat[m_mine.linkCat[m_links[*it].mine]],
                                                   m_theirsCat[m_theirs.linkCat[l]]);
                        found->second.erase(std::next(it).base());
                        break;
                    }
            if (m_theirsLink[l] < 0) {
                m_theirsLink[l] = static_cast<int>(m_links.size());
                m_links.emplace_back(-1, -1, l);
            }
        }
    }

    // For each base category, the caption `side` gave it where that differs from the base's,
    // else empty; nothing when no category that the other side did not find was renamed.
    std::optional<std::vector<std::string>> renamedOn(const Side& side, const std::vector<int>& baseCatOnSide,
                                                      const std::vector<int>& baseCatOnOther) const
    {
        std::optional<std::vector<std::string>> captions;
        for (int b = 0; b < m_base.Cats(); ++b) {
            const int c = baseCatOnSide[b];
            if (c < 0 || baseCatOnOther[b] >= 0 || side.key[c] == m_base.key[b])
                continue;
            if (!captions)
                captions.emplace(static_cast<std::size_t>(m_base.Cats()));
            (*captions)[b] = side.key[c];
        }
        return captions;
    }

    void decideLinks()
    {
        LinkCursor cursors[3] = {LinkCursor(m_base), LinkCursor(m_mine), LinkCursor(m_theirs)};
        const std::vector<int>* catNumbers[3] = {nullptr, &m_mineCat, &m_theirsCat};
        for (int id = 0; id < static_cast<int>(m_links.size()); ++id) {
            Link& link = m_links[id];
            const int on[3] = {link.base, link.mine, link.theirs};
            // Most links were paired by the very same address bytes, and most of those kept
            // their description byte for byte: such texts need not be read to be compared, only
            // whether each side holds the link.
            const bool sameAddresses = link.base >= 0 && (link.mine < 0 || m_mine.sameAddress[link.mine]) &&
                                       (link.theirs < 0 || m_theirs.sameAddress[link.theirs]);
            const bool sameDescriptions = sameAddresses &&
                                          (link.mine < 0 || m_mine.sameDescription[link.mine]) &&
                                          (link.theirs < 0 || m_theirs.sameDescription[link.theirs]);
            if (sameDescriptions && link.mine >= 0 && link.theirs >= 0) {
                decideKeptAlike(id, cursors);
                continue;
            }
            std::optional<std::string_view> addresses[3], descriptions[3];
            std::optional<int> held[3], cats[3];
            for (int side = 0; side < 3; ++side) {
                const int l = on[side];
                if (l < 0)
                    continue;
                LinkCursor& cursor = cursors[side];
                held[side] = 0;
                if (!sameAddresses)
                    addresses[side] = cursor.Address(l);
                if (!sameDescriptions)
                    descriptions[side] = cursor.Description(l);
                const int c = cursor.Cat(l);
                cats[side] = side == 0 ? c : (*catNumbers[side])[c];
            }
            const Take takeAddress = sameAddresses
                                         ? decide(held[0], held[1], held[2], sameId)
                                         : decide(addresses[0], addresses[1], addresses[2], sameBytes);
            Take takeDescription =
                sameDescriptions ? decide(held[0], held[1], held[2], sameId)
                                 : decide(descriptions[0], descriptions[1], descriptions[2], SameShownText);
            const Take takeCat = decide(cats[0], cats[1], cats[2], sameId);
            link.address = takeAddress == Take::Conflict ? Take::Mine : takeAddress;
            const auto address = [&] {
                return sameAddresses ? cursors[0].Address(link.base)
                                     : taken(link.address, addresses[0], addresses[1], addresses[2]);
            };
            link.cat = taken(takeCat == Take::Conflict ? Take::Mine : takeCat, cats[0], cats[1], cats[2]);
            std::string_view description;
            if (takeDescription == Take::Conflict)
                takeDescription = joinDescriptions(*descriptions[1], *descriptions[2], description);
            link.description = takeDescription;
            if (takeDescription == Take::Conflict)
                m_joined.emplace(id, description);
            else if (!sameDescriptions)
                description = taken(takeDescription, descriptions[0], descriptions[1], descriptions[2]);

            if (link.base < 0 || (link.mine >= 0 && link.theirs >= 0)) {
                link.keep = true;
            } else if (link.mine >= 0 || link.theirs >= 0) {
                // Deleted on one side: kept when the other side edited it.
                const int side = link.mine >= 0 ? 1 : 2;
                link.keep = (!sameAddresses && *addresses[side] != *addresses[0]) ||
                            *cats[side] != *cats[0] ||
                            (!sameDescriptions && !SameShownText(*descriptions[side], *descriptions[0]));
                if (link.keep)
                    m_conflicts.push_back({MergeConflictKind::DeletedAndEdited, link.cat, address()});
            }
            countLink(link, cats[1], !sameAddresses && link.mine >= 0 && address() != *addresses[1],
                      !sameDescriptions && link.mine >= 0 && description != *descriptions[1]);
            if (!link.keep)
                continue;
            if (takeDescription == Take::Conflict)
                m_conflicts.push_back({MergeConflictKind::BothDescriptions, link.cat, address()});
            if (takeCat == Take::Conflict)
                m_conflicts.push_back({MergeConflictKind::MovedBoth, link.cat, address()});
        }
    }

    // Decides a link that all three hold with the very same texts, the most common one by far:
    // only its category can differ.
    void decideKeptAlike(int id, LinkCursor (&cursors)[3])
    {
        Link& link = m_links[id];
        const std::optional<int> cats[3] = {cursors[0].Cat(link.base), m_mineCat[cursors[1].Cat(link.mine)],
                                            m_theirsCat[cursors[2].Cat(link.theirs)]};
        const std::optional<int> held(0);
        const Take takeCat = decide(cats[0], cats[1], cats[2], sameId);
        link.address = link.description = decide(held, held, held, sameId);
        link.cat = taken(takeCat == Take::Conflict ? Take::Mine : takeCat, cats[0], cats[1], cats[2]);
        link.keep = true;
        countLink(link, cats[1], false, false);
        if (takeCat == Take::Conflict)
            m_conflicts.push_back({MergeConflictKind::MovedBoth, link.cat, cursors[0].Address(link.base)});
    }

    // Counts the decided link, given mine's category (merged) of it, and whether its address and
    // description are others than mine's.
    void countLink(const Link& link, const std::optional<int>& mineCat, bool otherAddress,
                   bool otherDescription)
    {
        MergeCounts& counts = m_result.counts;
        if (link.base >= 0) {
            ++counts.baseLinks;
            counts.baseLinksDeleted += !link.keep;
        }
        if (link.mine < 0) {
            counts.added += link.keep;
        } else if (!link.keep) {
            ++counts.deleted;
        } else {
            counts.moved += link.cat != *mineCat;
            counts.changed += otherAddress || otherDescription;
        }
    }

    // Both sides' descriptions in one: mine's, then the parts of theirs that mine lacks. A text
    // that already holds every part of the other's is taken as it is, and is no conflict, so
    // that merging a merge again neither grows the text nor reports it anew.
    Take joinDescriptions(std::string_view mine, std::string_view theirs, std::string_view& joined)
    {
        const std::vector<std::string> mineParts = descriptionParts(mine),
                                       theirsParts = descriptionParts(theirs);
        auto holds = [](const std::vector<std::string>& parts, const std::string& part) {
            return std::find(parts.begin(), parts.end(), part) != parts.end();
        };
        auto holdsAll = [&](const std::vector<std::string>& parts, const std::vector<std::string>& of) {
            return std::all_of(of.begin(), of.end(),
                               [&](const std::string& part) { return holds(parts, part); });
        };
        if (holdsAll(mineParts, theirsParts))
            return Take::Mine;
        if (holdsAll(theirsParts, mineParts))
            return Take::Theirs;
        std::string text(mine);
        for (std::size_t i = 0, at = 0; i < theirsParts.size(); ++i) {
            const std::size_t end = std::min(theirs.find(kMergeDescriptionSeparator, at), theirs.size());
            if (!holds(mineParts, theirsParts[i]))
                text.append(kMergeDescriptionSeparator).append(theirs.substr(at, end - at));
            at = end + std::string_view(kMergeDescriptionSeparator).size();
        }
        m_texts.push_back(std::move(text));
        joined = m_texts.back();
        return Take::Conflict;
    }

    static std::vector<std::string> descriptionParts(std::string_view text)
    {
        std::vector<std::string> parts;
        const std::string_view separator = kMergeDescriptionSeparator;
        for (std::size_t at = 0;;) {
            const std::size_t end = text.find(separator, at);
            parts.push_back(
                platform::ToUtf8(text.substr(at, end == std::string_view::npos ? end : end - at)));
            if (end == std::string_view::npos)
                return parts;
            at = end + separator.size();
        }
    }

    // A category that holds a kept link or category is kept, and so are its ancestors.
    void keepWhatHoldsSomething()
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
    void reachEveryKeptCategory()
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
    void foldAlikeSiblings()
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
    bool isWithin(int c, int outer) const
    {
        for (std::size_t steps = 0; c >= 0 && steps <= m_cats.size(); ++steps, c = m_cats[c].parent)
            if (c == outer)
                return true;
        return false;
    }

    void fold(int from, int into, std::vector<std::vector<int>>& kids, std::vector<std::vector<int>>& linksOf)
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
                m_conflicts.push_back(
                    {MergeConflictKind::BothDescriptions, into, textsOf(same, cursors).first});
        }
        linksOf[from].clear();
    }

    void count()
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

    template <typename Sink> void write(Sink& sink);

    // Whether the side's links of the category are the base's, in the base's order.
    bool asInBase(const Cat& cat, const Side& side, int sideCat, const std::vector<int>& numbers) const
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
    bool takeOneSidesOrder(const Cat& cat, int kept, std::vector<int>& links) const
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

    // The link's address and description as decided.
    std::pair<std::string_view, std::string_view> textsOf(int id, LinkCursor (&cursors)[3]) const
    {
        const Link& link = m_links[id];
        auto sideOf = [&](Take take) {
            return take == Take::Base   ? std::make_pair(0, link.base)
                   : take == Take::Mine ? std::make_pair(1, link.mine)
                                        : std::make_pair(2, link.theirs);
        };
        const auto [addressSide, addressLink] = sideOf(link.address);
        const std::string_view address = cursors[addressSide].Address(addressLink);
        if (link.description == Take::Conflict)
            return {address, m_joined.at(id)};
        const auto [descriptionSide, descriptionLink] = sideOf(link.description);
        return {address, cursors[descriptionSide].Description(descriptionLink)};
    }
    std::vector<std::string> pathOf(int cat) const;

    Side m_base, m_mine, m_theirs;
    std::vector<int> m_baseCatMine, m_baseCatTheirs, m_baseLinkMine, m_baseLinkTheirs;
    std::vector<int> m_mineCat, m_theirsCat, m_mineLink, m_theirsLink;
    std::vector<Cat> m_cats;
    std::vector<Link> m_links;
    std::deque<std::string> m_texts;
    std::unordered_map<int, std::string_view> m_joined;
    // Mine's and theirs' category (merged numbers) of each link new on both sides in categories
    // that differ.
    std::vector<std::pair<int, int>> m_placedApart;
    std::vector<Pending> m_conflicts;
    MergeResult m_result;
};

std::vector<std::string> Merger::pathOf(int cat) const
{
    std::vector<std::string> path;
    for (std::size_t steps = 0; cat >= 0 && steps <= m_cats.size(); ++steps, cat = m_cats[cat].parent)
        path.emplace_back(m_cats[cat].caption);
    return {path.rbegin(), path.rend()};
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

} // namespace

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
