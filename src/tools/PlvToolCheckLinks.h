#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// plvtool's check-links: `arguments` starts with the command. A progress line goes to `err`
// when `progress` is set (standard error is a terminal). Returns 0 when every checked link is
// fine, 1 when some are dead or moved, 2 for an error.
int RunCheckLinksCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                         bool progress);

// Usage lines of the command, for plvtool's usage text.
const char* CheckLinksUsage();
