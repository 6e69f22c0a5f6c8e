/*
 * Checks how the details panel converts between a parameter record and its controls. A test fills
 * the record of a Stack, hands it to readParams, looks at the controls, and lets the helper
 * filled() write them into a second record through fillParams. What differs from that second
 * record's start shows which members the panel wrote and which it left alone. Other tests cover
 * postApply, which takes a detector result, and the stored open state of the panel.
 */
#include "DetailsWidget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <cstring>

#include <gtest/gtest.h>

#include "DefaultParams.h"
#include "Environment.h"
#include "PanelTestSupport.h"
#include "PanelsTestHelpers.h"
#include "SliderWrapper.h"
#include "SpinBoxWrapper.h"
#include "VisualComboBox.h"

using PanelsTest::child;
using PanelsTest::Stack;

namespace {

class DetailsWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Environment::initApp(QStringLiteral("Orbeline"), QStringLiteral("Panels Test"), QStringLiteral("1"));
        Environment::setProductId("Lumvane Photo");
        QSettings().clear();
    }

    // Copies start into a new stack and lets the panel write over it. A member the panel skips
    // keeps the value from start, so callers pick start values that differ from the shown ones
    // when they need to tell the two apart.
    VXMParams filled(const VXMParams& start)
    {
        Stack s;
        s.p() = start;
        panel.fillParams(&s.stack);
        return s.p();
    }

    // As a fixture member it is constructed before SetUp runs, and each test gets a new one.
    DetailsWidget panel;
};

// The amount is held as a fraction and shown in whole percent: 0.555 is about 55.5 and shows as
// 56. Writing goes from the control, so 56 / 100 gives 0.56 and not the 0.555 that was read. The
// radius is shown with one decimal, 2.26 as 2.3, and its slider counts tenths, hence 23.
TEST_F(DetailsWidgetTest, FractionsAreRoundedForShowingAndScaledForWriting)
{
    Stack s;
    s.p().sharpenOn = true;
    s.p().shrp_scal_1 = 0.555f;
    s.p().fSharpenRadius = 2.26f;
    panel.readParams(&s.stack);
    EXPECT_EQ(child<SpinBoxWrapper>(&panel, "sharpeningSpinBox")->value(), 56);
    EXPECT_EQ(child<SliderWrapper>(&panel, "sharpeningSlider")->value(), 56);
    EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>(&panel, "sharpeningRadiousSpinBox")->value(), 2.3);
    EXPECT_EQ(child<SliderWrapper>(&panel, "sharpeningRadiousSlider")->value(), 23);
    EXPECT_FLOAT_EQ(filled(s.p()).shrp_scal_1, 0.56f);

    // The radius slider drives the spin box; typing leaves the slider.
    auto* radiusSlider = child<SliderWrapper>(&panel, "sharpeningRadiousSlider");
    // The qualified call runs the setValue that comes with QSlider, whatever SliderWrapper
    // declares itself. 35 tenths become a radius of 3.5.
    radiusSlider->QSlider::setValue(35);
    EXPECT_FLOAT_EQ(filled(s.p()).fSharpenRadius, 3.5f);
    auto* radiusSpin = child<QDoubleSpinBox>(&panel, "sharpeningRadiousSpinBox");
    // The slider stays at 35 while 7.5 is written, so the spin box is the source of the stored
    // radius.
    radiusSpin->setValue(7.5);
    EXPECT_EQ(radiusSlider->value(), 35);
    EXPECT_FLOAT_EQ(filled(s.p()).fSharpenRadius, 7.5f);
    // Position 0 would mean a radius of 0.0, which the spin box raises to its lower bound.
    radiusSlider->QSlider::setValue(0);
    EXPECT_DOUBLE_EQ(radiusSpin->value(), 0.1) << "the spin box's minimum";
}

