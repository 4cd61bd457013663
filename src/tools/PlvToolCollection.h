#pragma once

#include <string>

class TTovTreeNodes;

// What plvtool's commands share about the collection they are given.

// Reads the collection file for a command. A file of another kind is an error here, as there
// is nobody to show a message box to: it raises EReadError "Invalid format", beside what
// LoadFromFile raises.
void LoadCollection(TTovTreeNodes& nodes, const std::string& fileName);

// How many links the collection holds, in all its categories.
int CountLinks(const TTovTreeNodes& nodes);
