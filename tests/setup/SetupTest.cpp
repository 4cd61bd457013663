/*
 * Drives the first-run setup window with scripts queued through onSetupWindow and then runs the
 * program with start(). It checks what each way of leaving the window wrote: user settings, the
 * machine's uninstall key, class keys for the file type, desktop entries and shortcuts. The script
 * must be queued before start(), because the window runs modally inside start() and only the
 * queued timer can reach it then. Each test reads the returned flag afterwards to show the window
 * came at all. The helpers turn missing registry data into nullopt or "(none)", so every check
 * stays a plain string comparison.
 */
#include "setup/SetupFixture.h"

#include "controls/QtText.h"
#include "dialog/TForm2.h"
#include "main/DialogWindow.h"
#include "platform/FileSystem.h"
#include "platform/Registry.h"
#include "platform/linux/DesktopEntry.h"
#include "settings/SettingsKey.h"
#include "settings/SettingsStore.h"
#include "settings/TovTools.h"

#include <QTest>

#include <functional>
#include <optional>

#include <unistd.h>

using testing_support::ReadFile;

namespace {

// Reads the default value of a classes-root key. It gives nullopt when either the key or its
// default value is missing, so an association that was never written can be told apart from one
// whose text is empty.
std::optional<std::string> classesText(const std::string& key)
{
    const auto opened = platform::OpenRegistryKey(platform::RegistryRoot::ClassesRoot, key, false);
    if (!opened)
        return std::nullopt;
    const auto value = opened->ReadValue("");
    if (!value)
        return std::nullopt;
    std::string text = value->data;
    // Trailing NULs are dropped so that string data stored with its terminator compares equal to a
    // plain literal.
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    return text;
}

// Unlike classesText, a missing key and a missing value both give the text "(none)", so the tests
// compare strings and never test for absence separately.
std::string machineText(const std::string& key, const std::string& name)
{
    const auto opened = platform::OpenRegistryKey(platform::RegistryRoot::LocalMachine, key, false);
    const auto value = opened ? opened->ReadValue(name) : std::nullopt;
    std::string text = value ? value->data : std::string("(none)");
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    return text;
}

// The value of `key` in the desktop entry's text.
std::string entryValue(const std::string& text, const std::string& key)
{
    const auto value = platform::desktop::EntryValue(text, key);
    return value ? *value : std::string("(none)");
}

using SetupTest = SetupFixture;

} // namespace

