/*
 * Tests of the main window's file commands (New, Open, Save, Save as and closing) against real
 * files in the program folder. The messages and dialogs they raise go through `questions`, whose
 * answers are queued before the command runs and are recorded in `asked`. Most tests share one
 * pattern: set `CurrentFile` and `Modified`, prepare files on disk, script the answers, run a
 * command. Then they check the disk, the `.bak` backup beside the file, the window title, the
 * stored `LastFile` setting and whether `Modified` was cleared. Expected texts take the form of a
 * key followed by " (en)", from the language file written in SetUp.
 */
#include "main/MainWindowFixture.h"

#include "controls/QtText.h"
#include "model/CollectionFile.h"
#include "platform/Errors.h"
#include "settings/SettingsKey.h"
#include "settings/TovTools.h"
#include "support/SystemHelpers.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

using testing_support::ReadFile;
using testing_support::UserText;
using testing_support::WriteFile;

namespace {

// Fixture that builds a fresh main form with an English language file for each test.
class DocumentTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        // The language file is written before the form is created so that the form made next can
        // find it.
        writeLanguage("Test.lng", languageEntries("en"));
        form = createMainForm();
    }

    // A collection file of one category holding one link.
    void writeCollection(const std::string& path, const std::string& caption) const
    {
        TTovTreeNodes nodes;
        TTovTreeNode* node = nodes.AddChild(nullptr, caption);
        node->LinkAddresses().Add("http://" + caption);
        node->LinkDescriptions().Add(caption);
        SaveToFile(nodes, path);
    }

    std::string firstCaption() const
    {
        // Answers "(empty)" for a tree with no nodes, so an empty tree fails a caption check with
        // readable text instead of a null dereference.
        const TTovTreeNode* node = form->TreeView->Items().GetFirstNode();
        return node ? node->Text() : std::string("(empty)");
    }

    std::string title() const { return fromQString(form->windowTitle()); }

    std::unique_ptr<TForm1> form;
};

} // namespace

TEST_F(DocumentTest, SaveTwiceKeepsTheFirstSaveAsBackup)
{
    // A bare name stands for a file in the program folder, as the `programFile` checks below show.
    CurrentFile = "twice.plv";
    form->TreeView->Items().AddChild(nullptr, "first");
    Modified = true;
    form->file_saveClick();
    EXPECT_FALSE(Modified);
    const std::string first = ReadFile(programFile("twice.plv"));
    // The first save has nothing to back up, so no `.bak` may appear yet.
    EXPECT_FALSE(std::filesystem::exists(programFile("twice.plv.bak")));

    form->TreeView->Items().AddChild(nullptr, "second");
    form->file_saveClick();
    // The second save must move the first save's bytes into the backup and write new bytes to the
    // file.
    EXPECT_EQ(ReadFile(programFile("twice.plv.bak")), first);
    EXPECT_NE(ReadFile(programFile("twice.plv")), first);
}

TEST_F(DocumentTest, FailedSaveLeavesFileAndBackupAndStaysModified)
{
    CurrentFile = "kept.plv";
    writeCollection(programFile("kept.plv"), "old");
    writeCollection(programFile("kept.plv.bak"), "older");
    // The read-only target makes the save throw, after which the file, its backup and `Modified`
    // must all be as before.
    testing_support::MakeReadOnly(programFile("kept.plv"));
    const std::string before = ReadFile(programFile("kept.plv"));
    const std::string backup = ReadFile(programFile("kept.plv.bak"));
    form->TreeView->Items().AddChild(nullptr, "new");
    Modified = true;

    EXPECT_THROW(form->file_saveClick(), std::exception);
    EXPECT_TRUE(Modified);
    EXPECT_EQ(ReadFile(programFile("kept.plv")), before);
    EXPECT_EQ(ReadFile(programFile("kept.plv.bak")), backup);
    // Any file ending in `.tmp` left in the program folder after the failed save fails the test.
    for (const auto& entry : std::filesystem::directory_iterator(programDir().path()))
        EXPECT_NE(entry.path().extension(), ".tmp") << "a temporary file was left: " << entry.path();
}

