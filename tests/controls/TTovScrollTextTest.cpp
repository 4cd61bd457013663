#include "controls/TTovScrollText.h"
#include "controls/QtText.h"

#include <QFontMetrics>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <climits>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

TStringList linesOf(std::initializer_list<std::string> texts)
{
    TStringList lines;
    for (const std::string& text : texts)
        lines.Add(text);
    return lines;
}

const QColor kFace = Qt::white;
const QColor kInk = Qt::black;

// A control on screen with a known font and colours, so that its frames can be measured.
void prepare(TTovScrollText& control, int width, int height)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(16);
    font.setHintingPreference(QFont::PreferFullHinting);
    control.setFont(font);
    QPalette colors = control.palette();
    colors.setColor(QPalette::Button, kFace);
    colors.setColor(QPalette::WindowText, kInk);
    control.setPalette(colors);
    control.resize(width, height);
    control.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&control));
}

// What the control shows on the screen.
QImage screenOf(TTovScrollText& control)
{
    return control.screen()->grabWindow(control.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

bool isBackgroundOnly(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != kFace)
                return false;
    return true;
}

struct InkRun
{
    int first;
    int last;
    bool operator==(const InkRun&) const = default;
};

std::ostream& operator<<(std::ostream& out, const InkRun& run)
{
    return out << '[' << run.first << ", " << run.last << ']';
}

// The spans of columns that hold any pixel of text.
std::vector<InkRun> inkRuns(const QImage& image)
{
    std::vector<InkRun> runs;
    for (int x = 0; x < image.width(); ++x) {
        bool ink = false;
        for (int y = 0; y < image.height() && !ink; ++y)
            ink = image.pixelColor(x, y) != kFace;
        if (!ink)
            continue;
        if (!runs.empty() && runs.back().last == x - 1)
            runs.back().last = x;
        else
            runs.push_back({x, x});
    }
    return runs;
}

// One frame of a single line drawn at the top edge by a fresh control.
QImage frameOfLine(int width, const std::string& line)
{
    TTovScrollText control;
    prepare(control, width, 24);
    control.SetItems(linesOf({line}));
    EXPECT_EQ(control.FrameTop(), 0);
    control.Tick();
    return screenOf(control);
}

} // namespace

TEST(TTovScrollText, StartsInactiveWithItsDefaults)
{
    TTovScrollText control;
    EXPECT_FALSE(control.Active());
    EXPECT_EQ(control.StepSize(), 12);
    EXPECT_EQ(control.Delay(), 50);
    EXPECT_EQ(control.Items().Count(), 0);
    EXPECT_EQ(control.size(), QSize(100, 50));
    EXPECT_EQ(control.FrameTop(), 0);
    EXPECT_EQ(control.FrameEndTop(), 0);
}

// The end position is minus the step times the lines as a 32-bit product, whichever of the two
// is written last.
TEST(TTovScrollText, EndTopIsThe32BitProductWidened)
{
    const struct
    {
        int stepSize;
        int lines;
        std::int64_t endTop;
    } cases[] = {
        {12, 4, -48},    {12, 0, 0},      {-5, 2, 10},           {1 << 30, 3, 1 << 30},
        {1 << 30, 4, 0}, {INT_MAX, 2, 2}, {INT_MIN, 1, INT_MIN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stepSize << " x " << c.lines);
        TStringList lines;
        for (int i = 0; i < c.lines; ++i)
            lines.Add("line");

        TTovScrollText stepFirst;
        stepFirst.SetStepSize(c.stepSize);
        stepFirst.SetItems(lines);
        EXPECT_EQ(stepFirst.FrameEndTop(), c.endTop);

        TTovScrollText linesFirst;
        linesFirst.SetItems(lines);
        linesFirst.SetStepSize(7);
        linesFirst.SetStepSize(c.stepSize);
        EXPECT_EQ(linesFirst.FrameEndTop(), c.endTop);
    }
}

TEST(TTovScrollText, OneCycleLastsHeightPlusStepTimesLines)
{
    const struct
    {
        QSize size;
        int lines;
        std::int64_t endTop;
        int ticks;
    } cases[] = {
        {{273, 137}, 4, -48, 185},
        {{100, 50}, 3, -36, 86},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ticks);
        TTovScrollText control;
        control.resize(c.size);
        TStringList lines;
        for (int i = 0; i < c.lines; ++i)
            lines.Add("Программа для систематизирования ссылок.");
        control.SetItems(lines);
        ASSERT_EQ(control.FrameEndTop(), c.endTop);

        control.SetActive(true);
        ASSERT_TRUE(control.Active());
        EXPECT_EQ(control.FrameTop(), c.size.height());
        // Every frame is one pixel higher than the last, down to the end plus one; the frame
        // after that starts at the bottom edge again.
        std::int64_t expected = c.size.height();
        int ticks = 0;
        do {
            ASSERT_EQ(control.FrameTop(), expected);
            control.Tick();
            ++ticks;
            expected = expected - 1 == c.endTop ? c.size.height() : expected - 1;
        } while (control.FrameTop() != c.size.height() && ticks < 1000);
        EXPECT_EQ(ticks, c.ticks);
        control.Tick();
        EXPECT_EQ(control.FrameTop(), c.size.height() - 1);
        control.SetActive(false);
    }
}

