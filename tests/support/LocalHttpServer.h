#pragma once

#include <QList>
#include <QString>
#include <QThread>

#include <atomic>
#include <memory>

class QTcpServer;

namespace testing_support {

// Web servers on 127.0.0.1 for checking links without the network: each port answers a fixed
// set of paths, after a delay when one is set, on a thread of its own so that the program's
// event loop is measured alone.
//   /ok 200, /moved 301 to /ok, /found 302 to /ok, /moved308 308 to /ok, /moved-dead 301 to
//   /missing, /missing 404, /gone 410, /error 500, /login 401, /forbidden 403, /limited 429,
//   /nohead 405 to HEAD and 200 to GET, /loop 302 to /loop2 and back, /far/N 302 to
//   /far/N+1 up to /far/20 (200), /silent never answers, /notfound-to-head 404 to HEAD and
//   200 to GET, /chain 301 to /step, /step 302 to /final?session=abc123, /final 200, /cookie
//   302 to itself setting the cookie "consent=yes", and 200 once that cookie comes back.
// An ftp port greets every connection with "220".
class LocalHttpServer
{
public:
    explicit LocalHttpServer(int ports = 1, int delayMs = 0);
    ~LocalHttpServer();

    QString url(const QString& path, int port = 0) const;
    QString ftpUrl(const QString& path) const;
    quint16 port(int index = 0) const;
    // A port of 127.0.0.1 where nothing listens.
    static quint16 closedPort();

    // Requests received in all, and to one path.
    int requests() const { return m_requests.load(); }
    int requestsTo(const QString& path) const;
    // The most requests that one port, or all ports together, had under way at once (received,
    // not yet answered).
    int mostConcurrent(int port = 0) const;
    int mostConcurrentInAll() const;

private:
    struct Shared;
    std::unique_ptr<Shared> m_shared;
    QThread m_thread;
    std::atomic<int> m_requests{0};
};

} // namespace testing_support
