// Start-up with the large collection as the last file, to the main window shown with the first
// category's links listed, beside the model-only load of the same file, with their ratio.
#include "BenchCollection.h"
#include "app/StartUp.h"
#include "main/Globals.h"
#include "main/TForm1.h"
#include "model/CollectionFile.h"
#include "platform/RegistryHive.h"
#include "settings/SettingsKey.h"
#include "settings/TovTools.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Settings of their own, naming the large collection as the last file.
void prepareSettings()
{
    static const bool prepared = [] {
        const auto folder = std::filesystem::temp_directory_path() / "pelvor-bench-registry";
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        ::setenv("PELVOR_REGISTRY", folder.c_str(), 1);
        CreateUserKey(SettingsKey);
        WriteUserString(SettingsKey, "LastFile", BenchCollectionFile());
        return true;
    }();
    (void)prepared;
}

// The time from the start-up routine to the shown window listing the first category's links.
double timedStartUp()
{
    ShowMainForm = false;
    CurrentFile.clear();
    ChosenLanguageFile.clear();
    Modified = false;
    TProgramWindows windows;
    const auto start = Clock::now();
    StartUp(nullptr, windows, PELVOR_PROGRAM_DIR, {});
    QApplication::processEvents();
    const double seconds = secondsSince(start);
    if (!windows.MainForm->isVisible() || windows.MainForm->ListView->Count() == 0)
        throw std::runtime_error("the window did not show the first category's links");
    return seconds;
}

void BM_StartUpToModelRatio(benchmark::State& state)
{
    prepareSettings();
    double model = 0;
    double startUp = 0;
    for (auto _ : state) {
        {
            TTovTreeNodes nodes;
            const auto start = Clock::now();
            LoadFromFile(nodes, BenchCollectionFile());
            model += secondsSince(start);
        }
        const double seconds = timedStartUp();
        startUp += seconds;
        QApplication::processEvents();
        state.SetIterationTime(seconds);
    }
    state.counters["model_ms"] = 1000 * model / static_cast<double>(state.iterations());
    state.counters["startup_ms"] = 1000 * startUp / static_cast<double>(state.iterations());
    state.counters["ratio"] = startUp / model;
}

// A settings file of about 53 KB whose keys nest hundreds of levels deep, as a hand-made or
// damaged file may: start-up reads many values, and must not parse the file for each one.
void prepareDeepHive()
{
    const auto folder = std::filesystem::temp_directory_path() / "pelvor-bench-deep-registry";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    ::setenv("PELVOR_REGISTRY", folder.c_str(), 1);
    std::string text =
        "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Orbent\\Pelvor]\n\"RunMinimize\"=dword:00000000\n\n";
    for (int branch = 0; text.size() < 53'000; ++branch) {
        std::string path = "HKEY_CURRENT_USER\\Deep" + std::to_string(branch);
        for (int level = 0; level < 500 && text.size() < 53'000; ++level) {
            path += "\\k" + std::to_string(level % 10);
            text += "[" + path + "]\n\"v\"=\"" + std::to_string(level) + "\"\n\n";
        }
    }
    std::ofstream(folder / "HKEY_CURRENT_USER.reg", std::ios::binary) << text;
}

void BM_StartUpWithDeepSettingsFile(benchmark::State& state)
{
    prepareDeepHive();
    const std::uint64_t parsesBefore = platform::RegistryHive::Parses();
    for (auto _ : state) {
        ShowMainForm = false;
        CurrentFile.clear();
        ChosenLanguageFile.clear();
        Modified = false;
        TProgramWindows windows;
        const auto start = Clock::now();
        StartUp(nullptr, windows, PELVOR_PROGRAM_DIR, {});
        QApplication::processEvents();
        state.SetIterationTime(secondsSince(start));
        if (!windows.MainForm->isVisible())
            throw std::runtime_error("the window did not show");
    }
    state.counters["parses_per_start"] =
        static_cast<double>(platform::RegistryHive::Parses() - parsesBefore) /
        static_cast<double>(state.iterations());
    state.counters["hive_KB"] =
        static_cast<double>(std::filesystem::file_size(std::filesystem::path(std::getenv("PELVOR_REGISTRY")) /
                                                       "HKEY_CURRENT_USER.reg")) /
        1000;
}

} // namespace

BENCHMARK(BM_StartUpWithDeepSettingsFile)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartUpToModelRatio)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
