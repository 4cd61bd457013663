/*
 * Drives the tree view with synthetic mouse and keyboard input and checks selection, the change
 * and click log, expanding, dragging, in-place caption editing, caption tooltips and right-click
 * selection. Most tests press on row centres from rowPoint, or on the expand button half an indent
 * left of a caption, and then compare the fixture's log or a local list of event strings. editorOf
 * lets the editing test find the open caption editor once closed editors have been deleted.
 */
#include "TreeViewFixture.h"

#include <QHelpEvent>
#include <QLineEdit>
#include <QToolTip>
#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

namespace {

// The open caption editor, if any; closed ones wait for deletion.
QLineEdit* editorOf(TTovTreeView& view)
{
    // Runs pending events and then deferred deletions, so an editor closed by the previous step is
    // no longer among the view's children.
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Only a visible editor counts; with none open the result is null.
    for (QLineEdit* editor : view.findChildren<QLineEdit*>())
        if (editor->isVisible())
            return editor;
    return nullptr;
}

} // namespace

TEST_F(TreeViewTest, AClickSelectsAndRaisesOnClickOnceAlsoBelowTheLastRow)
{
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, rowPoint(b));
    EXPECT_EQ(view.Selected(), b);
    EXPECT_THAT(takeLog(), ElementsAre("changing B", "change B", "click"));
    // A click near the bottom of the viewport lies below every row of this small tree: it still
    // raises OnClick but leaves the selection on B.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(20, view.viewport()->height() - 5));
    EXPECT_EQ(view.Selected(), b);
    EXPECT_THAT(takeLog(), ElementsAre("click"));
    // On the indent left of a caption.
    a->Expand(false);
    // x = 3 is in the indentation left of A2's caption, and the click is expected to select A2 as
    // a click on its text would.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(3, rowPoint(a2).y()));
    EXPECT_EQ(view.Selected(), a2);
    EXPECT_THAT(takeLog(), ElementsAre("changing A2", "change A2", "click"));
}

TEST_F(TreeViewTest, KeyboardSelectionRaisesOnChangeButNoClick)
{
    view.SetSelected(a);
    takeLog();
    // A is collapsed, so Down from A lands on B; the keyboard move logs no click.
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(view.Selected(), b);
    EXPECT_THAT(takeLog(), ElementsAre("changing B", "change B"));
}

TEST_F(TreeViewTest, ARefusedChangeKeepsSelectionAndFocus)
{
    view.SetSelected(a);
    allowChange = false;
    takeLog();
    // With allowChange false, both the click on C and the Down key are asked about and refused;
    // the click still logs "click", and the current index is expected to stay on A.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, rowPoint(c));
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(view.Selected(), a);
    EXPECT_EQ(view.currentIndex(), view.indexOf(a));
    EXPECT_THAT(takeLog(), ElementsAre("changing C", "click", "changing B"));
}

TEST_F(TreeViewTest, TheExpandButtonAsksOnExpandingAndMayBeRefused)
{
    std::vector<std::string> events;
    bool allow = false;
    view.OnExpanding = [&](auto*, TTovTreeNode* node, bool& ok) {
        events.push_back("expanding " + node->Text());
        ok = allow;
    };
    view.OnExpanded = [&](auto*, TTovTreeNode* node) { events.push_back("expanded " + node->Text()); };
    // The expand button sits half an indent left of the caption's left edge: with an indent of 19
    // that is 9 pixels left of A's text, at the row's height.
    const QPoint button(view.visualRect(view.indexOf(a)).left() - view.Indent() / 2, rowPoint(a).y());
    // This first click is refused by OnExpanding, so A stays collapsed and OnExpanded is not
    // raised.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, button);
    EXPECT_FALSE(a->Expanded());
    allow = true;
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, button);
    EXPECT_TRUE(a->Expanded());
    // One ask per click, and OnExpanded only after the allowed one.
    EXPECT_THAT(events, ElementsAre("expanding A", "expanding A", "expanded A"));
    EXPECT_EQ(view.Selected(), nullptr); // the button does not select
}