// The captions are copied inside the script because the window is gone by the time start()
// returns.
TEST_F(SetupTest, WindowShowsTheTextsOfTheFirstLanguage)
{
    std::string title, exit, ok, boxes, language;
    QSize size;
    const auto shown = onSetupWindow([&](TForm3& setup) {
        title = fromQString(setup.windowTitle());
        exit = fromQString(setup.bInsExit->text());
        ok = fromQString(setup.bInsOk->text());
        boxes = fromQString(setup.cbInsShortCut->text() + u'|' + setup.cbInsQuick->text() + u'|' +
                            setup.cbInsType->text());
        language = fromQString(setup.cbLanguage->currentText());
        size = setup.size();
        // Setup is modal and comes before the main window, so Form1 must still be hidden while the
        // script runs.
        EXPECT_FALSE(Form1->isVisible()) << "the main window waits for setup";
        // No minimise or maximise box; a close box is Exit (below).
        EXPECT_FALSE(setup.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        // Esc does not leave the window.
        setup.reject();
        EXPECT_TRUE(setup.isVisible());
        // Without this press the window would still be visible after the action, and onSetupWindow
        // would record a failure and press Exit itself.
        pressExit(setup);
    });
    start();
    // ASSERT rather than EXPECT: if no window came, every captured string would be empty and the
    // comparisons below would only add noise.
    ASSERT_TRUE(*shown);
    EXPECT_EQ(title, "Кламбир v1.4 - Install (en)");
    EXPECT_EQ(exit, "&MFileExit (en)");
    EXPECT_EQ(ok, "Apply (en)");
    EXPECT_EQ(boxes,
              "CreateShortcutOnDesktop (en)|CreateShortcutInQuickLaunch (en)|AssociateWithPelvor (en)");
    EXPECT_EQ(language, "en");
    // The designed size is the least; the window grows as far as its captions need.
    EXPECT_GE(size.width(), 384);
    EXPECT_EQ(size.height(), 170);
}

TEST_F(SetupTest, OkWithNothingTickedWritesTheSettingsAndTheUninstallEntry)
{
    std::string program;
    const auto shown = onSetupWindow([&](TForm3& setup) {
        program = setup.ProgramPath;
        pressOk(setup);
    });
    // nullopt from start() goes with the program carrying on to its main window; the Exit tests
    // expect 0 instead.
    EXPECT_EQ(start(), std::nullopt);
    ASSERT_TRUE(*shown);
    EXPECT_EQ(program, platform::ExecutablePath());
    EXPECT_TRUE(ShowMainForm);
    EXPECT_TRUE(Form1->isVisible());
    EXPECT_TRUE(UserKeyExists(SettingsKey));
    EXPECT_EQ(ReadUserString(SettingsKey, "Language"), "English.lng");
    EXPECT_FALSE(ReadUserFlag(SettingsKey, "AutoRun"));
    EXPECT_EQ(machineText(UninstallKey, "DisplayName"), "Кламбир v1.4");
    // The uninstall command is the program path in double quotes followed by the /un switch.
    EXPECT_EQ(machineText(UninstallKey, "UninstallString"), '"' + program + "\" /un");
    // The type box was left unticked, so no class key for the extension may exist.
    EXPECT_EQ(classesText(".plv"), std::nullopt);
    EXPECT_EQ(homeFiles(), std::vector<std::string>{}) << "nothing ticked, nothing on the desktop";
}

// Ticking boxes and then pressing Exit must discard the ticks, so none of what they would install
// appears.
TEST_F(SetupTest, ExitWritesNothingAndTheNextStartShowsSetupAgain)
{
    auto shown = onSetupWindow([](TForm3& setup) {
        setup.cbInsShortCut->setChecked(true);
        setup.cbInsType->setChecked(true);
        pressExit(setup);
    });
    EXPECT_EQ(start(), 0);
    ASSERT_TRUE(*shown);
    EXPECT_FALSE(Form1->isVisible());
    EXPECT_FALSE(UserKeyExists(SettingsKey));
    EXPECT_EQ(machineText(UninstallKey, "DisplayName"), "(none)");
    EXPECT_EQ(classesText(".plv"), std::nullopt);
    EXPECT_EQ(homeFiles(), std::vector<std::string>{});

    // Reassigning the flag releases the first script, which has already run, and queues a new one
    // for the second start.
    shown = onSetupWindow([](TForm3& setup) { pressOk(setup); });
    EXPECT_EQ(start(), std::nullopt);
    // The second run shows setup again because Exit left no settings key behind.
    EXPECT_TRUE(*shown) << "the setup window came again";
    EXPECT_TRUE(UserKeyExists(SettingsKey));
}

TEST_F(SetupTest, CloseBoxIsExitAndEnterPressesTheFocusedButton)
{
    // Focus is set first so that the Return key goes to this button, the way Enter works on a
    // focused dialog button.
    const auto enterOn = [](QPushButton* button) {
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Return);
    };
    struct Way
    {
        const char* name;
        std::function<void(TForm3&)> leave;
        std::optional<int> result;
        bool installed;
    };
    // Each way pairs an action that leaves the window with what start() must return and whether
    // settings and the main window must then exist. Only Enter on OK installs.
    const Way ways[] = {
        {"close box", [](TForm3& setup) { setup.close(); }, 0, false},
        {"Enter on a box",
         [&](TForm3& setup) {
             setup.cbInsType->setFocus();
             QTest::keyClick(setup.cbInsType, Qt::Key_Return);
             EXPECT_TRUE(setup.isVisible()) << "Enter elsewhere leaves nothing";
             pressExit(setup);
         },
         0, false},
        {"Enter on Exit", [&](TForm3& setup) { enterOn(setup.bInsExit); }, 0, false},
        {"Enter on OK", [&](TForm3& setup) { enterOn(setup.bInsOk); }, std::nullopt, true},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // The lambda holds `way` by reference; this is sound because start() runs the script
        // within the same loop pass.
        const auto shown = onSetupWindow([&](TForm3& setup) {
            // The window is activated first so that focus changes and key clicks in the actions go
            // to it.
            setup.activateWindow();
            way.leave(setup);
        });
        EXPECT_EQ(start(), way.result);
        EXPECT_TRUE(*shown);
        EXPECT_EQ(UserKeyExists(SettingsKey), way.installed);
        EXPECT_EQ(Form1->isVisible(), way.installed);
    }
}