TEST_F(DocumentTest, SaveWhoseBackupCannotBeMadeCompletesAndSaysSo)
{
    CurrentFile = "kept.plv";
    writeCollection(programFile("kept.plv"), "old");
    // A backup that cannot be replaced: a folder with something in it.
    std::filesystem::create_directories(programFile("kept.plv.bak/inside"));
    form->TreeView->Items().AddChild(nullptr, "new");
    Modified = true;
    // This answers the single error message that reports the missing backup. The save itself still
    // goes through.
    questions.answerMessage(MessageAnswer::Ok);

    form->file_saveClick();
    EXPECT_FALSE(Modified);
    TTovTreeNodes saved;
    LoadFromFile(saved, programFile("kept.plv"));
    EXPECT_EQ(saved.Count(), 1);
    // The folder in the way of the backup must survive untouched.
    EXPECT_TRUE(std::filesystem::is_directory(programFile("kept.plv.bak/inside")));
    ASSERT_EQ(questions.asked.size(), 1u);
    EXPECT_EQ(questions.asked[0].icon, MessageIcon::Error);
    EXPECT_NE(questions.asked[0].text.find("NoBackup (en)"), std::string::npos) << questions.asked[0].text;
    EXPECT_NE(questions.asked[0].text.find("it is a folder"), std::string::npos) << questions.asked[0].text;
}

TEST_F(DocumentTest, SaveWhereNoFileCanBeCreatedReportsAndStaysModified)
{
    CurrentFile = "missing-folder/x.plv";
    Modified = true;
    try {
        form->file_saveClick();
        // Reached only if the save did not throw.
        ADD_FAILURE() << "the save succeeded";
    } catch (const std::exception& error) {
        // The folder's refusal comes with the system's reason, so the user knows to choose Save as.
        EXPECT_NE(std::string(error.what()).find("x.plv: " + std::string(std::strerror(ENOENT))),
                  std::string::npos)
            << error.what();
    }
    // The failed save must not clear `Modified`, so the changes are still asked about later.
    EXPECT_TRUE(Modified);
}

// With no `CurrentFile` set, Save behaves as Save as. The dialog starts in the program folder,
// offers `Untitled.PLV` and filters on `*.PLV`.
TEST_F(DocumentTest, SaveOfAnUntitledCollectionAsksForANameInTheProgramFolder)
{
    questions.answerFile(programFile("chosen.plv"));
    Modified = true;
    form->file_saveClick();
    ASSERT_EQ(questions.asked.size(), 1u);
    const FileDialogOptions& dialog = questions.asked[0].file;
    EXPECT_EQ(dialog.mode, FileDialogMode::Save);
    EXPECT_EQ(dialog.fileName, "Untitled.PLV");
    EXPECT_EQ(dialog.title, "MFileSaveAs (en)");
    EXPECT_EQ(dialog.initialFolder, programDir().path().string());
    EXPECT_EQ(dialog.filter, "LinkCollections (en)|*.PLV|AllFiles (en)|*.*");
    EXPECT_EQ(dialog.defaultExtension, "plv");
    // Although the dialog answered with a full path, a file in the program folder is kept by its
    // bare name.
    EXPECT_EQ(CurrentFile, "chosen.plv");
    EXPECT_EQ(title(), "Кламбир v1.4 - chosen.plv");
    EXPECT_TRUE(std::filesystem::exists(programFile("chosen.plv")));
    EXPECT_FALSE(Modified);
}

TEST_F(DocumentTest, SaveAsOntoAnExistingFileBacksItUpAndLeavesTheOldFile)
{
    // The settings key has to exist before `LastFile` can be read back.
    createSettingsKey();
    writeCollection(programFile("old.plv"), "old");
    writeCollection(programFile("target.plv"), "target");
    const std::string oldContent = ReadFile(programFile("old.plv"));
    const std::string targetContent = ReadFile(programFile("target.plv"));
    CurrentFile = "old.plv";
    // With a null sender, Open loads `CurrentFile` directly, so no dialog is asked here.
    form->file_openClick(nullptr);
    questions.answerFile(programFile("target.plv"));

    form->file_saveasClick();
    // The Save as dialog proposes the current name. The old file keeps its content, the chosen
    // target's previous content goes to its `.bak`, and the target receives the collection.
    EXPECT_EQ(questions.asked.back().file.fileName, "old.plv");
    EXPECT_EQ(CurrentFile, programFile("target.plv"));
    EXPECT_EQ(ReadFile(programFile("old.plv")), oldContent);
    EXPECT_EQ(ReadFile(programFile("target.plv.bak")), targetContent);
    EXPECT_EQ(ReadFile(programFile("target.plv")), oldContent);
    EXPECT_EQ(ReadUserString(SettingsKey, "LastFile"), programFile("target.plv"));
    EXPECT_EQ(title(), "Кламбир v1.4 - target.plv");
}

