#include "exchange/BrowserBookmarks.h"
#include "model/TTovTreeNodes.h"
#include "platform/Errors.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Feeds arbitrary bytes to the reader of Firefox's places.sqlite: it must end with a tree or a
// clear error, never crash, hang or allocate beyond what the bytes can hold.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TTovTreeNodes nodes;
    try {
        exchange::ImportBrowserBookmarksFromMemory(
            std::string_view(reinterpret_cast<const char*>(data), size), exchange::BrowserStore::Firefox,
            nodes, nullptr, "places.sqlite");
    } catch (const EReadError&) {
    }
    return 0;
}
