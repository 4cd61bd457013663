/*
 * Drives the main window that ProgramFixture sets up: its title and tray tip, icons loaded from
 * the ICONS folder and matched to categories, the link list following the tree, menus and
 * shortcuts, in-place renaming, layout when resized, and the window placement kept in the
 * settings. Each test makes a form with createMainForm, sets shared values such as CurrentFile or
 * settings entries, calls the form's handlers directly and then reads its widgets.
 */
#include "main/MainWindowFixture.h"

#include "controls/QtText.h"
#include "controls/TIconSet.h"
#include "controls/TImageList.h"
#include "model/CollectionFile.h"
#include "platform/ProgramFolder.h"
#include "settings/SettingsKey.h"
#include "settings/SettingsStore.h"
#include "settings/TovTools.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QSplitter>
#include <QTest>

using testing_support::UserText;

namespace {

class MainWindowTest : public ProgramFixture
{
};

std::string title(const TForm1& form)
{
    // Converted to std::string so titles compare with plain literals.
    return fromQString(form.windowTitle());
}

} // namespace

TEST_F(MainWindowTest, TitleAndTrayTipNameTheCollection)
{
    auto form = createMainForm();
    // With no CurrentFile the title and the tip name a default collection.
    EXPECT_EQ(title(*form), "Кламбир v1.4 - Untitled.PLV");
    EXPECT_EQ(form->TrayTip(), "Кламбир v1.4 - Untitled.PLV");

    CurrentFile = programFile("links.plv");
    form->UpdateTitle();
    EXPECT_EQ(title(*form), "Кламбир v1.4 - links.plv");

    // A file outside the program folder keeps its whole path, where the one inside it above shows
    // its name alone.
    CurrentFile = "/elsewhere/links.plv";
    form->UpdateTitle();
    EXPECT_EQ(title(*form), "Кламбир v1.4 - /elsewhere/links.plv");
}

TEST_F(MainWindowTest, TrayTipIsCutToSixtyThreeBytesOnALetter)
{
    auto form = createMainForm();
    // "Кламбир v1.4 - " takes 22 bytes; each Cyrillic letter two more.
    CurrentFile = UserText("Очень длинное имя файла коллекции ссылок.plv");
    form->UpdateTitle();
    const std::string& tip = form->TrayTip();
    // The long name pushes the tip past 63 bytes; the cut lands at 63, or at 62 when the 63rd byte
    // would be the first half of a two-byte letter, which these two bounds allow.
    EXPECT_LE(tip.size(), 63u);
    EXPECT_GE(tip.size(), 62u);
    // Decoding and re-encoding the UTF-8 gives the same bytes only when no letter was cut in half.
    EXPECT_EQ(QString::fromUtf8(tip).toUtf8().toStdString(), tip) << "a letter was split";
    EXPECT_EQ(title(*form).substr(0, tip.size()), tip);
    EXPECT_EQ(fromQString(form->TrayIcon()->toolTip()), tip);
}

