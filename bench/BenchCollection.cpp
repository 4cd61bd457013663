/*
 * Builds the benchmark collections in memory and writes each of them once to a file in the
 * temporary folder. Each file function keeps its path in a function-local static that a lambda
 * initialises, so the collection is built and saved on the first call only, and later calls return
 * the same string. FillDuplicatesBenchCollection runs FillBenchCollection first and then rewrites
 * one link in each category. TimeModelLoad reads the file that BenchCollectionFile makes.
 */
#include "BenchCollection.h"

#include "model/CollectionFile.h"
#include "model/TTovTreeNodes.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

// kCategories / kRoots gives 100 categories per top-level one, and the top-level node counts as
// the first of them, so 100 × 100 = 10,000 categories hold links.
constexpr int kRoots = 100;
constexpr int kCategories = 10'000;
constexpr int kLinksPerCategory = 100;

} // namespace

void FillBenchCollection(TTovTreeNodes& nodes)
{
    for (int r = 0; r < kRoots; ++r) {
        TTovTreeNode* root = nodes.AddChild(nullptr, "Раздел " + std::to_string(r));
        for (int c = 0; c < kCategories / kRoots; ++c) {
            TTovTreeNode* node = c == 0 ? root : nodes.AddChild(root, "Category " + std::to_string(c));
            node->SetImageName("folder.bmp");
            for (int l = 0; l < kLinksPerCategory; ++l) {
                // Ids such as "3/7/42" keep every address in the collection distinct from every
                // other.
                const std::string id = std::to_string(r) + "/" + std::to_string(c) + "/" + std::to_string(l);
                node->LinkAddresses().Add("http://www.example.com/section/page" + id + ".html");
                node->LinkDescriptions().Add("Описание ссылки " + id);
            }
        }
    }
}

const std::string& BenchCollectionFile()
{
    static const std::string path = [] {
        const auto file = std::filesystem::temp_directory_path() / "pelvor-bench-collection.plv";
        TTovTreeNodes nodes;
        FillBenchCollection(nodes);
        SaveToFile(nodes, file.string());
        return file.string();
    }();
    return path;
}

void FillDuplicatesBenchCollection(TTovTreeNodes& nodes)
{
    FillBenchCollection(nodes);
    for (TTovTreeNode* node = nodes.GetFirstNode(); node; node = node->GetNext()) {
        TStringList& addresses = node->LinkAddresses();
        const std::string first(addresses[0]);
        const std::string path = first.substr(std::string_view("http://www.example.com").size());
        // Put overwrites the last link instead of adding one, so each category keeps 100 links and
        // its first link stays as it was written.
        addresses.Put(addresses.Count() - 1, "HTTP://WWW.Example.com:80" + path + "?utm_source=bench");
    }
}

const std::string& DuplicatesCollectionFile()
{
    static const std::string path = [] {
        const auto file = std::filesystem::temp_directory_path() / "pelvor-bench-duplicates.plv";
        TTovTreeNodes nodes;
        FillDuplicatesBenchCollection(nodes);
        SaveToFile(nodes, file.string());
        return file.string();
    }();
    return path;
}

const std::string& OneCategoryCollectionFile()
{
    static const std::string path = [] {
        const auto file = std::filesystem::temp_directory_path() / "pelvor-bench-one-category.plv";
        TTovTreeNodes nodes;
        TTovTreeNode* node = nodes.AddChild(nullptr, "Все ссылки");
        node->SetImageName("folder.bmp");
        // 10,000 × 100 = 1,000,000 links in one list, the same total as the large collection.
        for (int l = 0; l < kCategories * kLinksPerCategory; ++l) {
            const std::string id = std::to_string(l);
            node->LinkAddresses().Add("http://www.example.com/section/page" + id + ".html");
            node->LinkDescriptions().Add("Описание ссылки " + id);
        }
        SaveToFile(nodes, file.string());
        return file.string();
    }();
    return path;
}

void TimeModelLoad(benchmark::State& state)
{
    const std::string& file = BenchCollectionFile();
    for (auto _ : state) {
        TTovTreeNodes nodes;
        LoadFromFile(nodes, file);
        benchmark::DoNotOptimize(nodes.Count());
        // The destructor at the end of the loop body then finds a collection that is already
        // empty.
        state.PauseTiming();
        nodes.Clear();
        state.ResumeTiming();
    }
}

TTovTreeNodes& SharedBenchCollection()
{
    // It is filled in memory by FillBenchCollection instead of being read from
    // BenchCollectionFile, and it is reached through a pointer that is never deleted, so nothing
    // frees the million links at exit.
    static TTovTreeNodes* nodes = [] {
        auto* filled = new TTovTreeNodes;
        FillBenchCollection(*filled);
        return filled;
    }();
    return *nodes;
}
