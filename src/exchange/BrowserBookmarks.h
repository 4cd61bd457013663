#pragma once

#include "exchange/Bookmarks.h"

#include <optional>
#include <string>
#include <string_view>

// The bookmark stores that browsers keep in their profiles, read straight from there: Firefox's
// `places.sqlite` and the `Bookmarks` file of the Chromium family. Known from their content,
// never from their names.
namespace exchange {

enum class BrowserStore {
    Firefox,  // places.sqlite, an SQLite database
    Chromium, // Bookmarks, JSON
};

// The store that a file's first bytes show: SQLite's header for Firefox, a JSON object for the
// Chromium family; none for anything else.
std::optional<BrowserStore> BrowserStoreOf(std::string_view head);
// The same for a file; none for a file that cannot be read.
std::optional<BrowserStore> BrowserStoreOfFile(const std::string& fileName);

class BookmarkTree;
// Reads a browser's store without adding it anywhere. Raises the errors ImportBrowserBookmarks
// raises.
BookmarkTree ReadBrowserStore(const std::string& fileName, BrowserStore store);

// Reads a browser's store and adds its folders and bookmarks under `parent` as ImportBookmarks
// does. Raises EFOpenError when the file cannot be read and EReadError naming the file when it
// is not a store of that kind, of an unknown version, or damaged; on any error the collection
// is left as it was.
ImportSummary ImportBrowserBookmarks(const std::string& fileName, BrowserStore store, TTovTreeNodes& nodes,
                                     TTovTreeNode* parent);
// The same for a store's bytes in memory; `name` stands for the file in messages.
ImportSummary ImportBrowserBookmarksFromMemory(std::string_view bytes, BrowserStore store,
                                               TTovTreeNodes& nodes, TTovTreeNode* parent,
                                               const std::string& name);

// Imports any bookmark file the program reads: a browser's store by its content, else a
// bookmark file by its extension (see ImportBookmarks).
ImportSummary ImportAnyBookmarkFile(const std::string& fileName, TTovTreeNodes& nodes, TTovTreeNode* parent);

} // namespace exchange
