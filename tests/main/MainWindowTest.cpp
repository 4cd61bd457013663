#include "main/MainWindowFixture.h"

#include "controls/QtText.h"
#include "controls/TImageList.h"
#include "model/CollectionFile.h"
#include "platform/ProgramFolder.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

using testing_support::UserText;

namespace {

class MainWindowTest : public ProgramFixture
{
};

std::string title(const TForm1& form)
{
    return fromQString(form.windowTitle());
}

} // namespace

TEST_F(MainWindowTest, TitleAndTrayTipNameTheCollection)
{
    auto form = createMainForm();
    EXPECT_EQ(title(*form), "Кламбир v1.4 - Untitled.PLV");
    EXPECT_EQ(form->TrayTip(), "Кламбир v1.4 - Untitled.PLV");

    CurrentFile = programFile("links.plv");
    form->UpdateTitle();
    EXPECT_EQ(title(*form), "Кламбир v1.4 - links.plv");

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
    EXPECT_LE(tip.size(), 63u);
    EXPECT_GE(tip.size(), 62u);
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
    std::filesystem::create_directory(programDir().path() / "ICONS" / "FOLDER.BMP");
    testing_support::WriteFile(programFile("ICONS/BROKEN.BMP"), "not a bitmap");
    auto form = createMainForm();
    ASSERT_EQ(form->IconNames.size(), 4u) << "the folder named like a bitmap is passed over";
    EXPECT_EQ(form->ImageList->Count(), 4);

    TTovTreeNodes nodes;
    for (const char* name : {"MANGO.BMP", "zebra.bmp", "APPLE.BMP", ""})
        nodes.AddChild(nullptr, name)->SetImageName(name);
    SaveToFile(nodes, programFile("icons.plv"));
    CurrentFile = "icons.plv";
    form->file_openClick(nullptr);

    const auto indexOf = [&](const std::string& name) {
        const auto found = std::find(form->IconNames.begin(), form->IconNames.end(), name);
        return found == form->IconNames.end() ? -1 : static_cast<int>(found - form->IconNames.begin());
    };
    TTovTreeNodes& items = form->TreeView->Items();
    EXPECT_EQ(items[0]->ImageIndex(), indexOf("MANGO.BMP"));
    EXPECT_EQ(items[0]->SelectedIndex(), indexOf("MANGO.BMP"));
    EXPECT_EQ(items[1]->ImageIndex(), -1) << "names match in their own case only";
    EXPECT_EQ(items[2]->ImageIndex(), indexOf("APPLE.BMP"));
    EXPECT_EQ(items[3]->ImageIndex(), -1);
    EXPECT_FALSE(form->ImageList->Image(indexOf("BROKEN.BMP")).isNull())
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
    form->TreeView->SetSelected(nullptr);
    EXPECT_EQ(form->ListView->Count(), 0);
    EXPECT_TRUE(form->Edit->text().isEmpty());
}

TEST_F(MainWindowTest, MenusHoldEveryItemWithItsShortcut)
{
    auto form = createMainForm();
    const auto names = [](const QMenu* menu) {
        QStringList list;
        for (const QAction* action : menu->actions())
            list << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
        return list.join(u',');
    };
#ifdef PELVOR_WITH_EXCHANGE
    EXPECT_EQ(names(form->pv_file), u"file_new,file_open,file_save,file_saveas,-,file_import,file_export,-,file_exit");
#else
    EXPECT_EQ(names(form->pv_file), u"file_new,file_open,file_save,file_saveas,-,file_exit");
#endif
    EXPECT_EQ(names(form->pv_edit), u"a_image_change,a_image_clear,-,a_add_cat,a_add_subcat,a_del_cat,-,"
                                    "a_link_add,a_link_del,a_link_mod,a_link_copy2clip,a_link_up,a_link_down,-,"
                                    "a_links_check,a_links_checkall");
    EXPECT_EQ(names(form->PopupTray), u"tray_restore,tray_settings,-,a_link_add,tray_save,-,tray_exit");
    EXPECT_EQ(form->PopupTray->defaultAction(), form->tray_restore);
    EXPECT_EQ(form->file_new->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
    EXPECT_EQ(form->file_open->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    EXPECT_EQ(form->file_save->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    EXPECT_EQ(form->file_exit->shortcut(), QKeySequence(QStringLiteral("Alt+X")));
    EXPECT_EQ(form->sbAddLink->defaultAction(), form->a_link_add);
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
        ASSERT_TRUE(form->TreeView->EditText(node));
        QApplication::processEvents();
        QLineEdit* editor = nullptr;
        for (QLineEdit* candidate : form->TreeView->findChildren<QLineEdit*>())
            if (candidate->isVisible())
                editor = candidate;
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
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
