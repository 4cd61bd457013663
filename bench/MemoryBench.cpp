// Memory a loaded collection takes for each byte of its file: a file of ten million empty
// categories, and the collection of the load benchmarks (categories of a hundred links each).
// The counter memory_per_file_byte is the heap in use after the load, less before, over the
// file's size.
#include "BenchCollection.h"
#include "model/CollectionFile.h"
#include "model/TTovTreeNodes.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

std::size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Every empty category is sixteen zero bytes: no caption, no image name, no links, no children.
const std::string& emptyCategoriesFile()
{
    static const std::string path = [] {
        const auto file = std::filesystem::temp_directory_path() / "pelvor-bench-empty-categories.plv";
        constexpr std::size_t kCategories = 10'000'000;
        std::ofstream out(file, std::ios::binary);
        out << "PLVOR";
        const std::vector<char> zeros(16 * 10'000, '\0');
        for (std::size_t written = 0; written < kCategories; written += 10'000)
            out.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
        return file.string();
    }();
    return path;
}

void measureLoad(benchmark::State& state, const std::string& file)
{
    const auto size = static_cast<double>(std::filesystem::file_size(file));
    double perByte = 0;
    int categories = 0;
    for (auto _ : state) {
        const std::size_t before = heapInUse();
        TTovTreeNodes nodes;
        LoadFromFile(nodes, file);
        perByte = static_cast<double>(heapInUse() - before) / size;
        categories = nodes.Count();
        state.PauseTiming();
        nodes.Clear();
        state.ResumeTiming();
    }
    state.counters["memory_per_file_byte"] = perByte;
    state.counters["file_MB"] = size / 1e6;
    state.counters["categories"] = categories;
}

void BM_MemoryOfEmptyCategories(benchmark::State& state)
{
    measureLoad(state, emptyCategoriesFile());
}

void BM_MemoryOfTheUsualShape(benchmark::State& state)
{
    measureLoad(state, BenchCollectionFile());
}

} // namespace

BENCHMARK(BM_MemoryOfEmptyCategories)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemoryOfTheUsualShape)->Iterations(3)->Unit(benchmark::kMillisecond);
