#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// Running a helper program of the desktop, straight and never through a shell.
namespace platform {

// Runs the program named by the first argument, looked up on PATH, with the others as its
// arguments; its input is empty and its error output goes nowhere, and so does its output
// unless `output` takes it. Gives the exit status, or nothing when the program could not be
// started or was still running after `timeout` (it is then killed).
std::optional<int> RunProgram(const std::vector<std::string>& arguments, std::string* output = nullptr,
                              std::chrono::milliseconds timeout = std::chrono::seconds(10));

} // namespace platform
