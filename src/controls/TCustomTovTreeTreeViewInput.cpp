#include "controls/QtText.h"
#include "controls/TCustomTovTreeTreeView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QToolTip>

#include <memory>

namespace {

// The native tree's tooltip buffer: a caption this long shows only its first characters.
constexpr std::size_t kLongCaptionBytes = 80;
constexpr int kLongCaptionShown = 79;

// Where the pointer holds the dragged row's picture.
const QPoint kDragHotSpot(2, 2);

} // namespace

// Mouse: a press selects; with DragMode automatic, moving far enough with the button down drags
// the category instead of dragging out a selection; every left click raises OnClick once.

namespace {

QPoint clientPos(const QMouseEvent* event)
{
    return event->position().toPoint();
}

} // namespace

void TCustomTovTreeTreeView::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = clientPos(event);
    if (event->button() == Qt::RightButton) {
        // The native tree does not select on a right click; the context menu follows.
        event->accept();
        if (OnMouseDown)
            OnMouseDown(this, event->button(), event->modifiers(), pos.x(), pos.y());
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QTreeView::mousePressEvent(event);
        if (OnMouseDown)
            OnMouseDown(this, event->button(), event->modifiers(), pos.x(), pos.y());
        return;
    }
    m_dragCancelled = false;
    m_pressed = true;
    m_dragging = false;
    m_pressPos = event->position().toPoint();
    m_dragNode = GetNodeAt(m_pressPos.x(), m_pressPos.y());
    // A press on an expand button only opens or closes the branch; it drags nothing.
    if (m_dragNode && m_showButtons && m_dragNode->HasChildren() && (m_dragNode->Parent() || ShowRoot())) {
        const int left = visualRect(indexOf(m_dragNode)).left();
        if (m_pressPos.x() < left && m_pressPos.x() >= left - indentation())
            m_dragNode = nullptr;
    }
    QTreeView::mousePressEvent(event);
    restoreCurrentAfterRefusal();
    setFocus(Qt::MouseFocusReason);
    if (OnMouseDown)
        OnMouseDown(this, event->button(), event->modifiers(), pos.x(), pos.y());
}

void TCustomTovTreeTreeView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = clientPos(event);
    if (OnMouseMove)
        OnMouseMove(this, event->modifiers(), pos.x(), pos.y());
    if (m_hotTrack) {
        TTovTreeNode* hot = GetNodeAt(pos.x(), pos.y());
        if (hot != m_hotNode) {
            updateRow(m_hotNode);
            m_hotNode = hot;
            updateRow(m_hotNode);
        }
    }
    if (!(event->buttons() & Qt::LeftButton) || !m_pressed) {
        QTreeView::mouseMoveEvent(event);
        return;
    }
    // The button is held: either a drag or nothing, never a selection following the pointer.
    if (!m_dragging && m_dragMode == dmAutomatic && m_dragNode &&
        (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance())
        beginDrag(pos);
    if (m_dragging)
        dragMoved(pos);
    event->accept();
}

void TCustomTovTreeTreeView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint pos = clientPos(event);
    if (event->button() != Qt::LeftButton) {
        if (event->button() != Qt::RightButton)
            QTreeView::mouseReleaseEvent(event);
        if (OnMouseUp)
            OnMouseUp(this, event->button(), event->modifiers(), pos.x(), pos.y());
        return;
    }
    const bool wasPressed = std::exchange(m_pressed, false);
    if (m_dragging || std::exchange(m_dragCancelled, false)) {
        if (m_dragging)
            endDrag(pos);
        // The release that ends or follows a drag is no click and starts no caption edit.
        QMouseEvent outside(event->type(), QPointF(-1, -1), event->globalPosition(), event->button(),
                            event->buttons(), event->modifiers());
        QTreeView::mouseReleaseEvent(&outside);
        m_dragNode = nullptr;
        return;
    }
    m_dragNode = nullptr;
    QTreeView::mouseReleaseEvent(event);
    if (wasPressed)
        Click();
    if (OnMouseUp)
        OnMouseUp(this, event->button(), event->modifiers(), pos.x(), pos.y());
}

void TCustomTovTreeTreeView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    m_pressed = true;
    m_dragging = false;
    m_pressPos = event->position().toPoint();
    m_dragNode = GetNodeAt(m_pressPos.x(), m_pressPos.y());
    QTreeView::mouseDoubleClickEvent(event);
    restoreCurrentAfterRefusal();
    DblClick();
}

// Keys: OnKeyDown, then OnKeyPress for a key that types text, may swallow or change the key
// before the view handles it; OnKeyUp the same for its release.

