/*
 * Checks how the face panel and a parameter stack exchange values. A test edits a Stack, passes it
 * to readParams so that the controls show it, works the controls, and then collects the outcome
 * through filled, which runs fillParams on a second stack that holds chosen start values. The
 * fixture sets the product id and empties the settings before a test builds its own panel, so
 * nothing stored by one test reaches the next.
 */
#include "FaceWidget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QSettings>
#include <QSignalSpy>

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

class FaceWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Environment::initApp(QStringLiteral("Orbeline"), QStringLiteral("Panels Test"), QStringLiteral("1"));
        Environment::setProductId("Lumvane Photo");
        QSettings().clear();
    }
};

// Fills a private stack seeded with start, so a field that comes back different was written by the
// panel.
VXMParams filled(FaceWidget& panel, const VXMParams& start)
{
    Stack s;
    s.p() = start;
    panel.fillParams(&s.stack);
    return s.p();
}

TEST_F(FaceWidgetTest, SwitchesDecideWhichValuesAreWritten)
{
    FaceWidget panel;
    Stack s;
    s.p().bGroupFace = true;
    s.p().fbLipSharpOn = false;
    s.p().iLipSharpen = 80;
    s.p().fbLipSharpType = 2;
    s.p().fbTeethOn = true;
    s.p().iTeeth = 40;
    panel.readParams(&s.stack);

    VXMParams start = VXM::DEFAULT_PARAMS;
    // Both values differ from those shown to the panel, 5 against 80 and type 0 against 2, so
    // writing a row that is switched off would be noticed.
    start.iLipSharpen = 5;
    start.fbLipSharpType = 0;
    VXMParams p = filled(panel, start);
    EXPECT_FALSE(p.fbLipSharpOn);
    EXPECT_EQ(p.iLipSharpen, 5) << "lip sharpening off keeps the stack's values";
    EXPECT_EQ(p.fbLipSharpType, 0);

    // Whitening off and on again writes the spin box's value.
    auto* whitening = child<QCheckBox>(&panel, "whiteningCheckBox");
    child<SpinBoxWrapper>(&panel, "whiteningSpinBox")->setValue(63);
    whitening->setChecked(false);
    p = filled(panel, start);
    EXPECT_FALSE(p.fbTeethOn);
    EXPECT_EQ(p.iTeeth, start.iTeeth);
    whitening->setChecked(true);
    p = filled(panel, start);
    EXPECT_TRUE(p.fbTeethOn);
    EXPECT_EQ(p.iTeeth, 63);

    // A lip type outside the picker's range leaves it without a selection,
    // and a fill then writes -1 rather than the stack's old value.
    s.p().fbLipSharpOn = true;
    // The picker has three items, indexes 0 to 2, so 3 is the first value past its end.
    for (int32_t type : { 3, -1, 100 }) {
        s.p().fbLipSharpType = type;
        panel.readParams(&s.stack);
        EXPECT_EQ(child<VisualComboBox>(&panel, "sharpeningTypeComboBox")->currentIndex(), -1);
        EXPECT_EQ(filled(panel, start).fbLipSharpType, -1) << type;
    }
}

TEST_F(FaceWidgetTest, AClickOnADisabledSliderSwitchesTheGroupAndRowOn)
{
    FaceWidget panel;
    panel.pressOnKeyboard();
    panel.show();
    Stack s;
    s.p().bGroupFace = false;
    s.p().fbTeethOn = false;
    // Reading both switches as off is what leaves the slider disabled for the click below.
    panel.readParams(&s.stack);
    auto* slider = child<SliderWrapper>(&panel, "whiteningSlider");
    ASSERT_FALSE(slider->isEnabled());
    PanelTest::click(slider);
    EXPECT_TRUE(child<QAbstractButton>(&panel, "faceRadioButton")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(&panel, "whiteningCheckBox")->isChecked());
    const VXMParams p = filled(panel, s.p());
    EXPECT_TRUE(p.bGroupFace);
    EXPECT_TRUE(p.fbTeethOn);
    EXPECT_FALSE(p.fbFaceSlimOn);
}

TEST_F(FaceWidgetTest, ResetKeepsTheGroupSwitchAndAnnouncesTheDefaults)
{
    for (bool groupOn : { false, true }) {
        SCOPED_TRACE(groupOn);
        FaceWidget panel;
        Stack s;
        s.p().bGroupFace = groupOn;
        // The opposite of the default, so the check after the reset cannot pass unless the reset
        // changed the switch.
        s.p().fbFaceSlimOn = !VXM::DEFAULT_PARAMS.fbFaceSlimOn;
        s.p().iFaceslim = 77;
        panel.readParams(&s.stack);
        QSignalSpy changed(&panel, &FaceWidget::changed);
        panel.on_resetParamsButton_clicked();
        ASSERT_EQ(changed.count(), 1);
        EXPECT_FALSE(changed.at(0).at(0).toBool());
        // s still holds the values from before the reset, so a default found in p came from the
        // panel.
        const VXMParams p = filled(panel, s.p());
        EXPECT_EQ(p.bGroupFace, groupOn);
        EXPECT_EQ(p.fbFaceSlimOn, VXM::DEFAULT_PARAMS.fbFaceSlimOn);
        EXPECT_EQ(p.fbLipSharpOn, VXM::DEFAULT_PARAMS.fbLipSharpOn);
        QApplication::processEvents();
    }
}

TEST_F(FaceWidgetTest, HeaderCaptionFollowsTheBuild)
{
    struct Case {
        const char* productId;
        const char* caption;
    };
    for (const Case& c : { Case { "Lumvane Photo", "Face" }, Case { "Vexmoor Deskline v3", "Flawra Face" } }) {
        // Set before the panel is built, because the caption is checked straight after
        // construction.
        Environment::setProductId(c.productId);
        FaceWidget panel;
        EXPECT_EQ(child<QAbstractButton>(&panel, "pushButton")->text(), QLatin1String(c.caption)) << c.productId;
        EXPECT_EQ(child<VisualComboBox>(&panel, "sharpeningTypeComboBox")->count(), 3);
        EXPECT_EQ(child<VisualComboBox>(&panel, "sharpeningTypeComboBox")->itemText(2), QLatin1String("Coarse"));
    }
}

} // namespace
