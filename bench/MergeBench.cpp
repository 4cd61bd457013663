// plvtool merge of three versions of a large collection, each side with about 1% of its links
// edited, beside plvtool check of the same three files: the merge should cost at most twice
// the three checks (BM_MergeOverCheck gives the ratio, BM_MergeOverCheckProcesses the same for
// plvtool run as a process of its own each time), and 1,000,000 links take under 3 s.
#include "ProcessRun.h"

#include "model/CollectionFile.h"
#include "model/TTovTreeNodes.h"
#include "tools/PlvTool.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>

namespace {

struct Versions
{
    std::string base, mine, theirs, out;
};

std::string file(const std::string& name)
{
    return (std::filesystem::temp_directory_path() / ("pelvor-bench-merge-" + name + ".plv")).string();
}

// 100 links a category; each side edits about 1% of the links: descriptions, deletions,
// additions and moves.
void fill(TTovTreeNodes& nodes, int links)
{
    for (int c = 0; c < links / 100; ++c) {
        TTovTreeNode* node = nodes.AddChild(c % 100 == 0 ? nullptr : nodes.Root(nodes.RootCount() - 1),
                                            "Category " + std::to_string(c));
        for (int l = 0; l < 100; ++l) {
            const std::string id = std::to_string(c) + "/" + std::to_string(l);
            node->AddLink("http://www.example.com/section/page" + id + ".html", "Описание ссылки " + id);
        }
    }
}

void edit(TTovTreeNodes& nodes, unsigned seed, const std::string& side)
{
    std::mt19937 rng(seed);
    const int edits = 0;
    int links = 0;
    for (const TTovTreeNode* node = nodes.GetFirstNode(); node; node = node->GetNext())
        links += node->LinkCount();
    for (int e = edits; e < links / 100; ++e) {
        TTovTreeNode* node = nodes.GetNodeFromIndex(static_cast<int>(rng() % nodes.Count()));
        const int i = static_cast<int>(rng() % node->LinkCount());
        switch (e % 4) {
        case 0:
            node->ReplaceLink(i, std::string(node->LinkAddress(i)), side + " note " + std::to_string(e));
            break;
        case 1:
            node->DeleteLink(i);
            break;
        case 2:
            node->InsertLink(i, "http://" + side + ".example/" + std::to_string(e), "new");
            break;
        default: {
            TTovTreeNode* to = nodes.GetNodeFromIndex(static_cast<int>(rng() % nodes.Count()));
            const std::string address(node->LinkAddress(i)), description(node->LinkDescription(i));
            node->DeleteLink(i);
            to->AddLink(address, description);
        }
        }
    }
}

const Versions& versions(int links)
{
    static std::map<int, Versions> made;
    auto found = made.find(links);
    if (found != made.end())
        return found->second;
    const std::string size = std::to_string(links);
    Versions v{file(size + "-base"), file(size + "-mine"), file(size + "-theirs"), file(size + "-out")};
    TTovTreeNodes base, side;
    fill(base, links);
    SaveToFile(base, v.base);
    fill(side, links);
    edit(side, 1, "mine");
    SaveToFile(side, v.mine);
    side.Clear();
    fill(side, links);
    edit(side, 2, "theirs");
    SaveToFile(side, v.theirs);
    return made.emplace(links, v).first->second;
}

int runInProcess(const std::vector<std::string>& arguments)
{
    std::ostringstream out, err;
    return RunPlvTool(arguments, out, err, false);
}

void BM_CheckThree(benchmark::State& state)
{
    const Versions& v = versions(static_cast<int>(state.range(0)));
    for (auto _ : state)
        for (const std::string* f : {&v.base, &v.mine, &v.theirs})
            benchmark::DoNotOptimize(runInProcess({"check", *f}));
}

void BM_Merge(benchmark::State& state)
{
    const Versions& v = versions(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(runInProcess({"merge", v.base, v.mine, v.theirs, "-o", v.out}));
}

// The goal itself: the merge's processor time over that of the three checks, both measured in
// each iteration (processor time, so that other programs on the machine weigh less).
void BM_MergeOverCheck(benchmark::State& state)
{
    const Versions& v = versions(static_cast<int>(state.range(0)));
    double check = 0, merge = 0;
    for (auto _ : state) {
        std::clock_t start = std::clock();
        for (const std::string* f : {&v.base, &v.mine, &v.theirs})
            benchmark::DoNotOptimize(runInProcess({"check", *f}));
        check += static_cast<double>(std::clock() - start);
        start = std::clock();
        benchmark::DoNotOptimize(runInProcess({"merge", v.base, v.mine, v.theirs, "-o", v.out}));
        merge += static_cast<double>(std::clock() - start);
    }
    state.counters["merge/check"] = check > 0 ? merge / check : 0;
    state.counters["merge_ms"] = merge * 1000 / CLOCKS_PER_SEC / static_cast<double>(state.iterations());
}

// The same as whole processes, as a person or git runs them: each run starts with nothing
// read and nothing held.
void BM_MergeOverCheckProcesses(benchmark::State& state)
{
    const std::string plvtool = std::string(PELVOR_PROGRAM_DIR) + "/plvtool";
    const Versions& v = versions(static_cast<int>(state.range(0)));
    Run check, merge;
    for (auto _ : state) {
        for (const std::string* f : {&v.base, &v.mine, &v.theirs}) {
            const Run c = run({plvtool, "check", *f});
            check.seconds += c.seconds;
            check.processor += c.processor;
        }
        const Run m = run({plvtool, "merge", v.base, v.mine, v.theirs, "-o", v.out});
        merge.seconds += m.seconds;
        merge.processor += m.processor;
        state.SetIterationTime(m.seconds);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["merge/check"] = merge.processor / check.processor;
    state.counters["merge/check_wall"] = merge.seconds / check.seconds;
    state.counters["merge_cpu_ms"] = 1000 * merge.processor / n;
    state.counters["check3_cpu_ms"] = 1000 * check.processor / n;
}

} // namespace

BENCHMARK(BM_MergeOverCheckProcesses)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_MergeOverCheck)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckThree)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Merge)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();
