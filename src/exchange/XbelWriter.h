#pragma once

#include <iosfwd>

class TTovTreeNodes;

namespace exchange {

// Writes the collection as an XBEL 1.0 document in UTF-8: each category a <folder>, its links
// first, then its subcategories. Raises EWriteError when the stream fails.
void WriteXbelBookmarks(const TTovTreeNodes& nodes, std::ostream& out);

} // namespace exchange
