// Finding links in the large collection: a search with the folded text kept (what each
// keystroke in the find window costs), the same after an edit of one category, the first
// search that folds everything, and the single search without keeping anything (plvtool).
#include "BenchCollection.h"
#include "model/LinkSearch.h"
#include "model/TTovTreeNodes.h"

#include <benchmark/benchmark.h>

namespace {

// One and two words, found in many links, in a few, and in none.
struct Text
{
    const char* name;
    const char* text;
};
constexpr Text kTexts[] = {
    {"one_word_every_link", "ОПИСАНИЕ"},     {"one_word_10000_links", "PAGE42/"},
    {"one_word_1_link", "page42/7/3.html"},  {"one_word_miss", "nowhere"},
    {"two_words_100_links", "ссылки 42/7/"}, {"two_words_miss", "page42/ nowhere"},
    {"one_letter_every_link", "e"},
};

void BM_FindKept(benchmark::State& state, const char* text)
{
    TTovTreeNodes& nodes = SharedBenchCollection();
    TLinkSearch search;
    search.Find(nodes, text, 1000);
    std::size_t total = 0;
    for (auto _ : state)
        total = search.Find(nodes, text, 1000).total;
    state.counters["found"] = static_cast<double>(total);
}

void BM_FindAfterAnEdit(benchmark::State& state)
{
    TTovTreeNodes& nodes = SharedBenchCollection();
    TStringList& links = nodes.GetNodeFromIndex(nodes.Count() / 2)->LinkAddresses();
    TLinkSearch search;
    search.Find(nodes, "nowhere", 1000);
    for (auto _ : state) {
        links.Put(0, "http://edited/");
        benchmark::DoNotOptimize(search.Find(nodes, "nowhere", 1000).total);
    }
}

void BM_FindFirst(benchmark::State& state)
{
    TTovTreeNodes& nodes = SharedBenchCollection();
    for (auto _ : state) {
        TLinkSearch search;
        benchmark::DoNotOptimize(search.Find(nodes, "nowhere", 1000).total);
        state.PauseTiming();
        search.Forget();
        state.ResumeTiming();
    }
}

void BM_FindOnce(benchmark::State& state, const char* text)
{
    TTovTreeNodes& nodes = SharedBenchCollection();
    for (auto _ : state)
        benchmark::DoNotOptimize(FindLinks(nodes, text, [](const TTovTreeNode*, int) {}));
}

const bool registered = [] {
    for (const Text& t : kTexts)
        benchmark::RegisterBenchmark((std::string("BM_FindKept/") + t.name).c_str(), BM_FindKept, t.text)
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_FindAfterAnEdit", BM_FindAfterAnEdit)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_FindFirst", BM_FindFirst)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("BM_FindOnce/one_word_miss", BM_FindOnce, "nowhere")
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    return true;
}();

} // namespace
