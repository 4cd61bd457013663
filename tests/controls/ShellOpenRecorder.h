#pragma once

#include "controls/ShellOpen.h"

#include <QList>
#include <QUrl>

// Records what the program would open on the desktop, for as long as it lives, instead of
// launching anything.
class ShellOpenRecorder
{
public:
    ShellOpenRecorder() : m_previous(setShellOpener([this](const QUrl& url) { opened.append(url); })) {}
    ~ShellOpenRecorder() { setShellOpener(std::move(m_previous)); }

    ShellOpenRecorder(const ShellOpenRecorder&) = delete;
    ShellOpenRecorder& operator=(const ShellOpenRecorder&) = delete;

    QList<QUrl> opened;

private:
    ShellOpener m_previous;
};
