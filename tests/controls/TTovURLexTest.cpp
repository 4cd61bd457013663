/*
 * Tests the hover link label. Entering swaps the caption for the address, shown underlined in the
 * highlight colour. Leaving restores the caption, colour and font. A left click opens the address
 * through the shell opener, which ShellOpenRecorder replaces so that nothing launches. The helpers
 * send enter and leave events straight to the widget instead of moving a real pointer. Subclasses
 * count paints and the mouse events that reach a parent form. Further tests cover changes made
 * while hovered, hiding under the pointer, a repeated enter, plain-text display and skipped
 * repaints.
 */
#include "controls/TTovURLex.h"
#include "ShellOpenRecorder.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

namespace {

void enter(QWidget& widget)
{
    // Local, window and global positions all name a point inside the label. sendEvent delivers
    // synchronously, so the label's state can be checked as soon as the call returns.
    QEnterEvent event(QPointF(2, 2), QPointF(2, 2), widget.mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(&widget, &event);
}

void leave(QWidget& widget)
{
    // A leave carries no position, so a bare QEvent of that type is enough.
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(&widget, &event);
}

QColor fontColor(const QWidget& widget)
{
    // Reads the colour of whatever role the label uses for its text, so the check does not depend
    // on WindowText being that role.
    return widget.palette().color(widget.foregroundRole());
}

// What the label showed when one of its hover signals was raised.
struct Shown
{
    // The fields are filled inside the signal handler, so they show the label as it was when the
    // signal was raised: before or after its own swap.
    QString caption;
    QColor color;
    bool underline;
};

class PaintCountingLabel : public TTovURLex
{
public:
    int paints = 0;

protected:
    // Calls the base afterwards so the label still paints normally while being counted.
    void paintEvent(QPaintEvent* event) override
    {
        ++paints;
        TTovURLex::paintEvent(event);
    }
};

// A form that would see every mouse event its label passes on.
class Form : public QWidget
{
public:
    int mouseEvents = 0;

protected:
    // The label sits on this form, so a nonzero count means the label left a press or release
    // unaccepted and Qt passed it up to the parent.
    void mousePressEvent(QMouseEvent*) override { ++mouseEvents; }
    void mouseReleaseEvent(QMouseEvent*) override { ++mouseEvents; }
};

} // namespace

TEST(TTovURLex, StartsWithTheSystemHighlightColourAndNoAddress)
{
    TTovURLex label;
    EXPECT_EQ(label.HighlightColor(), QApplication::palette().color(QPalette::Highlight));
    EXPECT_TRUE(label.URL().empty());
}

TEST(TTovURLex, HoverShowsTheAddressUnderlinedAndLeavingRestoresTheCaption)
{
    TTovURLex label;
    label.setText(QStringLiteral(u"Кламбир v1.4"));
    QFont bold = label.font();
    bold.setBold(true);
    label.setFont(bold);
    QPalette colors = label.palette();
    colors.setColor(QPalette::WindowText, Qt::black);
    label.setPalette(colors);
    label.SetURL("http://example.org/\xEF\xEB\xE0\xED");
    label.SetHighlightColor(QColor(128, 0, 128));

    std::vector<Shown> entered, left;
    // Because the snapshot must already hold the address, underline and highlight colour, the
    // enter signal is raised only after the label has switched.
    QObject::connect(&label, &TTovURLex::OnMouseEnter, [&](TTovURLex* sender) {
        EXPECT_EQ(sender, &label);
        entered.push_back({label.text(), fontColor(label), label.font().underline()});
    });
    QObject::connect(&label, &TTovURLex::OnMouseLeave, [&](TTovURLex* sender) {
        EXPECT_EQ(sender, &label);
        left.push_back({label.text(), fontColor(label), label.font().underline()});
    });

    enter(label);
    EXPECT_EQ(label.text(), QStringLiteral(u"http://example.org/план"));
    EXPECT_EQ(fontColor(label), QColor(128, 0, 128));
    EXPECT_TRUE(label.font().underline());
    // Bold survives both ways, so hovering only toggles underline on the existing font rather than
    // replacing the font.
    EXPECT_TRUE(label.font().bold());
    ASSERT_EQ(entered.size(), 1u);
    EXPECT_EQ(entered[0].caption, label.text());
    EXPECT_EQ(entered[0].color, QColor(128, 0, 128));
    EXPECT_TRUE(entered[0].underline);

    leave(label);
    EXPECT_EQ(label.text(), QStringLiteral(u"Кламбир v1.4"));
    EXPECT_EQ(fontColor(label), QColor(Qt::black));
    EXPECT_FALSE(label.font().underline());
    EXPECT_TRUE(label.font().bold());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].caption, QStringLiteral(u"Кламбир v1.4"));
    EXPECT_EQ(left[0].color, QColor(Qt::black));
    EXPECT_FALSE(left[0].underline);
}

