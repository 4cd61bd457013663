#pragma once

#include "model/TStringList.h"

#include <QPixmap>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

class QPainter;

// Moves its lines upwards through its area, one pixel per timer tick, and starts over from the
// bottom edge once the last line has left the top edge. A line with blanks is stretched to the
// full width by widening its blanks. With word wrap on, a line wider than the control is broken
// at blanks (a word wider than the control between letters) into rows that each fit, so every
// letter shows; the rows of a broken line but its last are stretched, the last keeps its natural
// blanks, and the rows take the place of lines in the scrolling. Each frame is composed in an offscreen
// buffer and shown in one block copy, so the moving text does not flicker; a repaint that is not a tick shows
// the background only, and the text comes back with the next tick.
class TTovScrollText : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_PROPERTY(int StepSize READ StepSize WRITE SetStepSize)
    Q_PROPERTY(qint64 Delay READ Delay WRITE SetDelay)
    Q_PROPERTY(QStringList Items READ ItemsText WRITE SetItemsText)

public:
    explicit TTovScrollText(QWidget* parent = nullptr);

    bool Active() const { return FActive; }
    // Switching on starts over with line 0 at the bottom edge; switching on while on, or off
    // while off, changes nothing.
    void SetActive(bool value);

    // The line pitch in pixels.
    int StepSize() const { return FStepSize; }
    void SetStepSize(int value);

    const TStringList& Items() const { return FItems; }
    void SetItems(const TStringList& items);
    QStringList ItemsText() const;
    void SetItemsText(const QStringList& items);

    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool value);
    // The rows drawn: the lines themselves, or with word wrap the rows they are broken into.
    QStringList Rows() const;

    // The timer interval in milliseconds, read when the control is switched on.
    qint64 Delay() const { return FDelay; }
    void SetDelay(qint64 value) { FDelay = value; }

    // Where line 0 is drawn in the next frame, in pixels from the top edge, and the position at
    // which the scrolling starts over from the bottom edge.
    std::int64_t FrameTop() const { return FTop; }
    std::int64_t FrameEndTop() const { return FEndTop; }

    // The work of one timer tick: draws the next frame, shows it at once and moves the text up
    // by one pixel. Without lines nothing is shown and nothing moves.
    void Tick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    struct Row
    {
        QString text;
        bool stretched = true;
    };

    void ItemsChanged();
    void breakRows();
    int rowCount() const;
    void fitBuffer();
    bool drawFrame();
    void drawLine(QPainter& painter, const QString& text, int y, bool stretched) const;
    QColor faceColor() const;

    bool FActive = false;
    QPixmap FBuffer;
    int FTimerId = 0;
    std::int32_t FStepSize = 0;
    std::int64_t FDelay = 50;
    TStringList FItems;
    std::int64_t FTop = 0;
    std::int64_t FEndTop = 0;
    // True only while a tick has the control repaint itself with the frame just drawn.
    bool m_showFrame = false;
    bool m_wordWrap = false;
    std::vector<Row> m_rows;
};
