#include "exchange/XbelWriter.h"

#include "exchange/ExchangeText.h"
#include "exchange/OutputBuffer.h"
#include "model/TTovTreeNodes.h"
#include "platform/Errors.h"

#include <algorithm>
#include <vector>

namespace exchange {

namespace {

std::size_t deepestNesting(const TTovTreeNodes& nodes)
{
    std::vector<const TTovTreeNode*> path;
    std::size_t deepest = 0;
    for (const TTovTreeNode* node = nodes.GetFirstNode(); node; node = node->GetNext()) {
        while (!path.empty() && path.back() != node->Parent())
            path.pop_back();
        path.push_back(node);
        deepest = std::max(deepest, path.size());
    }
    return deepest;
}

} // namespace

void WriteXbelBookmarks(const TTovTreeNodes& nodes, std::ostream& out)
{
    // XML readers (libxml2, and every program built on it) refuse a document nested deeper than
    // 256 elements; a bookmark's title lies three elements below its category's folder.
    if (const std::size_t depth = deepestNesting(nodes); depth > kDeepestXbelCategories)
        throw EFileError("The collection cannot be exported as XBEL: its categories are nested " +
                         std::to_string(depth) + " levels deep, and XBEL readers take at most " +
                         std::to_string(kDeepestXbelCategories) +
                         ". Export it as HTML, which takes any depth.");
    OutputBuffer buffer(out);
    std::string& text = buffer.text();
    text += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<!DOCTYPE xbel PUBLIC \"+//IDN python.org//DTD XML Bookmark Exchange Language 1.0//EN//XML\" "
            "\"http://pyxml.sourceforge.net/topics/dtds/xbel.dtd\">\n"
            "<xbel version=\"1.0\">\n";
    std::vector<const TTovTreeNode*> path;
    const auto closeFolder = [&] {
        path.pop_back();
        text.append(Indent(path.size() + 1), ' ');
        text += "</folder>\n";
    };
    for (const TTovTreeNode* node = nodes.GetFirstNode(); node; node = node->GetNext()) {
        while (!path.empty() && path.back() != node->Parent())
            closeFolder();
        text.append(Indent(path.size() + 1), ' ');
        text += "<folder>\n";
        path.push_back(node);
        const std::size_t indent = Indent(path.size() + 1);
        text.append(indent, ' ');
        text += "<title>";
        AppendEscaped(text, node->Text(), true);
        text += "</title>\n";
        for (int i = 0; i < node->LinkAddresses().Count(); ++i) {
            const DescriptionParts parts = SplitDescription(node->LinkDescriptions()[i]);
            text.append(indent, ' ');
            text += "<bookmark href=\"";
            AppendEscaped(text, node->LinkAddresses()[i], true);
            text += "\"><title>";
            AppendEscaped(text, parts.title, true);
            text += "</title>";
            if (parts.hasRest) {
                text += "<desc>";
                AppendEscapedLines(text, parts.rest, true);
                text += "</desc>";
            }
            text += "</bookmark>\n";
            buffer.flushWhenFull();
        }
        buffer.flushWhenFull();
    }
    while (!path.empty())
        closeFolder();
    text += "</xbel>\n";
    buffer.finish();
}

} // namespace exchange
