// The registry routines on the emulated registry: the hive files they leave, a root the user
// may not change, and another copy of the program writing at the same time.
#include "platform/Errors.h"
#include "platform/Registry.h"
#include "platform/linux/EmulatedRegistry.h"
#include "settings/SettingsStore.h"
#include "settings/TovTools.h"
#include "support/TestEnvironment.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using platform::RegistryFile;
using platform::RegistryRoot;
using testing_support::ReadFile;
using testing_support::WriteFile;

namespace {

const std::string kSettings = "Software\\Orbent\\Pelvor";

class TovToolsHive : public testing::Test
{
protected:
    testing_support::TempDir m_registry;
    testing_support::ScopedEnvironment m_folder{"PELVOR_REGISTRY", m_registry.path().c_str()};
};

// Runs `work` in a second process, as another copy of the program would, and waits for it.
template <typename Work> void inOtherProcess(Work work)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        try {
            work();
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

std::string messageOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const ERegistryError& error) {
        return error.what();
    }
    return "no error";
}

// Counts how often a file in the folder is saved while it lives: each save writes a temporary
// file of a fresh name beside it, the file's name and a suffix, and renames it onto the file.
class SaveCounter
{
public:
    SaveCounter(const std::string& folder, const std::string& name) : m_prefix(name + ".")
    {
        m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd >= 0)
            ::inotify_add_watch(m_fd, folder.c_str(), IN_CREATE);
    }
    ~SaveCounter()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    SaveCounter(const SaveCounter&) = delete;
    SaveCounter& operator=(const SaveCounter&) = delete;

    int Count()
    {
        alignas(inotify_event) char buffer[65536];
        while (m_fd >= 0) {
            const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
            if (got <= 0)
                break;
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && std::string(event->name).starts_with(m_prefix) &&
                    !std::string(event->name).ends_with(".lock"))
                    ++m_count;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return m_count;
    }

private:
    int m_fd = -1;
    std::string m_prefix;
    int m_count = 0;
};

} // namespace

TEST_F(TovToolsHive, SettingsLeaveAReadableRegeditFile)
{
    WriteUserFlag(kSettings, "RunMinimize", false);
    WriteUserFlag(kSettings, "ClipboardHook", true);
    WriteUserString(kSettings, "ClipboardHookFilesMask", "*.html;*.htm;*.asp;*.php3");
    WriteUserString(kSettings, "Language", "Russian.lng");
    WriteUserString(kSettings, "LastFile", "/home/user/Ссылки \"мои\"\\links.plv");
    WriteUserString(kSettings, "", "");
    WriteUserFlag("Software\\Orbent\\Another", "x", true);
    DeleteUserKey("Software\\Orbent\\Another");
    WriteMachineString("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", "Pelvor", "/opt/pelvor/pelvor");

    EXPECT_EQ(ReadFile(RegistryFile(RegistryRoot::CurrentUser)),
              "REGEDIT4\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software]\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\Orbent]\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\Orbent\\Pelvor]\n"
              "\"RunMinimize\"=dword:00000000\n"
              "\"ClipboardHook\"=dword:00000001\n"
              "\"ClipboardHookFilesMask\"=\"*.html;*.htm;*.asp;*.php3\"\n"
              "\"Language\"=\"Russian.lng\"\n"
              "\"LastFile\"=\"/home/user/Ссылки \\\"мои\\\"\\\\links.plv\"\n"
              "@=\"\"\n"
              "\n");
    EXPECT_EQ(ReadFile(RegistryFile(RegistryRoot::LocalMachine)),
              "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE]\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft]\n\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows]\n\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion]\n\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run]\n"
              "\"Pelvor\"=\"/opt/pelvor/pelvor\"\n\n");
}

