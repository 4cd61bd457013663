#include "platform/Session.h"

#include <windows.h>

#include <cstdlib>

namespace platform {

std::string RuntimeFolder()
{
    const char* local = std::getenv("LOCALAPPDATA");
    return local && *local ? std::string(local) : std::string();
}

std::string DisplayKey()
{
    // One desktop per session: the user's copies share it.
    return "desktop";
}

InstanceLock::InstanceLock(std::string path) : m_path(std::move(path)) {}

InstanceLock::~InstanceLock()
{
    Unlock();
}

bool InstanceLock::TryLock()
{
    if (Locked())
        return true;
    // A file opened for nobody else to share: the system closes it when the process ends.
    const HANDLE file = ::CreateFileA(m_path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    m_handle = reinterpret_cast<long long>(file);
    return true;
}

void InstanceLock::Unlock()
{
    if (!Locked())
        return;
    ::CloseHandle(reinterpret_cast<HANDLE>(m_handle));
    m_handle = kNone;
}

bool PeerIsThisUser(long long)
{
    // A local server's pipe is made for the user's own session only.
    return true;
}

int CatchEndSignals()
{
    // Windows tells a program that its session ends through its windows, not by signals.
    return -1;
}

int TakeEndSignal(int)
{
    return 0;
}

} // namespace platform
