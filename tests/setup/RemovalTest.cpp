/*
 * Runs a first setup and then starts the program again with "/un", checking what removal takes
 * away and what it keeps: the extension key, settings and uninstall keys and both shortcuts go,
 * while the collection class, the autostart file and files that were there before setup stay. Each
 * test starts the program through the fixture's start, answers the setup window through
 * onSetupWindow and the final message through questions, then inspects the registry and the
 * private home folder. Removal needs the exact argument together with a settings key left by an
 * earlier run; otherwise nothing is removed.
 */
#include "setup/SetupFixture.h"

#include "platform/FileSystem.h"
#include "platform/Registry.h"
#include "settings/SettingsKey.h"
#include "settings/SettingsStore.h"
#include "settings/TovTools.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace {

bool classesKeyExists(const std::string& key)
{
    // Opened without writing, so the check itself cannot create the key.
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
        // The handler is registered before start, and shown reports afterwards whether the setup
        // window appeared.
        const auto shown = onSetupWindow([](TForm3& setup) { pressOk(setup, true, true, true); });
        // A start that completes setup returns no exit code, while removal starts return 0.
        ASSERT_EQ(start(), std::nullopt);
        ASSERT_TRUE(*shown);
        // Written directly here, so the removal checks can show that the autostart file is left in
        // place.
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
    // Only the "Uninstall" text is replaced; the caption check below expects these bytes to come
    // out as that word.
    for (auto& [key, text] : language)
        if (key == "Uninstall")
            text = "\xD3\xE4\xE0\xEB\xE5\xED\xE8\xE5";
    writeLanguage("English.lng", language);
    installEverything();
    // Removal happens though the final message is answered Cancel, so the answer does not undo it.
    questions.answerMessage(MessageAnswer::Cancel);
    const auto shown = onSetupWindow([](TForm3& setup) { pressExit(setup); });
    // The argument after "/un" is ignored; removal returns 0 without showing setup.
    EXPECT_EQ(start({"/un", "ignored"}), 0);

    EXPECT_FALSE(classesKeyExists(".plv"));
    EXPECT_FALSE(UserKeyExists(SettingsKey)) << "and not written again at the end";
    EXPECT_FALSE(machineKeyExists(UninstallKey));
    EXPECT_FALSE(exists(desktopShortcut()));
    EXPECT_FALSE(exists(menuShortcut()));
    // The association class stays even though the extension key pointing to it is gone.
    EXPECT_TRUE(classesKeyExists("linkcollection\\shell\\open\\command"));
    EXPECT_TRUE(exists(platform::desktop::AutostartFile()));
    // The file may be absent; this fails only if it exists and still names the collection type.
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
    // Destroying the windows after removal must not write the settings key back.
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
    // "/UN" and "-un" differ from "/un" in case or sign and remove nothing even with the settings
    // key present; "/un" without the settings key shows setup instead of removing.
    for (const Case& c : {Case{"/UN", true, false}, Case{"-un", true, false}, Case{"/un", false, true}}) {
        SCOPED_TRACE(c.argument);
        // Each case starts without both keys, since an earlier case leaves them behind.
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
        // Runs events queued by this start before the next case starts again.
        QApplication::processEvents();
    }
}

TEST_F(RemovalTest, RunTwiceTheSecondShowsSetup)
{
    installEverything();
    questions.answerMessage(MessageAnswer::Ok);
    // The first removal deletes the settings key, so the second "/un" shows setup instead, and
    // still returns 0.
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
        // Clears what the previous pass left, so each pass compares against its own starting tree.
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
        // Setup does change the tree, so matching it after removal shows that removal undid each
        // change.
        EXPECT_NE(homeTree(), before);

        questions.answerMessage(MessageAnswer::Ok);
        EXPECT_EQ(start({"/un"}), 0);
        // Removal deletes even the folders setup created in a fresh home, but keeps folders that
        // were there before.
        EXPECT_EQ(homeTree(), before);
        if (lived) {
            // The user's own defaults survive byte for byte.
            EXPECT_EQ(testing_support::ReadFile((home() / "config/mimeapps.list").string()), mimeApps);
        }
        EXPECT_TRUE(classesKeyExists("linkcollection\\shell\\open\\command")) << "the class stays";
        windows.reset();
        QApplication::processEvents();
    }
}

