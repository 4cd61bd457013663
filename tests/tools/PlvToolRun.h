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

// Runs plvtool's command line in this process; `errIsTerminal` as when standard error is one.
inline PlvToolResult runPlvTool(std::vector<std::string> arguments, bool errIsTerminal = false)
{
    std::ostringstream out, err;
    const int code = RunPlvTool(arguments, out, err, errIsTerminal);
    return {code, out.str(), err.str()};
}
