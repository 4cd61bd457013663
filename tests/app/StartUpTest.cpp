#include "app/StartUp.h"
#include "app/ToolkitPlatform.h"
#include "dialog/TForm2.h"
#include "main/DialogWindow.h"
#include "main/MainWindowFixture.h"
#include "model/CollectionFile.h"
#include "platform/Errors.h"
#include "settings/SettingsKey.h"
#include "settings/TovTools.h"
#include "setup/SetupScript.h"
#include "support/SystemHelpers.h"

#include "controls/QtText.h"

#include <filesystem>

using testing_support::WriteFile;

namespace {

class StartUpTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        writeLanguage("Test.lng", languageEntries("en"));
        writeCollection("last.plv", "Last");
        writeCollection("argument.plv", "Argument");
    }

    void writeCollection(const std::string& name, const std::string& caption) const
    {
        TTovTreeNodes nodes;
        nodes.AddChild(nullptr, caption);
        SaveToFile(nodes, programFile(name));
    }

    std::optional<int> start(std::vector<std::string> arguments = {})
    {
        return StartUp(nullptr, windows, programDir().path().string(), arguments);
    }

    std::string opened() const
    {
        const TTovTreeNode* node = Form1->TreeView->Items().GetFirstNode();
        return node ? node->Text() : std::string("(nothing)");
    }

    static void storeLastFile(const std::string& name)
    {
        CreateUserKey(SettingsKey);
        WriteUserString(SettingsKey, "LastFile", name);
    }

    std::string title() const { return fromQString(Form1->windowTitle()); }

    TProgramWindows windows;
};

} // namespace

TEST_F(StartUpTest, FirstRunOpensTheArgumentAfterSetup)
{
    const auto setupShown = onSetupWindow([](TForm3& setup) { setup.bInsOk->click(); });
    EXPECT_EQ(start({programFile("argument.plv")}), std::nullopt);
    EXPECT_TRUE(*setupShown);
    EXPECT_TRUE(ShowMainForm);
    EXPECT_TRUE(Form1->isVisible());
    EXPECT_EQ(opened(), "Argument") << "the title and the tree show the same file";
    EXPECT_FALSE(Modified);
    EXPECT_EQ(CurrentFile, programFile("argument.plv"));
    EXPECT_EQ(title(), "Кламбир v1.4 - argument.plv");
    EXPECT_TRUE(UserKeyExists(SettingsKey)) << "written by the setup window's OK";
    EXPECT_EQ(ReadUserString(SettingsKey, "LastFile"), programFile("argument.plv"));
}

TEST_F(StartUpTest, NormalRunOpensTheLastFileByItsBareName)
{
    storeLastFile("last.plv");
    WriteUserFlag(SettingsKey, "ClipboardHookHTTP", false);
    start();
    ASSERT_NE(DialogWindow, nullptr);
    EXPECT_FALSE(DialogWindow->ClipboardHookHTTP()) << "the settings were loaded";
    EXPECT_EQ(opened(), "Last");
    EXPECT_EQ(CurrentFile, "last.plv");
    EXPECT_TRUE(Form1->isVisible());
    EXPECT_EQ(std::filesystem::current_path(), programDir().path());
}

TEST_F(StartUpTest, ArgumentWinsOverTheLastFile)
{
    storeLastFile("last.plv");
    start({programFile("argument.plv")});
    EXPECT_EQ(opened(), "Argument");
}

TEST_F(StartUpTest, ArgumentNamingNoFileLeavesTheLastFile)
{
    storeLastFile("last.plv");
    // The removal argument in capitals is no removal, and names no file.
    start({"/UN"});
    EXPECT_EQ(opened(), "Last");
}

TEST_F(StartUpTest, MissingLastFileIsReportedAndStaysNamed)
{
    storeLastFile("gone.plv");
    questions.answerMessage(MessageAnswer::Ok);
    start();
    EXPECT_EQ(opened(), "(nothing)");
    EXPECT_EQ(CurrentFile, "gone.plv");
    EXPECT_EQ(title(), "Кламбир v1.4 - gone.plv");
    ASSERT_EQ(questions.asked.size(), 1u);
    EXPECT_EQ(questions.asked[0].text, "CollectionMissing (en)\r\n" + programFile("gone.plv"));
}

TEST_F(StartUpTest, RelativeArgumentIsTakenFromTheFolderTheProgramStartedIn)
{
    storeLastFile("last.plv");
    const testing_support::TempDir elsewhere;
    TTovTreeNodes nodes;
    nodes.AddChild(nullptr, "Relative");
    SaveToFile(nodes, elsewhere.file("work.plv"));
    std::filesystem::current_path(elsewhere.path());
    start({"work.plv"});
    EXPECT_EQ(opened(), "Relative");
    EXPECT_EQ(CurrentFile, elsewhere.file("work.plv"));
}

