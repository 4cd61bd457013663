#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// plvtool: inspect and copy collection files from the command line.
// Returns the process exit code: 0 done, 1 the file could not be read or written, 2 bad arguments
// (check-links has codes of its own; find and duplicates answer as PlvToolFind.h and PlvToolDuplicates.h
// say). `errIsTerminal` allows a progress line on `err`.
int RunPlvTool(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
               bool errIsTerminal = false);
