/*
 * Tests how the main form lists the language files in the program directory, checks the matching
 * menu item, applies the texts, and stores or falls back from the chosen file. Each test writes
 * its files with writeLanguage, may set ChosenLanguageFile as a stored setting would, and only
 * then calls createMainForm, because the form reads both when it is created. The entries from
 * languageEntries give each key the value "Key (suffix)", and their first entry is the display
 * name. The questions fixture answers the form's messages and keeps their texts for the checks.
 */
#include "main/MainWindowFixture.h"

#include "controls/QtText.h"
#include "platform/Errors.h"
#include "settings/SettingsKey.h"
#include "settings/TovTools.h"
#include "support/SystemHelpers.h"

#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include <filesystem>
#include <iterator>

namespace {

class LanguageTest : public ProgramFixture
{
protected:
    // Joins the file names of checked items, each followed by ';'. An empty result means nothing
    // is checked, and two names mean two items are checked; item i of LanguageMenuItems pairs with
    // LanguageFileName(i).
    std::string checkedNames(const TForm1& form) const
    {
        std::string names;
        for (std::size_t i = 0; i < form.LanguageMenuItems.size(); ++i)
            if (form.LanguageMenuItems[i]->isChecked())
                names += form.LanguageFileName(static_cast<int>(i)) + ";";
        return names;
    }

    // Gives the caption as std::string, so it compares directly with the literals below.
    static std::string text(const QAction* action) { return fromQString(action->text()); }
};

} // namespace

// The list order follows the directory, so the expected display name is taken from whichever file
// ended up first.
TEST_F(LanguageTest, FirstRunAppliesAndChecksTheFirstLanguageAndStoresNothing)
{
    writeLanguage("One.lng", languageEntries("one"));
    writeLanguage("Two.lng", languageEntries("two"));
    auto form = createMainForm();
    ASSERT_EQ(form->LanguageList.size(), 2u);
    const std::string first = form->LanguageFileName(0);
    EXPECT_EQ(checkedNames(*form), first + ";");
    EXPECT_EQ(ChosenLanguageFile, first);
    EXPECT_EQ(form->LanguageDisplayName(0), first == "One.lng" ? "one" : "two");
    EXPECT_EQ(text(form->LanguageMenuItems[0]), form->LanguageDisplayName(0));
    // The fixture never calls createSettingsKey here, so the key's absence shows that starting up
    // wrote nothing.
    EXPECT_FALSE(UserKeyExists(SettingsKey)) << "the choice itself writes no setting";
}

TEST_F(LanguageTest, DisplayNameInWindows1251IsFoundByItsMenuItem)
{
    Entries entries = languageEntries("ru");
    entries.front().second = "\xd0\xf3\xf1\xf1\xea\xe8\xe9"; // "Russian" in Windows-1251
    writeLanguage("Ru.lng", entries);
    auto form = createMainForm();
    EXPECT_EQ(checkedNames(*form), "Ru.lng;");
    // The display name is shown converted from its Windows-1251 bytes, and Ru.lng is still found
    // and checked through its item.
    EXPECT_EQ(form->LanguageMenuItems[0]->text(), QStringLiteral("Русский"));
    // The other entries of the same file still reach the actions.
    EXPECT_EQ(text(form->file_open), "&MFileOpen (ru)");
}

TEST_F(LanguageTest, StoredLanguageIsCheckedAndApplied)
{
    writeLanguage("One.lng", languageEntries("one"));
    writeLanguage("Two.lng", languageEntries("two"));
    ChosenLanguageFile = "Two.lng";
    auto form = createMainForm();
    EXPECT_EQ(checkedNames(*form), "Two.lng;");
    // One file reaches actions, menu titles, list column captions and the texts the form keeps for
    // later messages.
    EXPECT_EQ(text(form->file_save), "&MFileSave (two)");
    EXPECT_EQ(fromQString(form->pv_file->title()), "&MFile (two)");
    EXPECT_EQ(fromQString(form->ListView->ColumnCaption(0)), "URL (two)");
    EXPECT_EQ(fromQString(form->ListView->ColumnCaption(1)), "Description (two)");
    EXPECT_EQ(form->KeptText("SureToDeleteLink"), "SureToDeleteLink (two)");
}

