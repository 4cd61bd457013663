#include "platform/Session.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

int g_signalWriter = -1;

extern "C" void onEndSignal(int number)
{
    // Only what is safe inside a signal handler: one write, and errno as it was.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    if (g_signalWriter >= 0) [[maybe_unused]]
        const ssize_t written = ::write(g_signalWriter, &byte, 1);
    errno = saved;
}

// A folder this user alone owns and may enter.
bool privateFolder(const std::string& path)
{
    struct stat info
    {
    };
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
           (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

} // namespace

std::string RuntimeFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') {
        struct stat info
        {
        };
        if (::stat(runtime, &info) == 0 && S_ISDIR(info.st_mode))
            return runtime;
    }
    const char* temp = std::getenv("TMPDIR");
    std::string folder = temp && temp[0] == '/' ? temp : "/tmp";
    if (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    folder += "/pelvor-" + std::to_string(::getuid());
    ::mkdir(folder.c_str(), S_IRWXU);
    return privateFolder(folder) ? folder : std::string();
}

std::string DisplayKey()
{
    std::string display;
    if (const char* x11 = std::getenv("DISPLAY"); x11 && *x11) {
        display = x11;
        // ":0" and ":0.0" are one display; the screen number does not matter.
        const std::size_t colon = display.rfind(':');
        const std::size_t dot = display.find('.', colon == std::string::npos ? 0 : colon);
        if (colon != std::string::npos && dot != std::string::npos)
            display.erase(dot);
    } else if (const char* wayland = std::getenv("WAYLAND_DISPLAY"); wayland && *wayland) {
        display = wayland;
    }
    std::string key;
    for (const char c : display) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_' || c == '.';
        if (plain)
            key += c;
        else if (c != ':' || !key.empty())
            key += '_';
    }
    return key.empty() ? std::string("none") : key;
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
    const int descriptor =
        ::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    if (descriptor < 0)
        return false;
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        ::close(descriptor);
        return false;
    }
    m_handle = descriptor;
    return true;
}

void InstanceLock::Unlock()
{
    if (!Locked())
        return;
    ::close(static_cast<int>(m_handle));
    m_handle = kNone;
}

bool PeerIsThisUser(long long descriptor)
{
    struct ucred peer
    {
    };
    socklen_t length = sizeof peer;
    return ::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 &&
           length == sizeof peer && peer.uid == ::getuid();
}

int CatchEndSignals()
{
    if (g_signalWriter >= 0)
        return -1;
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return -1;
    // A full pipe drops a signal rather than block the handler; one waiting is enough.
    ::fcntl(ends[0], F_SETFL, ::fcntl(ends[0], F_GETFL) | O_NONBLOCK);
    ::fcntl(ends[1], F_SETFL, ::fcntl(ends[1], F_GETFL) | O_NONBLOCK);
    g_signalWriter = ends[1];
    struct sigaction action
    {
    };
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(number, &action, nullptr);
    return ends[0];
}

int TakeEndSignal(int descriptor)
{
    unsigned char byte = 0;
    if (descriptor < 0 || ::read(descriptor, &byte, 1) != 1)
        return 0;
    return byte;
}

} // namespace platform