TEST_F(SetupTest, AllThreeTickedInstallAssociationLauncherAndMenuEntry)
{
    std::string program;
    const auto shown = onSetupWindow([&](TForm3& setup) {
        program = setup.ProgramPath;
        // The three flags tick all three boxes before OK, so each installer below has something to
        // check.
        pressOk(setup, true, true, true);
    });
    start();
    ASSERT_TRUE(*shown);
    EXPECT_EQ(classesText(".plv"), "linkcollection");
    EXPECT_EQ(classesText("linkcollection"), "Коллекция ссылок");
    // The icon is the program path followed by ", 1" as the icon index.
    EXPECT_EQ(classesText("linkcollection\\DefaultIcon"), program + ", 1");
    EXPECT_EQ(classesText("linkcollection\\shell\\open\\command"), '"' + program + "\" \"%1\"");

    // The desktop's side: the MIME type, the entry that opens it, the default application.
    namespace desktop = platform::desktop;
    EXPECT_NE(ReadFile(desktop::MimePackageFile()).find("*.plv"), std::string::npos);
    const std::string handler = ReadFile(desktop::HandlerEntryFile());
    // SplitExecValue turns the Exec line back into arguments, so the check tests the quoting as
    // the desktop would read it: the program, then the %f file placeholder.
    EXPECT_EQ(desktop::SplitExecValue(entryValue(handler, "Exec")),
              (std::vector<std::string>{program, "%f"}));
    EXPECT_NE(entryValue(handler, "MimeType").find(desktop::kCollectionMimeType), std::string::npos);
    EXPECT_NE(ReadFile(desktop::MimeAppsFile())
                  .find(std::string(desktop::kCollectionMimeType) + "=pelvor-linkcollection.desktop"),
              std::string::npos);

    for (const std::string& link : {desktopShortcut(), menuShortcut()}) {
        SCOPED_TRACE(link);
        ASSERT_TRUE(exists(link));
        const std::string text = ReadFile(link);
        EXPECT_EQ(desktop::SplitExecValue(entryValue(text, "Exec")), std::vector<std::string>{program});
        EXPECT_EQ(entryValue(text, "Name"), "Кламбир");
        EXPECT_EQ(entryValue(text, "Comment"), "Кламбир v1.4");
        // The launcher files must carry the owner's execute bit.
        EXPECT_NE(std::filesystem::status(link).permissions() & std::filesystem::perms::owner_exec,
                  std::filesystem::perms::none);
    }
}

TEST_F(SetupTest, ProgramPathWithBlanksAndQuotesStaysOneArgument)
{
    // The folder name holds blanks and double quotes, so any quoting slip in Exec would split it
    // or lose a quote.
    const std::string program = programDir().path().string() + "/My \"best\" programs/pel vor";
    const auto shown = onSetupWindow([&](TForm3& setup) {
        setup.ProgramPath = program;
        pressOk(setup, true, false, true);
    });
    start();
    ASSERT_TRUE(*shown);
    namespace desktop = platform::desktop;
    const std::string handler = ReadFile(desktop::HandlerEntryFile());
    EXPECT_EQ(desktop::SplitExecValue(entryValue(handler, "Exec")),
              (std::vector<std::string>{program, "%f"}));
    EXPECT_EQ(desktop::SplitExecValue(entryValue(ReadFile(desktopShortcut()), "Exec")),
              std::vector<std::string>{program});
    // The uninstall string only wraps the path in quotes, so the inner quotes stay as they are.
    EXPECT_EQ(machineText(UninstallKey, "UninstallString"), '"' + program + "\" /un");
}

