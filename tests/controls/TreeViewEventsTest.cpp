/*
 * Tests the event hooks of the tree view, using the fixture's view and its nodes a, b and c,
 * captioned A, B and C. Each test assigns handler members, drives the view with Qt input, repaints
 * or focus changes, and compares the ordered strings the handlers record. The tests cover custom
 * draw stages and per-item flags, and icons from a subclass rule together with state and overlay
 * images. They also cover key and mouse hooks, including keys typed into the caption editor, focus
 * enter and exit, drag-over acceptance and the context popup.
 */
#include "TreeViewFixture.h"

#include "controls/ApplicationError.h"
#include "controls/TImageList.h"
#include "platform/Errors.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QTimer>
#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

QLineEdit* openEditor(TTovTreeView& view)
{
    // Lets a pending editor open first, then returns the first visible line edit child, or null if
    // no edit is open.
    QApplication::processEvents();
    for (QLineEdit* editor : view.findChildren<QLineEdit*>())
        if (editor->isVisible())
            return editor;
    return nullptr;
}

QPixmap filled(const QColor& colour)
{
    // A solid 16 by 16 square, so one pixel at 8,8 tells which image was drawn.
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return pixmap;
}

std::string stageName(TCustomDrawStage stage)
{
    switch (stage) {
    case cdPrePaint:
        return "pre-paint";
    case cdPostPaint:
        return "post-paint";
    case cdPreErase:
        return "pre-erase";
    case cdPostErase:
        return "post-erase";
    }
    // Returned only for a value outside the four enumerators handled above.
    return "?";
}

// A tree whose icon comes from its own rule rather than from a handler.
class OwnIconsTree : public TTovTreeView
{
protected:
    void GetImageIndex(TTovTreeNode* node) override
    {
        // Sets the index before delegating to the base method: node B gets image 1 (blue) and
        // every other node image 0 (red).
        node->SetImageIndex(node->Text() == "B" ? 1 : 0);
        TTovTreeView::GetImageIndex(node);
    }
};

} // namespace

TEST_F(TreeViewTest, CustomDrawRaisesEveryStageInOrderAndItemsBetween)
{
    std::vector<std::string> events;
    view.SetSelected(b);
    // During every control stage the handler checks that the rectangle is the whole viewport and
    // that the canvas has a live painter.
    view.OnAdvancedCustomDraw = [&](auto* sender, const QRect& rect, TCustomDrawStage stage, bool&) {
        EXPECT_EQ(rect, sender->viewport()->rect());
        EXPECT_NE(sender->Canvas().Painter(), nullptr);
        events.push_back("control " + stageName(stage));
    };
    view.OnCustomDrawItem = [&](auto* sender, TTovTreeNode* node, TCustomDrawState state, bool&) {
        EXPECT_NE(sender->Canvas().Painter(), nullptr);
        events.push_back("item " + node->Text() + ((state & cdsSelected) ? " selected" : ""));
    };
    view.viewport()->repaint();
    // Both erase stages come first, then pre-paint, then the items from top to bottom with B
    // flagged selected, and post-paint last.
    EXPECT_THAT(events, ElementsAre("control pre-erase", "control post-erase", "control pre-paint", "item A",
                                    "item B selected", "item C", "control post-paint"));
    EXPECT_EQ(view.Canvas().Painter(), nullptr); // it paints only while a handler runs

    events.clear();
    view.OnAdvancedCustomDraw = nullptr;
    view.OnCustomDrawItem = nullptr;
    view.OnAdvancedCustomDrawItem = [&](auto*, TTovTreeNode* node, TCustomDrawState, TCustomDrawStage stage,
                                        bool&,
                                        bool&) { events.push_back(node->Text() + " " + stageName(stage)); };
    // With B and C gone only A remains, so the per-item handler alone records A's four stages in
    // the same order as the control's.
    nodes.Delete(b);
    nodes.Delete(c);
    view.viewport()->repaint();
    EXPECT_THAT(events, ElementsAre("A pre-erase", "A post-erase", "A pre-paint", "A post-paint"));
}

