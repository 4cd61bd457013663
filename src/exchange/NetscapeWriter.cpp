#include "exchange/NetscapeWriter.h"

#include "exchange/CategoryWalk.h"
#include "exchange/ExchangeText.h"
#include "exchange/OutputBuffer.h"
#include "model/TTovTreeNodes.h"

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
    CategoryWalk walk;
    walk.open = [&](const TTovTreeNode& category, std::size_t depth) {
        const std::size_t indent = Indent(depth + 1);
        text.append(indent, ' ');
        text += "<DT><H3>";
        AppendEscaped(text, category.Text(), false);
        text += "</H3>\n";
        text.append(indent, ' ');
        text += "<DL><p>\n";
        buffer.flushWhenFull();
    };
    walk.link = [&](std::string_view address, std::string_view description, std::size_t depth) {
        const DescriptionParts parts = SplitDescription(description);
        const std::size_t indent = Indent(depth + 2);
        text.append(indent, ' ');
        text += "<DT><A HREF=\"";
        AppendEscaped(text, address, false);
        text += "\">";
        AppendEscaped(text, parts.title, false);
        text += "</A>\n";
        if (parts.hasRest) {
            text.append(indent, ' ');
            text += "<DD>";
            AppendEscapedLines(text, parts.rest, false);
            text += '\n';
        }
        buffer.flushWhenFull();
    };
    walk.close = [&](std::size_t depth) {
        text.append(Indent(depth + 1), ' ');
        text += "</DL><p>\n";
    };
    WalkCategories(nodes, walk);
    text += "</DL><p>\n";
    buffer.finish();
}

} // namespace exchange
