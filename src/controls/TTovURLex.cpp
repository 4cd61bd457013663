/*
 * Makes a label act as a hovered link. On enter, the caption and foreground colour are saved and
 * the address is shown underlined in the highlight colour; on leave, the saved pair is put back.
 * The overridden events pair each enter with one leave through m_hovered. A left press followed by
 * a release inside the label calls Click, which hands the address to shellOpen.
 */
#include "controls/TTovURLex.h"

#include "controls/QtText.h"
#include "controls/ShellOpen.h"

#include <QMouseEvent>

#include <utility>

TTovURLex::TTovURLex(QWidget* parent) : QLabel(parent), FHighlightColor(palette().color(QPalette::Highlight))
{
    // A caption or an address is shown as it stands, never read as markup.
    setTextFormat(Qt::PlainText);
}

QString TTovURLex::URLText() const
{
    return toQString(FURL);
}

void TTovURLex::SetURLText(const QString& url)
{
    FURL = fromQString(url);
}

void TTovURLex::SetHighlightColor(const QColor& color)
{
    if (color == FHighlightColor)
        return;
    FHighlightColor = color;
    update();
}

void TTovURLex::MouseEnter()
{
    // Saved before anything changes, so MouseLeave restores exactly this caption and colour.
    FSavedCaption = text();
    FSavedColor = palette().color(foregroundRole());
    setFontColor(FHighlightColor);
    setUnderline(true);
    setText(toQString(FURL));
    Q_EMIT OnMouseEnter(this);
}

void TTovURLex::MouseLeave()
{
    setFontColor(FSavedColor);
    setUnderline(false);
    setText(FSavedCaption);
    Q_EMIT OnMouseLeave(this);
}

void TTovURLex::Click()
{
    shellOpen(FURL);
}

// Enter and leave come in pairs here, whatever the window system sends: a second enter would
// keep the address as the caption to restore.
void TTovURLex::enterEvent(QEnterEvent* event)
{
    QLabel::enterEvent(event);
    // std::exchange returns the old flag; if it was already true, this is a repeated enter and is
    // ignored.
    if (std::exchange(m_hovered, true))
        return;
    MouseEnter();
}

void TTovURLex::leaveEvent(QEvent* event)
{
    QLabel::leaveEvent(event);
    if (!std::exchange(m_hovered, false))
        return;
    MouseLeave();
}

void TTovURLex::hideEvent(QHideEvent* event)
{
    QLabel::hideEvent(event);
    // Ends the hover as a leave would, but only if one was in progress.
    if (std::exchange(m_hovered, false))
        MouseLeave();
}

void TTovURLex::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
    event->accept();
}

void TTovURLex::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    // A click needs the press to have been on this label and the release inside its rect;
    // releasing after dragging out does nothing.
    const bool clicked = m_pressed && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (clicked)
        Click();
}

void TTovURLex::setFontColor(const QColor& color)
{
    // The palette is edited as a copy and set back whole.
    QPalette colors = palette();
    colors.setColor(foregroundRole(), color);
    setPalette(colors);
}

void TTovURLex::setUnderline(bool on)
{
    QFont shown = font();
    shown.setUnderline(on);
    setFont(shown);
}