bool TCustomTovTreeTreeView::keyThroughHandlers(QKeyEvent* event, bool pressed, QKeyEvent** replaced)
{
    *replaced = nullptr;
    int key = event->key();
    if (!(pressed ? KeyDown(key, event->modifiers()) : KeyUp(key, event->modifiers())))
        return false;
    QString text = event->text();
    if (pressed && !text.isEmpty()) {
        std::string typed = fromQString(text);
        if (!KeyPress(typed))
            return false;
        text = toQString(typed);
    }
    if (key != event->key() || text != event->text())
        *replaced = new QKeyEvent(event->type(), key, event->modifiers(), text, event->isAutoRepeat(),
                                  static_cast<quint16>(event->count()));
    return true;
}

void TCustomTovTreeTreeView::keyPressEvent(QKeyEvent* event)
{
    if (m_dragging && event->key() == Qt::Key_Escape) {
        cancelDrag();
        event->accept();
        return;
    }
    QKeyEvent* replaced = nullptr;
    if (!keyThroughHandlers(event, true, &replaced)) {
        event->accept();
        return;
    }
    const std::unique_ptr<QKeyEvent> own(replaced);
    QTreeView::keyPressEvent(replaced ? replaced : event);
    restoreCurrentAfterRefusal();
}

void TCustomTovTreeTreeView::keyReleaseEvent(QKeyEvent* event)
{
    QKeyEvent* replaced = nullptr;
    if (!keyThroughHandlers(event, false, &replaced)) {
        event->accept();
        return;
    }
    const std::unique_ptr<QKeyEvent> own(replaced);
    QTreeView::keyReleaseEvent(replaced ? replaced : event);
}

// Focus: OnEnter and OnExit follow the focus within the window, not a popup or another window.

