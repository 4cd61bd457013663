/*
 * Trims a text to tooltip size. Every kind of line break becomes \n, and only the first
 * kToolTipLines lines are kept. Each kept line is cut to kToolTipLineChars characters ending in an
 * ellipsis, and one more ellipsis marks lines that were left out.
 */
#include "controls/ToolTipText.h"

#include <QStringList>

namespace {

const QChar kEllipsis(0x2026);

// The first `count` characters of `line`, a surrogate pair kept whole.
QString leftLetters(const QString& line, int count)
{
    qsizetype end = count;
    // Steps back one character when the cut would split a surrogate pair: count 99 with a high
    // surrogate at index 98 keeps 98 characters.
    if (end > 0 && end < line.size() && line[end - 1].isHighSurrogate())
        --end;
    return line.left(end);
}

} // namespace

QString ShortToolTip(const QString& text)
{
    QString unified = text;
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    unified.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = unified.split(QLatin1Char('\n'));
    QStringList shown;
    for (qsizetype i = 0; i < lines.size() && i < kToolTipLines; ++i) {
        QString line = lines[i];
        // A 150-character line becomes its first 99 characters plus the ellipsis, 100 in all.
        if (line.size() > kToolTipLineChars)
            line = leftLetters(line, kToolTipLineChars - 1) + kEllipsis;
        shown.push_back(line);
    }
    if (lines.size() > kToolTipLines && !shown.back().endsWith(kEllipsis))
        shown.back() += kEllipsis;
    return shown.join(QLatin1Char('\n'));
}
