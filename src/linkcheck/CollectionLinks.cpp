/*
 * Takes a snapshot of the category tree's links as records of category, path, index and address,
 * and later finds each record again in the tree as it stands now before acting on it. CollectLinks
 * makes the records in tree order. FollowLinks refreshes them, and DeleteLinks and
 * ReplaceAddresses change only links that currentIndex still finds. Each of these three first
 * gathers the tree's nodes into a set, so a category pointer is checked for membership before it
 * is used.
 */
#include "linkcheck/CollectionLinks.h"

#include "model/CategoryPath.h"
#include "model/TTovTreeNode.h"
#include "model/TTovTreeNodes.h"
#include "platform/Text.h"

#include <unordered_set>
#include <utility>

namespace linkcheck {

namespace {

// Every node reached from GetFirstNode through GetNext; a category is matched by its address only.
std::unordered_set<const TTovTreeNode*> categoriesOf(const TTovTreeNodes& nodes)
{
    std::unordered_set<const TTovTreeNode*> categories;
    for (const TTovTreeNode* node = nodes.GetFirstNode(); node; node = node->GetNext())
        categories.insert(node);
    return categories;
}

// Where the link stands now: at its old place when nothing moved, else at the first entry
// with its address; -1 when it is gone.
int currentIndex(const std::unordered_set<const TTovTreeNode*>& categories, const CollectionLink& link)
{
    // A renamed or moved category counts as gone here; FollowLinks puts the current path in first
    // to get past this.
    if (!link.category || !categories.contains(link.category) ||
        CategoryPath(link.category) != link.categoryPath)
        return -1;
    const TStringList& addresses = link.category->LinkAddresses();
    // If the address is still at its old index, that index is used; otherwise the first match
    // wins, so for duplicates at 0 and 3 the answer is 0.
    if (link.index >= 0 && link.index < addresses.Count() && addresses[link.index] == link.address)
        return link.index;
    for (int i = 0; i < addresses.Count(); ++i) {
        if (addresses[i] == link.address)
            return i;
    }
    return -1;
}

} // namespace

std::vector<CollectionLink> CollectLinks(const TTovTreeNodes& nodes, TTovTreeNode* category)
{
    std::vector<CollectionLink> links;
    TTovTreeNode* first = category ? category : nodes.GetFirstNode();
    // The paths are built along the walk: each category's path is its parent's plus its caption.
    std::vector<std::pair<const TTovTreeNode*, std::string>> open;
    for (TTovTreeNode* node = first; node; node = node->GetNext()) {
        // The subtree follows the category without a gap in this order, so the first node outside
        // it ends the walk.
        if (category && node != category && !node->HasAsParent(category))
            break;
        // The stack holds the chain of ancestors; popping leaves this node's parent on top.
        while (!open.empty() && open.back().first != node->Parent())
            open.pop_back();
        std::string path;
        if (open.empty()) {
            path = CategoryPath(node);
        } else {
            path = open.back().second + '\\';
            platform::AppendText(path, node->Text());
        }
        const TStringList& addresses = node->LinkAddresses();
        for (int i = 0; i < addresses.Count(); ++i)
            links.push_back({node, path, i, std::string(addresses[i])});
        open.emplace_back(node, std::move(path));
    }
    return links;
}

std::vector<bool> FollowLinks(const TTovTreeNodes& nodes, std::vector<CollectionLink>& links)
{
    const auto categories = categoriesOf(nodes);
    std::vector<bool> present(links.size(), false);
    for (std::size_t i = 0; i < links.size(); ++i) {
        CollectionLink& link = links[i];
        if (!link.category || !categories.contains(link.category))
            continue;
        CollectionLink now = link;
        // The path is taken from the tree as it is now, so only membership and the address decide
        // whether the link is still there.
        now.categoryPath = CategoryPath(link.category);
        const int index = currentIndex(categories, now);
        if (index < 0)
            continue;
        now.index = index;
        link = std::move(now);
        present[i] = true;
    }
    return present;
}

int DeleteLinks(TTovTreeNodes& nodes, const std::vector<CollectionLink>& links)
{
    const auto categories = categoriesOf(nodes);
    int deleted = 0;
    for (const CollectionLink& link : links) {
        const int index = currentIndex(categories, link);
        if (index < 0)
            continue;
        // Deleting shifts the later indexes of this category; later links in it are then found
        // again by searching for their address.
        link.category->DeleteLink(index);
        ++deleted;
    }
    return deleted;
}

int ReplaceAddresses(TTovTreeNodes& nodes, const std::vector<LinkChange>& changes)
{
    const auto categories = categoriesOf(nodes);
    int replaced = 0;
    for (const LinkChange& change : changes) {
        const int index = currentIndex(categories, change.link);
        // An empty new address is skipped and not counted.
        if (index < 0 || change.newAddress.empty())
            continue;
        change.link.category->LinkAddresses().Put(index, change.newAddress);
        ++replaced;
    }
    return replaced;
}

} // namespace linkcheck
