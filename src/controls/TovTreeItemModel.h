#pragma once

#include <QAbstractItemModel>

class TCustomTovTreeTreeView;
class TTovTreeNode;
class TTovTreeNodes;

// The node collection as a Qt item model. It holds no copy of the structure: an index carries
// its node, rows are the nodes' positions among their siblings, and the collection's change
// notifications (relayed by the control) become the model's row signals.
class TovTreeItemModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    TovTreeItemModel(TCustomTovTreeTreeView& control, TTovTreeNodes& nodes);

    static TTovTreeNode* nodeOf(const QModelIndex& index);
    QModelIndex indexOf(const TTovTreeNode* node) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void beginInsertNode(TTovTreeNode* parent, int row);
    void endInsertNode();
    void beginRemoveNode(TTovTreeNode* node);
    void endRemoveNode();
    // False when the move leaves the row where it is; no endMoveNode then.
    bool beginMoveNode(TTovTreeNode* node, TTovTreeNode* newParent, int destinationRow);
    void endMoveNode();
    void beginSortChildren(TTovTreeNode* parent);
    void endSortChildren(TTovTreeNode* parent);
    void beginReset();
    void endReset();
    void nodeChanged(TTovTreeNode* node);

private:
    QVariant decoration(TTovTreeNode* node, const QModelIndex& index) const;

    TCustomTovTreeTreeView& m_control;
    TTovTreeNodes& m_nodes;
};
