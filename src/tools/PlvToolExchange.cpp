#include "tools/PlvToolExchange.h"

#include "tools/PlvToolCollection.h"

#include "exchange/Bookmarks.h"
#include "exchange/BrowserBookmarks.h"
#include "exchange/BrowserProfiles.h"
#include "model/CollectionFile.h"
#include "model/TTovTreeNodes.h"
#include "platform/Errors.h"

#include <filesystem>
#include <optional>
#include <ostream>

namespace {

// Why the import may not write its collection to `output`, or nothing when it may: the bookmark
// file itself, or another file that holds something other than a collection, is never
// replaced.
std::optional<std::string> importTargetRefused(const std::string& input, const std::string& output)
{
    std::error_code error;
    if (std::filesystem::equivalent(input, output, error))
        return output + " is the bookmark file being imported; name another file for the collection";
    if (!std::filesystem::is_regular_file(output, error) || std::filesystem::file_size(output, error) == 0 ||
        HasCollectionMagic(output))
        return std::nullopt;
    return output +
           " exists and is not a collection; it is not replaced (remove it first, or name another file)";
}

const char* stopText(exchange::ImportSummary::Stop stop)
{
    return stop == exchange::ImportSummary::Stop::NulByte ? "a NUL byte"
                                                          : "the file ends inside a list of bookmarks";
}

} // namespace

const char* ExchangeUsage()
{
    return "       plvtool import [--format html|xbel] FILE OUT.plv\n"
           "                                read a browser's bookmark file (HTML, XBEL, Firefox's\n"
           "                                places.sqlite, a Chromium Bookmarks file) into a new\n"
           "                                collection\n"
           "       plvtool browsers         list the browsers' profiles found for this user:\n"
           "                                browser<TAB>profile<TAB>path<TAB>bookmarks\n"
           "       plvtool export [--format html|xbel] IN.plv FILE\n"
           "                                write a collection as a browser's bookmark file\n";
}

int RunBrowsersCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    if (arguments.size() != 1) {
        err << "usage: plvtool browsers\n";
        return 2;
    }
    for (const exchange::BrowserProfile& profile :
         exchange::FindBrowserProfiles(exchange::UserBrowserPlaces()))
        out << profile.browser << '\t' << profile.profile << '\t' << profile.path << '\t' << profile.count
            << '\n';
    out.flush();
    return out ? 0 : 1;
}

int RunExchangeCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    const std::string& command = arguments[0];
    std::vector<std::string> files;
    std::optional<exchange::BookmarkFormat> format;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == "--format") {
            if (format || i + 1 == arguments.size() ||
                !(format = exchange::FormatFromName(arguments[i + 1]))) {
                err << "plvtool: --format takes html or xbel, once\n";
                return 2;
            }
            ++i;
        } else {
            files.push_back(arguments[i]);
        }
    }
    if (files.size() != 2) {
        err << "usage: plvtool " << command << " [--format html|xbel] "
            << (command == "import" ? "FILE OUT.plv" : "IN.plv FILE") << '\n';
        return 2;
    }
    const std::string& bookmarkFile = command == "import" ? files[0] : files[1];
    // A browser's own store is known by its content, whatever its name.
    const std::optional<exchange::BrowserStore> store =
        command == "import" && !format ? exchange::BrowserStoreOfFile(bookmarkFile) : std::nullopt;
    if (!store && !format && !(format = exchange::FormatFromFileName(bookmarkFile))) {
        err << "plvtool: cannot tell the format of " << bookmarkFile
            << " by its extension (.html, .htm, .xbel); name it with --format html|xbel\n";
        return 2;
    }
    try {
        TTovTreeNodes nodes;
        if (command == "import") {
            if (const auto refused = importTargetRefused(files[0], files[1])) {
                err << "plvtool: " << *refused << '\n';
                return 1;
            }
            const exchange::ImportSummary s =
                store ? exchange::ImportBrowserBookmarks(files[0], *store, nodes, nullptr)
                      : exchange::ImportBookmarks(files[0], nodes, nullptr, format);
            SaveToFile(nodes, files[1]);
            out << "imported " << s.categories << " categories, " << s.links << " links; skipped "
                << s.separators << " separators, " << s.feeds << " feeds, " << s.queries << " queries, "
                << s.others << " others";
            if (store)
                out << ", " << s.tags << " tags, " << s.roots << " empty or internal roots";
            out << '\n';
            if (!s.unknownEncoding.empty())
                out << "unknown encoding " << s.unknownEncoding
                    << ": read as UTF-8, and as Windows-1251 where it is not UTF-8\n";
            if (s.stoppedAtLine > 0)
                out << "the file is damaged: stopped at line " << s.stoppedAtLine << " (" << stopText(s.stop)
                    << "); what came before was imported\n";
        } else {
            LoadCollection(nodes, files[0]);
            exchange::ExportBookmarks(nodes, files[1], format);
            out << "exported " << nodes.Count() << " categories, " << CountLinks(nodes) << " links\n";
        }
        out.flush();
    } catch (const EPelvorError& error) {
        err << "plvtool: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
