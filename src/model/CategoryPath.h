#pragma once

#include <string>

class TTovTreeNode;

// The captions from the top-level category down to `category`, joined by "\": Tools under
// Programming under Work gives "Work\Programming\Tools". Empty for no category.
std::string CategoryPath(const TTovTreeNode* category);
