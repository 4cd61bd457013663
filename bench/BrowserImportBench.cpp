// Browsers' bookmark stores of 100,000 bookmarks: plvtool import of each as a whole process
// (from start to exit, the goal is under a second), the reading alone in this process, and
// hostile stores of five megabytes, each of which must be decided within two seconds.
#include "ProcessRun.h"
#include "exchange/BrowserBookmarks.h"
#include "model/TTovTreeNodes.h"
#include "support/BrowserFixtures.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

constexpr int kBookmarks = 100'000;
// plvtool is run from the folder that PELVOR_PROGRAM_DIR names at build time.
const std::string kPlvTool = std::string(PELVOR_PROGRAM_DIR) + "/plvtool";

// The stores, made once per run in a folder of the benchmark's own.
struct Stores
{
    fs::path folder;
    std::string places, bookmarks;

    Stores()
    {
        // The process id in the folder name keeps two runs at the same time from writing into one
        // folder.
        folder = fs::temp_directory_path() / ("pelvor-bench-browsers-" + std::to_string(::getpid()));
        fs::create_directories(folder / "firefox");
        fs::create_directories(folder / "chromium");
        places = testing_support::MakeLargeFirefoxPlaces(folder / "firefox", kBookmarks);
        bookmarks = testing_support::MakeLargeChromiumBookmarks(folder / "chromium", kBookmarks);
    }
    ~Stores()
    {
        // The error_code overload of remove_all reports a failure through error instead of
        // throwing, which matters when this runs during static destruction at exit.
        std::error_code error;
        fs::remove_all(folder, error);
    }
};

const Stores& stores()
{
    // It is built on the first call, and each caller reaches it before its timed loop, so making
    // the stores is never timed.
    static const Stores made;
    return made;
}

const std::string& storeFile(exchange::BrowserStore store)
{
    return store == exchange::BrowserStore::Firefox ? stores().places : stores().bookmarks;
}

void BM_PlvToolImportBrowser(benchmark::State& state, exchange::BrowserStore store)
{
    const std::string& file = storeFile(store);
    const std::string out = (stores().folder / "out.plv").string();
    double processor = 0;
    for (auto _ : state) {
        const Run r = run({kPlvTool, "import", file, out});
        processor += r.processor;
        // The iteration records run's wall seconds for the child process, not the time of this
        // thread.
        state.SetIterationTime(r.seconds);
    }
    // This is plvtool's processor time averaged per run: for example, 3 runs totalling 1.5 s give
    // 500.
    state.counters["cpu_ms"] = 1000 * processor / static_cast<double>(state.iterations());
    state.counters["file_MB"] = static_cast<double>(fs::file_size(file)) / 1e6;
}

void BM_ReadBrowserStore(benchmark::State& state, exchange::BrowserStore store)
{
    const std::string& file = storeFile(store);
    for (auto _ : state) {
        TTovTreeNodes nodes;
        benchmark::DoNotOptimize(exchange::ImportBrowserBookmarks(file, store, nodes, nullptr).links);
    }
}

// Five megabytes: JSON nested past any depth, a title of five megabytes, and a database
// garbled after its first page.
std::string hostile(int kind)
{
    constexpr std::size_t kSize = 5'000'000;
    std::string bytes;
    if (kind == 0) {
        // Each 29-byte fragment opens an object and an array, and none is ever closed: about
        // 172,414 fragments, so roughly 345,000 levels of nesting.
        while (bytes.size() < kSize)
            bytes += R"({"type":"folder","children":[)";
    } else if (kind == 1) {
        // One bookmark whose name string is 5,000,000 'x' characters, with the document closed
        // normally after it.
        bytes = R"({"roots":{"other":{"children":[{"type":"url","url":"http://a/","name":")" +
                std::string(kSize, 'x') + R"("}]}}})";
    } else {
        std::ifstream in(stores().places, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
        // resize makes the copy exactly kSize bytes, cutting a larger file or padding a smaller
        // one with zero bytes.
        bytes.resize(kSize);
        // From offset 4096 on, every 13th byte is XORed with a fixed mask, and the bytes before it
        // are left as read.
        for (std::size_t i = 4096; i < bytes.size(); i += 13)
            bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
    }
    return bytes;
}

void BM_DecideHostileStore(benchmark::State& state)
{
    const int kind = static_cast<int>(state.range(0));
    const std::string bytes = hostile(kind);
    // Only the garbled database goes to the Firefox reader; both JSON inputs go to the Chromium
    // reader.
    const auto store = kind == 2 ? exchange::BrowserStore::Firefox : exchange::BrowserStore::Chromium;
    for (auto _ : state) {
        TTovTreeNodes nodes;
        // A thrown refusal is caught and treated like a finished import, so the measured time is
        // how long either answer takes.
        try {
            exchange::ImportBrowserBookmarksFromMemory(bytes, store, nodes, nullptr, "hostile");
        } catch (const std::exception&) {
        }
        benchmark::DoNotOptimize(nodes.Count());
    }
    state.SetLabel(kind == 0 ? "JSON nested" : kind == 1 ? "JSON title of 5 MB" : "database garbled");
}

} // namespace

// UseManualTime reports the times that SetIterationTime records, not the time of the benchmark
// thread.
BENCHMARK_CAPTURE(BM_PlvToolImportBrowser, firefox, exchange::BrowserStore::Firefox)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlvToolImportBrowser, chromium, exchange::BrowserStore::Chromium)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadBrowserStore, firefox, exchange::BrowserStore::Firefox)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadBrowserStore, chromium, exchange::BrowserStore::Chromium)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecideHostileStore)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
