#include "controls/QtText.h"
#include "controls/TCustomTovTreeTreeView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QToolTip>

namespace {

// The native tree's tooltip buffer: a caption this long shows only its first characters.
constexpr std::size_t kLongCaptionBytes = 80;
constexpr int kLongCaptionShown = 79;

// Where the pointer holds the dragged row's picture.
const QPoint kDragHotSpot(2, 2);

} // namespace

// Mouse: a press selects; with DragMode automatic, moving far enough with the button down drags
// the category instead of dragging out a selection; every left click raises OnClick once.

void TCustomTovTreeTreeView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        // The native tree does not select on a right click; the context menu follows.
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QTreeView::mousePressEvent(event);
        return;
    }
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
}

void TCustomTovTreeTreeView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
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
    if (event->button() != Qt::LeftButton) {
        if (event->button() != Qt::RightButton)
            QTreeView::mouseReleaseEvent(event);
        return;
    }
    const bool wasPressed = std::exchange(m_pressed, false);
    if (m_dragging) {
        endDrag(event->position().toPoint());
        // The release that ends a drag is no click and starts no caption edit.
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

void TCustomTovTreeTreeView::keyPressEvent(QKeyEvent* event)
{
    QTreeView::keyPressEvent(event);
    restoreCurrentAfterRefusal();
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
        m_pointerInside = false;
        return;
    }
    m_pointerInside = true;
    TTovTreeNode* under = GetNodeAt(pos.x(), pos.y());
    if (under != m_dropTarget || m_dropTarget == m_lastDropTarget) {
        SetDropTarget(under);
        m_lastDropTarget = nullptr;
    }
}

void TCustomTovTreeTreeView::endDrag(const QPoint& pos)
{
    m_dragging = false;
    m_pointerInside = false;
    viewport()->unsetCursor();
    if (m_dragImage)
        m_dragImage->hide();
    SetDropTarget(nullptr);
    m_lastDropTarget = nullptr;
    // No control here accepts drops, so the drag ends without a target.
    DoEndDrag(nullptr, pos.x(), pos.y());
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
