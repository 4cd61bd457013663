/*
 * Tests the emulated registry, which keeps each root in its own ".reg" text file inside the folder
 * named by PELVOR_REGISTRY, or else XDG_CONFIG_HOME/pelvor, or else HOME/.config/pelvor. The
 * fixture points PELVOR_REGISTRY at a fresh temporary folder, so every test starts with no hive
 * files, and hiveFile names the file a root lands in. The tests cover how the folder is chosen,
 * round trips of every value type, refusal to touch a damaged or read-only file, parse caching
 * counted through RegistryHive::Parses, handles to deleted keys, and forked processes writing at
 * once.
 */
#include "platform/linux/EmulatedRegistry.h"
#include "platform/Errors.h"
#include "platform/Registry.h"
#include "platform/RegistryHive.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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
    // The file name is the root's name plus ".reg", for example "HKEY_CURRENT_USER.reg" for the
    // default root.
    std::string hiveFile(RegistryRoot root = RegistryRoot::CurrentUser) const
    {
        return m_dir.file(std::string(platform::RegistryRootName(root)) + ".reg");
    }

    // Counts every entry in the folder, so leftover temporary or extra files show up as a higher
    // count.
    std::size_t filesInFolder() const
    {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(m_dir.path()), {}));
    }

    TempDir m_dir;
    // Declared after m_dir because members initialise in declaration order, and this value needs
    // m_dir's path.
    ScopedEnvironment m_folder{"PELVOR_REGISTRY", m_dir.path().c_str()};
};

// Registry string data carries its terminating NUL, so expected values built here compare equal to
// what ReadValue returns.
RegistryValue text(const std::string& s)
{
    return {RegistryType::String, s + '\0'};
}

} // namespace

TEST(EmulatedRegistryFolder, FollowsTheEnvironment)
{
    // A fixed HOME makes the last fallback path predictable: "/home/u/.config/pelvor".
    const ScopedEnvironment home("HOME", "/home/u");
    {
        const ScopedEnvironment folder("PELVOR_REGISTRY", "/r");
        EXPECT_EQ(platform::RegistryFile(RegistryRoot::ClassesRoot), "/r/HKEY_CLASSES_ROOT.reg");
    }
    // With PELVOR_REGISTRY unset, XDG_CONFIG_HOME decides the folder, with "pelvor" appended.
    const ScopedEnvironment noFolder("PELVOR_REGISTRY", nullptr);
    {
        const ScopedEnvironment config("XDG_CONFIG_HOME", "/c");
        EXPECT_EQ(platform::RegistryFile(RegistryRoot::LocalMachine), "/c/pelvor/HKEY_LOCAL_MACHINE.reg");
    }
    // An empty or relative base folder is ignored, as the base-directory rules say: a relative
    // one would name a folder inside the program folder, where start-up runs.
    for (const char* config : {"", "relative/config", "./.config"}) {
        // Each of these values, whether empty or relative, falls through to HOME/.config.
        const ScopedEnvironment ignored("XDG_CONFIG_HOME", config);
        EXPECT_EQ(platform::RegistryFile(RegistryRoot::CurrentUser),
                  "/home/u/.config/pelvor/HKEY_CURRENT_USER.reg")
            << config;
    }
}

TEST_F(EmulatedRegistry, KeepsEachRootInItsOwnFileAndEveryTypeUnchanged)
{
    // The ExpandString is built with an explicit length of 7 so its NUL stays in. The DWord holds
    // 2 in little-endian order, and the Binary bytes (NUL, 0xff, newline) test that the file's
    // escaping survives.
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
        // The key and value names are reopened in other letter cases, so lookups must ignore case.
        const auto key = OpenRegistryKey(root, "software\\TEST", false);
        ASSERT_TRUE(key);
        for (std::size_t i = 0; i < values.size(); ++i)
            EXPECT_EQ(key->ReadValue("V" + std::to_string(i)), values[i]);
    }
    // Six entries means the three hives plus one lock file each.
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
        // Opening for writing must throw rather than drop the bad line and save the file.
        OpenRegistryKey(RegistryRoot::CurrentUser, "Software", true);
        FAIL() << "no error";
    } catch (const ERegistryError& error) {
        EXPECT_EQ(std::string(error.what()), expected);
    }
    EXPECT_THROW(OpenRegistryKey(RegistryRoot::CurrentUser, "Software\\New", true), ERegistryError);
    // After both throwing opens, the damaged file is still byte for byte as written.
    EXPECT_EQ(ReadFile(hiveFile()), damaged);
    // The other roots are not affected.
    EXPECT_TRUE(OpenRegistryKey(RegistryRoot::LocalMachine, "Software", true));
}

