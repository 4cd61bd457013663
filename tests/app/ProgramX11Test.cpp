#include "model/CollectionFile.h"
#include "model/TTovTreeNodes.h"
#include "settings/SettingsKey.h"
#include "settings/TovTools.h"
#include "lang/LangValue.h"
#include "platform/FileSearch.h"
#include "platform/Text.h"
#include "support/TestEnvironment.h"

#include <QProcess>
#include <QSystemTrayIcon>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

// The built program started as a user starts it, on the X server of the session, with a tray
// host beside it and settings in a folder of its own.

namespace {

std::string run(const std::string& command)
{
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        std::array<char, 256> buffer{};
        while (std::fgets(buffer.data(), buffer.size(), pipe))
            output += buffer.data();
        ::pclose(pipe);
    }
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
        output.pop_back();
    return output;
}

bool waitFor(const std::function<bool()>& condition, int milliseconds = 10000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
        if (condition())
            return true;
        QThread::msleep(100);
    }
    return condition();
}

// A window manager names its check window on the root window; the name outlives a manager
// that was killed, so the window itself must exist too.
bool windowManagerRunning()
{
    const std::string property = run("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null");
    const std::size_t hash = property.find("# ");
    return hash != std::string::npos &&
           run("xwininfo -id " + property.substr(hash + 2) + " >/dev/null 2>&1 && echo yes") == "yes";
}

class ProgramX11Test : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X server";
        // A window manager, which minimises and activates windows as a desktop does.
        if (!windowManagerRunning()) {
            m_windowManager.start(QStringLiteral("openbox"), {});
            ASSERT_TRUE(m_windowManager.waitForStarted()) << "openbox is not installed";
            ASSERT_TRUE(waitFor(windowManagerRunning));
        }
        // A tray host along the top left corner, its first icon at (12, 12).
        if (!m_withTray)
            return prepareProgram();
        m_tray.start(QStringLiteral("trayer"),
                     {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                      QStringLiteral("left"), QStringLiteral("--widthtype"), QStringLiteral("pixel"),
                      QStringLiteral("--width"), QStringLiteral("120"), QStringLiteral("--height"),
                      QStringLiteral("24"), QStringLiteral("--expand"), QStringLiteral("false")});
        ASSERT_TRUE(m_tray.waitForStarted()) << "trayer is not installed";
        ASSERT_TRUE(waitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }));
        prepareProgram();
    }

    void prepareProgram()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), QString::fromStdString(m_home.path().string()));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           QString::fromStdString((m_home.path() / "config").string()));
        environment.insert(QStringLiteral("XDG_DATA_HOME"),
                           QString::fromStdString((m_home.path() / "data").string()));
        environment.insert(QStringLiteral("PELVOR_REGISTRY"),
                           QString::fromStdString((m_home.path() / "registry").string()));
        // The sockets of the one running copy, apart from any other test's.
        std::filesystem::create_directory(m_home.path() / "runtime");
        std::filesystem::permissions(m_home.path() / "runtime", std::filesystem::perms::owner_all);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"),
                           QString::fromStdString((m_home.path() / "runtime").string()));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        m_program.setProcessEnvironment(environment);
    }

    void TearDown() override
    {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished();
        }
        // Ended politely, so they take their marks off the root window.
        for (QProcess* helper : {&m_tray, &m_windowManager}) {
            helper->terminate();
            if (!helper->waitForFinished(3000)) {
                helper->kill();
                helper->waitForFinished();
            }
        }
    }

    void startProgram(const QStringList& arguments = {}, const std::string& program = PELVOR_PROGRAM)
    {
        m_program.start(QString::fromStdString(program), arguments);
        ASSERT_TRUE(m_program.waitForStarted());
    }

    // The visible windows of the running program, less its tray icon (a window of its own,
    // named after the program, that the tray host shows).
    std::string visibleWindows() const
    {
        std::string windows;
        const std::string ids =
            run("xdotool search --onlyvisible --pid " + std::to_string(m_program.processId()) + " 2>/dev/null");
        std::size_t start = 0;
        while (start < ids.size()) {
            std::size_t end = ids.find('\n', start);
            if (end == std::string::npos)
                end = ids.size();
            const std::string id = ids.substr(start, end - start);
            if (!id.empty() && run("xdotool getwindowname " + id) != "pelvor")
                windows += (windows.empty() ? "" : " ") + id;
            start = end + 1;
        }
        return windows;
    }

    // The setup window's title on a first start: the program's name and the first language's
    // text of "Install", the language the program applies when none is stored.
    static std::string setupTitle()
    {
        const std::string program = PELVOR_PROGRAM;
        const std::string folder = program.substr(0, program.rfind('/') + 1);
        std::string first;
        platform::EnumFiles(folder, "*.LNG", [&first](const std::string& name) {
            if (first.empty())
                first = name;
        });
        return "Кламбир v1.4 - " + platform::ToUtf8(LangValue(folder + first, "Install"));
    }

    // Waits for the setup window of a first start and presses its OK button with the mouse.
    void passSetup()
    {
        std::string setup;
        ASSERT_TRUE(waitFor([&] { return !(setup = visibleWindow(setupTitle())).empty(); }))
            << "the setup window did not appear";
        if (const char* shot = std::getenv("PELVOR_SETUP_SCREENSHOT"))
            run("import -window root '" + std::string(shot) + "'");
        run("xdotool mousemove --window " + setup + " 197 153 click 1");
        ASSERT_TRUE(waitFor([&] { return visibleWindow(setupTitle()).empty(); })) << "OK did not close setup";
    }

    // The visible windows of the program with this title.
    static std::string visibleWindow(const std::string& title)
    {
        return run("xdotool search --onlyvisible --name '^" + title + "$' 2>/dev/null | head -1");
    }

    bool m_withTray = true;
    testing_support::TempDir m_home;
    QProcess m_windowManager;
    QProcess m_tray;
    QProcess m_program;
};

} // namespace

