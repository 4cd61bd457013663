#include "controls/TCustomTovTreeTreeView.h"

#include "controls/TImageList.h"
#include "controls/TovTreeItemModel.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>

#include <utility>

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
    if (expand) {
        Expand(node);
    } else {
        Collapse(node);
        keepSelectionShown(node);
    }
}

void TCustomTovTreeTreeView::keepSelectionShown(TTovTreeNode* collapsed)
{
    // As in the native tree, a selection hidden by a collapse moves up to the collapsed node.
    TTovTreeNode* selected = Selected();
    if (selected && selected != collapsed && selected->HasAsParent(collapsed))
        SetSelected(collapsed);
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
