#include "platform/linux/EmulatedRegistry.h"
#include "platform/Errors.h"
#include "platform/Registry.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using platform::OpenRegistryKey;
using platform::RegistryRoot;
using platform::RegistryType;
using platform::RegistryValue;
using testing_support::ReadFile;
using testing_support::ScopedEnvironment;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

class EmulatedRegistry : public testing::Test
{
protected:
    std::string hiveFile(RegistryRoot root = RegistryRoot::CurrentUser) const
    {
        return m_dir.file(std::string(platform::RegistryRootName(root)) + ".reg");
    }

    std::size_t filesInFolder() const
    {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(m_dir.path()), {}));
    }

    TempDir m_dir;
    ScopedEnvironment m_folder{"PELVOR_REGISTRY", m_dir.path().c_str()};
};

RegistryValue text(const std::string& s)
{
    return {RegistryType::String, s + '\0'};
}

} // namespace

TEST(EmulatedRegistryFolder, FollowsTheEnvironment)
{
    const ScopedEnvironment home("HOME", "/home/u");
    {
        const ScopedEnvironment folder("PELVOR_REGISTRY", "/r");
        EXPECT_EQ(platform::RegistryFile(RegistryRoot::ClassesRoot), "/r/HKEY_CLASSES_ROOT.reg");
    }
    const ScopedEnvironment noFolder("PELVOR_REGISTRY", nullptr);
    {
        const ScopedEnvironment config("XDG_CONFIG_HOME", "/c");
        EXPECT_EQ(platform::RegistryFile(RegistryRoot::LocalMachine), "/c/pelvor/HKEY_LOCAL_MACHINE.reg");
    }
    const ScopedEnvironment emptyConfig("XDG_CONFIG_HOME", "");
    EXPECT_EQ(platform::RegistryFile(RegistryRoot::CurrentUser),
              "/home/u/.config/pelvor/HKEY_CURRENT_USER.reg");
}

TEST_F(EmulatedRegistry, KeepsEachRootInItsOwnFileAndEveryTypeUnchanged)
{
    const std::vector<RegistryValue> values = {text("Кламбир"),
                                               {RegistryType::ExpandString, std::string("%HOME%\0", 7)},
                                               {RegistryType::DWord, std::string("\2\0\0\0", 4)},
                                               {RegistryType::Binary, std::string("\0\xff\n", 3)}};
    for (const RegistryRoot root :
         {RegistryRoot::ClassesRoot, RegistryRoot::CurrentUser, RegistryRoot::LocalMachine}) {
        const auto key = OpenRegistryKey(root, "Software\\Test", true);
        ASSERT_TRUE(key);
        for (std::size_t i = 0; i < values.size(); ++i)
            ASSERT_TRUE(key->WriteValue("v" + std::to_string(i), values[i]));
    }
    for (const RegistryRoot root :
         {RegistryRoot::ClassesRoot, RegistryRoot::CurrentUser, RegistryRoot::LocalMachine}) {
        EXPECT_TRUE(std::filesystem::exists(hiveFile(root)));
        const auto key = OpenRegistryKey(root, "software\\TEST", false);
        ASSERT_TRUE(key);
        for (std::size_t i = 0; i < values.size(); ++i)
            EXPECT_EQ(key->ReadValue("V" + std::to_string(i)), values[i]);
    }
    EXPECT_EQ(filesInFolder(), 6u); // three hives and their lock files, no temporary files
}

TEST_F(EmulatedRegistry, DamagedFileIsReportedAndNeverOverwritten)
{
    const std::string damaged =
        "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software]\n\"Good\"=\"kept\"\n\"Bad\"=nonsense\n";
    WriteFile(hiveFile(), damaged);
    const std::string expected = "Cannot read the registry file " + hiveFile() +
                                 ", line 5: the value's data is neither a quoted text, dword: nor hex:";
    try {
        OpenRegistryKey(RegistryRoot::CurrentUser, "Software", true);
        FAIL() << "no error";
    } catch (const ERegistryError& error) {
        EXPECT_EQ(std::string(error.what()), expected);
    }
    EXPECT_THROW(OpenRegistryKey(RegistryRoot::CurrentUser, "Software\\New", true), ERegistryError);
    EXPECT_EQ(ReadFile(hiveFile()), damaged);
    // The other roots are not affected.
    EXPECT_TRUE(OpenRegistryKey(RegistryRoot::LocalMachine, "Software", true));
}