TEST_F(ProgramX11Test, MainWindowHidesToTheTrayAndComesBack)
{
    startProgram();
    passSetup();
    const std::string title = "Кламбир v1.4 - Untitled.PLV";
    std::string window;
    ASSERT_TRUE(waitFor([&] { return !(window = visibleWindow(title)).empty(); }))
        << "the main window did not appear";

    run("xdotool windowminimize " + window);
    ASSERT_TRUE(waitFor([&] { return visibleWindow(title).empty(); })) << "the window did not hide";
    QThread::msleep(300);
    EXPECT_EQ(m_program.state(), QProcess::Running);

    // A double click on the tray icon brings it back.
    run("xdotool mousemove 12 12 click --repeat 2 --delay 100 1");
    ASSERT_TRUE(waitFor([&] { return !visibleWindow(title).empty(); })) << "the window did not come back";

    // Exit from the File menu's shortcut ends the program.
    window = visibleWindow(title);
    run("xdotool windowactivate --sync " + window + " 2>/dev/null; xdotool windowfocus --sync " + window +
        "; xdotool key --clearmodifiers alt+x");
    EXPECT_TRUE(m_program.waitForFinished(10000)) << "Alt+X did not end the program";
    EXPECT_EQ(m_program.exitCode(), 0);
}

