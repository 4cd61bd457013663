#include "exchange/BrowserBookmarks.h"

#include "exchange/BookmarkTree.h"
#include "exchange/ChromiumBookmarks.h"
#include "exchange/FirefoxPlaces.h"
#include "platform/Errors.h"
#include "platform/FileSystem.h"

#include <fstream>
#include <iterator>

namespace exchange {

namespace {

ImportSummary addTree(const BookmarkTree& tree, TTovTreeNodes& nodes, TTovTreeNode* parent)
{
    ImportSummary summary = tree.summary;
    summary.categories = tree.addTo(nodes, parent);
    return summary;
}

std::string readWhole(const std::string& fileName)
{
    std::ifstream in;
    if (platform::KindOfFile(fileName) == platform::FileKind::Regular)
        in.open(fileName, std::ios::binary);
    if (!in.is_open())
        throw EFOpenError(formatMessage("Cannot open file %s", fileName));
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw EReadError(formatMessage("Cannot read file %s", fileName));
    return bytes;
}

} // namespace

std::optional<BrowserStore> BrowserStoreOf(std::string_view head)
{
    if (head.substr(0, 16) == std::string_view("SQLite format 3\0", 16))
        return BrowserStore::Firefox;
    if (head.substr(0, 3) == "\xEF\xBB\xBF")
        head.remove_prefix(3);
    const std::size_t first = head.find_first_not_of(" \t\r\n");
    if (first != std::string_view::npos && head[first] == '{')
        return BrowserStore::Chromium;
    return std::nullopt;
}

std::optional<BrowserStore> BrowserStoreOfFile(const std::string& fileName)
{
    std::ifstream in(fileName, std::ios::binary);
    if (!in.is_open())
        return std::nullopt;
    char head[256];
    in.read(head, sizeof head);
    return BrowserStoreOf(std::string_view(head, static_cast<std::size_t>(in.gcount())));
}

BookmarkTree ReadBrowserStore(const std::string& fileName, BrowserStore store)
{
    if (store == BrowserStore::Firefox)
        return ReadFirefoxPlaces(fileName);
    return ReadChromiumBookmarks(readWhole(fileName), fileName);
}

ImportSummary ImportBrowserBookmarks(const std::string& fileName, BrowserStore store, TTovTreeNodes& nodes,
                                     TTovTreeNode* parent)
{
    return addTree(ReadBrowserStore(fileName, store), nodes, parent);
}

ImportSummary ImportBrowserBookmarksFromMemory(std::string_view bytes, BrowserStore store,
                                               TTovTreeNodes& nodes, TTovTreeNode* parent,
                                               const std::string& name)
{
    if (store == BrowserStore::Firefox)
        return addTree(ReadFirefoxPlacesFromMemory(bytes, name), nodes, parent);
    return addTree(ReadChromiumBookmarks(bytes, name), nodes, parent);
}

ImportSummary ImportAnyBookmarkFile(const std::string& fileName, TTovTreeNodes& nodes, TTovTreeNode* parent)
{
    if (const auto store = BrowserStoreOfFile(fileName))
        return ImportBrowserBookmarks(fileName, *store, nodes, parent);
    return ImportBookmarks(fileName, nodes, parent);
}

} // namespace exchange
