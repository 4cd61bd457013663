#include "setup/SetupFixture.h"

#include "platform/FileSystem.h"
#include "platform/Registry.h"
#include "settings/SettingsKey.h"
#include "settings/SettingsStore.h"
#include "settings/TovTools.h"

namespace {

bool classesKeyExists(const std::string& key)
{
    return platform::OpenRegistryKey(platform::RegistryRoot::ClassesRoot, key, false) != nullptr;
}

bool machineKeyExists(const std::string& key)
{
    return platform::OpenRegistryKey(platform::RegistryRoot::LocalMachine, key, false) != nullptr;
}

class RemovalTest : public SetupFixture
{
protected:
    // A first start through setup with all three boxes ticked, and the autorun option on.
    void installEverything()
    {
        const auto shown = onSetupWindow([](TForm3& setup) { pressOk(setup, true, true, true); });
        ASSERT_EQ(start(), std::nullopt);
        ASSERT_TRUE(*shown);
        WriteUserFlag(SettingsKey, "AutoRun", true);
        SetAutoRunEntry(true, platform::ExecutablePath());
        ASSERT_TRUE(exists(desktopShortcut()));
        ASSERT_TRUE(exists(menuShortcut()));
        ASSERT_TRUE(exists(platform::desktop::AutostartFile()));
    }
};

} // namespace

TEST_F(RemovalTest, UnRemovesWhatSetupInstalledAndLeavesClassAndAutorun)
{
    // "Удаление" in Windows-1251, as the shipped Russian file has it.
    Entries language = languageEntries("en");
    for (auto& [key, text] : language)
        if (key == "Uninstall")
            text = "\xD3\xE4\xE0\xEB\xE5\xED\xE8\xE5";
    writeLanguage("English.lng", language);
    installEverything();
    questions.answerMessage(MessageAnswer::Cancel);
    const auto shown = onSetupWindow([](TForm3& setup) { pressExit(setup); });
    EXPECT_EQ(start({"/un", "ignored"}), 0);

    EXPECT_FALSE(classesKeyExists(".plv"));
    EXPECT_FALSE(UserKeyExists(SettingsKey)) << "and not written again at the end";
    EXPECT_FALSE(machineKeyExists(UninstallKey));
    EXPECT_FALSE(exists(desktopShortcut()));
    EXPECT_FALSE(exists(menuShortcut()));
    EXPECT_TRUE(classesKeyExists("linkcollection\\shell\\open\\command"));
    EXPECT_TRUE(exists(platform::desktop::AutostartFile()));
    EXPECT_FALSE(exists(platform::desktop::MimeAppsFile()) &&
                 testing_support::ReadFile(platform::desktop::MimeAppsFile()).find("pelvor-linkcollection") !=
                     std::string::npos)
        << "the collection type no longer opens with the program";

    ASSERT_EQ(questions.asked.size(), 1u);
    EXPECT_EQ(questions.asked[0].caption, "Кламбир v1.4 - Удаление");
    EXPECT_EQ(questions.asked[0].text, "UninstallComplete (en)");
    EXPECT_EQ(questions.asked[0].buttons, MessageButtons::OkCancel);
    EXPECT_EQ(questions.asked[0].icon, MessageIcon::None);
    EXPECT_FALSE(Form1->isVisible());
    EXPECT_FALSE(*shown) << "no setup window on the removal road";
    windows.reset();
    EXPECT_FALSE(UserKeyExists(SettingsKey)) << "closing the windows writes no settings";
}

TEST_F(RemovalTest, OnlyTheExactArgumentWithTheSettingsKeyRemoves)
{
    struct Case
    {
        const char* argument;
        bool settingsKey;
        bool setupShown;
    };
    for (const Case& c : {Case{"/UN", true, false}, Case{"-un", true, false}, Case{"/un", false, true}}) {
        SCOPED_TRACE(c.argument);
        DeleteUserKey(SettingsKey);
        DeleteMachineKey(UninstallKey);
        if (c.settingsKey)
            installEverything();
        else
            WriteMachineString(UninstallKey, "DisplayName", "kept");
        const auto shown = onSetupWindow([](TForm3& setup) { pressExit(setup); });
        start({c.argument});
        EXPECT_EQ(*shown, c.setupShown);
        EXPECT_TRUE(machineKeyExists(UninstallKey)) << "nothing removed";
        EXPECT_EQ(UserKeyExists(SettingsKey), c.settingsKey);
        EXPECT_TRUE(questions.asked.empty());
        QApplication::processEvents();
    }
}

TEST_F(RemovalTest, RunTwiceTheSecondShowsSetup)
{
    installEverything();
    questions.answerMessage(MessageAnswer::Ok);
    EXPECT_EQ(start({"/un"}), 0);
    const auto shown = onSetupWindow([](TForm3& setup) { pressExit(setup); });
    EXPECT_EQ(start({"/un"}), 0);
    EXPECT_TRUE(*shown);
}

TEST_F(RemovalTest, SetupThenRemovalLeavesTheDesktopsFilesAsTheyWere)
{
    // A fresh account with nothing of the desktop's yet, and one whose desktop folder and list of
    // default applications were there before, with the user's own defaults in it.
    for (const bool lived : {false, true}) {
        SCOPED_TRACE(lived ? "lived-in home" : "fresh home");
        std::filesystem::remove_all(home() / "config");
        std::filesystem::remove_all(home() / "data");
        std::filesystem::remove_all(home() / "Desktop");
        const std::string mimeApps = "[Default Applications]\ntext/html=firefox.desktop;\n";
        if (lived) {
            std::filesystem::create_directories(home() / "Desktop");
            std::filesystem::create_directories(home() / "config");
            testing_support::WriteFile((home() / "config/mimeapps.list").string(), mimeApps);
        }
        const std::vector<std::string> before = homeTree();

        const auto shown = onSetupWindow([](TForm3& setup) { pressOk(setup, true, true, true); });
        ASSERT_EQ(start(), std::nullopt);
        ASSERT_TRUE(*shown);
        EXPECT_TRUE(exists(desktopShortcut()));
        EXPECT_TRUE(exists(platform::desktop::MimePackageFile()));
        EXPECT_NE(homeTree(), before);

        questions.answerMessage(MessageAnswer::Ok);
        EXPECT_EQ(start({"/un"}), 0);
        EXPECT_EQ(homeTree(), before);
        if (lived) {
            EXPECT_EQ(testing_support::ReadFile((home() / "config/mimeapps.list").string()), mimeApps);
        }
        EXPECT_TRUE(classesKeyExists("linkcollection\\shell\\open\\command")) << "the class stays";
        windows.reset();
        QApplication::processEvents();
    }
}