// Each case is an entered name and the `CurrentFile` New must produce. Only the name part is
// upper-cased, a folder part keeps its case, and `.PLV` is added only where no extension was
// typed. A path inside the program folder loses that folder's prefix, for example
// `programFile("Sub/name")` gives "Sub/NAME.PLV".
TEST_F(DocumentTest, NewUpperCasesTheFileNameOnlyAndAddsTheExtension)
{
    const std::pair<std::string, std::string> cases[] = {
        {"notes", "NOTES.PLV"},
        {"a.plv", "A.PLV"},
        {"x.PLV.txt", "X.PLV.TXT"},
        {"docs/x", "docs/X.PLV"},
        {programFile("Sub/name"), "Sub/NAME.PLV"},
        {UserText("заметки"), UserText("ЗАМЕТКИ.PLV")},
    };
    for (const auto& [entered, expected] : cases) {
        // A node is added before each New so that the check for an empty tree shows New cleared
        // it.
        form->TreeView->Items().AddChild(nullptr, "gone");
        questions.answerInput(entered);
        form->file_newClick();
        EXPECT_EQ(CurrentFile, expected) << entered;
        EXPECT_EQ(form->TreeView->Items().Count(), 0);
        EXPECT_FALSE(Modified);
        // New only names the collection, so no file may exist afterwards.
        EXPECT_FALSE(std::filesystem::exists(programFile(expected))) << "no file is made";
    }
    EXPECT_EQ(questions.asked.back().caption, "MFileNew (en)");
    EXPECT_EQ(questions.asked.back().text, "NewCollectionName (en)");

    // A missing input answer stands for Cancel in the name prompt.
    questions.answerInput(std::nullopt);
    form->file_newClick();
    EXPECT_EQ(CurrentFile, UserText("ЗАМЕТКИ.PLV")) << "a cancelled New changes nothing";

    // No name, or only a folder, makes no hidden ".PLV".
    for (const std::string entered : {"", "docs/"}) {
        form->TreeView->Items().AddChild(nullptr, "kept");
        // The name prompt is answered with an empty name or a folder only, then the warning that
        // follows is answered with Ok. The tree and `CurrentFile` must stay as they were.
        questions.answerInput(entered).answerMessage(MessageAnswer::Ok);
        form->file_newClick();
        EXPECT_EQ(questions.asked.back().text, "CollectionNameRequired (en)");
        EXPECT_EQ(CurrentFile, UserText("ЗАМЕТКИ.PLV"));
        EXPECT_EQ(firstCaption(), "kept");
    }
}

TEST_F(DocumentTest, NewAsksAboutUnsavedChangesFirst)
{
    CurrentFile = "work.plv";
    form->TreeView->Items().AddChild(nullptr, "unsaved");
    Modified = true;
    // Cancel at the unsaved-changes question must stop New before the name prompt, so only one
    // question is recorded.
    questions.answerMessage(MessageAnswer::Cancel);
    form->file_newClick();
    ASSERT_EQ(questions.asked.size(), 1u);
    EXPECT_EQ(questions.asked[0].text, "NotSaved (en)\r\nwork.plv ?");
    EXPECT_EQ(CurrentFile, "work.plv");
    EXPECT_EQ(firstCaption(), "unsaved");
    EXPECT_TRUE(Modified);

    // Yes saves `work.plv` first, and then the name prompt is answered.
    questions.answerMessage(MessageAnswer::Yes).answerInput("next");
    form->file_newClick();
    EXPECT_EQ(CurrentFile, "NEXT.PLV");
    TTovTreeNodes saved;
    LoadFromFile(saved, programFile("work.plv"));
    EXPECT_EQ(saved.Count(), 1) << "the changes were saved first";
}

