#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// plvtool merge BASE MINE THEIRS [-o OUT]: the three-way merge of collections, in the form git
// calls a merge driver with (%O %A %B). Exit 0: merged; 1: merged with conflicts, listed on
// standard error; 2: bad arguments or an input that is no sound collection, nothing written.
int RunMergeCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);
const char* MergeUsage();