TEST_F(TreeViewTest, CustomDrawMaySkipTheDefaultDrawingOrChangeColoursAndImages)
{
    TImageList images;
    images.Add(filled(Qt::red));
    view.SetImages(&images);
    a->SetImageIndex(0);
    b->SetImageIndex(0);
    c->SetImageIndex(0);
    const QColor base = view.palette().color(QPalette::Base);
    const auto rowHas = [&](const QImage& shot, const TTovTreeNode* node, const QColor& colour) {
        const int y = view.visualRect(view.indexOf(node)).center().y();
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixelColor(x, y) == colour)
                return true;
        return false;
    };

    // Clearing defaultDraw in the whole-control handler suppresses the item drawing as well, so
    // A's red icon never appears.
    view.OnCustomDraw = [](auto*, const QRect&, bool& defaultDraw) { defaultDraw = false; };
    QImage shot = view.viewport()->grab().toImage();
    EXPECT_FALSE(rowHas(shot, a, Qt::red)) << "nothing is drawn";

    view.OnCustomDraw = nullptr;
    view.OnAdvancedCustomDrawItem = [&](auto* sender, TTovTreeNode* node, TCustomDrawState,
                                        TCustomDrawStage stage, bool& paintImages, bool& defaultDraw) {
        // Acts only at pre-paint, so the brush and both flags are set before the item is drawn.
        if (stage != cdPrePaint)
            return;
        if (node == b) {
            // B's row takes the canvas brush as its background (the blue checked below), and
            // clearing paintImages leaves out its red icon.
            sender->Canvas().SetBrushColor(Qt::blue);
            paintImages = false;
        }
        if (node == c)
            defaultDraw = false;
    };
    shot = view.viewport()->grab().toImage();
    EXPECT_TRUE(rowHas(shot, a, Qt::red));
    EXPECT_FALSE(rowHas(shot, b, Qt::red)) << "no images for B";
    EXPECT_TRUE(rowHas(shot, b, Qt::blue)) << "B on the canvas brush";
    EXPECT_FALSE(rowHas(shot, c, Qt::red)) << "C not drawn";
    const int cy = view.visualRect(view.indexOf(c)).center().y();
    const QRect caption = view.visualRect(view.indexOf(c));
    // Two pixels inside the right edge of C's rectangle still show the base colour, so nothing at
    // all was drawn for C.
    EXPECT_EQ(shot.pixelColor(caption.right() - 2, cy), base);
}

TEST_F(TreeViewTest, AnIconRuleOfASubclassAndStateAndOverlayImages)
{
    OwnIconsTree tree;
    TImageList images;
    images.Add(filled(Qt::red));
    images.Add(filled(Qt::blue));
    tree.SetImages(&images);
    // A null parent adds the nodes at the top level.
    TTovTreeNode* x = tree.Items().AddChild(nullptr, "B");
    TTovTreeNode* y = tree.Items().AddChild(nullptr, "Y");
    const auto decoration = [&](const TTovTreeNode* node) {
        // Reads the composed decoration from the model, so icons can be checked without painting
        // the view.
        return tree.model()->data(tree.indexOf(node), Qt::DecorationRole).value<QPixmap>().toImage();
    };
    EXPECT_EQ(decoration(x).pixelColor(8, 8), QColor(Qt::blue));
    EXPECT_EQ(decoration(y).pixelColor(8, 8), QColor(Qt::red));

    // A state image goes left of the icon; an overlay is drawn over it.
    TImageList states;
    states.Add(filled(Qt::green));
    tree.SetStateImages(&states);
    y->SetStateIndex(0);
    QImage shown = decoration(y);
    // The 32 pixel width holds the 16 pixel state image at the left and the icon to its right.
    // Pixel 8,8 is therefore green and pixel 24,8 red.
    EXPECT_EQ(shown.width(), 32);
    EXPECT_EQ(shown.pixelColor(8, 8), QColor(Qt::green));
    EXPECT_EQ(shown.pixelColor(24, 8), QColor(Qt::red));
    EXPECT_EQ(decoration(x).width(), 16) << "-1 shows no state image";
    // Overlay index 1 paints blue over the icon half, and -1 removes the overlay again.
    y->SetOverlayIndex(1);
    shown = decoration(y);
    EXPECT_EQ(shown.pixelColor(24, 8), QColor(Qt::blue));
    y->SetOverlayIndex(-1);
    EXPECT_EQ(decoration(y).pixelColor(24, 8), QColor(Qt::red));
    // The image lists are declared after the tree and are destroyed before it, so the tree is
    // detached from them first.
    tree.SetStateImages(nullptr);
    tree.SetImages(nullptr);
}

