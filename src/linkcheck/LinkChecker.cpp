#include "linkcheck/LinkChecker.h"

#include "platform/Text.h"

#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace linkcheck {

namespace {

bool isWeb(const QUrl& url)
{
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

bool isFtp(const QUrl& url)
{
    return url.scheme() == QLatin1String("ftp");
}

int defaultPort(const QUrl& url)
{
    if (url.scheme() == QLatin1String("https"))
        return 443;
    return isFtp(url) ? 21 : 80;
}

// The limit of requests to one host counts a host name and a port together.
QString hostKey(const QUrl& url)
{
    return url.host().toLower() + QLatin1Char(':') + QString::number(url.port(defaultPort(url)));
}

// Two spellings of one address are one address when a redirect leads back to it. The cookies
// that go with the request belong to it: a page that sets a cookie and sends the browser back
// to itself answers differently the second time.
QString visitKey(const QUrl& url, QNetworkCookieJar* cookies)
{
    QString key =
        url.adjusted(QUrl::RemoveFragment | QUrl::NormalizePathSegments).toString(QUrl::FullyEncoded);
    QStringList sent;
    for (const QNetworkCookie& cookie : cookies->cookiesForUrl(url))
        sent.push_back(QString::fromLatin1(cookie.toRawForm(QNetworkCookie::NameAndValueOnly)));
    sent.sort();
    if (!sent.isEmpty())
        key += QLatin1Char('\n') + sent.join(QLatin1Char(';'));
    return key;
}

QUrl addressUrl(const std::string& address)
{
    const QString text = QString::fromUtf8(platform::ToUtf8(address)).trimmed();
    return QUrl(text, QUrl::TolerantMode);
}

LinkResult dead(LinkReason reason, int status = 0)
{
    LinkResult result;
    result.state = LinkState::Dead;
    result.reason = reason;
    result.status = status;
    return result;
}

// A page behind a login or a rate limit exists all the same.
bool pageExists(int status)
{
    return status < 400 || status == 401 || status == 403 || status == 429;
}

// Failures that say nothing about the host: it may be there, the way to it is not.
bool connectionFailure(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyTimeoutError:
        return true;
    default:
        return false;
    }
}

bool connectionFailure(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::HostNotFoundError:
    case QAbstractSocket::SocketTimeoutError:
    case QAbstractSocket::NetworkError:
    case QAbstractSocket::ProxyNotFoundError:
    case QAbstractSocket::ProxyConnectionRefusedError:
    case QAbstractSocket::ProxyConnectionTimeoutError:
    case QAbstractSocket::UnknownSocketError:
        return true;
    default:
        return false;
    }
}

} // namespace

QByteArray DefaultUserAgent()
{
    return QByteArrayLiteral("Klambir/" PELVOR_VERSION " (pelvor link check)");
}

LinkChecker::LinkChecker(CheckOptions options, QObject* parent)
    : QObject(parent), m_options(std::move(options)), m_network(new QNetworkAccessManager(this))
{
    qRegisterMetaType<LinkResult>();
    m_options.maxRequests = std::max(1, m_options.maxRequests);
    m_options.maxPerHost = std::max(1, m_options.maxPerHost);
    if (m_options.userAgent.isEmpty())
        m_options.userAgent = DefaultUserAgent();
    m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

LinkChecker::~LinkChecker()
{
    cancel();
}

void LinkChecker::start(const std::vector<std::string>& addresses)
{
    cancel();
    m_jobs.clear();
    m_jobs.resize(addresses.size());
    m_done = 0;
    m_running = true;
    m_someHostReached = false;
    m_heldBack.clear();
    // One jar for the whole check, dropped with it.
    m_network->setCookieJar(new QNetworkCookieJar);
    std::vector<std::pair<int, LinkResult>> skipped;
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        Job& job = m_jobs[i];
        job.url = addressUrl(addresses[i]);
        if (!job.url.isValid() || job.url.host().isEmpty() || !(isWeb(job.url) || isFtp(job.url))) {
            LinkResult result;
            result.reason = LinkReason::NotChecked;
            skipped.emplace_back(static_cast<int>(i), result);
            continue;
        }
        job.hostKey = hostKey(job.url);
        job.visited.insert(visitKey(job.url, m_network->cookieJar()));
        m_waiting.push_back(static_cast<int>(i));
    }
    // Reported from the event loop, like every other answer, so a caller connects first.
    QTimer::singleShot(0, this, [this, skipped = std::move(skipped)] {
        for (const auto& [index, result] : skipped) {
            if (!m_running)
                return;
            complete(index, result);
        }
        schedule();
    });
}

void LinkChecker::cancel()
{
    m_running = false;
    m_waiting.clear();
    for (Job& job : m_jobs) {
        if (QNetworkReply* reply = job.reply) {
            reply->disconnect(this);
            reply->abort();
            reply->deleteLater();
        }
        if (QTcpSocket* socket = job.ftp) {
            socket->disconnect(this);
            socket->abort();
            socket->deleteLater();
        }
        job.reply = nullptr;
        job.ftp = nullptr;
    }
    m_perHost.clear();
    m_active = 0;
    m_heldBack.clear();
    m_network->setCookieJar(new QNetworkCookieJar);
}

