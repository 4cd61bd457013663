/*
 * Runs the merge command. It reads BASE MINE THEIRS and an optional -o OUT, loads the three
 * versions, and streams the merged collection into the output file. It then lists conflicts on the
 * error stream and prints the counts. A failed load or write gives 2, conflicts give 1.
 */
#include "tools/PlvToolMerge.h"

#include "model/CollectionFile.h"
#include "model/CollectionMerge.h"
#include "model/TTovTreeNodes.h"
#include "platform/Errors.h"

#include <filesystem>
#include <ostream>
#include <system_error>

namespace {

// Reads one of the three versions. An empty base is an empty collection: git passes one when
// both sides added the file, and the merge is then two-way.
void loadVersion(TTovTreeNodes& nodes, const std::string& fileName, bool emptyAllowed)
{
    std::error_code error;
    // Only a regular base of size 0 returns without reading, and the tree stays empty. Any other
    // file goes to LoadFromFile.
    if (emptyAllowed && std::filesystem::is_regular_file(fileName, error) &&
        std::filesystem::file_size(fileName, error) == 0 && !error)
        return;
    if (LoadFromFile(nodes, fileName) == LoadResult::NotACollection)
        throw EReadError(fileName + ": not a collection file");
}

} // namespace

const char* MergeUsage()
{
    return "       plvtool merge BASE MINE THEIRS [-o OUT]\n"
           "                                merge two versions of a collection against the one both\n"
           "                                grew from; writes over MINE unless -o is given\n";
}

int RunMergeCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    std::vector<std::string> files;
    std::string output;
    bool badArguments = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        // -o takes the next argument only once and only when one follows. A second -o, a trailing
        // -o, any other dash argument or an empty argument is bad. For example, `merge b m t -o
        // out -o x` is refused.
        if (arguments[i] == "-o" && i + 1 < arguments.size() && output.empty())
            output = arguments[++i];
        else if (arguments[i].empty() || arguments[i][0] == '-')
            badArguments = true;
        else
            files.push_back(arguments[i]);
    }
    if (badArguments || files.size() != 3) {
        err << "usage: plvtool merge BASE MINE THEIRS [-o OUT]\n";
        return 2;
    }
    // Without -o the result is written over MINE, the second file.
    if (output.empty())
        output = files[1];

    TTovTreeNodes base, mine, theirs;
    try {
        // All three versions are read before anything is written, so a bad input leaves the output
        // untouched.
        loadVersion(base, files[0], true);
        loadVersion(mine, files[1], false);
        loadVersion(theirs, files[2], false);
    } catch (const EPelvorError& error) {
        err << "plvtool: " << error.what() << '\n';
        return 2;
    }
    // The merged collection goes straight into the file, never built as a whole.
    MergeResult result;
    try {
        // The callback fills result while it writes, and result is used only after the save
        // succeeded.
        SaveWrittenToFile(
            [&](std::ostream& stream) { result = MergeCollectionsToStream(base, mine, theirs, stream); },
            output);
    } catch (const EPelvorError& error) {
        err << "plvtool: " << error.what() << '\n';
        return 2;
    }
    for (const MergeConflict& conflict : result.conflicts) {
        err << "conflict: " << MergeConflictKindName(conflict.kind) << ": " << MergeConflictPath(conflict);
        if (!conflict.address.empty())
            err << ": " << conflict.address;
        err << '\n';
    }
    const MergeCounts& c = result.counts;
    out << "merged: " << c.added << " added, " << c.deleted << " deleted, " << c.moved << " moved, "
        << c.changed << " changed, " << result.conflicts.size() << " conflicts\n";
    out.flush();
    return result.conflicts.empty() ? 0 : 1;
}
