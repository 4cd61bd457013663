// The three-way merge: matching each side's categories and links with the base's and deciding
// each of them from its three versions. The rules are listed in CollectionMerge.h.
#include "model/CollectionMergeMerger.h"

#include "model/AddressIndex.h"
#include "platform/Text.h"

#include <algorithm>
#include <array>

namespace merge_detail {

// The merged number of each side's categories: the base's own, then new ones, a category
// new on both sides (same caption under the same parent) taking one number.
void Merger::numberCategories()
{
    // The base's categories keep their own indices as merged numbers, each carrying the mine and
    // theirs indices it was matched with, or -1 where a side lacks it.
    m_cats.resize(static_cast<std::size_t>(m_base.Cats()));
    for (int c = 0; c < m_base.Cats(); ++c)
        m_cats[c] = Cat(c, m_baseCatMine[c], m_baseCatTheirs[c]);
    m_mineCat.resize(static_cast<std::size_t>(m_mine.Cats()));
    m_theirsCat.resize(static_cast<std::size_t>(m_theirs.Cats()));
    // Maps a merged parent number plus caption to the merged numbers of mine's new categories with
    // that key, in mine's order.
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
        // This reads the parent's merged number, which is filled only if the parent's index is
        // lower than the child's, so a side must list parents before their children.
        const int parent = m_mine.parent[c] < 0 ? -1 : m_mineCat[m_mine.parent[c]];
        newOnMine[newKey(parent, m_mine.key[c])].push_back(m_mineCat[c]);
    }
    // Reversing lets back() and pop_back() hand the numbers out in mine's order. For example,
    // mine's new [7, 9] under one key become [9, 7], so theirs' first such category takes 7 and
    // its second takes 9.
    for (auto& [key, ids] : newOnMine)
        std::reverse(ids.begin(), ids.end());
    for (int c = 0; c < m_theirs.Cats(); ++c) {
        if (m_theirs.catMatch[c] >= 0) {
            m_theirsCat[c] = m_theirs.catMatch[c];
            continue;
        }
        // The parent is turned into a merged number, so a category new on both sides under a
        // parent that is itself new on both sides still gets the same key.
        const int parent = m_theirs.parent[c] < 0 ? -1 : m_theirsCat[m_theirs.parent[c]];
        const auto found = newOnMine.find(newKey(parent, m_theirs.key[c]));
        if (found != newOnMine.end() && !found->second.empty()) {
            // Pairs with the earliest unpaired one of mine, and removes it so the next theirs
            // category of that key cannot reuse it.
            m_theirsCat[c] = found->second.back();
            found->second.pop_back();
            m_cats[m_theirsCat[c]].theirs = c;
            continue;
        }
        // No base match and no new one of mine with the same key, so it becomes a category that
        // only theirs holds.
        m_theirsCat[c] = static_cast<int>(m_cats.size());
        m_cats.emplace_back(-1, -1, c);
    }
}

// Collects one field of a category from base, mine and theirs in that order. A side that lacks the
// category yields an empty optional, so decide can tell which sides hold it.
template <typename Get> auto Merger::values(const Cat& cat, Get get) const
{
    using Value = decltype(get(m_base, 0));
    auto of = [&](const Side& side, int c) { return c < 0 ? std::optional<Value>() : get(side, c); };
    return std::array<std::optional<Value>, 3>{of(m_base, cat.base), of(m_mine, cat.mine),
                                               of(m_theirs, cat.theirs)};
}

