// The registry routines on the emulated registry: the hive files they leave, a root the user
// may not change, and another copy of the program writing at the same time.
#include "platform/Errors.h"
#include "platform/linux/EmulatedRegistry.h"
#include "settings/TovTools.h"
#include "support/TestEnvironment.h"

#include <functional>
#include <gtest/gtest.h>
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

    EXPECT_EQ(messageOf([] { WriteMachineString("SOFTWARE\\Run", "Pelvor", "/x"); }),
              "Failed to set data for 'Pelvor'");
    EXPECT_EQ(messageOf([] { WriteMachineString("SOFTWARE\\New", "Pelvor", "/x"); }),
              "Failed to set data for 'Pelvor'");
    EXPECT_EQ(messageOf([] { WriteUserFlag(kSettings, "AutoRun", false); }),
              "Failed to set data for 'AutoRun'");
    EXPECT_EQ(messageOf([] { WriteUserFlag("Software\\New", "AutoRun", false); }),
              "Failed to set data for 'AutoRun'");
    EXPECT_EQ(messageOf([] { WriteUserString(kSettings, "LastFile", "a.plv"); }),
              "Failed to set data for 'LastFile'");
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
