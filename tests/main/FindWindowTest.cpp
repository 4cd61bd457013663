#include "main/MainWindowFixture.h"

#include "controls/QtText.h"
#include "main/TFindWindow.h"
#include "model/CollectionFile.h"
#include "support/FindCases.h"
#include "tools/PlvToolRun.h"

#include <QApplication>
#include <QEventLoop>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

using testing_support::UserText;

namespace {

class FindWindowTest : public ProgramFixture
{
protected:
    FindWindowTest()
    {
        Entries entries = languageEntries("en");
        entries.emplace_back("FoundLinks", "found %d");
        entries.emplace_back("FoundFirstLinks", "found %d, listed %d");
        writeLanguage("English.LNG", entries);
        form = createMainForm();
        find_cases::FillCollection(form->TreeView->Items());
        window = form->FindWindow;
    }

    // Opens the find window as the menu does and types the text into it.
    void type(const std::string& utf8)
    {
        form->a_link_find->trigger();
        EXPECT_TRUE(window->isVisible());
        window->eFind->clear();
        // Key by key; letters without a key code of their own come as the text of a key.
        for (const QChar c : QString::fromUtf8(utf8)) {
            if (c.unicode() < 0x80)
                QTest::keyClick(window->eFind, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, window->eFind, Qt::Key_unknown, QString(c), {});
        }
        settle();
    }

    // Lets the event loop wait once, as the program does between events: link lists are
    // looked at then, and a search that is due runs.
    static void settle()
    {
        for (int i = 0; i < 2; ++i) {
            QEventLoop loop;
            QTimer::singleShot(2, &loop, &QEventLoop::quit);
            loop.exec();
        }
    }

    // The listed links as plvtool prints them: the three columns joined by tabs.
    std::vector<std::string> listed() const
    {
        const QAbstractItemModel* model = window->lvFound->model();
        std::vector<std::string> rows;
        for (int row = 0; row < model->rowCount(); ++row) {
            QStringList columns;
            for (int column = 0; column < 3; ++column)
                columns << model->index(row, column).data().toString();
            rows.push_back(columns.join(u'\t').toStdString());
        }
        return rows;
    }

    // Chooses the listed link as a person does: into the list with the arrow keys, then Enter.
    void chooseWithKeys(int row)
    {
        QTest::keyClick(window->eFind, Qt::Key_Down);
        for (int i = 0; i < row; ++i)
            QTest::keyClick(window->lvFound, Qt::Key_Down);
        QTest::keyClick(window->lvFound, Qt::Key_Return);
    }

    // The events a window system gives for a double click: press, release, double click, release.
    static void doubleClick(QWidget* widget, QPoint at)
    {
        QTest::mouseClick(widget, Qt::LeftButton, {}, at);
        QMouseEvent event(QEvent::MouseButtonDblClick, at, widget->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
        QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
    }

    TTovTreeNode* category(int index) const { return form->TreeView->Items().GetNodeFromIndex(index); }

    std::unique_ptr<TForm1> form;
    TFindWindow* window = nullptr;
};

class FindCaseTest : public FindWindowTest, public testing::WithParamInterface<find_cases::Case>
{
};

} // namespace

// The same table of texts as the search itself: what the window lists is what plvtool prints.
TEST_P(FindCaseTest, TheWindowAndPlvtoolFindTheSameLinks)
{
    const find_cases::Case& c = GetParam();
    type(c.text);
    EXPECT_EQ(listed(), c.found);

    const std::string file = programFile("find.plv");
    SaveToFile(form->TreeView->Items(), file);
    const PlvToolResult r = runPlvTool({"find", UserText(c.text), file});
    std::string expected;
    for (const std::string& line : c.found)
        expected += line + '\n';
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.code, c.found.empty() ? 1 : 0) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Texts, FindCaseTest, testing::ValuesIn(find_cases::Cases()),
                         [](const auto& info) { return find_cases::CaseName(info.param); });