// A file in a subdirectory is never in the menu list, yet a stored choice naming it is applied as
// it stands and kept.
TEST_F(LanguageTest, StoredLanguageOutsideTheListIsAppliedWithNothingChecked)
{
    writeLanguage("One.lng", languageEntries("one"));
    std::filesystem::create_directory(programDir().path() / "more");
    writeLanguage("more/Extra.lng", languageEntries("extra"));
    ChosenLanguageFile = "more/Extra.lng";
    auto form = createMainForm();
    EXPECT_EQ(checkedNames(*form), "");
    EXPECT_EQ(text(form->file_new), "&MFileNew (extra)");
    EXPECT_EQ(ChosenLanguageFile, "more/Extra.lng");
}

TEST_F(LanguageTest, StoredLanguageInOtherCaseMatchesNoEntry)
{
    writeLanguage("One.lng", languageEntries("one"));
    // The name differs from the listed file only in case.
    ChosenLanguageFile = "ONE.LNG";
    questions.answerMessage(MessageAnswer::Ok);
    auto form = createMainForm();
    // The shipped language shows in its place.
    EXPECT_EQ(checkedNames(*form), "One.lng;");
    // This file system tells the cases apart, so the stored name names no file: reported, and
    // the window is complete all the same.
    ASSERT_EQ(questions.messages().size(), 1u);
    EXPECT_NE(questions.messages()[0].find("ONE.LNG"), std::string::npos);
    // The title is set and the tray icon made, so startup went on after the message.
    EXPECT_EQ(fromQString(form->windowTitle()), "Кламбир v1.4 - Untitled.PLV");
    EXPECT_NE(form->TrayIcon(), nullptr);
}

// Both files have the same display name, so both items are checked. Only the later one's texts
// stay in force.
TEST_F(LanguageTest, SameDisplayNameChecksBothAndTheLaterOneWins)
{
    Entries a = languageEntries("same");
    Entries b = languageEntries("same");
    // The Cancel texts differ so the kept text shows which file was applied last.
    b[1].second = "Cancel from B";
    a[1].second = "Cancel from A";
    writeLanguage("A.lng", a);
    writeLanguage("B.lng", b);
    auto form = createMainForm();
    EXPECT_EQ(checkedNames(*form), form->LanguageFileName(0) + ";" + form->LanguageFileName(1) + ";");
    const std::string later = form->LanguageFileName(1);
    EXPECT_EQ(ChosenLanguageFile, later);
    EXPECT_EQ(form->KeptText("Cancel"), later == "A.lng" ? "Cancel from A" : "Cancel from B");
}

// With no language file the submenu is empty, the choice is empty, captions stay empty and nothing
// is asked.
TEST_F(LanguageTest, NoLanguageFileLeavesEmptyCaptions)
{
    auto form = createMainForm();
    EXPECT_TRUE(form->LanguageList.empty());
    EXPECT_TRUE(form->options_language->actions().isEmpty());
    EXPECT_TRUE(ChosenLanguageFile.empty());
    EXPECT_TRUE(form->file_open->text().isEmpty());
    EXPECT_TRUE(questions.asked.empty());
}

// A key missing from the file yields "NotFound". tray_save takes file_save's caption, and
// a_link_add's tooltip takes its caption.
TEST_F(LanguageTest, MissingKeysShowNotFoundAndFlowIntoCopiesAndHints)
{
    Entries entries = languageEntries("en");
    std::erase_if(entries, [](const auto& entry) {
        return entry.first == "MFileSave" || entry.first == "MEditAddLink";
    });
    writeLanguage("En.lng", entries);
    auto form = createMainForm();
    EXPECT_EQ(text(form->file_save), "NotFound");
    EXPECT_EQ(text(form->tray_save), "NotFound");
    EXPECT_EQ(text(form->a_link_add), "NotFound");
    EXPECT_EQ(fromQString(form->a_link_add->toolTip()), "NotFound");
}

