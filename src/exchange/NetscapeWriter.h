#pragma once

#include <iosfwd>

class TTovTreeNodes;

namespace exchange {

// Writes the collection as a Netscape bookmark file in UTF-8, laid out as browsers write it:
// each category a folder (<DT><H3> and its <DL>), its links first, then its subcategories.
// Raises EWriteError when the stream fails.
void WriteNetscapeBookmarks(const TTovTreeNodes& nodes, std::ostream& out);

} // namespace exchange
