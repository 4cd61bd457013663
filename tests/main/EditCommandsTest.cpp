/*
 * Exercises the main window's edit commands: adding and deleting categories, deleting, moving and
 * copying links, clearing icons, dragging categories, keyboard shortcuts, and handing links and
 * the manual to the desktop. Before each test the fixture writes an English language file and
 * builds a small tree of categories with links. Each test then triggers QActions or drives the
 * widgets through QTest, answers dialogs through the fixture's scripted questions object, and
 * checks the tree, the link list, the Modified flag and which commands are enabled. Commands
 * update their enabled state when the program is idle, so tests call idle() between a change and
 * any check of isEnabled().
 */
#include "main/MainWindowFixture.h"

#include "controls/QtText.h"
#include "controls/ShellOpenRecorder.h"
#include "model/CategoryPath.h"
#include "model/CollectionFile.h"

#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gmock/gmock.h>

using testing::ElementsAre;

namespace {

// Adds to both parallel lists at once, so the address and the description of each link share an
// index and the two lists stay the same length.
void addLink(TTovTreeNode* node, const std::string& address, const std::string& description)
{
    node->LinkAddresses().Add(address);
    node->LinkDescriptions().Add(description);
}

// Work (Programming (Tools), Home), Web; links in Programming, Home and Web.
class EditCommandsTest : public ProgramFixture
{
protected:
    // The fixture tree has five categories: Work with Programming (two links, child Tools) and
    // Home (one link), and Web (three links). Later tests rely on these counts, such as
    // Items().Count() being 5.
    void SetUp() override
    {
        Entries entries = languageEntries("en");
        // Runs before writeLanguage and createMainForm, so a derived fixture's changes are in the
        // file the form reads when it is created.
        adjustLanguage(entries);
        writeLanguage("EN.LNG", entries);
        form = createMainForm();
        TTovTreeNodes& items = form->TreeView->Items();
        work = items.AddChild(nullptr, "Work");
        programming = items.AddChild(work, "Programming");
        addLink(programming, "http://qt.io/", "Qt");
        addLink(programming, "http://cppreference.com/", "C++");
        tools = items.AddChild(programming, "Tools");
        home = items.AddChild(work, "Home");
        addLink(home, "mailto:me@example.com", "me");
        web = items.AddChild(nullptr, "Web");
        addLink(web, "http://a.example/", "first");
        addLink(web, "http://b.example/", "second");
        addLink(web, "http://c.example/", "third");
    }

    void TearDown() override { form.reset(); }

    // Hook for derived fixtures. The default keeps every entry.
    virtual void adjustLanguage(Entries&) {}

    // Lets the event loop wait once, as the program does whenever it is idle.
    static void idle()
    {
        QEventLoop loop;
        // The 1 ms single-shot quits the local loop only after the events already queued, such as
        // those posted by a selection change, have been handled.
        QTimer::singleShot(1, &loop, &QEventLoop::quit);
        loop.exec();
    }

    // Selects the category and lets the commands follow.
    void select(TTovTreeNode* node)
    {
        form->TreeView->SetSelected(node);
        idle();
    }

    // The category is selected first because the list is refilled with that category's links, and
    // the row index is only meaningful in the refilled list.
    void selectLink(TTovTreeNode* node, int row)
    {
        form->TreeView->SetSelected(node);
        form->ListView->SetItemIndex(row);
        idle();
    }

