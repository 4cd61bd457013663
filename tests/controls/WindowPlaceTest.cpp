#include "controls/WindowPlace.h"
#include "controls/ToolTipText.h"

#include <QStringList>

#include <gtest/gtest.h>

// The find window (640 x 360 and its frame) beside the main window, on the screens people have.
TEST(WindowPlace, BesideTheOwnerWhereTheScreenHasRoomElseBelowOrAbove)
{
    const QRect large(0, 0, 1280, 1024);
    const QRect small(0, 0, 1024, 768);
    const QRect withPanel(0, 24, 1024, 744); // a panel along the top edge
    const QSize find(646, 386);
    const struct
    {
        const char* name;
        QRect screen;
        QRect owner;
        QPoint place;
        bool clearOfOwner;
        QSize size;
    } cases[] = {
        {"right", large, {0, 0, 600, 400}, {600, 0}, true, find},
        {"left", large, {700, 100, 580, 400}, {54, 100}, true, find},
        {"below", large, {200, 0, 900, 500}, {200, 500}, true, find},
        {"above", large, {200, 600, 900, 424}, {200, 214}, true, find},
        {"right, moved up onto the screen", large, {0, 800, 600, 200}, {600, 638}, true, find},
        {"below, moved left onto the screen", small, {500, 0, 524, 300}, {378, 300}, true, find},
        {"right on the small screen", small, {0, 0, 378, 600}, {378, 0}, true, find},
        {"above, below a panel", withPanel, {0, 410, 900, 358}, {0, 24}, true, find},
        // No side has room: the side with the most room for its need, against the screen's edge.
        {"maximised", large, {0, 0, 1280, 1024}, {634, 0}, false, find},
        {"centred on the small screen", small, {212, 184, 600, 400}, {212, 382}, false, find},
        {"larger than the screen", small, {0, 0, 300, 200}, {0, 0}, false, {1100, 800}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QPoint place = PlaceBeside(c.owner, c.size, c.screen);
        EXPECT_EQ(place, c.place);
        const QRect window(place, c.size);
        if (c.size.width() <= c.screen.width() && c.size.height() <= c.screen.height()) {
            EXPECT_TRUE(c.screen.contains(window));
        }
        EXPECT_EQ(!window.intersects(c.owner), c.clearOfOwner);
    }
}

// A tooltip holds at most 20 lines of at most 100 characters; what is cut ends in "…".
TEST(ToolTipText, CutsLongLinesAndManyLinesWithAnEllipsis)
{
    const QString ellipsis(QChar(0x2026));
    const QString line100(100, u'ж');
    const QString line150(150, u'x');
    QStringList many;
    for (int i = 0; i < 30; ++i)
        many << QStringLiteral("line %1").arg(i);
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShortToolTip(c.text), c.shown);
    }
}
