#pragma once

// The merger of three collections, one object per merge: its steps are spread over
// CollectionMerge.cpp (matching the sides' categories and links and deciding each of them),
// CollectionMergeFold.cpp (keeping what must stay, folding alike siblings, counting) and
// CollectionMergeWrite.cpp (ordering and writing the result).
#include "model/CollectionMerge.h"
#include "model/CollectionMergeSides.h"
#include "model/TTovTreeNodes.h"

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace merge_detail {

inline constexpr int kAbsent = -2;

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

inline bool sameBytes(std::string_view a, std::string_view b)
{
    return a == b;
}

inline bool sameId(int a, int b)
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
    template <typename Sink> MergeResult Run(Sink& sink);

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

    // Matching and deciding (CollectionMerge.cpp).
    void numberCategories();
    template <typename Get> auto values(const Cat& cat, Get get) const;
    void decideCategories();
    int mergedParent(const Side& side, int c) const;
    void breakCycles();
    bool isAncestorOrSelf(int cat, int of) const;
    std::optional<std::vector<std::string>> renamedOn(const Side& side, const std::vector<int>& baseCatOnSide,
                                                      const std::vector<int>& baseCatOnOther) const;
    void numberLinks();
    void decideLinks();
    void decideKeptAlike(int id, LinkCursor (&cursors)[3]);
    void countLink(const Link& link, const std::optional<int>& mineCat, bool otherAddress,
                   bool otherDescription);
    Take joinDescriptions(std::string_view mine, std::string_view theirs, std::string_view& joined);
    static std::vector<std::string> descriptionParts(std::string_view text);

    // Keeping, folding and counting (CollectionMergeFold.cpp).
    void keepWhatHoldsSomething();
    void reachEveryKeptCategory();
    void foldAlikeSiblings();
    bool isWithin(int c, int outer) const;
    void fold(int from, int into, std::vector<std::vector<int>>& kids,
              std::vector<std::vector<int>>& linksOf);
    void count();
    std::vector<std::string> pathOf(int cat) const;

    // Ordering and writing (CollectionMergeWrite.cpp).
    template <typename Sink> void write(Sink& sink);
    bool asInBase(const Cat& cat, const Side& side, int sideCat, const std::vector<int>& numbers) const;
    bool takeOneSidesOrder(const Cat& cat, int kept, std::vector<int>& links) const;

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

} // namespace merge_detail
