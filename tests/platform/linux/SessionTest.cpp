#include "platform/Session.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using testing_support::ScopedEnvironment;
using testing_support::TempDir;

struct DisplayCase
{
    const char* x11;
    const char* wayland;
    const char* key;
};

class DisplayKeyTest : public testing::TestWithParam<DisplayCase>
{
};

TEST_P(DisplayKeyTest, NamesOneDisplayWhateverItsScreen)
{
    ScopedEnvironment x11("DISPLAY", GetParam().x11);
    ScopedEnvironment wayland("WAYLAND_DISPLAY", GetParam().wayland);
    EXPECT_EQ(platform::DisplayKey(), GetParam().key);
}

const DisplayCase kDisplays[] = {
    {":0", nullptr, "0"},
    {":0.0", nullptr, "0"},
    {":12.1", "wayland-0", "12"},
    {"localhost:10.0", nullptr, "localhost_10"},
    {"../../etc:1", nullptr, ".._.._etc_1"},
    {nullptr, "wayland-1", "wayland-1"},
    {nullptr, nullptr, "none"},
};

INSTANTIATE_TEST_SUITE_P(Displays, DisplayKeyTest, testing::ValuesIn(kDisplays));

TEST(RuntimeFolder, IsTheSessionsFolderOrAPrivateOneOfTheUsers)
{
    TempDir runtime;
    {
        ScopedEnvironment variable("XDG_RUNTIME_DIR", runtime.path());
        EXPECT_EQ(platform::RuntimeFolder(), runtime.path().string());
    }
    // A relative value, or none, falls back on a folder only this user may enter.
    TempDir temp;
    ScopedEnvironment tmp("TMPDIR", temp.path());
    for (const char* value : {"relative/run", static_cast<const char*>(nullptr)}) {
        ScopedEnvironment variable("XDG_RUNTIME_DIR", value);
        const std::string folder = platform::RuntimeFolder();
        ASSERT_EQ(folder, (temp.path() / ("pelvor-" + std::to_string(::getuid()))).string());
        struct stat info
        {
        };
        ASSERT_EQ(::stat(folder.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
    // A folder of that name that others may enter is not used.
    std::filesystem::permissions(temp.path() / ("pelvor-" + std::to_string(::getuid())),
                                 std::filesystem::perms::all);
    ScopedEnvironment none("XDG_RUNTIME_DIR", nullptr);
    EXPECT_EQ(platform::RuntimeFolder(), "");
}

TEST(InstanceLock, IsHeldByOneAtATimeAndFreedWithItsHolder)
{
    TempDir folder;
    const std::string path = folder.file("pelvor-0.lock");
    platform::InstanceLock first(path);
    ASSERT_TRUE(first.TryLock());
    {
        platform::InstanceLock second(path);
        EXPECT_FALSE(second.TryLock());
        EXPECT_FALSE(second.Locked());
    }
    // A process that held it and was killed lets it go with its end.
    first.Unlock();
    const pid_t child = ::fork();
    if (child == 0) {
        platform::InstanceLock held(path);
        while (!held.TryLock())
            ::usleep(1000);
        ::pause();
        ::_exit(0);
    }
    platform::InstanceLock waiting(path);
    for (int i = 0; i < 200 && waiting.TryLock(); ++i) {
        // The child has not taken it yet.
        waiting.Unlock();
        ::usleep(10000);
    }
    EXPECT_FALSE(waiting.Locked());
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_TRUE(waiting.TryLock());
}

TEST(EndSignals, ArriveOnTheDescriptorInTheOrderSent)
{
    const int descriptor = platform::CatchEndSignals();
    ASSERT_GE(descriptor, 0);
    EXPECT_EQ(platform::TakeEndSignal(descriptor), 0);
    ::raise(SIGTERM);
    ::raise(SIGHUP);
    ::raise(SIGINT);
    EXPECT_EQ(platform::TakeEndSignal(descriptor), SIGTERM);
    EXPECT_EQ(platform::TakeEndSignal(descriptor), SIGHUP);
    EXPECT_EQ(platform::TakeEndSignal(descriptor), SIGINT);
    EXPECT_EQ(platform::TakeEndSignal(descriptor), 0);
}

} // namespace