TEST(TTovScrollText, SwitchingOnTwiceKeepsThePlaceAndOnAfterOffStartsAtTheBottom)
{
    TTovScrollText control;
    control.SetItems(linesOf({"a b", "c d"}));
    control.SetActive(true);
    for (int i = 0; i < 5; ++i)
        control.Tick();
    control.SetActive(true);
    EXPECT_TRUE(control.Active());
    EXPECT_EQ(control.FrameTop(), 45);

    control.SetActive(false);
    EXPECT_FALSE(control.Active());
    control.SetActive(false);
    EXPECT_FALSE(control.Active());
    EXPECT_EQ(control.FrameTop(), 45);

    control.resize(100, 80);
    control.SetActive(true);
    EXPECT_TRUE(control.Active());
    EXPECT_EQ(control.FrameTop(), 80);
}

TEST(TTovScrollText, FewerLinesWhileRunningStillStartOver)
{
    TTovScrollText control;
    control.SetItems(linesOf({"1", "2", "3", "4", "5", "6"}));
    control.SetActive(true);
    while (control.FrameTop() > -40)
        control.Tick();
    control.SetItems(linesOf({"1"}));
    ASSERT_EQ(control.FrameEndTop(), -12);
    control.Tick();
    EXPECT_EQ(control.FrameTop(), 50);
}

TEST(TTovScrollText, ATickWithoutLinesShowsNothingNewAndDoesNotMove)
{
    TTovScrollText control;
    prepare(control, 120, 40);
    control.SetItems(linesOf({"Кламбир"}));
    control.Tick();
    const QImage shown = screenOf(control);
    ASSERT_FALSE(isBackgroundOnly(shown));

    control.SetItems(TStringList());
    EXPECT_EQ(control.FrameEndTop(), 0);
    const std::int64_t top = control.FrameTop();
    control.Tick();
    control.Tick();
    EXPECT_EQ(control.FrameTop(), top);
    EXPECT_EQ(screenOf(control), shown);
}

TEST(TTovScrollText, ARepaintBetweenTicksShowsOnlyTheBackground)
{
    TTovScrollText control;
    prepare(control, 120, 40);
    control.SetItems(linesOf({"Кламбир v1.4"}));
    control.Tick();
    ASSERT_FALSE(isBackgroundOnly(screenOf(control)));

    control.repaint();
    EXPECT_TRUE(isBackgroundOnly(screenOf(control)));

    control.Tick();
    EXPECT_FALSE(isBackgroundOnly(screenOf(control)));
}

TEST(TTovScrollText, LinesRiseOnePixelPerTick)
{
    TTovScrollText control;
    prepare(control, 120, 60);
    control.SetItems(linesOf({"HHH"}));
    const auto topInk = [&] {
        const QImage image = screenOf(control);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) != kFace)
                    return y;
        return -1;
    };
    control.SetActive(true);
    while (control.FrameTop() != 20)
        control.Tick();
    control.Tick();
    const int first = topInk();
    ASSERT_GE(first, 20);
    control.Tick();
    EXPECT_EQ(topInk(), first - 1);
}

// Pixels of a frame: a line of words reaches across the whole width through gaps of
// (width - (W - S x blanks)) / blanks, cut towards zero, and a line without blanks keeps its
// natural width at the left edge. The glyph is given as bytes in both code pages.
TEST(TTovScrollText, StretchesLinesOfWordsAcrossTheWidth)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(16);
    const QFontMetrics metrics(font);
    const auto inkOf = [](const std::string& glyph) {
        const std::vector<InkRun> single = inkRuns(frameOfLine(200, glyph));
        EXPECT_EQ(single.size(), 1u);
        return single.empty() ? InkRun{} : single.front();
    };
    const InkRun inkH = inkOf("H");
    const int advanceH = metrics.horizontalAdvance(QChar(u'H'));

    for (const std::string glyph : {"H", "Ж", "\xC6"}) {
        SCOPED_TRACE(glyph);
        const InkRun ink = inkOf(glyph);
        const int advance = metrics.horizontalAdvance(toQString(glyph));
        ASSERT_GT(advance, 4);

        const std::vector<InkRun> natural = inkRuns(frameOfLine(200, glyph + glyph + glyph));
        ASSERT_FALSE(natural.empty());
        EXPECT_EQ(natural.front().first, ink.first);
        EXPECT_NEAR(natural.back().last, 2 * advance + ink.last, 1);

        // Four words, three blanks: 62 spare pixels give gaps of 20.
        const std::string words = glyph + " " + glyph + " " + glyph + " " + glyph;
        const std::vector<InkRun> stretched = inkRuns(frameOfLine(4 * advance + 62, words));
        std::vector<InkRun> expected;
        for (int k = 0; k < 4; ++k)
            expected.push_back({k * (advance + 20) + ink.first, k * (advance + 20) + ink.last});
        EXPECT_EQ(stretched, expected);

        // Wider than the control: two blanks share -7 pixels as gaps of -3, and the words
        // overlap. The last word ends in a letter whose ink stays clear of the right edge.
        const std::string word = glyph + glyph + glyph + glyph;
        const int naturalWidth = 8 * advance + 4 * advanceH;
        const std::vector<InkRun> squeezed =
            inkRuns(frameOfLine(naturalWidth - 7, word + " " + word + " HHHH"));
        ASSERT_FALSE(squeezed.empty());
        EXPECT_EQ(squeezed.front().first, ink.first);
        EXPECT_EQ(squeezed.back().last, naturalWidth - 6 - advanceH + inkH.last);
    }
}