void LinkChecker::schedule()
{
    // Answers that come while requests are being sent wait for this pass to end.
    if (m_scheduling || !m_running)
        return;
    m_scheduling = true;
    for (auto it = m_waiting.begin(); it != m_waiting.end() && m_active < m_options.maxRequests;) {
        const int index = *it;
        int& perHost = m_perHost[m_jobs[static_cast<std::size_t>(index)].hostKey];
        if (perHost >= m_options.maxPerHost) {
            ++it;
            continue;
        }
        ++perHost;
        ++m_active;
        it = m_waiting.erase(it);
        send(index);
        if (!m_running)
            break;
    }
    m_scheduling = false;
    if (m_running && m_done == total()) {
        releaseHeldBack(!m_someHostReached);
        if (!m_running)
            return;
        m_running = false;
        m_network->setCookieJar(new QNetworkCookieJar);
        Q_EMIT finished();
    }
}

int LinkChecker::remainingMs(const Job& job) const
{
    if (!job.clock.isValid())
        return m_options.timeoutMs;
    return m_options.timeoutMs - static_cast<int>(job.clock.elapsed());
}

void LinkChecker::send(int index)
{
    Job& job = m_jobs[static_cast<std::size_t>(index)];
    if (!job.clock.isValid())
        job.clock.start();
    const int remaining = remainingMs(job);
    if (remaining <= 0) {
        release(index);
        complete(index, dead(LinkReason::Timeout));
        return;
    }
    Q_EMIT checking(index);
    job.answered = false;
    if (isFtp(job.url)) {
        sendFtp(index);
        return;
    }
    QNetworkRequest request(job.url);
    request.setRawHeader("User-Agent", m_options.userAgent);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = job.useGet ? m_network->get(request) : m_network->head(request);
    job.reply = reply;
    auto* timer = new QTimer(reply);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, index, reply] {
        // The timer goes with its reply, which lingers a moment after the job has moved on.
        Job& timed = m_jobs[static_cast<std::size_t>(index)];
        if (timed.reply != reply)
            return;
        timed.timedOut = true;
        reply->abort();
    });
    timer->start(remaining);
    connect(reply, &QNetworkReply::finished, this, [this, index, reply] { onReply(index, reply); });
    // A GET needs no more than the head of the answer; the body is never fetched.
    if (job.useGet) {
        connect(reply, &QNetworkReply::metaDataChanged, this, [this, index, reply] {
            if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
                onReply(index, reply);
        });
    }
}

void LinkChecker::onReply(int index, QNetworkReply* reply)
{
    Job& job = m_jobs[static_cast<std::size_t>(index)];
    if (!m_running || job.reply != reply || job.answered)
        return;
    job.answered = true;
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    const bool timedOut = std::exchange(job.timedOut, false);
    const QUrl replyUrl = reply->url();
    const QByteArray location = reply->rawHeader("Location");
    const QString errorText = reply->errorString();
    release(index);

    if (!statusAttribute.isValid() || timedOut) {
        if (timedOut)
            return complete(index, dead(LinkReason::Timeout), false);
        if (error == QNetworkReply::HostNotFoundError)
            return complete(index, dead(LinkReason::UnknownHost), false);
        if (error == QNetworkReply::ConnectionRefusedError)
            return complete(index, dead(LinkReason::Refused));
        if (error == QNetworkReply::TimeoutError)
            return complete(index, dead(LinkReason::Timeout), false);
        LinkResult result = dead(LinkReason::NetworkError);
        result.errorText = errorText.toStdString();
        return complete(index, result, !connectionFailure(error));
    }

    const int status = statusAttribute.toInt();
    if (status >= 300 && status < 400 && !location.isEmpty()) {
        const QUrl next = replyUrl.resolved(QUrl::fromEncoded(location.trimmed(), QUrl::TolerantMode));
        if (status == 301 || status == 308) {
            if (job.permanentSoFar)
                job.movedTo = next;
        } else {
            job.permanentSoFar = false;
        }
        if (isWeb(next) && next.isValid() && !next.host().isEmpty()) {
            const QString key = visitKey(next, m_network->cookieJar());
            if (job.visited.contains(key))
                return complete(index, dead(LinkReason::RedirectLoop, status));
            if (++job.redirects > m_options.maxRedirects)
                return complete(index, dead(LinkReason::TooManyRedirects, status));
            job.visited.insert(key);
            job.url = next;
            job.hostKey = hostKey(next);
            return requeue(index);
        }
        // A redirect to an address of another kind ends the check there.
        job.url = next;
    } else if (!job.useGet && !pageExists(status) && status != 410) {
        // Many servers answer HEAD wrongly (not allowed, not implemented, even not found) while
        // they serve the page; before the link counts as dead it is asked once more the
        // ordinary way, and that counts as the one retry of a server error. Gone is meant.
        job.useGet = true;
        ++job.retries;
        return requeue(index);
    } else if (status >= 500 && job.retries < 1) {
        ++job.retries;
        return requeue(index);
    }

    LinkResult result;
    result.status = status;
    if (!pageExists(status)) {
        result.state = LinkState::Dead;
    } else if (!job.movedTo.isEmpty()) {
        result.state = LinkState::Moved;
        result.finalAddress = job.movedTo.toString(QUrl::FullyEncoded).toStdString();
    } else {
        result.state = LinkState::Fine;
    }
    complete(index, result);
}