TEST_F(ProgramX11Test, LinkCopiedElsewhereIsOfferedWhileTheWindowHidesInTheTray)
{
    // A collection that holds one address, opened as the last file of a normal run.
    const std::string collection = (m_home.path() / "links.plv").string();
    {
        TTovTreeNodes nodes;
        TTovTreeNode* stored = nodes.AddChild(nullptr, "Stored");
        stored->LinkAddresses().Add("http://stored.example/");
        stored->LinkDescriptions().Add("kept");
        SaveToFile(nodes, collection);
        testing_support::ScopedEnvironment registry("PELVOR_REGISTRY", m_home.path() / "registry");
        CreateUserKey(SettingsKey);
        WriteUserString(SettingsKey, "LastFile", collection);
    }
    startProgram();
    const std::string title = "Кламбир v1.4 - " + collection;
    std::string window;
    ASSERT_TRUE(waitFor([&] { return !(window = visibleWindow(title)).empty(); }));
    run("xdotool windowminimize " + window);
    ASSERT_TRUE(waitFor([&] { return visibleWindows().empty(); }))
        << run("for w in " + visibleWindows() + "; do xdotool getwindowname $w; xwininfo -id $w | grep -E 'Width|Height|Map'; done");

    // An address the collection holds, in other letter case: nothing is offered.
    run("printf 'http://STORED.example/' | xclip -selection clipboard >/dev/null 2>&1");
    QThread::msleep(1500);
    EXPECT_TRUE(visibleWindows().empty()) << "a stored address was offered";

    run("printf 'http://copied.example/page' | xclip -selection clipboard >/dev/null 2>&1");
    std::string offer;
    ASSERT_TRUE(waitFor([&] { return !(offer = visibleWindows()).empty(); })) << "no dialog offered the link";
    // Ctrl+Enter files it under the selected category.
    offer = offer.substr(0, offer.find(' '));
    run("xdotool windowactivate --sync " + offer + " 2>/dev/null; xdotool key --clearmodifiers ctrl+Return");
    ASSERT_TRUE(waitFor([&] { return visibleWindows().empty(); }))
        << "the dialog stayed open: " << run("xdotool getwindowname " + offer);

    // Back from the tray, save and leave.
    run("xdotool mousemove 12 12 click --repeat 2 --delay 100 1");
    ASSERT_TRUE(waitFor([&] { return !(window = visibleWindow(title)).empty(); }));
    run("xdotool windowactivate --sync " + window + " 2>/dev/null; xdotool key --clearmodifiers ctrl+s; sleep 0.5; "
        "xdotool key --clearmodifiers alt+x");
    ASSERT_TRUE(m_program.waitForFinished(10000));

    TTovTreeNodes saved;
    LoadFromFile(saved, collection);
    ASSERT_EQ(saved.Count(), 1);
    const TStringList& links = saved.GetFirstNode()->LinkAddresses();
    ASSERT_EQ(links.Count(), 2);
    EXPECT_EQ(links[1], "http://copied.example/page");
}

TEST_F(ProgramX11Test, FirstStartWalksThroughSetupIntoTheMainWindow)
{
    startProgram();
    passSetup();
    const std::string title = "Кламбир v1.4 - Untitled.PLV";
    EXPECT_TRUE(waitFor([&] { return !visibleWindow(title).empty(); })) << "the main window did not appear";
    EXPECT_TRUE(std::filesystem::exists(m_home.path() / "registry" / "HKEY_CURRENT_USER.reg"));
}

TEST_F(ProgramX11Test, InstalledCopyWalksThroughSetupThroughItsCommand)
{
    testing_support::TempDir prefix;
    const std::string install = run("'" PELVOR_CMAKE "' --install '" PELVOR_BUILD_DIR "' --prefix '" +
                                    prefix.path().string() + "' >/dev/null 2>&1 && echo installed");
    ASSERT_EQ(install, "installed");
    const std::filesystem::path folder = prefix.path() / "lib" / "pelvor";
    for (const char* file : {"pelvor", "English.LNG", "Russian.LNG", "pelvor.jpg", "pelvor.png", "ICONS"})
        EXPECT_TRUE(std::filesystem::exists(folder / file)) << file;
    EXPECT_FALSE(std::filesystem::is_empty(folder / "ICONS"));
    const std::filesystem::path command = prefix.path() / "bin" / "pelvor";
    ASSERT_TRUE(std::filesystem::is_symlink(command));
    EXPECT_EQ(std::filesystem::canonical(command), std::filesystem::canonical(folder / "pelvor"));

    startProgram({}, command.string());
    passSetup();
    EXPECT_TRUE(waitFor([&] { return !visibleWindow("Кламбир v1.4 - Untitled.PLV").empty(); }))
        << "the main window did not appear";
    // The uninstall entry names the program in its folder, not the command's link.
    const std::string machine =
        testing_support::ReadFile((m_home.path() / "registry" / "HKEY_LOCAL_MACHINE.reg").string());
    EXPECT_NE(machine.find("\\\"" + (folder / "pelvor").string() + "\\\" /un"), std::string::npos) << machine;
}

namespace {

// A normal run's collection: one category with one link, stored as the last file.
class OneCopyX11Test : public ProgramX11Test
{
protected:
    void SetUp() override
    {
        ProgramX11Test::SetUp();
        collection = (m_home.path() / "links.plv").string();
        writeCollection(collection, "First");
        testing_support::ScopedEnvironment registry("PELVOR_REGISTRY", m_home.path() / "registry");
        CreateUserKey(SettingsKey);
        WriteUserString(SettingsKey, "LastFile", collection);
    }

