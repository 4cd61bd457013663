#pragma once

#include "model/TreeTypes.h"

#include <memory>

class TTovTreeNodes;

// The visible control as the node collection sees it. A control that shows the collection
// implements this and is the collection's Owner: the collection tells it of every change of
// structure before and after it happens (so an item view can follow row by row), asks it for the
// display states, and lets it create the nodes. A collection without a control uses none of it.
class TreeControl
{
public:
    virtual ~TreeControl() = default;

    // The node factory: the only place nodes are made.
    virtual std::unique_ptr<TTovTreeNode> CreateNode(TTovTreeNodes& owner);

    // A node is about to become child `row` of `parent` (a root for none). Raising an error
    // (EOutOfResources "Unable to insert an item") refuses it; the collection is then unchanged.
    virtual void beginInsertNode(TTovTreeNode* /*parent*/, int /*row*/) {}
    virtual void endInsertNode(TTovTreeNode* /*node*/) {}

    // The node and its subtree are about to leave the tree; after endRemoveNode they are no
    // longer reachable from it, and nodeDeleted follows for each of them before they are freed.
    virtual void beginRemoveNode(TTovTreeNode* /*node*/) {}
    virtual void endRemoveNode(TTovTreeNode* /*oldParent*/, int /*oldRow*/) {}
    virtual void nodeDeleted(TTovTreeNode* /*node*/) {}

    // The node is about to move under `newParent` before its child `destinationRow`, that row
    // counted while the node is still in its old place. May refuse like beginInsertNode.
    virtual void beginMoveNode(TTovTreeNode* /*node*/, TTovTreeNode* /*newParent*/, int /*destinationRow*/) {}
    virtual void endMoveNode(TTovTreeNode* /*node*/) {}

    // The children of `parent` (the roots for none) are about to be reordered.
    virtual void beginSortChildren(TTovTreeNode* /*parent*/) {}
    virtual void endSortChildren(TTovTreeNode* /*parent*/) {}

    // The whole collection is about to be replaced (Clear, Assign, reading window descriptions).
    virtual void beginReset() {}
    virtual void endReset() {}

    // The caption or an icon index of the node changed.
    virtual void nodeChanged(TTovTreeNode* /*node*/) {}

    // The update lock was taken (true) or released (false) at its outermost level.
    virtual void updatesLocked(bool /*locked*/) {}

    // Display states. Writing one changes the visible item and raises no events of its own.
    virtual bool nodeState(const TTovTreeNode* node, TNodeState state) const = 0;
    virtual void setNodeState(TTovTreeNode* node, TNodeState state, bool on) = 0;
    virtual bool isNodeVisible(const TTovTreeNode* node) const = 0;
    virtual TRect displayRect(const TTovTreeNode* node, bool textOnly) const = 0;

    // Expanding and collapsing asked for by the program: the can-expand and can-collapse
    // queries (they may refuse) and the expanded and collapsed events.
    virtual bool canExpand(TTovTreeNode* /*node*/) { return true; }
    virtual bool canCollapse(TTovTreeNode* /*node*/) { return true; }
    virtual void expanded(TTovTreeNode* /*node*/) {}
    virtual void collapsed(TTovTreeNode* /*node*/) {}

    // A deleted node stops being the control's last drop target.
    virtual void forgetDropTarget(TTovTreeNode* /*node*/) {}

    // Moves raise no selection change events: they are put aside for the length of a move.
    virtual void suspendChangeEvents(bool /*suspend*/) {}

    // Sorting: the automatic sort type, and the control's comparison handler when it has one.
    virtual TSortType sortType() const { return stNone; }
    virtual bool hasCompareHandler() const { return false; }
    virtual int compareNodes(TTovTreeNode* /*node1*/, TTovTreeNode* /*node2*/, std::intptr_t /*data*/)
    {
        return 0;
    }
};