    // Key clicks reach the focused widget only in an active window. The gtest ASSERT returns only
    // from this helper, not from the calling test.
    void showActive()
    {
        form->show();
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    // Each root caption is followed by one space, so the fixture tree gives "Work Web " and an
    // empty tree gives "".
    std::string rootCaptions() const
    {
        std::string captions;
        const TTovTreeNodes& items = form->TreeView->Items();
        for (int i = 0; i < items.RootCount(); ++i)
            captions += items.Root(i)->Text() + " ";
        return captions;
    }

    std::unique_ptr<TForm1> form;
    TTovTreeNode* work = nullptr;
    TTovTreeNode* programming = nullptr;
    TTovTreeNode* tools = nullptr;
    TTovTreeNode* home = nullptr;
    TTovTreeNode* web = nullptr;
};

// With an empty answer the roots stay "Work Web " but Modified is still set. A cancelled dialog
// (nullopt) changes neither. "News" appends a third root. In every case the selection and the
// three-link list of Web stay as they were.
TEST_F(EditCommandsTest, AddCategoryAddsALastTopLevelCategoryAndMarksTheCollectionEvenWhenEmpty)
{
    struct Case
    {
        std::optional<std::string> entry;
        std::string roots;
        bool modified;
    };
    const Case cases[] = {
        {"", "Work Web ", true},
        {std::nullopt, "Work Web ", false},
        {"News", "Work Web News ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry.value_or("(cancelled)"));
        TTovTreeNodes& items = form->TreeView->Items();
        // Brings the tree back to the fixture's two roots so the cases do not affect each other.
        // Root(2) is deleted repeatedly because each deletion shifts the later roots down.
        while (items.RootCount() > 2)
            items.Delete(items.Root(2));
        // Cleared so each case's expectation reflects only this one trigger.
        Modified = false;
        form->TreeView->SetSelected(web);
        questions.answerInput(c.entry);
        form->a_add_cat->trigger();
        ASSERT_FALSE(questions.asked.empty());
        EXPECT_EQ(questions.asked.back().caption, "MEditAddCategory (en)");
        EXPECT_EQ(questions.asked.back().text, "");
        EXPECT_EQ(rootCaptions(), c.roots);
        EXPECT_EQ(Modified, c.modified);
        EXPECT_EQ(form->TreeView->Selected(), web) << "the new category is not selected";
        EXPECT_EQ(form->ListView->Count(), 3);
        // Only when a root was actually added: a new category starts with no icon, so both indices
        // are -1.
        if (items.RootCount() == 3) {
            EXPECT_EQ(items.Root(2)->ImageIndex(), -1);
            EXPECT_EQ(items.Root(2)->SelectedIndex(), -1);
        }
    }
}

// The question's text is the selected category's path joined with a backslash, "Work\Programming".
// The new child is appended after Tools at index 1, while the parent stays selected and collapsed.
// Unlike adding a top-level category, an empty answer here neither adds a child nor sets Modified.
TEST_F(EditCommandsTest, AddSubCategoryAsksWithTheCategoryPathAndAddsALastChild)
{
    select(programming);
    questions.answerInput("Editors");
    form->a_add_subcat->trigger();
    ASSERT_EQ(questions.asked.size(), 1u);
    EXPECT_EQ(questions.asked[0].caption, "MEditAddSubCategory (en)");
    EXPECT_EQ(questions.asked[0].text, "Work\\Programming");
    ASSERT_EQ(programming->Count(), 2);
    TTovTreeNode* added = programming->Item(1);
    EXPECT_EQ(added->Text(), "Editors");
    EXPECT_EQ(added->ImageIndex(), -1);
    EXPECT_EQ(added->SelectedIndex(), -1);
    EXPECT_EQ(form->TreeView->Selected(), programming);
    EXPECT_FALSE(programming->Expanded());
    EXPECT_TRUE(Modified) << "closing would lose the new category unasked";

    Modified = false;
    questions.answerInput("");
    form->a_add_subcat->trigger();
    EXPECT_EQ(programming->Count(), 2);
    EXPECT_FALSE(Modified);
}

// Answering No keeps all five categories. Yes removes Work together with Programming, Tools and
// Home, leaving one. The selection then falls on Web, whose three links fill the list and whose
// caption fills the edit field.
TEST_F(EditCommandsTest, DeletingACategoryAsksAndTakesItsBranchAndLinks)
{
    select(work);
    questions.answerMessage(MessageAnswer::No);
    form->a_del_cat->trigger();
    ASSERT_EQ(questions.asked.size(), 1u);
    EXPECT_EQ(questions.asked[0].caption, "Confirmation (en)");
    EXPECT_EQ(questions.asked[0].text, "SureToDeleteCategory (en)\r\nWork ?");
    EXPECT_EQ(questions.asked[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(questions.asked[0].icon, MessageIcon::None);
    EXPECT_EQ(form->TreeView->Items().Count(), 5);
    EXPECT_FALSE(Modified);

    questions.answerMessage(MessageAnswer::Yes);
    form->a_del_cat->trigger();
    // Lets the selection that follows the deletion reach the list and the edit field before they
    // are checked.
    idle();
    EXPECT_EQ(form->TreeView->Items().Count(), 1);
    EXPECT_EQ(rootCaptions(), "Web ");
    EXPECT_EQ(form->TreeView->Selected(), web);
    ASSERT_EQ(form->ListView->Count(), 3);
    EXPECT_EQ(form->ListView->Caption(0), "http://a.example/");
    EXPECT_EQ(fromQString(form->Edit->text()), "Web");
    EXPECT_TRUE(Modified);
}

// Home holds a single link. After deleting it, every link command except Add is disabled, because
// a category is still selected. With no category selected, the commands that need a category are
// disabled as well, while Add category stays enabled.
TEST_F(EditCommandsTest, DeletingTheOnlyLinkEmptiesTheListAndDisablesTheLinkCommands)
{
    selectLink(home, 0);
    EXPECT_TRUE(form->a_link_del->isEnabled());
    questions.answerMessage(MessageAnswer::Yes);
    form->a_link_del->trigger();
    ASSERT_EQ(questions.asked.size(), 1u);
    EXPECT_EQ(questions.asked[0].caption, "Confirmation (en)");
    EXPECT_EQ(questions.asked[0].text, "SureToDeleteLink (en)\r\nmailto:me@example.com ?");
    EXPECT_TRUE(LinkLines(home).empty());
    EXPECT_EQ(form->ListView->Count(), 0);
    EXPECT_TRUE(Modified);
    // Enabled states follow only after the program goes idle, so this comes before the checks.
    idle();
    for (QAction* action :
         {form->a_link_del, form->a_link_mod, form->a_link_copy2clip, form->a_link_up, form->a_link_down})
        EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
    EXPECT_TRUE(form->a_link_add->isEnabled());
    EXPECT_TRUE(form->a_del_cat->isEnabled());

    form->TreeView->SetSelected(nullptr);
    idle();
    EXPECT_FALSE(form->a_link_add->isEnabled());
    EXPECT_FALSE(form->a_add_subcat->isEnabled());
    EXPECT_FALSE(form->a_image_clear->isEnabled());
    EXPECT_TRUE(form->a_add_cat->isEnabled());
}

// Row 1 of Web moves up: the order a,b,c becomes b,a,c and the selection follows to row 0, where
// Up is disabled. Two Downs then take b from row 0 to row 1 (a,b,c) and on to row 2 (a,c,b), where
// Down is disabled.
TEST_F(EditCommandsTest, MovingALinkSwapsItWithItsNeighbourAndTheButtonsFollowAtOnce)
{
    selectLink(web, 1);
    EXPECT_TRUE(form->a_link_up->isEnabled());
    EXPECT_TRUE(form->a_link_down->isEnabled());
    form->a_link_up->trigger();
    EXPECT_THAT(LinkLines(web), ElementsAre("http://b.example/ second", "http://a.example/ first",
                                        "http://c.example/ third"));
    EXPECT_EQ(form->ListView->ItemIndex(), 0);
    EXPECT_EQ(form->ListView->Caption(0), "http://b.example/");
    EXPECT_TRUE(Modified);
    idle();
    EXPECT_FALSE(form->a_link_up->isEnabled());
    EXPECT_TRUE(form->a_link_down->isEnabled());

    form->a_link_down->trigger();
    form->a_link_down->trigger();
    EXPECT_THAT(LinkLines(web), ElementsAre("http://a.example/ first", "http://c.example/ third",
                                        "http://b.example/ second"));
    idle();
    EXPECT_EQ(form->ListView->ItemIndex(), 2);
    EXPECT_TRUE(form->a_link_up->isEnabled());
    EXPECT_FALSE(form->a_link_down->isEnabled());
}

// With both move texts removed, the two actions get the same fallback text, "NotFound". The test
// below expects Move down to move the link up in that case.
class EqualMoveTextsTest : public EditCommandsTest
{
protected:
    void adjustLanguage(Entries& entries) override
    {
        std::erase_if(entries, [](const auto& entry) {
            return entry.first == "MEditMoveUp" || entry.first == "MEditMoveDown";
        });
    }
};

// Row 2 (c) goes up to give a,c,b at row 1. Down then moves c up again to c,a,b at row 0. From row
// 0 a further Down changes nothing and leaves Modified false.
TEST_F(EqualMoveTextsTest, BothCommandsMoveUp)
{
    ASSERT_EQ(fromQString(form->a_link_down->toolTip()), "NotFound");
    selectLink(web, 2);
    form->a_link_up->trigger();
    idle();
    ASSERT_TRUE(form->a_link_down->isEnabled());
    form->a_link_down->trigger();
    EXPECT_THAT(LinkLines(web), ElementsAre("http://c.example/ third", "http://a.example/ first",
                                        "http://b.example/ second"));
    EXPECT_EQ(form->ListView->ItemIndex(), 0);

    // On the first row Move down is enabled but has nowhere up to go.
    idle();
    Modified = false;
    form->a_link_down->trigger();
    EXPECT_THAT(LinkLines(web), ElementsAre("http://c.example/ third", "http://a.example/ first",
                                        "http://b.example/ second"));
    EXPECT_FALSE(Modified);
}

// The form is rebuilt after BLUE.BMP is written so its icon list includes the bitmap. Both saved
// categories use that bitmap. Clearing the first one empties its name and indices, and after
// saving and reopening, the second keeps index 0, so the clear affects only the category it was
// applied to.
TEST_F(EditCommandsTest, ACategoryWithItsIconClearedHasNoneAfterSavingAndOpening)
{
    writeIcon("BLUE.BMP", Qt::blue);
    form.reset();
    form = createMainForm();
    TTovTreeNodes nodes;
    nodes.AddChild(nullptr, "Blue")->SetImageName("BLUE.BMP");
    nodes.AddChild(nullptr, "Other")->SetImageName("BLUE.BMP");
    SaveToFile(nodes, programFile("icons.plv"));
    // The file was written into the program folder, and only its bare name is set, for
    // file_openClick to open.
    CurrentFile = "icons.plv";
    form->file_openClick(nullptr);
    TTovTreeNode* blue = form->TreeView->Items()[0];
    ASSERT_EQ(blue->ImageIndex(), 0);
    idle();
    // Enabling the icon command keeps the category's own icon on its button.
    ASSERT_TRUE(form->sbImage->isEnabled());
    // Samples the centre pixel of a 16×16 rendering of the button icon.
    EXPECT_EQ(form->sbImage->icon().pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::blue));

    form->a_image_clear->trigger();
    EXPECT_EQ(blue->ImageIndex(), -1);
    EXPECT_EQ(blue->SelectedIndex(), -1);
    EXPECT_EQ(blue->ImageName(), "");
    EXPECT_TRUE(Modified);
    idle();
    EXPECT_TRUE(form->sbImage->icon().isNull());

    form->file_saveClick();
    form->file_openClick(nullptr);
    EXPECT_EQ(form->TreeView->Items()[0]->ImageIndex(), -1);
    EXPECT_EQ(form->TreeView->Items()[0]->ImageName(), "");
    EXPECT_EQ(form->TreeView->Items()[1]->ImageIndex(), 0);
}

// Home dropped on Web becomes Web's last child and keeps its link. Work dropped on its own child
// Programming changes nothing. Programming dropped on empty space at the bottom of the viewport
// becomes the last root, with Tools and its two links. Each successful drop selects the moved
// category and sets Modified.
TEST_F(EditCommandsTest, DraggingMovesACategoryWithItsBranchUnderTheDropPoint)
{
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    work->Expand(false);
    QWidget* viewport = form->TreeView->viewport();
    const auto at = [this](const TTovTreeNode* node) {
        return form->TreeView->visualRect(form->TreeView->indexOf(node)).center();
    };
    // The 20-pixel move after the press makes the gesture count as a drag before the pointer
    // reaches its end point.
    const auto drag = [&](const TTovTreeNode* node, QPoint end) {
        QTest::mousePress(viewport, Qt::LeftButton, {}, at(node));
        QTest::mouseMove(viewport, at(node) + QPoint(0, 20));
        QTest::mouseMove(viewport, end);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, end);
    };

    drag(home, at(web));
    EXPECT_EQ(home->Parent(), web);
    EXPECT_EQ(web->GetLastChild(), home);
    EXPECT_THAT(LinkLines(home), ElementsAre("mailto:me@example.com me"));
    EXPECT_EQ(form->TreeView->Selected(), home);
    EXPECT_TRUE(Modified);

    Modified = false;
    drag(work, at(programming));
    EXPECT_EQ(work->Parent(), nullptr);
    EXPECT_EQ(programming->Parent(), work);
    EXPECT_EQ(rootCaptions(), "Work Web ");
    EXPECT_FALSE(Modified);

    // Expanded again so Programming has a visible row to press on.
    work->Expand(false);
    drag(programming, QPoint(5, viewport->height() - 2));
    EXPECT_EQ(rootCaptions(), "Work Web Programming ");
    EXPECT_EQ(tools->Parent(), programming);
    EXPECT_EQ(LinkLines(programming).size(), 2u);
    EXPECT_EQ(form->TreeView->Selected(), programming);
    EXPECT_TRUE(Modified);

    // Released over the link list, or anywhere else outside the tree, the drag is cancelled.
    Modified = false;
    programming->Expand(false);
    // Maps the list's centre from list coordinates to window coordinates and then into the
    // viewport's own coordinates, which are the ones drag() releases at.
    const QPoint overList =
        viewport->mapFrom(form.get(), form->ListView->mapTo(form.get(), form->ListView->rect().center()));
    ASSERT_FALSE(viewport->rect().contains(overList));
    for (const QPoint outside : {overList, QPoint(5, -10), QPoint(5, viewport->height() + 10)}) {
        drag(tools, outside);
        EXPECT_EQ(tools->Parent(), programming);
        EXPECT_EQ(rootCaptions(), "Work Web Programming ");
        EXPECT_FALSE(Modified);
        EXPECT_EQ(form->DraggedCategory, nullptr);
    }
}

// StartDrag records the selected Programming as the dragged category. Deleting Work removes
// Programming with it. EndDrag without a target then leaves the tree as the deletion left it and
// clears DraggedCategory.
TEST_F(EditCommandsTest, ADragWhoseCategoryWentMeanwhileMovesNothing)
{
    form->TreeView->SetSelected(programming);
    form->TreeViewStartDrag(form->TreeView);
    form->TreeView->Items().Delete(work);
    form->TreeViewEndDrag(form->TreeView, nullptr, -1, -1);
    EXPECT_EQ(rootCaptions(), "Web ");
    EXPECT_EQ(form->DraggedCategory, nullptr);
}

// Uses signal spies because, with nothing selected, the triggered commands have no visible effect
// to check. Ctrl+Shift+Insert reaches a_link_mod once, and Insert reaches a_link_add even while
// that action is disabled. Shift+Insert and Ctrl+Delete reach neither. Inside the list, Delete
// asks first (No keeps all three links) and Insert adds nothing. Delete with the window focused
// and Yes answered removes one link.
TEST_F(EditCommandsTest, KeysRunTheLinkCommandsOnlyWhileTheWindowItselfHasTheFocus)
{
    showActive();
    QWidget* window = form->centralWidget();
    QSignalSpy added(form->a_link_add, &QAction::triggered);
    QSignalSpy modified(form->a_link_mod, &QAction::triggered);

    // Nothing selected: Delete asks nothing, Ctrl+Insert reaches only the command's own test.
    form->TreeView->SetSelected(nullptr);
    idle();
    window->setFocus();
    QTest::keyClick(window, Qt::Key_Delete);
    QTest::keyClick(window, Qt::Key_Insert, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(modified.count(), 1);
    EXPECT_TRUE(questions.asked.empty());
    // Insert runs even with its action disabled.
    ASSERT_FALSE(form->a_link_add->isEnabled());
    QTest::keyClick(window, Qt::Key_Insert);
    EXPECT_EQ(added.count(), 1);
    QTest::keyClick(window, Qt::Key_Insert, Qt::ShiftModifier);
    QTest::keyClick(window, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(added.count(), 1);
    EXPECT_EQ(modified.count(), 1);

    // In the list Insert is the list's; Delete deletes the selected link, asking first.
    selectLink(web, 1);
    form->ListView->setFocus();
    questions.answerMessage(MessageAnswer::No);
    QTest::keyClick(form->ListView, Qt::Key_Delete);
    QTest::keyClick(form->ListView, Qt::Key_Insert);
    EXPECT_EQ(questions.asked.size(), 1u);
    EXPECT_EQ(LinkLines(web).size(), 3u);
    EXPECT_EQ(added.count(), 1);

    window->setFocus();
    questions.answerMessage(MessageAnswer::Yes);
    QTest::keyClick(window, Qt::Key_Delete);
    EXPECT_EQ(questions.asked.size(), 2u);
    EXPECT_EQ(LinkLines(web).size(), 2u);
}

// The handler is called directly because a disabled action does not emit triggered. With no link
// selected the clipboard keeps "before". With row 2 selected it gets c's address.
TEST_F(EditCommandsTest, CopyingPutsTheSelectedAddressOnTheClipboard)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("before"));
    form->TreeView->SetSelected(web);
    form->a_link_copy2clipExecute(form->a_link_copy2clip);
    EXPECT_EQ(fromQString(clipboard->text()), "before") << "no link selected";
    selectLink(web, 2);
    form->a_link_copy2clip->trigger();
    EXPECT_EQ(fromQString(clipboard->text()), "http://c.example/");
}

// Each row is double-clicked and ShellOpenRecorder records the URLs handed to the desktop. The
// mailto address passes unchanged. The address with spaces and shell characters becomes a
// tolerantly parsed QUrl that decodes back to the exact original string. The path without a scheme
// becomes a local file under the program folder.
TEST_F(EditCommandsTest, DoubleClickHandsTheExactAddressToTheDesktop)
{
    struct Case
    {
        std::string address;
        QUrl expected;
    };
    const std::string hostile = "http://x.example/a b?q=$(touch /tmp/pwned)&r=`id`;echo|cat>'f'\"";
    const std::string file = "docs/report; rm -rf ~ $(id).pdf";
    const Case cases[] = {
        {"mailto:someone@example.com", QUrl(QStringLiteral("mailto:someone@example.com"))},
        {hostile, QUrl(toQString(hostile), QUrl::TolerantMode)},
        {file, QUrl::fromLocalFile(toQString(programFile(file)))},
    };
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    TTovTreeNode* category = form->TreeView->Items().AddChild(nullptr, "Odd");
    for (const Case& c : cases)
        addLink(category, c.address, "");
    form->TreeView->SetSelected(category);
    ShellOpenRecorder recorder;
    for (int row = 0; row < 3; ++row) {
        const QRect rect = form->ListView->visualRect(form->ListView->model()->index(row, 0));
        QTest::mouseDClick(form->ListView->viewport(), Qt::LeftButton, {}, rect.center());
    }
    ASSERT_EQ(recorder.opened.size(), 3);
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(recorder.opened[row], cases[row].expected);
    }
    EXPECT_EQ(fromQString(QUrl::fromPercentEncoding(recorder.opened[1].toEncoded())), hostile);
    EXPECT_EQ(fromQString(recorder.opened[2].toLocalFile()), programFile(file));

    // The manual is handed over whether or not it is there; nothing is reported.
    form->help_manual->trigger();
    ASSERT_EQ(recorder.opened.size(), 4);
    EXPECT_EQ(fromQString(recorder.opened[3].toLocalFile()), programFile("Pelvor.chm"));
    EXPECT_TRUE(questions.asked.empty());
}

// XDG_DATA_DIRS points at an empty folder, so the only application the desktop can find is the
// optional .desktop entry under XDG_DATA_HOME, which claims the compiled-help MIME type. An
// existing language page opens as HTML. A page reaching outside the manual folder falls back to
// manual/index.html. A missing page, or an installed viewer, gives Pelvor.chm.
TEST_F(EditCommandsTest, ManualOpensAsHtmlPagesWhereNothingOpensTheCompiledOne)
{
    // No viewer of compiled help anywhere the desktop looks, as on a stock Debian desktop.
    testing_support::TempDir systemData;
    const testing_support::ScopedEnvironment dataDirs("XDG_DATA_DIRS", systemData.path());
    const std::filesystem::path applications =
        std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "applications";
    std::filesystem::create_directories(programDir().path() / "manual/ru");
    testing_support::WriteFile(programFile("manual/index.html"), "<html></html>");
    testing_support::WriteFile(programFile("manual/ru/index.html"), "<html></html>");
    struct Case
    {
        const char* page; // the language's start page
        bool viewer;      // a program that opens .chm files is installed
        std::string opened;
    };
    const Case cases[] = {
        {"ru/index.html", false, programFile("manual/ru/index.html")},
        {"../../etc/passwd.html", false, programFile("manual/index.html")},
        {"en/missing.html", false, programFile("Pelvor.chm")},
        {"ru/index.html", true, programFile("Pelvor.chm")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.page) + (c.viewer ? " with a viewer" : ""));
        Entries entries = languageEntries("en");
        // Rewrites only the ManualPage entry, which names this case's start page.
        for (auto& [key, text] : entries)
            if (key == "ManualPage")
                text = c.page;
        writeLanguage("EN.LNG", entries);
        // A new form for each case, so it reads the rewritten language file.
        form = createMainForm();
        // Removes the previous case's viewer entry, so only this case decides whether one exists.
        std::filesystem::remove_all(applications);
        if (c.viewer) {
            std::filesystem::create_directories(applications);
            testing_support::WriteFile((applications / "chmviewer.desktop").string(),
                                       "[Desktop Entry]\nType=Application\nName=Viewer\nExec=true %f\n"
                                       "MimeType=application/vnd.ms-htmlhelp;\n");
        }
        ShellOpenRecorder recorder;
        form->help_manual->trigger();
        ASSERT_EQ(recorder.opened.size(), 1);
        EXPECT_EQ(fromQString(recorder.opened[0].toLocalFile()), c.opened);
    }
    std::filesystem::remove_all(applications);
}

} // namespace