    // Written as another program writes it: a new file put in place of the old one.
    static void writeCollection(const std::string& path, const std::string& caption)
    {
        TTovTreeNodes nodes;
        TTovTreeNode* node = nodes.AddChild(nullptr, caption);
        node->LinkAddresses().Add("http://" + caption + ".example/");
        node->LinkDescriptions().Add(caption);
        SaveToFile(nodes, path + ".new");
        std::filesystem::rename(path + ".new", path);
    }

    static std::string firstCaption(const std::string& path)
    {
        TTovTreeNodes nodes;
        LoadFromFile(nodes, path);
        return nodes.Count() ? nodes.GetFirstNode()->Text() : std::string();
    }

    std::string waitForMain(const std::string& file)
    {
        std::string window;
        EXPECT_TRUE(waitFor([&] { return !(window = visibleWindow("Кламбир v1.4 - " + file)).empty(); }))
            << "no main window for " << file;
        return window;
    }

    // The program's windows on screen besides the main window: its questions.
    std::string questionWindows(const std::string& main) const
    {
        std::string others;
        for (const std::string& id : split(visibleWindows()))
            if (id != main)
                others += id + " ";
        return others;
    }

    static std::vector<std::string> split(const std::string& ids)
    {
        std::vector<std::string> result;
        std::size_t start = 0;
        while (start < ids.size()) {
            std::size_t end = ids.find(' ', start);
            if (end == std::string::npos)
                end = ids.size();
            if (end > start)
                result.push_back(ids.substr(start, end - start));
            start = end + 1;
        }
        return result;
    }

    void key(const std::string& window, const std::string& keys)
    {
        run("xdotool windowactivate --sync " + window + " 2>/dev/null; xdotool key --clearmodifiers " + keys);
    }

    std::string collection;
};

} // namespace

TEST_F(OneCopyX11Test, ASecondStartHandsItsFileToTheFirstAndEnds)
{
    startProgram();
    waitForMain(collection);
    const std::string other = (m_home.path() / "other.plv").string();
    writeCollection(other, "Other");

    QProcess second;
    second.setProcessEnvironment(m_program.processEnvironment());
    second.setWorkingDirectory(QString::fromStdString(m_home.path().string()));
    second.start(QStringLiteral(PELVOR_PROGRAM), {QStringLiteral("other.plv")});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    waitForMain(other);
    EXPECT_EQ(m_program.state(), QProcess::Running);
    EXPECT_EQ(run("xdotool search --name '^pelvor$' 2>/dev/null | wc -l"), "1") << "one tray icon";
}

TEST_F(OneCopyX11Test, AFileReplacedWhileInTheTrayIsShownAfterARestore)
{
    startProgram();
    std::string window = waitForMain(collection);
    run("xdotool windowminimize " + window);
    ASSERT_TRUE(waitFor([&] { return visibleWindows().empty(); }));
    writeCollection(collection, "Replaced");

    run("xdotool mousemove 12 12 click --repeat 2 --delay 100 1");
    window = waitForMain(collection);
    // What the window shows is what a save writes; a collection not loaded again would be met
    // by the question about the changed file instead.
    QThread::msleep(500);
    key(window, "ctrl+s");
    QThread::msleep(500);
    EXPECT_EQ(questionWindows(window), "");
    EXPECT_EQ(firstCaption(collection + ".bak"), "Replaced") << "saved again: the backup is the file";
    EXPECT_EQ(firstCaption(collection), "Replaced");
}

TEST_F(OneCopyX11Test, ASaveOverAFileChangedMeanwhileAsks)
{
    startProgram();
    const std::string window = waitForMain(collection);
    key(window, "ctrl+s");
    QThread::msleep(300);
    writeCollection(collection, "Theirs");
    key(window, "ctrl+s");
    std::string question;
    ASSERT_TRUE(waitFor([&] { return !(question = questionWindows(window)).empty(); })) << "no question";
    if (const char* shot = std::getenv("PELVOR_SAVE_QUESTION_SCREENSHOT"))
        run("import -window root '" + std::string(shot) + "'");
    // Esc keeps the file as the other program left it.
    key(split(question).front(), "Escape");
    ASSERT_TRUE(waitFor([&] { return questionWindows(window).empty(); }));
    EXPECT_EQ(firstCaption(collection), "Theirs");
}

