#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Where a window of `size` (its frame included) goes beside `owner` (the frame of the window it
// belongs to) within `screen` (the screen's free area): to the right of it, else to its left,
// else below, else above, wherever it fits whole; aligned with the owner's top or left edge and
// kept on the screen. Where it fits on no side, it goes to the side with the most room and
// covers as little of the owner as it can.
QPoint PlaceBeside(const QRect& owner, const QSize& size, const QRect& screen);

// Moves `window`, not shown yet, beside `owner` on the owner's screen.
void MoveBeside(QWidget* window, const QWidget* owner);
