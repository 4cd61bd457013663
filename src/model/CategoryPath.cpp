#include "model/CategoryPath.h"

#include "model/TTovTreeNode.h"
#include "platform/Text.h"

#include <vector>

namespace {

std::string joinedPath(const TTovTreeNode* category, bool escaped)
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
    std::string caption;
    for (auto it = captions.rbegin(); it != captions.rend(); ++it) {
        if (it != captions.rbegin())
            path += '\\';
        if (!escaped) {
            platform::AppendText(path, **it);
            continue;
        }
        caption.clear();
        platform::AppendText(caption, **it);
        for (const char ch : caption) {
            if (ch == '\\')
                path += '\\';
            path += ch;
        }
    }
    return path;
}

} // namespace

std::string CategoryPath(const TTovTreeNode* category)
{
    return joinedPath(category, false);
}

std::string EscapedCategoryPath(const TTovTreeNode* category)
{
    return joinedPath(category, true);
}
