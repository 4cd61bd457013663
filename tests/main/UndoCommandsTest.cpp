#include "main/MainWindowFixture.h"

#include "controls/QtText.h"
#include "model/CollectionFile.h"

#include <QApplication>
#include <QTest>

#include <chrono>
#include <filesystem>

namespace {

using testing_support::UserText;

const std::string kLangFolder = PELVOR_LANG_DATA;

// The shipped language files beside a collection of Work (Programming) and Web, opened as the
// program opens a file.
class UndoCommandsTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        for (const char* name : {"English.LNG", "Russian.LNG"})
            std::filesystem::copy_file(kLangFolder + "/" + name, programFile(name));
        writeCollection({{"Work", {"http://work/"}}, {"Web", {"http://a/", "http://b/", "http://c/"}}});
        form = createMainForm();
        form->ApplyLanguage(programFile("English.LNG"));
        CurrentFile = "undo.plv";
        form->OpenCurrentFile(nullptr);
    }

    void TearDown() override { form.reset(); }

    struct Category
    {
        std::string caption;
        std::vector<std::string> links;
    };

    void writeCollection(const std::vector<Category>& categories) const
    {
        TTovTreeNodes nodes;
        for (const Category& category : categories) {
            TTovTreeNode* node = nodes.AddChild(nullptr, category.caption);
            for (const std::string& link : category.links)
                node->AddLink(link, "about " + link);
        }
        const std::string path = programFile("undo.plv");
        SaveToFile(nodes, path + ".new");
        std::filesystem::rename(path + ".new", path);
        std::filesystem::last_write_time(path,
                                         std::filesystem::last_write_time(path) + std::chrono::seconds(2));
    }

    TTovTreeNode* category(const std::string& caption) const
    {
        for (TTovTreeNode* node = form->TreeView->Items().GetFirstNode(); node; node = node->GetNext())
            if (node->Text() == caption)
                return node;
        return nullptr;
    }

    std::string text(const QAction* action) const { return fromQString(action->text()); }

    void showActive()
    {
        form->show();
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    std::unique_ptr<TForm1> form;
};

