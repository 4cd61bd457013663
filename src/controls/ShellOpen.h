#pragma once

#include <QUrl>

#include <functional>
#include <string_view>

// What to do when the desktop could not open a target: no program opens it, or the program
// that tried gave up. Called at most once, perhaps after shellOpen has returned.
using ShellOpenFailed = std::function<void()>;

// Opens a link's address or a document the way the desktop does: an address with a scheme
// ("http://", "ftp://", "mailto:", ...) in the program registered for it, a file name in the
// program registered for its type. Without `failed`, the result is not looked at; nothing is
// reported when the desktop cannot open it. With it, a file is handed to the desktop's opener
// (xdg-open) and its result watched.
void shellOpen(std::string_view target, ShellOpenFailed failed = {});

// Says that the desktop could not open `url`: the opener calls it, and the `failed` given to
// shellOpen for that URL runs.
void reportShellOpenFailure(const QUrl& url);

// What shellOpen hands to the desktop. A file name becomes a file URL, a relative one taken
// from the working directory; text is never passed through a shell command line. Empty text
// gives an empty URL, and shellOpen then opens nothing.
QUrl shellOpenUrl(std::string_view target);

// The routine that receives the URL: QDesktopServices::openUrl unless replaced. Tests put a
// recorder here so that nothing is launched. Returns the routine it replaces.
using ShellOpener = std::function<void(const QUrl&)>;
ShellOpener setShellOpener(ShellOpener opener);