// Captions keep the '&' access key; tooltips of the action and of its speed button drop it.
TEST_F(LanguageTest, MenuCaptionsKeepAccessKeysAndTooltipsDropThem)
{
    writeLanguage("En.lng", languageEntries("en"));
    auto form = createMainForm();
    EXPECT_EQ(text(form->a_link_del), "&MEditDelLink (en)");
    EXPECT_EQ(fromQString(form->a_link_del->toolTip()), "MEditDelLink (en)");
    EXPECT_EQ(fromQString(form->sbDelLink->toolTip()), "MEditDelLink (en)");
    EXPECT_EQ(text(form->tray_exit), "&MFileExit (en)");
    EXPECT_EQ(text(form->tray_settings), "&MOptionsSettings (en)");
    EXPECT_EQ(text(form->tray_restore), "&MPopupRestore (en)");
    EXPECT_EQ(fromQString(form->options_language->title()), "&MOptionsLanguage (en)");
}

TEST_F(LanguageTest, ChoosingALanguageSwitchesTheWindowAtOnceAndIsStored)
{
    writeLanguage("One.lng", languageEntries("one"));
    writeLanguage("Two.lng", languageEntries("two"));
    // The settings key is created first, so the choice written on switching can be read back
    // below.
    createSettingsKey();
    auto form = createMainForm();
    // Finds Two.lng's item, since the directory decides which index it has.
    const int two = form->LanguageFileName(0) == "Two.lng" ? 0 : 1;
    form->LanguageMenuItems[static_cast<std::size_t>(two)]->trigger();
    EXPECT_EQ(text(form->file_open), "&MFileOpen (two)");
    EXPECT_EQ(checkedNames(*form), "Two.lng;");
    EXPECT_EQ(ReadUserString(SettingsKey, "Language"), "Two.lng");
}

// Applying a missing file throws and leaves both the earlier texts and ChosenLanguageFile
// unchanged.
TEST_F(LanguageTest, FileThatCannotBeReadKeepsTheTextsAppliedSoFar)
{
    writeLanguage("One.lng", languageEntries("one"));
    auto form = createMainForm();
    // The error goes on to the general error report of the running program.
    EXPECT_THROW(form->ApplyLanguage(programFile("gone.lng")), std::exception);
    EXPECT_EQ(text(form->file_open), "&MFileOpen (one)");
    EXPECT_EQ(ChosenLanguageFile, "One.lng");
}

// A "Locale" entry selects Qt's own translation of standard button texts. Without one, or with a
// value that names no locale, Qt's English is used.
TEST_F(LanguageTest, QtsOwnTextsFollowTheLocaleTheLanguageFileNames)
{
    Entries russian = languageEntries("ru");
    russian.emplace_back("Locale", "ru");
    writeLanguage("Ru.lng", russian);
    Entries unnamed = languageEntries("xx");
    writeLanguage("Xx.lng", unnamed);
    Entries bad = languageEntries("bad");
    bad.emplace_back("Locale", "../../ru");
    writeLanguage("Bad.lng", bad);
    // Builds a message box and reads its Yes button, which shows the Qt translation in force.
    const auto yes = [] {
        QMessageBox box(QMessageBox::NoIcon, QString(), QString(), QMessageBox::Yes | QMessageBox::No);
        return box.button(QMessageBox::Yes)->text();
    };
    ChosenLanguageFile = "Ru.lng";
    auto form = createMainForm();
    EXPECT_EQ(yes(), QStringLiteral("&Да"));
    form->ApplyLanguage(programFile("Xx.lng"));
    EXPECT_EQ(yes(), QStringLiteral("&Yes")) << "a file naming no locale gets Qt's English";
    form->ApplyLanguage(programFile("Ru.lng"));
    // Ru is applied just before Bad, so the English result shows Bad removes the Russian
    // translation rather than never having it.
    form->ApplyLanguage(programFile("Bad.lng"));
    EXPECT_EQ(yes(), QStringLiteral("&Yes")) << "a locale that is no locale's name loads nothing";
}

