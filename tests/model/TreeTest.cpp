/*
 * Tests the TTovTreeNodes collection and its TTovTreeNode items: tree-order traversal and absolute
 * indexes, navigation, adding, inserting, moving and deleting, sorting, nested update locks,
 * copying with Assign and the WriteData/ReadData stream format. SampleTree builds the same
 * seven-node tree for most tests, and its order() turns the whole collection into one string so
 * structure is checked in a single assertion. Tests that pass a RecordingControl watch what the
 * collection reports to its control and can make it refuse inserts; tests without one check the
 * behaviour with no control attached. errorOf turns an expected exception into its message.
 */
#include "RecordingControl.h"
#include "model/TTovTreeNodes.h"
#include "platform/Errors.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

using testing_support::UserText;

namespace {

// A: A1 (A1a, A1b), A2, A3; B
struct SampleTree
{
    // With the default null control the nodes are built without any control to report to; each
    // AddChild appends under the given parent, so the captions come out in the order shown in the
    // comment above.
    explicit SampleTree(TreeControl* control = nullptr) : nodes(control)
    {
        a = nodes.AddChild(nullptr, "A");
        a1 = nodes.AddChild(a, "A1");
        a1a = nodes.AddChild(a1, "A1a");
        a1b = nodes.AddChild(a1, "A1b");
        a2 = nodes.AddChild(a, "A2");
        a3 = nodes.AddChild(a, "A3");
        b = nodes.AddChild(nullptr, "B");
    }

    // Walks GetNext from the first node, so the result is in depth-first tree order; each caption
    // gets one dot per Level and a trailing space, e.g. A1a at level 2 gives "..A1a ".
    std::string order() const
    {
        std::string text;
        for (const TTovTreeNode* n = nodes.GetFirstNode(); n; n = n->GetNext())
            text += std::string(static_cast<std::size_t>(n->Level()), '.') + n->Text() + " ";
        return text;
    }

    TTovTreeNodes nodes;
    TTovTreeNode *a, *a1, *a1a, *a1b, *a2, *a3, *b;
};

// Runs f and returns the message of an Error it throws, or "no error" if it returns normally;
// exceptions of any other type pass through to the test.
template <typename Error, typename F> std::string errorOf(F&& f)
{
    try {
        f();
    } catch (const Error& error) {
        return error.what();
    }
    return "no error";
}

} // namespace

TEST(Tree, EmptyCollection)
{
    TTovTreeNodes nodes;
    EXPECT_EQ(nodes.Count(), 0);
    EXPECT_EQ(nodes.GetFirstNode(), nullptr);
    // An empty collection has no index 0, so even the first lookup is out of range.
    EXPECT_EQ(errorOf<ETreeViewError>([&] { nodes.GetNodeFromIndex(0); }), "Invalid index");
}

