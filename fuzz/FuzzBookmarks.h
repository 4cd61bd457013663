#pragma once

#include "exchange/Bookmarks.h"
#include "model/TTovTreeNodes.h"
#include "platform/Errors.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string_view>

// Feeds arbitrary bytes to a bookmark file reader: it must end with a tree or a clear error,
// never crash, hang or allocate beyond what the bytes can hold. What it reads must export, and
// the export must read back to a tree that exports to the very same bytes.
inline int FuzzBookmarks(const std::uint8_t* data, std::size_t size, exchange::BookmarkFormat format)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    TTovTreeNodes nodes;
    try {
        exchange::ImportBookmarksFromMemory(bytes, format, nodes, nullptr);
    } catch (const EReadError&) {
        return 0;
    }
    std::ostringstream first;
    exchange::ExportBookmarks(nodes, first, format);
    TTovTreeNodes back;
    exchange::ImportBookmarksFromMemory(first.str(), format, back, nullptr);
    std::ostringstream second;
    exchange::ExportBookmarks(back, second, format);
    if (second.str() != first.str())
        __builtin_trap();
    return 0;
}
