// The find window over the large collection: the time from a keystroke in its text field to
// the list showing the links for the new text, for one and two words, found and not found.
// Each iteration types the text's last letter into the field that holds the rest of it.
#include "BenchCollection.h"
#include "main/TFindWindow.h"
#include "main/TForm1.h"
#include "model/TTovTreeNodes.h"

#include <QApplication>
#include <QTest>
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

TForm1& mainWindow()
{
    static TForm1* form = [] {
        // Settings of their own, so the window reads nothing of the user's.
        const auto folder = std::filesystem::temp_directory_path() / "pelvor-bench-find-registry";
        std::filesystem::create_directories(folder);
        ::setenv("PELVOR_REGISTRY", folder.c_str(), 1);
        auto* f = new TForm1;
        FillBenchCollection(f->TreeView->Items());
        f->show();
        f->a_link_findExecute();
        QApplication::processEvents();
        return f;
    }();
    return *form;
}

void BM_KeystrokeToResults(benchmark::State& state, const char* utf8)
{
    TForm1& form = mainWindow();
    TFindWindow& window = *form.FindWindow;
    const QString text = QString::fromUtf8(utf8);
    const QString prefix = text.chopped(1);
    const QChar last = text.back();
    double processor = 0;
    for (auto _ : state) {
        window.eFind->setText(prefix);
        window.Search();
        const std::clock_t cpuStart = std::clock();
        const auto start = Clock::now();
        if (last.unicode() < 0x80)
            QTest::keyClick(window.eFind, last.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, window.eFind, Qt::Key_unknown, QString(last), {});
        // The search runs once the keys typed so far are taken; then the list lays out anew.
        while (window.SearchPending())
            QApplication::processEvents();
        QApplication::processEvents();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        processor += static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    }
    state.counters["found"] = static_cast<double>(window.TotalFound());
    state.counters["cpu_ms"] = 1000 * processor / static_cast<double>(state.iterations());
}

const bool registered = [] {
    const std::pair<const char*, const char*> texts[] = {
        {"one_word_every_link", "ОПИСАНИЕ"},     {"one_word_10000_links", "PAGE42/"},
        {"one_word_1_link", "page42/7/3.html"},  {"one_word_miss", "nowhere"},
        {"two_words_100_links", "ссылки 42/7/"}, {"two_words_miss", "page42/ nowhere"},
    };
    for (const auto& [name, text] : texts)
        benchmark::RegisterBenchmark((std::string("BM_KeystrokeToResults/") + name).c_str(),
                                     BM_KeystrokeToResults, text)
            ->UseManualTime()
            ->Iterations(20)
            ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
