#pragma once

#include "exchange/BookmarkTree.h"

#include <string>
#include <string_view>

namespace exchange {

// Reads the `Bookmarks` file of a Chromium-family browser (Chromium, Chrome, Brave, Vivaldi,
// Edge): JSON whose roots are the bookmark bar, the other bookmarks and the mobile bookmarks.
// Empty roots are left out and counted; the file's checksum is not checked. Raises EReadError
// naming `name` when the bytes are not such a file or not well-formed JSON.
BookmarkTree ReadChromiumBookmarks(std::string_view bytes, const std::string& name);

} // namespace exchange
