/*
 * Hands plvtool's arguments, less the program name, and the standard streams to RunPlvTool.
 */
#include "tools/PlvTool.h"

#include "platform/Terminal.h"

#include <iostream>

int main(int argc, char** argv)
{
    std::ios::sync_with_stdio(false);
    return RunPlvTool(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr,
                      platform::StandardErrorIsTerminal());
}
