#pragma once

#include "model/TTovTreeNode.h"
#include "model/TreeTypes.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class TreeControl;

// All categories of the open collection: a forest in tree order (depth-first, pre-order).
// The absolute index of a node is its position in tree order.
class TTovTreeNodes
{
public:
    explicit TTovTreeNodes(TreeControl* owner = nullptr);
    virtual ~TTovTreeNodes();

    TTovTreeNodes(const TTovTreeNodes&) = delete;
    TTovTreeNodes& operator=(const TTovTreeNodes&) = delete;

    TreeControl* Owner() const { return m_owner; }

    TTovTreeNode* AddChild(TTovTreeNode* parent, std::string caption);
    TTovTreeNode* AddChildObject(TTovTreeNode* parent, std::string caption, void* data);
    TTovTreeNode* Add(TTovTreeNode* sibling, std::string caption);
    TTovTreeNode* AddObject(TTovTreeNode* sibling, std::string caption, void* data);
    TTovTreeNode* Insert(TTovTreeNode* node, std::string caption);
    TTovTreeNode* InsertObject(TTovTreeNode* node, std::string caption, void* data);

    void Delete(TTovTreeNode* node);
    void Clear();

    TTovTreeNode* GetFirstNode() const;
    // Raises ETreeViewError "Invalid index" outside 0 .. Count - 1.
    TTovTreeNode* GetNodeFromIndex(int index) const;
    TTovTreeNode* operator[](int index) const { return GetNodeFromIndex(index); }
    int Count() const { return m_count; }

    // The top level, as a node's children are reached through Count and Item.
    int RootCount() const { return static_cast<int>(m_roots.size()); }
    TTovTreeNode* Root(int index) const;

    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return m_updateCount; }

    // Replaces the content by a copy of the other collection's structure, captions, data and
    // icon indexes; link lists and image names are not copied.
    virtual void Assign(const TTovTreeNodes& source);

    // The stored property "Data" of window descriptions: a root count, then each node's record
    // (icon indexes, data, child count and caption cut to 255 bytes) in tree order.
    bool HasStoredData() const { return m_count > 0; }
    void WriteData(std::ostream& out) const;
    void ReadData(std::istream& in);

    // Sorts the roots and the children of every node.
    void SortTree(const TTVCompare& compare, std::intptr_t data);

private:
    friend class TTovTreeNode;

    using NodeList = std::vector<std::unique_ptr<TTovTreeNode>>;

    NodeList& siblingsOf(TTovTreeNode* parent) { return parent ? parent->m_children : m_roots; }
    std::unique_ptr<TTovTreeNode> createNode();
    int absoluteIndexOf(const TTovTreeNode* node) const;
    void moveNode(TTovTreeNode* node, TTovTreeNode* destination, TNodeAttachMode mode);
    TTovTreeNode* insertNode(TTovTreeNode* parent, int row, std::string caption, void* data);
    std::unique_ptr<TTovTreeNode> detach(TTovTreeNode* node);
    void attach(std::unique_ptr<TTovTreeNode> node, TTovTreeNode* parent, int row);
    void markDeleting(TTovTreeNode* node);
    void destroySubtree(std::unique_ptr<TTovTreeNode> node);
    void sortChildren(TTovTreeNode* parent, const TTVCompare& compare, std::intptr_t data);
    int defaultCompare(TTovTreeNode* a, TTovTreeNode* b, std::intptr_t data) const;
    void resetCache() const { m_cacheNode = nullptr; }
    static void renumber(NodeList& list, std::size_t from);
    static int subtreeSize(const TTovTreeNode* node);

    TreeControl* m_owner;
    int m_updateCount = 0;
    mutable TTovTreeNode* m_cacheNode = nullptr;
    mutable int m_cacheIndex = 0;
    int m_count = 0;
    NodeList m_roots;
};
