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

// 10 × 100 = 1,000 categories of 100 links each make 100,000 links, the item count that reportSize
// uses.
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
            // The '&' in category names, and the one in every address, give each writer a
            // character that markup treats as special.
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
    // A plain static, filled on the first call that finds it empty; every benchmark in this file
    // shares these nodes.
    static TTovTreeNodes nodes;
    if (nodes.Count() == 0)
        fillCollection(nodes);
    return nodes;
}

// The collection written once in each format.
const std::string& file(const char* name)
{
    // Paths are cached by name: files[name] creates an empty entry on the first call for that
    // name, and that empty entry makes the file get written once.
    static std::map<std::string, std::string> files;
    auto& path = files[name];
    if (path.empty()) {
        path = tempFile(name);
        // A .plv name gets the native save; any other name goes to ExportBookmarks with its path.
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
        // A 400-character data URI on each of the 100,000 bookmarks adds about 40 MB of icon text
        // that the importer has to read past.
        const std::string icon = "data:image/png;base64," + std::string(400, 'A');
        std::ofstream out(tempFile("pelvor-bench-browser.html"), std::ios::binary);
        out << "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; "
               "charset=UTF-8\">\n<TITLE>Bookmarks</TITLE>\n<H1>Bookmarks Menu</H1>\n\n<DL><p>\n";
        // Every category is written as its own H3 folder at one level under the top DL, in the
        // order GetNext walks them, with "Bookmark i" as each title instead of the descriptions.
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
        // The stream is still open here; it is closed, and the file flushed, when the lambda
        // returns, before anyone uses the path.
        return tempFile("pelvor-bench-browser.html");
    }();
    return path;
}

void reportSize(benchmark::State& state, const std::string& path)
{
    // Bytes are the iteration count times the file's size, and items are the iteration count times
    // 100,000 links, so the report shows throughput per second.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
    state.SetItemsProcessed(state.iterations() * kCategories * kLinksPerCategory);
}

void timeImport(benchmark::State& state, const std::string& path)
{
    for (auto _ : state) {
        // Each iteration starts with a fresh collection; the .plv extension chooses between the
        // native load and the bookmark import.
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
    // Each iteration writes the same output file again; reportSize reads its size as the last
    // iteration left it, and the file is then removed.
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

// Hostile files of 5 MB: one tag holding all its attributes, or tags each holding as many as a
// tag may (256), in both formats. Each must import or fail within 2 s.
std::string floodFile(bool oneTag, exchange::BookmarkFormat format)
{
    constexpr std::size_t kSize = 5'000'000;
    const bool xbel = format == exchange::BookmarkFormat::Xbel;
    std::string text =
        xbel ? "<?xml version=\"1.0\"?>\n<xbel>\n" : "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n";
    while (text.size() < kSize) {
        text += xbel ? "<bookmark href=\"http://a/\"" : "<DT><A HREF=\"http://a/\"";
        // With oneTag the loop runs until the text reaches kSize, so the outer loop ends after one
        // tag; otherwise it stops after a254, giving href plus 255 = 256 attributes per tag.
        for (int i = 0; (oneTag && text.size() < kSize) || i < 255; ++i)
            text += " a" + std::to_string(i) + "=\"1\"";
        text += xbel ? "><title>A</title></bookmark>\n" : ">A</A>\n";
    }
    text += xbel ? "</xbel>\n" : "</DL><p>\n";
    return text;
}

void BM_ImportFiveMegabytesOfAttributes(benchmark::State& state)
{
    const bool oneTag = state.range(0) == 1;
    const auto format =
        state.range(1) == 1 ? exchange::BookmarkFormat::Xbel : exchange::BookmarkFormat::Netscape;
    const std::string text = floodFile(oneTag, format);
    for (auto _ : state) {
        TTovTreeNodes nodes;
        try {
            // Exceptions are swallowed, so a refusal ends the iteration just as a successful read
            // does, and the time covers reaching either answer.
            exchange::ImportBookmarksFromMemory(text, format, nodes, nullptr);
        } catch (const std::exception&) {
        }
        benchmark::DoNotOptimize(nodes.Count());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    state.SetLabel(std::string(oneTag ? "one tag, refused" : "255 per tag, read") +
                   (format == exchange::BookmarkFormat::Xbel ? ", XBEL" : ", HTML"));
}

// Hostile XBEL files of 5 MB whose attributes a count of the tags of ASCII names misses: one
// tag named outside ASCII, or default attributes declared in the document type for every
// bookmark. Each must fail within 2 s.
std::string hiddenAttributesFile(bool declared)
{
    constexpr std::size_t kSize = 5'000'000;
    std::string text = "<?xml version=\"1.0\"?>\n";
    if (declared) {
        text += "<!DOCTYPE xbel [\n<!ATTLIST bookmark";
        // The ATTLIST fills the first half, 2,500,000 bytes, with defaults for bookmark, so every
        // bookmark that follows carries all of them without writing any.
        for (int i = 0; text.size() < kSize / 2; ++i)
            text += " a" + std::to_string(i) + " CDATA \"x\"";
        text += ">\n]>\n<xbel>\n";
        while (text.size() < kSize)
            text += "<bookmark href=\"http://a/\"><title>A</title></bookmark>\n";
    } else {
        // The element name holds bytes outside ASCII, followed by attributes until the 5 MB are
        // reached, all in one self-closed tag.
        text += "<xbel>\n<\xC3\xA9l\xC3\xA9ment";
        for (int i = 0; text.size() < kSize; ++i)
            text += " a" + std::to_string(i) + "=\"1\"";
        text += "/>\n";
    }
    // The closing tag is added in both cases; in the declared case it ends the xbel element opened
    // after the DOCTYPE.
    return text + "</xbel>\n";
}

void BM_ImportFiveMegabytesOfHiddenAttributes(benchmark::State& state)
{
    const bool declared = state.range(0) == 1;
    const std::string text = hiddenAttributesFile(declared);
    for (auto _ : state) {
        TTovTreeNodes nodes;
        try {
            exchange::ImportBookmarksFromMemory(text, exchange::BookmarkFormat::Xbel, nodes, nullptr);
        } catch (const std::exception&) {
        }
        benchmark::DoNotOptimize(nodes.Count());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    state.SetLabel(declared ? "defaults declared in the document type" : "a tag named outside ASCII");
}

} // namespace

BENCHMARK(BM_ImportFiveMegabytesOfHiddenAttributes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
// The product gives four runs: range(0) is 1 for one tag or 0 for 255 per tag, and range(1) is 0
// for HTML or 1 for XBEL.
BENCHMARK(BM_ImportFiveMegabytesOfAttributes)->ArgsProduct({{1, 0}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadCollection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportNetscape)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportNetscapeBrowserShaped)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportXbel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveCollection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportNetscape)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportXbel)->Unit(benchmark::kMillisecond);
