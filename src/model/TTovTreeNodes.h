#pragma once

#include "model/TTovTreeNode.h"
#include "model/TreeTypes.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TreeControl;

// Told of the link addresses that the collection's categories gain and lose: every entry that
// comes into or goes from an address list, a category's list going with its category included.
// A collection emptied as a whole (cleared, read anew or destroyed) tells nothing of each
// address: it tells AddressesDropped, first, and forgets the listener.
class TLinkAddressListener
{
public:
    virtual void AddressAdded(std::string_view address) noexcept = 0;
    virtual void AddressRemoved(std::string_view address) noexcept = 0;
    virtual void AddressesDropped() noexcept = 0;

protected:
    ~TLinkAddressListener() = default;
};

// A subtree taken out of its collection whole (TTovTreeNodes::TakeOut), kept as it was, links and
// all, until it is put back where it came from or dropped. Its nodes stay the same objects, so
// whoever kept a pointer to one finds it again once it is back.
class TTakenSubtree
{
public:
    TTakenSubtree() = default;
    TTakenSubtree(TTakenSubtree&&) noexcept = default;
    TTakenSubtree& operator=(TTakenSubtree&& other) noexcept;
    ~TTakenSubtree();

    TTovTreeNode* Node() const { return m_node.get(); }
    explicit operator bool() const { return m_node != nullptr; }

private:
    friend class TTovTreeNodes;
    explicit TTakenSubtree(std::unique_ptr<TTovTreeNode> node) : m_node(std::move(node)) {}
    void free();
    std::unique_ptr<TTovTreeNode> m_node;
};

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

    // Takes the node with its subtree out, as Delete does for the control and the address
    // listener, but keeps the nodes: an undo puts them back with PutBack. The cost is that of
    // the subtree alone. Both tell the address listener of each address, unless the subtree
    // holds more than 100,000: the listener is then told AddressesDropped instead.
    TTakenSubtree TakeOut(TTovTreeNode* node);
    // Puts a subtree taken out of this collection back as child `row` of `parent` (a root for
    // none); `row` may equal the number of children to append.
    TTovTreeNode* PutBack(TTakenSubtree subtree, TTovTreeNode* parent, int row);
    // Puts the node at child `row` of `parent`, `row` counted without the node; a move into
    // its own subtree does nothing.
    void MoveNode(TTovTreeNode* node, TTovTreeNode* parent, int row);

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

    // The one listener told of the link addresses' changes, or none; a listener replaced by
    // another is told AddressesDropped. Telling a listener changes nothing in the collection,
    // so even a collection seen as constant takes one.
    void SetAddressListener(TLinkAddressListener* listener) const;
    // Forgets `listener` if it is the one told, without telling it.
    void RemoveAddressListener(const TLinkAddressListener* listener) const;
    TLinkAddressListener* AddressListener() const { return m_addressHub.target; }

    // Sorts the roots and the children of every node.
    void SortTree(const TTVCompare& compare, std::intptr_t data);

private:
    friend class TTovTreeNode;

    using NodeList = TTovTreeNode::NodeList;

    NodeList& siblingsOf(TTovTreeNode* parent) { return parent ? parent->children() : m_roots; }
    std::unique_ptr<TTovTreeNode> createNode();
    int absoluteIndexOf(const TTovTreeNode* node) const;
    void moveNode(TTovTreeNode* node, TTovTreeNode* destination, TNodeAttachMode mode);
    TTovTreeNode* insertNode(TTovTreeNode* parent, int row, std::string caption, void* data);
    std::unique_ptr<TTovTreeNode> detach(TTovTreeNode* node);
    void attach(std::unique_ptr<TTovTreeNode> node, TTovTreeNode* parent, int row);
    void markDeleting(TTovTreeNode* node);
    void destroySubtree(std::unique_ptr<TTovTreeNode> node);
    void tellAddresses(TTovTreeNode* node, bool added) const;
    void sortChildren(TTovTreeNode* parent, const TTVCompare& compare, std::intptr_t data);
    int defaultCompare(TTovTreeNode* a, TTovTreeNode* b, std::intptr_t data) const;
    void resetCache() const { m_cacheNode = nullptr; }
    static void renumber(NodeList& list, std::size_t from);
    static int subtreeSize(const TTovTreeNode* node);

    // What every category's address list tells: passed on to the address listener, if any.
    class AddressHub : public TStringListListener
    {
    public:
        void EntryAdded(std::string_view text) noexcept override { target->AddressAdded(text); }
        void EntryRemoved(std::string_view text) noexcept override { target->AddressRemoved(text); }
        void SetTarget(TLinkAddressListener* listener)
        {
            target = listener;
            m_listening = listener != nullptr;
        }
        TLinkAddressListener* target = nullptr;
    };
    void dropAddressListener() const;

    TreeControl* m_owner;
    mutable AddressHub m_addressHub;
    int m_updateCount = 0;
    mutable TTovTreeNode* m_cacheNode = nullptr;
    mutable int m_cacheIndex = 0;
    int m_count = 0;
    NodeList m_roots;
};
