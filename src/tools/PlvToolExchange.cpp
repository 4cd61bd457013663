/*
 * Runs plvtool's import, export and browsers commands. RunExchangeCommand reads an optional
 * --format and two file names. It takes the format from the option, from the content of a
 * browser's store (import only) or from the extension. It refuses an output that RefusedOutput
 * rejects. Then it either imports into a new collection and saves it, or loads a collection and
 * exports it, and prints a summary. For export, bookmarkOutput gives the refusal rule: it
 * test-imports the existing file.
 */
#include "tools/PlvToolExchange.h"

#include "tools/PlvToolCollection.h"

#include "exchange/Bookmarks.h"
#include "exchange/BrowserBookmarks.h"
#include "exchange/BrowserProfiles.h"
#include "model/CollectionFile.h"
#include "model/TTovTreeNodes.h"
#include "platform/Errors.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>

namespace {

// A bookmark file of the format is one that reads as such; any other file (a notes file, a
// web page, a bookmark file of the other format) is someone's work that an export must not
// replace.
OutputRule bookmarkOutput(exchange::BookmarkFormat format)
{
    const bool xbel = format == exchange::BookmarkFormat::Xbel;
    return {"the collection being exported", "the bookmarks",
            xbel ? "an XBEL bookmark file" : "an HTML bookmark file", [format](const std::string& file) {
                // The whole file is read as bytes and imported into a throwaway tree. Any
                // EPelvorError from that import means the file is not of this format.
                std::ifstream in(file, std::ios::binary);
                const std::string bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
                TTovTreeNodes scratch;
                try {
                    exchange::ImportBookmarksFromMemory(bytes, format, scratch, nullptr, file);
                } catch (const EPelvorError&) {
                    return false;
                }
                // A stream that failed without reaching end of file, such as one that could not be
                // opened, gives false even when the import accepted the bytes read.
                return static_cast<bool>(in) || in.eof();
            }};
}

const char* stopText(exchange::ImportSummary::Stop stop)
{
    // Every stop other than NulByte is reported as the file ending inside a list.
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
    // Each profile is printed as four tab-separated fields. The exit code is 1 only when writing
    // standard output failed.
    for (const exchange::BrowserProfile& profile :
         exchange::FindBrowserProfiles(exchange::UserBrowserPlaces()))
        out << profile.browser << '\t' << profile.profile << '\t' << profile.path << '\t' << profile.count
            << '\n';
    out.flush();
    return out ? 0 : 1;
}

int RunExchangeCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    // The first argument is read without a check, so the vector must not be empty.
    const std::string& command = arguments[0];
    std::vector<std::string> files;
    std::optional<exchange::BookmarkFormat> format;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == "--format") {
            // --format is refused when given twice, when it is the last argument, or when
            // FormatFromName gives nothing. The assignment inside the test keeps the parsed value.
            // For example, `import --format xbel a.xbel b.plv` sets Xbel, and ++i skips "xbel".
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
    // Every argument that is not --format counts as a file name, so exactly two must remain.
    if (files.size() != 2) {
        err << "usage: plvtool " << command << " [--format html|xbel] "
            << (command == "import" ? "FILE OUT.plv" : "IN.plv FILE") << '\n';
        return 2;
    }
    // The bookmark file is the first name for import and the second for export.
    const std::string& bookmarkFile = command == "import" ? files[0] : files[1];
    // A browser's own store is known by its content, whatever its name.
    const std::optional<exchange::BrowserStore> store =
        command == "import" && !format ? exchange::BrowserStoreOfFile(bookmarkFile) : std::nullopt;
    // A browser's store needs no format. Otherwise, without --format, the extension decides, and
    // the assignment in the test keeps it. Export never has a store, so *format is set below.
    if (!store && !format && !(format = exchange::FormatFromFileName(bookmarkFile))) {
        err << "plvtool: cannot tell the format of " << bookmarkFile
            << " by its extension (.html, .htm, .xbel); name it with --format html|xbel\n";
        return 2;
    }
    try {
        TTovTreeNodes nodes;
        if (command == "import") {
            // The check comes before anything is read or written, and a refusal returns 1, not the
            // 2 of usage errors.
            if (const auto refused =
                    RefusedOutput(files[0], files[1],
                                  CollectionOutput("the bookmark file being imported", "the collection"))) {
                err << "plvtool: " << *refused << '\n';
                return 1;
            }
            // A store goes through ImportBrowserBookmarks. Otherwise ImportBookmarks gets the
            // format, which is always set by now.
            const exchange::ImportSummary s =
                store ? exchange::ImportBrowserBookmarks(files[0], *store, nodes, nullptr)
                      : exchange::ImportBookmarks(files[0], nodes, nullptr, format);
            // The summary is printed only after the save succeeded, since a failing save throws
            // first.
            SaveToFile(nodes, files[1]);
            out << "imported " << s.categories << " categories, " << s.links << " links; skipped "
                << s.separators << " separators, " << s.feeds << " feeds, " << s.queries << " queries, "
                << s.others << " others";
            // Tags and roots are printed only for a browser's store.
            if (store)
                out << ", " << s.tags << " tags, " << s.roots << " empty or internal roots";
            out << '\n';
            if (!s.unknownEncoding.empty())
                out << "unknown encoding " << s.unknownEncoding
                    << ": read as UTF-8, and as Windows-1251 where it is not UTF-8\n";
            if (s.damagedTexts > 0)
                out << s.damagedTexts
                    << " texts hold characters that the file's encoding could not give (shown as U+FFFD)\n";
            // A nonzero stoppedAtLine means the import stopped early and kept what it read before
            // that line.
            if (s.stoppedAtLine > 0)
                out << "the file is damaged: stopped at line " << s.stoppedAtLine << " (" << stopText(s.stop)
                    << "); what came before was imported\n";
        } else {
            if (const auto refused = RefusedOutput(files[0], files[1], bookmarkOutput(*format))) {
                err << "plvtool: " << *refused << '\n';
                return 1;
            }
            // A file that is not a collection raises EReadError here, after the refusal check.
            LoadCollection(nodes, files[0]);
            exchange::ExportBookmarks(nodes, files[1], format);
            // nodes.Count() is reported as the number of categories, and CountLinks sums the links
            // over them.
            out << "exported " << nodes.Count() << " categories, " << CountLinks(nodes) << " links\n";
        }
        out.flush();
    } catch (const EPelvorError& error) {
        err << "plvtool: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
