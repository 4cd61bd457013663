#pragma once

#include <string>

class TTovTreeNode;

// The captions from the top-level category down to `node`, joined by "\"; the empty text for
// no category.
std::string CategoryPath(const TTovTreeNode* node);
