#pragma once

#include <string>
#include <vector>

class TTovTreeNode;
class TTovTreeNodes;

namespace linkcheck {

// One link of the collection as a check sees it: where it is filed and its address.
struct CollectionLink
{
    TTovTreeNode* category = nullptr;
    // The category's captions from the top down, joined by "\" (as CategoryPath gives it).
    std::string categoryPath;
    int index = 0;
    std::string address;
};

// The links of `category` and all its sub-categories, in tree order; of the whole collection
// when `category` is null.
std::vector<CollectionLink> CollectLinks(const TTovTreeNodes& nodes, TTovTreeNode* category);

// A link found by a check, with the address it should have from now on.
struct LinkChange
{
    CollectionLink link;
    std::string newAddress;
};

// The collection may have changed since the check (the window stays usable meanwhile): a link
// is changed only where its category is still in the tree under the same path and still holds
// its address. Both return how many links they changed.

// Brings each link up to date with the collection as it is now: the path of its category,
// renamed or moved meanwhile, and its place in the category's list. The answer tells for each
// link whether it is still there (its category still in the tree, its address still in the
// category's list); one that is not is left as it was.
std::vector<bool> FollowLinks(const TTovTreeNodes& nodes, std::vector<CollectionLink>& links);

// Deletes each link with its description.
int DeleteLinks(TTovTreeNodes& nodes, const std::vector<CollectionLink>& links);
// Puts each change's new address in place of the old one; the description stays.
int ReplaceAddresses(TTovTreeNodes& nodes, const std::vector<LinkChange>& changes);

} // namespace linkcheck