TEST_F(TreeViewTest, GetNodeAtCoversTheWholeRowAndNothingBelow)
{
    // Expand(true) has to open A1 as well, since the hits below need A1a to have a row.
    a->Expand(true);
    const QRect row = view.visualRect(view.indexOf(a1a));
    // Hits at x = 1 (in the indent) and at the last viewport column find the row, while a point
    // near the bottom below the rows and one at x = -1 find nothing.
    EXPECT_EQ(view.GetNodeAt(1, row.center().y()), a1a);
    EXPECT_EQ(view.GetNodeAt(row.left() - 5, row.center().y()), a1a);
    EXPECT_EQ(view.GetNodeAt(view.viewport()->width() - 1, row.center().y()), a1a);
    EXPECT_EQ(view.GetNodeAt(5, view.viewport()->height() - 2), nullptr);
    EXPECT_EQ(view.GetNodeAt(-1, row.center().y()), nullptr);
}

TEST_F(TreeViewTest, DraggingReportsStartDropTargetAndTheEndPoint)
{
    view.SetDragMode(dmAutomatic);
    std::vector<std::string> events;
    view.OnStartDrag = [&](auto* sender) { events.push_back("start " + name(sender->Selected())); };
    view.OnEndDrag = [&](auto* sender, QWidget* target, int x, int y) {
        events.push_back(std::string("end ") + (target ? "target" : "none") + " " +
                         name(sender->GetNodeAt(x, y)) + " " + std::to_string(x) + "," + std::to_string(y));
    };
    QWidget* vp = view.viewport();
    QTest::mousePress(vp, Qt::LeftButton, {}, rowPoint(a));
    // A one-pixel move is still inside the drag threshold, so OnStartDrag has not fired yet.
    QTest::mouseMove(vp, rowPoint(a) + QPoint(1, 1)); // within the drag threshold
    EXPECT_TRUE(events.empty());
    // Reaching B's row starts the drag with the pressed node A as selection and marks B as the
    // drop target.
    QTest::mouseMove(vp, rowPoint(b));
    EXPECT_THAT(events, ElementsAre("start A"));
    EXPECT_EQ(view.Selected(), a);
    EXPECT_TRUE(b->DropTarget());
    // Thirty pixels right of the viewport the pointer is off the control; B loses its drop
    // highlight while DropTarget still reports B.
    QTest::mouseMove(vp, QPoint(vp->width() + 30, rowPoint(b).y())); // out of the control
    EXPECT_FALSE(b->DropTarget());
    EXPECT_EQ(view.DropTarget(), b); // the last drop target
    const QPoint end = rowPoint(c);
    QTest::mouseMove(vp, end);
    EXPECT_TRUE(c->DropTarget());
    // Releasing over C ends the drag: the handler gets the release point in viewport coordinates
    // and a null target widget, and GetNodeAt at that point finds C.
    QTest::mouseRelease(vp, Qt::LeftButton, {}, end);
    EXPECT_THAT(events, ElementsAre("start A",
                                    "end none C " + std::to_string(end.x()) + "," + std::to_string(end.y())));
    EXPECT_EQ(view.DropTarget(), nullptr);
    EXPECT_EQ(view.Selected(), a); // the control moves nothing itself
    // The drag only reports; the tree's order is unchanged.
    EXPECT_EQ(rows(), "A .A1 ..A1a .A2 B C ");
    EXPECT_THAT(takeLog(), ElementsAre("changing A", "change A")); // the press selected; no click
    // The view is back to plain clicks.
    QTest::mouseClick(vp, Qt::LeftButton, {}, rowPoint(b));
    EXPECT_THAT(takeLog(), ElementsAre("changing B", "change B", "click"));
}