TEST_F(DocumentTest, SaveAfterNewAsksBeforeReplacingAFileOfThatName)
{
    // A file already named as New will produce it, written before New runs.
    writeCollection(programFile("TAKEN.PLV"), "someone else's");
    const std::string theirs = ReadFile(programFile("TAKEN.PLV"));
    questions.answerInput("taken");
    form->file_newClick();
    form->TreeView->Items().AddChild(nullptr, "mine");
    Modified = true;

    // New itself does not check the disk, so the replace question comes at the first Save. No
    // keeps the other file and leaves `Modified` set.
    questions.answerMessage(MessageAnswer::No);
    form->file_saveClick();
    EXPECT_EQ(questions.asked.back().text, "ReplaceFile (en)\r\nTAKEN.PLV ?");
    EXPECT_EQ(questions.asked.back().buttons, MessageButtons::YesNo);
    EXPECT_EQ(ReadFile(programFile("TAKEN.PLV")), theirs);
    EXPECT_TRUE(Modified);

    // Yes replaces the file and moves the old one into `TAKEN.PLV.bak`.
    questions.answerMessage(MessageAnswer::Yes);
    form->file_saveClick();
    EXPECT_FALSE(Modified);
    EXPECT_NE(ReadFile(programFile("TAKEN.PLV")), theirs);
    EXPECT_EQ(ReadFile(programFile("TAKEN.PLV.bak")), theirs);

    // Once saved there, later saves ask no more.
    const std::size_t asked = questions.asked.size();
    Modified = true;
    form->file_saveClick();
    // Comparing the counts before and after shows the third save asked nothing.
    EXPECT_EQ(questions.asked.size(), asked);
}

TEST_F(DocumentTest, NewCollectionsGoToTheDocumentsFolderWhereTheProgramFolderTakesNoFile)
{
    // The documents folder is taken from `XDG_DOCUMENTS_DIR`, pointed here at a temporary folder
    // for the test's lifetime.
    const testing_support::TempDir documents;
    const testing_support::ScopedEnvironment variable("XDG_DOCUMENTS_DIR", documents.path());
    const testing_support::ReadOnlyFolder readOnly(programDir().path().string());
    // When the program folder cannot be made read-only the scenario cannot arise, so the test is
    // skipped rather than failed.
    if (!readOnly.Active())
        GTEST_SKIP() << "this system cannot make the program folder read-only";
    questions.answerInput("notes");
    form->file_newClick();
    // With the program folder closed to writing, the new name is placed in the documents folder.
    // Both file dialogs must then start there as well.
    EXPECT_EQ(CurrentFile, documents.file("NOTES.PLV"));
    form->TreeView->Items().AddChild(nullptr, "new");
    form->file_saveClick();
    EXPECT_TRUE(std::filesystem::exists(documents.file("NOTES.PLV")));

    form->PrepareFileDialog(TForm1::TFileDialogMode::Save);
    EXPECT_EQ(form->SaveDialog.initialFolder, documents.path().string());
    form->PrepareFileDialog(TForm1::TFileDialogMode::Open);
    EXPECT_EQ(form->OpenDialog.initialFolder, documents.path().string());
}

TEST_F(DocumentTest, OpenAnsweringYesThenCancellingTheSaveOpensNothing)
{
    createSettingsKey();
    ShowMainForm = true;
    writeCollection(programFile("other.plv"), "other");
    form->TreeView->Items().AddChild(nullptr, "unsaved");
    Modified = true;
    // Yes to the changes question leads to the Save dialog, which is cancelled. That must stop the
    // Open before its own dialog, giving exactly two questions.
    questions.answerMessage(MessageAnswer::Yes).answerFile(std::nullopt);

    form->file_openClick(form->file_open);
    ASSERT_EQ(questions.asked.size(), 2u);
    EXPECT_EQ(questions.asked[0].caption, "MFileExit (en)");
    // The collection is untitled, so the question ends with an empty name before " ?".
    EXPECT_EQ(questions.asked[0].text, "NotSaved (en)\r\n ?");
    EXPECT_EQ(questions.asked[0].buttons, MessageButtons::YesNoCancel);
    EXPECT_EQ(firstCaption(), "unsaved") << "the changes that were not saved are kept";
    EXPECT_TRUE(Modified);

    // No gives up the changes, and the chosen file is opened. Its first category is shown with its
    // one link, and it is stored as `LastFile`.
    questions.answerMessage(MessageAnswer::No).answerFile(programFile("other.plv"));
    form->file_openClick(form->file_open);
    EXPECT_EQ(questions.asked.back().file.title, "MFileOpen (en)");
    EXPECT_EQ(firstCaption(), "other");
    EXPECT_EQ(form->ListView->Count(), 1);
    EXPECT_FALSE(Modified);
    EXPECT_EQ(ReadUserString(SettingsKey, "LastFile"), programFile("other.plv"));
}

