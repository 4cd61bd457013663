#include "exchange/CategoryWalk.h"

#include "model/TTovTreeNodes.h"

#include <vector>

namespace exchange {

void WalkCategories(const TTovTreeNodes& nodes, const CategoryWalk& walk)
{
    std::vector<const TTovTreeNode*> path;
    const auto closeCategory = [&] {
        path.pop_back();
        if (walk.close)
            walk.close(path.size());
    };
    for (const TTovTreeNode* node = nodes.GetFirstNode(); node; node = node->GetNext()) {
        while (!path.empty() && path.back() != node->Parent())
            closeCategory();
        const std::size_t depth = path.size();
        if (walk.open)
            walk.open(*node, depth);
        path.push_back(node);
        if (walk.link)
            for (int i = 0; i < node->LinkAddresses().Count(); ++i)
                walk.link(node->LinkAddresses()[i], node->LinkDescriptions()[i], depth);
    }
    while (!path.empty())
        closeCategory();
}

} // namespace exchange
