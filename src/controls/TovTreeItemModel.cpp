/*
 * Presents the tree control's node collection as a one-column Qt item model. Each index stores its
 * node pointer, so index() and parent() find positions through the nodes themselves. data() reads
 * text, images and the cut state live from the node and the control. The begin/end pairs wrap the
 * collection's structural changes in Qt's row, move, layout and reset signals, and must bracket
 * the change: begin before it and end after it.
 */
#include "controls/TovTreeItemModel.h"

#include "controls/QtText.h"
#include "controls/TCustomTovTreeTreeView.h"
#include "controls/TImageList.h"
#include "model/TTovTreeNodes.h"

#include <QPainter>
#include <QPalette>
#include <QPixmap>

#include <algorithm>
#include <cmath>

TovTreeItemModel::TovTreeItemModel(TCustomTovTreeTreeView& control, TTovTreeNodes& nodes)
    : QAbstractItemModel(&control), m_control(control), m_nodes(nodes)
{
}

TTovTreeNode* TovTreeItemModel::nodeOf(const QModelIndex& index)
{
    // An invalid index stands for the invisible root, so null here means the top level.
    return index.isValid() ? static_cast<TTovTreeNode*>(index.internalPointer()) : nullptr;
}

QModelIndex TovTreeItemModel::indexOf(const TTovTreeNode* node) const
{
    if (!node)
        return {};
    // The row is the node's position among its siblings; the stored pointer lets nodeOf work
    // without a search.
    return createIndex(node->Index(), 0, const_cast<TTovTreeNode*>(node));
}

QModelIndex TovTreeItemModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0)
        return {};
    const TTovTreeNode* parentNode = nodeOf(parent);
    // A row past the last child of the parent gives an invalid index.
    if (parentNode ? row >= parentNode->Count() : row >= m_nodes.RootCount())
        return {};
    return createIndex(row, 0, parentNode ? parentNode->Item(row) : m_nodes.Root(row));
}

QModelIndex TovTreeItemModel::parent(const QModelIndex& child) const
{
    const TTovTreeNode* node = nodeOf(child);
    return node ? indexOf(node->Parent()) : QModelIndex();
}

int TovTreeItemModel::rowCount(const QModelIndex& parent) const
{
    // Only column 0 has children.
    if (parent.column() > 0)
        return 0;
    const TTovTreeNode* node = nodeOf(parent);
    return node ? node->Count() : m_nodes.RootCount();
}

int TovTreeItemModel::columnCount(const QModelIndex&) const
{
    return 1;
}

bool TovTreeItemModel::hasChildren(const QModelIndex& parent) const
{
    // The expand button follows the node's HasChildren state, which may be set before any
    // child exists.
    if (!parent.isValid())
        return m_nodes.RootCount() > 0;
    return nodeOf(parent)->HasChildren();
}

QVariant TovTreeItemModel::data(const QModelIndex& index, int role) const
{
    TTovTreeNode* node = nodeOf(index);
    if (!node)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return toQString(node->Text());
    case Qt::DecorationRole:
        return decoration(node, index);
    case Qt::ForegroundRole:
        // A cut node is drawn in the palette's disabled text colour; other nodes keep the view's
        // default.
        if (node->Cut())
            return m_control.palette().brush(QPalette::Disabled, QPalette::Text);
        return {};
    default:
        return {};
    }
}

