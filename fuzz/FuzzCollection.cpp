// Feeds arbitrary bytes to the collection reader: it must end every load with a result or a
// clear error, never read past the end, crash, hang or allocate beyond what the bytes can hold.
#include "model/CollectionFile.h"
#include "model/TTovTreeNodes.h"
#include "model/TTovTreeStrings.h"
#include "platform/Errors.h"

#include <cstddef>
#include <cstdint>
#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    TTovTreeNodes nodes;
    try {
        LoadFromStream(nodes, in);
    } catch (const EReadError&) {
        return 0;
    }
    // What loads without error writes back to the very same bytes.
    std::ostringstream out;
    SaveToStream(nodes, out);
    if (size >= 5 && std::string_view(reinterpret_cast<const char*>(data), 5) == "PLVOR" &&
        out.str() != std::string_view(reinterpret_cast<const char*>(data), size))
        __builtin_trap();
    return 0;
}
