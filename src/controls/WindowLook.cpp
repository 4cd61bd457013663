/*
 * Gives the program's fixed dialogs their frame hints, keyboard behaviour and size. Two small
 * event filters handle minimising and the Enter key; each is parented to the widget it watches, so
 * it is deleted with that widget. The width helpers measure text with the widget's own font and
 * style metrics, and FitFixedWindow combines them with the layout's minimum.
 */
#include "controls/WindowLook.h"

#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {

class RestoreFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowStateChange) {
            auto* window = static_cast<QWidget*>(watched);
            if (window->isMinimized()) {
                // Undone once the window manager has finished with the request.
                QTimer::singleShot(0, window, [guarded = QPointer<QWidget>(window)] {
                    if (guarded && guarded->isVisible())
                        guarded->setWindowState(guarded->windowState() & ~Qt::WindowMinimized);
                });
            }
        }
        // Returning false lets the window handle the state change as usual.
        return false;
    }
};

class EnterFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Ctrl+Enter, Alt+Enter and every key other than Return or keypad Enter pass through.
        if (!enter || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        auto* button = static_cast<QPushButton*>(watched);
        // Only the focused, enabled button is clicked; returning true consumes the key, so it goes
        // no further.
        if (button->window()->focusWidget() != button || !button->isEnabled())
            return false;
        button->click();
        return true;
    }
};

// Room in a title bar beside the text: the window icon, the close box and the frame's padding.
int titleBarRoom(const QWidget* window)
{
    const int box = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    // A 20-pixel title bar metric gives 3 * 20 + 16 = 76 pixels beside the text.
    return 3 * box + 16;
}

} // namespace

void SetFixedDialogHints(QWidget* window)
{
    window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
}

void KeepRestored(QWidget* window)
{
    window->installEventFilter(new RestoreFilter(window));
}

void EnterPressesButton(QPushButton* button)
{
    button->installEventFilter(new EnterFilter(button));
}

int TitleWidth(const QWidget* window)
{
    QFont bold = window->font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(window->windowTitle()) + titleBarRoom(window);
}

int ButtonCaptionWidth(const QPushButton* button)
{
    QString text = button->text();
    text.remove(u'&');
    const QStyle* style = button->style();
    const int margin = style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
    const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
    // Margin and frame count on both sides: text 60, margin 6 and frame 2 give 60 + 2 * 8 = 76.
    return button->fontMetrics().horizontalAdvance(text) + 2 * (margin + frame);
}

void FitFixedWindow(QWidget* window, const QSize& least)
{
    QSize size = least;
    if (QLayout* layout = window->layout()) {
        // activate() makes the layout compute its sizes now, before the window is shown, so
        // totalMinimumSize is current.
        layout->activate();
        size = size.expandedTo(layout->totalMinimumSize());
    }
    // Only the width is raised for the title; the height comes from least and the layout.
    size.setWidth(std::max(size.width(), TitleWidth(window)));
    window->setFixedSize(size);
}
