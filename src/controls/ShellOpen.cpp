#include "controls/ShellOpen.h"

#include "controls/QtText.h"

#include <QDesktopServices>
#include <QDir>

namespace {

ShellOpener& currentOpener()
{
    static ShellOpener opener = [](const QUrl& url) { QDesktopServices::openUrl(url); };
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

void shellOpen(std::string_view target)
{
    // An empty address would otherwise name the working directory itself.
    const QUrl url = shellOpenUrl(target);
    const ShellOpener& opener = currentOpener();
    if (!url.isEmpty() && opener)
        opener(url);
}

ShellOpener setShellOpener(ShellOpener opener)
{
    ShellOpener previous = std::move(currentOpener());
    currentOpener() = std::move(opener);
    return previous;
}
