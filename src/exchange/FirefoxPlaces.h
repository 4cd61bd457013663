#pragma once

#include "exchange/BookmarkTree.h"

#include <string>
#include <string_view>

namespace exchange {

// The oldest and newest versions of Firefox's bookmark database (`places.sqlite`, its
// `user_version`) that this reader knows: Firefox 57 and a good margin past today's.
inline constexpr int kOldestPlacesVersion = 41;
inline constexpr int kNewestPlacesVersion = 99;

// Reads the bookmarks of Firefox's `places.sqlite`. The browser holds the file locked while it
// runs and keeps its latest writes in `places.sqlite-wal`, so the reader copies both into a
// private folder and reads the copy; the original is never opened. Folders come in under the
// names of the browser's roots (menu, toolbar, other, mobile); separators, `place:` queries,
// tags, the browser's own roots and rows that no root reaches are left out and counted. Raises
// EFOpenError when the file cannot be read, and EReadError naming the file when it is not
// Firefox's bookmark database, is of an unknown version or is damaged.
BookmarkTree ReadFirefoxPlaces(const std::string& fileName);

// The same for a database's bytes in memory (its `-wal` is not part of it); `name` stands for
// the file in messages.
BookmarkTree ReadFirefoxPlacesFromMemory(std::string_view bytes, const std::string& name);

} // namespace exchange
