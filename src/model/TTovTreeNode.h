#pragma once

#include "model/TStringList.h"
#include "model/TreeTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TTovTreeNodes;
class TreeControl;

// One category: caption, icon file name and indexes, and its links as two parallel lists.
// Nodes are made and destroyed by their collection only; a node keeps its identity when moved.
class TTovTreeNode
{
public:
    explicit TTovTreeNode(TTovTreeNodes* owner);
    virtual ~TTovTreeNode();

    TTovTreeNode(const TTovTreeNode&) = delete;
    TTovTreeNode& operator=(const TTovTreeNode&) = delete;

    TTovTreeNodes* Owner() const { return m_owner; }

    // Entry i of both lists is link i of the category. The link routines below keep the two
    // lists the same length; code that edits the lists themselves must do so too.
    TStringList& LinkAddresses() { return m_linkAddresses; }
    const TStringList& LinkAddresses() const { return m_linkAddresses; }
    TStringList& LinkDescriptions() { return m_linkDescriptions; }
    const TStringList& LinkDescriptions() const { return m_linkDescriptions; }

    int LinkCount() const { return m_linkAddresses.Count(); }
    // Link `index`'s address and description; a view stays valid until the lists next change.
    // An index outside the links raises EListError.
    std::string_view LinkAddress(int index) const { return m_linkAddresses.Get(index); }
    std::string_view LinkDescription(int index) const;
    // Appends a link; returns its index.
    int AddLink(std::string_view address, std::string_view description);
    // Inserts a link before `index`; `index` may equal LinkCount to append.
    void InsertLink(int index, std::string_view address, std::string_view description);
    // Gives link `index` a new address and description in its place.
    void ReplaceLink(int index, std::string_view address, std::string_view description);
    void DeleteLink(int index);
    // Takes link `from` out and puts it back at `to`, so moving by one swaps neighbours.
    void MoveLink(int from, int to);

    const std::string& Text() const { return m_rare ? m_rare->text : noName(); }
    void SetText(std::string text);
    const std::string& ImageName() const { return m_rare ? m_rare->imageName : noName(); }
    void SetImageName(std::string name);
    void* Data() const { return m_rare ? m_rare->data : nullptr; }
    void SetData(void* data);

    // The visible item that shows the node, for the control's own use; 0 while none does.
    std::uintptr_t ItemId() const { return m_itemId; }
    void SetItemId(std::uintptr_t id) { m_itemId = id; }
    // State bits that the visible item keeps for the node (such as Cut and HasChildren), for
    // the control's own use; apart from ItemId, so setting one leaves the other alone.
    std::uint32_t ItemState() const { return m_itemState; }
    void SetItemState(std::uint32_t bits) { m_itemState = bits; }

    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int index);
    int SelectedIndex() const { return m_selectedIndex; }
    void SetSelectedIndex(int index);
    int OverlayIndex() const { return m_rare ? m_rare->overlayIndex : -1; }
    void SetOverlayIndex(int index);
    int StateIndex() const { return m_rare ? m_rare->stateIndex : -1; }
    void SetStateIndex(int index);

    bool Deleting() const { return m_deleting; }
    bool InTree() const { return m_inTree; }

    TTovTreeNode* Parent() const { return m_parent; }
    TTovTreeNode* GetFirstChild() const;
    TTovTreeNode* GetLastChild() const;
    TTovTreeNode* GetNextSibling() const;
    TTovTreeNode* GetPrevSibling() const;
    TTovTreeNode* GetNextChild(const TTovTreeNode* child) const;
    TTovTreeNode* GetNext() const;
    TTovTreeNode* GetPrev() const;

    // Direct children.
    int Count() const { return m_children ? static_cast<int>(m_children->size()) : 0; }
    TTovTreeNode* Item(int index) const;
    int IndexOf(const TTovTreeNode* node) const;
    // Position among its siblings (the roots for a root).
    int Index() const { return m_index; }

    int AbsoluteIndex() const;
    int Level() const;
    bool HasAsParent(const TTovTreeNode* node) const;

    virtual void MoveTo(TTovTreeNode* destination, TNodeAttachMode mode);
    void Delete();
    virtual void Assign(const TTovTreeNode& source);

    void Expand(bool recurse);
    void Collapse(bool recurse);

    // Display states: they ask and change the visible item. Without a control they read as
    // false and writes do nothing, except HasChildren, which then tells whether there are children.
    bool Expanded() const { return state(TNodeState::Expanded); }
    void SetExpanded(bool on);
    bool Selected() const { return state(TNodeState::Selected); }
    void SetSelected(bool on) { setState(TNodeState::Selected, on); }
    bool Focused() const { return state(TNodeState::Focused); }
    void SetFocused(bool on) { setState(TNodeState::Focused, on); }
    bool Cut() const { return state(TNodeState::Cut); }
    void SetCut(bool on) { setState(TNodeState::Cut, on); }
    bool DropTarget() const { return state(TNodeState::DropTarget); }
    void SetDropTarget(bool on) { setState(TNodeState::DropTarget, on); }
    bool HasChildren() const;
    void SetHasChildren(bool on) { setState(TNodeState::HasChildren, on); }

    bool IsVisible() const;
    TRect DisplayRect(bool textOnly) const;

    // Sort the direct children: by the default comparison, or by `compare` when one is given.
    bool AlphaSort();
    bool CustomSort(const TTVCompare& compare, std::intptr_t data);

    // Nodes come from a pool of their own: a collection may hold millions of them, and the
    // general allocator's bookkeeping would be a good part of each one's cost.
    static void* operator new(std::size_t size);
    static void operator delete(void* node, std::size_t size);

private:
    friend class TTovTreeNodes;
    friend class TTakenSubtree;

    using NodeList = std::vector<std::unique_ptr<TTovTreeNode>>;

    // The caption, image name and what the program itself never sets share one block, made
    // when any of them is first set: a large collection may hold many nodes with none of them.
    struct Rare
    {
        std::string text;
        std::string imageName;
        void* data = nullptr;
        int overlayIndex = -1;
        int stateIndex = -1;
    };

    static const std::string& noName();
    Rare& rare();
    // The children, given their list with the first of them: most categories have none.
    NodeList& children();
    bool hasChildren() const { return m_children && !m_children->empty(); }

    TreeControl* control() const;
    // The first node in tree order after this node's subtree.
    TTovTreeNode* afterSubtree() const;
    bool state(TNodeState state) const;
    void setState(TNodeState state, bool on);
    void changed();
    // Checks a link index before either list changes, and gives links that lack a description
    // (a list that fell short) an empty one, so both lists change alike.
    void prepareLinkChange(int index, int limit);
    void expandOrCollapse(bool expand, bool recurse);

    TTovTreeNodes* m_owner;
    TStringList m_linkAddresses;
    TStringList m_linkDescriptions;
    std::unique_ptr<Rare> m_rare;
    std::uintptr_t m_itemId = 0;
    TTovTreeNode* m_parent = nullptr;
    std::unique_ptr<NodeList> m_children;
    std::uint32_t m_itemState = 0;
    int m_imageIndex = 0;
    int m_selectedIndex = 0;
    int m_index = 0;
    bool m_deleting = false;
    bool m_inTree = false;
};
