#include "model/TTovTreeNode.h"

#include "model/TTovTreeNodes.h"
#include "model/TreeControl.h"
#include "platform/Errors.h"

TTovTreeNode::TTovTreeNode(TTovTreeNodes* owner) : m_owner(owner) {}

TTovTreeNode::~TTovTreeNode() = default;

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
    m_text = std::move(text);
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
    m_data = data;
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
    m_overlayIndex = index;
    changed();
}

void TTovTreeNode::SetStateIndex(int index)
{
    m_stateIndex = index;
    changed();
}

TTovTreeNode* TTovTreeNode::GetFirstChild() const
{
    return m_children.empty() ? nullptr : m_children.front().get();
}

TTovTreeNode* TTovTreeNode::GetLastChild() const
{
    return m_children.empty() ? nullptr : m_children.back().get();
}

TTovTreeNode* TTovTreeNode::GetNextSibling() const
{
    if (m_parent)
        return m_index + 1 < m_parent->Count() ? m_parent->m_children[m_index + 1].get() : nullptr;
    return m_owner && m_index + 1 < m_owner->RootCount() ? m_owner->Root(m_index + 1) : nullptr;
}

TTovTreeNode* TTovTreeNode::GetPrevSibling() const
{
    if (m_index == 0 || !m_inTree)
        return nullptr;
    if (m_parent)
        return m_parent->m_children[m_index - 1].get();
    // While Clear takes the roots away, a root's deletion handler may still ask.
    return m_index - 1 < m_owner->RootCount() ? m_owner->Root(m_index - 1) : nullptr;
}

TTovTreeNode* TTovTreeNode::GetNextChild(const TTovTreeNode* child) const
{
    return child ? child->GetNextSibling() : nullptr;
}

TTovTreeNode* TTovTreeNode::GetNext() const
{
    if (!m_children.empty())
        return m_children.front().get();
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
    while (!node->m_children.empty())
        node = node->m_children.back().get();
    return node;
}

TTovTreeNode* TTovTreeNode::Item(int index) const
{
    if (index < 0 || index >= Count())
        throw ETreeViewError(formatMessage("List index out of bounds (%d)", index));
    return m_children[static_cast<std::size_t>(index)].get();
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
    SetText(source.m_text);
    SetData(source.m_data);
    SetImageIndex(source.m_imageIndex);
    SetSelectedIndex(source.m_selectedIndex);
    SetStateIndex(source.m_stateIndex);
    SetOverlayIndex(source.m_overlayIndex);
    SetFocused(source.Focused());
    SetDropTarget(source.DropTarget());
    SetCut(source.Cut());
    SetHasChildren(source.HasChildren());
}

bool TTovTreeNode::state(TNodeState which) const
{
    if (auto* c = control(); c && m_inTree)
        return c->nodeState(this, which);
    return which == TNodeState::HasChildren && !m_children.empty();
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