TEST_F(SetupTest, MissingDesktopFolderWritesNoShortcutAtTheRoot)
{
    // Where the desktop knows no folder, setup writes nothing at all for that box.
    EXPECT_EQ(ShortcutPath(""), "");
    // A trailing slash on the folder gives the same path, with no doubled separator.
    EXPECT_EQ(ShortcutPath("/home/u/Desktop"), "/home/u/Desktop/Кламбир.lnk");
    EXPECT_EQ(ShortcutPath("/home/u/Desktop/"), "/home/u/Desktop/Кламбир.lnk");
    // With an empty folder, creating and deleting a shortcut must touch nothing, above all not a
    // file at the root.
    CreateShortcut("", "/usr/bin/true");
    DeleteShortcut("");
    EXPECT_FALSE(exists("/Кламбир.desktop"));
}

TEST_F(SetupTest, LanguageBoxSwitchesBothWindowsAndOkStoresIt)
{
    // The Russian file in Windows-1251, as the shipped one: "Установка".
    Entries russian = languageEntries("ru");
    // Only the Install entry is replaced, with the byte string written as the existing comment
    // describes; every other entry keeps the fixture's "(ru)" text.
    for (auto& [key, text] : russian)
        if (key == "Install")
            text = "\xD3\xF1\xF2\xE0\xED\xEE\xE2\xEA\xE0";
    writeLanguage("Russian.lng", russian);
    std::string title, exitButton, menuExit, chosen;
    const auto shown = onSetupWindow([&](TForm3& setup) {
        // The index is looked up by the language shown, then used both for the box and for the
        // main window's menu items.
        const int russian = setup.cbLanguage->findText(QStringLiteral("ru"));
        ASSERT_GE(russian, 0);
        // Exactly two languages are offered here: the fixture's own and the file written above.
        EXPECT_EQ(setup.cbLanguage->count(), 2);
        // The file name is read through the main window for the same index, showing that the box
        // and Form1's list share one order.
        chosen = Form1->LanguageFileName(russian);
        setup.cbLanguage->setCurrentIndex(russian);
        title = fromQString(setup.windowTitle());
        exitButton = fromQString(setup.bInsExit->text());
        menuExit = fromQString(Form1->file_exit->text());
        // Switching the box must also tick the matching language item in the main window's menu.
        EXPECT_TRUE(Form1->LanguageMenuItems[static_cast<std::size_t>(russian)]->isChecked());
        pressOk(setup);
    });
    start();
    ASSERT_TRUE(*shown);
    EXPECT_EQ(title, "Кламбир v1.4 - Установка");
    EXPECT_EQ(exitButton, "&MFileExit (ru)");
    EXPECT_EQ(menuExit, "&MFileExit (ru)");
    EXPECT_EQ(chosen, "Russian.lng");
    EXPECT_EQ(ReadUserString(SettingsKey, "Language"), "Russian.lng");
}

TEST_F(SetupTest, AutorunBoxAfterSetupStartsTheProgramWithTheSession)
{
    const auto shown = onSetupWindow([](TForm3& setup) { pressOk(setup); });
    start();
    ASSERT_TRUE(*shown);
    // The autorun box lives in a dialog of the main window, so it can only be clicked after setup
    // has finished with OK.
    windows->DialogForm->cbRAuto->click();
    namespace desktop = platform::desktop;
    const std::string entry = ReadFile(desktop::AutostartFile());
    const auto command = desktop::SplitExecValue(entryValue(entry, "Exec"));
    ASSERT_TRUE(command.has_value()) << entry;
    EXPECT_EQ(*command, std::vector<std::string>{platform::ExecutablePath()});
    // The entry must name a file that exists and can be run, not just a well-formed path.
    EXPECT_EQ(::access(command->front().c_str(), X_OK), 0) << "the entry runs a program that is there";
}
