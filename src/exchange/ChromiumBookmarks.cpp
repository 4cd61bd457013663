#include "exchange/ChromiumBookmarks.h"

#include "exchange/ExchangeText.h"
#include "platform/Errors.h"

#include <simdjson.h>

#include <vector>

namespace exchange {

namespace {

namespace dom = simdjson::dom;

// The roots in the order the browser shows them, with its names for them when the file has none.
struct Root
{
    const char* key;
    const char* caption;
};
constexpr Root kRoots[] = {
    {"bookmark_bar", "Bookmarks bar"},
    {"other", "Other bookmarks"},
    {"synced", "Mobile bookmarks"},
};

std::string_view stringOf(dom::element element, const char* key)
{
    std::string_view text;
    if (element[key].get_string().get(text) != simdjson::SUCCESS)
        return {};
    return text;
}

class ChromiumParser
{
public:
    explicit ChromiumParser(const std::string& name) : m_name(name) {}

    BookmarkTree read(std::string_view bytes)
    {
        if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
            bytes.remove_prefix(3);
        const simdjson::padded_string json(bytes);
        dom::parser parser;
        dom::element document;
        if (const auto error = parser.parse(json).get(document); error != simdjson::SUCCESS)
            throw EReadError(formatMessage("%s is not a Chromium bookmark file", m_name) + ": " +
                             simdjson::error_message(error));
        dom::object roots;
        if (document["roots"].get_object().get(roots) != simdjson::SUCCESS)
            throw EReadError(formatMessage("%s is not a Chromium bookmark file", m_name));

        m_tree.title = "Chromium";
        for (const Root& root : kRoots) {
            dom::element folder;
            if (roots[root.key].get(folder) != simdjson::SUCCESS)
                continue;
            dom::array children;
            if (folder["children"].get_array().get(children) != simdjson::SUCCESS || children.size() == 0) {
                ++m_tree.summary.roots;
                continue;
            }
            const std::string_view caption = stringOf(folder, "name");
            walk(children, m_tree.addFolder(0, caption.empty() ? std::string(root.caption)
                                                               : OnOneLine(FromUtf8(caption))));
        }
        return std::move(m_tree);
    }

private:
    // Depth first with an explicit stack, so that no nesting recurses.
    void walk(dom::array top, std::size_t topFolder)
    {
        struct Level
        {
            dom::array::iterator next;
            dom::array::iterator end;
            std::size_t folder;
        };
        std::vector<Level> levels{{top.begin(), top.end(), topFolder}};
        while (!levels.empty()) {
            Level& level = levels.back();
            if (!(level.next != level.end)) {
                levels.pop_back();
                continue;
            }
            const dom::element node = *level.next;
            ++level.next;
            const std::size_t folder = level.folder;
            const std::string_view type = stringOf(node, "type");
            const std::string_view name = stringOf(node, "name");
            dom::array children;
            if (type == "folder" && node["children"].get_array().get(children) == simdjson::SUCCESS) {
                const std::size_t added = m_tree.addFolder(folder, OnOneLine(FromUtf8(name)));
                levels.push_back({children.begin(), children.end(), added}); // `level` is stale now
            } else if (type == "url" && !stringOf(node, "url").empty()) {
                const std::size_t link = m_tree.addLink(folder, FromUtf8(stringOf(node, "url")));
                m_tree.folder(folder).links[link].description = OnOneLine(FromUtf8(name));
            } else {
                ++m_tree.summary.others;
            }
        }
    }

    const std::string& m_name;
    BookmarkTree m_tree;
};

} // namespace

BookmarkTree ReadChromiumBookmarks(std::string_view bytes, const std::string& name)
{
    return ChromiumParser(name).read(bytes);
}

} // namespace exchange