TEST(Tree, AbsoluteIndexesFollowTreeOrder)
{
    SampleTree t;
    EXPECT_EQ(t.order(), "A .A1 ..A1a ..A1b .A2 .A3 B ");
    const TTovTreeNode* expected[] = {t.a, t.a1, t.a1a, t.a1b, t.a2, t.a3, t.b};
    ASSERT_EQ(t.nodes.Count(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(t.nodes.GetNodeFromIndex(i), expected[i]);
        EXPECT_EQ(expected[i]->AbsoluteIndex(), i);
    }
    // Indexing with operator[] must give the same nodes as GetNodeFromIndex, asked here from the
    // last index down.
    for (int i = 6; i >= 0; --i)
        EXPECT_EQ(t.nodes[i], expected[i]);
    // Backwards in tree order, from a fresh cache each time.
    for (int i = 6; i >= 0; --i) {
        // Adding and deleting a throwaway root changes the collection and then restores it, so the
        // indexes 0 to 6 stay valid for the check.
        t.nodes.AddChild(nullptr, "tmp")->Delete();
        EXPECT_EQ(expected[i]->AbsoluteIndex(), i);
    }
    // 7 is one past the last of the seven nodes and -1 is below the first; both fail the same way.
    EXPECT_EQ(errorOf<ETreeViewError>([&] { t.nodes.GetNodeFromIndex(7); }), "Invalid index");
    EXPECT_EQ(errorOf<ETreeViewError>([&] { t.nodes.GetNodeFromIndex(-1); }), "Invalid index");
    EXPECT_EQ(t.a1b->GetPrev(), t.a1a);
    EXPECT_EQ(t.a2->GetPrev(), t.a1b);
    EXPECT_EQ(t.b->GetPrev(), t.a3);
    EXPECT_EQ(t.a->GetPrev(), nullptr);
    EXPECT_EQ(t.a1b->GetNext(), t.a2);
    EXPECT_EQ(t.a3->GetNext(), t.b);
}

TEST(Tree, RandomIndexLookupsAgreeWithTreeOrderAfterEveryKindOfChange)
{
    TTovTreeNodes nodes;
    // The fixed seed makes the 400 random steps the same on every run, so a failure can be
    // reproduced.
    std::mt19937 random(7);
    std::vector<TTovTreeNode*> all;
    for (int step = 0; step < 400; ++step) {
        const int kind = static_cast<int>(random() % 4);
        TTovTreeNode* some = all.empty() ? nullptr : all[random() % all.size()];
        // With no node yet, some is null and the step always adds a root, whatever kind was drawn.
        if (kind == 0 || !some) {
            all.push_back(nodes.AddChild(some, std::to_string(step)));
        } else if (kind == 1) {
            all.push_back(nodes.Insert(some, std::to_string(step)));
        } else if (kind == 2) {
            TTovTreeNode* other = all[random() % all.size()];
            // A random value from 0 to 4 is used as the attach mode; moves onto the node itself or
            // a descendant may be drawn and must leave the tree intact.
            other->MoveTo(some, static_cast<TNodeAttachMode>(random() % 5));
        } else if (nodes.Count() > 20) {
            // Delete removes the whole subtree, so the node and every descendant are dropped from
            // all before the nodes are freed; deletion only starts past 20 nodes so the tree keeps
            // growing.
            std::erase_if(all, [&](TTovTreeNode* n) { return n == some || n->HasAsParent(some); });
            nodes.Delete(some);
        }
        std::vector<TTovTreeNode*> order;
        for (TTovTreeNode* n = nodes.GetFirstNode(); n; n = n->GetNext())
            order.push_back(n);
        ASSERT_EQ(static_cast<int>(order.size()), nodes.Count());
        // Equal sizes show that no move lost or duplicated a node and no delete removed more or
        // less than its subtree.
        ASSERT_EQ(order.size(), all.size());
        // Each probe checks one random index in both directions: index to node, and node to index.
        for (int probe = 0; probe < 5; ++probe) {
            const int i = static_cast<int>(random() % order.size());
            ASSERT_EQ(nodes.GetNodeFromIndex(i), order[static_cast<std::size_t>(i)]);
            const int j = static_cast<int>(random() % order.size());
            ASSERT_EQ(order[static_cast<std::size_t>(j)]->AbsoluteIndex(), j);
        }
    }
}

TEST(Tree, NodeFieldsAndNavigation)
{
    SampleTree t;
    EXPECT_EQ(t.a->ImageIndex(), 0);
    EXPECT_EQ(t.a->SelectedIndex(), 0);
    EXPECT_EQ(t.a->OverlayIndex(), -1);
    EXPECT_EQ(t.a->StateIndex(), -1);
    EXPECT_TRUE(t.a->InTree());
    EXPECT_EQ(t.a->Count(), 3);
    EXPECT_EQ(t.a->Item(2), t.a3);
    EXPECT_EQ(errorOf<ETreeViewError>([&] { t.a->Item(3); }), "List index out of bounds (3)");
    EXPECT_EQ(errorOf<ETreeViewError>([&] { t.a->Item(-1); }), "List index out of bounds (-1)");
    EXPECT_EQ(t.a->IndexOf(t.a2), 1);
    EXPECT_EQ(t.a->IndexOf(t.a1a), -1);
    EXPECT_EQ(t.a->GetNextChild(t.a1), t.a2);
    EXPECT_EQ(t.a->GetNextChild(nullptr), nullptr);
    EXPECT_EQ(t.a1b->Level(), 2);
    EXPECT_TRUE(t.a1b->HasAsParent(t.a));
    // A null parent counts as an ancestor of every node, while a node is never its own ancestor.
    EXPECT_TRUE(t.a1b->HasAsParent(nullptr));
    EXPECT_FALSE(t.a->HasAsParent(t.b));
    EXPECT_FALSE(t.a1->HasAsParent(t.a1));
    EXPECT_EQ(t.b->GetPrevSibling(), t.a);
    EXPECT_EQ(t.a3->GetNextSibling(), nullptr);
    // Add goes under the sibling's parent, Insert just before the node.
    EXPECT_EQ(t.nodes.Add(t.a1a, "A1c")->Parent(), t.a1);
    EXPECT_EQ(t.nodes.Add(t.a, "C")->Parent(), nullptr);
    int data = 0;
    // A is the first root, so inserting before it makes Z the first node of the whole collection.
    TTovTreeNode* first = t.nodes.InsertObject(t.a, "Z", &data);
    EXPECT_EQ(t.nodes.GetFirstNode(), first);
    EXPECT_EQ(first->Data(), &data);
    EXPECT_EQ(t.order(), "Z A .A1 ..A1a ..A1b ..A1c .A2 .A3 B C ");
}

// Without a control, expanding and selecting have no effect and no node is visible, yet
// HasChildren still follows the structure.
TEST(Tree, StatesWithoutAControl)
{
    SampleTree t;
    t.a->SetExpanded(true);
    t.a->SetSelected(true);
    EXPECT_FALSE(t.a->Expanded());
    EXPECT_FALSE(t.a->Selected());
    EXPECT_TRUE(t.a->HasChildren());
    EXPECT_FALSE(t.b->HasChildren());
    EXPECT_FALSE(t.a->IsVisible());
    EXPECT_TRUE(t.a->DisplayRect(false).IsEmpty());
}

TEST(Tree, DeletingRemovesTheSubtreeAndRaisesOnDeletionForEveryNode)
{
    RecordingControl control;
    SampleTree t(&control);
    EXPECT_TRUE(t.a1->HasChildren());
    t.a1->LinkAddresses().Add("x");
    // Deleting A1 removes 3 of the 7 nodes, leaving 4, and the control hears about the parent
    // first, then its children in tree order.
    t.nodes.Delete(t.a1);
    EXPECT_EQ(t.nodes.Count(), 4);
    EXPECT_EQ(control.deleted, (std::vector<std::string>{"A1", "A1a", "A1b"}));
    EXPECT_EQ(t.order(), "A .A2 .A3 B ");
    // With A1 gone, A2 becomes A's first child.
    EXPECT_EQ(t.a2->Index(), 0);

    control.deleted.clear();
    t.nodes.Delete(t.a2);
    EXPECT_TRUE(t.a->HasChildren());
    t.a3->Delete();
    EXPECT_FALSE(t.a->HasChildren()) << "the expand button goes with the last child";
    t.nodes.Clear();
    // The deleted list holds only events since it was cleared: A2 and A3 one by one, then A and B
    // through Clear.
    EXPECT_EQ(control.deleted, (std::vector<std::string>{"A2", "A3", "A", "B"}));
    EXPECT_EQ(t.nodes.Count(), 0);
}

TEST(Tree, ADeletionHandlerThatAsksForIndexesLeavesNoDeletedNodeInTheCache)
{
    RecordingControl control;
    SampleTree t(&control);
    // The handler asks each node for its absolute index while it is being deleted, which could
    // leave a deleted node remembered for later lookups.
    control.onDeleted = [&](TTovTreeNode* node) { node->AbsoluteIndex(); };
    t.nodes.Delete(t.a1);
    control.onDeleted = nullptr;
    const TTovTreeNode* expected[] = {t.a, t.a2, t.a3, t.b};
    ASSERT_EQ(t.nodes.Count(), 4);
    // Each deleted node had an index from 1 to 3; a cache holding one would answer near 2.
    for (int i : {2, 1, 3, 0})
        EXPECT_EQ(t.nodes.GetNodeFromIndex(i), expected[i]) << i;

    // The same handler during Clear; a node added afterwards must still be found at index 0.
    control.onDeleted = [&](TTovTreeNode* node) { node->AbsoluteIndex(); };
    t.nodes.Clear();
    control.onDeleted = nullptr;
    t.nodes.AddChild(nullptr, "new");
    EXPECT_EQ(t.nodes.GetNodeFromIndex(0)->Text(), "new");
}

TEST(Tree, AddingTheFirstChildGivesTheParentAnExpandButton)
{
    RecordingControl control;
    TTovTreeNodes nodes(&control);
    TTovTreeNode* parent = nodes.AddChild(nullptr, "P");
    EXPECT_FALSE(parent->HasChildren());
    nodes.AddChild(parent, "C");
    EXPECT_TRUE(parent->HasChildren());
}

TEST(Tree, RefusedInsertLeavesTheCollectionUnchanged)
{
    RecordingControl control;
    SampleTree t(&control);
    control.refuseInserts = true;
    // A refused insert throws EOutOfResources; the count and order below show no half-added node
    // is left behind.
    EXPECT_EQ(errorOf<EOutOfResources>([&] { t.nodes.AddChild(t.a, "X"); }), "Unable to insert an item");
    EXPECT_EQ(t.nodes.Count(), 7);
    EXPECT_EQ(t.order(), "A .A1 ..A1a ..A1b .A2 .A3 B ");
}

TEST(Tree, MoveToEveryAttachMode)
{
    struct Case
    {
        const char* name;
        TNodeAttachMode mode;
        const char* destination; // caption, or "" for none
        const char* order;
    };
    // Each case moves A3; an empty destination matches no caption, so the move gets a null
    // destination and A3 becomes the last root.
    const Case cases[] = {
        {"add", AttachAdd, "A1a", "A .A1 ..A1a ..A1b ..A3 .A2 B "},
        {"add first", AttachAddFirst, "A1b", "A .A1 ..A3 ..A1a ..A1b .A2 B "},
        {"add child", AttachAddChild, "B", "A .A1 ..A1a ..A1b .A2 B .A3 "},
        {"add child first", AttachAddChildFirst, "A1", "A .A1 ..A3 ..A1a ..A1b .A2 B "},
        {"insert", AttachInsert, "A2", "A .A1 ..A1a ..A1b .A3 .A2 B "},
        {"insert before first", AttachInsert, "A", "A3 A .A1 ..A1a ..A1b .A2 B "},
        {"none as child: last root", AttachAddChild, "", "A .A1 ..A1a ..A1b .A2 B A3 "},
        {"none: last root", AttachAdd, "", "A .A1 ..A1a ..A1b .A2 B A3 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingControl control;
        SampleTree t(&control);
        TTovTreeNode* destination = nullptr;
        for (TTovTreeNode* n = t.nodes.GetFirstNode(); n; n = n->GetNext())
            if (n->Text() == c.destination)
                destination = n;
        t.a3->MoveTo(destination, c.mode);
        EXPECT_EQ(t.order(), c.order);
        // Change events must be resumed after the move, and no event may report them live while it
        // ran.
        EXPECT_EQ(control.changeEventsSuspended, 0);
        for (const auto& e : control.events)
            EXPECT_NE(e, "change events were live during a move");
        if (t.a3->Parent()) {
            EXPECT_TRUE(t.a3->Parent()->HasChildren());
        }
    }
}

TEST(Tree, MoveKeepsTheNodeWithItsFieldsAndSubtree)
{
    RecordingControl control;
    SampleTree t(&control);
    int data = 0;
    t.a1->SetImageName("x.bmp");
    t.a1->SetImageIndex(3);
    t.a1->SetSelectedIndex(4);
    t.a1->SetData(&data);
    t.a1->LinkAddresses().Add("http://a");
    t.a1->LinkDescriptions().Add("a");
    t.a1->SetExpanded(true);
    ASSERT_TRUE(t.a1->Expanded());
    // Moving A1 under B carries A1a and A1b along, keeps A1's fields, and leaves A1 collapsed
    // while B is expanded.
    t.a1->MoveTo(t.b, AttachAddChild);
    EXPECT_EQ(t.order(), "A .A2 .A3 B .A1 ..A1a ..A1b ");
    EXPECT_EQ(t.a1->ImageName(), "x.bmp");
    EXPECT_EQ(t.a1->ImageIndex(), 3);
    EXPECT_EQ(t.a1->SelectedIndex(), 4);
    EXPECT_EQ(t.a1->Data(), &data);
    EXPECT_EQ(t.a1->LinkAddresses()[0], "http://a");
    EXPECT_FALSE(t.a1->Expanded()) << "the moved subtree shows collapsed";
    EXPECT_TRUE(t.b->Expanded()) << "the new parent is expanded";
    EXPECT_TRUE(t.b->HasChildren());
}

TEST(Tree, MoveEmptiesTheOldParentsExpandButton)
{
    RecordingControl control;
    SampleTree t(&control);
    // A1 keeps its expand button while one child remains and loses it, collapsed, once its last
    // child has moved away.
    t.a1a->MoveTo(t.b, AttachAddChild);
    EXPECT_TRUE(t.a1->HasChildren());
    t.a1b->MoveTo(t.b, AttachAddChild);
    EXPECT_FALSE(t.a1->HasChildren());
    EXPECT_FALSE(t.a1->Expanded());
}

TEST(Tree, MoveOntoItselfOrADescendant)
{
    RecordingControl control;
    SampleTree t(&control);
    // Moving A under its own descendant A1b is refused: the order is unchanged and the control
    // records nothing.
    t.a->MoveTo(t.a1b, AttachAddChild);
    EXPECT_EQ(t.order(), "A .A1 ..A1a ..A1b .A2 .A3 B ");
    EXPECT_TRUE(control.events.empty());

    t.a1->MoveTo(t.a1, AttachAddChild);
    EXPECT_EQ(t.order(), "A .A1 ..A1a ..A1b .A2 .A3 B ");
    EXPECT_TRUE(t.a->Expanded()) << "the parent is expanded all the same";
    t.a1->MoveTo(t.a2, AttachInsert);
    EXPECT_EQ(t.order(), "A .A1 ..A1a ..A1b .A2 .A3 B ");
}

TEST(Tree, ExpandAsksTheControlAndRecurses)
{
    RecordingControl control;
    SampleTree t(&control);
    // Expand(true) recurses, but only nodes with children are expanded, so only A and A1 are
    // reported.
    t.a->Expand(true);
    EXPECT_EQ(control.events, (std::vector<std::string>{"expanded A", "expanded A1"}));
    EXPECT_TRUE(t.a1->Expanded());
    EXPECT_FALSE(t.a2->Expanded()) << "a node without children is not expanded";
    control.events.clear();
    // Collapse(false) does not recurse, so A1 stays expanded beneath the collapsed A.
    t.a->Collapse(false);
    EXPECT_EQ(control.events, (std::vector<std::string>{"collapsed A"}));
    EXPECT_TRUE(t.a1->Expanded());
}

TEST(Tree, SortingTheChildren)
{
    TTovTreeNodes nodes;
    TTovTreeNode* root = nodes.AddChild(nullptr, "root");
    for (const char* caption : {"b", "Б", "a", "B", "а"})
        nodes.AddChild(root, UserText(caption));
    // AlphaSort reorders only root's five children; the expected string fixes their order.
    root->AlphaSort();
    std::string order;
    for (int i = 0; i < root->Count(); ++i)
        order += root->Item(i)->Text() + " ";
    EXPECT_EQ(order, UserText("a b B а Б "));
    EXPECT_EQ(root->Item(3)->Index(), 3);
    // The fifth child sits at absolute index 5 because root holds index 0 and its children follow
    // it directly.
    EXPECT_EQ(root->Item(4)->AbsoluteIndex(), 5);

    // The comparator compares y with x, so the children end up in reverse of the alphabetic order.
    root->CustomSort([](TTovTreeNode* x, TTovTreeNode* y, std::intptr_t) { return y->Text().compare(x->Text()); },
                     0);
    EXPECT_EQ(root->GetFirstChild()->Text(), UserText("а"));
}

TEST(Tree, UpdateLockNests)
{
    RecordingControl control;
    TTovTreeNodes nodes(&control);
    // Only the outermost BeginUpdate and EndUpdate reach the control; the inner pair just moves
    // the count between 2 and 1.
    nodes.BeginUpdate();
    nodes.BeginUpdate();
    nodes.EndUpdate();
    EXPECT_EQ(nodes.UpdateCount(), 1);
    nodes.EndUpdate();
    EXPECT_EQ(control.events, (std::vector<std::string>{"lock", "unlock"}));
}

TEST(Tree, AssignCopiesStructureCaptionsDataAndIconsButNotLinks)
{
    SampleTree source;
    int data = 0;
    source.a1b->SetData(&data);
    source.a1b->SetImageIndex(5);
    source.a1b->SetStateIndex(2);
    source.a1b->SetImageName("x.bmp");
    source.a1b->LinkAddresses().Add("http://a");
    source.a1b->LinkDescriptions().Add("a");
    source.b->SetText(std::string(300, 'c'));

    TTovTreeNodes copy;
    copy.AddChild(nullptr, "old");
    // Assign replaces the old node, so the copy holds exactly the seven source nodes; copy[3] is
    // A1b by tree order.
    copy.Assign(source.nodes);
    ASSERT_EQ(copy.Count(), 7);
    const TTovTreeNode* a1b = copy[3];
    EXPECT_EQ(a1b->Text(), "A1b");
    EXPECT_EQ(a1b->Parent()->Text(), "A1");
    EXPECT_EQ(a1b->Data(), &data);
    EXPECT_EQ(a1b->ImageIndex(), 5);
    EXPECT_EQ(a1b->StateIndex(), 2);
    // The image name and the links are not copied, but the 300-character caption is kept whole.
    EXPECT_EQ(a1b->ImageName(), "");
    EXPECT_EQ(a1b->LinkAddresses().Count(), 0);
    EXPECT_EQ(copy[6]->Text().size(), 300u);
}

TEST(Tree, WindowDescriptionRecordsRoundTrip)
{
    SampleTree source;
    source.a2->SetImageIndex(-1);
    source.a2->SetOverlayIndex(3);
    source.b->SetText(std::string(300, 'c'));
    std::stringstream stream;
    // WriteData writes the collection as records to the stream, which ReadData reads back below.
    source.nodes.WriteData(stream);
    const std::string bytes = stream.str();
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x02\0\0\0\x1A\0\0\0", 8)) << "2 roots, then 25 + len(\"A\")";

    TTovTreeNodes copy;
    copy.ReadData(stream);
    SampleTree expected;
    ASSERT_EQ(copy.Count(), 7);
    // copy[4] is A2, whose index of -1 and overlay of 3 must survive the round trip; copy[2] is
    // A1a under A1.
    EXPECT_EQ(copy[4]->ImageIndex(), -1);
    EXPECT_EQ(copy[4]->OverlayIndex(), 3);
    EXPECT_EQ(copy[2]->Parent(), copy[1]);
    EXPECT_EQ(copy[6]->Text(), std::string(255, 'c')) << "captions are cut to 255 bytes";

    // A record size over 280, a count the rest cannot hold, a cut-off record.
    for (const std::string& damaged : {std::string("\x01\0\0\0\x19\x01\0\0", 8), std::string("\xFF\0\0\0", 4),
                                       bytes.substr(0, bytes.size() - 3)}) {
        // Each damaged input must make ReadData throw EReadError.
        std::stringstream in(damaged);
        EXPECT_THROW(copy.ReadData(in), EReadError);
    }
}