// Each merged category gets its caption, icon and parent from its three versions. A conflict falls
// back to mine's value and is recorded with the merged number.
void Merger::decideCategories()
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
        cat.caption =
            taken(caption == Take::Conflict ? Take::Mine : caption, captions[0], captions[1], captions[2]);
        cat.image = taken(image == Take::Conflict ? Take::Mine : image, images[0], images[1], images[2]);
        cat.parent =
            taken(parent == Take::Conflict ? Take::Mine : parent, parents[0], parents[1], parents[2]);
        // A category new on both sides was paired by caption, so a caption conflict is reported
        // only when the base holds the category.
        if (caption == Take::Conflict && cat.base >= 0)
            m_conflicts.push_back({MergeConflictKind::RenamedBoth, id, {}});
        if (image == Take::Conflict)
            m_conflicts.push_back({MergeConflictKind::IconBoth, id, {}});
        if (parent == Take::Conflict && cat.base >= 0)
            m_conflicts.push_back({MergeConflictKind::MovedBoth, id, {}});
        // A category that is new, or that both sides hold, is kept. When neither side holds a base
        // category, keep is not set here.
        if (cat.base < 0 || (cat.mine >= 0 && cat.theirs >= 0)) {
            cat.keep = true;
        } else if (cat.mine >= 0 || cat.theirs >= 0) {
            // Deleted on one side: kept when the other side changed it.
            const int side = cat.mine >= 0 ? 1 : 2;
            if (!SameShownText(*captions[side], *captions[0]) || !SameShownText(*images[side], *images[0]) ||
                *parents[side] != *parents[0]) {
                cat.keep = true;
                m_conflicts.push_back({MergeConflictKind::CategoryDeletedAndChanged, id, {}});
            }
        }
    }
    // Runs only after every parent is decided, because a loop can form only from the combination
    // of both sides' moves.
    breakCycles();
}

// Translates a side's parent index into a merged number; base indices already are merged numbers,
// and the sides go through m_mineCat and m_theirsCat.
int Merger::mergedParent(const Side& side, int c) const
{
    const int parent = side.parent[c];
    if (parent < 0)
        return -1;
    // The side is identified by address, so it must be one of the three members themselves, not a
    // copy.
    return &side == &m_base ? parent : &side == &m_mine ? m_mineCat[parent] : m_theirsCat[parent];
}

// Moves on both sides can make a category its own ancestor: it then keeps mine's parent,
// or goes to the top level.
void Merger::breakCycles()
{
    // Every category is walked once overall: a walk stops at any category already marked, so the
    // whole pass is linear.
    std::vector<char> state(m_cats.size(), 0); // 0 unseen, 1 on the walk, 2 done
    std::vector<int> walk;
    for (int start = 0; start < static_cast<int>(m_cats.size()); ++start) {
        walk.clear();
        int c = start;
        // Climbs parents until it reaches the top, a category finished by an earlier walk, or one
        // already on this walk.
        while (c >= 0 && state[c] == 0) {
            state[c] = 1;
            walk.push_back(c);
            c = m_cats[c].parent;
        }
        // Meeting a category on the current walk means a loop that enters at c. For example, with
        // A under B and B under A, a walk starting at A visits A and B and then meets A again.
        if (c >= 0 && state[c] == 1) {
            Cat& cat = m_cats[c];
            const int mineParent = cat.mine >= 0 ? mergedParent(m_mine, cat.mine) : -1;
            // Mine's parent is used only when it differs from the looping parent and does not lie
            // within c; otherwise the category goes to the top level.
            cat.parent = mineParent != cat.parent && !isAncestorOrSelf(c, mineParent) ? mineParent : -1;
            m_conflicts.push_back({MergeConflictKind::MovedBoth, c, {}});
        }
        // Marking the whole walk done makes later walks stop here instead of reporting the same
        // loop again.
        for (const int w : walk)
            state[w] = 2;
    }
}

// True when `cat` is `of` or one of `of`'s ancestors. The step bound ends the climb even if a loop
// is still present.
bool Merger::isAncestorOrSelf(int cat, int of) const
{
    for (std::size_t steps = 0; of >= 0 && steps <= m_cats.size(); ++steps, of = m_cats[of].parent)
        if (of == cat)
            return true;
    return false;
}

