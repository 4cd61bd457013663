/*
 * Runs check-links. It parses the file and --jobs, loads the collection, gathers its links and
 * checks them with a LinkChecker inside a local event loop. It prints one tab-separated line per
 * link in collection order: state word, escaped category path, address and detail. Exit code 0
 * means nothing is dead or moved and 1 means something is. Code 2 covers bad arguments, an
 * unreadable file, failed output or no network.
 */
#include "tools/PlvToolCheckLinks.h"

#include "tools/PlvToolCollection.h"

#include "linkcheck/CollectionLinks.h"
#include "linkcheck/LinkChecker.h"
#include "model/CategoryPath.h"
#include "model/TTovTreeNodes.h"
#include "platform/Errors.h"
#include "platform/Text.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <charconv>
#include <memory>
#include <optional>
#include <ostream>

namespace {

// Upper bound for --jobs, also named in its error message.
constexpr int kMostJobs = 64;

// A field of the tab-separated line: tabs and line ends of a caption would split it.
std::string field(std::string_view bytes)
{
    std::string text = platform::ToUtf8(bytes);
    for (char& ch : text) {
        if (ch == '\t' || ch == '\r' || ch == '\n')
            ch = ' ';
    }
    return text;
}

// The whole text must be a decimal from 1 to kMostJobs: "8" gives 8, while "8x", "0" or "65" give
// nothing.
std::optional<int> jobsArgument(const std::string& text)
{
    int jobs = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), jobs);
    if (error != std::errc() || end != text.data() + text.size() || jobs < 1 || jobs > kMostJobs)
        return std::nullopt;
    return jobs;
}

} // namespace

const char* CheckLinksUsage()
{
    return "       plvtool check-links FILE [--jobs N]\n"
           "                                check every web and ftp link: dead, moved or fine\n";
}

int RunCheckLinksCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                         bool progress)
{
    linkcheck::CheckOptions options;
    std::string file;
    // Takes one file and --jobs in any order, and a repeated --jobs overrides. A second file, any
    // other option, or --jobs as the last word clears the file so that usage is printed.
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == "--jobs" && i + 1 < arguments.size()) {
            const std::optional<int> jobs = jobsArgument(arguments[++i]);
            if (!jobs) {
                err << "plvtool: --jobs takes a number from 1 to " << kMostJobs << '\n';
                return 2;
            }
            options.maxRequests = *jobs;
        } else if (file.empty() && !arguments[i].starts_with("--")) {
            file = arguments[i];
        } else {
            file.clear();
            break;
        }
    }
    if (file.empty()) {
        // Skipping six of the usage text's seven leading spaces gives "usage: plvtool check-links
        // ...", while its second line keeps its indent.
        err << "usage:" << (CheckLinksUsage() + 6);
        return 2;
    }

    TTovTreeNodes nodes;
    try {
        LoadCollection(nodes, file);
    } catch (const EPelvorError& error) {
        err << "plvtool: " << error.what() << '\n';
        // Here an unreadable file is code 2, because code 1 means bad links.
        return 2;
    }
    const std::vector<linkcheck::CollectionLink> links = linkcheck::CollectLinks(nodes, nullptr);
    std::vector<std::string> addresses;
    addresses.reserve(links.size());
    for (const auto& link : links)
        addresses.push_back(link.address);

    // The network needs an event loop; the program has one already when it calls this.
    std::unique_ptr<QCoreApplication> application;
    // Static because QCoreApplication keeps referring to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "plvtool";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        application = std::make_unique<QCoreApplication>(argc, argv);

    linkcheck::LinkChecker checker(options);
    QEventLoop loop;
    // Lines come in the collection's order, each as soon as the links before it are done.
    std::vector<std::optional<linkcheck::LinkResult>> results(links.size());
    std::size_t printed = 0;
    bool someBad = false;
    bool noNetwork = false;
    QObject::connect(&checker, &linkcheck::LinkChecker::linkChecked, &loop,
                     [&](int index, const linkcheck::LinkResult& result) {
                         results[static_cast<std::size_t>(index)] = result;
                         for (; printed < results.size() && results[printed]; ++printed) {
                             const linkcheck::LinkResult& r = *results[printed];
                             someBad = someBad || r.state == linkcheck::LinkState::Dead ||
                                       r.state == linkcheck::LinkState::Moved;
                             noNetwork = noNetwork || r.reason == linkcheck::LinkReason::NoNetwork;
                             out << linkcheck::StateWord(r.state) << '\t'
                                 << field(EscapedCategoryPath(links[printed].category)) << '\t'
                                 << field(links[printed].address) << '\t' << field(linkcheck::DetailText(r))
                                 << '\n';
                         }
                         if (progress)
                             err << "\rchecked " << checker.done() << " of " << checker.total() << std::flush;
                     });
    // exec below blocks until the checker's finished signal quits the loop.
    QObject::connect(&checker, &linkcheck::LinkChecker::finished, &loop, &QEventLoop::quit);
    checker.start(addresses);
    loop.exec();
    if (progress)
        err << '\n';
    out.flush();
    if (!out) {
        err << "plvtool: cannot write the output\n";
        return 2;
    }
    // Takes precedence over dead or moved links, so the exit code is 2 even when some were found.
    if (noNetwork) {
        err << "plvtool: no network: no web or ftp link could be checked\n";
        return 2;
    }
    return someBad ? 1 : 0;
}