// Closing the window, Exit from the menu or the tray: the program ends only once the changes
// are saved or given up.
TEST_F(DocumentTest, CloseWhoseSaveDoesNotHappenIsRefused)
{
    struct Case
    {
        const char* name;
        std::string file;
        bool cancelDialog;
    };
    // The first case fails because the folder is missing. The second is untitled, so the save
    // dialog appears and is cancelled. The cancelled case runs last, so `CurrentFile` is still ""
    // when checked after the loop.
    const Case cases[] = {
        {"the save fails", "missing-folder/x.plv", false},
        {"the save dialog is cancelled", "", true},
    };
    form->show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CurrentFile = c.file;
        Modified = true;
        // The answers are queued for the changes question and then for either the error message or
        // the file dialog.
        questions.answerMessage(MessageAnswer::Yes);
        if (c.cancelDialog)
            questions.answerFile(std::nullopt);
        else
            questions.answerMessage(MessageAnswer::Ok);
        // Closing must be refused both through `close()` and through `FormCloseQuery` directly,
        // each with its own set of answers.
        EXPECT_FALSE(form->close());
        EXPECT_TRUE(form->isVisible());
        EXPECT_TRUE(Modified);
        if (!c.cancelDialog) {
            EXPECT_EQ(questions.asked.back().icon, MessageIcon::Error) << "the failure is shown";
        }

        questions.answerMessage(MessageAnswer::Yes);
        if (c.cancelDialog)
            questions.answerFile(std::nullopt);
        else
            questions.answerMessage(MessageAnswer::Ok);
        bool canClose = true;
        form->FormCloseQuery(canClose);
        EXPECT_FALSE(canClose);
    }
    EXPECT_EQ(CurrentFile, "") << "a cancelled dialog leaves the collection untitled";
}

TEST_F(DocumentTest, FailedSaveAsKeepsThePreviousName)
{
    createSettingsKey();
    WriteUserString(SettingsKey, "LastFile", "old.plv");
    CurrentFile = "old.plv";
    // The title is set from the old name first, so the check below shows the failed Save as did
    // not change it.
    form->UpdateTitle();
    Modified = true;
    // The target lies in a missing folder, so writing fails and Save as throws.
    questions.answerFile(programFile("missing-folder/new.plv"));
    EXPECT_THROW(form->file_saveasClick(), std::exception);
    EXPECT_EQ(CurrentFile, "old.plv");
    EXPECT_EQ(title(), "Кламбир v1.4 - old.plv");
    EXPECT_EQ(ReadUserString(SettingsKey, "LastFile"), "old.plv");
    EXPECT_TRUE(Modified);
}