// Two separate rules meet here: a value whose switch is off is not written, and a preset outside 0
// to 4 leaves the picker without a selection, which is written as -1.
TEST_F(DetailsWidgetTest, SwitchedOffValuesAndAPickerWithoutSelection)
{
    struct Case {
        const char* name;
        bool noiseOn;
        int preset; // shown
        int32_t expected; // written, starting from 3
    };
    const Case cases[] = {
        { "noise off keeps the preset", false, 1, 3 },
        { "noise on writes the preset", true, 4, 4 },
        { "no selection writes -1", true, 9, -1 },
        { "negative, no selection", true, -2, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stack s;
        s.p().noiseRemovalOn = c.noiseOn;
        s.p().presetNumber = c.preset;
        s.p().sharpenOn = false;
        // Shown with sharpening off, so this 1.5 must not replace the 0.25 of the start record.
        s.p().shrp_scal_1 = 1.5f;
        // These four are expected back unchanged in each case, with sharpening off and noise
        // removal on or off. -7 and 99 also show that the panel does not clamp them on the way
        // through.
        s.p().noiseStrength = -7;
        s.p().noiseDetail = 3;
        s.p().fSharpenRadius = 4.5f;
        s.p().iSharpenThreshold = 99;
        panel.readParams(&s.stack);
        if (c.preset < 0 || c.preset > 4) {
            EXPECT_EQ(child<VisualComboBox>(&panel, "noiseComboBox")->currentIndex(), -1);
        }
        VXMParams start = VXM::DEFAULT_PARAMS;
        start.presetNumber = 3;
        start.shrp_scal_1 = 0.25f;
        const VXMParams p = filled(start);
        EXPECT_EQ(p.presetNumber, c.expected);
        EXPECT_FLOAT_EQ(p.shrp_scal_1, 0.25f) << "sharpening off keeps the amount";
        EXPECT_EQ(p.noiseStrength, -7);
        EXPECT_EQ(p.noiseDetail, 3);
        EXPECT_FLOAT_EQ(p.fSharpenRadius, 4.5f);
        EXPECT_EQ(p.iSharpenThreshold, 99);
    }
}

// Detection alone decides the label and whether the check box is enabled. The strength and detail
// controls need both detection and noise removal on. The check mark follows the record even when
// no noise was found.
TEST_F(DetailsWidgetTest, PostApplyReportsNoiseAndEnablesTheNoiseControls)
{
    struct Case {
        const char* name;
        bool detected;
        bool removalOn;
        const char* text;
        bool checkBoxEnabled;
        bool valuesEnabled;
    };
    const Case cases[] = {
        { "noise, removal off", true, false, "Noise has been detected.", true, false },
        { "noise, removal on", true, true, "Noise has been detected.", true, true },
        { "no noise, removal on", false, true, "No noise has been detected.", false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stack s;
        s.p().bGroupDetails = true;
        s.p().noiseRemovalOn = c.removalOn;
        panel.readParams(&s.stack);
        VXMDetector detector {};
        detector.bNoiseDetected = c.detected;
        // A full copy for a byte comparison, so a write by postApply to whichever member is
        // noticed.
        const VXMParams before = s.p();
        // Created after readParams, so only signals from postApply onwards are counted.
        QSignalSpy changed(&panel, &DetailsWidget::changed);
        panel.postApply(&s.stack, &detector);
        // Lets queued events run first, so that a delayed change signal would still be counted.
        QApplication::processEvents();
        EXPECT_EQ(changed.count(), 0);
        EXPECT_EQ(std::memcmp(&before, &s.p(), sizeof(VXMParams)), 0) << "the stack is not changed";
        EXPECT_EQ(child<QLabel>(&panel, "noiseDetectedLabel")->text(), QLatin1String(c.text));
        auto* box = child<QCheckBox>(&panel, "noiseCheckBox");
        EXPECT_EQ(box->isEnabled(), c.checkBoxEnabled);
        EXPECT_EQ(box->isChecked(), c.removalOn);
        for (const char* name : { "strengthSlider2", "strengthSpinBox", "detailsSlider", "detailsSpinBox" })
            EXPECT_EQ(child<QWidget>(&panel, name)->isEnabled(), c.valuesEnabled) << name;
        // The preset picker stays usable without noise, unlike the sliders and spin boxes.
        if (!c.detected) {
            EXPECT_TRUE(child<QWidget>(&panel, "noiseComboBox")->isEnabled());
        }
    }
    // Without a detector nothing changes.
    panel.postApply(nullptr, nullptr);
    EXPECT_EQ(child<QLabel>(&panel, "noiseDetectedLabel")->text(), QLatin1String("No noise has been detected."));

    // The disabled check box still switches noise removal on through its
    // enabler group.
    Stack s;
    // Both switches start off in the record that filled() also starts from, so the two true values
    // at the end can only come from the click.
    s.p().bGroupDetails = false;
    s.p().noiseRemovalOn = false;
    panel.readParams(&s.stack);
    VXMDetector none {};
    panel.postApply(&s.stack, &none);
    auto* box = child<QCheckBox>(&panel, "noiseCheckBox");
    ASSERT_FALSE(box->isEnabled());
    PanelTest::click(box, PanelTest::checkBoxCenter(box));
    const VXMParams p = filled(s.p());
    EXPECT_TRUE(p.bGroupDetails);
    EXPECT_TRUE(p.noiseRemovalOn);
}

TEST_F(DetailsWidgetTest, DoubleClickOnTheSharpeningSliderRestoresTheEngineDefault)
{
    Stack s;
    s.p().bGroupDetails = true;
    s.p().sharpenOn = true;
    s.p().shrp_scal_1 = 1.8f;
    panel.readParams(&s.stack);
    panel.show();
    auto* slider = child<SliderWrapper>(&panel, "sharpeningSlider");
    ASSERT_EQ(slider->value(), 180);
    QTest::mouseDClick(slider, Qt::LeftButton);
    // The cast to int cuts off the fraction, so adding 0.5 first rounds a positive value to the
    // nearest whole percent.
    const int expected = int(double(VXM::DEFAULT_PARAMS.shrp_scal_1) * 100.0 + 0.5);
    EXPECT_EQ(slider->value(), expected);
    EXPECT_EQ(child<SpinBoxWrapper>(&panel, "sharpeningSpinBox")->value(), expected);
}

TEST_F(DetailsWidgetTest, KeyboardToggleOpensAFreshPanelAndStoresIt)
{
    auto* middle = child<QWidget>(&panel, "groupBoxMiddle");
    EXPECT_FALSE(child<QAbstractButton>(&panel, "showButton")->isChecked());
    // isHidden tells whether the widget itself is hidden, so it works although the panel is never
    // shown; isVisible would be false throughout.
    EXPECT_TRUE(middle->isHidden());
    panel.pressOnKeyboard();
    EXPECT_FALSE(middle->isHidden());
    EXPECT_TRUE(QSettings().value(QStringLiteral("ShowDetailsTool")).toBool());
    EXPECT_TRUE(child<QWidget>(&panel, "helpButton")->isHidden());
    EXPECT_TRUE(child<QWidget>(&panel, "resetParamsButton")->isHidden());
}

} // namespace
