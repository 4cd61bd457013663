/*
 * Passes the node collection's structural notifications on to the item model, keeps the control's
 * own node pointers from outliving their nodes, and maps node states onto the view. Each begin
 * call is paired with its end call: the begin steps stop the delayed change timer and raise the
 * m_quietSelection counter, and the end steps lower it and report at most one change. A removal
 * picks the replacement selection before the rows go, so the choice and its events come from the
 * control rather than from the view. Expanded, Selected and Focused are read from the view and its
 * selection model, while Cut and HasChildren are bits in the node's item state.
 */
#include "controls/TCustomTovTreeTreeView.h"

#include "controls/TovTreeItemModel.h"

#include <utility>

namespace {

// A node's ItemId tells that an item shows it; the states that belong to the item rather than to
// the view are kept in the node's item state bits, apart from it.
constexpr std::uintptr_t kItemShown = 1;
constexpr std::uint32_t kItemHasChildren = 2;
constexpr std::uint32_t kItemCut = 4;

std::uint32_t stateBit(TNodeState state)
{
    // Any state other than HasChildren maps to the Cut bit, so this is only meant for the two
    // item-state cases.
    return state == TNodeState::HasChildren ? kItemHasChildren : kItemCut;
}

} // namespace

// The collection's notifications

void TCustomTovTreeTreeView::beginInsertNode(TTovTreeNode* parent, int row)
{
    // A pending delayed change for some node is dropped before rows shift under it.
    m_changeTimer.stop();
    m_model->beginInsertNode(parent, row);
}

void TCustomTovTreeTreeView::endInsertNode(TTovTreeNode* node)
{
    // A nonzero ItemId marks the node as shown by an item; nodeDeleted sets it back to 0.
    node->SetItemId(kItemShown);
    m_model->endInsertNode();
}

void TCustomTovTreeTreeView::beginRemoveNode(TTovTreeNode* node)
{
    m_changeTimer.stop();
    // Like the native tree, the selection moves on to a neighbour when its node goes.
    TTovTreeNode* selected = Selected();
    // The selection goes when the selected node is the removed node itself or any of its
    // descendants.
    m_selectionRemoved = selected && (selected == node || selected->HasAsParent(node));
    m_replacementSelection = nullptr;
    if (m_selectionRemoved) {
        // Order of preference is next sibling, then previous sibling, then parent: removing the
        // last of three children picks the second; removing an only child picks its parent;
        // removing a lone root leaves no replacement.
        m_replacementSelection = node->GetNextSibling();
        if (!m_replacementSelection)
            m_replacementSelection = node->GetPrevSibling();
        if (!m_replacementSelection)
            m_replacementSelection = node->Parent();
    }
    // A press that might still start a drag must not refer to a node that is going.
    if (m_dragNode && (m_dragNode == node || m_dragNode->HasAsParent(node)))
        m_dragNode = nullptr;
    // This is a counter rather than a flag, so each begin and its end raise and lower it by
    // exactly one.
    ++m_quietSelection;
    m_model->beginRemoveNode(node);
}

void TCustomTovTreeTreeView::endRemoveNode(TTovTreeNode*, int)
{
    m_model->endRemoveNode();
    --m_quietSelection;
    // When the selection survived, there is nothing to report.
    if (!std::exchange(m_selectionRemoved, false))
        return;
    // The view may have picked a neighbour on its own, quietly; the choice and its events are
    // the control's.
    ++m_quietSelection;
    selectionModel()->clearSelection();
    --m_quietSelection;
    if (TTovTreeNode* next = std::exchange(m_replacementSelection, nullptr)) {
        // If the neighbour really became selected, the method returns without reportChange; if the
        // view refused it, the current row is put back and a change to no node is reported, as it
        // is when there was no neighbour.
        selectionModel()->setCurrentIndex(indexOf(next), QItemSelectionModel::ClearAndSelect);
        if (Selected() == next)
            return;
        restoreCurrentAfterRefusal();
    }
    reportChange(nullptr);
}

void TCustomTovTreeTreeView::nodeDeleted(TTovTreeNode* node)
{
    node->SetItemId(0);
    node->SetItemState(0);
    // Every pointer the control keeps to this node is cleared before OnDeletion runs, so a handler
    // never reaches a stale hot, drag, drop or right-click node.
    if (m_changeNode == node) {
        m_changeTimer.stop();
        m_changeNode = nullptr;
    }
    if (m_dropTarget == node)
        m_dropTarget = nullptr;
    if (m_lastDropTarget == node)
        m_lastDropTarget = nullptr;
    if (m_rightClickNode == node)
        m_rightClickNode = nullptr;
    if (m_hotNode == node)
        m_hotNode = nullptr;
    if (m_dragNode == node)
        m_dragNode = nullptr;
    Delete(node);
}

void TCustomTovTreeTreeView::beginMoveNode(TTovTreeNode* node, TTovTreeNode* newParent, int destinationRow)
{
    // When the model announces no row move, m_moveInPlace makes endMoveNode skip the matching end
    // call.
    m_moveInPlace = !m_model->beginMoveNode(node, newParent, destinationRow);
}

void TCustomTovTreeTreeView::endMoveNode(TTovTreeNode*)
{
    if (!std::exchange(m_moveInPlace, false))
        m_model->endMoveNode();
}

