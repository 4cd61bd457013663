#pragma once

#include "model/TTovTreeNode.h"

#include <string>
#include <string_view>
#include <vector>

class TTovTreeNode;
class TTovTreeNodes;

// The merge's view of one collection: its categories in tree order and its links, numbered,
// and how they match the base's. Links of category c are links linkStart[c] .. linkStart[c + 1] - 1.
namespace merge_detail {

struct Side
{
    std::vector<const TTovTreeNode*> node;
    std::vector<int> parent; // -1 for a top-level category
    std::vector<std::vector<int>> children;
    std::vector<int> roots;
    std::vector<int> indexInParent;
    std::vector<std::string> key; // the caption as shown
    std::vector<int> linkStart;
    std::vector<int> linkCat;
    // The base's category or link each one matches, -1 for none; for the base itself, its own.
    std::vector<int> catMatch;
    std::vector<int> linkMatch;
    // For each link matched with the base's, whether its address is the very same bytes, and
    // whether its description is known to be.
    std::vector<char> sameAddress;
    std::vector<char> sameDescription;

    int Cats() const { return static_cast<int>(node.size()); }
    int Links() const { return static_cast<int>(linkCat.size()); }
    const std::vector<int>& ChildrenOf(int cat) const { return cat < 0 ? roots : children[cat]; }
    std::string_view Address(int link) const;
    std::string_view Description(int link) const;
};

Side Snapshot(const TTovTreeNodes& nodes);

// Reads a side's links in about the order they are numbered: the category of the link read
// last is kept, so that the next link of it costs no lookup.
class LinkCursor
{
public:
    explicit LinkCursor(const Side& side) : m_side(side) {}

    std::string_view Address(int link)
    {
        seek(link);
        return m_addresses->Get(link - m_first);
    }
    // Empty for a link that has none.
    std::string_view Description(int link)
    {
        seek(link);
        const int at = link - m_first;
        return at < m_descriptions->Count() ? m_descriptions->Get(at) : std::string_view();
    }
    int Cat(int link)
    {
        seek(link);
        return m_cat;
    }

private:
    void seek(int link)
    {
        if (link >= m_first && link < m_end)
            return;
        m_cat = m_side.linkCat[link];
        m_first = m_side.linkStart[m_cat];
        m_end = m_side.linkStart[m_cat + 1];
        m_addresses = &m_side.node[m_cat]->LinkAddresses();
        m_descriptions = &m_side.node[m_cat]->LinkDescriptions();
    }

    const Side& m_side;
    int m_cat = -1, m_first = 0, m_end = 0;
    const TStringList* m_addresses = nullptr;
    const TStringList* m_descriptions = nullptr;
};

// Matches the side's categories and links with the base's; fills side.catMatch and
// side.linkMatch, and for each base category and link the side's one (or -1). `otherCaptions`,
// where given, holds for each base category the new caption the other side gave it (or
// nothing): a category of this side with that caption, under the same parent, is the same.
void MatchSide(const Side& base, Side& side, std::vector<int>& baseCatOnSide,
               std::vector<int>& baseLinkOnSide, const std::vector<std::string>* otherCaptions = nullptr);

// Addresses compared without regard to letter case.
bool SameAddress(std::string_view a, std::string_view b);
// Whether every byte is ASCII.
bool IsAsciiText(std::string_view text);
// Two ASCII addresses compared without regard to letter case.
bool SameAsciiAddress(std::string_view a, std::string_view b);
// Texts compared as the program shows them: Windows-1251 and UTF-8 spellings are the same.
bool SameShownText(std::string_view a, std::string_view b);

} // namespace merge_detail
