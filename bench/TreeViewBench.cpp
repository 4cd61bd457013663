// Loading the large collection into a shown tree view beside loading it into a bare model, with
// their ratio in one run; and what the user does on that tree: select, expand, scroll.
#include "BenchCollection.h"
#include "controls/TTovTreeView.h"
#include "model/CollectionFile.h"

#include <QApplication>
#include <QScrollBar>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

TTovTreeView& shownView()
{
    static TTovTreeView* view = [] {
        auto* v = new TTovTreeView;
        v->resize(209, 600);
        v->SetIndent(19);
        v->SetHotTrack(true);
        v->SetHideSelection(false);
        v->show();
        QApplication::processEvents();
        return v;
    }();
    return *view;
}

// The view has taken in the load once its layout and first paint are done.
void settle()
{
    QApplication::processEvents();
}

void BM_LoadModelOnly(benchmark::State& state)
{
    TimeModelLoad(state);
}

void BM_LoadShownView(benchmark::State& state)
{
    const std::string& file = BenchCollectionFile();
    TTovTreeView& view = shownView();
    for (auto _ : state) {
        view.LoadFromFile(file);
        settle();
        benchmark::DoNotOptimize(view.Items().Count());
        state.PauseTiming();
        view.Items().Clear();
        settle();
        state.ResumeTiming();
    }
}

// Both loads in turn, so that the ratio is measured under the same conditions.
void BM_LoadShownToModelRatio(benchmark::State& state)
{
    const std::string& file = BenchCollectionFile();
    TTovTreeView& view = shownView();
    double model = 0;
    double shown = 0;
    for (auto _ : state) {
        {
            TTovTreeNodes nodes;
            const auto start = Clock::now();
            LoadFromFile(nodes, file);
            model += secondsSince(start);
        }
        const auto start = Clock::now();
        view.LoadFromFile(file);
        settle();
        const double seconds = secondsSince(start);
        shown += seconds;
        view.Items().Clear();
        settle();
        state.SetIterationTime(seconds);
    }
    state.counters["model_ms"] = 1000 * model / static_cast<double>(state.iterations());
    state.counters["shown_ms"] = 1000 * shown / static_cast<double>(state.iterations());
    state.counters["ratio"] = shown / model;
}

TTovTreeView& loadedView()
{
    TTovTreeView& view = shownView();
    if (view.Items().Count() == 0) {
        view.LoadFromFile(BenchCollectionFile());
        settle();
    }
    return view;
}

void BM_SelectCategory(benchmark::State& state)
{
    TTovTreeView& view = loadedView();
    TTovTreeNodes& nodes = view.Items();
    int index = 0;
    for (auto _ : state) {
        index = (index + 7919) % nodes.Count();
        view.SetSelected(nodes.GetNodeFromIndex(index));
        settle();
    }
}

void BM_ExpandCollapse(benchmark::State& state)
{
    TTovTreeView& view = loadedView();
    TTovTreeNode* root = view.Items().Root(50);
    for (auto _ : state) {
        root->Expand(false);
        settle();
        root->Collapse(false);
        settle();
    }
}

void BM_FullExpand(benchmark::State& state)
{
    TTovTreeView& view = loadedView();
    for (auto _ : state) {
        view.FullExpand();
        settle();
        state.PauseTiming();
        for (TTovTreeNode* root = view.Items().GetFirstNode(); root; root = root->GetNextSibling())
            root->Collapse(false);
        settle();
        state.ResumeTiming();
    }
}

void BM_ScrollFullyExpanded(benchmark::State& state)
{
    TTovTreeView& view = loadedView();
    view.FullExpand();
    settle();
    QScrollBar* bar = view.verticalScrollBar();
    int value = 0;
    for (auto _ : state) {
        value = (value + 997) % (bar->maximum() + 1);
        bar->setValue(value);
        settle();
    }
    for (TTovTreeNode* root = view.Items().GetFirstNode(); root; root = root->GetNextSibling())
        root->Collapse(false);
}

// What the main window does after a load: every category's icon indexes set from its image.
void BM_SetIconsAfterLoad(benchmark::State& state)
{
    TTovTreeView& view = loadedView();
    TTovTreeNodes& nodes = view.Items();
    for (auto _ : state) {
        for (int i = 0; i < nodes.Count(); ++i) {
            TTovTreeNode* node = nodes.GetNodeFromIndex(i);
            node->SetImageIndex(-1);
            node->SetSelectedIndex(-1);
            node->SetImageIndex(3);
            node->SetSelectedIndex(3);
        }
        settle();
    }
}

} // namespace

BENCHMARK(BM_LoadModelOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadShownView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadShownToModelRatio)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectCategory)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExpandCollapse)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullExpand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollFullyExpanded)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SetIconsAfterLoad)->Unit(benchmark::kMillisecond);
