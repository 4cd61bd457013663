#pragma once

#include "model/TTovTreeNodes.h"

// Holds the tree's redrawing from its creation to its end, however the work in between ends.
class TreeUpdateBlock
{
public:
    explicit TreeUpdateBlock(TTovTreeNodes& nodes) : m_nodes(nodes) { m_nodes.BeginUpdate(); }
    ~TreeUpdateBlock() { m_nodes.EndUpdate(); }
    TreeUpdateBlock(const TreeUpdateBlock&) = delete;
    TreeUpdateBlock& operator=(const TreeUpdateBlock&) = delete;

private:
    TTovTreeNodes& m_nodes;
};
