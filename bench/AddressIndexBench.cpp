// The clipboard watcher's duplicate test on the large collection: a look-up in the address
// index, the same right after each kind of edit, and the plain scan of every list. The edits
// run on the collection of 10,000 categories and on one of a single category holding all the
// million links, where one list is as large as the whole collection.
#include "BenchCollection.h"
#include "model/AddressIndex.h"
#include "model/TTovTreeNodes.h"

#include <benchmark/benchmark.h>

#include <cctype>
#include <memory>
#include <string>

namespace {

constexpr int kOneCategoryLinks = 1'000'000;

TTovTreeNodes& oneCategory()
{
    static TTovTreeNodes* nodes = [] {
        auto* n = new TTovTreeNodes;
        TTovTreeNode* node = n->AddChild(nullptr, "Everything");
        for (int l = 0; l < kOneCategoryLinks; ++l) {
            const std::string id = std::to_string(l);
            node->LinkAddresses().Add("http://www.example.com/section/page" + id + ".html");
            node->LinkDescriptions().Add("Описание ссылки " + id);
        }
        return n;
    }();
    return *nodes;
}

// An address the collection does not hold: the most expensive answer for the plain scan.
constexpr const char* kNewAddress = "http://www.example.org/not/stored/yet.html";

std::string upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

void BM_DuplicateTestIndexed(benchmark::State& state)
{
    TTovTreeNodes& nodes = SharedBenchCollection();
    TAddressIndex index;
    index.Contains(nodes, kNewAddress);
    for (auto _ : state)
        benchmark::DoNotOptimize(index.Contains(nodes, kNewAddress));
}

// An address the collection holds, in other letter case: found, and confirmed in one list.
void BM_DuplicateTestIndexedStored(benchmark::State& state)
{
    TTovTreeNodes& nodes = SharedBenchCollection();
    const std::string asked =
        upper(std::string(nodes.GetNodeFromIndex(nodes.Count() / 2)->LinkAddresses()[7]));
    TAddressIndex index;
    if (!index.Contains(nodes, asked))
        state.SkipWithError("the stored address was not found");
    for (auto _ : state)
        benchmark::DoNotOptimize(index.Contains(nodes, asked));
}

// The first question after a collection is read builds the table.
void BM_DuplicateTestFirstAfterReading(benchmark::State& state)
{
    TTovTreeNodes& nodes = SharedBenchCollection();
    for (auto _ : state) {
        auto index = std::make_unique<TAddressIndex>();
        benchmark::DoNotOptimize(index->Contains(nodes, kNewAddress));
        state.PauseTiming();
        state.counters["index_MB"] = static_cast<double>(index->MemoryBytes()) / (1 << 20);
        index.reset();
        state.ResumeTiming();
    }
}

// Timed together: the edit (which the index follows) and the question after it.
void BM_DuplicateTestAfterAnEdit(benchmark::State& state)
{
    TTovTreeNodes& nodes = SharedBenchCollection();
    TStringList& links = nodes.GetFirstNode()->LinkAddresses();
    TAddressIndex index;
    index.Contains(nodes, kNewAddress);
    for (auto _ : state) {
        links.Add("http://edited/");
        benchmark::DoNotOptimize(index.Contains(nodes, kNewAddress));
        state.PauseTiming();
        links.Delete(links.Count() - 1);
        state.ResumeTiming();
    }
}

enum class Edit { Add, Put, InsertFirst, MoveWithin, MoveAcross, AddCategory };

// An edit, then the question for the address it touched, repeated; only the question is timed.
// Every second round undoes the edit of the round before, so an even number of rounds leaves the
// collection as it was. The question checks its answer, so a wrong one stops the run.
void editThenDecide(benchmark::State& state, TTovTreeNodes& nodes)
{
    const auto edit = static_cast<Edit>(state.range(0));
    TTovTreeNode* first = nodes.GetFirstNode();
    TTovTreeNode* last = nodes.GetNodeFromIndex(nodes.Count() - 1);
    TStringList& links = first->LinkAddresses();
    const std::string stored(links[links.Count() / 2]);
    const std::string added = "http://edited.example.net/page.html";
    TAddressIndex index;
    index.Contains(nodes, kNewAddress);
    bool done = false;
    for (auto _ : state) {
        state.PauseTiming();
        done = !done;
        std::string asked = added;
        bool held = done;
        switch (edit) {
        case Edit::Add:
            if (done)
                links.Add(added);
            else
                links.Delete(links.Count() - 1);
            break;
        case Edit::Put:
            links.Put(links.Count() / 2, done ? added : stored);
            break;
        case Edit::InsertFirst:
            if (done)
                links.Insert(0, added);
            else
                links.Delete(0);
            break;
        case Edit::MoveWithin:
            if (done)
                links.Move(0, links.Count() - 1);
            else
                links.Move(links.Count() - 1, 0);
            asked = links[0];
            held = true;
            break;
        case Edit::MoveAcross: {
            // The first category's first link to the end of the last category and back (to the
            // end of the same list and back, where there is one category).
            TStringList& from = done ? links : last->LinkAddresses();
            TStringList& to = done ? last->LinkAddresses() : links;
            const int at = done ? 0 : from.Count() - 1;
            asked = from[at];
            from.Delete(at);
            to.Insert(done ? to.Count() : 0, asked);
            held = true;
            break;
        }
        case Edit::AddCategory:
            if (done) {
                TTovTreeNode* node = nodes.AddChild(nullptr, "New");
                for (int l = 0; l < 100; ++l)
                    node->LinkAddresses().Add(added + "#" + std::to_string(l));
            } else {
                nodes.Delete(nodes.GetNodeFromIndex(nodes.Count() - 1));
            }
            asked = added + "#7";
            break;
        }
        asked = upper(asked);
        state.ResumeTiming();
        const bool answer = index.Contains(nodes, asked);
        if (answer != held) {
            state.SkipWithError("the index gave a wrong answer");
            break;
        }
    }
    state.SetLabel(state.range(0) == 0   ? "add"
                   : state.range(0) == 1 ? "put"
                   : state.range(0) == 2 ? "insert first"
                   : state.range(0) == 3 ? "move within"
                   : state.range(0) == 4 ? "move across"
                                         : "add category");
}

void BM_EditThenDecision(benchmark::State& state)
{
    editThenDecide(state, SharedBenchCollection());
}

void BM_EditThenDecisionOneCategory(benchmark::State& state)
{
    editThenDecide(state, oneCategory());
}

// The edit itself when it is large: a category of 1,000,000 links deleted, with and without an
// index that follows the collection (each of its addresses then leaves the index).
void BM_DeleteLargeCategory(benchmark::State& state)
{
    const bool indexed = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            TTovTreeNodes nodes;
            TTovTreeNode* node = nodes.AddChild(nullptr, "Everything");
            for (int l = 0; l < kOneCategoryLinks; ++l)
                node->LinkAddresses().Add("http://www.example.com/section/page" + std::to_string(l) +
                                          ".html");
            TAddressIndex index;
            if (indexed)
                index.Contains(nodes, kNewAddress);
            state.ResumeTiming();
            nodes.Delete(node);
            state.PauseTiming();
            if (indexed && index.Contains(nodes, kNewAddress))
                state.SkipWithError("the index gave a wrong answer");
        } // freed untimed
        state.ResumeTiming();
    }
    state.SetLabel(indexed ? "indexed" : "no index");
}

void BM_DuplicateTestPlainScan(benchmark::State& state)
{
    TTovTreeNodes& nodes = SharedBenchCollection();
    for (auto _ : state)
        benchmark::DoNotOptimize(CollectionHoldsAddress(nodes, kNewAddress));
}

} // namespace

BENCHMARK(BM_DuplicateTestIndexed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DuplicateTestIndexedStored)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DuplicateTestFirstAfterReading)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DuplicateTestAfterAnEdit)->Unit(benchmark::kMicrosecond)->Iterations(1000);
BENCHMARK(BM_EditThenDecision)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond)->Iterations(20);
BENCHMARK(BM_EditThenDecisionOneCategory)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond)->Iterations(20);
BENCHMARK(BM_DeleteLargeCategory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_DuplicateTestPlainScan)->Unit(benchmark::kMillisecond)->Iterations(5);
