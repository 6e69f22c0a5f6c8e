// The histogram and the "Develop" block over the fake engine host,
// rendered offscreen.
#include "ColorGradeWidget.h"
#include "Histogram.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include "FakeEngineHost.h"
#include "QVXMPlatform.h"
#include "StrengthWidget.h"

namespace {

const QRgb kBackground = qRgb(61, 61, 61);

// Each channel is compared on its own and alpha is ignored. With a tolerance of 2, a grey of 63
// still matches the background's 61, and a grey of 64 does not.
bool near(QRgb a, QRgb b, int tolerance = 6)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Red must lead both other channels by more than 60, so a grey or white pixel never passes,
// however bright it is. A red blended into the background still can: (140, 61, 61) leads by 79.
bool reddish(QRgb c)
{
    return qRed(c) > qGreen(c) + 60 && qRed(c) > qBlue(c) + 60;
}

// Counts the paints a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false lets the event go on to the widget, so counting a paint does not
        // suppress it.
        return false;
    }
};

class HistogramFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_host.original = FakeEngineHost::Picture::pattern(8, 8, 3);
        m_host.originalFull = FakeEngineHost::Picture::pattern(16, 16, 3);
        m_platform = new QVXMPlatform(&m_host, true);
    }
    // TearDown runs before the fixture's members are destroyed, so the platform is deleted while
    // the host it was given still exists.
    void TearDown() override { delete m_platform; }

    // A shown histogram of the size with the host's answer filled in.
    QImage render(Histogram& histogram, int width, int height)
    {
        histogram.resize(width, height);
        histogram.fill(m_platform, false, nullptr);
        // RGB32 pixels read back with alpha 255, as qRgb() values have, so tests can compare them
        // with plain equality.
        return histogram.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    FakeEngineHost m_host;
    QVXMPlatform* m_platform = nullptr;
};

} // namespace

TEST_F(HistogramFixture, ClearedRecordShowsOnlyBackgroundAndBaseline)
{
    // The record is zero before the owner's clear(): nothing but background.
    for (bool cleared : { false, true }) {
        SCOPED_TRACE(cleared ? "after clear" : "as constructed");
        Histogram histogram;
        histogram.resize(300, 100);
        if (cleared)
            histogram.clear();
        const QImage image = histogram.grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The loops skip a one-pixel border and the bottom rows where the baseline is allowed. In
        // an image 100 rows high, rows 1 to 96 are checked.
        for (int y = 1; y < image.height() - 3; ++y)
            for (int x = 1; x < image.width() - 1; ++x)
                ASSERT_EQ(image.pixel(x, y), kBackground) << x << "," << y;
        // Reading the record as raw bytes covers each array in it without naming them.
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&histogram.histogram());
        EXPECT_TRUE(std::all_of(bytes, bytes + sizeof(VXM_HISTOGRAM), [](uint8_t b) { return b == 0; }));
    }
}

TEST_F(HistogramFixture, BinsMapToColumnsAndFullBinsReachTheTop)
{
    struct Case {
        int width;
        int bin;
        int column;
    };
    // The column is bin * width / 256: bin 200 lies at column 200 when the widget is 256 wide, and
    // at column 400 when it is 512 wide.
    const Case cases[] = { { 256, 10, 10 }, { 256, 200, 200 }, { 512, 10, 20 }, { 512, 200, 400 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << c.width << " bin " << c.bin);
        // The host outlives the cases, so its answer is zeroed first; otherwise the previous
        // case's spike would still be there.
        m_host.histogramAnswer = VXM_HISTOGRAM{};
        m_host.histogramAnswer.histRed[c.bin] = 255;
        Histogram histogram;
        histogram.show();
        const QImage image = render(histogram, c.width, 100);
        // The spike's tip is on the top edge, in the bin's column.
        EXPECT_TRUE(reddish(image.pixel(c.column, 0)) || reddish(image.pixel(c.column, 1)));
        EXPECT_TRUE(reddish(image.pixel(c.column, 50)));
        // Columns of the empty bins on either side are background.
        const int step = c.width / 256;
        for (int x : { c.column - 2 * step - 1, c.column + 2 * step + 1 })
            EXPECT_EQ(image.pixel(x, 50), kBackground) << x;
    }
}

TEST_F(HistogramFixture, NarrowWidgetShowsTheMessageInsteadOfCurves)
{
    // Red and luma are both filled, so a curve drawn by mistake would trip either the red check or
    // the brightness check below.
    for (int i = 0; i < 256; ++i)
        m_host.histogramAnswer.histRed[i] = m_host.histogramAnswer.histLuma[i] = 200;
    Histogram histogram;
    histogram.show();
    // A width of 255 is one pixel short of a column for each bin, the nearest case below the
    // limit.
    const QImage image = render(histogram, 255, 100);
    int text = 0;
    for (int y = 1; y < image.height() - 1; ++y)
        for (int x = 1; x < image.width() - 1; ++x) {
            const QRgb c = image.pixel(x, y);
            ASSERT_FALSE(reddish(c)) << x << "," << y;
            ASSERT_FALSE(qGreen(c) > 150) << x << "," << y;
            // Anything more than 2 away from the background counts as part of the message. The
            // test asks for more than 20 such pixels, which shows that something is written
            // without depending on a font or wording.
            if (!near(c, kBackground, 2))
                ++text;
        }
    EXPECT_GT(text, 20);
    // The data are kept for a wider widget.
    EXPECT_EQ(histogram.histogram().histRed[7], 200);
}

