/*
 * Covers the tree view's nodes and model: states on nodes with and without a control, model rows
 * that follow inserts, deletes, moves and sorting, deletion and selection events, the rules for
 * expanding and collapsing, icons from an image list, update locks, and loading and saving
 * collection files. Most checks compare the fixture's rows() string, where dots give depth, or its
 * log of changing and change events after each step. Node collections and image lists also exist
 * on their own and are attached to or detached from the view.
 */
#include "TreeViewFixture.h"

#include "controls/TImageList.h"
#include "platform/Errors.h"
#include "support/TestEnvironment.h"

#include <QPixmap>
#include <gmock/gmock.h>

#include <algorithm>
#include <sstream>

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

TEST(TreeViewStates, WithoutAControlStatesReadFalseAndHasChildrenFollowsTheChildren)
{
    // A collection with no control: display states written to its nodes read back false, while
    // HasChildren follows the real children.
    TTovTreeNodes free;
    TTovTreeNode* parent = free.AddChild(nullptr, "P");
    TTovTreeNode* child = free.AddChild(parent, "C");
    parent->SetExpanded(true);
    parent->SetSelected(true);
    child->SetCut(true);
    EXPECT_FALSE(parent->Expanded());
    EXPECT_FALSE(parent->Selected());
    EXPECT_FALSE(child->Cut());
    EXPECT_TRUE(parent->HasChildren());
    EXPECT_FALSE(child->HasChildren());
    // Shown in no view, so the node is not visible and its display rectangle is empty.
    EXPECT_FALSE(parent->IsVisible());
    EXPECT_TRUE(parent->DisplayRect(false).IsEmpty());
}

TEST(TreeViewStates, ANewControlHasNothingSelected)
{
    TTovTreeView view;
    EXPECT_EQ(view.Selected(), nullptr);
    EXPECT_EQ(view.TopItem(), nullptr);
}

TEST_F(TreeViewTest, TheModelFollowsInsertsDeletesAndMoves)
{
    EXPECT_EQ(rows(), "A .A1 ..A1a .A2 B C ");
    // Insert puts the new node before B among the roots.
    nodes.Insert(b, "Ab");
    nodes.AddChild(c, "C1");
    EXPECT_EQ(rows(), "A .A1 ..A1a .A2 Ab B C .C1 ");
    // AttachAddChildFirst makes A1, together with its child, C's first child.
    a1->MoveTo(c, AttachAddChildFirst);
    EXPECT_EQ(rows(), "A .A2 Ab B C .A1 ..A1a .C1 ");
    // AttachInsert puts B just before A, at A's level.
    b->MoveTo(a, AttachInsert);
    EXPECT_EQ(rows(), "B A .A2 Ab C .A1 ..A1a .C1 ");
    // A move that leaves the node where it is.
    a2->MoveTo(a, AttachAddChild);
    c->MoveTo(nullptr, AttachAddChild);
    EXPECT_EQ(rows(), "B A .A2 Ab C .A1 ..A1a .C1 ");
    // Down among the same siblings.
    b->MoveTo(nullptr, AttachAddChild);
    EXPECT_EQ(rows(), "A .A2 Ab C .A1 ..A1a .C1 B ");
    // Deleting C also removes its children A1, A1a and C1.
    nodes.Delete(c);
    EXPECT_EQ(rows(), "A .A2 Ab B ");
    TTovTreeNodes other;
    other.AddChild(other.AddChild(nullptr, "X"), "X1");
    // After SetItems the rows show other's tree, X with its child X1.
    view.SetItems(other);
    EXPECT_EQ(rows(), "X .X1 ");
    // nodes still refers to the view's collection, and clearing it leaves the model empty.
    nodes.Clear();
    EXPECT_EQ(rows(), "");
}

