#pragma once

#include "model/TTovTreeNodes.h"

#include <string>

// Every category in tree order, one line each, indented by level, then its links one line each
// as "- address | description" with line breaks shown as "\r\n".
inline std::string TreeText(const TTovTreeNodes& nodes)
{
    const auto visible = [](std::string_view text) {
        std::string out;
        for (const char c : text)
            out += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
        return out;
    };
    std::string text;
    for (const TTovTreeNode* n = nodes.GetFirstNode(); n; n = n->GetNext()) {
        const std::string indent(static_cast<std::size_t>(n->Level()) * 2, ' ');
        text += indent + visible(n->Text()) + "\n";
        for (int i = 0; i < n->LinkAddresses().Count(); ++i)
            text += indent + "- " + visible(n->LinkAddresses()[i]) + " | " +
                    visible(n->LinkDescriptions()[i]) + "\n";
    }
    return text;
}