TEST_F(FindWindowTest, AChosenLinkShowsItsOwnCategoryWhenTwoShareAPath)
{
    type("example.com");
    ASSERT_EQ(listed().size(), 2u);
    // Both lines name Work\Programming; the second is the second category of that path.
    TTovTreeNode* first = category(1);
    TTovTreeNode* second = category(5);
    ASSERT_EQ(second->Text(), "Programming");
    form->OnMinimize();
    chooseWithKeys(1);
    EXPECT_EQ(form->TreeView->Selected(), second);
    EXPECT_EQ(form->ListView->ItemIndex(), 0);
    EXPECT_TRUE(ShowMainForm);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(window->isVisible()) << "the find window stays open";

    settle();
    const QRect cell = window->lvFound->visualRect(window->lvFound->model()->index(0, 1));
    doubleClick(window->lvFound->viewport(), cell.center());
    EXPECT_EQ(form->TreeView->Selected(), first);
    EXPECT_EQ(form->ListView->ItemIndex(), 0);

    type(UserText("русская"));
    chooseWithKeys(0);
    EXPECT_EQ(form->TreeView->Selected(), first);
    EXPECT_EQ(form->ListView->ItemIndex(), 1);
}

TEST_F(FindWindowTest, TheListFollowsTheCollection)
{
    type("example");
    EXPECT_EQ(listed().size(), 5u);

    // A link deleted, a category renamed, another deleted, a link moved: each listed anew.
    category(2)->LinkAddresses().Delete(0);
    category(2)->LinkDescriptions().Delete(0);
    settle();
    EXPECT_EQ(listed().size(), 4u);
    category(0)->SetText("Job");
    settle();
    EXPECT_EQ(listed().front(), "Job\\Programming\thttp://Example.COM/Qt-Docs\tQt documentation");
    form->TreeView->Items().Delete(category(5));
    settle();
    EXPECT_EQ(listed().size(), 3u);
    category(1)->LinkAddresses().Move(0, 1);
    category(1)->LinkDescriptions().Move(0, 1);
    settle();
    chooseWithKeys(0);
    EXPECT_EQ(form->ListView->ItemIndex(), 1) << "the moved link's new row";

    // A category deleted with nothing in between: choosing must not reach the gone category.
    form->TreeView->Items().Delete(category(0));
    window->Choose(0);
    EXPECT_EQ(form->TreeView->Selected(), category(0));
    EXPECT_EQ(listed(), std::vector<std::string>{"Дом\thttp://news.example.net/\tНовости дня"});

    form->TreeView->Items().Clear();
    settle();
    EXPECT_TRUE(listed().empty());
}

TEST_F(FindWindowTest, EscapeClosesAndTheTextStays)
{
    type("report");
    EXPECT_EQ(listed().size(), 1u);
    QTest::keyClick(window->eFind, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    form->a_link_find->trigger();
    settle();
    EXPECT_EQ(window->eFind->text(), QStringLiteral("report"));
    EXPECT_EQ(window->eFind->selectedText(), QStringLiteral("report"));
    EXPECT_EQ(listed().size(), 1u);
}

TEST_F(FindWindowTest, ListsTheFirstThousandAndSaysHowManyThereAre)
{
    TTovTreeNode* many = form->TreeView->Items().AddChild(nullptr, "Many");
    for (int i = 0; i < 1500; ++i) {
        many->LinkAddresses().Add("http://many/" + std::to_string(i));
        many->LinkDescriptions().Add("");
    }
    type("many");
    EXPECT_EQ(window->lvFound->model()->rowCount(), 1000);
    EXPECT_EQ(window->TotalFound(), 1500u);
    EXPECT_EQ(window->stFound->text(), QStringLiteral("found 1500, listed 1000"));
    type("many/14");
    EXPECT_EQ(listed().size(), 111u);
    EXPECT_EQ(window->stFound->text(), QStringLiteral("found 111"));
}
