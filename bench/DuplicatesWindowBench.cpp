// The duplicates window over a million links in 10,000 groups of the same link: the time from
// the menu command to the window showing every group.
#include "BenchCollection.h"
#include "main/TDuplicatesWindow.h"
#include "main/TForm1.h"
#include "model/TTovTreeNodes.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <filesystem>

namespace {

using Clock = std::chrono::steady_clock;

TForm1& mainWindow()
{
    static TForm1* form = [] {
        const auto folder = std::filesystem::temp_directory_path() / "pelvor-bench-duplicates-registry";
        std::filesystem::create_directories(folder);
        ::setenv("PELVOR_REGISTRY", folder.c_str(), 1);
        auto* f = new TForm1;
        FillDuplicatesBenchCollection(f->TreeView->Items());
        f->show();
        // Lets the shown window handle its pending events before any timing starts.
        QApplication::processEvents();
        return f;
    }();
    return *form;
}

void BM_DuplicatesWindowFills(benchmark::State& state)
{
    TForm1& form = mainWindow();
    TDuplicatesWindow& window = *form.DuplicatesWindow;
    double processor = 0;
    for (auto _ : state) {
        // Hiding the window and processing events first makes each iteration open the window from
        // hidden.
        window.hide();
        QApplication::processEvents();
        const std::clock_t cpuStart = std::clock();
        const auto start = Clock::now();
        form.a_link_duplicates->trigger();
        // Wall time runs from the menu action until processEvents returns, and std::clock adds
        // this process's processor time for cpu_ms.
        QApplication::processEvents();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        processor += static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    }
    // These counters are taken from the window as the last iteration left it.
    state.counters["groups"] = static_cast<double>(window.Groups().size());
    state.counters["rows"] = window.RowCount();
    state.counters["cpu_ms"] = 1000 * processor / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DuplicatesWindowFills)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
