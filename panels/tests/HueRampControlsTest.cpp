/*
 * Checks three hue and colour controls by what a caller can observe: the four-handle slider by
 * ramp values, handle positions and signals, the colour slider by computed colours and grabbed
 * pixels, and the hue scale by single pixels. The four-handle tests use a width of 360, where one
 * pixel is one degree and a handle's position is its hue plus 180, wrapped at 360; hue 30 sits at
 * x 210. A local struct pairs a shown slider with a spy on its change signal, so tests can count
 * signals as well as read values.
 */
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QTest>

#include <gtest/gtest.h>

#include "ColorScale.h"
#include "ColorSlider.h"
#include "FourHandleSlider.h"

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void initPanelPictures()
{
    FourHandleSlider::initResources();
    // The argument is the resource collection's name. Qt needs this explicit registration when
    // resources are linked in from a static library; paths starting with ":/" resolve only in
    // registered collections.
    Q_INIT_RESOURCE(toolpanels);
}

namespace {

// Positions equal scale values at this width.
const int kWidth = 360;
const int kHeight = 10;

// Hues in degrees, in handle order 0 to 3. A ramp may run through 0: { 270, 330, 30, 90 } climbs
// as 270, 330, 390, 450.
struct Ramp {
    int r, a, m, p;
};

// Failures are reported at the lines in here, so the text passed in is what tells the calling
// steps apart.
void expectRamp(const FourHandleSlider& s, Ramp expected, const char* what)
{
    EXPECT_EQ(s.r(), expected.r) << what;
    EXPECT_EQ(s.a(), expected.a) << what;
    EXPECT_EQ(s.m(), expected.m) << what;
    EXPECT_EQ(s.p(), expected.p) << what;
}

// A shown slider of known width, so positions are those of the screen.
struct Slider {
    // The spy is connected before the slider is sized and shown, so a signal from either would be
    // counted too; the tests that expect a count of 0 depend on there being none.
    Slider()
        : spy(&slider, &FourHandleSlider::changed)
    {
        slider.setFixedSize(kWidth, kHeight);
        slider.show();
    }
    // Declared before the spy, which takes its address: members are built in this order and
    // destroyed in reverse.
    FourHandleSlider slider;
    QSignalSpy spy;
};

// Sends the event straight to the widget, which handles it before the call returns, so values and
// signals can be checked on the next line. As in a real drag, no button changes during the move
// while the left one is held.
void move(QWidget* w, int x)
{
    QMouseEvent event(QEvent::MouseMove, QPointF(x, kHeight / 2), QPointF(w->mapToGlobal(QPoint(x, kHeight / 2))),
                      Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

TEST(FourHandleSliderTest, RampOperationsByCode)
{
    {
        Slider s;
        expectRamp(s.slider, { 270, 330, 30, 90 }, "new slider");
        EXPECT_EQ(s.slider.center(), 0);
        // The whole ramp turns by 100: 270 becomes 370 and wraps to 10, while 90 becomes 190. That
        // last hue's position, 190 + 180 = 370, wraps to 10 as well.
        s.slider.setCenter(100);
        expectRamp(s.slider, { 10, 70, 130, 190 }, "centred on 100, the last handle wrapped");
        EXPECT_EQ(s.slider.handleValue(3), 10);
        EXPECT_EQ(s.slider.center(), 100);
        ASSERT_EQ(s.spy.count(), 1);
        // The flag is false for a change made by code; the mouse drags further down expect true.
        EXPECT_FALSE(s.spy.at(0).at(0).toBool());
    }
    // The centre is halfway upwards from the first hue to the second, through 0 if need be. From
    // 300 to 10 is 70 degrees, so the centre is 300 + 35 = 335, where a plain mean would give 155,
    // on the opposite side.
    const struct {
        int a, m, center;
    } centers[] = { { 350, 10, 0 }, { 300, 10, 335 }, { 30, 90, 60 } };
    for (const auto& c : centers)
        EXPECT_EQ(FourHandleSlider::getCenter(c.a, c.m), c.center) << c.a << " " << c.m;

    // Calls that change nothing say nothing.
    const struct {
        const char* what;
        void (*call)(FourHandleSlider&);
    } silent[] = {
        { "setRamp with 361", [](FourHandleSlider& f) { f.setRamp(0, 10, 20, 361); } },
        { "setRamp with -1", [](FourHandleSlider& f) { f.setRamp(-1, 10, 20, 30); } },
        { "add inside the flat part", [](FourHandleSlider& f) { f.add(0); } },
        { "add of 400", [](FourHandleSlider& f) { f.add(400); } },
        { "subtract outside the ramp", [](FourHandleSlider& f) { f.subtract(180); } },
        { "setCenter to the centre", [](FourHandleSlider& f) { f.setCenter(0); } },
    };
    // Each case gets a fresh slider, so a change made by one can't carry over into the next. One
    // value out of range rejects the whole ramp: with 361 in last place, the three valid hues
    // aren't taken over either.
    for (const auto& c : silent) {
        Slider s;
        c.call(s.slider);
        expectRamp(s.slider, { 270, 330, 30, 90 }, c.what);
        EXPECT_EQ(s.spy.count(), 0) << c.what;
    }

    Slider s;
    // The flat part runs from 330 to 30, so 60 is 30 degrees past its upper end but 90 from its
    // lower one. The upper end moves to 60 and the last handle follows by the same 30, from 90 to
    // 120.
    s.slider.add(60);
    expectRamp(s.slider, { 270, 330, 60, 120 }, "add widens towards the nearer end, the slope keeps its width");
    // The upper slope now runs from 60 to 120 with its middle at 90. Moving both of its ends by 10
    // brings the middle to 100.
    s.slider.subtract(100);
    expectRamp(s.slider, { 270, 330, 70, 130 }, "subtract puts the nearer slope's middle on the hue");
    s.slider.setRamp(10, 20, 40, 50);
    expectRamp(s.slider, { 10, 20, 40, 50 }, "setRamp");
    EXPECT_EQ(s.spy.count(), 3);
}

TEST(FourHandleSliderTest, HandlesPushedApartOverlapByAtMostOnePixel)
{
    Slider s;
    // Four equal hues would put all handles on position 180. The first stays there and the others
    // are spread out to its right in index order.
    s.slider.setRamp(0, 0, 0, 0);
    EXPECT_EQ(s.slider.handleValue(0), 180);
    for (int i = 0; i < 3; ++i) {
        EXPECT_LT(s.slider.handleValue(i), s.slider.handleValue(i + 1)) << i;
        const QRect overlap = s.slider.handleRect(i).intersected(s.slider.handleRect(i + 1));
        EXPECT_LE(overlap.width(), 1) << i;
        // Sharing a single pixel column doesn't count as a collision.
        EXPECT_FALSE(s.slider.handlesCollide(i, i + 1)) << i;
    }
    EXPECT_TRUE(s.slider.correctOrderOfHandles());

    // A press on the pixel two handles share grabs the lower index.
    const QRect shared = s.slider.handleRect(0).intersected(s.slider.handleRect(1));
    // The press below needs a pixel that really belongs to both handles.
    ASSERT_FALSE(shared.isEmpty());
    QTest::mousePress(&s.slider, Qt::LeftButton, {}, QPoint(shared.left(), kHeight / 2));
    EXPECT_EQ(s.slider.activeHandle(), 0);
    QTest::mouseRelease(&s.slider, Qt::LeftButton, {}, QPoint(shared.left(), kHeight / 2));
    EXPECT_EQ(s.slider.activeHandle(), -1);
}

TEST(FourHandleSliderTest, MouseDrags)
{
    {
        // Handle 2 (m, value 210) dragged right by 3 units, one at a time.
        Slider s;
        QTest::mousePress(&s.slider, Qt::LeftButton, {}, QPoint(210, kHeight / 2));
        ASSERT_EQ(s.slider.activeHandle(), 2);
        // The repeated 211 leaves the value as it was, so four moves give three signals.
        for (int x : { 211, 211, 212, 213 })
            move(&s.slider, x);
        EXPECT_EQ(s.slider.m(), 33);
        ASSERT_EQ(s.spy.count(), 3) << "one signal per change of value";
        for (const QList<QVariant>& args : s.spy)
            EXPECT_TRUE(args.at(0).toBool());
        // Far enough to meet handle 3, which is pushed ahead of it.
        move(&s.slider, 275);
        // 275 - 180 = 95, which is past the 90 where handle 3 stood.
        EXPECT_EQ(s.slider.m(), 95);
        EXPECT_FALSE(s.slider.handlesCollide(2, 3));
        EXPECT_GT(s.slider.handleValue(3), s.slider.handleValue(2));
        QTest::mouseRelease(&s.slider, Qt::LeftButton, {}, QPoint(275, kHeight / 2));
        // Counted after the release, so that a signal sent by the release itself isn't blamed on
        // the move.
        const int before = s.spy.count();
        move(&s.slider, 300);
        EXPECT_EQ(s.spy.count(), before) << "the release ends the drag";
    }
    {
        // Segment 2, the flat part, moves the whole ramp.
        Slider s;
        // Hues 330 and 30 lie at positions 150 and 210, so 180 is in the middle of the flat part,
        // away from its handles.
        QTest::mousePress(&s.slider, Qt::LeftButton, {}, QPoint(180, kHeight / 2));
        EXPECT_EQ(s.slider.dragSegment(), 2);
        move(&s.slider, 200);
        expectRamp(s.slider, { 290, 350, 50, 110 }, "segment 2 dragged by 20");
        QTest::mouseRelease(&s.slider, Qt::LeftButton, {}, QPoint(200, kHeight / 2));
        // For segments 0 means that none is held; handles are indexed from 0 and use -1 instead.
        EXPECT_EQ(s.slider.dragSegment(), 0);
    }
    {
        // A press outside the ramp grabs nothing.
        Slider s;
        // The ramp covers positions 90 to 270. The press at 320 is beyond its end, and the second
        // move jumps to the other side of it.
        QTest::mousePress(&s.slider, Qt::LeftButton, {}, QPoint(320, kHeight / 2));
        EXPECT_EQ(s.slider.activeHandle(), -1);
        EXPECT_EQ(s.slider.dragSegment(), 0);
        move(&s.slider, 330);
        move(&s.slider, 20);
        expectRamp(s.slider, { 270, 330, 30, 90 }, "moves after a press outside the ramp");
        EXPECT_EQ(s.spy.count(), 0);
    }
}

TEST(FourHandleSliderTest, HiddenSliderUsesAFixedSpan)
{
    FourHandleSlider never;
    EXPECT_EQ(never.spanWidth(), 100) << "never shown";
    never.resize(0, 0);
    EXPECT_EQ(never.spanWidth(), 100);

    Slider s;
    s.slider.hide();
    s.slider.resize(0, kHeight);
    EXPECT_EQ(s.slider.spanWidth(), kWidth) << "the last laid-out width";
    // Spreading equal handles needs a span above zero. The remembered 360 provides it although the
    // widget itself is now 0 wide.
    s.slider.setRamp(0, 0, 0, 0);
    EXPECT_TRUE(s.slider.correctOrderOfHandles());
}

TEST(FourHandleSliderTest, HandlePicturesRender)
{
    initPanelPictures();
    for (const char* name : { ":/Style/Images/slider_handle_outer.svg", ":/Style/Images/slider_handle_inner.svg",
             ":/Style/Images/eyedropper.svg", ":/Style/Images/eyedropper-plus.svg",
             ":/Style/Images/eyedropper-minus.svg", ":/Style/Images/info.svg" }) {
        QSvgRenderer renderer{ QString::fromLatin1(name) };
        // A valid renderer shows that the file was found and parsed; the pixel count below shows
        // that it also draws something.
        ASSERT_TRUE(renderer.isValid()) << name;
        QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        painter.end();
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                opaque += qAlpha(image.pixel(x, y)) > 128;
        EXPECT_GT(opaque, 10) << name;
    }
}

TEST(ColorSliderTest, ComponentsInBothModels)
{
    ColorSlider slider;
    const struct {
        QColor::Spec spec;
        ColorSlider::VariableComponent component;
        QColor from, to;
        double t;
        QColor expected;
    } cases[] = {
        { QColor::Hsl, ColorSlider::Saturation, QColor::fromHslF(0.5, 0, 0.5), QColor::fromHslF(0.5, 1, 0.5), 0.25,
          QColor::fromHslF(0.5, 0.25, 0.5) },
        { QColor::Hsl, ColorSlider::Lightness, QColor::fromHslF(0.25, 1, 0), QColor::fromHslF(0.25, 1, 1), 0.5,
          QColor::fromHslF(0.25, 1, 0.5) },
        // A grey keeps its hue only as an HSL colour.
        { QColor::Hsv, ColorSlider::Saturation, QColor::fromHslF(0.5, 0, 1), QColor::fromHsvF(0.5, 1, 1), 0.5,
          QColor::fromHsvF(0.5, 0.5, 1) },
        { QColor::Hsv, ColorSlider::Lightness, QColor::fromHsvF(0, 1, 0), QColor::fromHsvF(0, 1, 1), 0.75,
          QColor::fromHsvF(0, 1, 0.75) },
        { QColor::Hsv, ColorSlider::Hue, QColor::fromHsvF(0, 1, 1), QColor::fromHsvF(0.5, 1, 1), 0.5,
          QColor::fromHsvF(0.25, 1, 1) },
    };
    for (const auto& c : cases) {
        // One slider serves all cases, so each sets the model, the component and both ends again.
        // The colour is taken at fraction t between the ends: hue 0 to 0.5 at t 0.5 gives 0.25.
        slider.setColorSpec(c.spec);
        slider.setVariableComponent(c.component);
        slider.setColorRange(c.from, c.to);
        const QColor got = slider.getColor(c.t);
        EXPECT_EQ(got.spec(), c.spec);
        // Compared as RGB with a tolerance, since converting between colour models rounds the
        // components.
        EXPECT_NEAR(got.redF(), c.expected.redF(), 0.01) << c.spec << " " << c.component;
        EXPECT_NEAR(got.greenF(), c.expected.greenF(), 0.01) << c.spec << " " << c.component;
        EXPECT_NEAR(got.blueF(), c.expected.blueF(), 0.01) << c.spec << " " << c.component;
    }
}

// Blue pixels inside the handle's rectangle.
int bluePixelsAtHandle(ColorSlider& slider)
{
    const QImage image = slider.grab().toImage();
    // QSlider's own method for filling this option is protected, so the fields that place the
    // handle are set by hand.
    QStyleOptionSlider option;
    option.initFrom(&slider);
    option.orientation = Qt::Horizontal;
    option.minimum = slider.minimum();
    option.maximum = slider.maximum();
    option.sliderPosition = slider.value();
    option.sliderValue = slider.value();
    const QRect handle = slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider);
    int blue = 0;
    for (int y = handle.top(); y <= handle.bottom(); ++y)
        for (int x = handle.left(); x <= handle.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Adds 1 for a clearly blue pixel. White fails on red and green, and the dark start of
            // the gradient fails on blue.
            blue += c.blue() > 150 && c.red() < 80 && c.green() < 80;
        }
    return blue;
}

TEST(ColorSliderTest, PaintsGradientAndHandleOfTheValue)
{
    ColorSlider slider;
    // A handle the style leaves clear and larger than the groove, as the
    // panels' style sheet has it.
    slider.setStyleSheet(QStringLiteral("QSlider::groove:horizontal { height: 4px; }"
                                        "QSlider::handle:horizontal { width: 16px; margin: -6px 0; background: transparent; }"));
    slider.setOrientation(Qt::Horizontal);
    slider.setRange(0, 100);
    slider.setValue(100);
    slider.resize(200, 24);
    slider.setColorSpec(QColor::Hsl);
    slider.setVariableComponent(ColorSlider::Lightness);
    slider.setColorRange(QColor::fromHsl(240, 255, 0), QColor::fromHsl(240, 255, 128));
    // The style sheet makes the handle 16 wide and 4 + 6 + 6 = 16 high. At value 100, the maximum,
    // its circle has the gradient's bright blue end colour.
    const int enabled = bluePixelsAtHandle(slider);
    EXPECT_GT(enabled, 60) << "the handle circle has the colour of the value";

    slider.setEnabled(false);
    // The same rectangle now holds just the groove's strip, at most 16 by 4 = 64 pixels, against a
    // filled circle before.
    const int disabled = bluePixelsAtHandle(slider);
    EXPECT_LT(disabled, enabled / 2) << "disabled: the groove's gradient, no handle";
    EXPECT_GT(disabled, 0) << "the gradient is still painted";

    // A groove narrower than the handle paints no gradient at all.
    slider.setEnabled(true);
    slider.resize(4, 24);
    EXPECT_FALSE(slider.grab().isNull());
}

TEST(ColorScaleTest, RedAtTheEdgesOrInTheMiddle)
{
    ColorScale scale;
    // An odd width gives an exact middle column: x 0 to 180 covers the full circle at 2 degrees
    // per pixel, so x 90 is hue 180, cyan.
    scale.resize(181, 7);
    const QImage plain = scale.grab().toImage();
    for (int x : { 0, 180 })
        EXPECT_EQ(plain.pixelColor(x, 3), QColor(255, 0, 0)) << x;
    EXPECT_EQ(plain.pixelColor(90, 3), QColor(0, 255, 255));
    // The offset is a fraction of the circle, so 0.5 turns it by 180 degrees and swaps red and
    // cyan.
    scale.setHueOffset(0.5);
    const QImage shifted = scale.grab().toImage();
    EXPECT_EQ(shifted.pixelColor(90, 3), QColor(255, 0, 0));
    EXPECT_EQ(shifted.pixelColor(0, 3), QColor(0, 255, 255));
}

} // namespace