TEST_F(MainWindowTest, IconsKeepTheFileSystemOrderAndCategoriesFindThemByName)
{
    // Created in an order that is not alphabetical; the list follows the folder's own order.
    writeIcon("ZEBRA.BMP", Qt::red);
    writeIcon("APPLE.BMP", Qt::green);
    writeIcon("MANGO.BMP", Qt::blue);
    // A folder named like a bitmap and a file that holds no bitmap: the count below expects the
    // folder passed over and the broken file kept.
    std::filesystem::create_directory(programDir().path() / "ICONS" / "FOLDER.BMP");
    testing_support::WriteFile(programFile("ICONS/BROKEN.BMP"), "not a bitmap");
    auto form = createMainForm();
    ASSERT_EQ(form->Icons->Names().size(), 4u) << "the folder named like a bitmap is passed over";
    EXPECT_EQ(form->Icons->Images()->Count(), 4);

    TTovTreeNodes nodes;
    for (const char* name : {"MANGO.BMP", "zebra.bmp", "APPLE.BMP", ""})
        nodes.AddChild(nullptr, name)->SetImageName(name);
    SaveToFile(nodes, programFile("icons.plv"));
    // A bare name: the fixture made the program folder the working folder, so the open finds the
    // file just saved there.
    CurrentFile = "icons.plv";
    form->file_openClick(nullptr);

    const std::vector<std::string>& names = form->Icons->Names();
    const auto indexOf = [&](const std::string& name) {
        const auto found = std::find(names.begin(), names.end(), name);
        // Absent names give -1, the same value a category without a matching icon shows.
        return found == names.end() ? -1 : static_cast<int>(found - names.begin());
    };
    TTovTreeNodes& items = form->TreeView->Items();
    EXPECT_EQ(items[0]->ImageIndex(), indexOf("MANGO.BMP"));
    EXPECT_EQ(items[0]->SelectedIndex(), indexOf("MANGO.BMP"));
    EXPECT_EQ(items[1]->ImageIndex(), -1) << "names match in their own case only";
    EXPECT_EQ(items[2]->ImageIndex(), indexOf("APPLE.BMP"));
    EXPECT_EQ(items[3]->ImageIndex(), -1);
    EXPECT_FALSE(form->Icons->Images()->Image(indexOf("BROKEN.BMP")).isNull())
        << "a file that is no bitmap still gives an image";
}

TEST_F(MainWindowTest, LinkListFollowsTheSelectedCategory)
{
    auto form = createMainForm();
    TTovTreeNodes& items = form->TreeView->Items();
    TTovTreeNode* web = items.AddChild(nullptr, "Web");
    web->LinkAddresses().Add("http://a.b/c.html");
    web->LinkDescriptions().Add("page");
    web->LinkAddresses().Add("http://a.b/");
    web->LinkDescriptions().Add("site");
    TTovTreeNode* empty = items.AddChild(nullptr, "Empty");

    // Selecting a category fills the list from its two parallel lists and copies its caption into
    // Edit.
    form->TreeView->SetSelected(web);
    ASSERT_EQ(form->ListView->Count(), 2);
    EXPECT_EQ(form->ListView->Caption(1), "http://a.b/");
    EXPECT_EQ(form->ListView->SubItem(1), "site");
    EXPECT_EQ(fromQString(form->Edit->text()), "Web");
    EXPECT_EQ(form->ListView->RowBackground(0), QColor(255, 170, 255));
    EXPECT_EQ(form->ListView->RowBackground(1), QColor(170, 250, 175));

    form->TreeView->SetSelected(empty);
    EXPECT_EQ(form->ListView->Count(), 0);
    EXPECT_EQ(fromQString(form->Edit->text()), "Empty");

    items.Delete(empty);
    // With the category deleted and nothing selected, the list and the edit both go empty.
    form->TreeView->SetSelected(nullptr);
    EXPECT_EQ(form->ListView->Count(), 0);
    EXPECT_TRUE(form->Edit->text().isEmpty());
}

