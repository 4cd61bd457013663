#pragma once

#include <functional>
#include <optional>
#include <string>

class TTovTreeNodes;

// What plvtool's commands share about the collection they are given.

// Reads the collection file for a command. A file of another kind is an error here, as there
// is nobody to show a message box to: it raises EReadError "Invalid format", beside what
// LoadFromFile raises.
void LoadCollection(TTovTreeNodes& nodes, const std::string& fileName);

// How many links the collection holds, in all its categories.
int CountLinks(const TTovTreeNodes& nodes);

// What a command that reads `input` and writes `output` needs to know to refuse an output it
// must not replace.
struct OutputRule
{
    // "the collection being exported", "the bookmark file being imported".
    std::string inputRole;
    // "the bookmarks", "the collection", "the copy".
    std::string outputRole;
    // "a collection", "an HTML bookmark file".
    std::string formatName;
    // Whether an existing, non-empty file holds what the command writes.
    std::function<bool(const std::string&)> holdsFormat;
};

// Why the command may not write to `output`, or nothing when it may: the input itself (by the
// file it is, through any link), or an existing file that holds something other than what the
// command writes, is never replaced. An empty file is taken as nobody's work.
std::optional<std::string> RefusedOutput(const std::string& input, const std::string& output,
                                         const OutputRule& rule);

// The rule for a command that writes a collection.
OutputRule CollectionOutput(const std::string& inputRole, const std::string& outputRole);