TEST_F(TreeViewTest, DeletionRaisesOnDeletionForEveryNodeAndRemovesTheRows)
{
    std::vector<std::string> deleted;
    view.OnDeletion = [&](auto*, TTovTreeNode* node) {
        // The node is still whole when its deletion is reported.
        deleted.push_back(node->Text() + "/" + std::to_string(node->LinkAddresses().Count()));
    };
    // A1 gets one link, so its deletion reads "A1/1", while A1a has none.
    a1->LinkAddresses().Add("http://a1");
    a1->LinkDescriptions().Add("a1");
    view.FullExpand();
    EXPECT_TRUE(a->HasChildren());
    // Deleting A1 reports A1 and its child A1a, in no checked order, and leaves 4 nodes: A, A2, B
    // and C.
    nodes.Delete(a1);
    EXPECT_THAT(deleted, UnorderedElementsAre("A1/1", "A1a/0"));
    EXPECT_EQ(rows(), "A .A2 B C ");
    EXPECT_EQ(nodes.Count(), 4);
    nodes.Delete(a2);
    EXPECT_FALSE(a->HasChildren()); // the expand button goes with the last child
    EXPECT_FALSE(view.model()->hasChildren(view.indexOf(a)));
    deleted.clear();
    nodes.Clear();
    // Clear reports each node still left.
    EXPECT_THAT(deleted, UnorderedElementsAre("A/0", "B/0", "C/0"));
    EXPECT_EQ(view.model()->rowCount(), 0);
}

TEST_F(TreeViewTest, DeletingTheSelectedCategorySelectsANeighbourAndReportsIt)
{
    view.SetSelected(a1);
    takeLog();
    // The selected node's next sibling A2 takes over, with the usual changing and change events.
    nodes.Delete(a1);
    EXPECT_EQ(view.Selected(), a2);
    EXPECT_THAT(takeLog(), ElementsAre("changing A2", "change A2"));
    nodes.Delete(a2);
    // With no children left under A, the selection moves up to A.
    EXPECT_EQ(view.Selected(), a);
    nodes.Clear();
    EXPECT_EQ(view.Selected(), nullptr);
    // Clearing everything ends with a change to no node, logged as "-".
    EXPECT_EQ(takeLog().back(), "change -");
}

TEST_F(TreeViewTest, MovingKeepsTheSubtreeCollapsedTheParentExpandedAndRaisesNoChangeEvents)
{
    view.FullExpand();
    view.SetSelected(a1);
    takeLog();
    // Moving the selected A1 under B raises no changing or change event, keeps A1 selected, leaves
    // A1 collapsed (so A1a is hidden) and expands B so A1 stays visible.
    a1->MoveTo(b, AttachAddChild);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(view.Selected(), a1);
    EXPECT_TRUE(a1->Selected());
    EXPECT_FALSE(a1->Expanded());
    EXPECT_TRUE(a1->HasChildren());
    EXPECT_TRUE(b->Expanded());
    EXPECT_TRUE(a->Expanded());
    EXPECT_TRUE(a1->IsVisible());
    EXPECT_FALSE(a1a->IsVisible());
    EXPECT_EQ(rows(), "A .A2 B .A1 ..A1a C ");
    // The last child leaving collapses its old parent and takes its expand button.
    a2->MoveTo(c, AttachAddChild);
    EXPECT_FALSE(a->Expanded());
    EXPECT_FALSE(a->HasChildren());
    EXPECT_TRUE(c->Expanded());
}

TEST_F(TreeViewTest, MovingACategoryWithASelectedDescendantKeepsTheSelection)
{
    view.FullExpand();
    view.SetSelected(a1a);
    takeLog();
    // Moving an ancestor of the selection keeps A1a selected, although the moved A1 comes out
    // collapsed.
    a1->MoveTo(c, AttachAddChild);
    EXPECT_EQ(view.Selected(), a1a);
    EXPECT_TRUE(a1a->Selected());
    EXPECT_FALSE(a1->Expanded());
    EXPECT_TRUE(log.empty());
}

