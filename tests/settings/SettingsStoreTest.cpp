// The settings key read and written without the options panel, on a registry of its own.
#include "settings/SettingsStore.h"
#include "platform/Registry.h"
#include "settings/SettingsKey.h"
#include "settings/TovTools.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <tuple>

using platform::OpenRegistryKey;
using platform::RegistryRoot;
using platform::RegistryType;
using platform::RegistryValue;

namespace {

class SettingsStore : public testing::Test
{
protected:
    testing_support::TempDir m_registry;
    testing_support::ScopedEnvironment m_folder{"PELVOR_REGISTRY", m_registry.path().c_str()};

    static void put(const std::string& name, const RegistryValue& value)
    {
        const auto key = OpenRegistryKey(RegistryRoot::CurrentUser, SettingsKey, true);
        ASSERT_TRUE(key && key->WriteValue(name, value));
    }
    static RegistryValue dword(unsigned char low)
    {
        return {RegistryType::DWord, std::string{char(low), 0, 0, 0}};
    }
    static RegistryValue text(const std::string& data) { return {RegistryType::String, data + '\0'}; }
};

struct SplitCase
{
    const char* mask;
    std::vector<std::string> masks;
};

class SplitFileMasksTest : public testing::TestWithParam<SplitCase>
{
};

} // namespace

TEST_P(SplitFileMasksTest, KeepsEveryEntryAsTyped)
{
    EXPECT_EQ(SplitFileMasks(GetParam().mask), GetParam().masks);
}

INSTANTIATE_TEST_SUITE_P(
    Masks, SplitFileMasksTest,
    testing::Values(SplitCase{"", {}}, SplitCase{"*.htm", {"*.htm"}},
                    SplitCase{"*.html;*.htm;*.asp;*.php3", {"*.html", "*.htm", "*.asp", "*.php3"}},
                    SplitCase{"*.a;", {"*.a", ""}}, SplitCase{";", {"", ""}}, SplitCase{";*.a", {"", "*.a"}},
                    SplitCase{"*.a;;*.b", {"*.a", "", "*.b"}}, SplitCase{" *.a ; *.b", {" *.a ", " *.b"}}));

TEST_F(SettingsStore, ReadsOnlyTheValuesThatExist)
{
    CreateUserKey(SettingsKey);
    put("RunMinimize", dword(1));
    put("ClipboardHookHTTP", dword(0));
    put("AutoRun", dword(2));
    const StoredSettings stored = ReadStoredSettings();
    EXPECT_EQ(stored.flag(SettingsFlag::RunMinimize), true);
    EXPECT_EQ(stored.flag(SettingsFlag::ClipboardHookHTTP), false);
    EXPECT_EQ(stored.flag(SettingsFlag::AutoRun), true) << "any number but 0 is set";
    EXPECT_FALSE(stored.flag(SettingsFlag::ClipboardHook).has_value());
    EXPECT_FALSE(stored.mask.has_value());
    EXPECT_TRUE(stored.failures.empty());
}

TEST_F(SettingsStore, MaskFollowsOnlyTheFilesFlag)
{
    CreateUserKey(SettingsKey);
    put(SettingsMaskName, text("*.txt"));
    EXPECT_FALSE(ReadStoredSettings().mask.has_value()) << "a mask without the files flag is passed over";

    DeleteUserKey(SettingsKey);
    CreateUserKey(SettingsKey);
    put("ClipboardHookFiles", dword(1));
    EXPECT_EQ(ReadStoredSettings().mask, std::string()) << "a missing mask reads as the empty text";
}

TEST_F(SettingsStore, ValueOfTheWrongTypeIsLeftOutWithItsFailure)
{
    CreateUserKey(SettingsKey);
    put("ClipboardHookFTP", text("yes"));
    put("ClipboardHookFiles", dword(1));
    put(SettingsMaskName, dword(1));
    put("RunMinimize", dword(1));
    const StoredSettings stored = ReadStoredSettings();
    EXPECT_FALSE(stored.flag(SettingsFlag::ClipboardHookFTP).has_value());
    EXPECT_FALSE(stored.mask.has_value());
    EXPECT_EQ(stored.flag(SettingsFlag::RunMinimize), true) << "the other values still load";
    EXPECT_EQ(stored.flag(SettingsFlag::ClipboardHookFiles), true);
    EXPECT_EQ(stored.failures, (std::vector<std::string>{"Invalid data type for 'ClipboardHookFTP'",
                                                         "Invalid data type for 'ClipboardHookFilesMask'"}));
}

