#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// plvtool's import and export of browsers' bookmark files: `arguments` starts with the command.
// Returns the exit code as RunPlvTool does.
int RunExchangeCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

// Usage lines of these commands, for plvtool's usage text.
const char* ExchangeUsage();

// plvtool browsers: the browsers' profiles found for this user, one a line.
int RunBrowsersCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);
