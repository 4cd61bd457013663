/*
 * Tests of the duplicates window opened from the main window's action. The fixture builds a
 * three-category tree with five links, four of which fall into two groups. The tests read the
 * window's list and count and pick rows through its selection model. They press Show and Delete,
 * with undo and redo afterwards, and change the collection behind the window to see the list
 * rebuilt. The listing is also compared with the `duplicates` output of the command-line tool on
 * the same collection saved to a file.
 */
#include "main/MainWindowFixture.h"

#include "controls/QtText.h"
#include "main/Globals.h"
#include "main/TDuplicatesWindow.h"
#include "model/CollectionFile.h"
#include "support/ScriptedQuestions.h"
#include "tools/PlvToolRun.h"

#include <QEventLoop>
#include <QItemSelectionModel>
#include <QTest>
#include <QTimer>

using testing_support::UserText;

namespace {

class DuplicatesWindowTest : public ProgramFixture
{
protected:
    DuplicatesWindowTest()
    {
        // The delete question and the window's texts are given fixed wording so the tests can
        // match numbers filled into `%d`.
        Entries entries = languageEntries("en");
        for (auto& [key, text] : entries)
            if (key == "DuplicatesSureToDelete")
                text = "delete %d?";
        entries.emplace_back("DuplicatesTitle", "duplicates");
        entries.emplace_back("DuplicatesCount", "groups %d, links %d");
        entries.emplace_back("DuplicatesNone", "none");
        writeLanguage("English.LNG", entries);
        form = createMainForm();
        window = form->DuplicatesWindow;
        TTovTreeNodes& items = form->TreeView->Items();
        work = items.AddChild(nullptr, "Work");
        projects = items.AddChild(work, UserText("Проекты"));
        home = items.AddChild(nullptr, "Home");
        add(work, "http://example.com/a", "A");
        add(work, "https://x.example/", "X");
        // Only the first line of this two-line description shows in the list.
        add(projects, "HTTP://Example.com/a/?utm_source=mail", "A again\r\nsecond line");
        // This link appears in no group of the expected listing, and it is the one Home keeps
        // after the deletion below.
        add(home, "http://example.com/a#top", "a fragment");
        add(home, "https://X.example", "X upper");
    }

    static void add(TTovTreeNode* category, const std::string& address, const std::string& description)
    {
        category->LinkAddresses().Add(address);
        category->LinkDescriptions().Add(description);
    }

    // Lets the event loop wait, as the program does between events.
    static void settle()
    {
        for (int i = 0; i < 2; ++i) {
            QEventLoop loop;
            QTimer::singleShot(2, &loop, &QEventLoop::quit);
            loop.exec();
        }
    }

    // Reads the first three columns of every row, joined with tabs, in the form the expected rows
    // are written.
    std::vector<std::string> listed() const
    {
        const QAbstractItemModel* model = window->lvDuplicates->model();
        std::vector<std::string> rows;
        for (int row = 0; row < model->rowCount(); ++row) {
            QStringList columns;
            for (int column = 0; column < 3; ++column)
                columns << model->index(row, column).data().toString();
            rows.push_back(fromQString(columns.join(u'\t')));
        }
        return rows;
    }

    // Selects whole rows and makes the first given row current without changing the selection.
    // `rows` must not be empty.
    void choose(std::initializer_list<int> rows)
    {
        QItemSelectionModel* selection = window->lvDuplicates->selectionModel();
        selection->clearSelection();
        for (const int row : rows)
            selection->select(window->lvDuplicates->model()->index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        selection->setCurrentIndex(window->lvDuplicates->model()->index(*rows.begin(), 0),
                                   QItemSelectionModel::NoUpdate);
    }

    std::unique_ptr<TForm1> form;
    TDuplicatesWindow* window = nullptr;
    TTovTreeNode* work = nullptr;
    TTovTreeNode* projects = nullptr;
    TTovTreeNode* home = nullptr;
};

} // namespace

TEST_F(DuplicatesWindowTest, ListsTheGroupsAsPlvtoolPrintsThem)
{
    form->a_link_duplicates->trigger();
    ASSERT_TRUE(window->isVisible());
    const std::vector<std::string> expected = {
        UserText("Work\thttp://example.com/a\tA"),
        UserText("Work\\Проекты\tHTTP://Example.com/a/?utm_source=mail\tA again"),
        UserText("Work\thttps://x.example/\tX"),
        UserText("Home\thttps://X.example\tX upper"),
    };
    EXPECT_EQ(listed(), expected);
    EXPECT_EQ(fromQString(window->stCount->text()), "groups 2, links 4");
    EXPECT_EQ(fromQString(window->windowTitle()), "duplicates");

    const std::string file = programFile("dup.plv");
    SaveToFile(form->TreeView->Items(), file);
    // The tool prints the same rows, with a blank line between the two groups, and exits with code
    // 1 for this collection.
    const PlvToolResult r = runPlvTool({"duplicates", file});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, expected[0] + "\n" + expected[1] + "\n\n" + expected[2] + "\n" + expected[3] + "\n");
}

