// Load and save of a large collection beside a plain read and write of the same bytes, so the
// ratio to what the disk and page cache allow shows in one run; and the index walks that every
// caller of the tree relies on.
#include "BenchCollection.h"
#include "model/CollectionFile.h"
#include "model/TTovTreeNodes.h"
#include "platform/FileSystem.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

namespace {

std::int64_t fileSize()
{
    return static_cast<std::int64_t>(std::filesystem::file_size(BenchCollectionFile()));
}

std::string scratchFile()
{
    return (std::filesystem::temp_directory_path() / "pelvor-bench-out.plv").string();
}

void BM_LoadCollection(benchmark::State& state)
{
    TimeModelLoad(state);
    state.SetBytesProcessed(state.iterations() * fileSize());
}

void BM_PlainRead(benchmark::State& state)
{
    const std::string& file = BenchCollectionFile();
    std::vector<char> block(1 << 16);
    for (auto _ : state) {
        std::ifstream in(file, std::ios::binary);
        while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0)
            benchmark::DoNotOptimize(block.data());
    }
    state.SetBytesProcessed(state.iterations() * fileSize());
}

void BM_SaveCollection(benchmark::State& state)
{
    TTovTreeNodes nodes;
    LoadFromFile(nodes, BenchCollectionFile());
    const std::string out = scratchFile();
    for (auto _ : state)
        SaveToFile(nodes, out);
    state.SetBytesProcessed(state.iterations() * fileSize());
    std::remove(out.c_str());
}

// What a save must at least do: write the bytes to a new file, make them durable, rename it.
void BM_PlainWrite(benchmark::State& state)
{
    std::ifstream in(BenchCollectionFile(), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::string out = scratchFile();
    for (auto _ : state) {
        const std::string temp = out + ".tmp";
        {
            std::ofstream file(temp, std::ios::binary | std::ios::trunc);
            file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        platform::SyncFile(temp);
        platform::ReplaceFile(temp, out);
    }
    state.SetBytesProcessed(state.iterations() * fileSize());
    std::remove(out.c_str());
}

// Trees of the given size, ten levels deep in places and wide in others; the walks are timed
// at two sizes so that their cost per node shows whether they stay linear.
TTovTreeNodes& walkTree(int size)
{
    static std::map<int, std::unique_ptr<TTovTreeNodes>> trees;
    auto& nodes = trees[size];
    if (!nodes) {
        nodes = std::make_unique<TTovTreeNodes>();
        TTovTreeNode* parent = nullptr;
        for (int i = 0; i < size; ++i) {
            TTovTreeNode* node = nodes->AddChild(parent, "n");
            parent = (i % 10 == 9) ? nullptr : node;
        }
    }
    return *nodes;
}

void BM_IndexWalkAscending(benchmark::State& state)
{
    TTovTreeNodes& nodes = walkTree(static_cast<int>(state.range(0)));
    for (auto _ : state)
        for (int i = 0; i < nodes.Count(); ++i)
            benchmark::DoNotOptimize(nodes.GetNodeFromIndex(i));
    state.SetItemsProcessed(state.iterations() * nodes.Count());
}

void BM_IndexWalkDescending(benchmark::State& state)
{
    TTovTreeNodes& nodes = walkTree(static_cast<int>(state.range(0)));
    for (auto _ : state)
        for (int i = nodes.Count() - 1; i >= 0; --i)
            benchmark::DoNotOptimize(nodes.GetNodeFromIndex(i));
    state.SetItemsProcessed(state.iterations() * nodes.Count());
}

void BM_AbsoluteIndexWalk(benchmark::State& state)
{
    TTovTreeNodes& nodes = walkTree(static_cast<int>(state.range(0)));
    for (auto _ : state)
        for (TTovTreeNode* node = nodes.GetFirstNode(); node; node = node->GetNext())
            benchmark::DoNotOptimize(node->AbsoluteIndex());
    state.SetItemsProcessed(state.iterations() * nodes.Count());
}

} // namespace

BENCHMARK(BM_LoadCollection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveCollection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexWalkAscending)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IndexWalkDescending)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AbsoluteIndexWalk)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);
