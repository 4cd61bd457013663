// One measured run in a process of its own, so that its peak memory is its own: either the
// model-only load of a collection file or the program's start-up to the shown window with that
// file as the last one. Prints the seconds taken and the process's peak resident memory in KB.
//
//   pelvor_bench_startup_child model <file>
//   pelvor_bench_startup_child startup <program folder>   (the settings name the file)
#include "app/StartUp.h"
#include "main/Globals.h"
#include "main/TForm1.h"
#include "model/CollectionFile.h"
#include "model/TTovTreeNodes.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// The high-water mark of this process's resident memory. Not getrusage's maximum: Linux keeps
// that across exec, so a child of a large benchmark process would report its parent's.
long peakKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return 0;
}

int report(Clock::time_point start, long links)
{
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("%.6f %ld %ld\n", seconds, peakKilobytes(), links);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    if (std::strcmp(argv[1], "model") == 0) {
        TTovTreeNodes nodes;
        const auto start = Clock::now();
        LoadFromFile(nodes, argv[2]);
        const TTovTreeNode* first = nodes.GetFirstNode();
        return report(start, first ? first->LinkAddresses().Count() : 0);
    }
    if (std::strcmp(argv[1], "startup") != 0)
        return 2;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    ShowMainForm = false;
    TProgramWindows windows;
    const auto start = Clock::now();
    StartUp(nullptr, windows, argv[2], {});
    QApplication::processEvents();
    if (!windows.MainForm || !windows.MainForm->isVisible())
        return 3;
    return report(start, windows.MainForm->ListView->Count());
}