// For each base category, the caption `side` gave it where that differs from the base's,
// else empty; nothing when no category that the other side did not find was renamed.
std::optional<std::vector<std::string>> Merger::renamedOn(const Side& side,
                                                          const std::vector<int>& baseCatOnSide,
                                                          const std::vector<int>& baseCatOnOther) const
{
    // Stays empty until the first qualifying rename, so a caller can test for none without
    // scanning the vector.
    std::optional<std::vector<std::string>> captions;
    for (int b = 0; b < m_base.Cats(); ++b) {
        const int c = baseCatOnSide[b];
        // Skips base categories that this side lacks, those that the other side also matched, and
        // those whose caption bytes are unchanged.
        if (c < 0 || baseCatOnOther[b] >= 0 || side.key[c] == m_base.key[b])
            continue;
        if (!captions)
            captions.emplace(static_cast<std::size_t>(m_base.Cats()));
        (*captions)[b] = side.key[c];
    }
    return captions;
}

void Merger::numberLinks()
{
    // Counts the side's links with no base match. Each can add at most one merged link, so the
    // reservation bounds m_links.
    const auto unmatched = [](const Side& side) {
        return static_cast<std::size_t>(std::count(side.linkMatch.begin(), side.linkMatch.end(), -1));
    };
    m_links.reserve(static_cast<std::size_t>(m_base.Links()) + unmatched(m_mine) + unmatched(m_theirs));
    for (int l = 0; l < m_base.Links(); ++l)
        m_links.emplace_back(l, m_baseLinkMine[l], m_baseLinkTheirs[l]);
    m_mineLink.resize(static_cast<std::size_t>(m_mine.Links()));
    m_theirsLink.resize(static_cast<std::size_t>(m_theirs.Links()));
    // The key is a hash, so different addresses can share one; the candidates are checked again at
    // the comparison below.
    std::unordered_map<std::uint64_t, std::vector<int>> newOnMine;
    // Each side's links that the base lacks, in order: few, and all that the rest looks at.
    std::vector<int> mineNew, theirsNew;
    auto newKey = [](int cat, std::string_view address) {
        // Mixes the merged category number into the address hash, so the same address in different
        // categories usually gets a different key.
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
        // Uses m_mineCat, so numberCategories must already have run.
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
                // Checks the category and the address again, since the map key is only a hash.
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
        // -1 marks the link as still unpaired for the second pass below.
        m_theirsLink[l] = -1;
    }
    // The same link new on both sides in categories that differ (one side renamed or moved
    // the category as the other filed the link) is one link too, filed where mine put it.
    std::unordered_map<std::uint64_t, std::vector<int>> mineLeft;
    // Only mine's new links that theirs did not pair in the same category are listed. They are
    // pushed in reverse and scanned in reverse, so the earliest of mine is still tried first.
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
                    // Records mine's and theirs' merged category as a pair, for the later folding
                    // of the same category placed apart.
                    m_placedApart.emplace_back(m_mineCat[m_mine.linkCat[m_links[*it].mine]],
                                               m_theirsCat[m_theirs.linkCat[l]]);
                    // std::next(it).base() is the forward iterator to the element that the reverse
                    // iterator points at.
                    found->second.erase(std::next(it).base());
                    break;
                }
        // No match in either pass, so the link becomes one that only theirs holds.
        if (m_theirsLink[l] < 0) {
            m_theirsLink[l] = static_cast<int>(m_links.size());
            m_links.emplace_back(-1, -1, l);
        }
    }
}

