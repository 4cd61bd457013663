#pragma once

#include "exchange/BookmarkTree.h"

#include <string>
#include <string_view>

namespace exchange {

// Reads a Netscape bookmark file: the loose HTML that browsers write, with unclosed <DT>, <DD>
// and <p>, in the encoding its <META> declares (UTF-8, else Windows-1251, when it declares none).
// Raises EReadError naming `name` when the bytes are not such a file or it is cut short.
BookmarkTree ReadNetscapeBookmarks(std::string_view bytes, const std::string& name);

} // namespace exchange
