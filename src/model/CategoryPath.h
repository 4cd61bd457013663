#pragma once

#include <string>

class TTovTreeNode;

// The captions from the top-level category down to `category`, joined by "\": Tools under
// Programming under Work gives "Work\Programming\Tools". Each caption is decoded on its own, so
// a caption written here under one written on Russian Windows makes one readable path. Empty for
// no category.
std::string CategoryPath(const TTovTreeNode* category);

// The same path for output that programs read: a "\" inside a caption is doubled, so that a
// single "\" always separates two levels.
std::string EscapedCategoryPath(const TTovTreeNode* category);
