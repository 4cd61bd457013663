/*
 * Checks what the tree view draws by grabbing its viewport and counting pixels of a given colour
 * in a node's row, and checks row geometry, hover marking, auto-expand and double clicks. The last
 * test does not use the fixture: it checks that the image list enlarges icons by whole pixels for
 * a device pixel ratio of two.
 */
#include "TreeViewFixture.h"

#include "controls/TImageList.h"

#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

// How many pixels of the row have the colour.
int pixelsOf(TTovTreeView& view, const TTovTreeNode* node, const QColor& colour, int right = -1)
{
    // Pending events are run first, so repaints already asked for reach the grabbed image.
    QApplication::processEvents();
    const QImage image = view.viewport()->grab().toImage();
    const QRect row = view.visualRect(view.indexOf(node));
    // right limits the columns counted; a negative value counts the full image width.
    const int end = right < 0 ? image.width() : right;
    int count = 0;
    for (int y = row.top(); y <= row.bottom(); ++y)
        for (int x = 0; x < end; ++x)
            count += image.pixelColor(x, y) == colour;
    return count;
}

} // namespace

TEST_F(TreeViewTest, HideSelectionDecidesWhetherTheSelectionShowsWithoutFocus)
{
    view.SetSelected(b);
    QLineEdit elsewhere;
    elsewhere.show();
    // Focus moves to another window so the view draws as unfocused.
    QApplication::setActiveWindow(&elsewhere);
    elsewhere.setFocus();
    QApplication::processEvents();
    ASSERT_FALSE(view.hasFocus());
    const QColor highlight = view.palette().color(QPalette::Active, QPalette::Highlight);
    // HideSelection is left as it was set up, and the unfocused selection is drawn with no
    // highlight pixels until it is turned off.
    EXPECT_EQ(pixelsOf(view, b, highlight), 0);
    view.SetHideSelection(false);
    EXPECT_GT(pixelsOf(view, b, highlight), 0);
    // While a drop target is highlighted, the selection shows plain.
    c->SetDropTarget(true);
    EXPECT_EQ(pixelsOf(view, b, highlight), 0);
    EXPECT_GT(pixelsOf(view, c, highlight), 0);
}

TEST_F(TreeViewTest, LinesButtonsRootAndIndentShapeTheRows)
{
    a->Expand(false);
    // What is drawn left of a caption, where only lines and buttons go.
    const auto ink = [&](const TTovTreeNode* node) {
        QApplication::processEvents();
        const QImage image = view.viewport()->grab().toImage();
        const QRect row = view.visualRect(view.indexOf(node));
        const QColor base = view.palette().color(QPalette::Base);
        int count = 0;
        for (int y = row.top(); y <= row.bottom(); ++y)
            for (int x = 0; x < row.left(); ++x)
                count += image.pixelColor(x, y) != base;
        return count;
    };
    // A2 is a leaf and shows only lines; A1 also has an expand button, so it has more ink left of
    // its caption.
    EXPECT_GT(ink(a2), 0); // a leaf: lines only
    EXPECT_GT(ink(a1), ink(a2));
    view.SetShowLines(false);
    EXPECT_EQ(ink(a2), 0);
    EXPECT_GT(ink(a1), 0); // its button
    view.SetShowButtons(false);
    EXPECT_EQ(ink(a1), 0);
    view.SetShowLines(true);
    view.SetShowButtons(true);
    // Each level starts one indent (19) right of its parent, and with ShowRoot a root caption also
    // starts one indent in; without ShowRoot B starts at 0 with nothing drawn left of it.
    EXPECT_EQ(view.visualRect(view.indexOf(a1)).left() - view.visualRect(view.indexOf(a)).left(), 19);
    EXPECT_EQ(view.visualRect(view.indexOf(b)).left(), 19);
    view.SetShowRoot(false);
    EXPECT_EQ(view.visualRect(view.indexOf(b)).left(), 0);
    EXPECT_EQ(ink(b), 0);
    view.SetIndent(30);
    EXPECT_EQ(view.visualRect(view.indexOf(a1)).left() - view.visualRect(view.indexOf(a)).left(), 30);
}

