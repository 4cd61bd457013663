// plvtool find and plvtool duplicates on the large collection beside plvtool check on it, each
// as a whole process with its output thrown away: the time from start to exit, the processor
// time the process used, and the ratio of the command to check in both.
#include "BenchCollection.h"
#include "ProcessRun.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

const std::string kPlvTool = std::string(PELVOR_PROGRAM_DIR) + "/plvtool";

// The command's run beside plvtool check on the same file.
void timeBesideCheck(benchmark::State& state, const std::string& file,
                     const std::vector<std::string>& command)
{
    std::vector<std::string> arguments{kPlvTool};
    arguments.insert(arguments.end(), command.begin(), command.end());
    arguments.push_back(file);
    Run check, find;
    for (auto _ : state) {
        const Run c = run({kPlvTool, "check", file});
        const Run f = run(arguments);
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

void BM_PlvToolFindToCheck(benchmark::State& state, const char* text)
{
    timeBesideCheck(state, BenchCollectionFile(), {"find", text});
}

// plvtool duplicates on a million links in 10,000 groups of the same link, and on a million
// links none of which is the same as another.
void BM_PlvToolDuplicatesToCheck(benchmark::State& state, bool groups)
{
    timeBesideCheck(state, groups ? DuplicatesCollectionFile() : BenchCollectionFile(), {"duplicates"});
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
    for (const bool groups : {true, false})
        benchmark::RegisterBenchmark(groups ? "BM_PlvToolDuplicatesToCheck/10000_groups"
                                            : "BM_PlvToolDuplicatesToCheck/none",
                                     BM_PlvToolDuplicatesToCheck, groups)
            ->Iterations(5)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
