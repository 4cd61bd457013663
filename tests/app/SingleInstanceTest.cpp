#include "app/SingleInstance.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QLocalSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using testing_support::TempDir;

// Two starts of the program on one display, the later one on a thread of its own, since it
// waits for the answer of the first, which this thread gives.
class SingleInstanceTest : public testing::Test
{
protected:
    void SetUp() override { claimFirst(); }

    void claimFirst()
    {
        first = std::make_unique<SingleInstance>(runtime.path().string(), "7");
        ASSERT_TRUE(first->Claim());
        first->SetHandler([this](const InstanceRequest& request) {
            received.push_back(request);
            if (request.kind == InstanceRequest::Kind::Quit && agree)
                // The copy that agreed ends a moment after its answer.
                QTimer::singleShot(100, [this] { first.reset(); });
            return agree;
        });
    }

    // Runs `later` as the later start while the first copy answers.
    template <typename Result> Result whileRunning(std::function<Result(SingleInstance&)> later)
    {
        auto result = std::async(std::launch::async, [this, later] {
            SingleInstance second(runtime.path().string(), "7");
            return later(second);
        });
        while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return result.get();
    }

    std::optional<int> startLater(const std::vector<std::string>& arguments, const std::string& folder = "/")
    {
        return whileRunning<std::optional<int>>([&](SingleInstance& second) -> std::optional<int> {
            if (second.Claim())
                return -1;
            return HandToRunningCopy(second, arguments, folder);
        });
    }

    bool waitForRequests(std::size_t count)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (received.size() < count && std::chrono::steady_clock::now() < end)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return received.size() >= count;
    }

    TempDir runtime;
    std::unique_ptr<SingleInstance> first;
    std::vector<InstanceRequest> received;
    bool agree = true;
};

TEST_F(SingleInstanceTest, ALaterStartHandsItsFileOverAndEnds)
{
    TempDir start;
    testing_support::WriteFile(start.file("links.plv"), "PLVOR");
    EXPECT_EQ(startLater({"links.plv"}, start.path().string()), 0);
    ASSERT_TRUE(waitForRequests(1));
    EXPECT_EQ(received[0].kind, InstanceRequest::Kind::Show);
    // A name relative to where the later start was made, as the user meant it.
    EXPECT_EQ(received[0].file, start.file("links.plv"));

    // An argument that names no file only brings the window back.
    EXPECT_EQ(startLater({"missing.plv"}), 0);
    ASSERT_TRUE(waitForRequests(2));
    EXPECT_EQ(received[1].file, "");
}

TEST_F(SingleInstanceTest, ANameThatIsNoFileIsHandedOverToBeTold)
{
    TempDir start;
    std::filesystem::create_directory(start.file("folder.plv"));
    EXPECT_EQ(startLater({"folder.plv"}, start.path().string()), 0);
    EXPECT_EQ(startLater({"missing.plv"}, start.path().string()), 0);
    ASSERT_TRUE(waitForRequests(2));
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(received[i].kind, InstanceRequest::Kind::Show);
        EXPECT_EQ(received[i].file, "");
    }
    EXPECT_EQ(received[0].notAFile, start.file("folder.plv"));
    EXPECT_EQ(received[1].notAFile, start.file("missing.plv"));
}

TEST_F(SingleInstanceTest, RequestsThatComeDuringStartUpWaitForIt)
{
    first->SetHandler(nullptr);
    EXPECT_EQ(startLater({}), 0) << "a start is answered at once";
    QCoreApplication::processEvents();
    EXPECT_TRUE(received.empty());
    first->SetHandler([this](const InstanceRequest& request) {
        received.push_back(request);
        return true;
    });
    EXPECT_TRUE(waitForRequests(1));
}

TEST_F(SingleInstanceTest, RemovalGoesOnOnlyOnceTheRunningCopyAgreedAndEnded)
{
    agree = false;
    EXPECT_EQ(startLater({"/un"}), 1) << "a copy that refused to end stops the removal";
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].kind, InstanceRequest::Kind::Quit);
    ASSERT_TRUE(first);

    agree = true;
    const bool tookOver = whileRunning<bool>([](SingleInstance& second) {
        // Going on means this start is now the one copy.
        return !second.Claim() && !HandToRunningCopy(second, {"/un"}, "/") && second.Claim();
    });
    EXPECT_TRUE(tookOver);
    EXPECT_FALSE(first) << "the running copy was asked and ended";
}

TEST_F(SingleInstanceTest, ASocketLeftByAKilledCopyIsTakenOver)
{
    const std::string socketPath = first->SocketPath();
    first.reset();
    // What a killed copy leaves: the socket file, with nobody listening.
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(stale);

    claimFirst();
    EXPECT_EQ(startLater({}), 0);
    EXPECT_TRUE(waitForRequests(1));
}

TEST_F(SingleInstanceTest, AnythingButARequestIsDroppedAndTheNextIsServed)
{
    for (const QByteArray& junk : {QByteArray("GET / HTTP/1.0\r\n\r\n"), QByteArray(70000, 'x')}) {
        const bool answered = whileRunning<bool>([this, junk](SingleInstance&) {
            QLocalSocket socket;
            socket.connectToServer(QString::fromStdString(first->SocketPath()));
            if (!socket.waitForConnected(2000))
                return true;
            socket.write(junk);
            socket.waitForBytesWritten(2000);
            socket.waitForReadyRead(1000);
            return socket.bytesAvailable() > 0;
        });
        EXPECT_FALSE(answered);
    }
    EXPECT_EQ(startLater({}), 0);
    EXPECT_TRUE(waitForRequests(1));
    EXPECT_EQ(received.size(), 1u);
}

} // namespace
