#include "app/SingleInstance.h"

#include "controls/ApplicationError.h"
#include "platform/FileSystem.h"

#include <QByteArray>
#include <QDataStream>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <chrono>
#include <filesystem>

namespace {

constexpr quint32 kMagic = 0x504C5631; // "PLV1"
// A file name is never longer; anything bigger is no request of ours.
constexpr int kLongestRequest = 64 * 1024;
// On the wire, a Show whose name names no file to open.
constexpr quint8 kShowNotAFile = 3;
constexpr char kDone = 'Y';
constexpr char kRefused = 'N';
// A copy that holds the lock but does not listen yet is still starting.
constexpr int kConnectMilliseconds = 5000;
constexpr int kShowAnswerMilliseconds = 10000;

QByteArray encode(const InstanceRequest& request)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    const bool notAFile = request.kind == InstanceRequest::Kind::Show && !request.notAFile.empty();
    const std::string& name = notAFile ? request.notAFile : request.file;
    out << kMagic << (notAFile ? kShowNotAFile : static_cast<quint8>(request.kind))
        << QByteArray(name.data(), static_cast<qsizetype>(name.size()));
    return bytes;
}

} // namespace

SingleInstance::SingleInstance(const std::string& folder, const std::string& displayKey, QObject* parent)
    : QObject(parent),
      m_socketPath(folder.empty() ? std::string() : folder + "/pelvor-" + displayKey + ".socket"),
      m_lock(folder.empty() ? std::string() : folder + "/pelvor-" + displayKey + ".lock"),
      m_enabled(!folder.empty())
{
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
}

bool SingleInstance::Claim()
{
    if (!m_enabled || m_lock.Locked())
        return true;
    if (!m_lock.TryLock())
        return false;
    listen();
    return true;
}

void SingleInstance::listen()
{
    // Whoever held the lock before is gone: its socket, if any, is stale.
    QLocalServer::removeServer(QString::fromStdString(m_socketPath));
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, ReportErrors([this] { accept(); }));
    if (!m_server->listen(QString::fromStdString(m_socketPath))) {
        // Later starts then find no one to hand over to and run on their own, as before.
        delete m_server;
        m_server = nullptr;
    }
}

void SingleInstance::accept()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!platform::PeerIsThisUser(static_cast<long long>(socket->socketDescriptor()))) {
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, ReportErrors([this, socket] { read(socket); }));
        if (socket->bytesAvailable() > 0)
            read(socket);
    }
}

void SingleInstance::read(QLocalSocket* socket)
{
    QByteArray head = socket->peek(sizeof(quint32));
    if (socket->bytesAvailable() > kLongestRequest ||
        (head.size() == static_cast<qsizetype>(sizeof(quint32)) &&
         qFromBigEndian<quint32>(head.constData()) != kMagic)) {
        socket->abort();
        return;
    }
    QDataStream in(socket);
    in.startTransaction();
    quint32 magic = 0;
    quint8 kind = 0;
    QByteArray file;
    in >> magic >> kind >> file;
    if (!in.commitTransaction())
        return;
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    const bool known = kind == static_cast<quint8>(InstanceRequest::Kind::Show) ||
                       kind == static_cast<quint8>(InstanceRequest::Kind::Quit) || kind == kShowNotAFile;
    if (magic != kMagic || !known) {
        socket->abort();
        return;
    }
    InstanceRequest request;
    if (kind == kShowNotAFile) {
        request.kind = InstanceRequest::Kind::Show;
        request.notAFile = file.toStdString();
    } else {
        request.kind = static_cast<InstanceRequest::Kind>(kind);
        request.file = file.toStdString();
    }
    // The later start need not wait while this copy asks its questions.
    if (request.kind == InstanceRequest::Kind::Show)
        answer(socket, true);
    m_pending.push_back({socket, std::move(request)});
    if (m_handler)
        QTimer::singleShot(0, this, ReportErrors([this] { runPending(); }));
}

void SingleInstance::SetHandler(std::function<bool(const InstanceRequest&)> handler)
{
    m_handler = std::move(handler);
    if (!m_pending.empty())
        QTimer::singleShot(0, this, ReportErrors([this] { runPending(); }));
}

void SingleInstance::runPending()
{
    while (!m_pending.empty() && m_handler) {
        Pending pending = std::move(m_pending.front());
        m_pending.erase(m_pending.begin());
        const bool done = m_handler(pending.request);
        if (pending.request.kind == InstanceRequest::Kind::Quit && pending.socket)
            answer(pending.socket, done);
    }
}

void SingleInstance::answer(QLocalSocket* socket, bool done)
{
    socket->write(QByteArray(1, done ? kDone : kRefused));
    socket->flush();
    // The answer must be out before an agreeing copy ends.
    socket->waitForBytesWritten(1000);
}

std::optional<bool> SingleInstance::Hand(const InstanceRequest& request)
{
    if (!m_enabled)
        return std::nullopt;
    QLocalSocket socket;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kConnectMilliseconds);
    for (;;) {
        socket.connectToServer(QString::fromStdString(m_socketPath));
        if (socket.waitForConnected(500))
            break;
        if (std::chrono::steady_clock::now() >= end)
            return std::nullopt;
        QThread::msleep(100);
    }
    socket.write(encode(request));
    socket.flush();
    if (!socket.waitForBytesWritten(2000) && socket.bytesToWrite() > 0)
        return std::nullopt;
    // A Show is answered at once; a Quit when the person there has answered its question,
    // however long that takes, or when that copy is gone.
    const auto answerEnd =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kShowAnswerMilliseconds);
    while (socket.bytesAvailable() < 1) {
        if (socket.state() != QLocalSocket::ConnectedState)
            return std::nullopt;
        if (request.kind == InstanceRequest::Kind::Show && std::chrono::steady_clock::now() >= answerEnd)
            return std::nullopt;
        socket.waitForReadyRead(500);
    }
    char reply = 0;
    socket.getChar(&reply);
    if (reply == kDone)
        return true;
    if (reply == kRefused)
        return false;
    return std::nullopt;
}

bool SingleInstance::TakeOver(int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!Claim()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        QThread::msleep(50);
    }
    return true;
}

std::optional<int> HandToRunningCopy(SingleInstance& instance, const std::vector<std::string>& arguments,
                                     const std::string& startFolder)
{
    const std::string argument = arguments.empty() ? std::string() : arguments.front();
    InstanceRequest request;
    if (argument == "/un") {
        request.kind = InstanceRequest::Kind::Quit;
        const std::optional<bool> agreed = instance.Hand(request);
        if (agreed && !*agreed)
            return 1;
        // The copy ends, or cannot be reached: the removal goes on either way, and a copy still
        // running no longer writes the settings key back at its end.
        if (agreed)
            instance.TakeOver(15000);
        return std::nullopt;
    }
    if (!argument.empty()) {
        std::filesystem::path file(argument);
        if (file.is_relative())
            file = std::filesystem::path(startFolder) / file;
        // A name that is no file to open is handed over too: the running copy says why, as a
        // first start would.
        if (platform::KindOfFile(file.string()) == platform::FileKind::Regular)
            request.file = file.lexically_normal().string();
        else
            request.notAFile = file.lexically_normal().string();
    }
    if (instance.Hand(request))
        return 0;
    return std::nullopt;
}