TEST_F(DuplicatesWindowTest, ShowSelectsTheLinkInTheMainWindow)
{
    form->a_link_duplicates->trigger();
    // The main window is sent to the tray first, so Show has to bring it back.
    form->OnMinimize();
    // Row 3 is Home's second link, so Show selects Home and list index 1.
    choose({3});
    window->bShow->click();
    EXPECT_EQ(form->TreeView->Selected(), home);
    EXPECT_EQ(form->ListView->ItemIndex(), 1);
    EXPECT_TRUE(form->isVisible()) << "out of the tray";
    EXPECT_TRUE(window->isVisible()) << "the window stays open";
}

TEST_F(DuplicatesWindowTest, DeleteAsksThenDeletesTheChosenLinks)
{
    ScriptedQuestions questions;
    form->a_link_duplicates->trigger();
    Modified = false;

    // Rows 1 and 3 are the Проекты link and Home's upper-case X link, so the question reads
    // "delete 2?".
    choose({1, 3});
    questions.answerMessage(MessageAnswer::No);
    window->bDelete->click();
    ASSERT_EQ(questions.asked.size(), 1u);
    EXPECT_EQ(questions.asked[0].caption, "Confirmation (en)");
    EXPECT_EQ(questions.asked[0].text, "delete 2?");
    EXPECT_EQ(questions.asked[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(listed().size(), 4u) << "nothing deleted";
    EXPECT_FALSE(Modified);

    questions.answerMessage(MessageAnswer::Yes);
    window->bDelete->click();
    EXPECT_EQ(projects->LinkAddresses().Count(), 0);
    EXPECT_EQ(home->LinkAddresses().Count(), 1);
    EXPECT_EQ(home->LinkAddresses()[0], "http://example.com/a#top");
    EXPECT_TRUE(Modified);
    EXPECT_TRUE(listed().empty());
    EXPECT_EQ(fromQString(window->stCount->text()), "none");

    // One link is asked about by its address, as Delete link asks.
    add(home, "http://EXAMPLE.com/a", "again");
    settle();
    ASSERT_EQ(listed().size(), 2u);
    choose({1});
    questions.answerMessage(MessageAnswer::Yes);
    window->bDelete->click();
    ASSERT_EQ(questions.asked.size(), 3u);
    EXPECT_EQ(questions.asked[2].text, "SureToDeleteLink (en)\r\nhttp://EXAMPLE.com/a ?");
    EXPECT_EQ(home->LinkAddresses().Count(), 1);
}

// The links deleted together come back together, and the list follows them back.
TEST_F(DuplicatesWindowTest, DeletedLinksComeBackWithOneUndo)
{
    ScriptedQuestions questions;
    form->a_link_duplicates->trigger();
    choose({1, 3});
    questions.answerMessage(MessageAnswer::Yes);
    window->bDelete->click();
    ASSERT_EQ(projects->LinkAddresses().Count(), 0);
    ASSERT_EQ(home->LinkAddresses().Count(), 1);

    form->a_undo->trigger();
    settle();
    EXPECT_EQ(projects->LinkAddresses().Count(), 1);
    EXPECT_EQ(home->LinkAddresses().Count(), 2);
    EXPECT_EQ(listed().size(), 4u);
    // Undo is disabled after one step, which shows both links were deleted as one step.
    EXPECT_FALSE(form->a_undo->isEnabled()) << "one step for both links";

    form->a_redo->trigger();
    settle();
    EXPECT_EQ(projects->LinkAddresses().Count(), 0);
    EXPECT_EQ(home->LinkAddresses().Count(), 1);
    EXPECT_TRUE(listed().empty());
}

TEST_F(DuplicatesWindowTest, TheListFollowsTheCollection)
{
    form->a_link_duplicates->trigger();
    ASSERT_EQ(listed().size(), 4u);

    // The bare address joins the first group, giving five rows still in two groups.
    add(home, "example.com/a", "bare");
    settle();
    EXPECT_EQ(listed().size(), 5u);
    EXPECT_EQ(fromQString(window->stCount->text()), "groups 2, links 5");
    // Changing Work's second link leaves its upper-case partner alone, so that group disappears
    // and 5 − 2 = 3 rows remain.
    work->LinkAddresses().Put(1, "https://y.example/");
    settle();
    EXPECT_EQ(listed().size(), 3u);
    work->SetText("Job");
    settle();
    EXPECT_EQ(listed().front(), "Job\thttp://example.com/a\tA");
    // Deleting Проекты removes its link, leaving the renamed Job link and the bare one.
    form->TreeView->Items().Delete(projects);
    settle();
    EXPECT_EQ(listed(),
              (std::vector<std::string>{"Job\thttp://example.com/a\tA", "Home\texample.com/a\tbare"}));

    // A category deleted with nothing in between: Show must not reach the gone category.
    form->TreeView->Items().Delete(work);
    // Without `settle`, `Choose` runs right after the deletion. The list must already be empty, so
    // no row points at the deleted category.
    window->Choose(0);
    EXPECT_TRUE(listed().empty());
    form->TreeView->Items().Clear();
    settle();
    EXPECT_EQ(fromQString(window->stCount->text()), "none");
}
