#include "linkcheck/LinkChecker.h"
#include "support/LocalHttpServer.h"

#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

using linkcheck::LinkChecker;
using linkcheck::LinkReason;
using linkcheck::LinkResult;
using linkcheck::LinkState;
using testing_support::LocalHttpServer;

namespace {

// Every wait is bounded; a check that hangs fails the test instead.
constexpr int kWaitMs = 10000;

struct CheckRun
{
    std::map<int, LinkResult> results;
    bool finished = false;
};

// Checks the addresses and waits for the end.
CheckRun check(const std::vector<std::string>& addresses, linkcheck::CheckOptions options = {})
{
    LinkChecker checker(options);
    CheckRun run;
    QObject::connect(&checker, &LinkChecker::linkChecked,
                     [&run](int index, const LinkResult& result) { run.results[index] = result; });
    QObject::connect(&checker, &LinkChecker::finished, [&run] { run.finished = true; });
    checker.start(addresses);
    EXPECT_TRUE(QTest::qWaitFor([&run] { return run.finished; }, kWaitMs));
    return run;
}

struct AnswerCase
{
    const char* address; // a path of the test server, or a whole address
    LinkState state;
    int status;
    LinkReason reason;
    const char* finalPath; // for a moved link
};

const AnswerCase kAnswers[] = {
    {"/ok", LinkState::Fine, 200, LinkReason::None, nullptr},
    {"/found", LinkState::Fine, 200, LinkReason::None, nullptr},
    {"/far/10", LinkState::Fine, 200, LinkReason::None, nullptr},
    {"/login", LinkState::Fine, 401, LinkReason::None, nullptr},
    {"/forbidden", LinkState::Fine, 403, LinkReason::None, nullptr},
    {"/limited", LinkState::Fine, 429, LinkReason::None, nullptr},
    {"/nohead", LinkState::Fine, 200, LinkReason::None, nullptr},
    {"/moved", LinkState::Moved, 200, LinkReason::None, "/ok"},
    {"/moved308", LinkState::Moved, 200, LinkReason::None, "/ok"},
    {"/moved-dead", LinkState::Dead, 404, LinkReason::None, nullptr},
    {"/missing", LinkState::Dead, 404, LinkReason::None, nullptr},
    {"/gone", LinkState::Dead, 410, LinkReason::None, nullptr},
    {"/error", LinkState::Dead, 500, LinkReason::None, nullptr},
    // A temporary redirect after a permanent one: the address to keep is where the permanent
    // one led, not the session address the temporary one hands out.
    {"/chain", LinkState::Moved, 200, LinkReason::None, "/step"},
    // A consent page that sets a cookie and sends the browser back to itself.
    {"/cookie", LinkState::Fine, 200, LinkReason::None, nullptr},
    {"/notfound-to-head", LinkState::Fine, 200, LinkReason::None, nullptr},
    {"/loop", LinkState::Dead, 302, LinkReason::RedirectLoop, nullptr},
    {"/far/0", LinkState::Dead, 302, LinkReason::TooManyRedirects, nullptr},
    {"/silent", LinkState::Dead, 0, LinkReason::Timeout, nullptr},
    {"http://pelvor-test.invalid/", LinkState::Dead, 0, LinkReason::UnknownHost, nullptr},
    {"closed", LinkState::Dead, 0, LinkReason::Refused, nullptr},
    {"ftp", LinkState::Fine, 220, LinkReason::None, nullptr},
    {"mailto:someone@example.org", LinkState::Skipped, 0, LinkReason::NotChecked, nullptr},
    {"C:\\Docs\\a.txt", LinkState::Skipped, 0, LinkReason::NotChecked, nullptr},
    {"www.example.org", LinkState::Skipped, 0, LinkReason::NotChecked, nullptr},
};

std::string addressOf(const LocalHttpServer& server, const std::string& address)
{
    if (address == "closed")
        return "http://127.0.0.1:" + std::to_string(LocalHttpServer::closedPort()) + "/ok";
    if (address == "ftp")
        return server.ftpUrl(QStringLiteral("/pub/file.txt")).toStdString();
    if (address.starts_with('/'))
        return server.url(QString::fromStdString(address)).toStdString();
    return address;
}

} // namespace