TEST_F(OneCopyX11Test, TerminatedWithUnsavedChangesKeepsThemForTheNextStart)
{
    startProgram();
    std::string window = waitForMain(collection);
    // A link filed from the tray: a change not saved yet.
    run("xdotool windowminimize " + window);
    ASSERT_TRUE(waitFor([&] { return visibleWindows().empty(); }));
    run("printf 'http://copied.example/page' | xclip -selection clipboard >/dev/null 2>&1");
    std::string offer;
    ASSERT_TRUE(waitFor([&] { return !(offer = visibleWindows()).empty(); })) << "no dialog offered the link";
    key(split(offer).front(), "ctrl+Return");
    ASSERT_TRUE(waitFor([&] { return visibleWindows().empty(); }));

    m_program.terminate();
    ASSERT_TRUE(m_program.waitForFinished(10000));
    const std::string recovery = (m_home.path() / "links.unsaved.plv").string();
    ASSERT_TRUE(std::filesystem::exists(recovery));
    EXPECT_EQ(firstCaption(collection), "First");
    EXPECT_FALSE(std::filesystem::exists(collection + ".bak")) << "the collection was not written";

    startProgram();
    std::string question;
    ASSERT_TRUE(waitFor([&] { return !(question = visibleWindows()).empty(); })) << "nothing offered";
    if (const char* shot = std::getenv("PELVOR_RECOVERY_SCREENSHOT"))
        run("import -window root '" + std::string(shot) + "'");
    key(split(question).front(), "Return");
    window = waitForMain(collection);
    key(window, "ctrl+s");
    ASSERT_TRUE(waitFor([&] { return !std::filesystem::exists(recovery); })) << "the copy was not taken up";
    TTovTreeNodes saved;
    LoadFromFile(saved, collection);
    ASSERT_EQ(saved.Count(), 1);
    EXPECT_EQ(saved.GetFirstNode()->LinkAddresses().Count(), 2);
}

TEST_F(OneCopyX11Test, RemovalEndsTheRunningCopyFirstAndStaysRemoved)
{
    startProgram();
    waitForMain(collection);
    QProcess removal;
    removal.setProcessEnvironment(m_program.processEnvironment());
    removal.start(QStringLiteral(PELVOR_PROGRAM), {QStringLiteral("/un")});
    ASSERT_TRUE(m_program.waitForFinished(10000)) << "the running copy did not end";
    std::string done;
    ASSERT_TRUE(waitFor([&] {
        // The completion message, not the tray icon the removal's hidden window has.
        return !(done = run("xdotool search --all --onlyvisible --pid " +
                            std::to_string(removal.processId()) + " --name '^Кламбир' 2>/dev/null | head -1"))
                    .empty();
    })) << "no completion message";
    key(done, "Return");
    ASSERT_TRUE(removal.waitForFinished(10000));
    EXPECT_EQ(removal.exitCode(), 0);
    testing_support::ScopedEnvironment registry("PELVOR_REGISTRY", m_home.path() / "registry");
    EXPECT_FALSE(UserKeyExists(SettingsKey));
}

TEST_F(OneCopyX11Test, ASocketLeftByAKilledCopyDoesNotStopTheNextStart)
{
    startProgram();
    waitForMain(collection);
    m_program.kill();
    m_program.waitForFinished();
    EXPECT_FALSE(run("ls " + (m_home.path() / "runtime").string() + " | grep socket").empty())
        << "a killed copy leaves its socket";
    startProgram();
    waitForMain(collection);
}

