#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// plvtool duplicates FILE: every group of links of the collection that are the same link,
// however each was spelled (IsSameLink), one block a group: a line for each link, as the
// category path, the address and the first line of the description, separated by tabs, in
// UTF-8, and a blank line between groups, in tree order. `arguments` starts with the command.
// Returns 0 when there are none, 1 when some were found, 2 for bad arguments or a file that
// cannot be read.
int RunDuplicatesCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

// Its usage line, for plvtool's usage text.
const char* DuplicatesUsage();
