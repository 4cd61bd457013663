#include "controls/TTovScrollText.h"

#include "controls/QtText.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QTimerEvent>

#include <algorithm>
#include <vector>

namespace {

// Minus the step times the number of lines as a 32-bit product: it wraps like the 32-bit
// arithmetic the positions are drawn with, and only then widens to 64 bits.
std::int64_t endTopFor(std::int32_t stepSize, int lineCount)
{
    const std::uint32_t product =
        static_cast<std::uint32_t>(lineCount) * (0u - static_cast<std::uint32_t>(stepSize));
    return static_cast<std::int32_t>(product);
}

// Window timers take the low 32 bits of the delay as an unsigned interval and keep it between
// 10 milliseconds and the largest signed 32-bit value.
int timerInterval(std::int64_t delay)
{
    const std::uint32_t low = static_cast<std::uint32_t>(delay);
    return static_cast<int>(std::clamp<std::uint32_t>(low, 10u, 0x7FFFFFFFu));
}

// The characters of a line one by one, a surrogate pair kept together.
std::vector<QString> characters(const QString& text)
{
    std::vector<QString> result;
    result.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
        result.push_back(text.mid(i, length));
        i += length - 1;
    }
    return result;
}

// The width of a text drawn character by character, as a stretched line is drawn.
std::int64_t widthOf(const std::vector<QString>& chars, const QFontMetrics& metrics)
{
    std::int64_t width = 0;
    for (const QString& c : chars)
        width += metrics.horizontalAdvance(c);
    return width;
}

} // namespace

TTovScrollText::TTovScrollText(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(100, 50);
    SetStepSize(12);
    fitBuffer();
}

void TTovScrollText::SetActive(bool value)
{
    if (value == FActive)
        return;
    if (value) {
        FTop = height();
        FTimerId = startTimer(timerInterval(FDelay));
        FActive = FTimerId != 0;
    } else {
        killTimer(FTimerId);
        FTimerId = 0;
        FActive = false;
    }
}

void TTovScrollText::SetStepSize(int value)
{
    if (value == FStepSize)
        return;
    FStepSize = value;
    FEndTop = endTopFor(FStepSize, rowCount());
}

void TTovScrollText::SetWordWrap(bool value)
{
    if (value == m_wordWrap)
        return;
    m_wordWrap = value;
    ItemsChanged();
}

QStringList TTovScrollText::Rows() const
{
    if (!m_wordWrap)
        return ItemsText();
    QStringList rows;
    for (const Row& row : m_rows)
        rows.append(row.text);
    return rows;
}

int TTovScrollText::rowCount() const
{
    return m_wordWrap ? static_cast<int>(m_rows.size()) : FItems.Count();
}

void TTovScrollText::breakRows()
{
    m_rows.clear();
    if (!m_wordWrap)
        return;
    const QFontMetrics metrics(font());
    const std::int64_t room = std::max(1, width());
    for (const std::string_view line : FItems) {
        const QString text = toQString(line);
        const std::vector<QString> chars = characters(text);
        if (widthOf(chars, metrics) <= room) {
            m_rows.push_back({text, true});
            continue;
        }
        // Words are added to a row while they fit; a word that fits no row alone is cut
        // between letters.
        QString row;
        std::int64_t rowWidth = 0;
        const std::int64_t blank = metrics.horizontalAdvance(QChar(u' '));
        for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
            const std::vector<QString> letters = characters(word);
            const std::int64_t wordWidth = widthOf(letters, metrics);
            if (!row.isEmpty() && rowWidth + blank + wordWidth <= room) {
                row += u' ' + word;
                rowWidth += blank + wordWidth;
                continue;
            }
            if (!row.isEmpty())
                m_rows.push_back({row, true});
            row.clear();
            rowWidth = 0;
            for (const QString& letter : letters) {
                const int letterWidth = metrics.horizontalAdvance(letter);
                if (!row.isEmpty() && rowWidth + letterWidth > room) {
                    m_rows.push_back({row, true});
                    row.clear();
                    rowWidth = 0;
                }
                row += letter;
                rowWidth += letterWidth;
            }
        }
        m_rows.push_back({row, false});
    }
}

void TTovScrollText::SetItems(const TStringList& items)
{
    FItems = items;
    ItemsChanged();
}

