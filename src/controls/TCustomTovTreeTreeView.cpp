/*
 * The tree control's behaviour: a QTreeView that shows the node collection through
 * TovTreeItemModel. Every selection change goes through SelectionModel to allowSelection, which
 * asks CanChange and remembers a refusal so that one action asks about the same target only once.
 * Accepted changes reach selectionChanged, which applies auto-expand and reports through
 * reportChange, either at once or after a single-shot timer when ChangeDelay is positive. Expands
 * and collapses made in the view come back through userExpanded, which may undo them with
 * setExpandedSilently. The counters m_programExpand, m_quietSelection and m_changeEventsSuspended
 * keep the control's own changes from raising events again.
 */
#include "controls/TCustomTovTreeTreeView.h"

#include "controls/ApplicationError.h"
#include "controls/TImageList.h"
#include "controls/TovTreeItemModel.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QStyledItemDelegate>

#include <memory>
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
    // A refused change is dropped whole: the base select never runs, so neither the selection nor
    // its signals change.
    void select(const QItemSelection& selection, SelectionFlags command) override
    {
        if (m_control.allowSelection(selection, command))
            QItemSelectionModel::select(selection, command);
    }

private:
    TCustomTovTreeTreeView& m_control;
};

// The caption editor's keys pass through the control's key events first, which may swallow or
// replace them; an error raised there is reported and the edit goes on.
class TCustomTovTreeTreeView::EditorKeys : public QStyledItemDelegate
{
public:
    explicit EditorKeys(TCustomTovTreeTreeView& control) : QStyledItemDelegate(&control), m_control(control)
    {
    }

protected:
    bool eventFilter(QObject* editor, QEvent* event) override
    {
        const bool pressed = event->type() == QEvent::KeyPress;
        // The replacement event sent below passes through this filter again; m_forwarding lets it
        // reach the base filter without running the handlers a second time.
        if (m_forwarding || (!pressed && event->type() != QEvent::KeyRelease))
            return QStyledItemDelegate::eventFilter(editor, event);
        auto* key = static_cast<QKeyEvent*>(event);
        QKeyEvent* replaced = nullptr;
        try {
            // False means a handler swallowed the key; returning true eats the event so the editor
            // never sees it.
            if (!m_control.keyThroughHandlers(key, pressed, &replaced))
                return true;
        } catch (const std::exception& error) {
            ReportApplicationError(error);
            // An error from a handler also swallows the key after it has been reported.
            return true;
        }
        if (!replaced)
            return QStyledItemDelegate::eventFilter(editor, event);
        // keyThroughHandlers allocates the replacement and hands it over; it is freed when this
        // scope ends.
        const std::unique_ptr<QKeyEvent> own(replaced);
        m_forwarding = true;
        // When the delegate's own filter does not consume the replacement, it goes straight to the
        // editor; the original event is swallowed in either case.
        if (!QStyledItemDelegate::eventFilter(editor, replaced))
            QCoreApplication::sendEvent(editor, replaced);
        m_forwarding = false;
        return true;
    }

private:
    TCustomTovTreeTreeView& m_control;
    bool m_forwarding = false;
};

TCustomTovTreeTreeView::TCustomTovTreeTreeView(QWidget* parent)
    : QTreeView(parent), m_items(std::make_unique<TTovTreeNodes>(this))
{
    m_model = new TovTreeItemModel(*this, *m_items);
    setModel(m_model);
    // Set after setModel, so the view's default selection model is replaced by one over the same
    // model.
    setSelectionModel(new SelectionModel(m_model, *this));
    setItemDelegate(new EditorKeys(*this));
    header()->hide();
    setUniformRowHeights(true);
    setAnimated(false);
    // With single selection, Selected can read the first range alone.
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(false);
    setExpandsOnDoubleClick(true);
    setTextElideMode(Qt::ElideRight);
    setFocusPolicy(Qt::StrongFocus);
    resize(121, 97);
    // m_readOnly is still false here, so editing starts by clicking the selected item or by the
    // edit key.
    applyEditTriggers();
    // Single-shot, so a run of changes within the delay ends in one report.
    m_changeTimer.setSingleShot(true);
    // The events run the program's handlers, whose errors go to the general error report.
    connect(&m_changeTimer, &QTimer::timeout, this, ReportErrors([this] { changeTimerFired(); }));
    connect(this, &QTreeView::expanded, this,
            ReportErrors([this](const QModelIndex& index) { userExpanded(index, true); }));
    connect(this, &QTreeView::collapsed, this,
            ReportErrors([this](const QModelIndex& index) { userExpanded(index, false); }));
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
    // While a context menu raised by a right-click is up, the right-clicked node takes the place
    // of the real selection.
    if (m_rightClickSelect && m_rightClickNode)
        return m_rightClickNode;
    const QItemSelection selection = selectionModel()->selection();
    return selection.isEmpty() ? nullptr : nodeOf(selection.first().topLeft());
}

