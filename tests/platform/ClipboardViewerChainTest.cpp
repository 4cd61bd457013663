#include "platform/ClipboardViewerChain.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using platform::ChangeClipboardChain;
using platform::ClipboardChanged;
using platform::ClipboardMessageResult;
using platform::ClipboardViewer;
using platform::SetClipboardViewer;

namespace {

// A window that keeps the chain as a well-behaved viewer does, and writes its name into a log
// whenever the clipboard notification reaches it.
class Viewer : public ClipboardViewer
{
public:
    Viewer(std::string name, std::string& log) : m_name(std::move(name)), m_log(log) {}

    void Join() { next = SetClipboardViewer(this); }
    void Leave() { ChangeClipboardChain(this, next); }

    ClipboardMessageResult WMDrawClipboard() override
    {
        m_log += m_name;
        return passesOnDraw && next ? platform::SendDrawClipboard(next) : 0;
    }

    ClipboardMessageResult WMChangeCBChain(ClipboardViewer* removed, ClipboardViewer* follower) override
    {
        if (removed == next) {
            next = follower;
            return 0;
        }
        return passesOnChange && next ? platform::SendChangeCBChain(next, removed, follower) : 0;
    }

    ClipboardViewer* next = nullptr;
    bool passesOnDraw = true;
    bool passesOnChange = true;

private:
    std::string m_name;
    std::string& m_log;
};

class ClipboardChain : public testing::Test
{
protected:
    // Joins the viewers in the order of the names, so the last one is the head; clears the log.
    void build(const std::string& names)
    {
        for (const char name : names) {
            viewers.push_back(std::make_unique<Viewer>(std::string(1, name), log));
            viewers.back()->Join();
        }
        log.clear();
    }

    Viewer& viewer(char name) { return *viewers.at(static_cast<std::size_t>(name - 'a')); }

    std::string changed()
    {
        log.clear();
        ClipboardChanged();
        return log;
    }

    std::string log;
    std::vector<std::unique_ptr<Viewer>> viewers;
};

} // namespace

TEST_F(ClipboardChain, JoiningNotifiesTheNewViewerAtOnceAndGivesTheFormerHead)
{
    Viewer a("a", log), b("b", log);
    EXPECT_EQ(SetClipboardViewer(&a), nullptr);
    EXPECT_EQ(log, "a");
    // The new viewer learns its next viewer only when joining returns, so the notification of
    // joining is its own and goes no further.
    b.Join();
    EXPECT_EQ(log, "ab");
    EXPECT_EQ(b.next, &a);
    EXPECT_EQ(platform::ClipboardViewerHead(), &b);
}

TEST_F(ClipboardChain, AChangeReachesEveryViewerFromTheHeadDown)
{
    build("abcd");
    EXPECT_EQ(changed(), "dcba");
}

TEST_F(ClipboardChain, AfterTheHeadAMiddleViewerOrTheTailLeavesTheOthersKeepReceiving)
{
    const struct
    {
        char leaver;
        const char* after;
    } cases[] = {{'d', "cba"}, {'c', "dba"}, {'b', "dca"}, {'a', "dcb"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.leaver);
        viewers.clear();
        build("abcd");
        viewer(c.leaver).Leave();
        EXPECT_EQ(changed(), c.after);
        // The leaver is no longer reached even when the clipboard is sent to it directly.
        EXPECT_EQ(platform::SendDrawClipboard(&viewer(c.leaver)), 0);
        EXPECT_EQ(log, c.after);
    }
}

TEST_F(ClipboardChain, AViewerThatDoesNotHandOnEndsTheNotification)
{
    build("abcd");
    viewer('c').passesOnDraw = false;
    EXPECT_EQ(changed(), "dc");
}

// The viewer before the leaver misses the news when a viewer above it keeps the message to
// itself; it then hands on to a viewer that has left, or is gone.
TEST_F(ClipboardChain, HandingOnToAViewerThatLeftOrIsGoneDoesNothing)
{
    build("abcd");
    viewer('d').passesOnChange = false;
    viewer('b').Leave();
    EXPECT_EQ(viewer('c').next, &viewer('b'));
    EXPECT_EQ(changed(), "dc");
    viewers[1].reset();
    EXPECT_EQ(changed(), "dc");
    // A viewer destroyed while still in the chain takes itself out; the others go on.
    viewers[3].reset();
    EXPECT_EQ(changed(), "c");
}

TEST_F(ClipboardChain, JoiningAgainMovesTheViewerToTheHeadWithoutACycle)
{
    build("abcd");
    viewer('b').Join();
    EXPECT_EQ(viewer('b').next, &viewer('d'));
    EXPECT_EQ(viewer('c').next, &viewer('a'));
    EXPECT_EQ(changed(), "bdca");

    // Even when the viewer before it missed that it left, every viewer is reached once.
    viewers.clear();
    build("abcd");
    viewer('d').passesOnChange = false;
    viewer('b').Join();
    EXPECT_EQ(viewer('c').next, &viewer('b'));
    EXPECT_EQ(changed(), "bdc");
}
