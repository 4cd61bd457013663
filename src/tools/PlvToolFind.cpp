/*
 * Runs the find command. It loads the collection named by the third argument and writes each link
 * FindLinks reports for the search text, the second argument, through a LineWriter.
 */
#include "tools/PlvToolFind.h"

#include "tools/PlvToolCollection.h"
#include "tools/PlvToolLineWriter.h"

#include "model/LinkSearch.h"
#include "model/TTovTreeNodes.h"
#include "platform/Errors.h"

#include <ostream>

const char* FindUsage()
{
    return "       plvtool find TEXT FILE   print the links of FILE that TEXT finds\n";
}

int RunFindCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    if (arguments.size() != 3) {
        err << "usage: plvtool find TEXT FILE\n";
        return 2;
    }
    std::size_t found = 0;
    try {
        TTovTreeNodes nodes;
        LoadCollection(nodes, arguments[2]);
        LineWriter writer(out);
        // FindLinks calls back once for each match and returns how many it found. That count gives
        // the exit code: 0 when any link was found, 1 when none was.
        found = FindLinks(nodes, arguments[1], [&writer](const TTovTreeNode* category, int link) {
            writer.write(category, link);
        });
        writer.flush();
        out.flush();
        if (!out)
            throw EWriteError("Cannot write the output");
    } catch (const EPelvorError& error) {
        err << "plvtool: " << error.what() << '\n';
        return 2;
    }
    return found > 0 ? 0 : 1;
}