TEST_F(LanguageTest, UnreadableLanguageFileIsReportedOnceAndLeftOutOfTheMenu)
{
    writeLanguage("One.lng", languageEntries("one"));
    writeLanguage("Broken.LNG", languageEntries("broken"));
    writeLanguage("Two.lng", languageEntries("two"));
    // UnreadableFile takes read access away while it lives. Active() is false when this process
    // can read the file anyway.
    const testing_support::UnreadableFile unreadable(programFile("Broken.LNG"));
    if (!unreadable.Active())
        GTEST_SKIP() << "this process reads the file whatever its permissions";
    questions.answerMessage(MessageAnswer::Ok);
    auto form = createMainForm();
    ASSERT_EQ(questions.messages().size(), 1u);
    // rfind with position 0 is a starts-with check on the reported message.
    EXPECT_EQ(questions.messages()[0].rfind("Cannot open file " + programFile("Broken.LNG") + ": ", 0), 0u)
        << questions.messages()[0];
    // The unreadable file is reported once, left out of the list and menu, and the first remaining
    // file is checked.
    ASSERT_EQ(form->LanguageList.size(), 2u);
    EXPECT_EQ(form->LanguageMenuItems.size(), 2u);
    for (int i = 0; i < 2; ++i)
        EXPECT_NE(form->LanguageFileName(i), "Broken.LNG");
    EXPECT_EQ(checkedNames(*form), form->LanguageFileName(0) + ";");
    EXPECT_NE(form->TrayIcon(), nullptr);
}

// A stored name that is a device path is refused as not a regular file. The message begins with
// the fallback language's LanguageFallback text, and the two lines are joined by "\r\n".
TEST_F(LanguageTest, StoredLanguageNamingADeviceIsReportedNotRead)
{
    writeLanguage("One.lng", languageEntries("one"));
    ChosenLanguageFile = "/dev/zero";
    questions.answerMessage(MessageAnswer::Ok);
    auto form = createMainForm();
    // Told with the language shown in its place.
    EXPECT_EQ(questions.messages(),
              (std::vector<std::string>{
                  "LanguageFallback (one)\r\nCannot read file /dev/zero: it is not a regular file"}));
    EXPECT_EQ(checkedNames(*form), "One.lng;");
    EXPECT_EQ(fromQString(form->windowTitle()), "Кламбир v1.4 - Untitled.PLV");
}

// A stored language file that is gone leaves no program without menus: the shipped language of
// the desktop's language, else English, is shown, said once, and stays chosen.
TEST_F(LanguageTest, AStoredLanguageThatIsGoneFallsBackToAShippedOneOnce)
{
    // Ru and En name their locale and Other names none, so the fallback has a choice to make among
    // them.
    Entries russian = languageEntries("ru");
    russian.emplace_back("Locale", "ru");
    writeLanguage("Ru.lng", russian);
    Entries english = languageEntries("en");
    english.emplace_back("Locale", "en");
    writeLanguage("En.lng", english);
    writeLanguage("Other.lng", languageEntries("other"));
    createSettingsKey();
    ChosenLanguageFile = "Gone.lng";
    questions.answerMessage(MessageAnswer::Ok);
    auto form = createMainForm();
    ASSERT_EQ(questions.messages().size(), 1u);
    EXPECT_EQ(questions.messages()[0].rfind("LanguageFallback (en)\r\nCannot ", 0), 0u)
        << questions.messages()[0];
    EXPECT_NE(questions.messages()[0].find("Gone.lng"), std::string::npos);
    EXPECT_EQ(checkedNames(*form), "En.lng;");
    EXPECT_EQ(text(form->file_open), "&MFileOpen (en)");
    // The fallback becomes the chosen file and is written to the settings, so the next start does
    // not fall back again.
    EXPECT_EQ(ChosenLanguageFile, "En.lng");
    EXPECT_EQ(ReadUserString(SettingsKey, "Language"), "En.lng");

    // Maps a file name to its index in LanguageList, or -1 when it is not listed.
    const auto index = [&form](const std::string& file) {
        for (int i = 0; i < static_cast<int>(form->LanguageList.size()); ++i)
            if (form->LanguageFileName(i) == file)
                return i;
        return -1;
    };
    // The stored name is set to the gone file again, then FallbackLanguage is asked directly. A
    // "ru" desktop gives Ru.lng, and an unknown one gives En.lng.
    ChosenLanguageFile = "Gone.lng";
    EXPECT_EQ(form->FallbackLanguage("ru"), index("Ru.lng"));
    EXPECT_EQ(form->FallbackLanguage("de"), index("En.lng"));

    // The next start shows the language chosen in its place, and says nothing.
    form.reset();
    // Simulates the next start by reading the stored choice back; the message count stays at one.
    ChosenLanguageFile = ReadUserString(SettingsKey, "Language");
    form = createMainForm();
    EXPECT_EQ(questions.messages().size(), 1u);
    EXPECT_EQ(checkedNames(*form), "En.lng;");
}