TEST_F(RemovalTest, WhereThePackagesMenuEntryIsSetupAddsNoSecondAndRemovalLeavesItAlone)
{
    testing_support::TempDir system;
    std::filesystem::create_directories(system.path() / "applications");
    const std::string packageEntry = (system.path() / "applications/pelvor.desktop").string();
    const std::string entryText = "[Desktop Entry]\nType=Application\nName=Кламбир\nExec=pelvor %f\n";
    testing_support::WriteFile(packageEntry, entryText);
    // With the system applications folder holding an entry for the program, setup shows the menu
    // box ticked, disabled and relabelled, and adds no entry of its own.
    const testing_support::ScopedEnvironment dataDirs("XDG_DATA_DIRS", system.path());

    const auto shown = onSetupWindow([](TForm3& setup) {
        EXPECT_TRUE(setup.cbInsQuick->isChecked());
        EXPECT_FALSE(setup.cbInsQuick->isEnabled());
        EXPECT_EQ(setup.cbInsQuick->text(), QStringLiteral("MenuShortcutOfPackage (en)"));
        setup.cbInsShortCut->setChecked(true);
        setup.bInsOk->click();
    });
    ASSERT_EQ(start(), std::nullopt);
    ASSERT_TRUE(*shown);
    EXPECT_TRUE(exists(desktopShortcut()));
    EXPECT_FALSE(exists(menuShortcut())) << "no second entry in the menu";

    questions.answerMessage(MessageAnswer::Ok);
    EXPECT_EQ(start({"/un"}), 0);
    EXPECT_FALSE(exists(desktopShortcut()));
    // Removal leaves the package's entry unchanged.
    EXPECT_EQ(testing_support::ReadFile(packageEntry), entryText);
}

TEST_F(RemovalTest, RemovalLeavesTheFilesAsTheyWereButTheClassKey)
{
    // A MIME database there before setup, built from another program's package of text types
    // alone: setup adds the first type of the "application" media, and a folder for it.
    const std::filesystem::path mime = home() / "data/mime";
    std::filesystem::create_directories(mime / "packages");
    testing_support::WriteFile(
        (mime / "packages/other.xml").string(),
        "<?xml version=\"1.0\"?>\n<mime-info "
        "xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
        "<mime-type type=\"text/x-other\"><comment>Other</comment><glob pattern=\"*.other\"/></mime-type>\n"
        "</mime-info>\n");
    // Builds the database from the one package so the "before" tree holds its generated files;
    // this needs the update-mime-database tool and fails the test if it exits nonzero.
    ASSERT_EQ(std::system(("update-mime-database '" + mime.string() + "' >/dev/null 2>&1").c_str()), 0);
    const std::filesystem::path registry = std::getenv("PELVOR_REGISTRY");
    // File names in the registry's folder, sorted; empty if the folder does not exist.
    const auto files = [&registry] {
        std::vector<std::string> names;
        if (std::filesystem::exists(registry))
            for (const auto& entry : std::filesystem::directory_iterator(registry))
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> before = homeTree();
    // The registry holds no file before setup, so any file after removal comes from setup.
    ASSERT_TRUE(files().empty());

    const auto shown = onSetupWindow([](TForm3& setup) { pressOk(setup, true, true, true); });
    ASSERT_EQ(start(), std::nullopt);
    ASSERT_TRUE(*shown);
    // Setup added the "application" media folder, which removal must take away again.
    ASSERT_TRUE(std::filesystem::exists(mime / "application"));
    questions.answerMessage(MessageAnswer::Ok);
    EXPECT_EQ(start({"/un"}), 0);
    windows.reset();

    EXPECT_EQ(homeTree(), before);
    // Of the registry only the class stays, in the one root that holds it.
    EXPECT_EQ(files(), std::vector<std::string>{"HKEY_CLASSES_ROOT.reg"});
    EXPECT_TRUE(classesKeyExists("linkcollection\\shell\\open\\command"));
    const std::string classes = testing_support::ReadFile((registry / "HKEY_CLASSES_ROOT.reg").string());
    // The class file keeps no trace of the extension key.
    EXPECT_EQ(classes.find(".plv"), std::string::npos) << classes;
    // What the program writes next finds its store as before.
    CreateUserKey(SettingsKey);
    EXPECT_TRUE(UserKeyExists(SettingsKey));
}