TEST_F(EmulatedRegistry, ReadOnlyFileRefusesEveryChangeButReads)
{
    {
        const auto key = OpenRegistryKey(RegistryRoot::LocalMachine, "SOFTWARE\\Run", true);
        ASSERT_TRUE(key);
        ASSERT_TRUE(key->WriteValue("Pelvor", text("/bin/pelvor")));
    }
    ASSERT_EQ(::chmod(hiveFile(RegistryRoot::LocalMachine).c_str(), 0444), 0);
    const std::string before = ReadFile(hiveFile(RegistryRoot::LocalMachine));
    const auto key = OpenRegistryKey(RegistryRoot::LocalMachine, "software\\run", false);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->ReadValue("pelvor"), text("/bin/pelvor"));
    EXPECT_FALSE(key->WriteValue("Pelvor", text("/other")));
    EXPECT_FALSE(key->DeleteValue("Pelvor"));
    EXPECT_FALSE(OpenRegistryKey(RegistryRoot::LocalMachine, "SOFTWARE\\New", true));
    const auto root = OpenRegistryKey(RegistryRoot::LocalMachine, "SOFTWARE", false);
    EXPECT_FALSE(root->DeleteSubKey("Run"));
    EXPECT_EQ(ReadFile(hiveFile(RegistryRoot::LocalMachine)), before);
}

TEST_F(EmulatedRegistry, KeyDeletedSinceOpeningTakesNoValuesAndKeysWithSubkeysStay)
{
    const auto key = OpenRegistryKey(RegistryRoot::CurrentUser, "A\\B", true);
    ASSERT_TRUE(key);
    ASSERT_TRUE(OpenRegistryKey(RegistryRoot::CurrentUser, "A\\C\\D", true));
    const auto a = OpenRegistryKey(RegistryRoot::CurrentUser, "A", false);
    EXPECT_EQ(a->SubKeyNames(), (std::vector<std::string>{"B", "C"}));
    EXPECT_FALSE(a->DeleteSubKey("C"));
    EXPECT_TRUE(a->DeleteSubKey("b"));
    EXPECT_FALSE(key->WriteValue("x", text("y")));
    EXPECT_FALSE(OpenRegistryKey(RegistryRoot::CurrentUser, "A\\B", false));
}

// Three processes change the same root at once; the lock makes every change survive.
TEST_F(EmulatedRegistry, ConcurrentWritersLoseNothing)
{
    constexpr int kWriters = 3;
    constexpr int kValues = 30;
    ASSERT_TRUE(OpenRegistryKey(RegistryRoot::CurrentUser, "Shared", true));
    std::vector<pid_t> children;
    for (int writer = 1; writer < kWriters; ++writer) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            bool ok = true;
            const auto key = OpenRegistryKey(RegistryRoot::CurrentUser, "Shared", false);
            for (int i = 0; i < kValues && key; ++i)
                ok = key->WriteValue(std::to_string(writer) + "-" + std::to_string(i), text("x")) && ok;
            ::_exit(key && ok ? 0 : 1);
        }
        children.push_back(child);
    }
    const auto key = OpenRegistryKey(RegistryRoot::CurrentUser, "Shared", false);
    for (int i = 0; i < kValues; ++i)
        EXPECT_TRUE(key->WriteValue("0-" + std::to_string(i), text("x")));
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int writer = 0; writer < kWriters; ++writer)
        for (int i = 0; i < kValues; ++i)
            EXPECT_TRUE(key->ReadValue(std::to_string(writer) + "-" + std::to_string(i)))
                << writer << "-" << i;
}
