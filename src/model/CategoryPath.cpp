#include "model/CategoryPath.h"

#include "model/TTovTreeNode.h"

#include <vector>

std::string CategoryPath(const TTovTreeNode* category)
{
    // Collected from the bottom up and joined once, so a deep branch costs no repeated copies.
    std::vector<const std::string*> captions;
    std::size_t size = 0;
    for (const TTovTreeNode* node = category; node; node = node->Parent()) {
        captions.push_back(&node->Text());
        size += node->Text().size() + 1;
    }
    std::string path;
    path.reserve(size);
    for (auto it = captions.rbegin(); it != captions.rend(); ++it) {
        if (it != captions.rbegin())
            path += '\\';
        path += **it;
    }
    return path;
}