TEST_F(TreeViewTest, KeyEventsComeBeforeTheViewAndMaySwallowOrChangeTheKey)
{
    std::vector<std::string> events;
    int swallow = 0;
    // The key code comes by reference. Setting it to 0 swallows the key, so the view does not move
    // the selection.
    view.OnKeyDown = [&](auto*, int& key, TShiftState shift) {
        events.push_back("down " + std::to_string(key) + ((shift & Qt::ControlModifier) ? " ctrl" : ""));
        if (key == swallow)
            key = 0;
    };
    // The typed text comes by reference. Clearing it stops the view from searching for a node
    // starting with that letter.
    view.OnKeyPress = [&](auto*, std::string& key) {
        events.push_back("press " + key);
        if (key == "c")
            key.clear();
    };
    view.OnKeyUp = [&](auto*, int& key, TShiftState) { events.push_back("up " + std::to_string(key)); };
    view.SetSelected(a);
    takeLog();
    // The first Down moves from A to B. The second is swallowed and B stays selected, yet its
    // key-up is still reported.
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(view.Selected(), b);
    swallow = Qt::Key_Down;
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(view.Selected(), b);
    QTest::keyClick(&view, Qt::Key_C); // the press is swallowed: no search for "c"
    EXPECT_EQ(view.Selected(), b);
    const std::string down = std::to_string(Qt::Key_Down);
    const std::string letter = std::to_string(Qt::Key_C);
    // Only the letter produces a press entry: arrow keys raise down and up but carry no text.
    EXPECT_THAT(events, ElementsAre("down " + down, "up " + down, "down " + down, "up " + down,
                                    "down " + letter, "press c", "up " + letter));
}

TEST_F(TreeViewTest, TheCaptionEditorsKeysGoThroughTheKeyEvents)
{
    std::vector<std::string> reported;
    // Exceptions thrown from handlers go to this report, which collects their messages so the test
    // can assert on them. It is cleared at the end.
    SetApplicationErrorReport([&](const std::exception& error) { reported.push_back(error.what()); });
    bool keepOpen = true;
    bool fail = false;
    view.OnKeyDown = [&](auto*, int& key, TShiftState) {
        if (fail)
            throw EPelvorError("handler failed");
        if (keepOpen && key == Qt::Key_Return)
            key = 0;
    };
    view.OnKeyPress = [&](auto*, std::string& key) {
        if (key == "x")
            key = "y";
    };
    ASSERT_TRUE(view.EditText(b));
    QLineEdit* editor = openEditor(view);
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    // Select-all makes the typing replace the caption, and the key-press handler turns the x into
    // y before the editor sees it.
    QTest::keyClicks(editor, QStringLiteral("ax"));
    EXPECT_EQ(editor->text(), QStringLiteral("ay"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(openEditor(view), editor) << "the swallowed Return does not end the edit";
    fail = true;
    // The throwing key-down handler is reported once, and the Z never reaches the editor, so its
    // text stays ay.
    QTest::keyClick(editor, Qt::Key_Z);
    EXPECT_THAT(reported, ElementsAre("handler failed"));
    EXPECT_EQ(openEditor(view), editor) << "an error does not end the edit";
    EXPECT_EQ(editor->text(), QStringLiteral("ay"));
    fail = false;
    keepOpen = false;
    // With the Return no longer swallowed it commits the edit. The event pass lets the new caption
    // reach node B.
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(b->Text(), "ay");
    SetApplicationErrorReport(nullptr);
}

TEST_F(TreeViewTest, MouseEventsAroundAClick)
{
    std::vector<std::string> events;
    const auto button = [](Qt::MouseButton b) { return b == Qt::LeftButton ? "left" : "right"; };
    view.OnMouseDown = [&](auto*, Qt::MouseButton b, TShiftState, int x, int y) {
        events.push_back(std::string("down ") + button(b) + " " + std::to_string(x) + "," +
                         std::to_string(y));
    };
    view.OnMouseUp = [&](auto*, Qt::MouseButton b, TShiftState, int x, int y) {
        events.push_back(std::string("up ") + button(b) + " " + std::to_string(x) + "," + std::to_string(y));
    };
    view.OnMouseMove = [&](auto*, TShiftState, int x, int y) {
        events.push_back("move " + std::to_string(x) + "," + std::to_string(y));
    };
    // Logs the selected node. The expected order puts click B after the move but before the
    // mouse-up, so the click follows the press on B, and the drag over C changes nothing.
    view.OnClick = [&](auto*) { events.push_back("click " + name(view.Selected())); };
    const auto text = [](const QPoint& p) { return std::to_string(p.x()) + "," + std::to_string(p.y()); };
    const QPoint at = rowPoint(b);
    const QPoint to = rowPoint(c);
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseMove(view.viewport(), to);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, to);
    QTest::mouseClick(view.viewport(), Qt::RightButton, {}, at);
    // The right click reports down and up at its point but raises no click.
    EXPECT_THAT(events, ElementsAre("down left " + text(at), "move " + text(to), "click B",
                                    "up left " + text(to), "down right " + text(at), "up right " + text(at)));
}

TEST(TreeViewFocus, EnterAndExitFollowTheFocusWithinTheWindow)
{
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* tree = new TTovTreeView;
    auto* other = new QLineEdit;
    layout->addWidget(tree);
    layout->addWidget(other);
    window.show();
    // The window must be active for focus changes inside it to deliver focus events, which drive
    // enter and exit.
    QApplication::setActiveWindow(&window);
    other->setFocus();
    QApplication::processEvents();
    std::vector<std::string> events;
    tree->OnEnter = [&](auto*) { events.push_back("enter"); };
    tree->OnExit = [&](auto*) { events.push_back("exit"); };
    tree->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    other->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_THAT(events, ElementsAre("enter", "exit"));
    tree->OnEnter = nullptr;
    tree->OnExit = nullptr;
}

TEST_F(TreeViewTest, DragOverDecidesWhetherTheTreeTakesTheDrop)
{
    view.SetDragMode(dmAutomatic);
    std::vector<std::string> events;
    // The source is the tree itself because the drag starts from it. The handler accepts the drop
    // only while the pointer is over C.
    view.OnDragOver = [&](auto* sender, QObject* source, int x, int y, TDragState state, bool& accept) {
        EXPECT_EQ(source, sender);
        // Indexes by the drag state, so it relies on enter, leave and move being 0, 1 and 2.
        const char* states[] = {"enter", "leave", "move"};
        TTovTreeNode* under = sender->GetNodeAt(x, y);
        events.push_back(std::string("over ") + states[state] + " " + name(under));
        accept = under == c;
    };
    view.OnDragDrop = [&](auto* sender, QObject* source, int x, int y) {
        EXPECT_EQ(source, sender);
        events.push_back("drop " + name(sender->GetNodeAt(x, y)));
    };
    view.OnEndDrag = [&](auto* sender, QWidget* target, int x, int y) {
        events.push_back(std::string("end ") + (target == sender ? "tree " : "none ") +
                         name(sender->GetNodeAt(x, y)));
    };
    QWidget* vp = view.viewport();
    QTest::mousePress(vp, Qt::LeftButton, {}, rowPoint(a));
    QTest::mouseMove(vp, rowPoint(b));
    // Thirty pixels past the right edge of the viewport the pointer leaves the tree, so leave is
    // reported with no node under it.
    QTest::mouseMove(vp, QPoint(vp->width() + 30, rowPoint(b).y()));
    QTest::mouseMove(vp, rowPoint(c));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, rowPoint(c));
    // Returning over C raises a fresh enter, which is accepted. The release then drops on C and
    // ends the drag with the tree as target.
    EXPECT_THAT(events, ElementsAre("over enter B", "over leave -", "over enter C", "drop C", "end tree C"));

    events.clear();
    QTest::mousePress(vp, Qt::LeftButton, {}, rowPoint(a));
    QTest::mouseMove(vp, rowPoint(c));
    QTest::mouseMove(vp, rowPoint(b));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, rowPoint(b));
    // Accepted on entering over C but rejected on moving to B. The release over B therefore gives
    // no drop and ends with no target.
    EXPECT_THAT(events, ElementsAre("over enter C", "over move B", "end none B"));
}

