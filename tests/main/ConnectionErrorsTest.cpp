#include "main/MainWindowFixture.h"

#include "controls/ApplicationError.h"
#include "controls/QtText.h"
#include "model/TTovTreeNodes.h"

#include <QAction>

#include <gmock/gmock.h>

#include <filesystem>
#include <functional>

using testing::HasSubstr;
using testing_support::TempDir;

namespace {

// A command that fails when chosen from its menu: its error comes as one error box, as the
// application shows it, and the window goes on working.
struct FailingCommand
{
    const char* name;
    // Sets up the failure (files, script answers) and gives the action to trigger.
    std::function<QAction*(TForm1& form, const TempDir& program, ScriptedQuestions& questions)> arrange;
    // A part of the error's message.
    const char* message;
};

void PrintTo(const FailingCommand& command, std::ostream* out)
{
    *out << command.name;
}

class ConnectionErrorsTest : public ProgramFixture, public testing::WithParamInterface<FailingCommand>
{
protected:
    void SetUp() override
    {
        writeLanguage("One.lng", languageEntries("one"));
        writeLanguage("Two.lng", languageEntries("two"));
        ChosenLanguageFile = "One.lng";
        SetApplicationErrorReport([](const std::exception& error) { showErrorMessage(error.what()); });
        form = createMainForm();
    }

    void TearDown() override { SetApplicationErrorReport(nullptr); }

    std::unique_ptr<TForm1> form;
};

std::string categories(const TTovTreeNodes& nodes)
{
    std::string text;
    for (const TTovTreeNode* node = nodes.GetFirstNode(); node; node = node->GetNext())
        text += node->Text() + ";";
    return text;
}

// A changed collection named in a folder that is not there, saved by the action.
auto saveIntoMissingFolder(QAction* TForm1::*action)
{
    return [action](TForm1& form, const TempDir& program, ScriptedQuestions&) {
        CurrentFile = program.file("missing-folder/kept.plv");
        Modified = true;
        return form.*action;
    };
}

// A file in a folder that is not there, chosen in the file dialog of the action.
auto chooseInMissingFolder(QAction* TForm1::*action, const char* name)
{
    return [action, name](TForm1& form, const TempDir& program, ScriptedQuestions& questions) {
        questions.answerFile(program.file(std::string("missing-folder/") + name));
        return form.*action;
    };
}

const FailingCommand kFailingCommands[] = {
    {"SaveIntoMissingFolder", saveIntoMissingFolder(&TForm1::file_save), "missing-folder"},
    {"SaveFromTrayIntoMissingFolder", saveIntoMissingFolder(&TForm1::tray_save), "missing-folder"},
    {"SaveAsIntoMissingFolder", chooseInMissingFolder(&TForm1::file_saveas, "new.plv"), "missing-folder"},
    {"OpenAFolder",
     [](TForm1& form, const TempDir& program, ScriptedQuestions& questions) {
         // The window on screen, as when a person chooses the command.
         ShowMainForm = true;
         std::filesystem::create_directory(program.file("folder.plv"));
         questions.answerFile(program.file("folder.plv"));
         return form.file_open;
     },
     "folder.plv"},
    {"LanguageWhoseFileIsGone",
     [](TForm1& form, const TempDir& program, ScriptedQuestions&) {
         std::filesystem::remove(program.file("Two.lng"));
         return form.LanguageMenuItems[form.LanguageFileName(0) == "Two.lng" ? 0 : 1];
     },
     "Two.lng"},
#ifdef PELVOR_WITH_EXCHANGE
    {"ExportIntoMissingFolder", chooseInMissingFolder(&TForm1::file_export, "bookmarks.html"),
     "missing-folder"},
    {"ImportADamagedFile",
     [](TForm1& form, const TempDir&, ScriptedQuestions& questions) {
         questions.answerFile(PELVOR_TEST_DATA "/exchange/damaged/truncated.xbel");
         return form.file_import;
     },
     "truncated.xbel"},
#endif
};

} // namespace

TEST_P(ConnectionErrorsTest, FailedCommandShowsOneErrorBoxAndTheWindowWorksOn)
{
    const FailingCommand& command = GetParam();
    QAction* action = command.arrange(*form, programDir(), questions);
    ASSERT_TRUE(action->isEnabled());
    questions.answerMessage(MessageAnswer::Ok);

    EXPECT_NO_THROW(action->trigger());
    std::vector<ScriptedQuestions::Question> boxes;
    for (const ScriptedQuestions::Question& question : questions.asked)
        if (question.kind == ScriptedQuestions::Kind::Message)
            boxes.push_back(question);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].icon, MessageIcon::Error);
    EXPECT_THAT(boxes[0].text, HasSubstr(command.message));
    EXPECT_FALSE(questions.pending());

    // The next command runs as usual.
    questions.answerInput("after");
    form->a_add_cat->trigger();
    EXPECT_THAT(categories(form->TreeView->Items()), HasSubstr("after;"));
    EXPECT_TRUE(Modified);
}

INSTANTIATE_TEST_SUITE_P(Commands, ConnectionErrorsTest, testing::ValuesIn(kFailingCommands),
                         [](const testing::TestParamInfo<FailingCommand>& info) { return info.param.name; });
