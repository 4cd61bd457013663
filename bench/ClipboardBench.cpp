// The clipboard watcher's read of a copied text on X11, with xclip as the owner: a 200 MB copy,
// refused from its size, beside a normal link. Needs an X server (run under xvfb-run) and
// xclip. Reports the process's peak memory as the counter peak_MB.
#include "platform/ClipboardText.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

constexpr std::size_t kLimit = 8192;
constexpr std::chrono::milliseconds kTimeout{2000};

// Makes xclip the owner of the clipboard with the text of `file`; xclip returns once it has
// taken the clipboard, and is given a moment to say so to the X server.
bool copyWithXclip(const std::string& file)
{
    const bool copied =
        std::system(("xclip -selection clipboard < '" + file + "' >/dev/null 2>&1").c_str()) == 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return copied;
}

double peakMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return 0;
}

std::string textFile(const std::string& name, std::size_t size, const std::string& text)
{
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const std::string block(1 << 20, 'x');
    out << text;
    for (std::size_t written = text.size(); written < size; written += block.size())
        out.write(block.data(), static_cast<std::streamsize>(std::min(block.size(), size - written)));
    return path;
}

bool haveDisplay(benchmark::State& state)
{
    if (std::getenv("DISPLAY"))
        return true;
    state.SkipWithError("needs an X server");
    return false;
}

// Each copy is a new owner: an owner whose transfer was refused may stay waiting for it.
void BM_ReadClipboardHugeCopy(benchmark::State& state)
{
    if (!haveDisplay(state))
        return;
    const std::string file = textFile("pelvor-bench-200mb.txt", 200u << 20, "http://a.b/");
    for (auto _ : state) {
        state.PauseTiming();
        if (!copyWithXclip(file)) {
            state.SkipWithError("xclip did not take the clipboard");
            break;
        }
        state.ResumeTiming();
        const platform::ClipboardText read = platform::ReadClipboardText(kLimit, kTimeout);
        if (read.state != platform::ClipboardText::State::TooLong)
            state.SkipWithError("the huge copy was not refused");
    }
    std::filesystem::remove(file);
    state.counters["peak_MB"] = peakMegabytes();
}

void BM_ReadClipboardLink(benchmark::State& state)
{
    if (!haveDisplay(state))
        return;
    const std::string file = textFile("pelvor-bench-link.txt", 0, "https://example.org/some/page.html\n");
    if (!copyWithXclip(file)) {
        state.SkipWithError("xclip did not take the clipboard");
        return;
    }
    for (auto _ : state) {
        const platform::ClipboardText read = platform::ReadClipboardText(kLimit, kTimeout);
        if (read.state != platform::ClipboardText::State::Text)
            state.SkipWithError("the link was not read");
        benchmark::DoNotOptimize(read.text.data());
    }
    std::filesystem::remove(file);
    state.counters["peak_MB"] = peakMegabytes();
}

} // namespace

BENCHMARK(BM_ReadClipboardHugeCopy)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadClipboardLink)->Unit(benchmark::kMillisecond);
