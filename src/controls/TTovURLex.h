#pragma once

#include <QColor>
#include <QLabel>

#include <string>

// A static text that behaves as a link: while the pointer is over it, it shows its address
// underlined in its highlight colour instead of its caption; a click opens the address on the
// desktop. The label takes the click itself: nothing else runs for it.
class TTovURLex : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(QString URL READ URLText WRITE SetURLText)
    Q_PROPERTY(QColor HighlightColor READ HighlightColor WRITE SetHighlightColor)

public:
    explicit TTovURLex(QWidget* parent = nullptr);

    // Writing the address does not change what is shown, even while the pointer is over it.
    const std::string& URL() const { return FURL; }
    void SetURL(std::string url) { FURL = std::move(url); }
    QString URLText() const;
    void SetURLText(const QString& url);

    // The system highlight colour until set.
    QColor HighlightColor() const { return FHighlightColor; }
    virtual void SetHighlightColor(const QColor& color);

Q_SIGNALS:
    // Raised after the label has switched to the hovered state, and back to the normal one.
    void OnMouseEnter(TTovURLex* sender);
    void OnMouseLeave(TTovURLex* sender);

protected:
    virtual void MouseEnter();
    virtual void MouseLeave();
    virtual void Click();

    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // No leave event comes when the window hides under the pointer.
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setFontColor(const QColor& color);
    void setUnderline(bool on);

    QColor FSavedColor;
    QString FSavedCaption;
    std::string FURL;
    QColor FHighlightColor;
    bool m_pressed = false;
    bool m_hovered = false;
};
