#pragma once

#include <string>

// What one user's desktop session offers a program that must run once per user and display
// and end in good order when the session or a signal ends it.
namespace platform {

// The folder for this user's sockets and locks: XDG_RUNTIME_DIR when it names an absolute
// folder; else a folder of this user's own in the temporary folder, made with access for the
// user alone and refused when another user owns it or others may enter it. Empty when there
// is none to be had.
std::string RuntimeFolder();

// The display the program shows on, as a part of a file name: ":0.0" gives "0", a Wayland
// display its socket name; "none" without either.
std::string DisplayKey();

// A lock that one process of the user holds for as long as it lives; the system lets it go
// when the process ends in whatever way, so a lock left by a crashed copy is never in the way.
class InstanceLock
{
public:
    explicit InstanceLock(std::string path);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock without waiting; false while another process holds it.
    bool TryLock();
    bool Locked() const { return m_handle != kNone; }
    void Unlock();

private:
    static constexpr long long kNone = -1;
    std::string m_path;
    long long m_handle = kNone;
};

// Whether the process at the other end of a connected local socket runs as this user.
bool PeerIsThisUser(long long descriptor);

// Catches the signals that ask a program to end with nobody to ask (SIGTERM, SIGINT, SIGHUP):
// the handler only writes the signal's number to a descriptor, which the event loop watches.
// Returns that descriptor; -1 where the system has no such signals or the descriptor cannot
// be made (the signals then end the program as before).
int CatchEndSignals();

// The number of the signal waiting on the descriptor, or 0 when none is.
int TakeEndSignal(int descriptor);

} // namespace platform
