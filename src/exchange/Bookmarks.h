#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

class TTovTreeNode;
class TTovTreeNodes;

// Bookmark files of browsers and other programs, read into the category tree and written from
// it: the Netscape bookmark file ("bookmarks.html") that every browser imports and exports, and
// XBEL. Folders are categories, bookmarks are links. A link's description is the bookmark's
// title, followed on the next lines (CR LF) by the bookmark's own description when it has one.
namespace exchange {

enum class BookmarkFormat {
    Netscape, // .html, .htm
    Xbel,     // .xbel
};

// The format a file name's extension stands for, without regard to case; none for another one.
std::optional<BookmarkFormat> FormatFromFileName(std::string_view fileName);
// The format named "html" or "xbel"; none for another name.
std::optional<BookmarkFormat> FormatFromName(std::string_view name);

// What an import brought in, and what it left out because the collection cannot hold it.
struct ImportSummary
{
    int categories = 0;
    int links = 0;
    int separators = 0; // separator lines between bookmarks
    int feeds = 0;      // live bookmarks of news feeds
    int queries = 0;    // saved searches of a browser's history ("place:" addresses)
    int others = 0;     // aliases of other bookmarks, bookmarks without an address
    int tags = 0;       // a browser's tags on its bookmarks
    int roots = 0;      // a browser's own folders that hold none of the user's bookmarks

    // A damaged file is read up to the damage: the line where reading stopped and why, or 0
    // when the file was read to its end.
    enum class Stop {
        None,
        UnclosedList, // the file ends inside a list of bookmarks
        NulByte,      // a NUL byte, which no bookmark file holds
    };
    int stoppedAtLine = 0;
    Stop stop = Stop::None;
    // The charset the file names when it is not known; its text was read by the program's rule.
    std::string unknownEncoding;
    // Texts (captions, addresses, descriptions) that hold a character the file's encoding could
    // not give, shown as U+FFFD.
    int damagedTexts = 0;
};

// Reads a bookmark file and adds its folders and bookmarks under `parent`: as its last children,
// and its links to the parent's own links. With no parent the folders become top-level
// categories, and bookmarks that lie outside every folder go into one more top-level category,
// first of the new ones, named after the file's title. New categories show no icon
// (ImageIndex and SelectedIndex -1). The format is the one given, else the extension's.
//
// A Netscape file that ends inside a list, or holds a NUL byte, is read up to there and the
// summary says where it stopped. Raises EFOpenError "Cannot open file %s" when the file cannot
// be read, EReadError with a message that names the file when it is not a bookmark file of that
// format, is empty or is damaged, and EFileError when no format is given and the extension names none. On any
// error the collection is left as it was.
ImportSummary ImportBookmarks(const std::string& fileName, TTovTreeNodes& nodes, TTovTreeNode* parent,
                              std::optional<BookmarkFormat> format = std::nullopt);
// The same for a file's bytes already in memory; `name` stands for the file in messages.
ImportSummary ImportBookmarksFromMemory(std::string_view bytes, BookmarkFormat format, TTovTreeNodes& nodes,
                                        TTovTreeNode* parent, const std::string& name = "the bookmark file");

// Writes the whole collection as a bookmark file in UTF-8, through a temporary file that
// replaces the target only when complete. The format is the one given, else the extension's.
// Raises EFCreateError "Cannot create file %s", EWriteError when the write does not complete,
// and EFileError when no format is given and the extension names none.
void ExportBookmarks(const TTovTreeNodes& nodes, const std::string& fileName,
                     std::optional<BookmarkFormat> format = std::nullopt);
void ExportBookmarks(const TTovTreeNodes& nodes, std::ostream& out, BookmarkFormat format);

} // namespace exchange