TEST_F(StartUpTest, LastFileIsOpenedOnlyWhenTheOptionSaysSo)
{
    storeLastFile("last.plv");
    WriteUserFlag(SettingsKey, "OpenLastFile", false);
    start();
    EXPECT_EQ(opened(), "(nothing)");
    EXPECT_EQ(CurrentFile, "");
    EXPECT_EQ(title(), "Кламбир v1.4 - Untitled.PLV");
}

TEST_F(StartUpTest, ArgumentThatIsNoFileIsReportedNotWaitedOn)
{
    storeLastFile("last.plv");
    std::vector<std::string> names = {programFile("folder.plv")};
    std::filesystem::create_directory(names[0]);
    if (testing_support::MakeNamedPipe(programFile("pipe.plv")))
        names.push_back(programFile("pipe.plv"));
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        windows.DialogForm.reset();
        windows.MainForm.reset();
        questions.answerMessage(MessageAnswer::Ok);
        EXPECT_EQ(start({name}), std::nullopt);
        EXPECT_EQ(questions.asked.back().icon, MessageIcon::Error);
        EXPECT_NE(questions.asked.back().text.find(name), std::string::npos) << questions.asked.back().text;
        EXPECT_EQ(opened(), "(nothing)");
        EXPECT_TRUE(Form1->isVisible());
    }
}

TEST_F(StartUpTest, DamagedLastFileIsReportedAndStartUpGoesOn)
{
    storeLastFile("last.plv");
    const std::string bytes = testing_support::ReadFile(programFile("last.plv"));
    WriteFile(programFile("last.plv"), bytes.substr(0, bytes.size() - 2));
    questions.answerMessage(MessageAnswer::Ok);
    EXPECT_EQ(start(), std::nullopt);
    ASSERT_EQ(questions.asked.size(), 1u);
    EXPECT_EQ(questions.asked[0].icon, MessageIcon::Error);
    EXPECT_TRUE(Form1->isVisible());
}

TEST_F(StartUpTest, RunMinimizedWithoutATrayStartsMinimisedNotHidden)
{
    storeLastFile("last.plv");
    WriteUserFlag(SettingsKey, "RunMinimize", true);
    start();
    EXPECT_FALSE(ShowMainForm);
    EXPECT_EQ(opened(), "Last") << "the collection is loaded all the same";
    ASSERT_FALSE(Form1->CanHideInTray()) << "this test runs where no tray is";
    EXPECT_TRUE(Form1->isMinimized());
    EXPECT_TRUE(Form1->isVisible()) << "a hidden window could not be brought back";
}

TEST_F(StartUpTest, RegistryFileThatCannotBeReadEndsStartUpAndIsLeftAlone)
{
    const std::string hive = std::string(std::getenv("PELVOR_REGISTRY")) + "/HKEY_CURRENT_USER.reg";
    WriteFile(hive, "not a registry file\r\n");
    EXPECT_THROW(start(), ERegistryError);
    EXPECT_EQ(testing_support::ReadFile(hive), "not a registry file\r\n");
    EXPECT_EQ(Form1, nullptr);
}

TEST_F(StartUpTest, ValuesOfTheWrongTypeAreListedInOneMessage)
{
    storeLastFile("last.plv");
    WriteUserFlag(SettingsKey, "LastFile", true);
    WriteUserFlag(SettingsKey, "Language", false);
    WriteUserString(SettingsKey, "ClipboardHookHTTP", "yes");
    questions.answerMessage(MessageAnswer::Ok);
    EXPECT_EQ(start(), std::nullopt);
    EXPECT_EQ(questions.messages(), (std::vector<std::string>{"Invalid data type for 'LastFile'\n"
                                                              "Invalid data type for 'Language'\n"
                                                              "Invalid data type for 'ClipboardHookHTTP'"}));
    EXPECT_TRUE(Form1->isVisible());
}

TEST_F(StartUpTest, SettingsFileSavedWithAByteOrderMarkIsRead)
{
    const std::string hive = std::string(std::getenv("PELVOR_REGISTRY")) + "/HKEY_CURRENT_USER.reg";
    WriteFile(hive, "\xEF\xBB\xBFREGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Orbent\\Pelvor]\r\n"
                    "\"LastFile\"=\"last.plv\"\r\n");
    EXPECT_EQ(start(), std::nullopt);
    EXPECT_EQ(opened(), "Last");
    EXPECT_TRUE(questions.asked.empty());
}

