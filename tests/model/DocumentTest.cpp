#include "model/AddressIndex.h"
#include "model/CollectionDocument.h"
#include "model/CollectionFile.h"
#include "model/DocumentCommands.h"
#include "model/TTovTreeNodes.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>

using testing_support::TempDir;

namespace {

std::string saved(const TTovTreeNodes& nodes)
{
    std::ostringstream out;
    SaveToStream(nodes, out);
    return out.str();
}

// Counts the addresses the collection told of, to compare with what it holds.
class AddressCounter : public TLinkAddressListener
{
public:
    void AddressAdded(std::string_view address) noexcept override { ++counts[std::string(address)]; }
    void AddressRemoved(std::string_view address) noexcept override
    {
        if (--counts[std::string(address)] == 0)
            counts.erase(std::string(address));
    }
    void AddressesDropped() noexcept override { dropped = true; }

    std::map<std::string, int> counts;
    bool dropped = false;
};

std::map<std::string, int> heldAddresses(const TTovTreeNodes& nodes)
{
    std::map<std::string, int> counts;
    for (const TTovTreeNode* n = nodes.GetFirstNode(); n; n = n->GetNext())
        for (const std::string_view address : n->LinkAddresses())
            ++counts[std::string(address)];
    return counts;
}

TTovTreeNode* find(TTovTreeNodes& nodes, const std::string& caption)
{
    for (TTovTreeNode* n = nodes.GetFirstNode(); n; n = n->GetNext())
        if (n->Text() == caption)
            return n;
    return nullptr;
}

// Work (two links) with Tools (one link) under it, and Home (two links), read from a file so
// the document starts clean.
class DocumentFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        TTovTreeNodes nodes;
        TTovTreeNode* work = nodes.AddChild(nullptr, "Work");
        work->SetImageName("FOLDER.BMP");
        work->AddLink("http://a.example/", "A");
        work->AddLink("http://b.example/", "B");
        TTovTreeNode* tools = nodes.AddChild(work, "Tools");
        tools->AddLink("ftp://tools.example/", "T");
        TTovTreeNode* home = nodes.AddChild(nullptr, "Home");
        home->AddLink("mailto:me@example.org", "M");
        home->AddLink("http://c.example/", "C");
        file = dir.file("links.plv");
        SaveToFile(nodes, file);
        document.Load(file);
    }

public:
    TTovTreeNode* node(const std::string& caption) { return find(document.Nodes(), caption); }

    TempDir dir;
    std::string file;
    CollectionDocument document;
};

struct CommandCase
{
    const char* name;
    std::function<void(DocumentFixture&, CollectionDocument&)> run;
};

class DocumentCommandTest : public DocumentFixture, public testing::WithParamInterface<CommandCase>
{
};

TEST_P(DocumentCommandTest, DoneUndoneRedoneGiveTheSameBytes)
{
    const std::string before = saved(document.Nodes());
    AddressCounter counter;
    document.Nodes().SetAddressListener(&counter);
    counter.counts = heldAddresses(document.Nodes());

    GetParam().run(*this, document);
    const std::string after = saved(document.Nodes());
    ASSERT_NE(after, before) << "the command changed nothing";
    EXPECT_TRUE(document.Modified());
    ASSERT_TRUE(document.CanUndo());
    EXPECT_FALSE(document.UndoTextKey().empty());

    document.Undo();
    EXPECT_EQ(saved(document.Nodes()), before);
    EXPECT_FALSE(document.Modified()) << "undone back to the file";
    EXPECT_FALSE(document.CanUndo());

    document.Redo();
    EXPECT_EQ(saved(document.Nodes()), after);
    EXPECT_TRUE(document.Modified());
    EXPECT_FALSE(document.CanRedo());

    document.Undo();
    EXPECT_EQ(saved(document.Nodes()), before);
    if (!counter.dropped) {
        EXPECT_EQ(counter.counts, heldAddresses(document.Nodes())) << "the address listener lost count";
    }
    document.Nodes().RemoveAddressListener(&counter);
}