TEST_F(UndoCommandsTest, MenuTextsNameTheStepInBothLanguages)
{
    struct Case
    {
        const char* file;
        const char* undoAlone;
        const char* redoAlone;
        const char* undoDelete;
        const char* redoDelete;
    };
    const Case cases[] = {
        {"English.LNG", "&Undo", "&Redo", "&Undo delete category", "&Redo delete category"},
        {"Russian.LNG", "&Отменить", "&Вернуть", "&Отменить удаление категории",
         "&Вернуть удаление категории"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        form->ApplyLanguage(programFile(c.file));
        // Opened again: a history of its own.
        form->OpenCurrentFile(nullptr);
        EXPECT_EQ(text(form->a_undo), UserText(c.undoAlone));
        EXPECT_EQ(text(form->a_redo), UserText(c.redoAlone));
        EXPECT_FALSE(form->a_undo->isEnabled());
        EXPECT_FALSE(form->a_redo->isEnabled());

        form->TreeView->SetSelected(category("Web"));
        questions.answerMessage(MessageAnswer::Yes);
        form->a_del_catExecute(form->a_del_cat);
        ASSERT_EQ(category("Web"), nullptr);
        EXPECT_EQ(text(form->a_undo), UserText(c.undoDelete));
        EXPECT_TRUE(form->a_undo->isEnabled());
        EXPECT_FALSE(form->a_redo->isEnabled());

        form->a_undo->trigger();
        ASSERT_NE(category("Web"), nullptr);
        EXPECT_EQ(text(form->a_undo), UserText(c.undoAlone));
        EXPECT_EQ(text(form->a_redo), UserText(c.redoDelete));
        EXPECT_TRUE(form->a_redo->isEnabled());
        form->a_redo->trigger();
        EXPECT_EQ(category("Web"), nullptr);
    }
    // The Edit menu starts with them.
    ASSERT_GE(form->pv_edit->actions().size(), 2);
    EXPECT_EQ(form->pv_edit->actions()[0], form->a_undo);
    EXPECT_EQ(form->pv_edit->actions()[1], form->a_redo);
}

TEST_F(UndoCommandsTest, KeysUndoAndRedo)
{
    EXPECT_EQ(form->a_undo->shortcuts(), QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+Z"))});
    EXPECT_EQ(form->a_redo->shortcuts(), (QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+Shift+Z")),
                                                              QKeySequence(QStringLiteral("Ctrl+Y"))}));

    showActive();
    TTovTreeNode* web = category("Web");
    form->TreeView->SetSelected(web);
    form->ListView->SetItemIndex(form->ListView->RowOfLink(1));
    questions.answerMessage(MessageAnswer::Yes);
    form->a_link_delExecute(form->a_link_del);
    ASSERT_EQ(web->LinkCount(), 2);
    QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(web->LinkCount(), 3);
    QTest::keyClick(form.get(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(web->LinkCount(), 2);
    QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(web->LinkCount(), 2);
}

TEST_F(UndoCommandsTest, UndoBackToTheSaveLeavesTheCollectionClean)
{
    TTovTreeNode* web = category("Web");
    form->TreeView->SetSelected(web);
    form->ListView->SetItemIndex(form->ListView->RowOfLink(0));
    questions.answerMessage(MessageAnswer::Yes);
    form->a_link_delExecute(form->a_link_del);
    EXPECT_TRUE(Modified);
    form->a_undo->trigger();
    EXPECT_FALSE(Modified) << "back as the file holds it";
    form->a_redo->trigger();
    EXPECT_TRUE(Modified);

    form->file_saveClick();
    EXPECT_FALSE(Modified);
    EXPECT_TRUE(form->a_undo->isEnabled()) << "a save keeps the history";
    form->ListView->SetItemIndex(form->ListView->RowOfLink(0));
    questions.answerMessage(MessageAnswer::Yes);
    form->a_link_delExecute(form->a_link_del);
    EXPECT_TRUE(Modified);
    form->a_undo->trigger();
    EXPECT_FALSE(Modified) << "back as saved";
    form->a_undo->trigger();
    EXPECT_TRUE(Modified) << "before the save";
    form->a_redo->trigger();
    EXPECT_FALSE(Modified);

    // New and Open start a history of their own.
    form->OpenCurrentFile(nullptr);
    EXPECT_FALSE(form->a_undo->isEnabled());
    EXPECT_FALSE(form->a_redo->isEnabled());
}

TEST_F(UndoCommandsTest, UndoAndRedoSelectTheAffectedCategoryAndLink)
{
    TTovTreeNode* web = category("Web");
    TTovTreeNode* work = category("Work");
    form->TreeView->SetSelected(web);
    form->ListView->SetItemIndex(form->ListView->RowOfLink(1));
    questions.answerMessage(MessageAnswer::Yes);
    form->a_link_delExecute(form->a_link_del);

    form->TreeView->SetSelected(work);
    form->a_undo->trigger();
    EXPECT_EQ(form->TreeView->Selected(), web);
    EXPECT_EQ(form->ListView->Category(), web);
    EXPECT_EQ(form->ListView->SelectedLink(), 1);
    EXPECT_EQ(form->ListView->Count(), 3);

    form->TreeView->SetSelected(work);
    form->a_redo->trigger();
    EXPECT_EQ(form->TreeView->Selected(), web);
    EXPECT_EQ(form->ListView->Count(), 2);
}

TEST_F(UndoCommandsTest, DeleteKeyInTheTreeDeletesTheCategoryAskingFirst)
{
    showActive();
    form->TreeView->SetSelected(category("Web"));
    form->TreeView->setFocus();
    questions.answerMessage(MessageAnswer::No);
    QTest::keyClick(form->TreeView, Qt::Key_Delete);
    ASSERT_EQ(questions.asked.size(), 1u);
    EXPECT_NE(questions.asked[0].text.find("Web"), std::string::npos);
    EXPECT_NE(category("Web"), nullptr);

    questions.answerMessage(MessageAnswer::Yes);
    QTest::keyClick(form->TreeView, Qt::Key_Delete);
    EXPECT_EQ(category("Web"), nullptr);
    form->a_undo->trigger();
    EXPECT_NE(category("Web"), nullptr);
}

TEST_F(UndoCommandsTest, AReloadFromDiskIsAStepOfItsOwn)
{
    writeCollection({{"Elsewhere", {"http://else/"}}});
    form->CheckDiskChange();
    ASSERT_NE(category("Elsewhere"), nullptr);
    EXPECT_FALSE(Modified) << "the collection is what the file holds";
    form->a_undo->trigger();
    EXPECT_EQ(category("Elsewhere"), nullptr);
    ASSERT_NE(category("Web"), nullptr);
    EXPECT_EQ(category("Web")->LinkCount(), 3);
    EXPECT_TRUE(Modified) << "the file holds something else now";
    form->a_redo->trigger();
    EXPECT_NE(category("Elsewhere"), nullptr);
    EXPECT_FALSE(Modified);
}

} // namespace
