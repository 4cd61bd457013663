// plvtool find on the large collection beside plvtool check on it, each as a whole process
// with its output thrown away: the time from start to exit, the processor time the process
// used, and the ratio of find to check in both.
#include "BenchCollection.h"
#include "ProcessRun.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

const std::string kPlvTool = std::string(PELVOR_PROGRAM_DIR) + "/plvtool";

void BM_PlvToolFindToCheck(benchmark::State& state, const char* text)
{
    const std::string& file = BenchCollectionFile();
    Run check, find;
    for (auto _ : state) {
        const Run c = run({kPlvTool, "check", file});
        const Run f = run({kPlvTool, "find", text, file});
        check.seconds += c.seconds;
        check.processor += c.processor;
        find.seconds += f.seconds;
        find.processor += f.processor;
        state.SetIterationTime(f.seconds);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["check_ms"] = 1000 * check.seconds / n;
    state.counters["find_ms"] = 1000 * find.seconds / n;
    state.counters["ratio"] = find.seconds / check.seconds;
    state.counters["check_cpu_ms"] = 1000 * check.processor / n;
    state.counters["find_cpu_ms"] = 1000 * find.processor / n;
    state.counters["cpu_ratio"] = find.processor / check.processor;
}

const bool registered = [] {
    const std::pair<const char*, const char*> texts[] = {
        {"one_word_miss", "nowhere"},
        {"one_word_10000_links", "PAGE42/"},
        {"two_words_100_links", "ссылки 42/7/"},
        {"every_link", "описание"},
    };
    for (const auto& [name, text] : texts)
        benchmark::RegisterBenchmark((std::string("BM_PlvToolFindToCheck/") + name).c_str(),
                                     BM_PlvToolFindToCheck, text)
            ->Iterations(5)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