INSTANTIATE_TEST_SUITE_P(
    EveryCommand, DocumentCommandTest,
    testing::Values(
        CommandCase{"AddCategory",
                    [](auto&, CollectionDocument& d) {
                        d.Execute(std::make_unique<InsertCategoryCommand>(nullptr, "New", "", -1));
                    }},
        CommandCase{"AddSubcategory",
                    [](auto& f, CollectionDocument& d) {
                        d.Execute(std::make_unique<InsertCategoryCommand>(f.node("Work"), "Sub", "", -1,
                                                                          "StepAddSubcategory"));
                    }},
        CommandCase{"DeleteCategory",
                    [](auto& f, CollectionDocument& d) {
                        d.Execute(std::make_unique<DeleteCategoryCommand>(f.node("Work")));
                    }},
        CommandCase{"MoveCategory",
                    [](auto& f, CollectionDocument& d) {
                        d.Execute(std::make_unique<MoveCategoryCommand>(f.node("Tools"), f.node("Home"),
                                                                        AttachAddChild));
                    }},
        CommandCase{"MoveCategoryToTop",
                    [](auto& f, CollectionDocument& d) {
                        d.Execute(
                            std::make_unique<MoveCategoryCommand>(f.node("Work"), nullptr, AttachAddChild));
                    }},
        CommandCase{"SortCategories",
                    [](auto&, CollectionDocument& d) {
                        d.Execute(std::make_unique<SortCategoriesCommand>(nullptr));
                    }},
        CommandCase{"RenameCategory",
                    [](auto& f, CollectionDocument& d) {
                        d.Execute(std::make_unique<RenameCategoryCommand>(f.node("Home"), "House"));
                    }},
        CommandCase{"ChangeIcon",
                    [](auto& f, CollectionDocument& d) {
                        d.Execute(std::make_unique<CategoryIconCommand>(f.node("Home"), "STAR.BMP", 3));
                    }},
        CommandCase{"ClearIcon",
                    [](auto& f, CollectionDocument& d) {
                        d.Execute(
                            std::make_unique<CategoryIconCommand>(f.node("Work"), "", -1, "StepClearIcon"));
                    }},
        CommandCase{"AddLink",
                    [](auto& f, CollectionDocument& d) {
                        d.Execute(
                            std::make_unique<AddLinkCommand>(f.node("Tools"), -1, "http://n.example/", "N"));
                    }},
        CommandCase{"EditLink",
                    [](auto& f, CollectionDocument& d) {
                        d.Execute(
                            std::make_unique<EditLinkCommand>(f.node("Work"), 1, "http://b2.example/", "B2"));
                    }},
        CommandCase{"DeleteLink",
                    [](auto& f, CollectionDocument& d) {
                        d.Execute(std::make_unique<DeleteLinkCommand>(f.node("Work"), 0));
                    }},
        CommandCase{"MoveLink",
                    [](auto& f, CollectionDocument& d) {
                        d.Execute(std::make_unique<MoveLinkCommand>(f.node("Home"), 0, 1));
                    }},
        CommandCase{"MoveLinkToCategory",
                    [](auto& f, CollectionDocument& d) {
                        d.Execute(std::make_unique<MoveLinkToCategoryCommand>(
                            f.node("Work"), 0, f.node("Home"), "http://a2.example/", "A2"));
                    }},
        CommandCase{"MacroOfSeveral",
                    [](auto& f, CollectionDocument& d) {
                        DocumentMacro macro(d, "StepDeleteDeadLinks");
                        d.Execute(std::make_unique<DeleteLinkCommand>(f.node("Home"), 1));
                        d.Execute(std::make_unique<DeleteLinkCommand>(f.node("Work"), 1));
                        d.Execute(std::make_unique<DeleteLinkCommand>(f.node("Work"), 0));
                    }},
        CommandCase{"FirstLinkMakesItsCategory",
                    [](auto&, CollectionDocument& d) {
                        DocumentMacro macro(d, "StepAddLink");
                        auto add = std::make_unique<InsertCategoryCommand>(nullptr, "Inbox", "", -1);
                        InsertCategoryCommand* made = add.get();
                        d.Execute(std::move(add));
                        d.Execute(
                            std::make_unique<AddLinkCommand>(made->Node(), -1, "http://x.example/", "X"));
                    }},
        CommandCase{"BuiltSubtree",
                    [](auto&, CollectionDocument& d) {
                        TTovTreeNode* top = d.Nodes().AddChild(nullptr, "Imported");
                        d.Nodes().AddChild(top, "Folder")->AddLink("http://i.example/", "I");
                        d.Execute(std::make_unique<InsertCategoryCommand>(top, "StepImport"));
                    }},
        CommandCase{"ReloadFromDisk",
                    [](auto& f, CollectionDocument& d) {
                        TTovTreeNodes other;
                        other.AddChild(nullptr, "Elsewhere")->AddLink("http://e.example/", "E");
                        SaveToFile(other, f.file);
                        d.Reload(f.file);
                    }}),
    [](const testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.name); });

TEST_F(DocumentFixture, UndoOfADeletionPutsTheSameNodesBack)
{
    TTovTreeNode* work = node("Work");
    TTovTreeNode* tools = node("Tools");
    document.Execute(std::make_unique<DeleteCategoryCommand>(work));
    EXPECT_EQ(document.Nodes().Count(), 1);
    document.Undo();
    EXPECT_EQ(node("Work"), work);
    EXPECT_EQ(node("Tools"), tools);
    EXPECT_EQ(tools->Parent(), work);
    EXPECT_EQ(document.Nodes().Count(), 3);
    EXPECT_EQ(document.Nodes()[1], tools) << "the tree order and its index cache hold";
}

TEST_F(DocumentFixture, CleanStateFollowsSaveUndoAndRedo)
{
    std::vector<DocumentEvent> heard;
    const int id = document.Subscribe([&](const DocumentNotice& n) { heard.push_back(n.event); });
    document.Execute(std::make_unique<DeleteLinkCommand>(node("Home"), 0));
    EXPECT_TRUE(document.Modified());
    document.Save(file);
    EXPECT_FALSE(document.Modified());
    EXPECT_EQ(document.BaseBytes(), saved(document.Nodes())) << "the bytes saved are kept";
    EXPECT_TRUE(document.CanUndo()) << "a save keeps the history";
    document.Undo();
    EXPECT_TRUE(document.Modified());
    document.Redo();
    EXPECT_FALSE(document.Modified());

    // Undone below the save, then changed otherwise: the saved state is out of reach.
    document.Undo();
    document.Execute(std::make_unique<DeleteLinkCommand>(node("Work"), 0));
    document.Undo();
    EXPECT_TRUE(document.Modified());
    document.Redo();
    EXPECT_TRUE(document.Modified());

    document.MarkClean();
    document.MarkModified();
    EXPECT_TRUE(document.Modified());
    document.Redo();
    document.Undo();
    EXPECT_TRUE(document.Modified()) << "a mark without a step is undone by no step";
    document.Unsubscribe(id);
    EXPECT_NE(std::count(heard.begin(), heard.end(), DocumentEvent::ModifiedChanged), 0);
    EXPECT_NE(std::count(heard.begin(), heard.end(), DocumentEvent::Saved), 0);
}

TEST_F(DocumentFixture, SuccessiveMovesOfOneLinkUndoAsOneStepButNotAcrossASave)
{
    const std::string before = saved(document.Nodes());
    TTovTreeNode* work = node("Work");
    work->Owner(); // the category stays the same node throughout
    document.Execute(std::make_unique<AddLinkCommand>(work, -1, "http://d.example/", "D"));
    const std::string added = saved(document.Nodes());
    document.Execute(std::make_unique<MoveLinkCommand>(work, 2, 1));
    document.Execute(std::make_unique<MoveLinkCommand>(work, 1, 0));
    EXPECT_EQ(work->LinkAddress(0), "http://d.example/");
    EXPECT_EQ(document.History().Count(), 2);
    document.Undo();
    EXPECT_EQ(saved(document.Nodes()), added);
    document.Undo();
    EXPECT_EQ(saved(document.Nodes()), before);

    document.Redo();
    document.Redo();
    document.Save(file);
    document.Execute(std::make_unique<MoveLinkCommand>(work, 0, 1));
    EXPECT_EQ(document.History().Count(), 3);
    document.Undo();
    EXPECT_FALSE(document.Modified());
}

TEST_F(DocumentFixture, ACommandThatChangesNothingLeavesNoStep)
{
    TTovTreeNode* work = node("Work");
    document.Execute(std::make_unique<MoveCategoryCommand>(work, node("Tools"), AttachAddChild));
    document.Execute(std::make_unique<RenameCategoryCommand>(work, "Work"));
    {
        DocumentMacro empty(document, "StepDeleteDeadLinks");
    }
    EXPECT_FALSE(document.CanUndo());
    EXPECT_FALSE(document.Modified());
}

TEST_F(DocumentFixture, AReloadOfADamagedFileChangesNothing)
{
    const std::string before = saved(document.Nodes());
    std::ofstream(file, std::ios::binary | std::ios::app) << "garbage that is no record";
    EXPECT_ANY_THROW(document.Reload(file));
    EXPECT_EQ(saved(document.Nodes()), before);
    EXPECT_FALSE(document.CanUndo());
}

// A deletion too large to tell address by address lets the address index go; the index then
// rebuilds and answers right, before and after the undo.
TEST(DocumentLargeDeletionTest, TheAddressIndexAnswersRightAroundAnUndo)
{
    CollectionDocument document;
    TTovTreeNode* large = document.Nodes().AddChild(nullptr, "Large");
    for (int i = 0; i < 100'001; ++i)
        large->AddLink("http://h" + std::to_string(i) + "/", "");
    document.Nodes().AddChild(nullptr, "Small")->AddLink("http://small/", "");
    TAddressIndex index;
    ASSERT_TRUE(index.Contains(document.Nodes(), "http://h5/"));
    document.Execute(std::make_unique<DeleteCategoryCommand>(large));
    EXPECT_FALSE(index.Contains(document.Nodes(), "http://h5/"));
    EXPECT_TRUE(index.Contains(document.Nodes(), "http://small/"));
    document.Undo();
    EXPECT_TRUE(index.Contains(document.Nodes(), "HTTP://H100000/"));
    EXPECT_EQ(document.Nodes().Root(0), large);
}

// A generated collection, 500 random commands, then every step undone and redone.
TEST(DocumentRandomTest, FiveHundredCommandsUndoAndRedoToTheBytes)
{
    TempDir dir;
    std::mt19937 random(20261217);
    auto pick = [&random](int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); };

    TTovTreeNodes generated;
    for (int i = 0; i < 40; ++i) {
        TTovTreeNode* parent = i == 0 || pick(3) == 0 ? nullptr : generated[pick(generated.Count())];
        TTovTreeNode* node = generated.AddChild(parent, "C" + std::to_string(i));
        for (int j = pick(5); j > 0; --j)
            node->AddLink("http://l" + std::to_string(pick(50)) + ".example/", "d" + std::to_string(j));
    }
    const std::string file = dir.file("random.plv");
    SaveToFile(generated, file);

    CollectionDocument document;
    document.Load(file);
    AddressCounter counter;
    document.Nodes().SetAddressListener(&counter);
    counter.counts = heldAddresses(document.Nodes());
    const std::string start = saved(document.Nodes());

    int made = 0;
    for (int step = 0; step < 500; ++step) {
        TTovTreeNodes& nodes = document.Nodes();
        TTovTreeNode* category = nodes.Count() > 0 ? nodes[pick(nodes.Count())] : nullptr;
        const int links = category ? category->LinkCount() : 0;
        switch (category ? pick(12) : 0) {
        case 0:
            document.Execute(
                std::make_unique<InsertCategoryCommand>(category, "N" + std::to_string(made++), "", -1));
            break;
        case 1:
            if (nodes.Count() > 5)
                document.Execute(std::make_unique<DeleteCategoryCommand>(category));
            break;
        case 2:
            document.Execute(std::make_unique<MoveCategoryCommand>(
                category, pick(4) == 0 ? nullptr : nodes[pick(nodes.Count())], AttachAddChild));
            break;
        case 3:
            document.Execute(std::make_unique<SortCategoriesCommand>(pick(2) ? category : nullptr));
            break;
        case 4:
            document.Execute(std::make_unique<RenameCategoryCommand>(category, "R" + std::to_string(made++)));
            break;
        case 5:
            document.Execute(
                std::make_unique<CategoryIconCommand>(category, pick(2) ? "I.BMP" : "", pick(3) - 1));
            break;
        case 6:
            document.Execute(std::make_unique<AddLinkCommand>(
                category, pick(links + 1), "http://n" + std::to_string(pick(50)) + ".example/", "added"));
            break;
        case 7:
            if (links > 0)
                document.Execute(
                    std::make_unique<EditLinkCommand>(category, pick(links), "ftp://e.example/", "edited"));
            break;
        case 8:
            if (links > 0)
                document.Execute(std::make_unique<DeleteLinkCommand>(category, pick(links)));
            break;
        case 9:
            if (links > 1) {
                const int from = pick(links);
                document.Execute(std::make_unique<MoveLinkCommand>(category, from, from == 0 ? 1 : from - 1));
            }
            break;
        case 10:
            if (links > 0)
                document.Execute(std::make_unique<MoveLinkToCategoryCommand>(
                    category, pick(links), nodes[pick(nodes.Count())], "http://m.example/", "moved"));
            break;
        default: {
            DocumentMacro macro(document, "StepDeleteDeadLinks");
            for (int i = category->LinkCount() - 1; i >= 0; i -= 2)
                document.Execute(std::make_unique<DeleteLinkCommand>(category, i));
            break;
        }
        }
    }
    const std::string end = saved(document.Nodes());
    ASSERT_NE(end, start);
    EXPECT_EQ(counter.counts, heldAddresses(document.Nodes()));
    EXPECT_TRUE(document.Modified());

    int undone = 0;
    while (document.CanUndo()) {
        document.Undo();
        ++undone;
    }
    EXPECT_GT(undone, 100);
    EXPECT_EQ(saved(document.Nodes()), start);
    EXPECT_FALSE(document.Modified());
    EXPECT_EQ(counter.counts, heldAddresses(document.Nodes()));

    while (document.CanRedo())
        document.Redo();
    EXPECT_EQ(saved(document.Nodes()), end);
    EXPECT_TRUE(document.Modified());
    EXPECT_EQ(counter.counts, heldAddresses(document.Nodes()));
    document.Nodes().RemoveAddressListener(&counter);
}

} // namespace