// A settings file saved by an editor with a byte order mark, and a language file beside the
// program that cannot be read (installed with the wrong mode): the program reports the file,
// starts with the readable languages in its menu, and switches between them.
TEST_F(ProgramX11Test, UnreadableLanguageFileIsReportedAndTheOthersServe)
{
    const std::string built = PELVOR_PROGRAM;
    const std::filesystem::path from = built.substr(0, built.rfind('/'));
    testing_support::TempDir copy;
    const std::filesystem::path folder = copy.path() / "pelvor";
    std::filesystem::create_directories(folder);
    std::filesystem::copy(from / "ICONS", folder / "ICONS", std::filesystem::copy_options::recursive);
    for (const char* file : {"pelvor", "English.LNG", "Russian.LNG", "pelvor.png"})
        std::filesystem::copy_file(from / file, folder / file);
    testing_support::WriteFile((folder / "Broken.LNG").string(), "Language=\"Broken\"\r\n");
    std::filesystem::permissions(folder / "Broken.LNG", std::filesystem::perms::none);

    const std::filesystem::path registry = m_home.path() / "registry";
    std::filesystem::create_directories(registry);
    testing_support::WriteFile((registry / "HKEY_CURRENT_USER.reg").string(),
                               "\xEF\xBB\xBFREGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Orbent\\Pelvor]\r\n"
                               "\"Language\"=\"English.LNG\"\r\n");
    // Root reads any file whatever its mode; the program runs without that power here.
    if (::geteuid() == 0) {
        m_program.start(QStringLiteral("setpriv"),
                        {QStringLiteral("--bounding-set"), QStringLiteral("-dac_override,-dac_read_search"),
                         QStringLiteral("--inh-caps"), QStringLiteral("-dac_override,-dac_read_search"),
                         QString::fromStdString((folder / "pelvor").string())});
        ASSERT_TRUE(m_program.waitForStarted());
    } else {
        startProgram({}, (folder / "pelvor").string());
    }

    std::string report;
    ASSERT_TRUE(waitFor([&] { return !(report = visibleWindow("Кламбир")).empty(); }))
        << "the unreadable file was not reported";
    run("xdotool windowactivate --sync " + report + " key --clearmodifiers Return");
    const std::string title = "Кламбир v1.4 - Untitled.PLV";
    std::string window;
    ASSERT_TRUE(waitFor([&] { return !(window = visibleWindow(title)).empty(); })) << "no main window";

    // The languages in the order the menu lists them: Broken.LNG is not among them.
    std::vector<std::string> languages;
    platform::EnumFiles(folder.string() + "/", "*.LNG", [&](const std::string& name) {
        if (name != "Broken.LNG")
            languages.push_back(name);
    });
    ASSERT_EQ(languages.size(), 2u);
    const auto russian = std::find(languages.begin(), languages.end(), "Russian.LNG") - languages.begin();
    std::string keys = "alt+o l";
    for (auto i = 0; i < russian; ++i)
        keys += " Down";
    run("xdotool windowactivate --sync " + window + " key --clearmodifiers --delay 150 " + keys + " Return");
    EXPECT_TRUE(waitFor([&] {
        return testing_support::ReadFile((registry / "HKEY_CURRENT_USER.reg").string())
                   .find("\"Language\"=\"Russian.LNG\"") != std::string::npos;
    })) << "the second language could not be chosen from the menu";
    if (const char* shot = std::getenv("PELVOR_LANGUAGE_SCREENSHOT"))
        run("import -window root '" + std::string(shot) + "'");
    EXPECT_EQ(m_program.state(), QProcess::Running);
}

namespace {

// A desktop without a tray: minimising leaves the window on the taskbar.
class ProgramWithoutTrayX11Test : public ProgramX11Test
{
protected:
    void SetUp() override
    {
        m_withTray = false;
        ProgramX11Test::SetUp();
    }
};

} // namespace

