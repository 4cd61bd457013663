#include "platform/DisplaySession.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using testing_support::ScopedEnvironment;

namespace {

struct SessionCase
{
    const char* wayland;
    const char* display;
    const char* chosen;
    const char* expected;
};

} // namespace

TEST(DisplaySession, WaylandWithXWaylandTakesX11UnlessAPlatformWasChosen)
{
    const SessionCase cases[] = {
        {"wayland-0", ":0", nullptr, "xcb"},
        {"wayland-0", ":0", "wayland", "wayland"},
        {"wayland-0", nullptr, nullptr, nullptr},
        {nullptr, ":0", nullptr, nullptr},
        {"", ":0", nullptr, nullptr},
    };
    for (const SessionCase& c : cases) {
        ScopedEnvironment wayland("WAYLAND_DISPLAY", c.wayland);
        ScopedEnvironment display("DISPLAY", c.display);
        ScopedEnvironment chosen("QT_QPA_PLATFORM", c.chosen);
        platform::PrepareDisplaySession();
        const char* platform = std::getenv("QT_QPA_PLATFORM");
        EXPECT_EQ(platform ? std::string(platform) : std::string("(none)"),
                  c.expected ? std::string(c.expected) : std::string("(none)"))
            << (c.wayland ? c.wayland : "-") << " " << (c.display ? c.display : "-");
    }
}

TEST(DisplaySession, OtherProgramsCopiesAreSeenOnX11AndOutsideWaylandSessions)
{
    struct Case
    {
        const char* wayland;
        const char* display;
        const char* toolkit;
        bool onlyWayland;
        bool seen;
    };
    const Case cases[] = {
        {"wayland-0", nullptr, "wayland", true, false},
        // The offscreen platform where a compositor would be.
        {"wayland-0", nullptr, "offscreen", true, false},
        {"wayland-0", ":0", "xcb", false, true},
        {"wayland-0", ":0", "wayland", false, false},
        {nullptr, ":0", "xcb", false, true},
        {nullptr, nullptr, "offscreen", false, true},
        {"", ":0", "xcb", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.wayland ? c.wayland : "-") + " " + (c.display ? c.display : "-") + " " +
                     c.toolkit);
        ScopedEnvironment wayland("WAYLAND_DISPLAY", c.wayland);
        ScopedEnvironment display("DISPLAY", c.display);
        EXPECT_EQ(platform::OnlyWaylandSession(), c.onlyWayland);
        EXPECT_EQ(platform::OtherProgramsCopiesSeen(c.toolkit), c.seen);
    }
}
