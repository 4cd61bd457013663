#pragma once

#include <QUrl>

#include <functional>
#include <string_view>

// Opens a link's address or a document the way the desktop does: an address with a scheme
// ("http://", "ftp://", "mailto:", ...) in the program registered for it, a file name in the
// program registered for its type. The result is not looked at; nothing is reported when the
// desktop cannot open it.
void shellOpen(std::string_view target);

// What shellOpen hands to the desktop. A file name becomes a file URL, a relative one taken
// from the working directory; text is never passed through a shell command line. Empty text
// gives an empty URL, and shellOpen then opens nothing.
QUrl shellOpenUrl(std::string_view target);

// The routine that receives the URL: QDesktopServices::openUrl unless replaced. Tests put a
// recorder here so that nothing is launched. Returns the routine it replaces.
using ShellOpener = std::function<void(const QUrl&)>;
ShellOpener setShellOpener(ShellOpener opener);