TEST(TTovURLex, ChangesWhileHoveredWaitForTheNextEnterAndLeave)
{
    TTovURLex label;
    label.setText(QStringLiteral("Home"));
    label.SetURL("http://example.org/");
    enter(label);
    // The new address and caption are stored during the hover. The leave restores the caption
    // saved at enter, not the one set while hovered, and the next enter shows the new address.
    label.SetURL("http://example.com/");
    label.setText(QStringLiteral("Set while hovered"));
    EXPECT_EQ(label.URL(), "http://example.com/");
    leave(label);
    EXPECT_EQ(label.text(), QStringLiteral("Home"));
    enter(label);
    EXPECT_EQ(label.text(), QStringLiteral("http://example.com/"));
    leave(label);
}

TEST(TTovURLex, HidingWhileHoveredOrASecondEnterLeavesTheNormalState)
{
    QWidget form;
    form.resize(200, 40);
    auto* label = new TTovURLex(&form);
    label->setText(QStringLiteral("Home"));
    label->SetURL("http://example.org/");
    QPalette colors = label->palette();
    colors.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(colors);
    form.show();
    int leaves = 0;
    QObject::connect(label, &TTovURLex::OnMouseLeave, [&] { ++leaves; });

    // The window hides under the pointer: no leave event comes.
    enter(*label);
    // Hiding the form must itself restore the normal look and emit exactly one leave, since no
    // leave event arrives.
    form.hide();
    EXPECT_EQ(label->text(), QStringLiteral("Home"));
    EXPECT_FALSE(label->font().underline());
    EXPECT_EQ(fontColor(*label), QColor(Qt::black));
    EXPECT_EQ(leaves, 1);
    form.show();

    // After a second enter, the leave must still restore the original caption and colour, not the
    // address saved by the repeated enter, and must emit only one leave.
    enter(*label);
    enter(*label);
    leave(*label);
    EXPECT_EQ(label->text(), QStringLiteral("Home"));
    EXPECT_EQ(fontColor(*label), QColor(Qt::black));
    EXPECT_EQ(leaves, 2);
    leave(*label); // a leave without an enter changes nothing
    EXPECT_EQ(label->text(), QStringLiteral("Home"));
    EXPECT_EQ(leaves, 2);
}

TEST(TTovURLex, ShowsMarkupAsPlainText)
{
    TTovURLex label;
    label.SetURL("http://example.org/?q=<b>x</b>");
    enter(label);
    // Plain text format keeps the angle brackets of the address literal instead of rendering them
    // as bold markup.
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    EXPECT_EQ(label.text(), QStringLiteral("http://example.org/?q=<b>x</b>"));
}

TEST(TTovURLex, SettingTheSameHighlightColourCausesNoRepaint)
{
    PaintCountingLabel label;
    label.setText(QStringLiteral("Mail"));
    label.resize(129, 17);
    label.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&label));
    // Drains the paints caused by showing the label, so the counter reset below starts from a
    // settled window.
    QApplication::processEvents();

    label.paints = 0;
    label.SetHighlightColor(label.HighlightColor());
    QApplication::processEvents();
    EXPECT_EQ(label.paints, 0);

    label.SetHighlightColor(Qt::blue);
    // A changed colour schedules a repaint, so the wait polls for up to 2000 ms instead of
    // expecting it at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return label.paints > 0; }, 2000));
    EXPECT_EQ(label.HighlightColor(), QColor(Qt::blue));
}

TEST(TTovURLex, AClickOpensTheAddressOnceAndIsNotPassedOn)
{
    Form form;
    form.resize(300, 60);
    auto* label = new TTovURLex(&form);
    label->setGeometry(10, 10, 129, 17);
    label->setText(QStringLiteral("Home"));
    label->SetURL("mailto:someone@example.org");
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    // The recorder takes over the opener only for its own lifetime and hands back the previous one
    // when this scope ends.
    ShellOpenRecorder recorder;
    QTest::mouseClick(label, Qt::LeftButton);
    ASSERT_EQ(recorder.opened.size(), 1);
    EXPECT_EQ(recorder.opened.front(), QUrl(QStringLiteral("mailto:someone@example.org")));
    // Zero means the label accepted both the press and the release of its click.
    EXPECT_EQ(form.mouseEvents, 0);

    // Not a click: another button, or a press that is released away from the label.
    QTest::mouseClick(label, Qt::RightButton);
    QTest::mousePress(label, Qt::LeftButton);
    // The release point at x 200 lies outside the 129 pixel label, so the press does not count as
    // a click and opens nothing.
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(200, 8));
    EXPECT_EQ(recorder.opened.size(), 1);
    EXPECT_EQ(form.mouseEvents, 0);
}
