#pragma once

#include <QString>

// A tooltip that a screen holds: at most kToolTipLines lines of at most kToolTipLineChars
// characters. A longer line is cut and ends in an ellipsis, and so does the last line shown
// when more lines follow.
inline constexpr int kToolTipLines = 20;
inline constexpr int kToolTipLineChars = 100;

QString ShortToolTip(const QString& text);