// Two.lng is removed after startup, so switching to it fails after its menu item has already been
// ticked.
TEST_F(LanguageTest, FailedSwitchLeavesTheCheckWithTheLanguageInForce)
{
    writeLanguage("One.lng", languageEntries("one"));
    writeLanguage("Two.lng", languageEntries("two"));
    ChosenLanguageFile = "One.lng";
    auto form = createMainForm();
    ASSERT_EQ(checkedNames(*form), "One.lng;");
    std::filesystem::remove(programFile("Two.lng"));
    QAction* two = form->LanguageMenuItems[form->LanguageFileName(0) == "Two.lng" ? 0 : 1];
    // The menu ticks a checkable item before its handler runs.
    two->setChecked(true);
    // LangClick throws EInOutError and unticks Two, leaving One checked with its texts and choice.
    EXPECT_THROW(form->LangClick(two), EInOutError);
    EXPECT_EQ(checkedNames(*form), "One.lng;");
    EXPECT_EQ(text(form->file_open), "&MFileOpen (one)");
    EXPECT_EQ(ChosenLanguageFile, "One.lng");
}

// Language files saved on Linux or by an editor that marks UTF-8: every key is found.
TEST_F(LanguageTest, LineEndsOfEveryKindAndAByteOrderMarkAreRead)
{
    // Each case gives a file name, the bytes written before the first entry, and the line end used
    // after every entry.
    const struct
    {
        const char* file;
        const char* mark;
        const char* lineEnd;
    } cases[] = {{"Lf.lng", "", "\n"},
                 {"Cr.lng", "", "\r"},
                 {"Bom.lng", "\xEF\xBB\xBF", "\r\n"},
                 {"BomLf.lng", "\xEF\xBB\xBF", "\n"}};
    for (const auto& c : cases) {
        std::string content = c.mark;
        // Writes each entry as key="value". The suffix is the file name, so each file's texts are
        // told apart.
        for (const auto& [key, value] : languageEntries(c.file))
            content += key + "=\"" + value + "\"" + c.lineEnd;
        testing_support::WriteFile(programFile(c.file), content);
    }
    auto form = createMainForm();
    // All four files are read and listed.
    ASSERT_EQ(form->LanguageList.size(), std::size(cases));
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        const std::string file = form->LanguageFileName(i);
        EXPECT_EQ(form->LanguageDisplayName(i), languageEntries(file).front().second) << file;
        // Switching to each file in turn shows that its entries were split into lines and that the
        // leading mark was not read as part of the first key.
        form->LangClick(form->LanguageMenuItems[static_cast<std::size_t>(i)]);
        EXPECT_EQ(text(form->file_open), "&MFileOpen (" + file + ")") << file;
        EXPECT_EQ(form->KeptText("NotSaved"), "NotSaved (" + file + ")") << file;
    }
}
