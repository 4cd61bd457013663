#pragma once

#include <cstddef>
#include <iosfwd>

class TTovTreeNodes;

namespace exchange {

// The deepest nesting of categories that XML readers read back from an XBEL file.
inline constexpr std::size_t kDeepestXbelCategories = 254;

// Writes the collection as an XBEL 1.0 document in UTF-8: each category a <folder>, its links
// first, then its subcategories. Raises EWriteError when the stream fails, and EFileError,
// before writing anything, when the categories are nested deeper than XBEL can be read back.
void WriteXbelBookmarks(const TTovTreeNodes& nodes, std::ostream& out);

} // namespace exchange
