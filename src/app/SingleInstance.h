#pragma once

#include "platform/Session.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLocalServer;
class QLocalSocket;

// What a later start asks of the copy that runs already.
struct InstanceRequest
{
    enum class Kind : unsigned char { Show = 1, Quit = 2 };
    Kind kind = Kind::Show;
    // With Show: a collection file to open, a full name; empty to only show the window.
    std::string file;
    // With Show: a name given that names no file to open (missing, a folder), a full name; the
    // window comes back and says why, as a first start does.
    std::string notAFile;
};

// One copy of the program per user and display. The first start holds a lock and listens on a
// local socket in the user's runtime folder; a later start finds the lock taken and hands its
// request to that copy over the socket. The lock goes with the process that holds it, so a
// socket left by a crashed copy is simply replaced.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    // `folder` empty: no runtime folder to be had, and every start runs on its own.
    SingleInstance(const std::string& folder, const std::string& displayKey, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the one copy; it then answers the requests of later starts.
    bool Claim();

    // Hands a request to the running copy and waits for its answer: true done (a Show) or
    // agreed (a Quit: the copy ends), false refused; nothing when no copy could be reached.
    std::optional<bool> Hand(const InstanceRequest& request);

    // Waits until the running copy has ended and claims its place; false when it is still
    // there after `milliseconds`.
    bool TakeOver(int milliseconds);

    // From now on requests are answered by `handler` (true: done or agreed); those that came
    // before wait until it is set. A Show is answered as soon as it arrives.
    void SetHandler(std::function<bool(const InstanceRequest&)> handler);

    const std::string& SocketPath() const { return m_socketPath; }

private:
    struct Pending
    {
        QPointer<QLocalSocket> socket;
        InstanceRequest request;
    };

    void listen();
    void accept();
    void read(QLocalSocket* socket);
    void runPending();
    static void answer(QLocalSocket* socket, bool done);

    std::string m_socketPath;
    platform::InstanceLock m_lock;
    bool m_enabled;
    QLocalServer* m_server = nullptr;
    std::function<bool(const InstanceRequest&)> m_handler;
    std::vector<Pending> m_pending;
};

// A start while a copy runs: "/un" asks that copy to end first (its unsaved-changes question
// included) and goes on with the removal once it has; anything else hands the collection file
// named, taken from the folder the program was started in, to that copy. Returns the exit code
// when this start is to end here; nothing when it goes on as a start of its own.
std::optional<int> HandToRunningCopy(SingleInstance& instance, const std::vector<std::string>& arguments,
                                     const std::string& startFolder);
