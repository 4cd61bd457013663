#include "controls/ShellOpen.h"

#include "controls/QtText.h"

#include "platform/DocumentViewer.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QProcess>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

void forgetWatch(const QUrl& url);

// The callers waiting to hear that a URL could not be opened.
std::vector<std::pair<QUrl, ShellOpenFailed>>& waitingForFailure()
{
    static std::vector<std::pair<QUrl, ShellOpenFailed>> waiting;
    return waiting;
}

bool isWatched(const QUrl& url)
{
    const auto& waiting = waitingForFailure();
    return std::any_of(waiting.begin(), waiting.end(),
                       [&url](const auto& entry) { return entry.first == url; });
}

// A file whose opening is watched goes to the desktop's opener, whose exit tells whether any
// program took it; the toolkit's own way only says whether the opener started.
void openWatched(const QUrl& url)
{
    auto* process = new QProcess(qApp);
    QObject::connect(process, &QProcess::finished, process,
                     [process, url](int code, QProcess::ExitStatus status) {
                         if (status != QProcess::NormalExit || code != 0)
                             reportShellOpenFailure(url);
                         else
                             forgetWatch(url);
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, url](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart)
                             return;
                         reportShellOpenFailure(url);
                         process->deleteLater();
                     });
    process->start(QString::fromStdString(platform::DesktopOpener()), {url.toLocalFile()});
}

ShellOpener& currentOpener()
{
    static ShellOpener opener = [](const QUrl& url) {
        if (url.isLocalFile() && isWatched(url) && !platform::DesktopOpener().empty()) {
            openWatched(url);
            return;
        }
        const bool opened = QDesktopServices::openUrl(url);
        if (!opened)
            reportShellOpenFailure(url);
        else
            forgetWatch(url);
    };
    return opener;
}

bool isSchemeChar(QChar c, bool first)
{
    if (c.unicode() >= 0x80)
        return false;
    if (c.isLetter())
        return true;
    return !first && (c.isDigit() || c == u'+' || c == u'-' || c == u'.');
}

// A scheme is a letter followed by letters, digits, "+", "-" or ".", then ":". One letter
// before the colon is a drive letter of a Windows file name, not a scheme.
bool hasScheme(const QString& text)
{
    const qsizetype colon = text.indexOf(u':');
    if (colon < 2)
        return false;
    for (qsizetype i = 0; i < colon; ++i)
        if (!isSchemeChar(text[i], i == 0))
            return false;
    return true;
}

void forgetWatch(const QUrl& url)
{
    auto& waiting = waitingForFailure();
    const auto found = std::find_if(waiting.begin(), waiting.end(),
                                    [&url](const auto& entry) { return entry.first == url; });
    if (found != waiting.end())
        waiting.erase(found);
}

} // namespace

QUrl shellOpenUrl(std::string_view target)
{
    const QString text = toQString(target);
    if (text.isEmpty())
        return {};
    if (hasScheme(text))
        return QUrl(text, QUrl::TolerantMode);
    return QUrl::fromLocalFile(QDir::current().absoluteFilePath(text));
}

void shellOpen(std::string_view target, ShellOpenFailed failed)
{
    // An empty address would otherwise name the working directory itself.
    const QUrl url = shellOpenUrl(target);
    const ShellOpener& opener = currentOpener();
    if (url.isEmpty() || !opener)
        return;
    // A new open of the same URL takes the place of an earlier one still waiting.
    forgetWatch(url);
    if (failed)
        waitingForFailure().emplace_back(url, std::move(failed));
    opener(url);
}

void reportShellOpenFailure(const QUrl& url)
{
    auto& waiting = waitingForFailure();
    const auto found = std::find_if(waiting.begin(), waiting.end(),
                                    [&url](const auto& entry) { return entry.first == url; });
    if (found == waiting.end())
        return;
    const ShellOpenFailed failed = std::move(found->second);
    waiting.erase(found);
    failed();
}

ShellOpener setShellOpener(ShellOpener opener)
{
    ShellOpener previous = std::move(currentOpener());
    currentOpener() = std::move(opener);
    return previous;
}
