#include "exchange/BookmarkTree.h"

#include "model/TTovTreeNodes.h"

#include <cstdint>
#include <utility>

namespace exchange {

namespace {

constexpr const char* kDefaultTitle = "Bookmarks";

TTovTreeNode* addCategory(TTovTreeNodes& nodes, TTovTreeNode* parent, const std::string& caption)
{
    TTovTreeNode* node = nodes.AddChild(parent, caption);
    node->SetImageIndex(-1);
    node->SetSelectedIndex(-1);
    return node;
}

void addLinks(TTovTreeNode* node, const std::vector<BookmarkTree::Link>& links)
{
    std::uint64_t bytes = 0;
    for (const auto& link : links)
        bytes += link.address.size() + link.description.size();
    node->LinkAddresses().Reserve(static_cast<int>(links.size()), bytes);
    node->LinkDescriptions().Reserve(static_cast<int>(links.size()));
    for (const auto& link : links)
        node->AddLink(link.address, link.description);
}

} // namespace

BookmarkTree::BookmarkTree() : m_folders(1) {}

std::size_t BookmarkTree::addFolder(std::size_t parent, std::string caption)
{
    m_folders.push_back(Folder{std::move(caption), {}, {}});
    const std::size_t index = m_folders.size() - 1;
    m_folders[parent].children.push_back(index);
    ++summary.categories;
    return index;
}

std::size_t BookmarkTree::addLink(std::size_t folder, std::string address)
{
    auto& links = m_folders[folder].links;
    links.push_back(Link{std::move(address), {}});
    ++summary.links;
    return links.size() - 1;
}

int BookmarkTree::textsHolding(std::string_view piece) const
{
    const auto holds = [piece](const std::string& text) { return text.find(piece) != std::string::npos; };
    int count = holds(title) ? 1 : 0;
    for (const Folder& folder : m_folders) {
        count += holds(folder.caption) ? 1 : 0;
        for (const Link& link : folder.links)
            count += (holds(link.address) ? 1 : 0) + (holds(link.description) ? 1 : 0);
    }
    return count;
}

int BookmarkTree::addTo(TTovTreeNodes& nodes, TTovTreeNode* parent) const
{
    std::vector<TTovTreeNode*> added; // new children of `parent`, removed again on failure
    int made = 0;
    TTovTreeNode* looseTarget = parent;
    const int parentLinks = parent ? parent->LinkCount() : 0;
    nodes.BeginUpdate();
    try {
        const Folder& top = m_folders[0];
        if (!top.links.empty()) {
            if (!looseTarget) {
                looseTarget = addCategory(nodes, nullptr, title.empty() ? std::string(kDefaultTitle) : title);
                added.push_back(looseTarget);
                ++made;
            }
            addLinks(looseTarget, top.links);
        }
        // Pre-order over the folders with an explicit stack of (folder, its category).
        std::vector<std::pair<std::size_t, TTovTreeNode*>> pending;
        for (auto it = top.children.rbegin(); it != top.children.rend(); ++it)
            pending.emplace_back(*it, parent);
        while (!pending.empty()) {
            const auto [index, under] = pending.back();
            pending.pop_back();
            const Folder& folder = m_folders[index];
            TTovTreeNode* node = addCategory(nodes, under, folder.caption);
            ++made;
            if (under == parent)
                added.push_back(node);
            addLinks(node, folder.links);
            for (auto it = folder.children.rbegin(); it != folder.children.rend(); ++it)
                pending.emplace_back(*it, node);
        }
    } catch (...) {
        for (auto it = added.rbegin(); it != added.rend(); ++it)
            nodes.Delete(*it);
        if (parent) {
            for (int i = parent->LinkCount() - 1; i >= parentLinks; --i)
                parent->DeleteLink(i);
        }
        nodes.EndUpdate();
        throw;
    }
    nodes.EndUpdate();
    return made;
}

} // namespace exchange
