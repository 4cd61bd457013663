// Edits through the collection document beside the same edits made on the tree directly, and
// the undo of the largest deletion: a category of 1,000,000 links, with and without the
// clipboard watcher's address index following the collection.
#include "model/AddressIndex.h"
#include "model/CollectionDocument.h"
#include "model/DocumentCommands.h"
#include "model/TTovTreeNodes.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int kLinks = 1'000'000;
constexpr const char* kNewAddress = "http://www.example.org/not/stored/yet.html";

TTovTreeNode* fillOneCategory(TTovTreeNodes& nodes)
{
    nodes.AddChild(nullptr, "Before");
    TTovTreeNode* node = nodes.AddChild(nullptr, "Everything");
    node->LinkAddresses().Reserve(kLinks);
    node->LinkDescriptions().Reserve(kLinks);
    for (int l = 0; l < kLinks; ++l) {
        const std::string id = std::to_string(l);
        node->AddLink("http://www.example.com/section/page" + id + ".html", "Описание ссылки " + id);
    }
    nodes.AddChild(nullptr, "After");
    return node;
}

// Deleting the category (arg 1: through the document; 0: on the tree directly) and, through
// the document, undoing it; range(1) says whether the address index follows.
void BM_DeleteLargeCategory(benchmark::State& state, bool undo)
{
    const bool viaDocument = state.range(0) != 0;
    const bool indexed = state.range(1) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            CollectionDocument document;
            TTovTreeNode* node = fillOneCategory(document.Nodes());
            TAddressIndex index;
            if (indexed)
                index.Contains(document.Nodes(), kNewAddress);
            if (!undo)
                state.ResumeTiming();
            if (viaDocument)
                document.Execute(std::make_unique<DeleteCategoryCommand>(node));
            else
                document.Nodes().Delete(node);
            if (undo) {
                state.ResumeTiming();
                document.Undo();
            }
            state.PauseTiming();
            if (undo && document.Nodes().Root(1)->LinkCount() != kLinks)
                state.SkipWithError("the undo did not bring the links back");
            if (indexed &&
                !index.Contains(document.Nodes(), "http://www.example.com/section/page7.html") == undo)
                state.SkipWithError("the index gave a wrong answer");
        } // freed untimed
        state.ResumeTiming();
    }
    state.SetLabel(std::string(viaDocument ? "document" : "tree") + (indexed ? ", indexed" : ", no index"));
}

void BM_DeleteLargeCategoryEdit(benchmark::State& state)
{
    BM_DeleteLargeCategory(state, false);
}

void BM_UndoDeleteLargeCategory(benchmark::State& state)
{
    BM_DeleteLargeCategory(state, true);
}

// A small edit and its reverse on the million-link category: add a link, move it up, change
// it, delete it; through the document (arg 1) or on the tree (arg 0).
void BM_SmallEdits(benchmark::State& state)
{
    const bool viaDocument = state.range(0) != 0;
    CollectionDocument document;
    TTovTreeNode* node = fillOneCategory(document.Nodes());
    const std::string address = "http://edited.example.net/page.html";
    for (auto _ : state) {
        const int last = node->LinkCount();
        if (viaDocument) {
            document.Execute(std::make_unique<AddLinkCommand>(node, -1, address, "new"));
            document.Execute(std::make_unique<MoveLinkCommand>(node, last, last - 1));
            document.Execute(std::make_unique<EditLinkCommand>(node, last - 1, address, "changed"));
            document.Execute(std::make_unique<DeleteLinkCommand>(node, last - 1));
        } else {
            node->AddLink(address, "new");
            node->MoveLink(last, last - 1);
            node->ReplaceLink(last - 1, address, "changed");
            node->DeleteLink(last - 1);
        }
    }
    state.SetLabel(viaDocument ? "document" : "tree");
}

} // namespace

BENCHMARK(BM_DeleteLargeCategoryEdit)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_UndoDeleteLargeCategory)
    ->ArgsProduct({{1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_SmallEdits)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