void TCustomTovTreeTreeView::focusInEvent(QFocusEvent* event)
{
    QTreeView::focusInEvent(event);
    if (OnEnter && event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        OnEnter(this);
}

void TCustomTovTreeTreeView::focusOutEvent(QFocusEvent* event)
{
    QTreeView::focusOutEvent(event);
    if (OnExit && event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        OnExit(this);
}

// Dragging a category. The control moves nothing: it reports the start and the end, and the
// main window decides what the drop does with the category under the end point.

void TCustomTovTreeTreeView::beginDrag(const QPoint& pos)
{
    m_dragging = true;
    m_lastDropTarget = nullptr;
    if (m_dragNode) {
        m_dragNode->SetFocused(true);
        m_dragNode->SetSelected(true);
    }
    m_dragAccepted = false;
    DoStartDrag();
    viewport()->setCursor(Qt::DragMoveCursor);
    if (m_dragNode) {
        const QModelIndex index = indexOf(m_dragNode);
        const QRect row = visualRect(index).united(captionRect(index));
        if (!m_dragImage) {
            m_dragImage = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
            m_dragImage->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        m_dragImage->setPixmap(viewport()->grab(row.intersected(viewport()->rect())));
        m_dragImage->adjustSize();
    }
    if (m_dragImage && m_dragNode) {
        m_dragImage->move(viewport()->mapToGlobal(pos) - kDragHotSpot);
        m_dragImage->show();
    }
}

void TCustomTovTreeTreeView::dragMoved(const QPoint& pos)
{
    if (m_dragImage)
        m_dragImage->move(viewport()->mapToGlobal(pos) - kDragHotSpot);
    const bool inside = viewport()->rect().contains(pos);
    if (!inside) {
        // Leaving the control: the target is remembered, the highlight goes.
        if (m_pointerInside && m_dropTarget) {
            m_lastDropTarget = m_dropTarget;
            SetDropTarget(nullptr);
        }
        if (m_pointerInside)
            dragOver(pos, dsDragLeave);
        m_pointerInside = false;
        m_dragAccepted = false;
        return;
    }
    const TDragState state = m_pointerInside ? dsDragMove : dsDragEnter;
    m_pointerInside = true;
    TTovTreeNode* under = GetNodeAt(pos.x(), pos.y());
    if (under != m_dropTarget || m_dropTarget == m_lastDropTarget) {
        SetDropTarget(under);
        m_lastDropTarget = nullptr;
    }
    m_dragAccepted = dragOver(pos, state);
}

bool TCustomTovTreeTreeView::dragOver(const QPoint& pos, TDragState state)
{
    // Only a handler accepts a drop; with one, the pointer shows whether it does.
    if (!OnDragOver)
        return false;
    bool accept = true;
    OnDragOver(this, this, pos.x(), pos.y(), state, accept);
    if (m_dragging)
        viewport()->setCursor(accept || state == dsDragLeave ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
    return accept && state != dsDragLeave;
}

void TCustomTovTreeTreeView::endDrag(const QPoint& pos)
{
    // The tree is the target only when its OnDragOver accepted the drop where it ends.
    const bool accepted = m_pointerInside && m_dragAccepted && viewport()->rect().contains(pos);
    m_dragging = false;
    m_pointerInside = false;
    m_dragAccepted = false;
    viewport()->unsetCursor();
    if (m_dragImage)
        m_dragImage->hide();
    SetDropTarget(nullptr);
    m_lastDropTarget = nullptr;
    if (accepted && OnDragDrop)
        OnDragDrop(this, this, pos.x(), pos.y());
    DoEndDrag(accepted ? this : nullptr, pos.x(), pos.y());
    m_lastDropTarget = nullptr;
}

void TCustomTovTreeTreeView::cancelDrag()
{
    // Escape: the drag is over without a drop, and the release that follows is no click.
    m_dragging = false;
    m_dragCancelled = true;
    m_pointerInside = false;
    m_dragAccepted = false;
    m_dragNode = nullptr;
    viewport()->unsetCursor();
    if (m_dragImage)
        m_dragImage->hide();
    SetDropTarget(nullptr);
    m_lastDropTarget = nullptr;
}

// In-place caption editing.

bool TCustomTovTreeTreeView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (m_dragging)
        return false;
    // A click on the selected caption only arms a timer; the edit itself is asked for later.
    const bool opens = index.isValid() && state() != EditingState && trigger != SelectedClicked &&
                       (trigger == AllEditTriggers || (editTriggers() & trigger));
    if (opens && (m_readOnly || !CanEdit(nodeOf(index))))
        return false;
    return QTreeView::edit(index, trigger, event);
}

bool TCustomTovTreeTreeView::EditText(TTovTreeNode* node)
{
    if (!node)
        return false;
    showAncestors(node);
    const QModelIndex index = indexOf(node);
    scrollTo(index);
    return edit(index, AllEditTriggers, nullptr);
}

// Context menu and tooltips.

void TCustomTovTreeTreeView::contextMenuEvent(QContextMenuEvent* event)
{
    if (OnContextPopup) {
        const bool byMouse = event->reason() == QContextMenuEvent::Mouse;
        const QPoint client = byMouse ? viewport()->mapFromGlobal(event->globalPos()) : QPoint(-1, -1);
        bool handled = false;
        OnContextPopup(this, client, handled);
        if (handled) {
            event->accept();
            return;
        }
    }
    QPoint at = event->globalPos();
    if (event->reason() != QContextMenuEvent::Mouse)
        if (TTovTreeNode* node = Selected())
            at = viewport()->mapToGlobal(captionRect(indexOf(node)).bottomLeft());
    if (m_popupMenu)
        m_popupMenu->exec(at);
    else
        QTreeView::contextMenuEvent(event);
}

bool TCustomTovTreeTreeView::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ContextMenu: {
        // The right-clicked node counts as selected while the menu is raised, whichever way
        // the menu is raised.
        const auto* menu = static_cast<QContextMenuEvent*>(event);
        if (m_rightClickSelect && menu->reason() == QContextMenuEvent::Mouse)
            m_rightClickNode = GetNodeAt(menu->pos().x(), menu->pos().y());
        const bool handled = QTreeView::viewportEvent(event);
        m_rightClickNode = nullptr;
        return handled;
    }
    case QEvent::ToolTip:
        return showCaptionTip(static_cast<QHelpEvent*>(event));
    case QEvent::Leave:
        if (m_hotNode) {
            updateRow(m_hotNode);
            m_hotNode = nullptr;
        }
        break;
    default:
        break;
    }
    return QTreeView::viewportEvent(event);
}

QString TCustomTovTreeTreeView::CaptionTipAt(const QPoint& pos) const
{
    TTovTreeNode* node = m_toolTips ? GetNodeAt(pos.x(), pos.y()) : nullptr;
    if (!node || node->Text().empty())
        return {};
    const QModelIndex index = indexOf(node);
    // Only a caption that the width cuts off gets a tooltip.
    if (captionRect(index).right() <= viewport()->rect().right())
        return {};
    QString text = toQString(node->Text());
    if (node->Text().size() >= kLongCaptionBytes)
        text.truncate(kLongCaptionShown);
    return text;
}

bool TCustomTovTreeTreeView::showCaptionTip(QHelpEvent* event)
{
    const QString text = CaptionTipAt(event->pos());
    if (text.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    const QModelIndex index = indexAt(event->pos());
    QToolTip::showText(event->globalPos(), text, viewport(),
                       visualRect(index).intersected(viewport()->rect()));
    return true;
}