void Merger::decideLinks()
{
    // Each side has one cursor, reused across all links.
    LinkCursor cursors[3] = {LinkCursor(m_base), LinkCursor(m_mine), LinkCursor(m_theirs)};
    // The base has no entry because its category numbers are already merged numbers.
    const std::vector<int>* catNumbers[3] = {nullptr, &m_mineCat, &m_theirsCat};
    for (int id = 0; id < static_cast<int>(m_links.size()); ++id) {
        Link& link = m_links[id];
        const int on[3] = {link.base, link.mine, link.theirs};
        // Most links were paired by the very same address bytes, and most of those kept
        // their description byte for byte: such texts need not be read to be compared, only
        // whether each side holds the link.
        const bool sameAddresses = link.base >= 0 && (link.mine < 0 || m_mine.sameAddress[link.mine]) &&
                                   (link.theirs < 0 || m_theirs.sameAddress[link.theirs]);
        const bool sameDescriptions = sameAddresses && (link.mine < 0 || m_mine.sameDescription[link.mine]) &&
                                      (link.theirs < 0 || m_theirs.sameDescription[link.theirs]);
        // When all three hold the link with identical texts, only the category needs a decision.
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
            // A 0 records only that the side holds the link; deciding on held then depends on
            // presence alone.
            held[side] = 0;
            if (!sameAddresses)
                addresses[side] = cursor.Address(l);
            if (!sameDescriptions)
                descriptions[side] = cursor.Description(l);
            const int c = cursor.Cat(l);
            cats[side] = side == 0 ? c : (*catNumbers[side])[c];
        }
        // Addresses are compared byte for byte, so a change in spelling alone is taken;
        // descriptions are compared as shown text.
        const Take takeAddress = sameAddresses ? decide(held[0], held[1], held[2], sameId)
                                               : decide(addresses[0], addresses[1], addresses[2], sameBytes);
        Take takeDescription = sameDescriptions
                                   ? decide(held[0], held[1], held[2], sameId)
                                   : decide(descriptions[0], descriptions[1], descriptions[2], SameShownText);
        const Take takeCat = decide(cats[0], cats[1], cats[2], sameId);
        link.address = takeAddress == Take::Conflict ? Take::Mine : takeAddress;
        // Computed only when a conflict or a count needs the address.
        const auto address = [&] {
            return sameAddresses ? cursors[0].Address(link.base)
                                 : taken(link.address, addresses[0], addresses[1], addresses[2]);
        };
        link.cat = taken(takeCat == Take::Conflict ? Take::Mine : takeCat, cats[0], cats[1], cats[2]);
        std::string_view description;
        // May still settle on one side, when one text already holds every part of the other's;
        // only a true join stays a conflict.
        if (takeDescription == Take::Conflict)
            takeDescription = joinDescriptions(*descriptions[1], *descriptions[2], description);
        link.description = takeDescription;
        // The joined text is stored by merged link id.
        if (takeDescription == Take::Conflict)
            m_joined.emplace(id, description);
        else if (!sameDescriptions)
            description = taken(takeDescription, descriptions[0], descriptions[1], descriptions[2]);

        if (link.base < 0 || (link.mine >= 0 && link.theirs >= 0)) {
            link.keep = true;
        } else if (link.mine >= 0 || link.theirs >= 0) {
            // Deleted on one side: kept when the other side edited it.
            const int side = link.mine >= 0 ? 1 : 2;
            // The link is kept when the holding side changed its address bytes, its merged
            // category or its shown description from the base.
            link.keep = (!sameAddresses && *addresses[side] != *addresses[0]) || *cats[side] != *cats[0] ||
                        (!sameDescriptions && !SameShownText(*descriptions[side], *descriptions[0]));
            if (link.keep)
                m_conflicts.push_back({MergeConflictKind::DeletedAndEdited, link.cat, address()});
        }
        // Counted before the keep test, so that deleted links are counted too.
        countLink(link, cats[1], !sameAddresses && link.mine >= 0 && address() != *addresses[1],
                  !sameDescriptions && link.mine >= 0 && description != *descriptions[1]);
        // Conflicts are reported only for links that survive.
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
void Merger::decideKeptAlike(int id, LinkCursor (&cursors)[3])
{
    Link& link = m_links[id];
    // Mine's and theirs' categories go through the merged numbers, so they compare directly with
    // the base's.
    const std::optional<int> cats[3] = {cursors[0].Cat(link.base), m_mineCat[cursors[1].Cat(link.mine)],
                                        m_theirsCat[cursors[2].Cat(link.theirs)]};
    const std::optional<int> held(0);
    const Take takeCat = decide(cats[0], cats[1], cats[2], sameId);
    // Every side holds the link, so address and description get whatever decide gives for three
    // equal values.
    link.address = link.description = decide(held, held, held, sameId);
    link.cat = taken(takeCat == Take::Conflict ? Take::Mine : takeCat, cats[0], cats[1], cats[2]);
    link.keep = true;
    // The texts equal mine's, so the link can count only as moved, never as changed.
    countLink(link, cats[1], false, false);
    if (takeCat == Take::Conflict)
        m_conflicts.push_back({MergeConflictKind::MovedBoth, link.cat, cursors[0].Address(link.base)});
}

// Counts the decided link, given mine's category (merged) of it, and whether its address and
// description are others than mine's.
void Merger::countLink(const Link& link, const std::optional<int>& mineCat, bool otherAddress,
                       bool otherDescription)
{
    MergeCounts& counts = m_result.counts;
    if (link.base >= 0) {
        ++counts.baseLinks;
        // The bool adds 0 or 1.
        counts.baseLinksDeleted += !link.keep;
    }
    // For a link mine lacks, only a kept one counts, as added. Mine's links that are dropped count
    // as deleted; kept ones count as moved when the merged category differs, for example mine's 4
    // against the result's 6.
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
Take Merger::joinDescriptions(std::string_view mine, std::string_view theirs, std::string_view& joined)
{
    // Parts are compared after conversion to UTF-8, so an encoding difference alone does not make
    // two parts differ.
    const std::vector<std::string> mineParts = descriptionParts(mine), theirsParts = descriptionParts(theirs);
    auto holds = [](const std::vector<std::string>& parts, const std::string& part) {
        return std::find(parts.begin(), parts.end(), part) != parts.end();
    };
    auto holdsAll = [&](const std::vector<std::string>& parts, const std::vector<std::string>& of) {
        return std::all_of(of.begin(), of.end(), [&](const std::string& part) { return holds(parts, part); });
    };
    // Equal texts land here too, so they are never treated as a conflict.
    if (holdsAll(mineParts, theirsParts))
        return Take::Mine;
    if (holdsAll(theirsParts, mineParts))
        return Take::Theirs;
    std::string text(mine);
    // Walks theirs' raw text in step with its parts, so appended pieces keep theirs' own bytes.
    // For example, with mine "a" and theirs "a", separator, "b", the part "b" is missing from mine
    // and the result is "a", separator, "b".
    for (std::size_t i = 0, at = 0; i < theirsParts.size(); ++i) {
        const std::size_t end = std::min(theirs.find(kMergeDescriptionSeparator, at), theirs.size());
        if (!holds(mineParts, theirsParts[i]))
            text.append(kMergeDescriptionSeparator).append(theirs.substr(at, end - at));
        at = end + std::string_view(kMergeDescriptionSeparator).size();
    }
    // m_texts owns the joined text, and `joined` views its last element.
    m_texts.push_back(std::move(text));
    joined = m_texts.back();
    return Take::Conflict;
}

// Splits on the separator. A text without one gives a single part, an empty text gives one empty
// part, and a trailing separator gives an empty last part.
std::vector<std::string> Merger::descriptionParts(std::string_view text)
{
    std::vector<std::string> parts;
    const std::string_view separator = kMergeDescriptionSeparator;
    for (std::size_t at = 0;;) {
        const std::size_t end = text.find(separator, at);
        // With npos, substr takes the rest of the text.
        parts.push_back(platform::ToUtf8(text.substr(at, end == std::string_view::npos ? end : end - at)));
        if (end == std::string_view::npos)
            return parts;
        at = end + separator.size();
    }
}

} // namespace merge_detail
