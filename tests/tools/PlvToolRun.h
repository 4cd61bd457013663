#pragma once

#include "tools/PlvTool.h"

#include <sstream>
#include <string>
#include <vector>

// What one run of plvtool gave: its exit code and what it wrote to each stream.
struct PlvToolResult
{
    int code;
    std::string out, err;
};

inline PlvToolResult runPlvTool(std::vector<std::string> arguments)
{
    std::ostringstream out, err;
    const int code = RunPlvTool(arguments, out, err);
    return {code, out.str(), err.str()};
}
