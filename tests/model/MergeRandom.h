/*
 * Random collections and edits for the merge tests. Bytes and Load pass a collection through
 * stream save and load. AddressKeys lists every address in the merge's comparison form, sorted, so
 * tests can compare sets of links regardless of position. Editor draws from a generator owned by
 * the caller. Each Edit clears its records, makes one random edit, and records what it added,
 * deleted and touched, so a test can predict what a merge must keep.
 */
#pragma once

#include "model/AddressIndex.h"
#include "model/CollectionFile.h"
#include "model/TTovTreeNodes.h"

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

// Random collections and random edits of the kinds a person makes, for the merge's property
// tests and its simulation of many computers.
namespace merge_random {

// The collection as the bytes SaveToStream writes for it.
inline std::string Bytes(const TTovTreeNodes& nodes)
{
    std::ostringstream out;
    SaveToStream(nodes, out);
    return out.str();
}

// Reads saved bytes back with LoadFromStream, undoing Bytes.
inline void Load(TTovTreeNodes& nodes, const std::string& bytes)
{
    std::istringstream in(bytes);
    LoadFromStream(nodes, in);
}

// Every link address, in the form the merge compares, sorted.
inline std::vector<std::string> AddressKeys(const TTovTreeNodes& nodes)
{
    std::vector<std::string> keys;
    for (const TTovTreeNode* node = nodes.GetFirstNode(); node; node = node->GetNext())
        for (int i = 0; i < node->LinkCount(); ++i)
            keys.push_back(AddressKey(node->LinkAddress(i)));
    // Sorting makes the list independent of category and link order. Duplicate addresses stay, so
    // a link kept twice shows up.
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Holds only a reference to the generator, so it must outlive the editor. Every editor on one
// generator advances the same sequence.
class Editor
{
public:
    // `name` makes the addresses this editor adds its own; a few come from a pool that all
    // editors share, so that two sides sometimes add the same link.
    Editor(std::mt19937& rng, std::string name, bool sharedAddresses = true)
        : m_rng(rng), m_name(std::move(name)), m_shared(sharedAddresses)
    {
    }

    // What the last edit deleted, and the link it edited in place or moved.
    const std::vector<std::string>& Deleted() const { return m_deleted; }
    // Empty when the last edit neither re-described nor moved a link.
    const std::string& Touched() const { return m_touched; }
    // The links the last edit changed in place: the one it edited or moved, or every link of a
    // category it renamed, moved or gave another icon (which a merge keeps when another side
    // deleted that category).
    std::vector<std::string> TouchedAll() const
    {
        // The category's links come first, then the single edited or moved link.
        std::vector<std::string> all = m_within;
        if (!m_touched.empty())
            all.push_back(m_touched);
        return all;
    }

    // Categories are made first so that the links have places to go.
    void Fill(TTovTreeNodes& nodes, int categories, int links)
    {
        for (int i = 0; i < categories; ++i)
            addCategory(nodes);
        for (int i = 0; i < links; ++i)
            addLink(nodes);
    }

    // One random edit; returns the address it added, or an empty string.
    std::string Edit(TTovTreeNodes& nodes)
    {
        // Cleared before each edit so the records describe only this one.
        m_added.clear();
        m_deleted.clear();
        m_touched.clear();
        m_within.clear();
        // Twelve equal outcomes weight the edits. Adding a link takes 3 of 12, describing 2 of 12,
        // and each other edit 1 of 12, with moving a category on the last value, 11.
        switch (pick(12)) {
        case 0:
        case 1:
        case 2:
            addLink(nodes);
            break;
        case 3:
            deleteLink(nodes);
            break;
        case 4:
        case 5:
            describe(nodes);
            break;
        case 6:
            moveLink(nodes);
            break;
        case 7:
            reorder(nodes);
            break;
        case 8:
            addCategory(nodes);
            break;
        case 9:
            deleteCategory(nodes);
            break;
        case 10:
            renameOrIcon(nodes);
            break;
        default:
            moveCategory(nodes);
            break;
        }
        return m_added;
    }

    // Returns a value from 0 to n-1, so n must be at least 1. It is public, so tests can draw from
    // the same sequence as the edits.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }

private:
    TTovTreeNode* anyCategory(const TTovTreeNodes& nodes)
    {
        // Null only when the collection has no categories.
        return nodes.Count() ? nodes.GetNodeFromIndex(pick(nodes.Count())) : nullptr;
    }

    TTovTreeNode* categoryWithLinks(const TTovTreeNodes& nodes)
    {
        // Eight tries only, so it can return null even when some category has links. Callers then
        // make no edit.
        for (int tries = 0; tries < 8; ++tries) {
            TTovTreeNode* node = anyCategory(nodes);
            if (node && node->LinkCount() > 0)
                return node;
        }
        return nullptr;
    }

    void addLink(TTovTreeNodes& nodes)
    {
        TTovTreeNode* node = anyCategory(nodes);
        // An empty collection gets a root category "Links" to hold the link.
        if (!node)
            node = nodes.AddChild(nullptr, "Links");
        // When sharing is on, one in six adds come from a pool of 20 shared addresses. The rest
        // are unique, made from the editor's name and its counter.
        std::string address = m_shared && pick(6) == 0
                                  ? "http://shared.example/" + std::to_string(pick(20))
                                  : "http://" + m_name + ".example/" + std::to_string(++m_count);
        // One in four addresses is upper-cased whole, scheme included, giving the same link in
        // another letter case.
        if (pick(4) == 0)
            std::transform(address.begin(), address.end(), address.begin(), ::toupper);
        // The position runs from 0 to LinkCount, so the end of the list is possible.
        node->InsertLink(pick(node->LinkCount() + 1), address, "note " + std::to_string(pick(5)));
        m_added = address;
    }

    void deleteLink(TTovTreeNodes& nodes)
    {
        if (TTovTreeNode* node = categoryWithLinks(nodes)) {
            const int i = pick(node->LinkCount());
            // The address is copied before DeleteLink removes its link.
            m_deleted.emplace_back(node->LinkAddress(i));
            node->DeleteLink(i);
        }
    }

    void describe(TTovTreeNodes& nodes)
    {
        if (TTovTreeNode* node = categoryWithLinks(nodes)) {
            const int i = pick(node->LinkCount());
            m_touched = node->LinkAddress(i);
            // The address stays the same and only the description changes, to a note unique to
            // this editor and step.
            node->ReplaceLink(i, std::string(node->LinkAddress(i)),
                              m_name + " note " + std::to_string(++m_count));
        }
    }

    void moveLink(TTovTreeNodes& nodes)
    {
        TTovTreeNode* from = categoryWithLinks(nodes);
        TTovTreeNode* to = anyCategory(nodes);
        if (!from || !to || from == to)
            return;
        const int i = pick(from->LinkCount());
        // The address and description are copied before DeleteLink so they can be inserted in the
        // target.
        const std::string address(from->LinkAddress(i)), description(from->LinkDescription(i));
        m_touched = address;
        from->DeleteLink(i);
        to->InsertLink(pick(to->LinkCount() + 1), address, description);
    }

    void reorder(TTovTreeNodes& nodes)
    {
        TTovTreeNode* node = categoryWithLinks(nodes);
        // A category with one link has no order to change.
        if (node && node->LinkCount() > 1)
            node->MoveLink(pick(node->LinkCount()), pick(node->LinkCount()));
    }

    void addCategory(TTovTreeNodes& nodes)
    {
        static const char* const kCaptions[] = {"News", "Work", "Музыка", "Tools", "Games"};
        // One in three new categories goes at the top level.
        TTovTreeNode* parent = pick(3) == 0 ? nullptr : anyCategory(nodes);
        // One in three takes a caption from the shared list, so two editors can add categories
        // with the same caption.
        const std::string caption =
            pick(3) == 0 ? kCaptions[pick(5)] : m_name + " folder " + std::to_string(++m_count);
        nodes.AddChild(parent, caption);
    }

    void deleteCategory(TTovTreeNodes& nodes)
    {
        // Needs at least four categories, so deleting never empties the collection.
        if (nodes.Count() <= 3)
            return;
        TTovTreeNode* node = anyCategory(nodes);
        // Walks forward in tree order from the node while the nodes are still below it, recording
        // every link of the subtree before Delete removes them all.
        for (const TTovTreeNode* n = node; n && (n == node || n->HasAsParent(node)); n = n->GetNext())
            for (int i = 0; i < n->LinkCount(); ++i)
                m_deleted.emplace_back(n->LinkAddress(i));
        nodes.Delete(node);
    }

    void touchWithin(const TTovTreeNode* node)
    {
        // The same subtree walk as in deleteCategory, recording links that a category edit
        // touches.
        for (const TTovTreeNode* n = node; n && (n == node || n->HasAsParent(node)); n = n->GetNext())
            for (int i = 0; i < n->LinkCount(); ++i)
                m_within.emplace_back(n->LinkAddress(i));
    }

    void renameOrIcon(TTovTreeNodes& nodes)
    {
        if (TTovTreeNode* node = anyCategory(nodes)) {
            // Recorded before the change, so every link under the category counts as touched.
            touchWithin(node);
            if (pick(2))
                node->SetText(m_name + " renamed " + std::to_string(++m_count));
            else
                node->SetImageName(m_name + std::to_string(pick(3)) + ".bmp");
        }
    }

    void moveCategory(TTovTreeNodes& nodes)
    {
        TTovTreeNode* node = anyCategory(nodes);
        TTovTreeNode* to = anyCategory(nodes);
        // A category can't move onto itself or under one of its own descendants.
        if (!node || !to || to == node || to->HasAsParent(node))
            return;
        touchWithin(node);
        // Half the moves make it a child of the target; the others use AttachInsert.
        node->MoveTo(to, pick(2) ? AttachAddChild : AttachInsert);
    }

    std::mt19937& m_rng;
    std::string m_name;
    bool m_shared;
    std::string m_added;
    std::vector<std::string> m_deleted;
    std::string m_touched;
    std::vector<std::string> m_within;
    // One counter serves addresses, captions and notes, so each is unique within this editor.
    int m_count = 0;
};

} // namespace merge_random