// The other copy writes between two writes of ours; each write starts from the file as it is
// then, so neither copy undoes the other's.
TEST_F(TovToolsHive, ASecondProcessWritingBetweenTwoOfOursKeepsAllThree)
{
    WriteUserFlag(kSettings, "AutoRun", true);
    inOtherProcess([] {
        WriteUserString(kSettings, "LastFile", "theirs.plv");
        WriteUserFlag(kSettings, "RunMinimize", true);
    });
    WriteUserString(kSettings, "Language", "English.lng");
    EXPECT_TRUE(ReadUserFlag(kSettings, "AutoRun"));
    EXPECT_EQ(ReadUserString(kSettings, "LastFile"), "theirs.plv");
    EXPECT_TRUE(ReadUserFlag(kSettings, "RunMinimize"));
    EXPECT_EQ(ReadUserString(kSettings, "Language"), "English.lng");

    inOtherProcess([] { DeleteUserKey(kSettings); });
    EXPECT_FALSE(UserKeyExists(kSettings));
    EXPECT_THROW(WriteUserString(kSettings, "Language", "English.lng"), ERegistryError);
}

TEST_F(TovToolsHive, ARootWithoutTheRightToWriteFailsWritesAndIgnoresDeletions)
{
    WriteUserFlag(kSettings, "AutoRun", true);
    WriteMachineString("SOFTWARE\\Run", "Pelvor", "/opt/pelvor");
    WriteUserFlag("Software\\Below\\Deeper", "x", true);
    for (const RegistryRoot root : {RegistryRoot::CurrentUser, RegistryRoot::LocalMachine})
        ASSERT_EQ(::chmod(RegistryFile(root).c_str(), 0444), 0);
    const std::string user = ReadFile(RegistryFile(RegistryRoot::CurrentUser));
    const std::string machine = ReadFile(RegistryFile(RegistryRoot::LocalMachine));

    // Each names the file that refused the change and why.
    const auto refused = [](const std::string& name, RegistryRoot root) {
        return "Failed to set data for '" + name + "': " + RegistryFile(root) + ": it is write-protected";
    };
    EXPECT_EQ(messageOf([] { WriteMachineString("SOFTWARE\\Run", "Pelvor", "/x"); }),
              refused("Pelvor", RegistryRoot::LocalMachine));
    EXPECT_EQ(messageOf([] { WriteMachineString("SOFTWARE\\New", "Pelvor", "/x"); }),
              refused("Pelvor", RegistryRoot::LocalMachine));
    EXPECT_EQ(messageOf([] { WriteUserFlag(kSettings, "AutoRun", false); }),
              refused("AutoRun", RegistryRoot::CurrentUser));
    EXPECT_EQ(messageOf([] { WriteUserFlag("Software\\New", "AutoRun", false); }),
              refused("AutoRun", RegistryRoot::CurrentUser));
    EXPECT_EQ(messageOf([] { WriteUserString(kSettings, "LastFile", "a.plv"); }),
              refused("LastFile", RegistryRoot::CurrentUser));
    EXPECT_EQ(messageOf([] { CreateUserKey("Software\\Orbent\\New"); }),
              "Failed to create key Software\\Orbent\\New");
    DeleteMachineValue("SOFTWARE\\Run", "Pelvor");
    DeleteMachineKey("SOFTWARE\\Run");
    DeleteUserKey("Software\\Below");
    EXPECT_TRUE(ReadUserFlag(kSettings, "AutoRun"));
    EXPECT_EQ(ReadFile(RegistryFile(RegistryRoot::CurrentUser)), user);
    EXPECT_EQ(ReadFile(RegistryFile(RegistryRoot::LocalMachine)), machine);
}

TEST_F(TovToolsHive, AHandEditedFileThatCannotBeReadIsReportedAndKept)
{
    std::filesystem::create_directories(m_registry.path());
    const std::string damaged = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Orbent\\Pelvor]\n"
                                "\"AutoRun\"=dword:00000001\n\"LastFile\"=\"C:\\Links\\a.plv\"\n";
    WriteFile(RegistryFile(RegistryRoot::CurrentUser), damaged);
    const std::string expected = "Cannot read the registry file " + RegistryFile(RegistryRoot::CurrentUser) +
                                 ", line 5: a backslash in quotes must be followed by \\ or \"";
    EXPECT_EQ(messageOf([] { UserKeyExists(kSettings); }), expected);
    EXPECT_EQ(messageOf([] { WriteUserFlag(kSettings, "AutoRun", false); }), expected);
    EXPECT_EQ(messageOf([] { DeleteUserKey(kSettings); }), expected);
    EXPECT_EQ(ReadFile(RegistryFile(RegistryRoot::CurrentUser)), damaged);
}

