#pragma once

#include "exchange/BookmarkTree.h"

#include <string>
#include <string_view>

namespace exchange {

// Reads an XBEL document. No external entity, DTD or network resource is loaded. Raises
// EReadError naming `name` when the bytes are not XBEL or not well-formed XML.
BookmarkTree ReadXbelBookmarks(std::string_view bytes, const std::string& name);

} // namespace exchange
