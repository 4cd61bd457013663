#include "support/LocalHttpServer.h"

#include <QHostAddress>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <map>
#include <vector>

namespace testing_support {

struct LocalHttpServer::Shared
{
    int delayMs = 0;
    std::atomic<int>* requests = nullptr;
    std::vector<QTcpServer*> servers;
    QTcpServer* ftp = nullptr;
    std::vector<int> active;
    std::vector<int> most;
    int activeAll = 0;
    int mostAll = 0;
    mutable QMutex mutex;
    std::map<QString, int> perPath;
    QObject* home = nullptr;
};

namespace {

struct Answer
{
    int status;
    QByteArray reason;
    QByteArray location;
    QByteArray setCookie = {};
};

Answer answerFor(const QByteArray& method, const QString& path, const QByteArray& head)
{
    if (path == QLatin1String("/ok"))
        return {200, "OK", {}};
    if (path == QLatin1String("/moved"))
        return {301, "Moved Permanently", "/ok"};
    if (path == QLatin1String("/found"))
        return {302, "Found", "/ok"};
    if (path == QLatin1String("/moved308"))
        return {308, "Permanent Redirect", "/ok"};
    if (path == QLatin1String("/moved-dead"))
        return {301, "Moved Permanently", "/missing"};
    if (path == QLatin1String("/gone"))
        return {410, "Gone", {}};
    if (path == QLatin1String("/error"))
        return {500, "Internal Server Error", {}};
    if (path == QLatin1String("/login"))
        return {401, "Unauthorized", {}};
    if (path == QLatin1String("/forbidden"))
        return {403, "Forbidden", {}};
    if (path == QLatin1String("/limited"))
        return {429, "Too Many Requests", {}};
    if (path == QLatin1String("/nohead"))
        return method == "HEAD" ? Answer{405, "Method Not Allowed", {}} : Answer{200, "OK", {}};
    if (path == QLatin1String("/notfound-to-head"))
        return method == "HEAD" ? Answer{404, "Not Found", {}} : Answer{200, "OK", {}};
    if (path == QLatin1String("/chain"))
        return {301, "Moved Permanently", "/step"};
    if (path == QLatin1String("/step"))
        return {302, "Found", "/final?session=abc123"};
    if (path == QLatin1String("/final"))
        return {200, "OK", {}};
    if (path == QLatin1String("/cookie")) {
        if (head.toLower().contains("\r\ncookie: consent=yes"))
            return {200, "OK", {}};
        return {302, "Found", "/cookie", "consent=yes; Path=/"};
    }
    if (path == QLatin1String("/loop"))
        return {302, "Found", "/loop2"};
    if (path == QLatin1String("/loop2"))
        return {302, "Found", "/loop"};
    if (path.startsWith(QLatin1String("/far/"))) {
        const int step = path.mid(5).toInt();
        if (step >= 20)
            return {200, "OK", {}};
        return {302, "Found", "/far/" + QByteArray::number(step + 1)};
    }
    return {404, "Not Found", {}};
}

} // namespace

LocalHttpServer::LocalHttpServer(int ports, int delayMs) : m_shared(std::make_unique<Shared>())
{
    Shared* shared = m_shared.get();
    shared->delayMs = delayMs;
    shared->requests = &m_requests;
    shared->active.assign(static_cast<std::size_t>(ports), 0);
    shared->most.assign(static_cast<std::size_t>(ports), 0);
    m_thread.start();
    shared->home = new QObject;
    shared->home->moveToThread(&m_thread);
    QMetaObject::invokeMethod(
        shared->home,
        [shared, ports] {
            for (int p = 0; p < ports; ++p) {
                auto* server = new QTcpServer(shared->home);
                server->listen(QHostAddress::LocalHost, 0);
                shared->servers.push_back(server);
                QObject::connect(server, &QTcpServer::newConnection, server, [shared, server, p] {
                    while (QTcpSocket* socket = server->nextPendingConnection()) {
                        auto buffer = std::make_shared<QByteArray>();
                        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                        QObject::connect(socket, &QTcpSocket::readyRead, socket, [shared, socket, buffer, p] {
                            buffer->append(socket->readAll());
                            qsizetype end;
                            while ((end = buffer->indexOf("\r\n\r\n")) >= 0) {
                                const QByteArray head = buffer->left(end);
                                buffer->remove(0, end + 4);
                                const QList<QByteArray> words = head.left(head.indexOf("\r\n")).split(' ');
                                const QByteArray method = words.value(0);
                                // The query tells links apart; the path alone chooses the answer.
                                const QByteArray target = words.value(1);
                                const qsizetype query = target.indexOf('?');
                                const QString path =
                                    QString::fromLatin1(query < 0 ? target : target.left(query));
                                shared->requests->fetch_add(1);
                                {
                                    QMutexLocker lock(&shared->mutex);
                                    ++shared->perPath[path];
                                    int& active = shared->active[static_cast<std::size_t>(p)];
                                    ++active;
                                    int& most = shared->most[static_cast<std::size_t>(p)];
                                    most = std::max(most, active);
                                    shared->mostAll = std::max(shared->mostAll, ++shared->activeAll);
                                }
                                if (path == QLatin1String("/silent"))
                                    continue;
                                const Answer answer = answerFor(method, path, head);
                                QByteArray reply = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' +
                                                   answer.reason + "\r\n";
                                const QByteArray body =
                                    method == "HEAD" ? QByteArray() : answer.reason + '\n';
                                if (!answer.location.isEmpty())
                                    reply += "Location: " + answer.location + "\r\n";
                                if (!answer.setCookie.isEmpty())
                                    reply += "Set-Cookie: " + answer.setCookie + "\r\n";
                                reply += "Content-Length: " + QByteArray::number(answer.reason.size() + 1) +
                                         "\r\nConnection: keep-alive\r\n\r\n" + body;
                                QTimer::singleShot(shared->delayMs, socket, [shared, socket, reply, p] {
                                    {
                                        QMutexLocker lock(&shared->mutex);
                                        --shared->active[static_cast<std::size_t>(p)];
                                        --shared->activeAll;
                                    }
                                    socket->write(reply);
                                });
                            }
                        });
                    }
                });
            }
            shared->ftp = new QTcpServer(shared->home);
            shared->ftp->listen(QHostAddress::LocalHost, 0);
            QObject::connect(shared->ftp, &QTcpServer::newConnection, shared->ftp, [shared] {
                while (QTcpSocket* socket = shared->ftp->nextPendingConnection()) {
                    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                    shared->requests->fetch_add(1);
                    socket->write("220 Test server ready\r\n");
                }
            });
        },
        Qt::BlockingQueuedConnection);
}

LocalHttpServer::~LocalHttpServer()
{
    QObject* home = m_shared->home;
    QMetaObject::invokeMethod(
        home, [home] { delete home; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

quint16 LocalHttpServer::port(int index) const
{
    return m_shared->servers.at(static_cast<std::size_t>(index))->serverPort();
}

QString LocalHttpServer::url(const QString& path, int port) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(this->port(port)).arg(path);
}

QString LocalHttpServer::ftpUrl(const QString& path) const
{
    return QStringLiteral("ftp://127.0.0.1:%1%2").arg(m_shared->ftp->serverPort()).arg(path);
}

quint16 LocalHttpServer::closedPort()
{
    // A port just freed by the system stays free for the moment a test needs it.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

int LocalHttpServer::requestsTo(const QString& path) const
{
    QMutexLocker lock(&m_shared->mutex);
    const auto found = m_shared->perPath.find(path);
    return found == m_shared->perPath.end() ? 0 : found->second;
}

int LocalHttpServer::mostConcurrent(int port) const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->most.at(static_cast<std::size_t>(port));
}

int LocalHttpServer::mostConcurrentInAll() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->mostAll;
}

} // namespace testing_support