TEST_F(TreeViewTest, ContextPopupComesBeforeTheMenuAndMayTakeItsPlace)
{
    QMenu menu;
    menu.addAction(QStringLiteral("Item"));
    int shown = 0;
    QObject::connect(&menu, &QMenu::aboutToShow, [&] {
        ++shown;
        // Closes the menu on the next event pass so that showing it does not block the test.
        QTimer::singleShot(0, &menu, &QMenu::close);
    });
    view.SetPopupMenu(&menu);
    std::vector<std::string> events;
    bool handle = true;
    view.OnContextPopup = [&](auto* sender, const QPoint& pos, bool& handled) {
        events.push_back(std::to_string(pos.x()) + "," + std::to_string(pos.y()) + " " +
                         name(pos.x() >= 0 ? sender->GetNodeAt(pos.x(), pos.y()) : nullptr));
        handled = handle;
    };
    const QPoint at = rowPoint(b);
    // A mouse request over B is reported with its viewport point. The handler marks it handled, so
    // the menu stays hidden.
    QContextMenuEvent byMouse(QContextMenuEvent::Mouse, at, view.viewport()->mapToGlobal(at));
    QApplication::sendEvent(view.viewport(), &byMouse);
    EXPECT_EQ(shown, 0);
    handle = false;
    view.SetSelected(c);
    // A keyboard request reaches the handler with position -1,-1 and so no node. It is left
    // unhandled, so the menu shows once.
    QContextMenuEvent byKey(QContextMenuEvent::Keyboard, QPoint(5, 5), view.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&view, &byKey);
    EXPECT_EQ(shown, 1);
    EXPECT_THAT(events, ElementsAre(std::to_string(at.x()) + "," + std::to_string(at.y()) + " B", "-1,-1 -"));
    // Detaches the local menu before it goes out of scope.
    view.SetPopupMenu(nullptr);
}
