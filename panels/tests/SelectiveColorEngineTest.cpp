// The records the selective colour panel writes, corrected by the real
// engine host with the outside libraries of build/bin, on a photograph:
// the hues of its pixels before and after.
#include "SelectiveColorWidget.h"

#include <cmath>
#include <memory>
#include <string>

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "Environment.h"
#include "HueRamp.h"
#include "PanelsTestHelpers.h"
#include "QVXMPlatform.h"
#include "SpinBoxWrapper.h"
#include "TestPhotos.h"

namespace {

const char kPhoto[] = "astronaut.png";

// Hue in degrees from 0 to 359, saturation from 0 to 1.
struct Pixel {
    int hue; // -1 for greys
    double saturation;
};

Pixel pixelAt(const QImage& image, int x, int y)
{
    const QColor c = image.pixelColor(x, y);
    return { c.hsvHue(), c.hsvSaturationF() };
}

// Signed shift along the shorter way round the circle, from -180 to 180. From 350 to 10 the
// difference is -340, which becomes 20; from 10 to 350 it is 340, which becomes -20.
int hueShift(int from, int to)
{
    int d = (to - from) % 360;
    if (d > 180)
        d -= 360;
    if (d < -180)
        d += 360;
    return d;
}

// A low above high means the span crosses 0: 350 to 10 accepts 355 and 5 but not 180. Greys are
// turned away first, since their -1 would pass as "at most 10".
bool inHues(int hue, int low, int high)
{
    if (hue < 0)
        return false;
    return low <= high ? hue >= low && hue <= high : hue >= low || hue <= high;
}

// Means over the pixels whose hue in the reference lies in low..high
// (wrapping) and which are saturated there.
struct ClassChange {
    int count = 0;
    double saturationBefore = 0;
    double saturationAfter = 0;
    double meanShift = 0;
};

// The pixels are chosen by the image before the edit alone, so both means cover the same places
// even when the edit moves a hue out of the span. Both images must have the same size. With no
// match the means stay 0.
ClassChange change(const QImage& before, const QImage& after, int low, int high)
{
    ClassChange c;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x) {
            const Pixel b = pixelAt(before, x, y);
            if (b.saturation < 0.3 || !inHues(b.hue, low, high))
                continue;
            const Pixel a = pixelAt(after, x, y);
            ++c.count;
            c.saturationBefore += b.saturation;
            c.saturationAfter += a.saturation;
            // A pixel that turned grey has no hue to compare; it still counts in the divisor and
            // so weighs as a shift of 0.
            if (a.hue >= 0)
                c.meanShift += hueShift(b.hue, a.hue);
        }
    if (c.count > 0) {
        c.saturationBefore /= c.count;
        c.saturationAfter /= c.count;
        c.meanShift /= c.count;
    }
    return c;
}

// The biggest step in any one channel of any pixel; 0 means the pictures have identical colours.
int largestDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({ largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                 std::abs(qBlue(p) - qBlue(q)) });
        }
    return largest;
}

class SelectiveColorEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        const std::string folder = vxmtest::testPhotoFolder(&why);
        VXM_NEED_TEST_PHOTOS(folder, why);
        ASSERT_TRUE(m_dir.isValid());
        Environment::initApp(QStringLiteral("Orbeline"), QStringLiteral("Panels Engine Test"), QStringLiteral("1"));
        QSettings().clear();
        Environment::setProductId("Lumvane Photo");
        Environment::setBinDirectory(QStringLiteral(LUMVANE_BIN_DIR));
        Environment::setWorkDirectory(m_dir.path());
        // The centres are global and outlive a panel, so they are put back before the panel is
        // built and again after it is gone.
        HueRamp::resetCenters();
        m_bridge.reset(new QVXMPlatform);
        const QString path = QString::fromStdString(folder) + QLatin1Char('/') + QLatin1String(kPhoto);
        ASSERT_EQ(m_bridge->loadImageFromFile(path, nullptr, 2400), 0) << path.toStdString();
        m_detector.reset(QVXMPlatform::defaultDetector());
        m_panel.reset(new SelectiveColorWidget);
    }
    void TearDown() override
    {
        m_panel.reset();
        HueRamp::resetCenters();
    }

    // The preview corrected with the panel's records filled into a stack.
    QImage corrected()
    {
        PanelsTest::Stack stack;
        // Each call takes the panel's present state in a new stack, so a picture before and one
        // after an edit can be compared directly.
        m_panel->fillParams(&stack.stack);
        EXPECT_EQ(m_bridge->applyCorrection(&stack.stack, m_detector.get(), QVXMAIDetection(), false), 0);
        QImage out;
        EXPECT_EQ(m_bridge->getImage(out, false, false), 0);
        return out.convertToFormat(QImage::Format_RGB32);
    }
    // Switches the tool on, chooses the button's range and edits it.
    void edit(const char* button, const char* spin, int value)
    {
        PanelsTest::Stack stack;
        stack.p().bSelectiveColor = true;
        stack.p().bGroupSelectiveColor = true;
        // The switches have to be read in before the click, as the colour buttons take no clicks
        // while the group is off. The click then decides which range the spin box writes to.
        m_panel->readParams(&stack.stack);
        QTest::mouseClick(m_panel->findChild<QPushButton*>(QLatin1String(button)), Qt::LeftButton);
        // The qualified call goes straight to the Qt setter, past any setValue of the wrapper.
        m_panel->findChild<SpinBoxWrapper*>(QLatin1String(spin))->QSpinBox::setValue(value);
    }

    // Declared first and so destroyed last, after the bridge that worked in this folder.
    QTemporaryDir m_dir;
    std::unique_ptr<QVXMPlatform> m_bridge;
    std::unique_ptr<VXMDetector> m_detector;
    std::unique_ptr<SelectiveColorWidget> m_panel;
};

TEST_F(SelectiveColorEngine, SaturationOfTheGreenRange)
{
    const QImage plain = corrected();
    // Range 2 of the product edition, centred at 120.
    edit("colorButton_4", "saturationSpinBox", -100);
    const QImage edited = corrected();
    // Hues 112 to 127 are the full-weight part of the default ramp 97/112/127/142 around 120. The
    // red span 350 to 10 lies wholly outside that ramp, so it serves as the control.
    const ClassChange green = change(plain, edited, 112, 127);
    const ClassChange red = change(plain, edited, 350, 10);
    // Without enough pixels the means would be 0 or rest on a few points, and the checks that red
    // stays would pass without proving anything.
    ASSERT_GT(green.count, 50);
    ASSERT_GT(red.count, 50);
    EXPECT_LT(green.saturationAfter, 0.25 * green.saturationBefore) << "green loses its colour";
    EXPECT_NEAR(red.saturationAfter, red.saturationBefore, 0.01) << "red stays";
    EXPECT_NEAR(red.meanShift, 0, 1);
}

TEST_F(SelectiveColorEngine, HueShiftOfTheRedRange)
{
    const QImage plain = corrected();
    edit("colorButton_1", "hueSpinBox", 30);
    const QImage edited = corrected();
    // Narrower than the full part 352 to 7 of the default red ramp, so these pixels get the whole
    // shift of 30. Blue at 210 to 250 is far from the ramp's outer ends 337 and 22.
    const ClassChange red = change(plain, edited, 355, 5);
    const ClassChange blue = change(plain, edited, 210, 250);
    ASSERT_GT(red.count, 50);
    ASSERT_GT(blue.count, 50);
    EXPECT_NEAR(red.meanShift, 30, 6) << "red turns towards orange";
    EXPECT_NEAR(blue.meanShift, 0, 1) << "blue stays";
    EXPECT_NEAR(blue.saturationAfter, blue.saturationBefore, 0.01);
}

TEST_F(SelectiveColorEngine, GroupOffReachesTheEngineSwitchedOff)
{
    const QImage plain = corrected();
    edit("colorButton_4", "saturationSpinBox", -100);
    // Only the group goes off; the colour switch and the edited record must come through
    // fillParams unchanged, so the engine alone decides to ignore them.
    m_panel->findChild<QRadioButton*>(QStringLiteral("selectiveRadioButton"))->setChecked(false);
    PanelsTest::Stack stack;
    m_panel->fillParams(&stack.stack);
    EXPECT_FALSE(stack.p().bGroupSelectiveColor);
    EXPECT_TRUE(stack.p().bSelectiveColor);
    EXPECT_EQ(stack.p().selectiveColor[2].S, -100) << "the records are written all the same";
    // A limit of 0 asks for every channel of every pixel to match the picture taken before the
    // edit.
    EXPECT_LE(largestDifference(corrected(), plain), 0) << "and change nothing";
}

} // namespace
