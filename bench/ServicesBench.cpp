// Applying a language reads the language file once per key, with no cache; the clipboard
// watcher tests every copied text against the file masks, however long the text; and the
// removal deletes registry keys with everything below them.
#include "lang/LangValue.h"
#include "platform/MatchesMask.h"
#include "settings/TovTools.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

constexpr int kLanguageKeys = 60;

std::string keyName(int i)
{
    return "Key" + std::to_string(i);
}

// A language file of the shipped size: about 60 entries of Windows-1251 text, with a comment
// line and a blank line every ten entries, lines ended by carriage return and line feed.
const std::string& languageFile()
{
    static const std::string path = [] {
        const auto file = std::filesystem::temp_directory_path() / "pelvor-bench-language.lng";
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << "Language=\"\xd0\xf3\xf1\xf1\xea\xe8\xe9\"\r\n";
        for (int i = 0; i < kLanguageKeys; ++i) {
            if (i % 10 == 0)
                out << "; \xf0\xe0\xe7\xe4\xe5\xeb " << i / 10 << "\r\n\r\n";
            out << keyName(i) << "=\"\xd2\xe5\xea\xf1\xf2 \xf1\xee\xee\xe1\xf9\xe5\xed\xe8\xff " << i
                << " \xe4\xeb\xff \xea\xed\xee\xef\xea\xe8\"\r\n";
        }
        return file.string();
    }();
    return path;
}

void BM_LangValueEveryKey(benchmark::State& state)
{
    const std::string& file = languageFile();
    std::vector<std::string> keys;
    for (int i = 0; i < kLanguageKeys; ++i)
        keys.push_back(keyName(i));
    for (auto _ : state)
        for (const std::string& key : keys)
            benchmark::DoNotOptimize(LangValue(file, key));
    state.SetItemsProcessed(state.iterations() * kLanguageKeys);
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(file));
}
BENCHMARK(BM_LangValueEveryKey)->Unit(benchmark::kMicrosecond);

std::string longAddress(std::size_t size)
{
    std::string text = "http://www.example.com/";
    while (text.size() + 16 < size)
        text += "section/page-no/";
    text += "index.html";
    return text;
}

// A long copied address against the default masks, the last of which decides.
void BM_MatchesMaskLongText(benchmark::State& state)
{
    const std::string text = longAddress(static_cast<std::size_t>(state.range(0)));
    const char* masks[] = {"*.htm", "*.asp", "*.php3", "*.html"};
    for (auto _ : state)
        for (const char* mask : masks)
            benchmark::DoNotOptimize(platform::MatchesMask(text, mask));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()) * 4);
}
BENCHMARK(BM_MatchesMaskLongText)->Arg(100)->Arg(4 << 10)->Arg(64 << 10)->Arg(1 << 20);

// A mask of many stars that a backtracking matcher would need exponential time for.
void BM_MatchesMaskManyStars(benchmark::State& state)
{
    const std::string text(static_cast<std::size_t>(state.range(0)), 'a');
    std::string mask;
    for (int i = 0; i < 20; ++i)
        mask += "*a";
    mask += "*b";
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::MatchesMask(text, mask));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_MatchesMaskManyStars)->Arg(4 << 10)->Arg(64 << 10);

// Deleting a key with many subkeys, each with a subkey and a value of its own, from a registry
// file of that size (the emulated registry's REGEDIT4 file, written afresh for every round).
void BM_DeleteUserKeyWithSubkeys(benchmark::State& state)
{
    const auto folder = std::filesystem::temp_directory_path() / "pelvor-bench-registry";
    std::filesystem::create_directories(folder);
    ::setenv("PELVOR_REGISTRY", folder.c_str(), 1);
    std::string text = "REGEDIT4\n\n";
    for (int i = 0; i < state.range(0); ++i) {
        const std::string key = "[HKEY_CURRENT_USER\\Software\\Bench\\Pelvor\\Sub" + std::to_string(i);
        text += key + "]\n\n" + key + "\\Deeper]\n\"x\"=dword:00000001\n\n";
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::ofstream(folder / "HKEY_CURRENT_USER.reg", std::ios::binary | std::ios::trunc) << text;
        state.ResumeTiming();
        DeleteUserKey("Software\\Bench\\Pelvor");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_DeleteUserKeyWithSubkeys)->Arg(100)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace
