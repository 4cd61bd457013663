// The link list shows the selected category's links as they stand after every command that
// changes them, and never keeps a category that has gone.
#include "DialogFixture.h"

#include "model/CollectionFile.h"

#include <functional>

namespace {

// Web holds a file address between two web addresses; Mail one link.
class ListFollowsEdits : public DialogFixture
{
public:
    using DialogFixture::form;
    using DialogFixture::questions;
    using DialogFixture::whileOpen;

    void SetUp() override
    {
        createWindows();
        web = items().AddChild(nullptr, "Web");
        mail = items().AddChild(nullptr, "Mail");
        for (const char* address : {"http://one/", "/home/two.html", "http://three/"})
            web->AddLink(address, std::string("about ") + address);
        mail->AddLink("mailto:me@example.org", "me");
        form->TreeView->SetSelected(web);
        form->TreeViewClick(form->TreeView);
    }

    // Opens the dialog by `command`, fills it in and applies it.
    void applyDialog(const std::function<void()>& command, const std::string& address, int category)
    {
        whileOpen(
            command,
            [&] {
                dialog->SetAddress(address);
                dialog->SetDescription("new");
                dialog->cbCategory->setCurrentIndex(category);
                dialog->bApply->click();
            },
            true);
    }

    // The list shows the tree's selected category, row by row as its lists hold them.
    void expectListShowsSelection()
    {
        const TListView& list = *form->ListView;
        const TTovTreeNode* node = form->TreeView->Selected();
        EXPECT_EQ(list.Category(), node);
        EXPECT_TRUE(list.InStep());
        ASSERT_EQ(list.Count(), node ? node->LinkCount() : 0);
        for (int row = 0; row < list.Count(); ++row) {
            EXPECT_EQ(list.Caption(row), node->LinkAddress(list.LinkOfRow(row))) << "row " << row;
            EXPECT_EQ(list.SubItem(row), node->LinkDescription(list.LinkOfRow(row))) << "row " << row;
        }
    }

    TTovTreeNode* web = nullptr;
    TTovTreeNode* mail = nullptr;
};

struct EditCase
{
    const char* name;
    std::function<void(ListFollowsEdits&)> edit;
};

const EditCase kEdits[] = {
    {"AddToTheShownCategory",
     [](ListFollowsEdits& t) { t.applyDialog([&] { t.form->a_link_addExecute(); }, "http://four/", 0); }},
    {"AddToAnotherCategory",
     [](ListFollowsEdits& t) { t.applyDialog([&] { t.form->a_link_addExecute(); }, "http://four/", 1); }},
    {"ChangeInPlace",
     [](ListFollowsEdits& t) {
         t.form->ListView->SetItemIndex(1);
         t.applyDialog([&] { t.form->a_link_modExecute(); }, "/home/changed.txt", 0);
         EXPECT_EQ(t.web->LinkAddress(1), "/home/changed.txt");
     }},
    {"ChangeIntoAnotherCategory",
     [](ListFollowsEdits& t) {
         t.form->ListView->SetItemIndex(0);
         t.applyDialog([&] { t.form->a_link_modExecute(); }, "http://moved/", 1);
         EXPECT_EQ(t.web->LinkCount(), 2);
     }},
    {"DeleteLink",
     [](ListFollowsEdits& t) {
         t.form->ListView->SetItemIndex(1);
         t.questions.answerMessage(MessageAnswer::Yes);
         t.form->a_link_delExecute(t.form->a_link_del);
         EXPECT_EQ(t.web->LinkCount(), 2);
     }},
    {"MoveUp",
     [](ListFollowsEdits& t) {
         t.form->ListView->SetItemIndex(2);
         t.form->LinkMove(t.form->a_link_up);
         EXPECT_EQ(t.form->ListView->SelectedLink(), 1);
         EXPECT_EQ(t.web->LinkAddress(1), "http://three/");
     }},
    {"MoveDown",
     [](ListFollowsEdits& t) {
         t.form->ListView->SetItemIndex(0);
         t.form->LinkMove(t.form->a_link_down);
         EXPECT_EQ(t.form->ListView->SelectedLink(), 1);
         EXPECT_EQ(t.web->LinkAddress(1), "http://one/");
     }},
    {"DeleteCategory",
     [](ListFollowsEdits& t) {
         t.questions.answerMessage(MessageAnswer::Yes);
         t.form->a_del_catExecute(t.form->a_del_cat);
     }},
    {"FindChoosesALinkOfAnotherCategory",
     [](ListFollowsEdits& t) {
         t.form->ShowFoundLink(t.mail, 0);
         EXPECT_EQ(t.form->ListView->SelectedLink(), 0);
     }},
    {"FindChoosesALinkAddedBehindTheListsBack",
     [](ListFollowsEdits& t) {
         t.web->InsertLink(0, "http://zero/", "zero");
         t.form->ShowFoundLink(t.web, 3);
         EXPECT_EQ(t.form->ListView->Caption(t.form->ListView->ItemIndex()), "http://three/");
     }},
    {"NewCollection",
     [](ListFollowsEdits& t) {
         t.questions.answerInput("fresh");
         t.form->file_newClick();
         EXPECT_EQ(t.form->TreeView->Items().Count(), 0);
     }},
};

class EveryEdit : public ListFollowsEdits, public testing::WithParamInterface<EditCase>
{
};

TEST_P(EveryEdit, LeavesTheListShowingTheSelectedCategoryAsItStands)
{
    Modified = false;
    GetParam().edit(*this);
    expectListShowsSelection();
}

INSTANTIATE_TEST_SUITE_P(Commands, EveryEdit, testing::ValuesIn(kEdits),
                         [](const auto& info) { return std::string(info.param.name); });

struct GoneCase
{
    const char* name;
    std::function<void(TTovTreeNodes&, TTovTreeNode* shown)> remove;
};

class CategoryGone : public ListFollowsEdits, public testing::WithParamInterface<GoneCase>
{
};

TEST_P(CategoryGone, TheListLetsGoOfItBeforeItGoes)
{
    TTovTreeNode* shown = items().AddChild(web, "Shown");
    shown->AddLink("http://shown/", "shown");
    form->TreeView->SetSelected(shown);
    form->TreeViewClick(form->TreeView);
    ASSERT_EQ(form->ListView->Category(), shown);
    // Gone without any command that shows another category afterwards: the list shows the
    // category the tree selects in its place, or none.
    GetParam().remove(items(), shown);
    expectListShowsSelection();
}

INSTANTIATE_TEST_SUITE_P(
    Removals, CategoryGone,
    testing::Values(GoneCase{"Deleted",
                             [](TTovTreeNodes& nodes, TTovTreeNode* shown) { nodes.Delete(shown); }},
                    GoneCase{"ParentDeleted", [](TTovTreeNodes& nodes,
                                                 TTovTreeNode* shown) { nodes.Delete(shown->Parent()); }},
                    GoneCase{"Cleared", [](TTovTreeNodes& nodes, TTovTreeNode*) { nodes.Clear(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListFollowsEdits, OpenShowsTheFirstCategoryOfTheNewFile)
{
    TTovTreeNodes saved;
    TTovTreeNode* only = saved.AddChild(nullptr, "Only");
    only->AddLink("http://saved/", "saved");
    SaveToFile(saved, programFile("other.plv"));
    CurrentFile = programFile("other.plv");
    form->OpenCurrentFile(nullptr);
    ASSERT_EQ(form->ListView->Count(), 1);
    EXPECT_EQ(form->ListView->Caption(0), "http://saved/");
    expectListShowsSelection();
}

} // namespace
