#pragma once

#include <cstdint>
#include <functional>

class TTovTreeNode;

// Where MoveTo puts a node relative to its destination.
enum TNodeAttachMode {
    AttachAdd,           // last sibling of the destination
    AttachAddFirst,      // first sibling of the destination
    AttachAddChild,      // last child of the destination
    AttachAddChildFirst, // first child of the destination
    AttachInsert         // just before the destination
};

// When the tree re-sorts by itself.
enum TSortType { stNone, stData, stText, stBoth };

// The display states of a node; they belong to the visible item.
enum class TNodeState { Expanded, Selected, Focused, Cut, DropTarget, HasChildren };

struct TRect
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    bool operator==(const TRect&) const = default;
};

// A comparison for sorting: < 0 when the first node goes first.
using TTVCompare = std::function<int(TTovTreeNode* node1, TTovTreeNode* node2, std::intptr_t data)>;
