// Start-up with the large collection as the last file, to the main window shown with the first
// category's links listed, beside the model-only load of the same file, with their ratio.
#include "BenchCollection.h"
#include "app/StartUp.h"
#include "lang/LanguageKeys.h"
#include "main/Globals.h"
#include "main/TForm1.h"
#include "model/CollectionFile.h"
#include "platform/RegistryHive.h"
#include "settings/SettingsKey.h"
#include "settings/TovTools.h"

#include <QApplication>
#include <QProcess>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace {

using Clock = std::chrono::steady_clock;

double cpuSeconds()
{
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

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

// The time from the start-up routine to the shown window, which must list the first category's
// links when a collection is expected.
double timedStartUp(bool withLinks = true)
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
    if (!windows.MainForm->isVisible())
        throw std::runtime_error("the window did not show");
    if (withLinks && windows.MainForm->ListView->Count() == 0)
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
    for (auto _ : state)
        state.SetIterationTime(timedStartUp(false));
    state.counters["parses_per_start"] =
        static_cast<double>(platform::RegistryHive::Parses() - parsesBefore) /
        static_cast<double>(state.iterations());
    state.counters["hive_KB"] =
        static_cast<double>(std::filesystem::file_size(std::filesystem::path(std::getenv("PELVOR_REGISTRY")) /
                                                       "HKEY_CURRENT_USER.reg")) /
        1000;
}

// Settings of their own for the child processes, naming the one-category collection as the
// last file.
QString oneCategorySettings()
{
    const auto folder = std::filesystem::temp_directory_path() / "pelvor-bench-one-category-registry";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "HKEY_CURRENT_USER.reg", std::ios::binary)
        << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Orbent\\Pelvor]\n\"LastFile\"=\""
        << OneCategoryCollectionFile() << "\"\n\n";
    return QString::fromStdString(folder.string());
}

struct ChildRun
{
    double seconds = 0;
    double peakMegabytes = 0;
    long links = 0;
};

// One measured run in a child process: its time and its peak resident memory.
ChildRun runChild(const QString& mode, const std::string& argument, const QString& registry)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PELVOR_REGISTRY"), registry);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    child.start(QStringLiteral(PELVOR_STARTUP_CHILD), {mode, QString::fromStdString(argument)});
    if (!child.waitForFinished(600'000) || child.exitStatus() != QProcess::NormalExit ||
        child.exitCode() != 0)
        throw std::runtime_error("the measured run failed: " + mode.toStdString());
    ChildRun run;
    long kilobytes = 0;
    if (std::sscanf(child.readAllStandardOutput().constData(), "%lf %ld %ld", &run.seconds, &kilobytes,
                    &run.links) != 3)
        throw std::runtime_error("the measured run reported nothing: " + mode.toStdString());
    run.peakMegabytes = static_cast<double>(kilobytes) / 1024;
    return run;
}

// A collection of one category holding a million links, shown at start: the model-only load and
// the start-up each run in a process of their own, so that their peak memory can be compared.
void BM_OneCategoryStartUpToModelRatio(benchmark::State& state)
{
    const QString registry = oneCategorySettings();
    ChildRun model;
    ChildRun startUp;
    for (auto _ : state) {
        const ChildRun m = runChild(QStringLiteral("model"), OneCategoryCollectionFile(), registry);
        const ChildRun s = runChild(QStringLiteral("startup"), PELVOR_PROGRAM_DIR, registry);
        if (s.links != m.links || m.links != 1'000'000)
            throw std::runtime_error("the window did not list the category's million links");
        model.seconds += m.seconds;
        startUp.seconds += s.seconds;
        model.peakMegabytes = std::max(model.peakMegabytes, m.peakMegabytes);
        startUp.peakMegabytes = std::max(startUp.peakMegabytes, s.peakMegabytes);
        state.SetIterationTime(s.seconds);
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["model_ms"] = 1000 * model.seconds / iterations;
    state.counters["startup_ms"] = 1000 * startUp.seconds / iterations;
    state.counters["ratio"] = startUp.seconds / model.seconds;
    state.counters["model_peak_MB"] = model.peakMegabytes;
    state.counters["startup_peak_MB"] = startUp.peakMegabytes;
    state.counters["memory_ratio"] = startUp.peakMegabytes / model.peakMegabytes;
}

// A settings file of about 25 MB, most of it other programs' keys, written afresh just before
// each start as another program would: start-up must read it once, and the end must write it
// once.
std::filesystem::path prepareLargeHive(const char* name)
{
    const auto folder = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    ::setenv("PELVOR_REGISTRY", folder.c_str(), 1);
    return folder / "HKEY_CURRENT_USER.reg";
}

std::string largeHiveText(const std::string& language, std::size_t size)
{
    std::string text = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Orbent\\Pelvor]\n\"LastFile\"=\"\"\n"
                       "\"Language\"=\"" +
                       language + "\"\n\n";
    const std::string filler(200, 'x');
    for (int key = 0; text.size() < size; ++key) {
        text += "[HKEY_CURRENT_USER\\Software\\Other\\Key" + std::to_string(key) + "]\n";
        for (int value = 0; value < 10; ++value)
            text += "\"Value" + std::to_string(value) + "\"=\"" + filler + "\"\n";
        text += '\n';
    }
    return text;
}