// A file read in part, or not at all, is never written over by Save: the user chooses again.
TEST_F(DocumentTest, SaveAfterALoadThatFailedAsksForTheName)
{
    TTovTreeNodes nodes;
    nodes.AddChild(nullptr, "A");
    // The 200-character caption lies at the end of the file, so cutting 100 bytes off the end
    // damages the second node and leaves "A" readable.
    nodes.AddChild(nullptr, std::string(200, 'B'));
    SaveToFile(nodes, programFile("damaged.plv"));
    const std::string bytes = ReadFile(programFile("damaged.plv"));
    WriteFile(programFile("damaged.plv"), bytes.substr(0, bytes.size() - 100));
    WriteFile(programFile("page.plv"), "<html>not a collection</html>");
    for (const std::string name : {"damaged.plv", "page.plv"}) {
        SCOPED_TRACE(name);
        const std::string before = ReadFile(programFile(name));
        CurrentFile = name;
        // Every question during the load is cancelled. A load error is thrown or reported and is
        // not what this test checks.
        questions.answerEverythingCancel();
        try {
            form->file_openClick(nullptr);
        } catch (const std::exception&) {
            // Reported by the caller.
        }
        // Earlier questions are cleared so the count below covers only the save.
        questions.asked.clear();
        Modified = true;
        form->file_saveClick();
        ASSERT_EQ(questions.asked.size(), 1u);
        EXPECT_EQ(questions.asked[0].file.mode, FileDialogMode::Save);
        // Save must open a Save dialog proposing the same name instead of writing over a file that
        // failed to load. With the dialog cancelled, the next save writes neither the file nor a
        // `.bak`.
        EXPECT_EQ(questions.asked[0].file.fileName, name);
        form->file_saveClick();
        EXPECT_EQ(ReadFile(programFile(name)), before);
        EXPECT_FALSE(std::filesystem::exists(programFile(name + ".bak")));
        EXPECT_TRUE(Modified);
    }
}

TEST_F(DocumentTest, AnEmptyCollectionThatWasNeverReadDoesNotReplaceTheBackup)
{
    // The file went missing; its backup holds the links.
    writeCollection(programFile("c.plv.bak"), "links");
    const std::string backup = ReadFile(programFile("c.plv.bak"));
    CurrentFile = "c.plv";
    // The file is missing, so Open loads nothing and leaves an empty, unread collection.
    form->file_openClick(nullptr);
    Modified = true;
    // Saving twice would move the first save's output into `.bak` if the first save had written.
    // The backup must stay as written above.
    form->file_saveClick();
    form->file_saveClick();
    EXPECT_EQ(ReadFile(programFile("c.plv.bak")), backup);
}

TEST_F(DocumentTest, OpenRefusesWhatIsNoFile)
{
    std::filesystem::create_directory(programFile("folder.plv"));
    std::vector<std::string> names = {programFile("folder.plv")};
    // A named pipe is added only where the system can make one.
    if (testing_support::MakeNamedPipe(programFile("pipe.plv")))
        names.push_back(programFile("pipe.plv"));
    createSettingsKey();
    ShowMainForm = true;
    CurrentFile = "kept.plv";
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        questions.answerFile(name);
        try {
            form->file_openClick(form->file_open);
            ADD_FAILURE() << "opened";
        } catch (const EFOpenError& error) {
            // `rfind` at position 0 tests that the message starts with this text, the name
            // followed by what the path is.
            EXPECT_EQ(std::string(error.what()).rfind("Cannot open file " + name + ": it is ", 0), 0u)
                << error.what();
        }
        EXPECT_EQ(CurrentFile, "kept.plv");

        // The same name from the command line or the settings: reported, and never waited on.
        ShowMainForm = false;
        CurrentFile = name;
        // Opening a pipe for reading can block until a writer appears. This path must throw
        // instead of waiting.
        EXPECT_THROW(form->file_openClick(nullptr), EFOpenError);
        ShowMainForm = true;
        CurrentFile = "kept.plv";
    }
}

TEST_F(DocumentTest, OpenCancelledAtTheQuestionChangesNothing)
{
    ShowMainForm = true;
    form->TreeView->Items().AddChild(nullptr, "unsaved");
    Modified = true;
    questions.answerMessage(MessageAnswer::Cancel);
    form->file_openClick(form->file_open);
    EXPECT_EQ(firstCaption(), "unsaved");
    EXPECT_TRUE(Modified);
}

