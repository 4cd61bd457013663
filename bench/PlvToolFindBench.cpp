// plvtool find and plvtool duplicates on the large collection beside plvtool check on it, each
// as a whole process with its output thrown away: the time from start to exit, the processor
// time the process used, and the ratio of the command to check in both.
#include "BenchCollection.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Run
{
    double seconds = 0;   // from start to exit
    double processor = 0; // user and system time of the process
};

Run run(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto start = Clock::now();
    pid_t child = 0;
    const int failed = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed)
        throw std::runtime_error("cannot start " + arguments[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    Run result;
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    result.processor = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1)
        throw std::runtime_error(arguments[1] + " failed");
    return result;
}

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