TEST_F(TreeViewTest, TheItemIdLeavesTheItemsStatesAlone)
{
    c->SetCut(true);
    // Cut and the HasChildren flag are set before the item id is changed.
    c->SetHasChildren(true);
    const std::uintptr_t id = c->ItemId();
    c->SetItemId(0x1000); // another item, as a control may give it

    // The states stay with the node, not with the item id: after the id is restored, Cut can still
    // be cleared and HasChildren stays set.
    EXPECT_TRUE(c->Cut());
    EXPECT_TRUE(c->HasChildren());
    c->SetItemId(id);
    c->SetCut(false);
    EXPECT_FALSE(c->Cut());
    EXPECT_TRUE(c->HasChildren());
}

TEST_F(TreeViewTest, ExpandingFromTheProgramAsksOnceAndMayBeRefused)
{
    std::vector<std::string> events;
    bool allow = true;
    view.OnExpanding = [&](auto*, TTovTreeNode* node, bool& ok) {
        events.push_back("expanding " + node->Text());
        ok = allow;
    };
    view.OnExpanded = [&](auto*, TTovTreeNode* node) { events.push_back("expanded " + node->Text()); };
    view.OnCollapsed = [&](auto*, TTovTreeNode* node) { events.push_back("collapsed " + node->Text()); };
    // A program Expand raises OnExpanding once and then OnExpanded, and the view's row for A
    // expands with it.
    a->Expand(false);
    EXPECT_THAT(events, ElementsAre("expanding A", "expanded A"));
    EXPECT_TRUE(view.isExpanded(view.indexOf(a)));
    events.clear();
    allow = false;
    b->SetHasChildren(true); // an expand button before any child is known
    // The refused expand leaves B collapsed and raises no OnExpanded.
    b->Expand(false);
    EXPECT_THAT(events, ElementsAre("expanding B"));
    EXPECT_FALSE(b->Expanded());
    events.clear();
    // Only an OnCollapsed handler is set; collapsing A raises it and hides A's children.
    a->Collapse(false);
    EXPECT_THAT(events, ElementsAre("collapsed A"));
    EXPECT_FALSE(a1->IsVisible());
}

TEST_F(TreeViewTest, ACollapseThatHidesTheSelectionSelectsTheCollapsedNode)
{
    view.SetSelected(a1a);
    takeLog();
    // Collapsing the leaf A2 changes nothing; collapsing A hides A1a, so the selection moves to A
    // with changing and change events.
    a2->Collapse(false);
    a->Collapse(false);
    EXPECT_EQ(view.Selected(), a);
    EXPECT_THAT(takeLog(), ElementsAre("changing A", "change A"));
    view.SetSelected(a1a);
    takeLog();
    // The user's collapse, by the button.
    const QPoint button(view.visualRect(view.indexOf(a1)).left() - view.Indent() / 2, rowPoint(a1).y());
    // The button collapses A1 and the selection moves to A1; being a mouse click, it also logs
    // "click".
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, button);
    EXPECT_FALSE(a1->Expanded());
    EXPECT_EQ(view.Selected(), a1);
    EXPECT_THAT(takeLog(), ElementsAre("changing A1", "change A1", "click"));
}

TEST_F(TreeViewTest, ACollapseStaysWhenTheSelectionMayNotMoveUp)
{
    std::vector<std::string> events;
    view.OnExpanded = [&](auto*, TTovTreeNode* node) { events.push_back("expanded " + node->Text()); };
    view.OnCollapsed = [&](auto*, TTovTreeNode* node) { events.push_back("collapsed " + node->Text()); };
    view.SetSelected(a1);
    // Installed after the first selection, so each later change of selection is refused.
    view.OnChanging = [&](auto*, TTovTreeNode* node, bool& allow) {
        events.push_back("changing " + name(node));
        allow = false;
    };
    events.clear();
    // The collapse happens first, and the move of the selection to A is asked afterwards and
    // refused, so the hidden A1 stays selected.
    a->Collapse(false);
    EXPECT_FALSE(a->Expanded());
    EXPECT_EQ(view.Selected(), a1);
    EXPECT_THAT(events, ElementsAre("collapsed A", "changing A"));

    // The user's collapse, by the button.
    events.clear();
    // Re-expanding shows A1 again, still selected.
    a->Expand(false);
    EXPECT_EQ(view.Selected(), a1);
    events.clear();
    const QPoint button(view.visualRect(view.indexOf(a)).left() - view.Indent() / 2, rowPoint(a).y());
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, button);
    EXPECT_FALSE(a->Expanded());
    EXPECT_EQ(view.Selected(), a1);
    // The button gives the same order of events and the same outcome as the program's collapse.
    EXPECT_THAT(events, ElementsAre("collapsed A", "changing A"));
}

