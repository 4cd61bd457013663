#include "FuzzBookmarks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return FuzzBookmarks(data, size, exchange::BookmarkFormat::Xbel);
}