void LinkChecker::sendFtp(int index)
{
    Job& job = m_jobs[static_cast<std::size_t>(index)];
    auto* socket = new QTcpSocket(this);
    job.ftp = socket;
    auto* timer = new QTimer(socket);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, index, socket] {
        Job& timed = m_jobs[static_cast<std::size_t>(index)];
        if (timed.ftp != socket)
            return;
        timed.timedOut = true;
        onFtpError(index);
    });
    timer->start(remainingMs(job));
    // The server's greeting tells that it is there; the file itself is not looked for.
    connect(socket, &QTcpSocket::readyRead, this, [this, index, socket] {
        while (socket->canReadLine()) {
            const QByteArray line = socket->readLine();
            bool ok = false;
            const int code = line.left(3).toInt(&ok);
            // A greeting over several lines ends with its code and a space.
            if (ok && line.size() >= 4 && line.at(3) == '-')
                continue;
            if (ok)
                return onFtpGreeting(index, code);
        }
    });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, index] { onFtpError(index); });
    socket->connectToHost(job.url.host(), static_cast<quint16>(job.url.port(21)));
}

void LinkChecker::onFtpGreeting(int index, int code)
{
    Job& job = m_jobs[static_cast<std::size_t>(index)];
    if (QTcpSocket* socket = job.ftp) {
        socket->disconnect(this);
        socket->write("QUIT\r\n");
        socket->disconnectFromHost();
        socket->deleteLater();
    }
    job.ftp = nullptr;
    release(index);
    LinkResult result;
    result.status = code;
    result.state = code < 400 ? LinkState::Fine : LinkState::Dead;
    complete(index, result);
}

void LinkChecker::onFtpError(int index)
{
    Job& job = m_jobs[static_cast<std::size_t>(index)];
    QTcpSocket* socket = job.ftp;
    if (!socket)
        return;
    const QAbstractSocket::SocketError error = socket->error();
    const QString errorText = socket->errorString();
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    job.ftp = nullptr;
    release(index);
    if (std::exchange(job.timedOut, false))
        return complete(index, dead(LinkReason::Timeout), false);
    if (error == QAbstractSocket::HostNotFoundError)
        return complete(index, dead(LinkReason::UnknownHost), false);
    if (error == QAbstractSocket::ConnectionRefusedError)
        return complete(index, dead(LinkReason::Refused));
    LinkResult result = dead(LinkReason::NetworkError);
    result.errorText = errorText.toStdString();
    complete(index, result, !connectionFailure(error));
}

void LinkChecker::release(int index)
{
    Job& job = m_jobs[static_cast<std::size_t>(index)];
    if (QNetworkReply* reply = job.reply) {
        reply->disconnect(this);
        // A GET still under way stops here: its body is not wanted.
        if (reply->isRunning())
            reply->abort();
        reply->deleteLater();
    }
    job.reply = nullptr;
    --m_active;
    auto perHost = m_perHost.find(job.hostKey);
    if (perHost != m_perHost.end() && --perHost.value() <= 0)
        m_perHost.erase(perHost);
}

void LinkChecker::requeue(int index)
{
    // At the front, so a link under way finishes before new ones begin.
    m_waiting.push_front(index);
    schedule();
}

void LinkChecker::complete(int index, LinkResult result, bool reached)
{
    ++m_done;
    // Until some host answers, a failure to reach one may be the network's rather than the
    // link's: it waits to be told either way.
    const bool tried = result.reason != LinkReason::NotChecked;
    if (tried && !reached && !m_someHostReached) {
        m_heldBack.emplace_back(index, std::move(result));
        return schedule();
    }
    if (tried && reached && !m_someHostReached) {
        m_someHostReached = true;
        releaseHeldBack(false);
        if (!m_running)
            return;
    }
    Q_EMIT linkChecked(index, result);
    schedule();
}

void LinkChecker::releaseHeldBack(bool noNetwork)
{
    const std::vector<std::pair<int, LinkResult>> held = std::exchange(m_heldBack, {});
    for (const auto& [index, answer] : held) {
        if (!m_running)
            return;
        LinkResult result = answer;
        if (noNetwork) {
            result = LinkResult();
            result.reason = LinkReason::NoNetwork;
        }
        Q_EMIT linkChecked(index, result);
    }
}

} // namespace linkcheck
