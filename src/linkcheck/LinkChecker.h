#pragma once

#include "linkcheck/LinkResult.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>

#include <QElapsedTimer>

#include <list>
#include <string>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;
class QTcpSocket;

namespace linkcheck {

struct CheckOptions
{
    // Requests at once in all, and to one host (a host name and port together).
    int maxRequests = 8;
    int maxPerHost = 2;
    // How long one link may take, redirects and retries included.
    int timeoutMs = 15000;
    int maxRedirects = 10;
    // Sent with every request; the program's name and version by default.
    QByteArray userAgent;
};

// Checks web (http, https) and ftp addresses with few requests at once, without blocking the
// event loop: HEAD first, GET where a server refuses HEAD, redirects followed one by one so
// that permanent ones tell where the address has moved for good. Cookies are kept for the length
// of one check, as a browser keeps them, so that a consent page that sets one and sends the
// browser back lets it in. Other addresses are reported as skipped at once. When no host at all
// can be reached, the links are reported as not checked (no network) rather than as dead.
class LinkChecker : public QObject
{
    Q_OBJECT

public:
    explicit LinkChecker(CheckOptions options = {}, QObject* parent = nullptr);
    ~LinkChecker() override;

    // Checks `addresses` (the program's bytes); each gets exactly one linkChecked, then
    // finished follows, unless cancel comes first.
    void start(const std::vector<std::string>& addresses);
    // Stops every request under way and starts none any more; no signal follows.
    void cancel();

    bool running() const { return m_running; }
    int total() const { return static_cast<int>(m_jobs.size()); }
    int done() const { return m_done; }

Q_SIGNALS:
    // A request for the link with this index is being sent.
    void checking(int index);
    void linkChecked(int index, const linkcheck::LinkResult& result);
    void finished();

private:
    struct Job
    {
        QUrl url;
        QString hostKey;
        QSet<QString> visited;
        QElapsedTimer clock;
        QPointer<QNetworkReply> reply;
        QPointer<QTcpSocket> ftp;
        int redirects = 0;
        int retries = 0;
        bool useGet = false;
        // Where permanent redirects alone have led; empty when the first one was temporary. A
        // temporary redirect after them leads on, but not into the collection.
        QUrl movedTo;
        bool permanentSoFar = true;
        bool timedOut = false;
        bool answered = false;
    };

    void schedule();
    void send(int index);
    void sendFtp(int index);
    void onReply(int index, QNetworkReply* reply);
    void onFtpGreeting(int index, int code);
    void onFtpError(int index);
    // Frees the job's place and forgets its request.
    void release(int index);
    void requeue(int index);
    // `reached` tells that a host answered (or refused) at this link, so the network works.
    void complete(int index, LinkResult result, bool reached = true);
    // The answers held back while no host has been reached yet, given out as they were, or
    // as not checked when the whole check reached no host at all.
    void releaseHeldBack(bool noNetwork);
    int remainingMs(const Job& job) const;

    CheckOptions m_options;
    QNetworkAccessManager* m_network;
    std::vector<Job> m_jobs;
    std::list<int> m_waiting;
    QHash<QString, int> m_perHost;
    int m_active = 0;
    int m_done = 0;
    bool m_someHostReached = false;
    std::vector<std::pair<int, LinkResult>> m_heldBack;
    bool m_running = false;
    bool m_scheduling = false;
};

// The user agent sent by default: the program's name and version.
QByteArray DefaultUserAgent();

} // namespace linkcheck

Q_DECLARE_METATYPE(linkcheck::LinkResult)