TEST_F(TreeViewTest, EscapeCancelsADragAndItsEndReportsNoCategory)
{
    view.SetDragMode(dmAutomatic);
    std::vector<std::string> events;
    view.OnStartDrag = [&](auto*) { events.push_back("start"); };
    view.OnEndDrag = [&](auto* sender, QWidget*, int x, int y) {
        events.push_back("end " + name(sender->GetNodeAt(x, y)));
    };
    QWidget* vp = view.viewport();
    QTest::mousePress(vp, Qt::LeftButton, {}, rowPoint(a));
    QTest::mouseMove(vp, rowPoint(b));
    ASSERT_THAT(events, ElementsAre("start"));
    EXPECT_TRUE(b->DropTarget());
    // Escape during the drag clears the drop target, and later moves mark no new one.
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_EQ(view.DropTarget(), nullptr);
    QTest::mouseMove(vp, rowPoint(c));
    EXPECT_FALSE(c->DropTarget());
    QTest::mouseRelease(vp, Qt::LeftButton, {}, rowPoint(c));
    // The cancelled drag raises no OnEndDrag even when the button is released.
    EXPECT_THAT(events, ElementsAre("start"));
    EXPECT_EQ(view.Selected(), a);
    EXPECT_THAT(takeLog(), ElementsAre("changing A", "change A")); // no click either
    // The next press drags again.
    QTest::mousePress(vp, Qt::LeftButton, {}, rowPoint(b));
    QTest::mouseMove(vp, rowPoint(c));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, rowPoint(c));
    // The second drag raises its own start and, released over C, an end whose point finds C.
    EXPECT_THAT(events, ElementsAre("start", "start", "end C"));
}

TEST_F(TreeViewTest, StarExpandsTheBranchButNoCategoryWithoutChildren)
{
    std::vector<std::string> events;
    view.OnExpanding = [&](auto*, TTovTreeNode* node, bool&) {
        events.push_back("expanding " + node->Text());
    };
    view.OnExpanded = [&](auto*, TTovTreeNode* node) { events.push_back("expanded " + node->Text()); };
    view.SetSelected(a);
    // Asterisk expands A and each descendant that has children, here only A1; the leaves A1a and
    // A2 are not expanded and raise no OnExpanding. The order of the events is not checked.
    QTest::keyClick(&view, Qt::Key_Asterisk);
    EXPECT_TRUE(a->Expanded());
    EXPECT_TRUE(a1->Expanded());
    EXPECT_FALSE(a1a->Expanded());
    EXPECT_FALSE(a2->Expanded());
    EXPECT_THAT(events, UnorderedElementsAre("expanding A", "expanded A", "expanding A1", "expanded A1"));
}

TEST_F(TreeViewTest, PressingOnAnExpandButtonDragsNothing)
{
    view.SetDragMode(dmAutomatic);
    bool started = false;
    view.OnStartDrag = [&](auto*) { started = true; };
    // A press on A's expand button expands A and must not arm a drag, although the pointer then
    // moves to C with the button held.
    const QPoint button(view.visualRect(view.indexOf(a)).left() - view.Indent() / 2, rowPoint(a).y());
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, button);
    QTest::mouseMove(view.viewport(), rowPoint(c));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, rowPoint(c));
    EXPECT_FALSE(started);
    EXPECT_TRUE(a->Expanded());
    // Neither the press on the button nor the release over C selects anything.
    EXPECT_EQ(view.Selected(), nullptr);
}

TEST_F(TreeViewTest, WithManualDragModeMovingTheButtonDoesNothing)
{
    bool started = false;
    view.OnStartDrag = [&](auto*) { started = true; };
    // The drag mode stays at its default here: the press selects A, and moving with the button
    // held neither starts a drag nor moves the selection to C.
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, rowPoint(a));
    QTest::mouseMove(view.viewport(), rowPoint(c));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, rowPoint(c));
    EXPECT_FALSE(started);
    EXPECT_EQ(view.Selected(), a); // the selection does not follow the pointer
}

