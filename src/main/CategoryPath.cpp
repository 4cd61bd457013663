/*
 * Builds a category's full caption path by walking up its parents.
 */
#include "main/CategoryPath.h"

#include "model/TTovTreeNode.h"

std::string CategoryPath(const TTovTreeNode* node)
{
    if (!node)
        return {};
    std::string path = node->Text();
    // Each parent is put in front, so "Web" under "Tools" becomes "Tools\Web".
    for (const TTovTreeNode* parent = node->Parent(); parent; parent = parent->Parent())
        path = parent->Text() + '\\' + path;
    return path;
}
