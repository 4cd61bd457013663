#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

class TApplication;
class TForm1;
class TForm2;

// The long-lived windows, destroyed in the reverse order of their creation however the
// program ends, so the main window's destruction handler always runs.
struct TProgramWindows
{
    std::unique_ptr<TForm1> MainForm;
    std::unique_ptr<TForm2> DialogForm;

    TProgramWindows();
    ~TProgramWindows();
    TProgramWindows(const TProgramWindows&) = delete;
    TProgramWindows& operator=(const TProgramWindows&) = delete;
};

// Runs start-up: fixes the program folder as the working directory, chooses the collection,
// creates the windows and goes the first-run, removal or normal way. Returns the exit code
// when the program is to end before the message loop; nothing when the loop is to run.
// Errors before the windows exist (a registry file that cannot be read) go to the caller.
// Without an application object the minimise and restore hooks are left out.
std::optional<int> StartUp(TApplication* application, TProgramWindows& windows,
                           const std::string& programFolder, const std::vector<std::string>& arguments);