TEST_F(HistogramFixture, FillAsksTheEngineAndKeepsOldCurvesWhenItFails)
{
    Histogram histogram;
    histogram.resize(256, 80);
    histogram.show();
    // The window has to be exposed and its first paints handled before the counter is installed,
    // or they would be added to the one paint expected from fill().
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&histogram));
    QApplication::processEvents();
    PaintCounter counter;
    histogram.installEventFilter(&counter);

    m_host.histogramAnswer.histBlue[30] = 99;
    VXMCropSettings crop{};
    crop.crop_center_x = 0.25f;
    histogram.fill(m_platform, true, &crop);
    EXPECT_EQ(m_host.histogramCalls, 1);
    EXPECT_TRUE(m_host.histogramOriginal);
    EXPECT_TRUE(m_host.histogramCropGiven);
    EXPECT_EQ(m_host.histogramCrop.crop_center_x, 0.25f);
    EXPECT_EQ(histogram.histogram().histBlue[30], 99);
    // No events are processed between fill() and this check, so the repaint has to happen inside
    // fill() itself; a merely scheduled update would still count 0.
    EXPECT_EQ(counter.paints, 1);

    struct Case {
        const char* name;
        bool nullPlatform;
        int result;
    };
    // Both a negative and a positive result must be refused. The last case has result 0, so there
    // the null platform is the only thing that can stop the fill.
    const Case cases[] = { { "engine fails", false, -2 }, { "engine without image", false, 1 },
        { "no platform", true, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_host.histogramResult = c.result;
        // The host now offers 7, so finding 99 in the record afterwards proves that the refused
        // answer was not copied. The paint count staying at 1 shows that a refused fill does not
        // repaint either.
        m_host.histogramAnswer.histBlue[30] = 7;
        const int calls = m_host.histogramCalls;
        histogram.fill(c.nullPlatform ? nullptr : m_platform, false, nullptr);
        EXPECT_EQ(m_host.histogramCalls, calls + (c.nullPlatform ? 0 : 1));
        EXPECT_EQ(histogram.histogram().histBlue[30], 99);
        EXPECT_EQ(counter.paints, 1);
    }
}

// Each report is a (whites, blacks) pair as carried by the signal. Going from both on to both off
// takes two signals: (false, true) once whites has changed, then (false, false). Setting the state
// that is already there sends none.
TEST(ColorGradeWidgetTest, ClippingBoxesReportEachChangeWhitesFirst)
{
    struct Case {
        bool whites;
        bool blacks;
        std::vector<std::pair<bool, bool>> reports;
    };
    // Applied one after the other to the same block.
    const Case cases[] = {
        { false, false, {} },
        { true, false, { { true, false } } },
        { true, true, { { true, true } } },
        { true, true, {} },
        { false, false, { { false, true }, { false, false } } },
    };
    ColorGradeWidget widget;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.whites << c.blacks);
        // The spy is new for each case, so it counts that case's signals alone, while the widget
        // carries its state over.
        QSignalSpy changed(&widget, &ColorGradeWidget::changed);
        widget.setClippingButtonsState(c.whites, c.blacks);
        // This has to be an ASSERT, because the loop below indexes the recorded signals by the
        // expected count.
        ASSERT_EQ(size_t(changed.count()), c.reports.size());
        for (size_t i = 0; i < c.reports.size(); ++i) {
            EXPECT_EQ(changed.at(int(i)).at(0).toBool(), c.reports[i].first);
            EXPECT_EQ(changed.at(int(i)).at(1).toBool(), c.reports[i].second);
        }
    }
    // The boxes sit over the histogram's corners.
    auto* whites = widget.findChild<QCheckBox*>("checkBoxWhites");
    auto* blacks = widget.findChild<QCheckBox*>("checkBoxBlacks");
    ASSERT_TRUE(whites && blacks);
    EXPECT_EQ(whites->parentWidget()->objectName(), "HistoContent");
    // Geometry is relative to the parent, so these positions are inside HistoContent, not the
    // whole block.
    EXPECT_EQ(blacks->geometry(), QRect(2, 0, 20, 20));
    EXPECT_EQ(whites->geometry(), QRect(267, 0, 20, 20));
}

TEST(ColorGradeWidgetTest, SetDevelopAlwaysAnnouncesWhileTheControlStaysSilent)
{
    ColorGradeWidget widget;
    StrengthWidget* strength = widget.getStrengthWidget();
    ASSERT_TRUE(strength);
    QSignalSpy uber(&widget, &ColorGradeWidget::uberChanged);
    QSignalSpy control(strength, &StrengthWidget::valueChanged);
    // The repeated 150 shows that an unchanged value is announced as well. takeFirst() empties the
    // spy, so the count is 1 again in each round.
    for (int value : { 150, 150, 0 }) {
        widget.setDevelop(value);
        EXPECT_EQ(strength->value(), value);
        ASSERT_EQ(uber.count(), 1);
        EXPECT_EQ(uber.takeFirst().at(0).toInt(), value);
    }
    // Pending events are handled first, so a signal that the control sends late would be caught
    // too.
    QApplication::processEvents();
    EXPECT_EQ(control.count(), 0);
}