TEST_F(TovToolsHive, AKeyWithManySubkeysIsDeletedInOneChange)
{
    std::string text = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Orbent]\n\"Kept\"=\"yes\"\n\n";
    for (int i = 0; i < 300; ++i) {
        text += "[HKEY_CURRENT_USER\\Software\\Orbent\\Pelvor\\Sub" + std::to_string(i) + "]\n";
        text += "[HKEY_CURRENT_USER\\Software\\Orbent\\Pelvor\\Sub" + std::to_string(i) + "\\Deeper]\n";
        text += "\"x\"=dword:00000001\n\n";
    }
    std::filesystem::create_directories(m_registry.path());
    WriteFile(RegistryFile(RegistryRoot::CurrentUser), text);
    SaveCounter saves(m_registry.path().string(), "HKEY_CURRENT_USER.reg");
    DeleteUserKey(kSettings);
    EXPECT_FALSE(UserKeyExists(kSettings));
    EXPECT_EQ(ReadUserString("Software\\Orbent", "Kept"), "yes");
    EXPECT_EQ(saves.Count(), 1);
}

TEST_F(TovToolsHive, AHiveFileThatIsADanglingLinkStaysALinkAndItsTargetIsWritten)
{
    std::filesystem::create_directories(m_registry.path() / "elsewhere");
    const std::filesystem::path target = m_registry.path() / "elsewhere" / "user.reg";
    const std::string link = RegistryFile(RegistryRoot::CurrentUser);
    std::filesystem::create_symlink("elsewhere/user.reg", link);
    WriteUserFlag(kSettings, "AutoRun", true);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_NE(ReadFile(target.string()).find("\"AutoRun\"=dword:00000001"), std::string::npos);
    EXPECT_TRUE(ReadUserFlag(kSettings, "AutoRun"));
}

// The settings, and the window's place, are each written in one change of the file: a large
// settings file is not written again for every value. What another copy of the program wrote
// meanwhile stays.
TEST_F(TovToolsHive, AllSettingsAreWrittenInOneChangeOfTheFile)
{
    CreateUserKey("Software\\Other");
    WriteUserString("Software\\Other", "Kept", "before");
    SettingsToSave settings;
    settings.flags.fill(true);
    settings.mask = "*.html";
    settings.language = "English.LNG";
    settings.lastFile = "links.plv";
    {
        SaveCounter saves(m_registry.path().string(), "HKEY_CURRENT_USER.reg");
        WriteSettings(settings);
        EXPECT_EQ(saves.Count(), 1);
    }
    EXPECT_EQ(ReadUserString(kSettings, "LastFile"), "links.plv");
    EXPECT_TRUE(ReadUserFlag(kSettings, "RunMinimize"));
    {
        SaveCounter saves(m_registry.path().string(), "HKEY_CURRENT_USER.reg");
        platform::RegistryWriteBatch batch;
        WriteWindowPlacement({10, 20, 600, 300, true, 150});
        WriteUserString(kSettings, "LastFile", "other.plv");
        EXPECT_EQ(ReadUserString(kSettings, "LastFile"), "other.plv") << "seen here at once";
        // Another program changes the file meanwhile.
        const std::string file = RegistryFile(RegistryRoot::CurrentUser);
        std::string text = ReadFile(file);
        text.replace(text.find("\"before\""), 8, "\"theirs\"");
        WriteFile(file + ".new", text);
        std::filesystem::rename(file + ".new", file);
        EXPECT_EQ(saves.Count(), 1) << "only the other copy's";
        batch.Commit();
        EXPECT_EQ(saves.Count(), 2);
    }
    EXPECT_EQ(ReadUserString("Software\\Other", "Kept"), "theirs");
    EXPECT_EQ(ReadUserString(kSettings, "LastFile"), "other.plv");
    EXPECT_EQ(ReadUserInteger(kSettings, "WindowWidth"), 600);
}
