#include "exchange/NetscapeWriter.h"

#include "exchange/ExchangeText.h"
#include "exchange/OutputBuffer.h"
#include "model/TTovTreeNodes.h"

#include <vector>

namespace exchange {

void WriteNetscapeBookmarks(const TTovTreeNodes& nodes, std::ostream& out)
{
    OutputBuffer buffer(out);
    std::string& text = buffer.text();
    text += "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
            "<!-- This is an automatically generated file.\n"
            "     It will be read and overwritten.\n"
            "     DO NOT EDIT! -->\n"
            "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
            "<TITLE>Bookmarks</TITLE>\n"
            "<H1>Bookmarks</H1>\n"
            "<DL><p>\n";
    // Tree order with the path of open folders, so that deep nesting needs no recursion.
    std::vector<const TTovTreeNode*> path;
    const auto closeFolder = [&] {
        path.pop_back();
        text.append(Indent(path.size() + 1), ' ');
        text += "</DL><p>\n";
    };
    for (const TTovTreeNode* node = nodes.GetFirstNode(); node; node = node->GetNext()) {
        while (!path.empty() && path.back() != node->Parent())
            closeFolder();
        const std::size_t indent = Indent(path.size() + 1);
        text.append(indent, ' ');
        text += "<DT><H3>";
        AppendEscaped(text, node->Text(), false);
        text += "</H3>\n";
        text.append(indent, ' ');
        text += "<DL><p>\n";
        path.push_back(node);
        const std::size_t linkIndent = Indent(path.size() + 1);
        for (int i = 0; i < node->LinkAddresses().Count(); ++i) {
            const DescriptionParts parts = SplitDescription(node->LinkDescriptions()[i]);
            text.append(linkIndent, ' ');
            text += "<DT><A HREF=\"";
            AppendEscaped(text, node->LinkAddresses()[i], false);
            text += "\">";
            AppendEscaped(text, parts.title, false);
            text += "</A>\n";
            if (parts.hasRest) {
                text.append(linkIndent, ' ');
                text += "<DD>";
                AppendEscapedLines(text, parts.rest, false);
                text += '\n';
            }
            buffer.flushWhenFull();
        }
        buffer.flushWhenFull();
    }
    while (!path.empty())
        closeFolder();
    text += "</DL><p>\n";
    buffer.finish();
}

} // namespace exchange