TEST_F(TreeViewTest, InPlaceEditEscapeKeepsTheCaptionAndAnEmptyTextIsAccepted)
{
    std::vector<std::string> events;
    bool allowEdit = true;
    view.OnEditing = [&](auto*, TTovTreeNode* node, bool& allow) {
        events.push_back("editing " + node->Text());
        allow = allowEdit;
    };
    view.OnEdited = [&](auto*, TTovTreeNode* node, std::string& text) {
        events.push_back("edited " + node->Text() + " -> " + text);
    };
    view.SetSelected(b);
    // F2 opens the caption editor on the selected node once OnEditing allows it.
    QTest::keyClick(&view, Qt::Key_F2);
    QLineEdit* editor = editorOf(view);
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Other"));
    // Escape closes the editor without raising OnEdited, and B keeps its caption despite the typed
    // text.
    QTest::keyClick(editor, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(b->Text(), "B");
    EXPECT_THAT(events, ElementsAre("editing B"));

    events.clear();
    QTest::keyClick(&view, Qt::Key_F2);
    editor = editorOf(view);
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    // Clearing all the text and pressing Return is accepted: OnEdited sees an empty string and the
    // caption becomes empty.
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(b->Text(), "");
    EXPECT_THAT(events, ElementsAre("editing B", "edited B -> "));

    events.clear();
    // OnEdited gets the text by reference and what it writes there becomes the caption; a Cyrillic
    // string must come through unchanged.
    view.OnEdited = [&](auto*, TTovTreeNode*, std::string& text) { text = "Кириллица"; };
    // EditText opens the editor from the program and returns whether it did.
    ASSERT_TRUE(view.EditText(c));
    editor = editorOf(view);
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(c->Text(), "Кириллица");

    // EditText returns false when OnEditing refuses and also when the view is read-only, and in
    // that case no editor is open.
    allowEdit = false;
    EXPECT_FALSE(view.EditText(a));
    allowEdit = true;
    view.SetReadOnly(true);
    EXPECT_FALSE(view.EditText(a));
    EXPECT_EQ(editorOf(view), nullptr);
}

TEST_F(TreeViewTest, ACutOffCaptionShowsInATooltipLongOnesCutTo79Characters)
{
    // At 120 pixels wide both the 100- and the 60-character captions are cut off, while B's
    // caption fits.
    view.resize(120, 300);
    const std::string hundred(100, 'x');
    const std::string sixty = std::string(59, 'y') + "z";
    TTovTreeNode* longNode = nodes.AddChild(nullptr, hundred);
    TTovTreeNode* midNode = nodes.AddChild(nullptr, sixty);
    QApplication::processEvents();
    const QPoint at = rowPoint(longNode);
    // A ToolTip help event sent to the viewport at the long row shows a tip holding only the first
    // 79 characters.
    QHelpEvent help(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
    QApplication::sendEvent(view.viewport(), &help);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text().toStdString(), hundred.substr(0, 79));
    // CaptionTipAt gives the tip text for a point, empty when no tip would show there.
    const auto tipAt = [&](const TTovTreeNode* node) {
        const QString text = view.CaptionTipAt(rowPoint(node));
        return text.isEmpty() ? std::string("no tooltip") : text.toStdString();
    };
    EXPECT_EQ(tipAt(longNode), hundred.substr(0, 79));
    // Sixty characters are under the limit, so the tip holds the whole caption, final "z"
    // included.
    EXPECT_EQ(tipAt(midNode), sixty);
    EXPECT_EQ(tipAt(b), "no tooltip"); // fits
    // With tooltips turned off, not even the cut-off caption gets a tip.
    view.SetToolTips(false);
    EXPECT_EQ(tipAt(longNode), "no tooltip");
}

TEST_F(TreeViewTest, RightClickSelectReportsTheClickedNodeWhileTheMenuIsRaised)
{
    view.SetSelected(a);
    view.setContextMenuPolicy(Qt::CustomContextMenu);
    std::vector<std::string> seen;
    QObject::connect(&view, &QWidget::customContextMenuRequested,
                     [&] { seen.push_back(name(view.Selected())); });
    const auto rightClick = [&](const TTovTreeNode* node) {
        // Each right click is followed by a context menu event sent to the same point of the
        // viewport.
        QTest::mouseClick(view.viewport(), Qt::RightButton, {}, rowPoint(node));
        QContextMenuEvent menu(QContextMenuEvent::Mouse, rowPoint(node),
                               view.viewport()->mapToGlobal(rowPoint(node)));
        QApplication::sendEvent(view.viewport(), &menu);
    };
    // Without RightClickSelect the menu handler sees A; with it the handler sees C while the menu
    // is raised, and afterwards Selected reads A again.
    rightClick(c);
    view.SetRightClickSelect(true);
    rightClick(c);
    EXPECT_THAT(seen, ElementsAre("A", "C"));
    EXPECT_EQ(view.Selected(), a); // a right click selects nothing
}
