#pragma once

#include "model/CollectionFile.h"
#include "model/CollectionMerge.h"
#include "model/TTovTreeNodes.h"
#include "platform/Text.h"

#include <sstream>
#include <string>
#include <vector>

// Small collections written as outlines, for the merge tests: two spaces of indentation per
// level; a category line is its caption, with its icon in brackets after it ("Work [w.bmp]");
// a link line is "- address" or "- address | description", under its category.
namespace merge_outline {

inline void Parse(TTovTreeNodes& nodes, const std::string& outline)
{
    nodes.Clear();
    std::vector<TTovTreeNode*> open;
    std::istringstream in(outline);
    for (std::string line; std::getline(in, line);) {
        const std::size_t text = line.find_first_not_of(' ');
        if (text == std::string::npos)
            continue;
        const std::size_t level = text / 2;
        std::string body = line.substr(text);
        if (body.rfind("- ", 0) == 0) {
            body = body.substr(2);
            const std::size_t bar = body.find(" | ");
            open.at(level - 1)->AddLink(body.substr(0, bar),
                                        bar == std::string::npos ? "" : body.substr(bar + 3));
            continue;
        }
        std::string icon;
        if (!body.empty() && body.back() == ']') {
            const std::size_t bracket = body.rfind(" [");
            icon = body.substr(bracket + 2, body.size() - bracket - 3);
            body.resize(bracket);
        }
        open.resize(level);
        TTovTreeNode* node = nodes.AddChild(level ? open.back() : nullptr, body);
        node->SetImageName(icon);
        open.push_back(node);
    }
}

// The collection as an outline, captions and descriptions shown as UTF-8 and a description's
// line breaks as " / ".
inline std::string Print(const TTovTreeNodes& nodes)
{
    std::string out;
    for (const TTovTreeNode* node = nodes.GetFirstNode(); node; node = node->GetNext()) {
        const std::string indent(static_cast<std::size_t>(node->Level()) * 2, ' ');
        out += indent + platform::ToUtf8(node->Text());
        if (!node->ImageName().empty())
            out += " [" + node->ImageName() + "]";
        out += '\n';
        for (int i = 0; i < node->LinkCount(); ++i) {
            out += indent + "  - " + std::string(node->LinkAddress(i));
            std::string description = platform::ToUtf8(node->LinkDescription(i));
            for (std::size_t at; (at = description.find("\r\n")) != std::string::npos;)
                description.replace(at, 2, " / ");
            if (!description.empty())
                out += " | " + description;
            out += '\n';
        }
    }
    return out;
}

// Each conflict of a merge as "kind path address", in the order the merge lists them.
inline std::vector<std::string> ConflictLines(const MergeResult& result)
{
    std::vector<std::string> lines;
    for (const MergeConflict& conflict : result.conflicts)
        lines.push_back(std::string(MergeConflictKindName(conflict.kind)) + " " +
                        MergeConflictPath(conflict) +
                        (conflict.address.empty() ? "" : " " + conflict.address));
    return lines;
}

// A collection file written from an outline, and a file read back as one.
inline void WriteFile(const std::string& file, const std::string& outline)
{
    TTovTreeNodes nodes;
    Parse(nodes, outline);
    SaveToFile(nodes, file);
}

inline std::string ReadFile(const std::string& file)
{
    TTovTreeNodes nodes;
    LoadFromFile(nodes, file);
    return Print(nodes);
}

} // namespace merge_outline
