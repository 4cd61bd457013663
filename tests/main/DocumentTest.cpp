#include "main/MainWindowFixture.h"

#include "controls/QtText.h"
#include "model/CollectionFile.h"
#include "settings/SettingsKey.h"
#include "settings/TovTools.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

using testing_support::ReadFile;
using testing_support::UserText;
using testing_support::WriteFile;

namespace {

class DocumentTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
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
        const TTovTreeNode* node = form->TreeView->Items().GetFirstNode();
        return node ? node->Text() : std::string("(empty)");
    }

    std::string title() const { return fromQString(form->windowTitle()); }

    std::unique_ptr<TForm1> form;
};

} // namespace

TEST_F(DocumentTest, SaveTwiceKeepsTheFirstSaveAsBackup)
{
    CurrentFile = "twice.plv";
    form->TreeView->Items().AddChild(nullptr, "first");
    Modified = true;
    form->file_saveClick();
    EXPECT_FALSE(Modified);
    const std::string first = ReadFile(programFile("twice.plv"));
    EXPECT_FALSE(std::filesystem::exists(programFile("twice.plv.bak")));

    form->TreeView->Items().AddChild(nullptr, "second");
    form->file_saveClick();
    EXPECT_EQ(ReadFile(programFile("twice.plv.bak")), first);
    EXPECT_NE(ReadFile(programFile("twice.plv")), first);
}

TEST_F(DocumentTest, FailedSaveLeavesFileAndBackupAndStaysModified)
{
    CurrentFile = "kept.plv";
    writeCollection(programFile("kept.plv"), "old");
    // A backup that cannot be replaced: a folder with something in it.
    std::filesystem::create_directories(programFile("kept.plv.bak/inside"));
    const std::string before = ReadFile(programFile("kept.plv"));
    form->TreeView->Items().AddChild(nullptr, "new");
    Modified = true;

    EXPECT_THROW(form->file_saveClick(), std::exception);
    EXPECT_TRUE(Modified);
    EXPECT_EQ(ReadFile(programFile("kept.plv")), before);
    EXPECT_TRUE(std::filesystem::is_directory(programFile("kept.plv.bak/inside")));
    for (const auto& entry : std::filesystem::directory_iterator(programDir().path()))
        EXPECT_EQ(entry.path().filename().string().find("kept.plv."), entry.path().filename() == "kept.plv.bak" ? 0u : std::string::npos)
            << "a temporary file was left: " << entry.path();
}

TEST_F(DocumentTest, SaveWhereNoFileCanBeCreatedReportsAndStaysModified)
{
    CurrentFile = "missing-folder/x.plv";
    Modified = true;
    try {
        form->file_saveClick();
        ADD_FAILURE() << "the save succeeded";
    } catch (const std::exception& error) {
        // The folder's refusal comes with the system's reason, so the user knows to choose Save as.
        EXPECT_NE(std::string(error.what()).find("x.plv: " + std::string(std::strerror(ENOENT))), std::string::npos)
            << error.what();
    }
    EXPECT_TRUE(Modified);
}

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
    EXPECT_EQ(CurrentFile, "chosen.plv");
    EXPECT_EQ(title(), "Кламбир v1.4 - chosen.plv");
    EXPECT_TRUE(std::filesystem::exists(programFile("chosen.plv")));
    EXPECT_FALSE(Modified);
}

TEST_F(DocumentTest, SaveAsOntoAnExistingFileBacksItUpAndLeavesTheOldFile)
{
    createSettingsKey();
    writeCollection(programFile("old.plv"), "old");
    writeCollection(programFile("target.plv"), "target");
    const std::string oldContent = ReadFile(programFile("old.plv"));
    const std::string targetContent = ReadFile(programFile("target.plv"));
    CurrentFile = "old.plv";
    form->file_openClick(nullptr);
    questions.answerFile(programFile("target.plv"));

    form->file_saveasClick();
    EXPECT_EQ(questions.asked.back().file.fileName, "old.plv");
    EXPECT_EQ(CurrentFile, programFile("target.plv"));
    EXPECT_EQ(ReadFile(programFile("old.plv")), oldContent);
    EXPECT_EQ(ReadFile(programFile("target.plv.bak")), targetContent);
    EXPECT_EQ(ReadFile(programFile("target.plv")), oldContent);
    EXPECT_EQ(ReadUserString(SettingsKey, "LastFile"), programFile("target.plv"));
    EXPECT_EQ(title(), "Кламбир v1.4 - target.plv");
}