TEST_F(TreeViewTest, DisplayStatesAreTheView)
{
    // Selecting A1a expands its ancestors so that it is visible.
    view.SetSelected(a1a);
    EXPECT_TRUE(a1a->Selected());
    EXPECT_TRUE(a1a->IsVisible()); // selecting showed it
    EXPECT_TRUE(a->Expanded());
    // Clearing the selected node's flag leaves the view with no selection.
    a1a->SetSelected(false);
    EXPECT_EQ(view.Selected(), nullptr);
    // A node's Focused state is the view's current index.
    b->SetFocused(true);
    EXPECT_TRUE(b->Focused());
    EXPECT_EQ(view.currentIndex(), view.indexOf(b));
    c->SetCut(true);
    EXPECT_TRUE(c->Cut());
    // A cut node's text uses the disabled text brush of the palette.
    EXPECT_EQ(view.model()->data(view.indexOf(c), Qt::ForegroundRole).value<QBrush>(),
              view.palette().brush(QPalette::Disabled, QPalette::Text));
    c->SetDropTarget(true);
    EXPECT_EQ(view.DropTarget(), c);
    b->SetDropTarget(false); // not the target: nothing changes
    EXPECT_TRUE(c->DropTarget());
    c->SetDropTarget(false);
    EXPECT_EQ(view.DropTarget(), nullptr);
    // B's DisplayRect(false) is a non-empty rectangle in viewport terms and GetNodeAt just inside
    // it finds B; with true, the deeper A1a's rectangle starts right of B's.
    const TRect row = b->DisplayRect(false);
    EXPECT_FALSE(row.IsEmpty());
    EXPECT_EQ(view.GetNodeAt(row.Left + 1, row.Top + 1), b);
    EXPECT_TRUE(a1a->DisplayRect(true).Left > b->DisplayRect(true).Left);
}

TEST_F(TreeViewTest, SelectedWrittenRaisesChangingAndChangeButNoClick)
{
    view.SetSelected(b);
    // SetSelected(nullptr) is asked about and reported as well, with the null node logged as "-".
    view.SetSelected(nullptr);
    EXPECT_THAT(takeLog(), ElementsAre("changing B", "change B", "changing -", "change -"));
    EXPECT_EQ(view.Selected(), nullptr);
    allowChange = false;
    // A refused SetSelected leaves the selection as it was, here null, and raises no OnChange.
    view.SetSelected(c);
    EXPECT_EQ(view.Selected(), nullptr);
    EXPECT_THAT(takeLog(), ElementsAre("changing C"));
}

TEST_F(TreeViewTest, ChangeDelayReportsOnlyTheLastSelectionAndStopsOnInsert)
{
    // With a 30 ms delay OnChanging still fires at once for each change but OnChange waits, so two
    // quick changes report only the last one, C.
    view.SetChangeDelay(30);
    view.SetSelected(b);
    view.SetSelected(c);
    EXPECT_THAT(takeLog(), ElementsAre("changing B", "changing C"));
    QTest::qWait(80);
    EXPECT_THAT(takeLog(), ElementsAre("change C"));
    view.SetSelected(a);
    // Inserting a node while a delayed change is pending drops it, so "change A" never arrives.
    nodes.AddChild(nullptr, "D");
    QTest::qWait(80);
    EXPECT_THAT(takeLog(), ElementsAre("changing A"));
}

