#include "model/TTovTreeNode.h"

#include "model/TTovTreeNodes.h"
#include "model/TreeControl.h"
#include "platform/Errors.h"

namespace {

// Slots of one node's size carved from large blocks; a freed slot goes on a free list for the
// next node, and once the last node has gone the blocks go back to the system. The program
// changes its trees on one thread.
class NodePool
{
public:
    void* Allocate()
    {
        ++m_live;
        if (m_free) {
            Slot* slot = m_free;
            m_free = slot->next;
            return slot;
        }
        if (m_blocks.empty() || m_used == kSlotsPerBlock) {
            m_blocks.emplace_back(new Slot[kSlotsPerBlock]);
            m_used = 0;
        }
        return &m_blocks.back()[m_used++];
    }

    void Release(void* node)
    {
        auto* slot = static_cast<Slot*>(node);
        slot->next = m_free;
        m_free = slot;
        if (--m_live == 0) {
            m_blocks.clear();
            m_free = nullptr;
            m_used = 0;
        }
    }

private:
    union Slot {
        Slot* next;
        alignas(TTovTreeNode) unsigned char bytes[sizeof(TTovTreeNode)];
    };
    static constexpr std::size_t kSlotsPerBlock = 4096;

    std::vector<std::unique_ptr<Slot[]>> m_blocks;
    std::size_t m_used = 0;
    std::size_t m_live = 0;
    Slot* m_free = nullptr;
};

// Never destroyed: a node may outlive every other static object of the program.
NodePool& nodePool()
{
    static NodePool* pool = new NodePool;
    return *pool;
}

} // namespace

void* TTovTreeNode::operator new(std::size_t size)
{
    // A class made from this one with more members takes its memory as usual.
    if (size != sizeof(TTovTreeNode))
        return ::operator new(size);
    return nodePool().Allocate();
}

void TTovTreeNode::operator delete(void* node, std::size_t size)
{
    if (size != sizeof(TTovTreeNode)) {
        ::operator delete(node);
        return;
    }
    nodePool().Release(node);
}

TTovTreeNode::TTovTreeNode(TTovTreeNodes* owner) : m_owner(owner)
{
    // The collection outlives its nodes, so the list may keep its address.
    if (owner)
        m_linkAddresses.SetListener(&owner->m_addressHub);
}

TTovTreeNode::~TTovTreeNode() = default;

const std::string& TTovTreeNode::noName()
{
    static const std::string empty;
    return empty;
}

TTovTreeNode::Rare& TTovTreeNode::rare()
{
    if (!m_rare)
        m_rare = std::make_unique<Rare>();
    return *m_rare;
}

TTovTreeNode::NodeList& TTovTreeNode::children()
{
    if (!m_children)
        m_children = std::make_unique<NodeList>();
    return *m_children;
}

void TTovTreeNode::SetImageName(std::string name)
{
    if (m_rare || !name.empty())
        rare().imageName = std::move(name);
}

TreeControl* TTovTreeNode::control() const
{
    return m_owner ? m_owner->Owner() : nullptr;
}

void TTovTreeNode::changed()
{
    if (auto* c = control(); c && m_inTree)
        c->nodeChanged(this);
}

void TTovTreeNode::SetText(std::string text)
{
    if (m_rare || !text.empty())
        rare().text = std::move(text);
    changed();
    auto* c = control();
    if (!c || !m_inTree)
        return;
    const TSortType sort = c->sortType();
    if (sort != stText && sort != stBoth)
        return;
    if (m_parent)
        m_parent->AlphaSort();
    else
        m_owner->SortTree(nullptr, 0);
}

void TTovTreeNode::SetData(void* data)
{
    if (m_rare || data)
        rare().data = data;
    auto* c = control();
    if (!c || !m_inTree || m_deleting || !c->hasCompareHandler())
        return;
    const TSortType sort = c->sortType();
    if (sort != stData && sort != stBoth)
        return;
    if (m_parent)
        m_parent->AlphaSort();
    else
        m_owner->SortTree(nullptr, 0);
}

void TTovTreeNode::SetImageIndex(int index)
{
    m_imageIndex = index;
    changed();
}

void TTovTreeNode::SetSelectedIndex(int index)
{
    m_selectedIndex = index;
    changed();
}

void TTovTreeNode::SetOverlayIndex(int index)
{
    if (m_rare || index != -1)
        rare().overlayIndex = index;
    changed();
}

void TTovTreeNode::SetStateIndex(int index)
{
    if (m_rare || index != -1)
        rare().stateIndex = index;
    changed();
}

TTovTreeNode* TTovTreeNode::GetFirstChild() const
{
    return hasChildren() ? m_children->front().get() : nullptr;
}

TTovTreeNode* TTovTreeNode::GetLastChild() const
{
    return hasChildren() ? m_children->back().get() : nullptr;
}

TTovTreeNode* TTovTreeNode::GetNextSibling() const
{
    if (m_parent)
        return m_index + 1 < m_parent->Count() ? (*m_parent->m_children)[m_index + 1].get() : nullptr;
    return m_owner && m_index + 1 < m_owner->RootCount() ? m_owner->Root(m_index + 1) : nullptr;
}

