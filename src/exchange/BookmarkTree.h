#pragma once

#include "exchange/Bookmarks.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace exchange {

// A bookmark file as read, before any of it reaches the collection: a reader fills it, and only
// a file read to the end is added to the categories, so a damaged file changes nothing.
// Folders refer to their children by index, so that no depth of nesting recurses.
class BookmarkTree
{
public:
    struct Link
    {
        std::string address;
        std::string description;
    };
    struct Folder
    {
        std::string caption;
        std::vector<Link> links;
        std::vector<std::size_t> children;
    };

    BookmarkTree();

    // The file's top level: folder 0. Texts are in the program's code page.
    Folder& folder(std::size_t index) { return m_folders[index]; }
    std::size_t folderCount() const { return m_folders.size(); }
    // Appends an empty folder as the last child of `parent`; returns its index.
    std::size_t addFolder(std::size_t parent, std::string caption);
    // Appends a link to the folder; returns its index there.
    std::size_t addLink(std::size_t folder, std::string address);

    // The file's own title; names the category of bookmarks outside every folder.
    std::string title;
    ImportSummary summary;

    // How many of its texts (title, captions, addresses, descriptions) hold `piece`.
    int textsHolding(std::string_view piece) const;

    // Adds the folders and links under `parent` (see ImportBookmarks) and returns the number of
    // categories made; on an error raised by the collection, removes what it added first.
    int addTo(TTovTreeNodes& nodes, TTovTreeNode* parent) const;

private:
    std::vector<Folder> m_folders;
};

} // namespace exchange