TEST_F(TreeViewTest, TopItemAndFullExpand)
{
    // Forty children under C make the tree long enough to scroll.
    for (int i = 0; i < 40; ++i)
        nodes.AddChild(c, "C" + std::to_string(i));
    view.FullExpand();
    for (const TTovTreeNode* n = nodes.GetFirstNode(); n; n = n->GetNext())
        EXPECT_TRUE(!n->HasChildren() || n->Expanded()) << n->Text();
    EXPECT_EQ(view.TopItem(), a);
    // SetTopItem scrolls so that C's eleventh child is the first row shown.
    view.SetTopItem(c->Item(10));
    EXPECT_EQ(view.TopItem(), c->Item(10));
}

TEST_F(TreeViewTest, SortingMovesTheRowsAndKeepsTheSelection)
{
    nodes.AddChild(nullptr, "Ba");
    nodes.AddChild(a, "A0");
    view.SetSelected(a2);
    view.FullExpand();
    view.OnCompare = [](auto*, TTovTreeNode* x, TTovTreeNode* y, std::intptr_t, int& result) {
        // The handler compares y with x, so a negative result puts x after y and the order comes
        // out reversed.
        result = y->Text().compare(x->Text()); // reversed
    };
    // AlphaSort reverses the children of A as well (A2, A1, A0) and keeps A2 selected and A1
    // expanded.
    EXPECT_TRUE(view.AlphaSort());
    EXPECT_EQ(rows(), "C Ba B A .A2 .A1 ..A1a .A0 ");
    EXPECT_EQ(view.Selected(), a2);
    EXPECT_TRUE(a1->Expanded());
    view.OnCompare = nullptr;
    // Without OnCompare, stText sorts by caption and keeps sorting: renaming B to Z moves it to
    // the end at once.
    view.SetSortType(stText);
    EXPECT_EQ(rows(), "A .A0 .A1 ..A1a .A2 B Ba C ");
    b->SetText("Z");
    EXPECT_EQ(rows(), "A .A0 .A1 ..A1a .A2 Ba C Z ");
}

TEST_F(TreeViewTest, IconsComeFromTheImageListByIndex)
{
    TImageList images;
    QPixmap red(16, 16);
    red.fill(Qt::red);
    QPixmap blue(16, 16);
    blue.fill(Qt::blue);
    images.Add(red);
    images.Add(blue);
    view.SetImages(&images);
    // Unselected B shows image 1 (blue), selected B image 0 (red), and index -1 gives a
    // transparent icon.
    b->SetImageIndex(1);
    b->SetSelectedIndex(0);
    c->SetImageIndex(-1);
    const auto colourOf = [&](const TTovTreeNode* node) {
        const QPixmap icon = view.model()->data(view.indexOf(node), Qt::DecorationRole).value<QPixmap>();
        // Samples the centre pixel of the 16×16 icon.
        return icon.toImage().pixelColor(8, 8);
    };
    EXPECT_EQ(colourOf(b), QColor(Qt::blue));
    EXPECT_EQ(colourOf(c).alpha(), 0); // -1 shows none
    view.SetSelected(b);
    EXPECT_EQ(colourOf(b), QColor(Qt::red));
    int asked = 0;
    // The handler runs when the selected node's icon is asked for and may change the index then;
    // the single data call below asks it once.
    view.OnGetSelectedIndex = [&](auto*, TTovTreeNode* node) {
        ++asked;
        node->SetSelectedIndex(1);
    };
    EXPECT_EQ(colourOf(b), QColor(Qt::blue));
    EXPECT_EQ(asked, 1);
    view.OnGetSelectedIndex = nullptr;
    // The control follows the list's changes and stops using it when it goes.
    images.Delete(1);
    // B's selected index is now 1, which after the deletion is past the list's end, so the icon is
    // transparent.
    EXPECT_EQ(colourOf(b).alpha(), 0);
    {
        TImageList gone;
        gone.Add(blue);
        view.SetImages(&gone);
        b->SetSelectedIndex(0);
        EXPECT_EQ(colourOf(b), QColor(Qt::blue));
    }
    // When gone is destroyed the view lets go of it: Images() reads null and no decoration is
    // given at all.
    EXPECT_EQ(view.Images(), nullptr);
    EXPECT_FALSE(view.model()->data(view.indexOf(b), Qt::DecorationRole).isValid());
}