void TCustomTovTreeTreeView::beginSortChildren(TTovTreeNode* parent)
{
    m_model->beginSortChildren(parent);
}

void TCustomTovTreeTreeView::endSortChildren(TTovTreeNode* parent)
{
    m_model->endSortChildren(parent);
}

void TCustomTovTreeTreeView::beginReset()
{
    m_changeTimer.stop();
    m_changeNode = nullptr;
    // A reset removes every node, so any selection counts as removed and no replacement is chosen.
    m_selectionRemoved = Selected() != nullptr;
    m_dropTarget = m_lastDropTarget = m_rightClickNode = m_hotNode = m_dragNode = nullptr;
    ++m_quietSelection;
    m_model->beginReset();
}

void TCustomTovTreeTreeView::endReset()
{
    m_model->endReset();
    --m_quietSelection;
    if (std::exchange(m_selectionRemoved, false))
        reportChange(nullptr);
}

void TCustomTovTreeTreeView::nodeChanged(TTovTreeNode* node)
{
    // Under the update lock the whole view is repainted when the lock goes.
    if (!locked())
        m_model->nodeChanged(node);
}

void TCustomTovTreeTreeView::updatesLocked(bool isLocked)
{
    // Unlocking schedules a new layout and a full repaint, which covers the node changes skipped
    // while locked.
    viewport()->setUpdatesEnabled(!isLocked);
    if (!isLocked) {
        scheduleDelayedItemsLayout();
        viewport()->update();
    }
}

// Display states

bool TCustomTovTreeTreeView::nodeState(const TTovTreeNode* node, TNodeState state) const
{
    switch (state) {
    case TNodeState::Expanded:
        return isExpanded(indexOf(node));
    case TNodeState::Selected:
        return selectionModel()->isSelected(indexOf(node));
    case TNodeState::Focused:
        return currentIndex() == indexOf(node);
    case TNodeState::DropTarget:
        return m_dropTarget == node;
    case TNodeState::Cut:
    case TNodeState::HasChildren:
        return (node->ItemState() & stateBit(state)) != 0;
    }
    return false;
}

void TCustomTovTreeTreeView::setNodeState(TTovTreeNode* node, TNodeState state, bool on)
{
    switch (state) {
    case TNodeState::Expanded:
        // Collapsing can hide the selected node, so keepSelectionShown is given the chance to move
        // it.
        setExpandedSilently(indexOf(node), on);
        if (!on)
            keepSelectionShown(node);
        return;
    case TNodeState::Selected:
        if (on)
            SetSelected(node);
        else if (Selected() == node)
            SetSelected(nullptr);
        return;
    case TNodeState::Focused:
        if (on)
            selectionModel()->setCurrentIndex(indexOf(node), QItemSelectionModel::NoUpdate);
        else if (currentIndex() == indexOf(node))
            selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        return;
    case TNodeState::DropTarget:
        if (on)
            SetDropTarget(node);
        else if (m_dropTarget == node)
            SetDropTarget(nullptr);
        return;
    case TNodeState::Cut:
    case TNodeState::HasChildren: {
        const std::uint32_t bits = node->ItemState();
        const std::uint32_t changed = on ? bits | stateBit(state) : bits & ~stateBit(state);
        // An unchanged bit returns early and costs no relayout or repaint.
        if (changed == bits)
            return;
        node->SetItemState(changed);
        // Under the lock the bit is stored only; unlocking relayouts and repaints everything.
        if (locked())
            return;
        // The view keeps whether a row has an expand button from its last layout.
        if (state == TNodeState::HasChildren)
            scheduleDelayedItemsLayout();
        updateRow(node);
        return;
    }
    }
}

bool TCustomTovTreeTreeView::isNodeVisible(const TTovTreeNode* node) const
{
    // A node counts as visible when every ancestor is expanded, even if it is scrolled out of
    // view.
    for (const TTovTreeNode* p = node->Parent(); p; p = p->Parent())
        if (!isExpanded(indexOf(p)))
            return false;
    return true;
}

TRect TCustomTovTreeTreeView::displayRect(const TTovTreeNode* node, bool textOnly) const
{
    if (!isNodeVisible(node))
        return {};
    const QModelIndex index = indexOf(node);
    const QRect row = visualRect(index);
    if (row.isEmpty())
        return {};
    const QRect r = textOnly ? captionRect(index) : QRect(0, row.top(), viewport()->width(), row.height());
    // QRect's right and bottom are inclusive, so one is added: left 10 and width 50 give right 59
    // in Qt and 60 here.
    return {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

QRect TCustomTovTreeTreeView::captionRect(const QModelIndex& index) const
{
    const QRect item = visualRect(index);
    // For an item at left 40 with a 16-pixel icon and no state image, the caption starts at 40 + 3
    // + 16 + 4 = 63 and is its text width plus 4 wide.
    int left = item.left() + 3;
    const TTovTreeNode* node = nodeOf(index);
    const int images = (m_images ? iconSize().width() : 0) + (node ? stateImageWidth(node) : 0);
    if (images > 0)
        left += images + 4;
    const int width = fontMetrics().horizontalAdvance(index.data().toString()) + 4;
    return {left, item.top(), width, item.height()};
}
