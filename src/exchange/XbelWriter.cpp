#include "exchange/XbelWriter.h"

#include "exchange/CategoryWalk.h"
#include "exchange/ExchangeText.h"
#include "exchange/OutputBuffer.h"
#include "model/TTovTreeNodes.h"
#include "platform/Errors.h"

#include <algorithm>

namespace exchange {

namespace {

std::size_t deepestNesting(const TTovTreeNodes& nodes)
{
    std::size_t deepest = 0;
    CategoryWalk walk;
    walk.open = [&](const TTovTreeNode&, std::size_t depth) { deepest = std::max(deepest, depth + 1); };
    WalkCategories(nodes, walk);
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
    CategoryWalk walk;
    walk.open = [&](const TTovTreeNode& category, std::size_t depth) {
        text.append(Indent(depth + 1), ' ');
        text += "<folder>\n";
        text.append(Indent(depth + 2), ' ');
        text += "<title>";
        AppendEscaped(text, category.Text(), true);
        text += "</title>\n";
        buffer.flushWhenFull();
    };
    walk.link = [&](std::string_view address, std::string_view description, std::size_t depth) {
        const DescriptionParts parts = SplitDescription(description);
        text.append(Indent(depth + 2), ' ');
        text += "<bookmark href=\"";
        AppendEscaped(text, address, true);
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
    };
    walk.close = [&](std::size_t depth) {
        text.append(Indent(depth + 1), ' ');
        text += "</folder>\n";
    };
    WalkCategories(nodes, walk);
    text += "</xbel>\n";
    buffer.finish();
}

} // namespace exchange
