// Feeds arbitrary bytes to the language file reader and checks it against the plain reading of
// the format: split the data at Ctrl-Z, cut it into lines, and take the first line of the key.
#include "lang/LangValue.h"

#include <cstddef>
#include <cstdint>
#include <sstream>

namespace {

std::string plainLookUp(std::string_view data, std::string_view key)
{
    data = data.substr(0, data.find('\x1a'));
    const std::string prefix = std::string(key) + "=";
    std::size_t start = 0;
    while (true) {
        const std::size_t end = data.find('\r', start);
        const std::string_view line = data.substr(start, end == std::string_view::npos ? end : end - start);
        if (line.substr(0, prefix.size()) == prefix)
            return line.size() < key.size() + 4
                       ? std::string()
                       : std::string(line.substr(key.size() + 2, line.size() - key.size() - 3));
        if (end == std::string_view::npos || end + 1 == data.size())
            return "NotFound";
        start = end + 1;
        if (data[start] == '\n')
            ++start;
        if (start == data.size())
            return "NotFound";
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    const std::string data(reinterpret_cast<const char*>(bytes), size);
    for (const char* key : {"Apply", "A", "MFile", ""}) {
        std::istringstream in(data);
        if (LangValue(in, key, "fuzz.lng") != plainLookUp(data, key))
            __builtin_trap();
    }
    return 0;
}