QStringList TTovScrollText::ItemsText() const
{
    QStringList result;
    for (const std::string_view line : FItems)
        result.append(toQString(line));
    return result;
}

void TTovScrollText::SetItemsText(const QStringList& items)
{
    TStringList lines;
    for (const QString& line : items)
        lines.Add(fromQString(line));
    SetItems(lines);
}

void TTovScrollText::ItemsChanged()
{
    breakRows();
    FEndTop = endTopFor(FStepSize, rowCount());
}

void TTovScrollText::Tick()
{
    if (!drawFrame())
        return;
    m_showFrame = true;
    repaint();
    m_showFrame = false;
    --FTop;
    // At or past the end rather than only at it: lines taken away or a smaller step while the
    // text runs move the end above the present position, and the text must still come back.
    if (FTop <= FEndTop)
        FTop = height();
}

void TTovScrollText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_showFrame)
        painter.drawPixmap(0, 0, FBuffer);
    else
        painter.fillRect(rect(), faceColor());
}

void TTovScrollText::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitBuffer();
    if (m_wordWrap)
        ItemsChanged();
}

void TTovScrollText::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (m_wordWrap && event->type() == QEvent::FontChange)
        ItemsChanged();
}

void TTovScrollText::timerEvent(QTimerEvent* event)
{
    if (FActive && event->timerId() == FTimerId)
        Tick();
    else
        QWidget::timerEvent(event);
}

void TTovScrollText::fitBuffer()
{
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = size() * ratio;
    if (FBuffer.size() == pixels && FBuffer.devicePixelRatio() == ratio)
        return;
    FBuffer = pixels.isEmpty() ? QPixmap() : QPixmap(pixels);
    FBuffer.setDevicePixelRatio(ratio);
}

QColor TTovScrollText::faceColor() const
{
    return palette().color(QPalette::Button);
}

bool TTovScrollText::drawFrame()
{
    fitBuffer();
    if (!FBuffer.isNull())
        FBuffer.fill(faceColor());
    if (FItems.Count() == 0)
        return false;
    if (FBuffer.isNull())
        return true;

    QPainter painter(&FBuffer);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    painter.setBackground(faceColor());
    painter.setBackgroundMode(Qt::OpaqueMode);
    const int lineHeight = painter.fontMetrics().height();
    // Positions advance in 32-bit arithmetic; lines far outside the frame are not handed to
    // the painter at all.
    auto y = static_cast<std::uint32_t>(FTop);
    const auto visible = [&](std::int32_t top) { return top > -2 * lineHeight && top < height(); };
    if (m_wordWrap) {
        for (const Row& row : m_rows) {
            const auto top = static_cast<std::int32_t>(y);
            if (visible(top))
                drawLine(painter, row.text, top, row.stretched);
            y += static_cast<std::uint32_t>(FStepSize);
        }
        return true;
    }
    for (const std::string_view line : FItems) {
        const auto top = static_cast<std::int32_t>(y);
        if (visible(top))
            drawLine(painter, toQString(line), top, true);
        y += static_cast<std::uint32_t>(FStepSize);
    }
    return true;
}

void TTovScrollText::drawLine(QPainter& painter, const QString& text, int y, bool stretched) const
{
    const QFontMetrics metrics = painter.fontMetrics();
    const int baseline = y + metrics.ascent();
    const auto blanks = static_cast<std::int64_t>(text.count(u' '));
    if (blanks == 0 || !stretched) {
        painter.drawText(0, baseline, text);
        return;
    }

    // The line's width is the sum of the widths its characters are drawn with one by one, so
    // that a stretched line ends at the right edge even where the font kerns pairs.
    const std::vector<QString> chars = characters(text);
    std::vector<int> widths;
    widths.reserve(chars.size());
    std::int64_t lineWidth = 0;
    for (const QString& c : chars) {
        widths.push_back(metrics.horizontalAdvance(c));
        lineWidth += widths.back();
    }
    const std::int64_t blankWidth = metrics.horizontalAdvance(QChar(u' '));
    // Integer division cuts towards zero, for a negative gap too.
    const std::int64_t gap = (width() - (lineWidth - blankWidth * blanks)) / blanks;

    const int margin = 2 * metrics.height();
    std::int64_t x = 0;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        if (x > -margin && x < width() + margin)
            painter.drawText(static_cast<int>(x), baseline, chars[i]);
        x += chars[i] == u' ' ? gap : widths[i];
    }
}
