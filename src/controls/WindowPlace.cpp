/*
 * Chooses a rectangle for a window next to its owner within the owner's screen area. PlaceBeside
 * first looks for a side, in the order right, left, below, above, where the full size fits.
 * Failing that, it shrinks the window toward each side that has room for the minimum and keeps the
 * largest result. Failing that too, it takes the side with the best ratio of room to need and
 * pushes the window onto the screen. MoveBeside feeds it the owner's frame and applies the result.
 */
#include "controls/WindowPlace.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <array>
#include <optional>

namespace {

int clampTo(int value, int low, int high)
{
    return std::max(low, std::min(value, high));
}

enum class Side { Right, Left, Below, Above };

struct Beside
{
    const QRect& owner;
    const QRect& screen;

    bool across(Side side) const { return side == Side::Right || side == Side::Left; }

    // The room on one side of the owner, across it.
    int room(Side side) const
    {
        switch (side) {
        case Side::Right:
            // right() and bottom() are the last pixels inside, so an owner right of 99 on a screen
            // right of 199 leaves 100 free pixels.
            return screen.right() - owner.right();
        case Side::Left:
            return owner.left() - screen.left();
        case Side::Below:
            return screen.bottom() - owner.bottom();
        case Side::Above:
            break;
        }
        return owner.top() - screen.top();
    }

    int need(Side side, const QSize& size) const { return across(side) ? size.width() : size.height(); }

    // Along the owner's edge the window starts where the owner does, moved in to stay on the
    // screen.
    QRect place(Side side, const QSize& size) const
    {
        // The upper bound is the last start that still fits: a screen from 0 to 1079 with height
        // 300 allows tops up to 780.
        const int top = clampTo(owner.top(), screen.top(), screen.bottom() + 1 - size.height());
        const int left = clampTo(owner.left(), screen.left(), screen.right() + 1 - size.width());
        switch (side) {
        case Side::Right:
            return {QPoint(owner.right() + 1, top), size};
        case Side::Left:
            return {QPoint(owner.left() - size.width(), top), size};
        case Side::Below:
            return {QPoint(left, owner.bottom() + 1), size};
        case Side::Above:
            break;
        }
        return {QPoint(left, owner.top() - size.height()), size};
    }
};

constexpr std::array<Side, 4> kSides = {Side::Right, Side::Left, Side::Below, Side::Above};

} // namespace

QRect PlaceBeside(const QRect& owner, const QSize& size, const QSize& minimum, const QRect& screen)
{
    const Beside beside{owner, screen};
    const QSize fitting = size.boundedTo(screen.size());
    // Only a window no larger than the screen is tried at full size.
    if (fitting == size) {
        for (const Side side : kSides) {
            if (beside.room(side) >= beside.need(side, size))
                return beside.place(side, size);
        }
    }
    std::optional<QRect> best;
    for (const Side side : kSides) {
        const int room = beside.room(side);
        if (room < beside.need(side, minimum))
            continue;
        QSize smaller = fitting;
        // Toward a side across, the width shrinks to the room; toward a side along, the height
        // does. The other dimension stays bounded by the screen.
        if (beside.across(side))
            smaller.setWidth(std::min(smaller.width(), room));
        else
            smaller.setHeight(std::min(smaller.height(), room));
        // Area is taken in long long so the product of two large ints cannot overflow; on equal
        // areas, the earlier side in kSides wins.
        const auto area = [](const QSize& s) { return static_cast<long long>(s.width()) * s.height(); };
        if (!best || area(smaller) > area(best->size()))
            best = beside.place(side, smaller);
    }
    if (best)
        return *best;
    // No side has room: the side with the most room for its need, against the screen's edge.
    const Side roomiest = *std::max_element(kSides.begin(), kSides.end(), [&](Side a, Side b) {
        // The score is a percentage from integer division, and the need is at least 1, so a zero
        // size cannot divide by zero: room 300 for need 400 scores 75.
        return beside.room(a) * 100 / std::max(1, beside.need(a, fitting)) <
               beside.room(b) * 100 / std::max(1, beside.need(b, fitting));
    });
    // The place on that side may run off the screen; since fitting is bounded by the screen, the
    // clamp below always brings it fully on.
    const QRect place = beside.place(roomiest, fitting);
    return {QPoint(clampTo(place.x(), screen.left(), screen.right() + 1 - fitting.width()),
                   clampTo(place.y(), screen.top(), screen.bottom() + 1 - fitting.height())),
            fitting};
}

void MoveBeside(QWidget* window, const QWidget* owner)
{
    // Without a visible owner there is nothing to place beside, and the window stays where it is.
    if (!owner || !owner->isVisible())
        return;
    const QScreen* screen = owner->screen();
    if (!screen)
        return;
    // The window manager's frame is not there before the window is shown; it is taken to be
    // as thick as the owner's.
    const QRect frame = owner->frameGeometry();
    // The decoration is the frame's thickness summed on both sides: a frame of 810x630 around an
    // 800x600 client gives 10x30.
    const QSize decoration = frame.size() - owner->geometry().size();
    // The larger of the widget's size hint and its set minimum, so shrinking never goes below
    // either.
    const QSize minimum = window->minimumSizeHint().expandedTo(window->minimumSize());
    const QRect place =
        PlaceBeside(frame, window->size() + decoration, minimum + decoration, screen->availableGeometry());
    // The decoration is taken back off for resize, which sets the client size, while move places
    // the frame's top-left corner.
    window->resize(place.size() - decoration);
    window->move(place.topLeft());
}