TEST_F(SettingsStore, TextOfTheWrongTypeReadsAsEmptyWithItsFailure)
{
    CreateUserKey(SettingsKey);
    put("LastFile", dword(1));
    put("Language", text("English.lng"));
    std::vector<std::string> failures;
    EXPECT_EQ(ReadStoredText("LastFile", failures), "");
    EXPECT_EQ(ReadStoredText("Language", failures), "English.lng");
    EXPECT_EQ(ReadStoredText("Missing", failures), "");
    EXPECT_EQ(failures, (std::vector<std::string>{"Invalid data type for 'LastFile'"}));
}

TEST_F(SettingsStore, WriteCreatesTheKeyAndWritesEveryValueInOrder)
{
    ASSERT_FALSE(UserKeyExists(SettingsKey));
    SettingsToSave settings;
    settings.flags[static_cast<std::size_t>(SettingsFlag::AutoRun)] = true;
    settings.flags[static_cast<std::size_t>(SettingsFlag::ClipboardHookFiles)] = true;
    settings.mask = "";
    settings.language = "English.lng";
    WriteSettings(settings);
    ASSERT_TRUE(UserKeyExists(SettingsKey));
    // The hive file keeps the values in the order in which they were first written.
    const std::string hive = testing_support::ReadFile(m_registry.file("HKEY_CURRENT_USER.reg"));
    std::size_t last = 0;
    for (const char* name : {"RunMinimize", "AutoRun", "OpenLastFile", "ClipboardHook\"", "ClipboardHookHTTP",
                             "ClipboardHookFTP", "ClipboardHookMailTo", "ClipboardHookFiles\"",
                             "ClipboardHookFilesMask", "Language", "LastFile"}) {
        const std::size_t at = hive.find('"' + std::string(name));
        ASSERT_NE(at, std::string::npos) << name;
        EXPECT_GT(at, last) << name;
        last = at;
    }
    EXPECT_TRUE(ReadUserFlag(SettingsKey, "AutoRun"));
    EXPECT_FALSE(ReadUserFlag(SettingsKey, "RunMinimize"));
    EXPECT_EQ(ReadUserString(SettingsKey, "Language"), "English.lng");
    EXPECT_TRUE(UserValueExists(SettingsKey, "LastFile")) << "an empty name is written as the empty text";
}

TEST_F(SettingsStore, FlagStoredAsTwoIsWrittenBackAsOne)
{
    CreateUserKey(SettingsKey);
    put("RunMinimize", dword(2));
    SettingsToSave settings;
    settings.flags[static_cast<std::size_t>(SettingsFlag::RunMinimize)] =
        *ReadStoredSettings().flag(SettingsFlag::RunMinimize);
    WriteSettings(settings);
    const auto key = OpenRegistryKey(RegistryRoot::CurrentUser, SettingsKey, false);
    EXPECT_EQ(key->ReadValue("RunMinimize")->data, std::string("\1\0\0\0", 4));
}

TEST_F(SettingsStore, AutoRunEntryQuotesTheProgramFile)
{
    SetAutoRunEntry(true, "/opt/pelvor dir/pelvor");
    const auto key = OpenRegistryKey(RegistryRoot::LocalMachine, AutoRunKey, false);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->ReadValue("Pelvor")->data, std::string("\"/opt/pelvor dir/pelvor\"\0", 25));
    SetAutoRunEntry(false, "/opt/pelvor dir/pelvor");
    EXPECT_FALSE(OpenRegistryKey(RegistryRoot::LocalMachine, AutoRunKey, false)->ReadValue("Pelvor"));
    SetAutoRunEntry(false, "/opt/pelvor dir/pelvor");
}

TEST_F(SettingsStore, WindowPlacementIsReadBackOnlyWhenWhole)
{
    EXPECT_EQ(ReadWindowPlacement(), std::nullopt) << "no settings key";
    put("ClipboardHook", dword(1));
    EXPECT_EQ(ReadWindowPlacement(), std::nullopt) << "settings of an older version";

    const TWindowPlacement written{-1200, 40, 900, 500, true, 320};
    WriteWindowPlacement(written);
    const std::optional<TWindowPlacement> read = ReadWindowPlacement();
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(std::tie(read->left, read->top, read->width, read->height, read->maximized, read->splitter),
              std::tie(written.left, written.top, written.width, written.height, written.maximized,
                       written.splitter));

    // Each value spoils the place when it is missing, of another type or gives no window.
    for (const char* name : {WindowLeftName, WindowTopName, WindowWidthName, WindowHeightName,
                             WindowMaximizedName, SplitterPositionName}) {
        SCOPED_TRACE(name);
        WriteWindowPlacement(written);
        put(name, text("1"));
        EXPECT_EQ(ReadWindowPlacement(), std::nullopt);
        DeleteUserKey(SettingsKey);
        WriteWindowPlacement(written);
        ASSERT_TRUE(ReadWindowPlacement().has_value());
    }
    WriteWindowPlacement({0, 0, 0, 500, false, 0});
    EXPECT_EQ(ReadWindowPlacement(), std::nullopt) << "a window of no width";
}