// The node's images side by side: its state image, then its icon with the overlay image drawn
// over it. A missing icon still takes its place, so captions line up beside their siblings'.
QVariant TovTreeItemModel::decoration(TTovTreeNode* node, const QModelIndex& index) const
{
    const TImageList* images = m_control.Images();
    const TImageList* states = m_control.StateImages();
    const int stateWidth = m_control.stateImageWidth(node);
    // With no image list and no state image there is no decoration, and the caption starts at the
    // left edge.
    if (!images && stateWidth == 0)
        return {};
    const int iconWidth = images ? images->Width() : 0;
    // The taller of the two lists sets the height, so a state image and an icon of unequal height
    // share one pixmap.
    const int height = std::max(images ? images->Height() : 0, stateWidth > 0 ? states->Height() : 0);
    // Made for the screen's pixels, as the images are.
    const qreal ratio =
        images && images->DevicePixelRatio() > 1.0 ? std::ceil(images->DevicePixelRatio()) : 1.0;
    // A ratio of 1.5 rounds up to 2, so a 16x16 slot becomes a 32x32 pixmap marked as ratio 2.
    QPixmap shown(QSize(stateWidth + iconWidth, height) * ratio);
    shown.setDevicePixelRatio(ratio);
    shown.fill(Qt::transparent);
    // When the control paints no images for this node, the transparent blank still keeps its room.
    if (!m_control.paintsImagesOf(node))
        return shown;
    QPixmap icon;
    if (images) {
        const bool selected = m_control.selectionModel() && m_control.selectionModel()->isSelected(index);
        icon = images->Image(m_control.imageIndexFor(node, selected));
    }
    const QPixmap overlay =
        images && node->OverlayIndex() >= 0 ? images->Image(node->OverlayIndex()) : QPixmap();
    // A plain icon with no state image and no overlay is returned as it is, with nothing composed.
    if (stateWidth == 0 && overlay.isNull() && !icon.isNull())
        return icon;
    QPainter painter(&shown);
    if (stateWidth > 0)
        painter.drawPixmap(0, 0, states->Image(node->StateIndex()));
    if (!icon.isNull())
        painter.drawPixmap(stateWidth, 0, icon);
    if (!overlay.isNull())
        painter.drawPixmap(stateWidth, 0, overlay);
    return shown;
}

bool TovTreeItemModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    TTovTreeNode* node = nodeOf(index);
    if (!node || role != Qt::EditRole)
        return false;
    // The control decides what the edited text does; the model reports success for any edit it
    // passes on.
    m_control.editedText(node, fromQString(value.toString()));
    return true;
}

Qt::ItemFlags TovTreeItemModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!m_control.ReadOnly())
        flags |= Qt::ItemIsEditable;
    return flags;
}

void TovTreeItemModel::beginInsertNode(TTovTreeNode* parent, int row)
{
    beginInsertRows(indexOf(parent), row, row);
}

void TovTreeItemModel::endInsertNode()
{
    endInsertRows();
}

void TovTreeItemModel::beginRemoveNode(TTovTreeNode* node)
{
    // Called while the node is still in place, so its parent and index still say which row goes.
    beginRemoveRows(indexOf(node->Parent()), node->Index(), node->Index());
}

void TovTreeItemModel::endRemoveNode()
{
    endRemoveRows();
}

bool TovTreeItemModel::beginMoveNode(TTovTreeNode* node, TTovTreeNode* newParent, int destinationRow)
{
    // Qt refuses a move that leaves the row where it is; so does the caller's structure.
    const int row = node->Index();
    // Qt counts destinationRow in positions before the move, so row 3 to 3 or 4 under the same
    // parent would change nothing.
    if (node->Parent() == newParent && (destinationRow == row || destinationRow == row + 1))
        return false;
    return beginMoveRows(indexOf(node->Parent()), row, row, indexOf(newParent), destinationRow);
}

void TovTreeItemModel::endMoveNode()
{
    endMoveRows();
}

void TovTreeItemModel::beginSortChildren(TTovTreeNode* parent)
{
    QList<QPersistentModelIndex> parents;
    if (parent)
        parents.append(QPersistentModelIndex(indexOf(parent)));
    Q_EMIT layoutAboutToBeChanged(parents, QAbstractItemModel::VerticalSortHint);
}

void TovTreeItemModel::endSortChildren(TTovTreeNode* parent)
{
    // An index carries its node, so only the rows of the sorted children change.
    QModelIndexList from;
    QModelIndexList to;
    // Each persistent index whose node is a child of the sorted parent and now sits at another row
    // is remapped, so selections and the current item follow their nodes.
    for (const QModelIndex& old : persistentIndexList()) {
        TTovTreeNode* node = nodeOf(old);
        if (node && node->Parent() == parent && node->Index() != old.row()) {
            from.append(old);
            to.append(createIndex(node->Index(), old.column(), node));
        }
    }
    changePersistentIndexList(from, to);
    QList<QPersistentModelIndex> parents;
    if (parent)
        parents.append(QPersistentModelIndex(indexOf(parent)));
    Q_EMIT layoutChanged(parents, QAbstractItemModel::VerticalSortHint);
}

void TovTreeItemModel::beginReset()
{
    beginResetModel();
}

void TovTreeItemModel::endReset()
{
    endResetModel();
}

void TovTreeItemModel::nodeChanged(TTovTreeNode* node)
{
    const QModelIndex index = indexOf(node);
    // Only the node's own row is signalled; its children are not.
    Q_EMIT dataChanged(index, index);
}