TEST_F(ProgramWithoutTrayX11Test, SecureAddressCopiedWhileMinimisedIsFiledIntoAnEmptyCollection)
{
    // An empty collection, opened as the last file of a normal run.
    const std::string collection = (m_home.path() / "empty.plv").string();
    {
        TTovTreeNodes nodes;
        SaveToFile(nodes, collection);
        testing_support::ScopedEnvironment registry("PELVOR_REGISTRY", m_home.path() / "registry");
        CreateUserKey(SettingsKey);
        WriteUserString(SettingsKey, "LastFile", collection);
    }
    startProgram();
    const std::string title = "Кламбир v1.4 - " + collection;
    std::string window;
    ASSERT_TRUE(waitFor([&] { return !(window = visibleWindow(title)).empty(); }));
    run("xdotool windowminimize " + window);
    ASSERT_TRUE(waitFor([&] { return visibleWindows().empty(); })) << "the window was not minimised";

    // Copied from a terminal, line break and all.
    run("printf 'https://copied.example/page\\n' | xclip -selection clipboard >/dev/null 2>&1");
    std::string offer;
    ASSERT_TRUE(waitFor([&] { return !(offer = visibleWindows()).empty(); })) << "no dialog offered the link";
    offer = offer.substr(0, offer.find(' '));
    run("xdotool windowactivate --sync " + offer + " 2>/dev/null; xdotool key --clearmodifiers ctrl+Return");
    ASSERT_TRUE(waitFor([&] { return visibleWindows() == "" || visibleWindows() == window; }))
        << "the dialog stayed open: " << run("xdotool getwindowname " + offer);

    // Back from the taskbar, save and leave.
    run("xdotool windowactivate --sync " + window + " 2>/dev/null");
    ASSERT_TRUE(waitFor([&] { return !visibleWindow(title).empty(); })) << "the window did not come back";
    run("xdotool windowfocus --sync " + window + "; xdotool key --clearmodifiers ctrl+s; sleep 0.5; "
        "xdotool key --clearmodifiers alt+x");
    ASSERT_TRUE(m_program.waitForFinished(10000)) << "the program did not end";

    TTovTreeNodes saved;
    LoadFromFile(saved, collection);
    ASSERT_EQ(saved.Count(), 1) << "the first link makes the first category";
    const TStringList& links = saved.GetFirstNode()->LinkAddresses();
    ASSERT_EQ(links.Count(), 1);
    EXPECT_EQ(links[0], "https://copied.example/page");
}

// Started in the tray from a folder of the user's with a relative file name: the window follows
// the tray out of sight, minimised while no tray is there, back into one that comes again.
TEST_F(ProgramX11Test, StartedInTheTrayFollowsTheTrayAndOpensARelativeName)
{
    const std::filesystem::path folder = m_home.path() / "docs";
    std::filesystem::create_directory(folder);
    const std::string collection = (folder / "work.plv").string();
    {
        TTovTreeNodes nodes;
        nodes.AddChild(nullptr, "Work");
        SaveToFile(nodes, collection);
        testing_support::ScopedEnvironment registry("PELVOR_REGISTRY", m_home.path() / "registry");
        CreateUserKey(SettingsKey);
        WriteUserFlag(SettingsKey, "RunMinimize", true);
        WriteUserString(SettingsKey, "LastFile", "");
    }
    m_program.setWorkingDirectory(QString::fromStdString(folder.string()));
    startProgram({QStringLiteral("work.plv")});
    const std::string title = "Кламбир v1.4 - " + collection;
    // Only the tray icon shows.
    QThread::msleep(1500);
    EXPECT_EQ(m_program.state(), QProcess::Running);
    EXPECT_TRUE(visibleWindows().empty());

    // The tray goes away: the window stays within reach, minimised on the taskbar, titled with
    // the relative name made whole.
    m_tray.terminate();
    ASSERT_TRUE(m_tray.waitForFinished(3000));
    std::string window;
    const auto state = [&] { return run("xprop -id " + window + " WM_STATE 2>/dev/null"); };
    const auto iconic = [&] { return state().find("Iconic") != std::string::npos; };
    ASSERT_TRUE(waitFor(
        [&] {
            window = run("xdotool search --name '^" + title + "$' 2>/dev/null | head -1");
            return !window.empty() && iconic();
        },
        8000))
        << "the window was lost with the tray";

    // A tray comes: the window goes into it again, and a double click on the icon brings it back.
    m_tray.start(m_tray.program(), m_tray.arguments());
    ASSERT_TRUE(m_tray.waitForStarted());
    EXPECT_TRUE(waitFor([&] { return !iconic(); }, 8000)) << "the window stayed on the taskbar: " << state();
    if (const char* shot = std::getenv("PELVOR_TRAY_SCREENSHOT"))
        run("import -window root '" + std::string(shot) + "'");
    QThread::msleep(500);
    run("xdotool mousemove 12 12 click --repeat 2 --delay 100 1");
    ASSERT_TRUE(waitFor([&] { return !visibleWindow(title).empty(); })) << "the window did not come back";
}
