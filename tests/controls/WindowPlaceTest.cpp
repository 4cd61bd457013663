/*
 * Checks two helpers against tables of cases. PlaceBeside gets an owner rectangle, a wanted size,
 * a least size and the screen's rectangle. Each case checks the exact rectangle it returns, that
 * the rectangle lies within the screen, and whether it stays clear of the owner. ShortToolTip gets
 * texts, and each case checks the text it shows after line ends are unified and long or many lines
 * are cut. SCOPED_TRACE names the failing case in each loop.
 */
#include "controls/WindowPlace.h"

#include "controls/ToolTipText.h"
#include <QRect>

#include <QStringList>

#include <gtest/gtest.h>

// The find window (640 x 360 and its frame; at least 300 x 150) beside the main window, on the
// screens people have.
TEST(WindowPlace, BesideTheOwnerWhereTheScreenHasRoomElseBelowOrAbove)
{
    const QRect large(0, 0, 1280, 1024);
    const QRect small(0, 0, 1024, 768);
    const QRect withPanel(0, 24, 1024, 744); // a panel along the top edge
    // The size asked for in every case but the last; the expected rectangles below are built from
    // its 646 width and 386 height.
    const QSize find(646, 386);
    const QSize minimum(300, 150);
    // Worked sides: "left" has 700 free columns left of the owner, so x = 700 - 646 = 54. "above"
    // ends on the owner's top, so y = 600 - 386 = 214. "right, moved up" would run past 1024, so
    // it is pulled up to 1024 - 386 = 638. "centred on the large screen" has only 1024 - 664 = 360
    // rows below, so the height shrinks to 360.
    const struct
    {
        const char* name;
        QRect screen;
        QRect owner;
        QRect place;
        // False only in the two cases where not even the least size fits outside the owner, so the
        // window overlaps it.
        bool clearOfOwner;
        QSize size;
    } cases[] = {
        {"right", large, {0, 0, 600, 400}, {600, 0, 646, 386}, true, find},
        {"left", large, {700, 100, 580, 400}, {54, 100, 646, 386}, true, find},
        {"below", large, {200, 0, 900, 500}, {200, 500, 646, 386}, true, find},
        {"above", large, {200, 600, 900, 424}, {200, 214, 646, 386}, true, find},
        {"right, moved up onto the screen", large, {0, 800, 600, 200}, {600, 638, 646, 386}, true, find},
        {"below, moved left onto the screen", small, {500, 0, 524, 300}, {378, 300, 646, 386}, true, find},
        {"right on the small screen", small, {0, 0, 378, 600}, {378, 0, 646, 386}, true, find},
        {"above, below a panel", withPanel, {0, 410, 900, 358}, {0, 24, 646, 386}, true, find},
        // Whole on no side: smaller, on the side where it keeps the most.
        {"centred on the large screen", large, {346, 360, 588, 304}, {346, 664, 646, 360}, true, find},
        {"centred on the small screen", small, {212, 184, 600, 400}, {212, 584, 646, 184}, true, find},
        {"narrow room on the right", small, {0, 0, 700, 700}, {700, 0, 324, 386}, true, find},
        {"larger than the screen", small, {0, 0, 300, 200}, {0, 200, 1024, 568}, true, {1100, 800}},
        // No room even for the least size: over the owner, against the screen's edge.
        {"maximised", large, {0, 0, 1280, 1024}, {634, 0, 646, 386}, false, find},
        {"almost maximised", small, {100, 100, 824, 600}, {100, 0, 646, 386}, false, find},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QRect place = PlaceBeside(c.owner, c.size, minimum, c.screen);
        EXPECT_EQ(place, c.place);
        EXPECT_TRUE(c.screen.contains(place));
        EXPECT_EQ(!place.intersects(c.owner), c.clearOfOwner);
    }
}

// A tooltip holds at most 20 lines of at most 100 characters; what is cut ends in "…".
TEST(ToolTipText, CutsLongLinesAndManyLinesWithAnEllipsis)
{
    const QString ellipsis(QChar(0x2026));
    // Each 'ж' is one UTF-16 unit, so a line of exactly a hundred passes unchanged.
    const QString line100(100, u'ж');
    const QString line150(150, u'x');
    QStringList many;
    for (int i = 0; i < 30; ++i)
        many << QStringLiteral("line %1").arg(i);
    // Expected result for thirty lines: only the first twenty survive, and the ellipsis marks the
    // cut at the end of the twentieth.
    QStringList twenty = many.mid(0, 20);
    twenty.back() += ellipsis;
    const struct
    {
        const char* name;
        QString text;
        QString shown;
    } cases[] = {
        {"short", QStringLiteral("Русская страница"), QStringLiteral("Русская страница")},
        {"a hundred characters", line100, line100},
        {"a long line", line150, line150.left(99) + ellipsis},
        {"line ends of every kind", QStringLiteral("a\r\nb\rc\nd"), QStringLiteral("a\nb\nc\nd")},
        {"twenty lines", many.mid(0, 20).join(u'\n'), many.mid(0, 20).join(u'\n')},
        {"thirty lines", many.join(QStringLiteral("\r\n")), twenty.join(u'\n')},
        {"a long line last of many", (many.mid(0, 19) << line150 << QStringLiteral("more")).join(u'\n'),
         (many.mid(0, 19) << line150.left(99) + ellipsis).join(u'\n')},
        {"a letter beyond the basic plane at the cut", QString(98, u'a') + QString::fromUtf8("😀😀"),
         QString(98, u'a') + ellipsis},
    };
    // In the last case, 98 letters plus two surrogate pairs make 102 UTF-16 units. A cut at 99
    // would split the first pair, so the whole pair goes and the ellipsis follows the 98 letters.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShortToolTip(c.text), c.shown);
    }
}
