#pragma once

#include <QRect>
#include <QSize>

class QWidget;

// Where a window of `size` (its frame included) goes beside `owner` (the frame of the window it
// belongs to) within `screen` (the screen's free area): to the right of it, else to its left,
// else below, else above, wherever it fits whole; aligned with the owner's top or left edge and
// kept on the screen. Where it fits whole on no side, it is made smaller, down to `minimum`, on
// the side where it keeps the most of its size. Only where even that leaves no room does it go
// over the owner, against the screen's edge on the roomiest side.
QRect PlaceBeside(const QRect& owner, const QSize& size, const QSize& minimum, const QRect& screen);

// Places `window`, not shown yet, beside `owner` on the owner's screen.
void MoveBeside(QWidget* window, const QWidget* owner);
