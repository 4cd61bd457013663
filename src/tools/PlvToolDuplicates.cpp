/*
 * Runs the duplicates command. It loads the collection named by the second argument and prints
 * each group FindDuplicateLinks returns through a LineWriter. Any EPelvorError, a failed write
 * included, ends with exit code 2.
 */
#include "tools/PlvToolDuplicates.h"

#include "tools/PlvToolCollection.h"
#include "tools/PlvToolLineWriter.h"

#include "model/LinkDuplicates.h"
#include "model/TTovTreeNodes.h"
#include "platform/Errors.h"

#include <ostream>

const char* DuplicatesUsage()
{
    return "       plvtool duplicates FILE  print the groups of links of FILE that are the same link\n";
}

int RunDuplicatesCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    if (arguments.size() != 2) {
        err << "usage: plvtool duplicates FILE\n";
        return 2;
    }
    std::size_t groups = 0;
    try {
        TTovTreeNodes nodes;
        LoadCollection(nodes, arguments[1]);
        LineWriter writer(out);
        for (const TDuplicateGroup& group : FindDuplicateLinks(nodes)) {
            // The count goes up after the test, so a blank line comes before every group but the
            // first.
            if (groups++)
                writer.writeBlankLine();
            for (const TLinkPlace& place : group)
                writer.write(place.category, place.link);
        }
        writer.flush();
        out.flush();
        // The stream is checked after its own flush, once the writer's block has been handed to
        // it.
        if (!out)
            throw EWriteError("Cannot write the output");
    } catch (const EPelvorError& error) {
        err << "plvtool: " << error.what() << '\n';
        return 2;
    }
    return groups > 0 ? 1 : 0;
}
