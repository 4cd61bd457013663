// Import and export of 100,000 bookmarks in both formats, beside the collection's own load and
// save of the same content, so one run shows what the exchange costs against the native file.
#include "exchange/Bookmarks.h"
#include "model/CollectionFile.h"
#include "model/TTovTreeNodes.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace {

constexpr int kRoots = 10;
constexpr int kCategories = 1'000;
constexpr int kLinksPerCategory = 100;

// 1,000 categories under 10 top-level ones, 100 links each; every fourth description has a
// second line, as a bookmark's own description gives it.
void fillCollection(TTovTreeNodes& nodes)
{
    for (int r = 0; r < kRoots; ++r) {
        TTovTreeNode* root = nodes.AddChild(nullptr, "Раздел " + std::to_string(r));
        for (int c = 0; c < kCategories / kRoots; ++c) {
            TTovTreeNode* node = c == 0 ? root : nodes.AddChild(root, "Category & " + std::to_string(c));
            for (int l = 0; l < kLinksPerCategory; ++l) {
                const std::string id = std::to_string(r) + "/" + std::to_string(c) + "/" + std::to_string(l);
                node->LinkAddresses().Add("http://www.example.com/section/page" + id + ".html?a=1&b=2");
                node->LinkDescriptions().Add("Описание ссылки " + id +
                                             (l % 4 == 0 ? "\r\nВторая строка" : ""));
            }
        }
    }
}

std::string tempFile(const char* name)
{
    return (std::filesystem::temp_directory_path() / name).string();
}

TTovTreeNodes& collection()
{
    static TTovTreeNodes nodes;
    if (nodes.Count() == 0)
        fillCollection(nodes);
    return nodes;
}

// The collection written once in each format.
const std::string& file(const char* name)
{
    static std::map<std::string, std::string> files;
    auto& path = files[name];
    if (path.empty()) {
        path = tempFile(name);
        if (path.ends_with(".plv"))
            SaveToFile(collection(), path);
        else
            exchange::ExportBookmarks(collection(), path);
    }
    return path;
}

// What a browser writes around the same bookmarks: dates on every entry and an icon on each.
const std::string& browserShapedFile()
{
    static const std::string path = [] {
        const std::string icon = "data:image/png;base64," + std::string(400, 'A');
        std::ofstream out(tempFile("pelvor-bench-browser.html"), std::ios::binary);
        out << "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; "
               "charset=UTF-8\">\n<TITLE>Bookmarks</TITLE>\n<H1>Bookmarks Menu</H1>\n\n<DL><p>\n";
        for (const TTovTreeNode* node = collection().GetFirstNode(); node; node = node->GetNext()) {
            out << "    <DT><H3 ADD_DATE=\"1700000000\" LAST_MODIFIED=\"1700000001\">" << node->Text()
                << "</H3>\n    <DL><p>\n";
            for (int i = 0; i < node->LinkAddresses().Count(); ++i)
                out << "        <DT><A HREF=\"" << node->LinkAddresses()[i]
                    << "\" ADD_DATE=\"1700000000\" LAST_MODIFIED=\"1700000001\" ICON=\"" << icon
                    << "\">Bookmark " << i << "</A>\n";
            out << "    </DL><p>\n";
        }
        out << "</DL>\n";
        return tempFile("pelvor-bench-browser.html");
    }();
    return path;
}

void reportSize(benchmark::State& state, const std::string& path)
{
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
    state.SetItemsProcessed(state.iterations() * kCategories * kLinksPerCategory);
}

void timeImport(benchmark::State& state, const std::string& path)
{
    for (auto _ : state) {
        TTovTreeNodes nodes;
        if (path.ends_with(".plv"))
            LoadFromFile(nodes, path);
        else
            exchange::ImportBookmarks(path, nodes, nullptr);
        benchmark::DoNotOptimize(nodes.Count());
        state.PauseTiming();
        nodes.Clear();
        state.ResumeTiming();
    }
    reportSize(state, path);
}

void timeExport(benchmark::State& state, const char* name)
{
    const std::string out = tempFile(name);
    for (auto _ : state) {
        if (out.ends_with(".plv"))
            SaveToFile(collection(), out);
        else
            exchange::ExportBookmarks(collection(), out);
    }
    reportSize(state, out);
    std::filesystem::remove(out);
}

void BM_LoadCollection(benchmark::State& state)
{
    timeImport(state, file("pelvor-bench-exchange.plv"));
}
void BM_ImportNetscape(benchmark::State& state)
{
    timeImport(state, file("pelvor-bench-exchange.html"));
}
void BM_ImportNetscapeBrowserShaped(benchmark::State& state)
{
    timeImport(state, browserShapedFile());
}
void BM_ImportXbel(benchmark::State& state)
{
    timeImport(state, file("pelvor-bench-exchange.xbel"));
}
void BM_SaveCollection(benchmark::State& state)
{
    timeExport(state, "pelvor-bench-exchange-out.plv");
}
void BM_ExportNetscape(benchmark::State& state)
{
    timeExport(state, "pelvor-bench-exchange-out.html");
}
void BM_ExportXbel(benchmark::State& state)
{
    timeExport(state, "pelvor-bench-exchange-out.xbel");
}

} // namespace

BENCHMARK(BM_LoadCollection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportNetscape)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportNetscapeBrowserShaped)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportXbel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveCollection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportNetscape)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportXbel)->Unit(benchmark::kMillisecond);
