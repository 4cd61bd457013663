// Finding the groups of the same link on a million links: in 10,000 groups, and where no link
// is the same as another; and the key of one address.
#include "BenchCollection.h"
#include "model/LinkDuplicates.h"
#include "model/SameLink.h"
#include "model/TTovTreeNodes.h"

#include <benchmark/benchmark.h>

namespace {

TTovTreeNodes& duplicatesCollection()
{
    static TTovTreeNodes* nodes = [] {
        auto* filled = new TTovTreeNodes;
        FillDuplicatesBenchCollection(*filled);
        return filled;
    }();
    return *nodes;
}

void BM_FindDuplicateLinks(benchmark::State& state)
{
    TTovTreeNodes& nodes = state.range(0) ? duplicatesCollection() : SharedBenchCollection();
    std::size_t groups = 0;
    for (auto _ : state)
        groups = FindDuplicateLinks(nodes).size();
    state.counters["groups"] = static_cast<double>(groups);
}
BENCHMARK(BM_FindDuplicateLinks)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_SameLinkKey(benchmark::State& state)
{
    const char* const addresses[] = {"http://www.example.com/section/page12/34/56.html",
                                     "HTTP://WWW.Example.com:80/section/page12/34/56.html?utm_source=bench",
                                     "https://example.org/a/b?z=1&y=2&x=3#top"};
    std::string key;
    for (auto _ : state)
        for (const char* address : addresses) {
            key.clear();
            AppendSameLinkKey(key, address);
            benchmark::DoNotOptimize(key.data());
        }
}
BENCHMARK(BM_SameLinkKey);

} // namespace