TEST_F(MainWindowTest, MenusHoldEveryItemWithItsShortcut)
{
    auto form = createMainForm();
    const auto names = [](const QMenu* menu) {
        QStringList list;
        // Separators become "-", so one joined string checks each item's name and its place.
        for (const QAction* action : menu->actions())
            list << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
        return list.join(u',');
    };
#ifdef PELVOR_WITH_EXCHANGE
    EXPECT_EQ(names(form->pv_file), u"file_new,file_open,file_save,file_saveas,-,file_import,file_import_browser,file_export,-,file_exit");
#else
    EXPECT_EQ(names(form->pv_file), u"file_new,file_open,file_save,file_saveas,-,file_exit");
#endif
    EXPECT_EQ(names(form->pv_edit), u"a_undo,a_redo,-,a_image_change,a_image_clear,-,a_add_cat,a_add_subcat,a_del_cat,-,"
                                    "a_link_add,a_link_del,a_link_mod,a_link_copy2clip,a_link_up,a_link_down,-,a_link_find,a_link_duplicates,-,"
                                    "a_links_check,a_links_checkall");
    EXPECT_EQ(names(form->PopupTray), u"tray_restore,tray_settings,-,a_link_add,a_link_find,tray_save,-,tray_exit");
    EXPECT_EQ(form->PopupTray->defaultAction(), form->tray_restore);
    EXPECT_EQ(form->file_new->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
    EXPECT_EQ(form->file_open->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    EXPECT_EQ(form->file_save->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    EXPECT_EQ(form->file_exit->shortcut(), QKeySequence(QStringLiteral("Alt+X")));
    EXPECT_EQ(form->a_link_find->shortcut(), QKeySequence(QStringLiteral("Ctrl+F")));
    // The tool button and the menu item share one action, so both run the same command.
    EXPECT_EQ(form->sbAddLink->defaultAction(), form->a_link_add);
    // The controls take their designed sizes as the window is laid out for the screen.
    form->show();
    EXPECT_EQ(form->centralWidget()->size(), QSize(587, 259));
    EXPECT_EQ(form->TreeView->size(), QSize(209, 233));
    EXPECT_EQ(form->ListView->size(), QSize(369, 233));
}

TEST_F(MainWindowTest, RenamingACategoryInTheTreeMarksTheCollectionModified)
{
    auto form = createMainForm();
    form->show();
    TTovTreeNode* node = form->TreeView->Items().AddChild(nullptr, "Old");
    form->TreeView->SetSelected(node);
    const auto rename = [&](const QString& text) {
        // An ASSERT here leaves only the lambda; the events processed after EditText let the
        // in-place editor appear before it is searched for.
        ASSERT_TRUE(form->TreeView->EditText(node));
        QApplication::processEvents();
        QLineEdit* editor = nullptr;
        // The last visible QLineEdit among the tree's children is taken as the editor.
        for (QLineEdit* candidate : form->TreeView->findChildren<QLineEdit*>())
            if (candidate->isVisible())
                editor = candidate;
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        // Return commits the edit; the events processed next let the handlers that follow the
        // commit run before the checks.
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    };
    rename(QStringLiteral("Old"));
    EXPECT_FALSE(Modified) << "the same name changes nothing";
    rename(QStringLiteral("New"));
    EXPECT_EQ(node->Text(), "New");
    EXPECT_TRUE(Modified);
    EXPECT_EQ(fromQString(form->Edit->text()), "New");
}

namespace {

// Where a control lies from the client area's lower right corner.
QPoint fromLowerRight(const TForm1& form, const QWidget* control)
{
    // QRect::right() is left plus width minus one, so each value is the gap plus one; the tests
    // only compare it with itself before and after a resize.
    const QRect place(control->mapTo(form.centralWidget(), QPoint(0, 0)), control->size());
    const QSize area = form.centralWidget()->size();
    return {area.width() - place.right(), area.height() - place.bottom()};
}

} // namespace

TEST_F(MainWindowTest, AGrownWindowGivesTheRoomToTheListAndKeepsTheButtonsInTheirCorners)
{
    auto form = createMainForm();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    const QPoint down = fromLowerRight(*form, form->sbDown);
    const QPoint image = form->sbImage->mapTo(form->centralWidget(), QPoint(0, 0));
    // Where the first link button lies from the list's lower left corner.
    const auto underList = [&form] {
        QWidget* area = form->centralWidget();
        return form->sbAddLink->mapTo(area, QPoint(0, 0)) -
               form->ListView->mapTo(area, QPoint(0, form->ListView->height()));
    };
    const QPoint addLink = underList();

    // Worked numbers: growing by 400 x 200 takes the tree from 209 x 233 to 209 x 433 and the list
    // from 369 x 233 to 769 x 433, so all the added width goes to the list.
    form->resize(form->width() + 400, form->height() + 200);
    QApplication::processEvents();
    EXPECT_EQ(form->TreeView->size(), QSize(209, 433)) << "the tree grows in height only";
    EXPECT_EQ(form->ListView->size(), QSize(769, 433));
    // The down button keeps its distance from the lower right corner, the image button its place
    // from the upper left, and the add button its offset under the list.
    EXPECT_EQ(fromLowerRight(*form, form->sbDown), down);
    EXPECT_EQ(form->sbImage->mapTo(form->centralWidget(), QPoint(0, 0)), image);
    EXPECT_EQ(underList(), addLink);
    EXPECT_GT(form->ListView->columnWidth(0), form->ListView->columnWidth(1))
        << "the address takes the larger share";
}

TEST_F(MainWindowTest, SizePlaceMaximisedStateAndSplitterAreKeptForTheNextStart)
{
    // With the key present this is a normal run rather than a first one, and the placement stored
    // at close is read back by the next form.
    createSettingsKey();
    {
        auto form = createMainForm();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        form->setGeometry(QRect(60, 70, 700, 450));
        QApplication::processEvents();
        form->Splitter->setSizes({300, 397});
        bool canClose = false;
        // The close query stores the size, place and splitter; the form is then destroyed at the
        // end of the block without being closed.
        form->FormCloseQuery(canClose);
        ASSERT_TRUE(canClose);
    }
    {
        auto form = createMainForm();
        EXPECT_EQ(form->geometry(), QRect(60, 70, 700, 450));
        EXPECT_FALSE(form->windowState() & Qt::WindowMaximized);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        EXPECT_EQ(form->Splitter->sizes().front(), 300);
        // The tree is 4 pixels narrower than the 300-pixel pane it sits in.
        EXPECT_EQ(form->TreeView->width(), 296);

        form->showMaximized();
        QApplication::processEvents();
        bool canClose = false;
        // canClose is not checked here; the maximised state is what the third form reads back.
        form->FormCloseQuery(canClose);
    }
    auto form = createMainForm();
    EXPECT_TRUE(form->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(form->geometry().size(), QSize(700, 450)) << "the size it goes back to";
}

TEST_F(MainWindowTest, SettingsWithoutAPlaceOrWithOneOffEveryScreenGiveTheDesignedWindow)
{
    // The sizes are the designed ones the menu test pins, and the frame must sit within 4 pixels
    // (Manhattan length) of the centre of the primary screen's available area.
    const auto expectDesigned = [this] {
        auto form = createMainForm();
        form->show();
        EXPECT_EQ(form->centralWidget()->size(), QSize(587, 259));
        EXPECT_EQ(form->TreeView->size(), QSize(209, 233));
        EXPECT_EQ(form->ListView->size(), QSize(369, 233));
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        EXPECT_LE((form->frameGeometry().center() - screen.center()).manhattanLength(), 4)
            << "in the middle of the screen";
        EXPECT_FALSE(form->windowState() & Qt::WindowMaximized);
    };
    createSettingsKey();
    // A settings key holding a flag but no placement values.
    WriteUserFlag(SettingsKey, "ClipboardHook", true);
    expectDesigned();

    TWindowPlacement away;
    // A placement off every screen is dropped whole, its width and splitter included.
    away.left = -5000;
    away.top = -5000;
    away.width = 800;
    away.height = 400;
    away.splitter = 250;
    WriteWindowPlacement(away);
    expectDesigned();

    // One value of another type spoils the whole place.
    WriteWindowPlacement({10, 10, 800, 400, true, 250});
    // The width rewritten as text, with the same number, is enough to drop a placement that lies
    // on the screen.
    WriteUserString(SettingsKey, "WindowWidth", "800");
    expectDesigned();
}