void TCustomTovTreeTreeView::SetSelected(TTovTreeNode* node)
{
    if (!node) {
        // This goes through allowSelection; when the clear is refused, the current index is left
        // alone so the focus stays on the node that is still selected.
        selectionModel()->select(QItemSelection(), QItemSelectionModel::Clear);
        if (!m_changeRefused)
            selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        m_changeRefused = false;
        return;
    }
    showAncestors(node);
    const QModelIndex index = indexOf(node);
    // ClearAndSelect passes through allowSelection; on a refusal the current index has moved but
    // the selection has not, and restoreCurrentAfterRefusal puts the current index back.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    restoreCurrentAfterRefusal();
    // The view scrolls only when the change was accepted.
    if (Selected() == node)
        scrollTo(index);
}

bool TCustomTovTreeTreeView::allowSelection(const QItemSelection& selection,
                                            QItemSelectionModel::SelectionFlags command)
{
    // The target is the node the command would leave selected. Example: Select on row B gives B;
    // Deselect of a range that contains the current node gives none; Clear alone gives none.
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
    // A command that leaves the selection as it is, such as clicking the selected node, is allowed
    // without raising OnChanging.
    if (target == current)
        return true;
    // Asking again about the target just refused returns false without calling the handler.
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
    // Only acts after a refusal; clearing the flag here ends that user action.
    if (!std::exchange(m_changeRefused, false))
        return;
    // Without scrolling to it: the view would open the branches above a selection that a
    // collapse has just hidden.
    const bool scrolls = hasAutoScroll();
    setAutoScroll(false);
    selectionModel()->setCurrentIndex(indexOf(Selected()), QItemSelectionModel::NoUpdate);
    setAutoScroll(scrolls);
}

void TCustomTovTreeTreeView::selectionChanged(const QItemSelection& selected,
                                              const QItemSelection& deselected)
{
    QTreeView::selectionChanged(selected, deselected);
    // Quiet changes neither auto-expand nor report.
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
    // Each new change restarts the timer, and only the latest node is reported. Example: delay
    // 300, A and then B selected within 300 ms gives one Change(B).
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
    // The pending node is cleared as it is reported, so no stale pointer stays behind.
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
    // Nothing happens when the state already matches, so no relayout and no signals.
    if (isExpanded(index) == expand)
        return;
    // A full relayout later is cheaper than laying out per node when many change at once.
    scheduleDelayedItemsLayout();
    // While the counter is above zero, userExpanded ignores the expanded and collapsed signals
    // these calls emit; being a counter, it survives nested calls.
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
    // A node without children is never expanded, whatever asked the view to.
    if (expand && node && !node->HasChildren()) {
        setExpandedSilently(index, false);
        return;
    }
    // The view has already changed the item; a refusal puts it back before anything is drawn.
    if (expand ? !CanExpand(node) : !CanCollapse(node)) {
        setExpandedSilently(index, !expand);
        return;
    }
    if (expand) {
        Expand(node);
    } else {
        Collapse(node);
        // Runs only after an accepted collapse, once the handlers have seen it.
        keepSelectionShown(node);
    }
}

void TCustomTovTreeTreeView::keepSelectionShown(TTovTreeNode* collapsed)
{
    // As in the native tree, a selection hidden by a collapse moves up to the collapsed node;
    // a move keeps the selection where it is, hidden or not.
    if (m_changeEventsSuspended > 0)
        return;
    TTovTreeNode* selected = Selected();
    if (selected && selected != collapsed && selected->HasAsParent(collapsed))
        SetSelected(collapsed);
}

void TCustomTovTreeTreeView::showAncestors(const TTovTreeNode* node)
{
    // Starts at the parent, so the node itself is not expanded; each ancestor up to the root is
    // opened without events.
    for (const TTovTreeNode* p = node ? node->Parent() : nullptr; p; p = p->Parent())
        setExpandedSilently(indexOf(p), true);
}

void TCustomTovTreeTreeView::FullExpand()
{
    // Each top-level node, reached through its siblings, is expanded with its whole branch.
    for (TTovTreeNode* root = m_items->GetFirstNode(); root; root = root->GetNextSibling())
        root->Expand(true);
}

// Drop target and rows

TTovTreeNode* TCustomTovTreeTreeView::DropTarget() const
{
    // m_lastDropTarget is kept while none is highlighted.
    return m_dropTarget ? m_dropTarget : m_lastDropTarget;
}