void BM_StartUpAndEndWithLargeSettingsFile(benchmark::State& state)
{
    const std::filesystem::path hive = prepareLargeHive("pelvor-bench-large-registry");
    // The language the start chooses anyway, as a settings file of some use holds it.
    const std::string text = largeHiveText("English.LNG", 25'000'000);
    double endSeconds = 0;
    double endCpuSeconds = 0;
    const std::uint64_t parsesBefore = platform::RegistryHive::Parses();
    for (auto _ : state) {
        std::ofstream(hive, std::ios::binary | std::ios::trunc) << text;
        ShowMainForm = false;
        CurrentFile.clear();
        ChosenLanguageFile.clear();
        Modified = false;
        TProgramWindows windows;
        auto start = Clock::now();
        StartUp(nullptr, windows, PELVOR_PROGRAM_DIR, {});
        QApplication::processEvents();
        state.SetIterationTime(secondsSince(start));
        if (!windows.MainForm->isVisible())
            throw std::runtime_error("the window did not show");
        // The end: the close query writes every setting and the window's place.
        start = Clock::now();
        const double cpuBefore = cpuSeconds();
        bool canClose = false;
        windows.MainForm->FormCloseQuery(canClose);
        endSeconds += secondsSince(start);
        endCpuSeconds += cpuSeconds() - cpuBefore;
        if (!canClose)
            throw std::runtime_error("the window did not close");
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["end_ms"] = 1000 * endSeconds / iterations;
    // On a busy machine the processor time tells more than the time on the clock.
    state.counters["end_cpu_ms"] = 1000 * endCpuSeconds / iterations;
    state.counters["parses_per_run"] =
        static_cast<double>(platform::RegistryHive::Parses() - parsesBefore) / iterations;
    state.counters["hive_MB"] = static_cast<double>(std::filesystem::file_size(hive)) / 1e6;
}

// A language file of about 30 MB named by the settings, its entries after a long run of other
// lines: the window must read it once, not once for every text.
void BM_StartUpWithLargeLanguageFile(benchmark::State& state)
{
    const auto languageFile = std::filesystem::temp_directory_path() / "pelvor-bench-large-language.lng";
    {
        std::ofstream out(languageFile, std::ios::binary | std::ios::trunc);
        const std::string filler = "; " + std::string(100, '-') + "\r\n";
        for (std::size_t written = 0; written < 30'000'000; written += filler.size())
            out << filler;
        for (const std::string_view key : language_keys::AllKeys())
            out << key << "=\"" << key << " text\"\r\n";
    }
    const std::filesystem::path hive = prepareLargeHive("pelvor-bench-language-registry");
    std::ofstream(hive, std::ios::binary | std::ios::trunc) << largeHiveText(languageFile.string(), 0);
    for (auto _ : state) {
        ShowMainForm = false;
        CurrentFile.clear();
        ChosenLanguageFile.clear();
        TProgramWindows windows;
        const auto start = Clock::now();
        StartUp(nullptr, windows, PELVOR_PROGRAM_DIR, {});
        QApplication::processEvents();
        state.SetIterationTime(secondsSince(start));
        if (!windows.MainForm->isVisible() || windows.MainForm->KeptText("NotSaved") != "NotSaved text")
            throw std::runtime_error("the window did not show in the language of the file");
    }
    state.counters["language_MB"] = static_cast<double>(std::filesystem::file_size(languageFile)) / 1e6;
}

} // namespace

BENCHMARK(BM_OneCategoryStartUpToModelRatio)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartUpWithDeepSettingsFile)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartUpAndEndWithLargeSettingsFile)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartUpWithLargeLanguageFile)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartUpToModelRatio)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
