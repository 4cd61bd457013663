/*
 * Dispatches plvtool's commands. The first argument picks one of the helper commands, or one of
 * the three handled here: json, check and copy. Those load the collection named by the second
 * argument, then print it as JSON, print its counts of categories and links, or save it to the
 * third argument. Any EPelvorError, a failed write to `out` included, becomes a message on `err`
 * and exit code 1. An unknown command or a wrong argument count prints every usage text and
 * returns 2.
 */
#include "tools/PlvTool.h"

#include "tools/PlvToolCheckLinks.h"
#include "tools/PlvToolCollection.h"
#include "tools/PlvToolDuplicates.h"
#include "tools/PlvToolExchange.h"
#include "tools/PlvToolFind.h"
#include "tools/PlvToolMerge.h"

#include "model/CollectionFile.h"
#include "model/TTovTreeNodes.h"
#include "platform/Errors.h"
#include "platform/Text.h"

#include <cstdio>
#include <ostream>
#include <vector>

namespace {

constexpr const char* kUsage = "usage: plvtool json FILE        print the collection as JSON\n"
                               "       plvtool copy IN OUT      read IN and write it to OUT\n"
                               "       plvtool check FILE       check that FILE is a sound collection\n";

void writeJsonString(std::ostream& out, std::string_view bytes)
{
    out << '"';
    for (const char ch : platform::ToUtf8(bytes)) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"':
            out << "\\\"";
            break;
        case '\\':
            out << "\\\\";
            break;
        case '\b':
            out << "\\b";
            break;
        case '\f':
            out << "\\f";
            break;
        case '\n':
            out << "\\n";
            break;
        case '\r':
            out << "\\r";
            break;
        case '\t':
            out << "\\t";
            break;
        default:
            if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out << escaped;
            } else {
                out << ch;
            }
        }
    }
    out << '"';
}

void writeJson(std::ostream& out, const TTovTreeNodes& nodes)
{
    // Tree order with the path of open categories, so that deep nesting needs no recursion.
    out << '[';
    std::vector<const TTovTreeNode*> path;
    for (const TTovTreeNode* node = nodes.GetFirstNode(); node; node = node->GetNext()) {
        // A child of the last category opens its children's array; any other node closes
        // arrays up to its parent and follows a sibling.
        if (!path.empty() && path.back() != node->Parent()) {
            // Closes open categories until the node's parent is on top. A top-level node matches
            // none of them, so the path empties and the break ends the loop. For example, with A
            // holding B and then C at top level, C closes B and then A, giving "]}]}," before C.
            while (path.back() != node->Parent()) {
                out << "]}";
                path.pop_back();
                if (path.empty())
                    break;
            }
            out << ',';
        }
        out << "{\"caption\":";
        writeJsonString(out, node->Text());
        out << ",\"image\":";
        writeJsonString(out, node->ImageName());
        out << ",\"links\":[";
        for (int i = 0; i < node->LinkAddresses().Count(); ++i) {
            out << (i ? "," : "") << "{\"address\":";
            writeJsonString(out, node->LinkAddresses()[i]);
            out << ",\"description\":";
            writeJsonString(out, node->LinkDescriptions()[i]);
            out << '}';
        }
        out << "],\"children\":[";
        // Every node stays open until a later node closes it, so a leaf ends with an empty
        // children array.
        path.push_back(node);
    }
    // Closes whatever categories are still open after the last node, then the outer array.
    for (; !path.empty(); path.pop_back())
        out << "]}";
    out << "]\n";
}

} // namespace

int RunPlvTool(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
               bool errIsTerminal)
{
    const std::string command = arguments.empty() ? std::string() : arguments[0];
    if (command == "import" || command == "export")
        return RunExchangeCommand(arguments, out, err);
    if (command == "browsers")
        return RunBrowsersCommand(arguments, out, err);
    if (command == "check-links")
        return RunCheckLinksCommand(arguments, out, err, errIsTerminal);
    if (command == "find")
        return RunFindCommand(arguments, out, err);
    if (command == "duplicates")
        return RunDuplicatesCommand(arguments, out, err);
    if (command == "merge")
        return RunMergeCommand(arguments, out, err);
    // json and check take exactly one file, and copy takes an input and an output. Any other word,
    // the empty one included, is unknown.
    const bool known = (command == "json" || command == "check") ? arguments.size() == 2
                       : command == "copy"                       ? arguments.size() == 3
                                                                 : false;
    if (!known) {
        err << kUsage << MergeUsage() << FindUsage() << DuplicatesUsage() << ExchangeUsage() << CheckLinksUsage();
        return 2;
    }
    if (command == "copy") {
        // The pair of paths may be refused before anything is loaded; the refusal is reported like
        // a read error, with code 1.
        if (const auto refused = RefusedOutput(arguments[1], arguments[2],
                                               CollectionOutput("the collection being copied", "the copy"))) {
            err << "plvtool: " << *refused << '\n';
            return 1;
        }
    }
    try {
        TTovTreeNodes nodes;
        LoadCollection(nodes, arguments[1]);
        if (command == "json") {
            writeJson(out, nodes);
        } else if (command == "copy") {
            SaveToFile(nodes, arguments[2]);
        } else {
            // check prints only counts; reaching this line means the file loaded without error.
            out << nodes.Count() << " categories, " << CountLinks(nodes) << " links\n";
        }
        // Flushing before the stream test catches a write that failed inside the buffer. It gets
        // the same code 1 as a bad file.
        out.flush();
        if (!out)
            throw EWriteError("Cannot write the output");
    } catch (const EPelvorError& error) {
        err << "plvtool: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
