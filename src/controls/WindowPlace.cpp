#include "controls/WindowPlace.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <array>

namespace {

int clampTo(int value, int low, int high)
{
    return std::max(low, std::min(value, high));
}

} // namespace

QPoint PlaceBeside(const QRect& owner, const QSize& size, const QRect& screen)
{
    // Along the owner's edge the window starts where the owner does, moved in to stay on the
    // screen.
    const int top = clampTo(owner.top(), screen.top(), screen.bottom() + 1 - size.height());
    const int left = clampTo(owner.left(), screen.left(), screen.right() + 1 - size.width());
    struct Side
    {
        QPoint place;
        int room;
        int need;
    };
    const std::array<Side, 4> sides = {{
        {{owner.right() + 1, top}, screen.right() - owner.right(), size.width()},
        {{owner.left() - size.width(), top}, owner.left() - screen.left(), size.width()},
        {{left, owner.bottom() + 1}, screen.bottom() - owner.bottom(), size.height()},
        {{left, owner.top() - size.height()}, owner.top() - screen.top(), size.height()},
    }};
    for (const Side& side : sides) {
        if (side.room >= side.need && size.height() <= screen.height() && size.width() <= screen.width())
            return side.place;
    }
    // No side has room: the window goes against the screen's edge on the roomiest side.
    const auto roomiest = std::max_element(sides.begin(), sides.end(), [&](const Side& a, const Side& b) {
        return a.room * 100 / std::max(1, a.need) < b.room * 100 / std::max(1, b.need);
    });
    const QPoint place = roomiest->place;
    return {clampTo(place.x(), screen.left(), std::max(screen.left(), screen.right() + 1 - size.width())),
            clampTo(place.y(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - size.height()))};
}

void MoveBeside(QWidget* window, const QWidget* owner)
{
    if (!owner || !owner->isVisible())
        return;
    const QScreen* screen = owner->screen();
    if (!screen)
        return;
    // The window manager's frame is not there before the window is shown; it is taken to be
    // as thick as the owner's.
    const QRect frame = owner->frameGeometry();
    const QSize decoration = frame.size() - owner->geometry().size();
    const QSize size = window->size() + decoration;
    window->move(PlaceBeside(frame, size, screen->availableGeometry()));
}