TTovTreeNode* TTovTreeNode::GetPrevSibling() const
{
    if (m_index == 0 || !m_inTree)
        return nullptr;
    if (m_parent)
        return (*m_parent->m_children)[m_index - 1].get();
    // While Clear takes the roots away, a root's deletion handler may still ask.
    return m_index - 1 < m_owner->RootCount() ? m_owner->Root(m_index - 1) : nullptr;
}

TTovTreeNode* TTovTreeNode::GetNextChild(const TTovTreeNode* child) const
{
    return child ? child->GetNextSibling() : nullptr;
}

TTovTreeNode* TTovTreeNode::GetNext() const
{
    if (hasChildren())
        return m_children->front().get();
    return afterSubtree();
}

TTovTreeNode* TTovTreeNode::afterSubtree() const
{
    for (const TTovTreeNode* node = this; node; node = node->m_parent)
        if (TTovTreeNode* sibling = node->GetNextSibling())
            return sibling;
    return nullptr;
}

TTovTreeNode* TTovTreeNode::GetPrev() const
{
    TTovTreeNode* node = GetPrevSibling();
    if (!node)
        return m_parent;
    while (node->hasChildren())
        node = node->m_children->back().get();
    return node;
}

TTovTreeNode* TTovTreeNode::Item(int index) const
{
    if (index < 0 || index >= Count())
        throw ETreeViewError(formatMessage("List index out of bounds (%d)", index));
    return (*m_children)[static_cast<std::size_t>(index)].get();
}

int TTovTreeNode::IndexOf(const TTovTreeNode* node) const
{
    return node && node->m_parent == this ? node->m_index : -1;
}

int TTovTreeNode::AbsoluteIndex() const
{
    return m_owner->absoluteIndexOf(this);
}

int TTovTreeNode::Level() const
{
    int level = 0;
    for (const TTovTreeNode* node = m_parent; node; node = node->m_parent)
        ++level;
    return level;
}

bool TTovTreeNode::HasAsParent(const TTovTreeNode* node) const
{
    if (!node)
        return true;
    for (const TTovTreeNode* ancestor = m_parent; ancestor; ancestor = ancestor->m_parent)
        if (ancestor == node)
            return true;
    return false;
}

void TTovTreeNode::MoveTo(TTovTreeNode* destination, TNodeAttachMode mode)
{
    m_owner->moveNode(this, destination, mode);
}

void TTovTreeNode::Delete()
{
    if (!m_deleting)
        m_owner->Delete(this);
}

void TTovTreeNode::Assign(const TTovTreeNode& source)
{
    SetText(source.Text());
    SetData(source.Data());
    SetImageIndex(source.m_imageIndex);
    SetSelectedIndex(source.m_selectedIndex);
    SetStateIndex(source.StateIndex());
    SetOverlayIndex(source.OverlayIndex());
    SetFocused(source.Focused());
    SetDropTarget(source.DropTarget());
    SetCut(source.Cut());
    SetHasChildren(source.HasChildren());
}

bool TTovTreeNode::state(TNodeState which) const
{
    if (auto* c = control(); c && m_inTree)
        return c->nodeState(this, which);
    return which == TNodeState::HasChildren && hasChildren();
}

void TTovTreeNode::setState(TNodeState which, bool on)
{
    if (auto* c = control(); c && m_inTree)
        c->setNodeState(this, which, on);
}

bool TTovTreeNode::HasChildren() const
{
    return state(TNodeState::HasChildren);
}

void TTovTreeNode::SetExpanded(bool on)
{
    if (on)
        Expand(false);
    else
        Collapse(false);
}

void TTovTreeNode::Expand(bool recurse)
{
    expandOrCollapse(true, recurse);
}

void TTovTreeNode::Collapse(bool recurse)
{
    expandOrCollapse(false, recurse);
}

void TTovTreeNode::expandOrCollapse(bool expand, bool recurse)
{
    TreeControl* c = control();
    if (!c || !m_inTree)
        return;
    const TTovTreeNode* end = recurse ? afterSubtree() : nullptr;
    for (TTovTreeNode* node = this; node && node != end; node = recurse ? node->GetNext() : nullptr) {
        if (!node->HasChildren())
            continue;
        if (expand ? !c->canExpand(node) : !c->canCollapse(node))
            continue;
        if (expand)
            c->expanded(node);
        else
            c->collapsed(node);
        c->setNodeState(node, TNodeState::Expanded, expand);
    }
}

bool TTovTreeNode::IsVisible() const
{
    if (auto* c = control(); c && m_inTree)
        return c->isNodeVisible(this);
    return false;
}

TRect TTovTreeNode::DisplayRect(bool textOnly) const
{
    if (auto* c = control(); c && m_inTree)
        return c->displayRect(this, textOnly);
    return {};
}

bool TTovTreeNode::AlphaSort()
{
    return CustomSort(nullptr, 0);
}

bool TTovTreeNode::CustomSort(const TTVCompare& compare, std::intptr_t data)
{
    m_owner->sortChildren(this, compare, data);
    return true;
}
