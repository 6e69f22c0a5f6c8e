// The selective colour tool in real windows on a private virtual display:
// the four-handle slider over the colour scale at a known width, a colour
// slider, and the whole panel in both editions, grabbed from the screen.
// With LUMVANE_SCREENSHOT_DIR set the grabs are also written there.
//
// Golden images: panels/tests/data/selective_color_panel_<edition>.png.
// A grab passes when at most 1 % of its pixels differ from the golden by
// more than 40 in a channel and the mean difference is below 2. To
// regenerate them after a deliberate change of the panel's look, run the
// test with LUMVANE_UPDATE_GOLDENS=1 (scripts/with-xvfb.sh
// build/tests/panels_selective_color_window_test) and look at the new files.
#include "SelectiveColorWidget.h"

#include <cstdlib>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "ColorScale.h"
#include "ColorSlider.h"
#include "Environment.h"
#include "FourHandleSlider.h"
#include "HueRamp.h"
#include "PanelsTestHelpers.h"

namespace {

const QColor kBackground(40, 40, 40);
const QColor kFlat(161, 161, 161);
const QColor kSlope(126, 126, 126);

// The widget's pixels as the screen shows them.
QImage grabScreen(QWidget* widget)
{
    QTest::qWait(100);
    QApplication::processEvents();
    const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
    const QImage shot = QGuiApplication::primaryScreen()
                            ->grabWindow(0, origin.x(), origin.y(), widget->width(), widget->height())
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
    const QByteArray dir = qgetenv("LUMVANE_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        shot.save(QDir(QString::fromLocal8Bit(dir)).filePath(widget->objectName() + QStringLiteral(".png")));
    return shot;
}

bool near(const QColor& a, const QColor& b, int tolerance = 6)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

int hueDistance(int a, int b)
{
    const int d = std::abs(a - b) % 360;
    return std::min(d, 360 - d);
}

void showWindow(QWidget* w, QPoint at)
{
    w->setWindowFlag(Qt::FramelessWindowHint);
    w->move(at);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
}

// The hue slider over its scale, 361 pixels wide, so that positions are
// close to scale values.
struct RampWindow {
    RampWindow()
    {
        window.setObjectName(QStringLiteral("four-handle-slider"));
        QPalette palette;
        palette.setColor(QPalette::Window, kBackground);
        window.setPalette(palette);
        window.setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(&window);
        layout->setSpacing(0);
        layout->setContentsMargins(0, 0, 0, 0);
        scale = new ColorScale(&window);
        scale->setHueOffset(0.5);
        scale->setFixedHeight(7);
        slider = new FourHandleSlider(&window);
        slider->setFixedHeight(10);
        layout->addWidget(scale);
        layout->addWidget(slider);
        window.setFixedSize(361, 17);
    }
    QWidget window;
    ColorScale* scale;
    FourHandleSlider* slider;
};

TEST(SelectiveColorWindow, FourHandleSliderOverTheScale)
{
    RampWindow w;
    showWindow(&w.window, QPoint(20, 20));
    ASSERT_EQ(w.slider->width(), 361);
    const int y = 7 + 5;
    {
        const QImage shot = grabScreen(&w.window);
        // Handles at 90, 150, 210, 270 (hues 270, 330, 30, 90).
        EXPECT_EQ(shot.pixelColor(w.slider->pos(180), y), kFlat);
        EXPECT_EQ(shot.pixelColor(w.slider->pos(120), y), kSlope);
        EXPECT_EQ(shot.pixelColor(w.slider->pos(240), y), kSlope);
        for (int x : { 0, 40, 78, 282, 320, 360 })
            EXPECT_EQ(shot.pixelColor(x, y), kBackground) << "outside the ramp, column " << x;
        // Flat from a to m, sloping outside it, up to the handles.
        for (int x = w.slider->pos(150) + 3; x < w.slider->pos(210) - 2; ++x)
            ASSERT_EQ(shot.pixelColor(x, y), kFlat) << x;
        // The scale: red in its middle column, cyan at both ends.
        EXPECT_EQ(shot.pixelColor(180, 3), QColor(255, 0, 0));
        EXPECT_TRUE(near(shot.pixelColor(0, 3), QColor(0, 255, 255)));
        EXPECT_TRUE(near(shot.pixelColor(360, 3), QColor(0, 255, 255)));
        // The flat part lies under the red of the scale, hue 0 in its middle.
        EXPECT_EQ(w.slider->center(), 0);
    }
    {
        // The last handle crosses the right edge and shows at both edges.
        w.slider->setRamp(60, 90, 120, 176);
        ASSERT_EQ(w.slider->handleValue(3), 356);
        const QImage shot = grabScreen(&w.window);
        int bright = 0;
        for (int x = 0; x <= 3; ++x)
            bright += shot.pixelColor(x, y).lightness() > 200;
        EXPECT_GE(bright, 1) << "the copy at the left edge";
        bright = 0;
        for (int x = 356; x <= 360; ++x)
            bright += shot.pixelColor(x, y).lightness() > 200;
        EXPECT_GE(bright, 1) << "the handle itself at the right edge";
        EXPECT_EQ(shot.pixelColor(w.slider->pos(60), y), kBackground) << "nothing between p and r";
    }
}

TEST(SelectiveColorWindow, ColorSliderGradientAndHandle)
{
    QWidget window;
    window.setObjectName(QStringLiteral("color-slider"));
    auto* slider = new ColorSlider(&window);
    // A clear handle larger than the groove, as a style sheet gives it.
    slider->setStyleSheet(QStringLiteral("QSlider::groove:horizontal { height: 4px; }"
                                         "QSlider::handle:horizontal { width: 16px; margin: -6px 0; background: transparent; }"));
    slider->setOrientation(Qt::Horizontal);
    slider->setRange(-60, 60);
    slider->setValue(60);
    slider->setGeometry(0, 0, 240, 24);
    slider->setColorSpec(QColor::Hsl);
    slider->setVariableComponent(ColorSlider::Hue);
    // A centre of 0: from 300 round to 60.
    slider->setColorRange(QColor::fromHsl(300, 255, 128), QColor::fromHsl(60, 255, 128));
    window.setFixedSize(240, 24);
    showWindow(&window, QPoint(20, 80));
    const QImage shot = grabScreen(&window);

    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = Qt::Horizontal;
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->value();
    option.sliderValue = slider->value();
    const QRect groove = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, slider);
    const QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
    const int gy = groove.center().y();
    const int x0 = groove.left() + handle.width() / 2;
    const int x1 = groove.right() - handle.width() / 2;
    EXPECT_NEAR(shot.pixelColor(x0 + 3, gy).hslHue(), 303, 6) << "magenta at the start";
    EXPECT_LE(hueDistance(shot.pixelColor((x0 + x1) / 2, gy).hslHue(), 0), 6) << "red in the middle";
    // The handle (at the maximum) carries the colour of the value, yellow.
    const QColor inHandle = shot.pixelColor(handle.center().x(), handle.top() + 3);
    EXPECT_NEAR(inHandle.hslHue(), 60, 6);
    EXPECT_GT(inHandle.hslSaturation(), 200);

    slider->setEnabled(false);
    const QImage disabled = grabScreen(&window);
    EXPECT_EQ(disabled.pixelColor(handle.center().x(), handle.top() + 3), window.palette().color(QPalette::Window))
        << "no handle when disabled";
    EXPECT_LE(hueDistance(disabled.pixelColor((x0 + x1) / 2, gy).hslHue(), 0), 6) << "the gradient stays";
}

struct Difference {
    double mean = 0;
    double farShare = 0;
};

Difference compare(const QImage& a, const QImage& b)
{
    Difference d;
    if (a.size() != b.size())
        return { 255, 1 };
    qint64 sum = 0;
    qint64 far = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int dr = std::abs(qRed(p) - qRed(q));
            const int dg = std::abs(qGreen(p) - qGreen(q));
            const int db = std::abs(qBlue(p) - qBlue(q));
            sum += dr + dg + db;
            far += std::max(dr, std::max(dg, db)) > 40;
        }
    const double n = double(a.width()) * a.height();
    d.mean = double(sum) / (3 * n);
    d.farShare = double(far) / n;
    return d;
}

