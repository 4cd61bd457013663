#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

class TTovTreeNode;
class TTovTreeNodes;

namespace exchange {

// What a bookmark writer does at each step of the walk over the categories. `depth` counts the
// categories open around the one at hand: 0 for a category at the top level.
struct CategoryWalk
{
    // A category begins; its links and subcategories follow.
    std::function<void(const TTovTreeNode& category, std::size_t depth)> open;
    // One link of the category last opened.
    std::function<void(std::string_view address, std::string_view description, std::size_t depth)> link;
    // The category at this depth ends, after its links and subcategories.
    std::function<void(std::size_t depth)> close;
};

// Walks the categories in tree order, each one's links before its subcategories, keeping the
// path of open categories instead of recursing, so that no depth of nesting exhausts the stack.
// Steps without a callback are passed over.
void WalkCategories(const TTovTreeNodes& nodes, const CategoryWalk& walk);

} // namespace exchange