TEST_F(TreeViewTest, UpdateLockStopsRedrawingUntilTheOutermostEnd)
{
    // Update locks nest: redrawing stays off until the EndUpdate that matches the first
    // BeginUpdate.
    nodes.BeginUpdate();
    nodes.BeginUpdate();
    EXPECT_FALSE(view.viewport()->updatesEnabled());
    for (int i = 0; i < 100; ++i)
        nodes.AddChild(b, "B" + std::to_string(i))->SetImageIndex(-1);
    nodes.EndUpdate();
    EXPECT_FALSE(view.viewport()->updatesEnabled());
    nodes.EndUpdate();
    EXPECT_TRUE(view.viewport()->updatesEnabled());
    // The 100 children added under the lock all appear once the lock ends.
    EXPECT_TRUE(view.model()->hasChildren(view.indexOf(b)));
    EXPECT_EQ(view.model()->rowCount(view.indexOf(b)), 100);
}

TEST_F(TreeViewTest, RebuildingTheLookKeepsNodesStatesSelectionAndTopRow)
{
    for (int i = 0; i < 40; ++i)
        nodes.AddChild(c, "C" + std::to_string(i));
    a1->SetImageName("folder.bmp");
    a1->LinkAddresses().Add("http://x");
    a1->LinkDescriptions().Add("x");
    a->Expand(false);
    c->Expand(false);
    view.SetSelected(a1);
    view.SetTopItem(c->Item(5));
    // Changing the colour and the border must leave nodes, their extra data, expansion, selection,
    // top row and indent as they were.
    view.SetColor(Qt::yellow);
    view.SetBorderStyle(bsNone);
    QApplication::processEvents();
    EXPECT_EQ(view.Color(), QColor(Qt::yellow));
    EXPECT_EQ(view.frameShape(), QFrame::NoFrame);
    EXPECT_EQ(view.TopItem(), c->Item(5));
    EXPECT_EQ(view.Selected(), a1);
    EXPECT_TRUE(a->Expanded());
    EXPECT_FALSE(a1->Expanded());
    EXPECT_EQ(a1->ImageName(), "folder.bmp");
    EXPECT_EQ(a1->LinkAddresses()[0], "http://x");
    EXPECT_EQ(view.Indent(), 19);
}

TEST_F(TreeViewTest, LoadAndSaveGoThroughTheCollectionFile)
{
    view.SetSelected(b);
    // Loading drops the selection, leaves redrawing enabled and gives one model row per root of
    // the loaded collection.
    view.LoadFromFile(std::string(PELVOR_TEST_DATA) + "/collections/example.plv");
    EXPECT_EQ(view.Selected(), nullptr);
    ASSERT_GT(nodes.Count(), 0);
    EXPECT_EQ(view.model()->rowCount(), nodes.RootCount());
    EXPECT_TRUE(view.viewport()->updatesEnabled());
    std::ostringstream saved;
    // Saving right after loading must reproduce the file byte for byte.
    view.SaveToStream(saved);
    EXPECT_EQ(saved.str(),
              testing_support::ReadFile(std::string(PELVOR_TEST_DATA) + "/collections/example.plv"));

    // Loading the saved text and saving again must give the same text.
    std::istringstream in(saved.str());
    view.LoadFromStream(in);
    std::ostringstream again;
    view.SaveToStream(again);
    EXPECT_EQ(again.str(), saved.str());

    const testing_support::TempDir dir;
    const std::string file = dir.file("out.plv");
    // A round trip through a file in a temporary directory gives the same text too.
    view.SaveToFile(file);
    nodes.Clear();
    view.LoadFromFile(file);
    std::ostringstream third;
    view.SaveToStream(third);
    EXPECT_EQ(third.str(), saved.str());
    // Loading a file that does not exist throws EFOpenError.
    EXPECT_THROW(view.LoadFromFile(file + ".missing"), EFOpenError);
}