TEST(SelectiveColorWindow, WholePanelInBothEditions)
{
    const struct {
        const char* id;
        const char* name;
    } editions[] = { { "Lumvane Photo", "product" }, { "Vexmoor Deskline v3", "edition" } };
    for (const auto& e : editions) {
        QSettings().clear();
        Environment::setProductId(e.id);
        HueRamp::resetCenters();
        SelectiveColorWidget panel;
        panel.setObjectName(QStringLiteral("selective_color_panel_%1").arg(QLatin1String(e.name)));
        QPalette palette;
        palette.setColor(QPalette::Window, kBackground);
        panel.setPalette(palette);
        panel.setAutoFillBackground(true);
        PanelsTest::Stack s;
        s.p().bSelectiveColor = true;
        s.p().bGroupSelectiveColor = true;
        panel.readParams(&s.stack);
        // As tall as it wants, as in the window's scrolling column.
        panel.adjustSize();
        showWindow(&panel, QPoint(20, 120));
        auto* chosen = panel.findChild<QPushButton*>(QStringLiteral("colorButton_3"));
        auto* other = panel.findChild<QPushButton*>(QStringLiteral("colorButton_1"));
        ASSERT_TRUE(chosen && other);
        QTest::mouseClick(chosen, Qt::LeftButton);
        const QImage shot = grabScreen(&panel);

        // The border 3 pixels wide inside the 7-pixel margin.
        const auto borderAt = [&](QPushButton* b) {
            return shot.pixelColor(b->mapTo(&panel, QPoint(8, b->height() / 2)));
        };
        EXPECT_TRUE(near(borderAt(chosen), QColor(0xC6, 0xC6, 0xC7), 10)) << e.name << " chosen border";
        EXPECT_TRUE(near(borderAt(other), QColor(0x25, 0x27, 0x30), 10)) << e.name << " other border";
        // The chosen range's colour fills the button: centre 60 in both
        // editions (index 1 of six, index 2 of eight).
        const int hue = 60;
        const QColor inside = shot.pixelColor(chosen->mapTo(&panel, chosen->rect().center()));
        EXPECT_NEAR(inside.hslHue(), hue, 4) << e.name;

        const QString golden = QStringLiteral(LUMVANE_PANELS_TEST_DATA "/%1.png").arg(panel.objectName());
        if (qEnvironmentVariableIsSet("LUMVANE_UPDATE_GOLDENS")) {
            ASSERT_TRUE(shot.save(golden));
            continue;
        }
        const QImage expected(golden);
        ASSERT_FALSE(expected.isNull()) << golden.toStdString();
        const Difference d = compare(shot, expected.convertToFormat(QImage::Format_RGB32));
        EXPECT_LT(d.mean, 2.0) << e.name;
        EXPECT_LE(d.farShare, 0.01) << e.name;
    }
}

} // namespace
