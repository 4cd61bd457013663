// How a merge conflict is told on the command line.
#include "model/CollectionMerge.h"

#include "platform/Text.h"

// Each caption is converted to UTF-8 on its own and joined with a backslash; an empty path gives
// an empty string.
std::string MergeConflictPath(const MergeConflict& conflict)
{
    std::string path;
    for (const std::string& caption : conflict.path) {
        if (!path.empty())
            path += '\\';
        path += platform::ToUtf8(caption);
    }
    return path;
}

// The returned names are string literals, so they stay valid.
const char* MergeConflictKindName(MergeConflictKind kind)
{
    switch (kind) {
    case MergeConflictKind::DeletedAndEdited:
        return "deleted-and-edited";
    case MergeConflictKind::BothDescriptions:
        return "both-descriptions";
    case MergeConflictKind::CategoryDeletedAndChanged:
        return "category-deleted-and-changed";
    case MergeConflictKind::AddedIntoDeleted:
        return "added-into-deleted";
    case MergeConflictKind::MovedBoth:
        return "moved-both";
    case MergeConflictKind::RenamedBoth:
        return "renamed-both";
    case MergeConflictKind::IconBoth:
        return "icon-both";
    }
    // Reached only for a value outside the listed enumerators.
    return "conflict";
}