TEST_F(DocumentTest, FileWithoutTheMagicShowsInvalidFormatAndAnEmptyTree)
{
    WriteFile(programFile("text.plv"), "just some text");
    form->TreeView->Items().AddChild(nullptr, "before");
    Modified = true;
    CurrentFile = "text.plv";
    // Ok answers the format error message, the only question expected.
    questions.answerMessage(MessageAnswer::Ok);
    form->file_openClick(nullptr);
    ASSERT_EQ(questions.asked.size(), 1u);
    EXPECT_EQ(questions.asked[0].caption, "Error");
    EXPECT_EQ(questions.asked[0].text, "Invalid format");
    EXPECT_EQ(questions.asked[0].icon, MessageIcon::Error);
    // The earlier tree is replaced by an empty one, the title names the file, and `Modified` is
    // cleared.
    EXPECT_EQ(form->TreeView->Items().Count(), 0);
    EXPECT_EQ(title(), "Кламбир v1.4 - text.plv");
    EXPECT_FALSE(Modified);
}

// The file that was no collection is never written over by Save: it asks for a name.
TEST_F(DocumentTest, SaveAfterAFileWithoutTheMagicAsksWhereAndLeavesTheFile)
{
    WriteFile(programFile("text.plv"), "just some text");
    CurrentFile = "text.plv";
    questions.answerMessage(MessageAnswer::Ok);
    form->file_openClick(nullptr);
    form->TreeView->Items().AddChild(nullptr, "new");
    Modified = true;
    questions.answerFile(programFile("chosen.plv"));
    form->file_saveClick();
    // The first question is the format error from Open, and the second is the Save dialog that
    // replaces writing over the text file.
    ASSERT_EQ(questions.asked.size(), 2u);
    EXPECT_EQ(questions.asked[1].file.mode, FileDialogMode::Save);
    EXPECT_EQ(ReadFile(programFile("text.plv")), "just some text");
    EXPECT_EQ(CurrentFile, "chosen.plv");
}

TEST_F(DocumentTest, DamagedFileKeepsWhatWasReadAndReportsTheError)
{
    TTovTreeNodes nodes;
    nodes.AddChild(nullptr, "A")->LinkAddresses().Add("http://a");
    nodes[0]->LinkDescriptions().Add("a");
    nodes.AddChild(nullptr, std::string(200, 'B'));
    SaveToFile(nodes, programFile("damaged.plv"));
    std::string bytes = ReadFile(programFile("damaged.plv"));
    WriteFile(programFile("damaged.plv"), bytes.substr(0, bytes.size() - 100));
    CurrentFile = "damaged.plv";

    // The load throws, but the nodes read before the damage stay in the tree. The first category
    // is selected and listed, and the tree's update count is back at zero.
    EXPECT_THROW(form->file_openClick(nullptr), std::exception);
    EXPECT_EQ(firstCaption(), "A");
    EXPECT_EQ(form->ListView->Count(), 1) << "the first category is selected and listed";
    EXPECT_EQ(form->TreeView->Items().UpdateCount(), 0) << "the tree is not left locked";
    EXPECT_EQ(title(), "Кламбир v1.4 - damaged.plv");
}

TEST_F(DocumentTest, MissingFileOpensNothingSilently)
{
    form->TreeView->Items().AddChild(nullptr, "kept");
    CurrentFile = "nowhere.plv";
    // A missing file opens nothing and raises no question, so the old tree stays.
    form->file_openClick(nullptr);
    EXPECT_EQ(firstCaption(), "kept");
    EXPECT_TRUE(questions.asked.empty());
}

TEST_F(DocumentTest, CloseWithCancelKeepsRunningAndWritesNothing)
{
    createSettingsKey();
    CurrentFile = "unsaved.plv";
    Modified = true;
    // Cancel must refuse closing without writing the file or the `LastFile` setting.
    questions.answerMessage(MessageAnswer::Cancel);
    bool canClose = true;
    form->FormCloseQuery(canClose);
    EXPECT_FALSE(canClose);
    EXPECT_FALSE(std::filesystem::exists(programFile("unsaved.plv")));
    EXPECT_EQ(ReadUserString(SettingsKey, "LastFile"), "");

    // No allows closing without saving anything.
    questions.answerMessage(MessageAnswer::No);
    form->FormCloseQuery(canClose);
    EXPECT_TRUE(canClose);
    EXPECT_FALSE(std::filesystem::exists(programFile("unsaved.plv")));

    // With no changes, closing is allowed without a question; none is queued.
    Modified = false;
    form->FormCloseQuery(canClose);
    EXPECT_TRUE(canClose) << "nothing to ask about";
}