TEST_F(TreeViewTest, HotTrackMarksTheRowUnderThePointer)
{
    const QColor link = view.palette().color(QPalette::Link);
    const auto hover = [&](const TTovTreeNode* node) {
        // A move with no button held, as a plain hover.
        QMouseEvent move(QEvent::MouseMove, rowPoint(node), view.viewport()->mapToGlobal(rowPoint(node)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &move);
    };
    hover(b);
    // Without HotTrack the hovered row has no link-coloured pixels; with it the mark follows the
    // pointer from B to C.
    EXPECT_EQ(pixelsOf(view, b, link), 0);
    view.SetHotTrack(true);
    hover(b);
    EXPECT_GT(pixelsOf(view, b, link), 0);
    hover(c);
    EXPECT_EQ(pixelsOf(view, b, link), 0);
    EXPECT_GT(pixelsOf(view, c, link), 0);
}

TEST_F(TreeViewTest, AutoExpandOpensTheSelectedBranchAndClosesTheOthers)
{
    // B needs a child for there to be a branch to open when it is selected.
    nodes.AddChild(b, "B1");
    view.SetAutoExpand(true);
    view.SetSelected(a);
    EXPECT_TRUE(a->Expanded());
    // Selecting into B's branch collapses A's.
    view.SetSelected(b);
    EXPECT_TRUE(b->Expanded());
    EXPECT_FALSE(a->Expanded());
}

TEST_F(TreeViewTest, ADoubleClickTogglesTheBranchAndCountsAsClicks)
{
    int doubleClicks = 0;
    view.OnDblClick = [&](auto*) { ++doubleClicks; };
    QWidget* vp = view.viewport();
    QTest::mouseClick(vp, Qt::LeftButton, {}, rowPoint(a));
    // After a single click, the double click on A opens it and raises OnDblClick once; the log
    // gains a second click but no second change.
    QTest::mouseDClick(vp, Qt::LeftButton, {}, rowPoint(a));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, rowPoint(a));
    EXPECT_TRUE(a->Expanded());
    EXPECT_EQ(doubleClicks, 1);
    EXPECT_EQ(view.Selected(), a);
    EXPECT_THAT(takeLog(), ElementsAre("changing A", "change A", "click", "click"));
    // Cleared here because TearDown does not reset OnDblClick.
    view.OnDblClick = nullptr;
}

TEST(ImageListLook, OnAScreenOfTwoDevicePixelsIconsAreEnlargedByWholePixels)
{
    // A checkerboard smears to grey under any smoothing.
    QImage board(16, 16, QImage::Format_RGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            board.setPixelColor(x, y, (x + y) % 2 ? Qt::black : Qt::white);
    TImageList images;
    // At a ratio of 1 the added 16×16 pixmap stays 16×16.
    images.SetDevicePixelRatio(1.0);
    images.Add(QPixmap::fromImage(board));
    EXPECT_EQ(images.Image(0).size(), QSize(16, 16));
    // After the switch to ratio 2, both the earlier image and a newly added one come back at 32×32
    // device pixels with ratio 2, keeping the 16×16 place in a row.
    images.SetDevicePixelRatio(2.0);
    images.Add(QPixmap::fromImage(board));
    for (int index : {0, 1}) {
        SCOPED_TRACE(index);
        const QPixmap shown = images.Image(index);
        EXPECT_EQ(shown.devicePixelRatio(), 2.0);
        EXPECT_EQ(shown.deviceIndependentSize(), QSizeF(16, 16)) << "the same place in a row";
        const QImage pixels = shown.toImage();
        ASSERT_EQ(pixels.size(), QSize(32, 32));
        int wrong = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                wrong += pixels.pixelColor(x, y) != board.pixelColor(x / 2, y / 2);
        EXPECT_EQ(wrong, 0);
    }
}
