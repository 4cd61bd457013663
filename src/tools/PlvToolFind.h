#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// plvtool find TEXT FILE: every link of the collection that the program's find window would
// show for TEXT, one a line, as the category path, the address and the first line of the
// description, separated by tabs, in UTF-8. `arguments` starts with the command. Returns 0
// when a link was found, 1 when none was, 2 for bad arguments or a file that cannot be read.
int RunFindCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

// Its usage line, for plvtool's usage text.
const char* FindUsage();