void TCustomTovTreeTreeView::SetDropTarget(TTovTreeNode* node)
{
    if (node == m_dropTarget)
        return;
    // Both the old and the new row are repainted so that the highlight moves.
    updateRow(m_dropTarget);
    m_dropTarget = node;
    updateRow(m_dropTarget);
    viewport()->update();
}

void TCustomTovTreeTreeView::forgetDropTarget(TTovTreeNode* node)
{
    // Called as a node goes, so neither pointer outlives it.
    if (m_lastDropTarget == node)
        m_lastDropTarget = nullptr;
    if (m_dropTarget == node)
        SetDropTarget(nullptr);
}

void TCustomTovTreeTreeView::updateRow(const TTovTreeNode* node)
{
    // Rows are not repainted while the collection holds an update lock.
    if (node && !locked())
        update(indexOf(node));
}

TTovTreeNode* TCustomTovTreeTreeView::GetNodeAt(int x, int y) const
{
    // Points outside the viewport give no node.
    if (x < 0 || y < 0 || x >= viewport()->width() || y >= viewport()->height())
        return nullptr;
    // The whole width of the row counts, indent and space right of the caption included.
    const int left = header()->sectionViewportPosition(0);
    // x is clamped into the column's span, so the indent and the empty space right of the caption
    // hit the row. Example: left 0, section 200, x 350 gives 199. max(1, …) keeps right no less
    // than left when the section has no width.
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
    // Sorts through CustomSort with no comparer and data 0.
    return CustomSort(nullptr, 0);
}

bool TCustomTovTreeTreeView::CustomSort(const TTVCompare& compare, std::intptr_t data)
{
    m_items->SortTree(compare, data);
    // The result is always true.
    return true;
}

int TCustomTovTreeTreeView::compareNodes(TTovTreeNode* node1, TTovTreeNode* node2, std::intptr_t data)
{
    // With no OnCompare handler the result stays 0, so the two nodes compare as equal.
    int result = 0;
    if (OnCompare)
        OnCompare(this, node1, node2, data, result);
    return result;
}

// Properties

void TCustomTovTreeTreeView::SetBorderStyle(TBorderStyle style)
{
    m_borderStyle = style;
    // Only bsSingle draws a frame; bsNone draws none.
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
    // The hot node is forgotten on every toggle, so no stale highlight stays.
    m_hotNode = nullptr;
    viewport()->update();
}

void TCustomTovTreeTreeView::SetImages(TImageList* images)
{
    // Connections from the previous list to the viewport are dropped, so its changes no longer
    // repaint this control.
    if (m_images)
        disconnect(m_images, nullptr, viewport(), nullptr);
    m_images = images;
    if (images) {
        // The icon size follows the list's image size.
        setIconSize(QSize(images->Width(), images->Height()));
        connect(images, &TImageList::changed, viewport(), qOverload<>(&QWidget::update));
        connect(images, &QObject::destroyed, viewport(), qOverload<>(&QWidget::update));
    }
    // Rows are laid out again for the new images, and the viewport is repainted.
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
    // Read-only disables every edit trigger; otherwise editing starts by clicking the selected
    // item or by the edit key.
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
    // Setting a type sorts at once, except stNone and stData with no OnCompare handler, which
    // leave the order as it is.
    if (type == stText || type == stBoth || (type == stData && OnCompare))
        AlphaSort();
}

void TCustomTovTreeTreeView::SetStateImages(TImageList* images)
{
    if (m_stateImages)
        disconnect(m_stateImages, nullptr, viewport(), nullptr);
    m_stateImages = images;
    if (images) {
        connect(images, &TImageList::changed, viewport(), qOverload<>(&QWidget::update));
        connect(images, &QObject::destroyed, viewport(), qOverload<>(&QWidget::update));
    }
    scheduleDelayedItemsLayout();
    viewport()->update();
}

int TCustomTovTreeTreeView::imageIndexFor(TTovTreeNode* node, bool selected)
{
    if (selected) {
        // The handler may set the node's SelectedIndex before it is read; the same holds for
        // ImageIndex below.
        GetSelectedIndex(node);
        return node->SelectedIndex();
    }
    GetImageIndex(node);
    return node->ImageIndex();
}

int TCustomTovTreeTreeView::stateImageWidth(const TTovTreeNode* node) const
{
    // Zero when there is no list, the StateIndex is negative, or the list has no image at that
    // index.
    if (!m_stateImages || node->StateIndex() < 0 || m_stateImages->Image(node->StateIndex()).isNull())
        return 0;
    return m_stateImages->Width();
}