TEST(TTovScrollText, TheTimerTicksWithTheDelayReadAtSwitchOn)
{
    TTovScrollText control;
    control.SetItems(linesOf({"a b"}));
    control.SetDelay(100000);
    control.SetActive(true);
    QTest::qWait(60);
    EXPECT_EQ(control.FrameTop(), 50);

    control.SetDelay(10);
    QTest::qWait(60);
    EXPECT_EQ(control.FrameTop(), 50);

    control.SetActive(false);
    control.SetActive(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return control.FrameTop() <= 47; }, 5000));
    control.SetActive(false);
    const std::int64_t stopped = control.FrameTop();
    QTest::qWait(40);
    EXPECT_EQ(control.FrameTop(), stopped);
}

TEST(TTovScrollText, PropertiesOfAFormDescriptionReachTheControl)
{
    TTovScrollText control;
    control.setProperty("StepSize", 12);
    control.setProperty("Delay", qint64(50));
    control.setProperty("Items", QStringList{QStringLiteral(u"Программа"), QStringLiteral(u"для")});
    EXPECT_EQ(control.Items()[0], "Программа");
    EXPECT_EQ(control.FrameEndTop(), -24);
    EXPECT_EQ(control.property("Items").toStringList().size(), 2);
    control.setProperty("Active", true);
    EXPECT_TRUE(control.Active());
    EXPECT_EQ(control.FrameTop(), 50);
    control.setProperty("Active", false);
}

// With word wrap (the About panel's text), a line wider than the box is broken at blanks into
// rows that fit, so no gap between words is negative and every word shows whole and apart. Run
// at scale 1 and, by a second run of the test with QT_SCALE_FACTOR=2, at scale 2.
TEST(TTovScrollTextWrap, EveryWordShowsApartInsideTheBox)
{
    const std::vector<std::string> about = {
        "Программа для систематизирования ссылок.",      "Я понимаю, что таких программ сейчас навалом,",
        "но такой, чтобы меня удовлетворила полностью,", "к сожалению, не нашлось. Пришлось писать свою. :)",
        "Ширина_одного_слова_без_пробелов_больше_окна",
    };
    constexpr int kStep = 24;
    TTovScrollText control;
    prepare(control, 273, 137);
    control.SetStepSize(kStep);
    control.SetWordWrap(true);
    TStringList lines;
    for (const std::string& line : about)
        lines.Add(line);
    control.SetItems(lines);

    const QStringList rows = control.Rows();
    const QFontMetrics metrics(control.font());
    QStringList words;
    for (const QString& row : rows) {
        EXPECT_LE(metrics.horizontalAdvance(row), 273) << row.toStdString();
        words += row.split(u' ');
    }
    QStringList aboutWords;
    for (const std::string& line : about)
        aboutWords += toQString(line).split(u' ');
    // Nothing is lost; the long word is cut between letters, its pieces one after the other.
    EXPECT_EQ(words.join(QString()), aboutWords.join(QString()));
    EXPECT_GT(rows.size(), static_cast<int>(about.size()) + 2);
    EXPECT_EQ(control.FrameEndTop(), -static_cast<std::int64_t>(kStep) * rows.size());

    control.resize(273, kStep * static_cast<int>(rows.size()) + 4);
    ASSERT_EQ(control.Rows(), rows);
    control.Tick();
    const QImage frame = screenOf(control);
    const qreal ratio = control.devicePixelRatioF();
    const int blank = static_cast<int>(metrics.horizontalAdvance(QChar(u' ')) * ratio) - 1;
    for (int i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].toStdString());
        const int top = static_cast<int>(i * kStep * ratio);
        const QImage band = frame.copy(0, top, frame.width(), static_cast<int>(metrics.height() * ratio));
        const std::vector<InkRun> runs = inkRuns(band);
        ASSERT_FALSE(runs.empty());
        int gaps = 0;
        for (std::size_t k = 1; k < runs.size(); ++k)
            gaps += runs[k].first - runs[k - 1].last - 1 >= blank;
        EXPECT_GE(gaps, rows[i].count(u' '));
    }
}