// One damaged line under another key: the program starts with everything else, says once which
// line was left out, and keeps the file as it was beside it.
TEST_F(StartUpTest, ADamagedSettingsLineIsLeftOutToldOnceAndTheFileKept)
{
    const std::string hive = std::string(std::getenv("PELVOR_REGISTRY")) + "/HKEY_CURRENT_USER.reg";
    const std::string damaged = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Orbent\\Pelvor]\n"
                                "\"LastFile\"=\"last.plv\"\n\n"
                                "[HKEY_CURRENT_USER\\Software\\Other]\n"
                                "\"Good\"=\"kept\"\n"
                                "\"Hand\"=\"C:\\Links\"\n";
    WriteFile(hive, damaged);
    questions.answerMessage(MessageAnswer::Ok);
    EXPECT_EQ(start(), std::nullopt);
    EXPECT_EQ(opened(), "Last");
    ASSERT_EQ(questions.asked.size(), 1u);
    const std::string& told = questions.asked[0].text;
    EXPECT_EQ(told.rfind("SettingsLinesLeftOut (en)", 0), 0u) << told;
    EXPECT_NE(told.find(hive + ".damaged"), std::string::npos) << told;
    EXPECT_NE(told.find("line 8: a backslash in quotes"), std::string::npos) << told;
    EXPECT_EQ(testing_support::ReadFile(hive + ".damaged"), damaged);
    EXPECT_EQ(ReadUserString("Software\\Other", "Good"), "kept");

    windows.DialogForm.reset();
    windows.MainForm.reset();
    EXPECT_EQ(start(), std::nullopt);
    EXPECT_EQ(questions.asked.size(), 1u) << "told once";
    EXPECT_EQ(testing_support::ReadFile(hive + ".damaged"), damaged);
}

// A folder given once is told, and not kept as the last file for every later start to tell.
TEST_F(StartUpTest, AFolderGivenOnceIsNotKeptAsTheLastFile)
{
    storeLastFile("last.plv");
    std::filesystem::create_directory(programFile("folder.plv"));
    questions.answerMessage(MessageAnswer::Ok);
    start({programFile("folder.plv")});
    ASSERT_EQ(questions.asked.size(), 1u);
    EXPECT_EQ(questions.asked[0].text, "Cannot open file " + programFile("folder.plv") + ": it is a folder");
    EXPECT_EQ(CurrentFile, "");
    bool canClose = false;
    Form1->FormCloseQuery(canClose);
    ASSERT_TRUE(canClose);
    EXPECT_NE(ReadUserString(SettingsKey, "LastFile"), programFile("folder.plv"));

    windows.DialogForm.reset();
    windows.MainForm.reset();
    start();
    EXPECT_EQ(questions.asked.size(), 1u) << "nothing to tell at the next start";
}

TEST_F(StartUpTest, AWaylandSessionWithoutX11StartsAndSaysOnceThatCopiesAreNotCaught)
{
    // Only a Wayland socket, no X display; the offscreen platform stands in for a compositor.
    const testing_support::ScopedEnvironment wayland("WAYLAND_DISPLAY", "wayland-pelvor-test");
    const testing_support::ScopedEnvironment display("DISPLAY", nullptr);
    storeLastFile("last.plv");
    questions.answerMessage(MessageAnswer::Ok);
    EXPECT_EQ(start(), std::nullopt);
    EXPECT_TRUE(Form1->isVisible());
    EXPECT_EQ(opened(), "Last");
    EXPECT_EQ(questions.messages(), std::vector<std::string>{"ClipboardNotWatched (en)"});

    // Told once: the next start says nothing.
    windows.DialogForm.reset();
    windows.MainForm.reset();
    EXPECT_EQ(start(), std::nullopt);
    EXPECT_EQ(questions.asked.size(), 1u);
}

TEST_F(StartUpTest, AnX11OrNoWaylandSessionHearsNothingOfTheClipboard)
{
    const testing_support::ScopedEnvironment wayland("WAYLAND_DISPLAY", nullptr);
    storeLastFile("last.plv");
    EXPECT_EQ(start(), std::nullopt);
    EXPECT_TRUE(questions.asked.empty());
}

TEST(ToolkitPlatform, WaylandAloneGetsItsPluginAndAMissingPluginIsSaidInWords)
{
    const testing_support::ScopedEnvironment display("DISPLAY", nullptr);
    {
        const testing_support::ScopedEnvironment wayland("WAYLAND_DISPLAY", "wayland-0");
        const testing_support::ScopedEnvironment chosen("QT_QPA_PLATFORM", nullptr);
        EXPECT_EQ(ChooseToolkitPlatform(), std::nullopt) << "qt6-wayland is installed by the setup script";
        EXPECT_EQ(qEnvironmentVariable("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    }
    struct Case
    {
        const char* chosen;
        bool installed;
    };
    const Case cases[] = {
        {"offscreen", true},
        {"no-such-platform", false},
        {"no-such-platform;offscreen", true},
        {"wayland:fractional", true},
        {"xcb", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        const testing_support::ScopedEnvironment chosen("QT_QPA_PLATFORM", c.chosen);
        const std::optional<std::string> problem = ChooseToolkitPlatform();
        EXPECT_EQ(problem.has_value(), !c.installed);
        if (problem) {
            EXPECT_NE(problem->find(std::string("\"") + c.chosen + "\" is not installed"), std::string::npos)
                << *problem;
        }
    }
}