// Reads between changes take the parse of the file as it was last seen; each change of the
// file, by this program or by anyone else, is seen at the next read.
TEST_F(EmulatedRegistry, ParsesEachStateOfTheFileOnce)
{
    {
        const auto key = OpenRegistryKey(RegistryRoot::CurrentUser, "Software\\Test", true);
        ASSERT_TRUE(key);
        ASSERT_TRUE(key->WriteValue("a", text("1")));
    }
    // Parses is a running counter, so only the difference from this point is checked.
    const std::uint64_t before = platform::RegistryHive::Parses();
    const auto key = OpenRegistryKey(RegistryRoot::CurrentUser, "Software\\Test", false);
    ASSERT_TRUE(key);
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(key->ReadValue("a"), text("1"));
    // Twenty reads of an unchanged file cost a single parse.
    EXPECT_EQ(platform::RegistryHive::Parses() - before, 1u);

    // Written by this program.
    ASSERT_TRUE(key->WriteValue("a", text("2")));
    EXPECT_EQ(key->ReadValue("a"), text("2"));
    // Edited in place by hand, at once: same size, and within the clock step of the last read.
    std::string content = ReadFile(hiveFile());
    // Replacing "2" with "3" keeps the file's size, so only a content check can notice the change.
    content.replace(content.find("\"2\""), 3, "\"3\"");
    {
        // Opening with in|out writes over the bytes without truncating the file.
        std::ofstream edit(hiveFile(), std::ios::in | std::ios::out | std::ios::binary);
        edit << content;
    }
    EXPECT_EQ(key->ReadValue("a"), text("3"));
    // Replaced by another file.
    WriteFile(hiveFile() + ".new", "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Test]\n\"a\"=\"4\"\n");
    // The rename puts a different file at the same path.
    std::filesystem::rename(hiveFile() + ".new", hiveFile());
    EXPECT_EQ(key->ReadValue("a"), text("4"));
    // Gone.
    std::filesystem::remove(hiveFile());
    // A hive file that has vanished reads as a missing value, not as an error.
    EXPECT_EQ(key->ReadValue("a"), std::nullopt);
}

TEST_F(EmulatedRegistry, HiveThatIsNoRegularFileIsAnError)
{
    // A FIFO at the hive's path must be rejected with an error instead of being opened and read.
    ASSERT_EQ(::mkfifo(hiveFile().c_str(), 0600), 0);
    try {
        OpenRegistryKey(RegistryRoot::CurrentUser, "Software", false);
        FAIL() << "no error";
    } catch (const ERegistryError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot read the registry file " + hiveFile() + ": it is not a regular file");
    }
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
    // The key is opened read-only and in lower case; reading still works after the chmod.
    const auto key = OpenRegistryKey(RegistryRoot::LocalMachine, "software\\run", false);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->ReadValue("pelvor"), text("/bin/pelvor"));
    EXPECT_FALSE(key->WriteValue("Pelvor", text("/other")));
    EXPECT_FALSE(key->DeleteValue("Pelvor"));
    // Creating a key counts as a change, so on the read-only file it yields no key.
    EXPECT_FALSE(OpenRegistryKey(RegistryRoot::LocalMachine, "SOFTWARE\\New", true));
    const auto root = OpenRegistryKey(RegistryRoot::LocalMachine, "SOFTWARE", false);
    // Deleting a subkey is refused too, and the final check shows the file unchanged.
    EXPECT_FALSE(root->DeleteSubKey("Run"));
    EXPECT_EQ(ReadFile(hiveFile(RegistryRoot::LocalMachine)), before);
}

TEST_F(EmulatedRegistry, KeyDeletedSinceOpeningTakesNoValuesAndKeysWithSubkeysStay)
{
    // This handle stays open while its key is deleted below.
    const auto key = OpenRegistryKey(RegistryRoot::CurrentUser, "A\\B", true);
    ASSERT_TRUE(key);
    ASSERT_TRUE(OpenRegistryKey(RegistryRoot::CurrentUser, "A\\C\\D", true));
    const auto a = OpenRegistryKey(RegistryRoot::CurrentUser, "A", false);
    // Subkey names come back as first written, in the order B, C.
    EXPECT_EQ(a->SubKeyNames(), (std::vector<std::string>{"B", "C"}));
    // C is refused because it still has the subkey D; B is deleted by its lower-case name.
    EXPECT_FALSE(a->DeleteSubKey("C"));
    EXPECT_TRUE(a->DeleteSubKey("b"));
    // The handle opened before the deletion now refuses to write.
    EXPECT_FALSE(key->WriteValue("x", text("y")));
    EXPECT_FALSE(OpenRegistryKey(RegistryRoot::CurrentUser, "A\\B", false));
}

// Three processes change the same root at once; the lock makes every change survive.
TEST_F(EmulatedRegistry, ConcurrentWritersLoseNothing)
{
    // Writer 0 is this process; the loop below forks writers 1 and 2.
    constexpr int kWriters = 3;
    constexpr int kValues = 30;
    ASSERT_TRUE(OpenRegistryKey(RegistryRoot::CurrentUser, "Shared", true));
    std::vector<pid_t> children;
    for (int writer = 1; writer < kWriters; ++writer) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // In the child, _exit skips destructors and gtest's exit handling, which belong to the
        // parent.
        if (child == 0) {
            bool ok = true;
            const auto key = OpenRegistryKey(RegistryRoot::CurrentUser, "Shared", false);
            // If the key failed to open, no writes run and the child exits with status 1.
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
        // Exit status 0 means every write in that child reported success.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // All 90 names must be present; a writer saving over another's unseen change would lose some.
    for (int writer = 0; writer < kWriters; ++writer)
        for (int i = 0; i < kValues; ++i)
            EXPECT_TRUE(key->ReadValue(std::to_string(writer) + "-" + std::to_string(i)))
                << writer << "-" << i;
}