TEST(LinkChecker, TellsEachKindOfAnswer)
{
    LocalHttpServer server;
    std::vector<std::string> addresses;
    for (const AnswerCase& answer : kAnswers)
        addresses.push_back(addressOf(server, answer.address));
    linkcheck::CheckOptions options;
    options.timeoutMs = 1000;
    const CheckRun run = check(addresses, options);

    ASSERT_EQ(run.results.size(), std::size(kAnswers));
    for (std::size_t i = 0; i < std::size(kAnswers); ++i) {
        const AnswerCase& expected = kAnswers[i];
        SCOPED_TRACE(expected.address);
        const LinkResult& result = run.results.at(static_cast<int>(i));
        EXPECT_EQ(result.state, expected.state);
        EXPECT_EQ(result.status, expected.status);
        EXPECT_EQ(result.reason, expected.reason);
        EXPECT_EQ(result.finalAddress, expected.finalPath
                                           ? server.url(QString::fromLatin1(expected.finalPath)).toStdString()
                                           : "");
    }
    // A server error is asked once more before the link counts as dead; HEAD refused, GET follows.
    EXPECT_EQ(server.requestsTo(QStringLiteral("/error")), 2);
    EXPECT_EQ(server.requestsTo(QStringLiteral("/nohead")), 2);
    // Ten redirects are followed, the eleventh is not: from /far/0 the check ends at /far/10,
    // from /far/10 it reaches /far/20.
    EXPECT_EQ(server.requestsTo(QStringLiteral("/far/10")), 2);
    EXPECT_EQ(server.requestsTo(QStringLiteral("/far/11")), 1);
    EXPECT_EQ(server.requestsTo(QStringLiteral("/far/20")), 1);
}

TEST(LinkChecker, CookiesLastOneCheck)
{
    LocalHttpServer server;
    const std::string cookie = server.url(QStringLiteral("/cookie")).toStdString();
    LinkChecker checker;
    for (int round = 0; round < 2; ++round) {
        bool finished = false;
        const QMetaObject::Connection done =
            QObject::connect(&checker, &LinkChecker::finished, [&finished] { finished = true; });
        checker.start({cookie});
        ASSERT_TRUE(QTest::qWaitFor([&finished] { return finished; }, kWaitMs));
        QObject::disconnect(done);
    }
    // Each check begins without the cookie of the one before: redirect, then the page, twice.
    EXPECT_EQ(server.requestsTo(QStringLiteral("/cookie")), 4);
}

TEST(LinkChecker, NoHostReachedAtAllIsNoNetworkNotDeadLinks)
{
    const std::vector<std::string> addresses = {"http://pelvor-one.invalid/", "mailto:someone@example.org",
                                                "https://pelvor-two.invalid/page",
                                                "ftp://pelvor-three.invalid/f"};
    const CheckRun run = check(addresses);
    ASSERT_EQ(run.results.size(), addresses.size());
    for (const int index : {0, 2, 3}) {
        SCOPED_TRACE(addresses[static_cast<std::size_t>(index)]);
        EXPECT_EQ(run.results.at(index).state, LinkState::Skipped);
        EXPECT_EQ(run.results.at(index).reason, LinkReason::NoNetwork);
        EXPECT_EQ(linkcheck::DetailText(run.results.at(index)), "no network");
    }
    EXPECT_EQ(run.results.at(1).reason, LinkReason::NotChecked);
}

TEST(LinkChecker, KeepsToTheLimitsPerHostAndInAll)
{
    // Three ports with 12 links each: at most two at once to each, six in all.
    LocalHttpServer server(3, 60);
    std::vector<std::string> addresses;
    for (int i = 0; i < 36; ++i)
        addresses.push_back(server.url(QStringLiteral("/ok"), i % 3).toStdString());
    const CheckRun run = check(addresses);
    ASSERT_EQ(run.results.size(), addresses.size());
    for (int port = 0; port < 3; ++port)
        EXPECT_EQ(server.mostConcurrent(port), 2) << port;

    // Twenty ports with four links each: the limit in all holds.
    LocalHttpServer many(20, 60);
    addresses.clear();
    for (int i = 0; i < 80; ++i)
        addresses.push_back(many.url(QStringLiteral("/ok"), i % 20).toStdString());
    linkcheck::CheckOptions options;
    options.maxRequests = 5;
    const CheckRun manyRun = check(addresses, options);
    ASSERT_EQ(manyRun.results.size(), addresses.size());
    EXPECT_EQ(many.mostConcurrentInAll(), 5);
    EXPECT_EQ(many.requests(), 80);
}

TEST(LinkChecker, CancelStopsEveryRequest)
{
    LocalHttpServer server(4, 80);
    std::vector<std::string> addresses;
    for (int i = 0; i < 60; ++i)
        addresses.push_back(server.url(QStringLiteral("/ok"), i % 4).toStdString());
    LinkChecker checker;
    int reported = 0;
    bool finished = false;
    QObject::connect(&checker, &LinkChecker::linkChecked, [&](int, const LinkResult&) {
        if (++reported == 5)
            checker.cancel();
    });
    QObject::connect(&checker, &LinkChecker::finished, [&] { finished = true; });
    checker.start(addresses);
    ASSERT_TRUE(QTest::qWaitFor([&] { return reported >= 5; }, kWaitMs));
    EXPECT_FALSE(checker.running());
    // Requests already on their way may still arrive; after that nothing more comes.
    QTest::qWait(150);
    const int requests = server.requests();
    QTest::qWait(400);
    EXPECT_EQ(server.requests(), requests);
    EXPECT_LE(requests, 5 + 8);
    EXPECT_EQ(reported, 5);
    EXPECT_FALSE(finished);
}

TEST(LinkChecker, FinishesAnEmptyList)
{
    const CheckRun run = check({});
    EXPECT_TRUE(run.finished);
    EXPECT_TRUE(run.results.empty());
}