// PATH is replaced by a folder holding only a stub xdg-open, made executable with owner_all. With
// exit status 3 the program reports ManualNotOpened with the file's path. The report arrives
// later, so QTRY_COMPARE polls for it. With exit status 0 nothing is asked. The 500 ms wait gives
// that asynchronous result time to arrive before the count is checked.
TEST_F(EditCommandsTest, AManualThatNothingOpensIsNamedInABoxToCopy)
{
    // The desktop's opener itself, finding no program: xdg-open ends with an error.
    {
        testing_support::TempDir bin;
        testing_support::WriteFile(bin.file("xdg-open"), "#!/bin/sh\nexit 3\n");
        std::filesystem::permissions(bin.file("xdg-open"), std::filesystem::perms::owner_all);
        const testing_support::ScopedEnvironment path("PATH", bin.path());
        questions.answerMessage(MessageAnswer::Ok);
        form->help_manual->trigger();
        QTRY_COMPARE(questions.asked.size(), std::size_t{1});
    }
    EXPECT_EQ(questions.asked[0].text, "ManualNotOpened (en)\n" + programFile("Pelvor.chm"));

    // An opener that took the manual: nothing is said.
    {
        testing_support::TempDir bin;
        testing_support::WriteFile(bin.file("xdg-open"), "#!/bin/sh\nexit 0\n");
        std::filesystem::permissions(bin.file("xdg-open"), std::filesystem::perms::owner_all);
        const testing_support::ScopedEnvironment path("PATH", bin.path());
        form->help_manual->trigger();
        QTest::qWait(500);
        EXPECT_EQ(questions.asked.size(), 1u);
    }
}
