#pragma once

#include <optional>
#include <string_view>
#include <vector>

class TTovTreeNode;
class TTovTreeNodes;

// One link of the collection: its category and its row there.
struct TLinkPlace
{
    TTovTreeNode* category = nullptr;
    int link = 0;

    bool operator==(const TLinkPlace&) const = default;
};

// Links that are the same link (IsSameLink), at least two, in tree order.
using TDuplicateGroup = std::vector<TLinkPlace>;

// Every group of links of the collection that are the same link, in the order of each group's
// first link.
std::vector<TDuplicateGroup> FindDuplicateLinks(const TTovTreeNodes& nodes);

// The links filed in `category` and its sub-categories that are the same link as one filed
// outside them, in tree order: those of a file just imported under `category` that the
// collection held already. Links the same only as others inside are not among them.
std::vector<TLinkPlace> LinksFiledElsewhere(const TTovTreeNodes& nodes, const TTovTreeNode* category);

// The first link of the collection, in tree order, that is the same link as `address`, leaving
// out the link at `except` (the one being edited); none when no other link is.
std::optional<TLinkPlace> FindSameLink(const TTovTreeNodes& nodes, std::string_view address,
                                       TLinkPlace except = {});
