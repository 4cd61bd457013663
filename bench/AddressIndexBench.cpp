// The clipboard watcher's duplicate test on the large collection: a look-up in the address
// index, the same after an edit (which builds the index anew), and the plain scan of every list.
#include "BenchCollection.h"
#include "model/AddressIndex.h"
#include "model/TTovTreeNodes.h"

#include <benchmark/benchmark.h>

#include <cctype>
#include <string>

namespace {

TTovTreeNodes& collection()
{
    static TTovTreeNodes* nodes = [] {
        auto* n = new TTovTreeNodes;
        FillBenchCollection(*n);
        return n;
    }();
    return *nodes;
}

// An address the collection does not hold: the most expensive answer for the plain scan.
constexpr const char* kNewAddress = "http://www.example.org/not/stored/yet.html";

void BM_DuplicateTestIndexed(benchmark::State& state)
{
    TTovTreeNodes& nodes = collection();
    TAddressIndex index;
    index.Contains(nodes, kNewAddress);
    for (auto _ : state)
        benchmark::DoNotOptimize(index.Contains(nodes, kNewAddress));
}

// An address the collection holds, in other letter case: found, and confirmed in one list.
void BM_DuplicateTestIndexedStored(benchmark::State& state)
{
    TTovTreeNodes& nodes = collection();
    const std::string stored(nodes.GetNodeFromIndex(nodes.Count() / 2)->LinkAddresses()[7]);
    std::string asked = stored;
    for (char& c : asked)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    TAddressIndex index;
    if (!index.Contains(nodes, asked))
        state.SkipWithError("the stored address was not found");
    for (auto _ : state)
        benchmark::DoNotOptimize(index.Contains(nodes, asked));
}

void BM_DuplicateTestAfterAnEdit(benchmark::State& state)
{
    TTovTreeNodes& nodes = collection();
    TStringList& links = nodes.GetFirstNode()->LinkAddresses();
    TAddressIndex index;
    for (auto _ : state) {
        links.Add("http://edited/");
        benchmark::DoNotOptimize(index.Contains(nodes, kNewAddress));
        state.PauseTiming();
        links.Delete(links.Count() - 1);
        state.ResumeTiming();
    }
}

void BM_DuplicateTestPlainScan(benchmark::State& state)
{
    TTovTreeNodes& nodes = collection();
    for (auto _ : state)
        benchmark::DoNotOptimize(CollectionHoldsAddress(nodes, kNewAddress));
}

} // namespace

BENCHMARK(BM_DuplicateTestIndexed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DuplicateTestIndexedStored)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DuplicateTestAfterAnEdit)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DuplicateTestPlainScan)->Unit(benchmark::kMillisecond)->Iterations(5);