TEST_F(DocumentTest, NewUpperCasesTheNameAndAddsTheExtension)
{
    const std::pair<std::string, std::string> cases[] = {
        {"notes", "NOTES.PLV"},
        {"a.plv", "A.PLV"},
        {"x.PLV.txt", "X.PLV.TXT"},
        {"", ".PLV"},
        {UserText("заметки"), UserText("ЗАМЕТКИ.PLV")},
    };
    for (const auto& [entered, expected] : cases) {
        form->TreeView->Items().AddChild(nullptr, "gone");
        Modified = true;
        questions.answerInput(entered);
        form->file_newClick();
        EXPECT_EQ(CurrentFile, expected) << entered;
        EXPECT_EQ(form->TreeView->Items().Count(), 0);
        EXPECT_TRUE(Modified) << "New leaves the flag as it was";
        EXPECT_FALSE(std::filesystem::exists(programFile(expected))) << "no file is made";
    }
    EXPECT_EQ(questions.asked.back().caption, "MFileNew (en)");
    EXPECT_EQ(questions.asked.back().text, "NewCollectionName (en)");

    questions.answerInput(std::nullopt);
    form->file_newClick();
    EXPECT_EQ(CurrentFile, UserText("ЗАМЕТКИ.PLV")) << "a cancelled New changes nothing";
}

TEST_F(DocumentTest, OpenAnsweringYesThenCancellingTheSaveStillOpens)
{
    createSettingsKey();
    ShowMainForm = true;
    writeCollection(programFile("other.plv"), "other");
    form->TreeView->Items().AddChild(nullptr, "unsaved");
    Modified = true;
    questions.answerMessage(MessageAnswer::Yes).answerFile(std::nullopt).answerFile(programFile("other.plv"));

    form->file_openClick(form->file_open);
    ASSERT_EQ(questions.asked.size(), 3u);
    EXPECT_EQ(questions.asked[0].caption, "MFileExit (en)");
    EXPECT_EQ(questions.asked[0].text, "NotSaved (en)\r\n ?");
    EXPECT_EQ(questions.asked[0].buttons, MessageButtons::YesNoCancel);
    EXPECT_EQ(questions.asked[2].file.title, "MFileOpen (en)");
    EXPECT_EQ(firstCaption(), "other");
    EXPECT_EQ(form->ListView->Count(), 1);
    EXPECT_FALSE(Modified);
    EXPECT_EQ(ReadUserString(SettingsKey, "LastFile"), programFile("other.plv"));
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
    questions.answerMessage(MessageAnswer::Ok);
    form->file_openClick(nullptr);
    ASSERT_EQ(questions.asked.size(), 1u);
    EXPECT_EQ(questions.asked[0].caption, "Error");
    EXPECT_EQ(questions.asked[0].text, "Invalid format");
    EXPECT_EQ(questions.asked[0].icon, MessageIcon::Error);
    EXPECT_EQ(form->TreeView->Items().Count(), 0);
    EXPECT_EQ(title(), "Кламбир v1.4 - text.plv");
    EXPECT_FALSE(Modified);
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
    form->file_openClick(nullptr);
    EXPECT_EQ(firstCaption(), "kept");
    EXPECT_TRUE(questions.asked.empty());
}

TEST_F(DocumentTest, CloseWithCancelKeepsRunningAndWritesNothing)
{
    createSettingsKey();
    CurrentFile = "unsaved.plv";
    Modified = true;
    questions.answerMessage(MessageAnswer::Cancel);
    bool canClose = true;
    form->FormCloseQuery(canClose);
    EXPECT_FALSE(canClose);
    EXPECT_FALSE(std::filesystem::exists(programFile("unsaved.plv")));
    EXPECT_EQ(ReadUserString(SettingsKey, "LastFile"), "");

    questions.answerMessage(MessageAnswer::No);
    form->FormCloseQuery(canClose);
    EXPECT_TRUE(canClose);
    EXPECT_FALSE(std::filesystem::exists(programFile("unsaved.plv")));

    Modified = false;
    form->FormCloseQuery(canClose);
    EXPECT_TRUE(canClose) << "nothing to ask about";
}
