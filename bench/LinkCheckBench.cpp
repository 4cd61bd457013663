// Checking 1,000 links spread over 20 ports of 127.0.0.1, each answer 50 ms late, from the
// Edit command to the results window, with the progress window shown throughout; the longest
// stall of the event loop meanwhile is reported beside the time.
#include "main/Globals.h"
#include "main/LinkCheckResults.h"
#include "main/TForm1.h"
#include "platform/ProgramFolder.h"
#include "support/LocalHttpServer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

constexpr int kLinks = 1000;
constexpr int kPorts = 20;
constexpr int kDelayMs = 50;

// Runs its setup once per process, through the static: the registry folder is wiped and made anew
// so settings from earlier runs carry no weight, and the program folder and working directory both
// point at PELVOR_PROGRAM_DIR.
void prepareProgram()
{
    static const bool prepared = [] {
        const auto folder = std::filesystem::temp_directory_path() / "pelvor-bench-linkcheck";
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        ::setenv("PELVOR_REGISTRY", folder.c_str(), 1);
        platform::SetProgramFolder(PELVOR_PROGRAM_DIR);
        std::filesystem::current_path(PELVOR_PROGRAM_DIR);
        return true;
    }();
    (void)prepared;
}

void BM_CheckThousandLinks(benchmark::State& state)
{
    prepareProgram();
    testing_support::LocalHttpServer server(kPorts, kDelayMs);
    const auto form = std::make_unique<TForm1>();
    // The global Form1 points at this form only while the benchmark runs and is reset at the end,
    // before the unique_ptr destroys the form.
    Form1 = form.get();
    // Ten categories of a hundred links, each link on the next port.
    TTovTreeNodes& items = form->TreeView->Items();
    for (int c = 0; c < 10; ++c) {
        TTovTreeNode* category = items.AddChild(nullptr, "Category " + std::to_string(c));
        for (int i = 0; i < kLinks / 10; ++i) {
            // Links are numbered across categories and spread over ports by remainder: category 3,
            // link 5 gives n = 305, served on port 305 % 20 = 5.
            const int n = c * (kLinks / 10) + i;
            category->LinkAddresses().Add(
                server.url(QStringLiteral("/ok?%1").arg(n), n % kPorts).toStdString());
            category->LinkDescriptions().Add("Link " + std::to_string(n));
        }
    }
    form->show();

    double longestStallMs = 0;
    for (auto _ : state) {
        QElapsedTimer sinceTick;
        qint64 longest = 0;
        // The ticker fires every 5 ms; each timeout stores the gap since the previous one, so a
        // gap above 5 ms means the event loop was busy.
        QTimer ticker;
        ticker.setInterval(5);
        QObject::connect(&ticker, &QTimer::timeout,
                         [&] { longest = std::max(longest, sinceTick.restart()); });
        QElapsedTimer clock;
        clock.start();
        sinceTick.start();
        ticker.start();
        form->a_links_checkall->trigger();
        if (!QTest::qWaitFor([&] { return form->LinkCheckResultsWindow() != nullptr; }, 60000))
            state.SkipWithError("the check did not end");
        // The results window is shown and painted before the clock stops.
        QApplication::processEvents();
        const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        ticker.stop();
        state.SetIterationTime(seconds);
        // Removes the 5 ms interval: a longest gap of 37 ms counts as a 32 ms stall. With no tick
        // at all the value is -5, which max leaves out.
        longestStallMs = std::max(longestStallMs, static_cast<double>(longest - 5));
        if (LinkCheckResults* results = form->LinkCheckResultsWindow()) {
            // The check must give one top-level row for each of the 1,000 links.
            if (results->list()->topLevelItemCount() != kLinks)
                state.SkipWithError("not every link has a row");
            results->close();
        }
        // Waits for the window to go, so that the next iteration's wait for it does not end at
        // once on the old window.
        if (!QTest::qWaitFor([&] { return form->LinkCheckResultsWindow() == nullptr; }, 1000))
            state.SkipWithError("the results window did not close");
    }
    state.counters["longest_stall_ms"] = longestStallMs;
    state.counters["requests"] = server.requests();
    Form1 = nullptr;
}

} // namespace

// Manual time takes only the span up to the painted results, not the closing that follows.
BENCHMARK(BM_CheckThousandLinks)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(2);
