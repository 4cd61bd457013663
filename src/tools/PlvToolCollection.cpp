/*
 * Shared helpers for plvtool's commands: loading a collection, where a file of another kind is an
 * error, counting its links, and deciding whether an output file may be written. RefusedOutput is
 * driven by an OutputRule, and CollectionOutput builds the rule for commands that write a
 * collection.
 */
#include "tools/PlvToolCollection.h"

#include "model/CollectionFile.h"
#include "model/TTovTreeNodes.h"
#include "platform/Errors.h"
#include "platform/FileSystem.h"

#include <filesystem>

void LoadCollection(TTovTreeNodes& nodes, const std::string& fileName)
{
    if (LoadFromFile(nodes, fileName) == LoadResult::NotACollection)
        throw EReadError("Invalid format");
}

int CountLinks(const TTovTreeNodes& nodes)
{
    int links = 0;
    // When GetFirstNode gives null the loop never runs and the count is 0.
    for (const TTovTreeNode* node = nodes.GetFirstNode(); node; node = node->GetNext())
        links += node->LinkAddresses().Count();
    return links;
}

std::optional<std::string> RefusedOutput(const std::string& input, const std::string& output,
                                         const OutputRule& rule)
{
    // With the error_code overloads none of these calls throws. A missing output is not equivalent
    // and not a regular file, so it is allowed.
    std::error_code error;
    if (std::filesystem::equivalent(input, output, error))
        return output + " is " + rule.inputRole + "; name another file for " + rule.outputRole;
    // A file the user may not write is refused by the writer itself, with the system's reason.
    if (!std::filesystem::is_regular_file(output, error) || std::filesystem::file_size(output, error) == 0 ||
        platform::IsWriteProtected(output) || rule.holdsFormat(output))
        return std::nullopt;
    // Reached only for a non-empty regular file that is not write-protected and does not hold the
    // rule's format.
    return output + " exists and is not " + rule.formatName +
           "; it is not replaced (remove it first, or name another file)";
}

OutputRule CollectionOutput(const std::string& inputRole, const std::string& outputRole)
{
    return {inputRole, outputRole, "a collection",
            [](const std::string& file) { return HasCollectionMagic(file); }};
}
