#include "controls/TCustomTovTreeTreeView.h"

#include "controls/TImageList.h"
#include "controls/TovTreeItemModel.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>

#include <utility>

namespace {

// A node's ItemId holds the state bits that belong to the item rather than to the view.
constexpr std::uintptr_t kItemShown = 1;
constexpr std::uintptr_t kItemHasChildren = 2;
constexpr std::uintptr_t kItemCut = 4;

std::uintptr_t stateBit(TNodeState state)
{
    return state == TNodeState::HasChildren ? kItemHasChildren : kItemCut;
}

} // namespace

// Every selection change, the user's and the program's, passes here first, so that OnChanging
// can keep the old selection.
class TCustomTovTreeTreeView::SelectionModel : public QItemSelectionModel
{
public:
    SelectionModel(QAbstractItemModel* model, TCustomTovTreeTreeView& control)
        : QItemSelectionModel(model, &control), m_control(control)
    {
    }

    using QItemSelectionModel::select;
    void select(const QItemSelection& selection, SelectionFlags command) override
    {
        if (m_control.allowSelection(selection, command))
            QItemSelectionModel::select(selection, command);
    }

private:
    TCustomTovTreeTreeView& m_control;
};

TCustomTovTreeTreeView::TCustomTovTreeTreeView(QWidget* parent)
    : QTreeView(parent), m_items(std::make_unique<TTovTreeNodes>(this))
{
    m_model = new TovTreeItemModel(*this, *m_items);
    setModel(m_model);
    setSelectionModel(new SelectionModel(m_model, *this));
    header()->hide();
    setUniformRowHeights(true);
    setAnimated(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(false);
    setExpandsOnDoubleClick(true);
    setTextElideMode(Qt::ElideRight);
    setFocusPolicy(Qt::StrongFocus);
    resize(121, 97);
    applyEditTriggers();
    m_changeTimer.setSingleShot(true);
    connect(&m_changeTimer, &QTimer::timeout, this, &TCustomTovTreeTreeView::changeTimerFired);
    connect(this, &QTreeView::expanded, this,
            [this](const QModelIndex& index) { userExpanded(index, true); });
    connect(this, &QTreeView::collapsed, this,
            [this](const QModelIndex& index) { userExpanded(index, false); });
}

TCustomTovTreeTreeView::~TCustomTovTreeTreeView()
{
    m_changeTimer.stop();
    // The nodes go before the view and its model; their deletion events still reach the
    // handlers, but a control on its way out reports no selection change.
    ++m_changeEventsSuspended;
    m_items->Clear();
    delete m_dragImage;
}

std::unique_ptr<TTovTreeNode> TCustomTovTreeTreeView::CreateNode(TTovTreeNodes& owner)
{
    return TreeControl::CreateNode(owner);
}

QModelIndex TCustomTovTreeTreeView::indexOf(const TTovTreeNode* node) const
{
    return m_model->indexOf(node);
}

TTovTreeNode* TCustomTovTreeTreeView::nodeOf(const QModelIndex& index)
{
    return TovTreeItemModel::nodeOf(index);
}

// Selection

TTovTreeNode* TCustomTovTreeTreeView::Selected() const
{
    if (m_rightClickSelect && m_rightClickNode)
        return m_rightClickNode;
    const QItemSelection selection = selectionModel()->selection();
    return selection.isEmpty() ? nullptr : nodeOf(selection.first().topLeft());
}

void TCustomTovTreeTreeView::SetSelected(TTovTreeNode* node)
{
    if (!node) {
        selectionModel()->select(QItemSelection(), QItemSelectionModel::Clear);
        if (!m_changeRefused)
            selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        m_changeRefused = false;
        return;
    }
    showAncestors(node);
    const QModelIndex index = indexOf(node);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    restoreCurrentAfterRefusal();
    if (Selected() == node)
        scrollTo(index);
}

bool TCustomTovTreeTreeView::allowSelection(const QItemSelection& selection,
                                            QItemSelectionModel::SelectionFlags command)
{
    if (m_quietSelection > 0)
        return true;
    TTovTreeNode* current = Selected();
    TTovTreeNode* target = current;
    if (command & QItemSelectionModel::Clear)
        target = nullptr;
    if ((command & (QItemSelectionModel::Select | QItemSelectionModel::Toggle)) && !selection.isEmpty())
        target = nodeOf(selection.first().topLeft());
    else if ((command & QItemSelectionModel::Deselect) && current && selection.contains(indexOf(current)))
        target = nullptr;
    if (target == current)
        return true;
    if (m_changeRefused && target == m_refusedTarget)
        return false;
    if (CanChange(target))
        return true;
    m_changeRefused = true;
    m_refusedTarget = target;
    return false;
}

QItemSelectionModel::SelectionFlags TCustomTovTreeTreeView::selectionCommand(const QModelIndex& index,
                                                                             const QEvent* event) const
{
    // A press beside the rows keeps the selection, and nothing deselects the selected node.
    const QItemSelectionModel::SelectionFlags command = QTreeView::selectionCommand(index, event);
    if (!index.isValid() || (command & QItemSelectionModel::Deselect))
        return QItemSelectionModel::NoUpdate;
    return command;
}

void TCustomTovTreeTreeView::restoreCurrentAfterRefusal()
{
    // A refused change keeps the focus where the selection is.
    m_refusedTarget = nullptr;
    if (!std::exchange(m_changeRefused, false))
        return;
    selectionModel()->setCurrentIndex(indexOf(Selected()), QItemSelectionModel::NoUpdate);
}

void TCustomTovTreeTreeView::selectionChanged(const QItemSelection& selected,
                                              const QItemSelection& deselected)
{
    QTreeView::selectionChanged(selected, deselected);
    if (m_quietSelection > 0)
        return;
    TTovTreeNode* node = Selected();
    if (node && m_autoExpand)
        applyAutoExpand(node);
    reportChange(node);
}

void TCustomTovTreeTreeView::reportChange(TTovTreeNode* node)
{
    if (m_changeEventsSuspended > 0)
        return;
    if (m_changeDelay > 0) {
        m_changeTimer.stop();
        m_changeNode = node;
        m_changeTimer.start(m_changeDelay);
        return;
    }
    Change(node);
}

void TCustomTovTreeTreeView::changeTimerFired()
{
    Change(std::exchange(m_changeNode, nullptr));
}

void TCustomTovTreeTreeView::applyAutoExpand(TTovTreeNode* node)
{
    // Single-expand style: the selected branch opens, every other branch closes.
    for (TTovTreeNode* other = m_items->GetFirstNode(); other; other = other->GetNext())
        if (other != node && !node->HasAsParent(other) && other->Expanded())
            other->Collapse(false);
    node->Expand(false);
}

// Expanding

void TCustomTovTreeTreeView::setExpandedSilently(const QModelIndex& index, bool expand)
{
    if (isExpanded(index) == expand)
        return;
    // A full relayout later is cheaper than laying out per node when many change at once.
    scheduleDelayedItemsLayout();
    ++m_programExpand;
    if (expand)
        QTreeView::expand(index);
    else
        QTreeView::collapse(index);
    --m_programExpand;
}

void TCustomTovTreeTreeView::userExpanded(const QModelIndex& index, bool expand)
{
    if (m_programExpand > 0)
        return;
    TTovTreeNode* node = nodeOf(index);
    // The view has already changed the item; a refusal puts it back before anything is drawn.
    if (expand ? !CanExpand(node) : !CanCollapse(node)) {
        setExpandedSilently(index, !expand);
        return;
    }
    if (expand)
        Expand(node);
    else
        Collapse(node);
}

void TCustomTovTreeTreeView::showAncestors(const TTovTreeNode* node)
{
    for (const TTovTreeNode* p = node ? node->Parent() : nullptr; p; p = p->Parent())
        setExpandedSilently(indexOf(p), true);
}

void TCustomTovTreeTreeView::FullExpand()
{
    for (TTovTreeNode* root = m_items->GetFirstNode(); root; root = root->GetNextSibling())
        root->Expand(true);
}

// Drop target and rows

TTovTreeNode* TCustomTovTreeTreeView::DropTarget() const
{
    return m_dropTarget ? m_dropTarget : m_lastDropTarget;
}

void TCustomTovTreeTreeView::SetDropTarget(TTovTreeNode* node)
{
    if (node == m_dropTarget)
        return;
    updateRow(m_dropTarget);
    m_dropTarget = node;
    updateRow(m_dropTarget);
    viewport()->update();
}

void TCustomTovTreeTreeView::forgetDropTarget(TTovTreeNode* node)
{
    if (m_lastDropTarget == node)
        m_lastDropTarget = nullptr;
    if (m_dropTarget == node)
        SetDropTarget(nullptr);
}

void TCustomTovTreeTreeView::updateRow(const TTovTreeNode* node)
{
    if (node && !locked())
        update(indexOf(node));
}

TTovTreeNode* TCustomTovTreeTreeView::GetNodeAt(int x, int y) const
{
    if (x < 0 || y < 0 || x >= viewport()->width() || y >= viewport()->height())
        return nullptr;
    // The whole width of the row counts, indent and space right of the caption included.
    const int left = header()->sectionViewportPosition(0);
    const int right = left + std::max(1, header()->sectionSize(0)) - 1;
    return nodeOf(indexAt(QPoint(std::clamp(x, left, right), y)));
}

TTovTreeNode* TCustomTovTreeTreeView::TopItem() const
{
    return GetNodeAt(0, 0);
}

void TCustomTovTreeTreeView::SetTopItem(TTovTreeNode* node)
{
    if (!node)
        return;
    showAncestors(node);
    scrollTo(indexOf(node), QAbstractItemView::PositionAtTop);
}

bool TCustomTovTreeTreeView::AlphaSort()
{
    return CustomSort(nullptr, 0);
}

bool TCustomTovTreeTreeView::CustomSort(const TTVCompare& compare, std::intptr_t data)
{
    m_items->SortTree(compare, data);
    return true;
}

int TCustomTovTreeTreeView::compareNodes(TTovTreeNode* node1, TTovTreeNode* node2, std::intptr_t data)
{
    int result = 0;
    if (OnCompare)
        OnCompare(this, node1, node2, data, result);
    return result;
}

// Properties

void TCustomTovTreeTreeView::SetBorderStyle(TBorderStyle style)
{
    m_borderStyle = style;
    setFrameShape(style == bsSingle ? QFrame::StyledPanel : QFrame::NoFrame);
}

QColor TCustomTovTreeTreeView::Color() const
{
    return palette().color(QPalette::Base);
}

void TCustomTovTreeTreeView::SetColor(const QColor& color)
{
    QPalette p = palette();
    p.setColor(QPalette::Base, color);
    setPalette(p);
}

void TCustomTovTreeTreeView::SetHideSelection(bool on)
{
    m_hideSelection = on;
    viewport()->update();
}

void TCustomTovTreeTreeView::SetHotTrack(bool on)
{
    m_hotTrack = on;
    setMouseTracking(on);
    viewport()->setMouseTracking(on);
    m_hotNode = nullptr;
    viewport()->update();
}

void TCustomTovTreeTreeView::SetImages(TImageList* images)
{
    if (m_images)
        disconnect(m_images, nullptr, this, nullptr);
    m_images = images;
    if (images) {
        setIconSize(QSize(images->Width(), images->Height()));
        connect(images, &TImageList::changed, viewport(), qOverload<>(&QWidget::update));
        connect(images, &QObject::destroyed, viewport(), qOverload<>(&QWidget::update));
    }
    scheduleDelayedItemsLayout();
    viewport()->update();
}

void TCustomTovTreeTreeView::SetReadOnly(bool on)
{
    m_readOnly = on;
    applyEditTriggers();
}

void TCustomTovTreeTreeView::applyEditTriggers()
{
    setEditTriggers(m_readOnly ? QAbstractItemView::NoEditTriggers
                               : QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
}

void TCustomTovTreeTreeView::SetRowSelect(bool on)
{
    m_rowSelect = on;
    viewport()->update();
}

void TCustomTovTreeTreeView::SetShowButtons(bool on)
{
    m_showButtons = on;
    viewport()->update();
}

void TCustomTovTreeTreeView::SetShowLines(bool on)
{
    m_showLines = on;
    viewport()->update();
}

void TCustomTovTreeTreeView::SetSortType(TSortType type)
{
    m_sortType = type;
    if (type == stText || type == stBoth || (type == stData && OnCompare))
        AlphaSort();
}

int TCustomTovTreeTreeView::imageIndexFor(TTovTreeNode* node, bool selected)
{
    if (selected) {
        if (OnGetSelectedIndex)
            OnGetSelectedIndex(this, node);
        return node->SelectedIndex();
    }
    if (OnGetImageIndex)
        OnGetImageIndex(this, node);
    return node->ImageIndex();
}

// Event dispatchers

bool TCustomTovTreeTreeView::CanEdit(TTovTreeNode* node)
{
    bool allow = true;
    if (OnEditing)
        OnEditing(this, node, allow);
    return allow;
}

bool TCustomTovTreeTreeView::CanChange(TTovTreeNode* node)
{
    bool allow = true;
    if (OnChanging && m_changeEventsSuspended == 0)
        OnChanging(this, node, allow);
    return allow;
}

bool TCustomTovTreeTreeView::CanCollapse(TTovTreeNode* node)
{
    bool allow = true;
    if (OnCollapsing)
        OnCollapsing(this, node, allow);
    return allow;
}

bool TCustomTovTreeTreeView::CanExpand(TTovTreeNode* node)
{
    bool allow = true;
    if (OnExpanding)
        OnExpanding(this, node, allow);
    return allow;
}

void TCustomTovTreeTreeView::Change(TTovTreeNode* node)
{
    if (OnChange && m_changeEventsSuspended == 0)
        OnChange(this, node);
}

void TCustomTovTreeTreeView::Collapse(TTovTreeNode* node)
{
    if (OnCollapsed)
        OnCollapsed(this, node);
}

void TCustomTovTreeTreeView::Delete(TTovTreeNode* node)
{
    if (OnDeletion)
        OnDeletion(this, node);
}

void TCustomTovTreeTreeView::DoEndDrag(QWidget* target, int x, int y)
{
    if (OnEndDrag)
        OnEndDrag(this, target, x, y);
}

void TCustomTovTreeTreeView::DoStartDrag()
{
    if (OnStartDrag)
        OnStartDrag(this);
}

void TCustomTovTreeTreeView::Edit(TTovTreeNode* node, std::string& text)
{
    if (OnEdited)
        OnEdited(this, node, text);
}

void TCustomTovTreeTreeView::Expand(TTovTreeNode* node)
{
    if (OnExpanded)
        OnExpanded(this, node);
}

void TCustomTovTreeTreeView::Click()
{
    if (OnClick)
        OnClick(this);
}

void TCustomTovTreeTreeView::DblClick()
{
    if (OnDblClick)
        OnDblClick(this);
}

void TCustomTovTreeTreeView::editedText(TTovTreeNode* node, std::string text)
{
    Edit(node, text);
    node->SetText(std::move(text));
}

// The collection's notifications

void TCustomTovTreeTreeView::beginInsertNode(TTovTreeNode* parent, int row)
{
    m_changeTimer.stop();
    m_model->beginInsertNode(parent, row);
}

void TCustomTovTreeTreeView::endInsertNode(TTovTreeNode* node)
{
    node->SetItemId(kItemShown);
    m_model->endInsertNode();
}

void TCustomTovTreeTreeView::beginRemoveNode(TTovTreeNode* node)
{
    m_changeTimer.stop();
    // Like the native tree, the selection moves on to a neighbour when its node goes.
    TTovTreeNode* selected = Selected();
    m_selectionRemoved = selected && (selected == node || selected->HasAsParent(node));
    m_replacementSelection = nullptr;
    if (m_selectionRemoved) {
        m_replacementSelection = node->GetNextSibling();
        if (!m_replacementSelection)
            m_replacementSelection = node->GetPrevSibling();
        if (!m_replacementSelection)
            m_replacementSelection = node->Parent();
    }
    if (m_dragNode && (m_dragNode == node || m_dragNode->HasAsParent(node)))
        m_dragNode = nullptr;
    ++m_quietSelection;
    m_model->beginRemoveNode(node);
}

void TCustomTovTreeTreeView::endRemoveNode(TTovTreeNode*, int)
{
    m_model->endRemoveNode();
    --m_quietSelection;
    if (!std::exchange(m_selectionRemoved, false))
        return;
    // The view may have picked a neighbour on its own, quietly; the choice and its events are
    // the control's.
    ++m_quietSelection;
    selectionModel()->clearSelection();
    --m_quietSelection;
    if (TTovTreeNode* next = std::exchange(m_replacementSelection, nullptr)) {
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
        return (node->ItemId() & stateBit(state)) != 0;
    }
    return false;
}

void TCustomTovTreeTreeView::setNodeState(TTovTreeNode* node, TNodeState state, bool on)
{
    switch (state) {
    case TNodeState::Expanded:
        setExpandedSilently(indexOf(node), on);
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
        const std::uintptr_t bits = node->ItemId();
        const std::uintptr_t changed = on ? bits | stateBit(state) : bits & ~stateBit(state);
        if (changed == bits)
            return;
        node->SetItemId(changed);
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
    return {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

QRect TCustomTovTreeTreeView::captionRect(const QModelIndex& index) const
{
    const QRect item = visualRect(index);
    int left = item.left() + 3;
    if (m_images)
        left += iconSize().width() + 4;
    const int width = fontMetrics().horizontalAdvance(index.data().toString()) + 4;
    return {left, item.top(), width, item.height()};
}
