/*
 * Drives the AI panel in both directions: readParams puts a parameter stack into the controls, and
 * fillParams writes the controls into a stack. The tests compare the two ends, often filling a
 * second stack so that a value found there must have come from the panel. Where the moment of a
 * change matters, recordFills listens to the changed signal and performs a fill at each
 * announcement, as a receiver of the signal would. The fixture gives each test the same
 * application identity and empty settings.
 */
#include "AIWidget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "Environment.h"

#include "PanelTestSupport.h"
#include "ParamsRecords.h"
#include "PanelsTestHelpers.h"
#include "SliderWrapper.h"
#include "SpinBoxWrapper.h"

using PanelsTest::child;
using PanelsTest::Stack;

namespace {

class AIWidgetTest : public ::testing::Test {
protected:
    // The default QSettings is located by the application's organization and name, so it is
    // cleared only after initApp has been given them. Without the clearing, values stored during
    // one test could reach the panel of the next.
    void SetUp() override
    {
        Environment::initApp(QStringLiteral("Orbeline"), QStringLiteral("Panels Test"), QStringLiteral("1"));
        Environment::setProductId("Lumvane Photo");
        QSettings().clear();
    }

    // Each announcement gets its own stack made from base and then filled, so fills shows what the
    // panel would write at that very moment rather than at the end of the test. The lambda keeps
    // references to panel and base; base must therefore stay alive as long as the panel can still
    // emit changed.
    void recordFills(AIWidget& panel, const QVXMParams& base)
    {
        QObject::connect(&panel, &AIWidget::changed, [this, &panel, &base](bool moving) {
            auto filled = std::make_shared<QVXMParams>(&base);
            panel.fillParams(filled.get());
            fills.push_back({ filled, moving });
        });
    }

    // One recorded announcement. The shared pointer lets the vector move or copy its entries as it
    // grows without touching the stack itself; p() looks at layer 0 only.
    struct Fill {
        std::shared_ptr<QVXMParams> stack;
        bool moving;
        const VXMParams& p() const { return stack->params[0]; }
    };
    std::vector<Fill> fills;
};

// setChecked emits toggled when the state changes but not clicked, so this stands for a change of
// state and not for a press by the user.
void check(AIWidget& panel, const char* name, bool on)
{
    child<QAbstractButton>(&panel, name)->setChecked(on);
}

// Every switch the panel may clear on, every group off.
VXMParams allSwitchesOn(int version)
{
    Stack s;
    VXMParams p = s.p();
    // The format matters for the skin-tone group: in the cases below, format 6 with that group off
    // has its switches cleared and the group raised, while format 5 leaves both as they were.
    p.iPCVersion = version;
    p.bGroupTone = p.bGroupColor = p.bGroupSkintone = false;
    p.exposureOn = p.contrastOn = p.skinDepthOn = p.lightDiffusionOn = true;
    p.bFinishPositiveContrast = p.bHighlightPreservation = p.bLocalContrast = true;
    p.TCCOn = p.DCFOn = p.tintOn = p.bBuiltinOutLutVibrancy = p.bBuiltinInLutSky = p.bBuiltinInLutFoliage = true;
    p.skinToneCorrectionOn = true;
    return p;
}

// A switch stored as on inside a group that is off has no effect. When the panel raises the group
// for its own control, such leftovers would suddenly take effect, so the fill has to clear them
// first. Each case starts with every switch on and states which groups are cleared and which are
// on afterwards.
TEST_F(AIWidgetTest, SwitchingAControlOnClearsItsGroupsOtherSwitches)
{
    struct Case {
        const char* name;
        const char* control; // check box switched on in the panel, or none
        int version;
        bool groupTone, groupColor, groupSkintone; // before the fill
        // after the fill
        bool toneCleared, colourCleared, skintoneCleared;
        bool groupToneAfter, groupColorAfter, groupSkintoneAfter;
    };
    // Read the first row as: exposure is checked, format 6, tone and colour off, skin-tone on. The
    // tone switches are cleared and the tone group is raised, while colour stays off with its
    // switches untouched, since no colour control was used. In the second row the tone group was
    // already on, so nothing is cleared.
    const Case cases[] = {
        { "exposure on, tone group off", "exposureCheckBox", 6, false, false, true, true, false, false, true, false,
          true },
        { "depth on, tone group on", "depthCheckBox", 6, true, false, true, false, false, false, true, false, true },
        { "light diffusion on, tone group off", "lightDiffusionCheckBox", 6, false, true, true, true, false, false,
          true, true, true },
        { "vibrancy on, colour group off", "vibrancyCheckBox", 6, true, false, true, false, true, false, true, true,
          true },
        { "vibrancy on, colour group on", "vibrancyCheckBox", 6, false, true, true, false, false, false, false, true,
          true },
        { "nothing on, format 6, skin-tone group off", nullptr, 6, true, true, false, false, false, true, true, true,
          true },
        { "depth on, format 5, skin-tone group off", "depthCheckBox", 5, true, true, false, false, false, false, true,
          true, false },
        { "nothing on, all groups off", nullptr, 5, false, false, false, false, false, false, false, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AIWidget panel(nullptr);
        // All four boxes are set explicitly, so a case does not depend on the state a new panel
        // starts with; with a null control they all end up off.
        for (const char* box : { "exposureCheckBox", "depthCheckBox", "lightDiffusionCheckBox", "vibrancyCheckBox" })
            check(panel, box, c.control && qstrcmp(box, c.control) == 0);
        Stack s;
        s.p() = allSwitchesOn(c.version);
        s.p().bGroupTone = c.groupTone;
        s.p().bGroupColor = c.groupColor;
        s.p().bGroupSkintone = c.groupSkintone;
        panel.fillParams(&s.stack);
        const VXMParams& p = s.p();

        // The switches the panel writes itself follow its check boxes.
        EXPECT_EQ(p.exposureOn, c.control && qstrcmp(c.control, "exposureCheckBox") == 0);
        EXPECT_EQ(p.contrastOn, c.control && qstrcmp(c.control, "depthCheckBox") == 0);
        EXPECT_EQ(p.lightDiffusionOn, c.control && qstrcmp(c.control, "lightDiffusionCheckBox") == 0);
        EXPECT_EQ(p.bBuiltinOutLutVibrancy, c.control && qstrcmp(c.control, "vibrancyCheckBox") == 0);
        // The others are cleared with their group.
        EXPECT_EQ(p.bLocalContrast, !c.toneCleared);
        EXPECT_EQ(p.bHighlightPreservation, !c.toneCleared);
        EXPECT_EQ(p.bFinishPositiveContrast, !c.toneCleared);
        // bBuiltinOutLutVibrancy is left out of this list because the panel writes it from its own
        // check box, whether or not the group is cleared.
        for (bool on : { p.TCCOn, p.DCFOn, p.tintOn, p.bBuiltinInLutSky, p.bBuiltinInLutFoliage })
            EXPECT_EQ(on, !c.colourCleared);
        EXPECT_EQ(p.skinToneCorrectionOn, !c.skintoneCleared);
        // Skin depth falls with either group. In the first case the skin-tone group is on and
        // keeps skinToneCorrectionOn, yet skinDepthOn is cleared along with the tone switches.
        EXPECT_EQ(p.skinDepthOn, !c.skintoneCleared && !c.toneCleared);
        EXPECT_EQ(p.bGroupTone, c.groupToneAfter);
        EXPECT_EQ(p.bGroupColor, c.groupColorAfter);
        EXPECT_EQ(p.bGroupSkintone, c.groupSkintoneAfter);

        // A second fill of the same stack, groups now raised, clears nothing more.
        const VXMParams once = p;
        // p refers into the stack that is filled again here, so the comparison needs the separate
        // copy made just before.
        panel.fillParams(&s.stack);
        EXPECT_TRUE(ParamsRecords::changedMembers(once, s.p()).isEmpty());
    }
}

// The group decides over the switch: with tone and colour off, switches stored as on must show
// unchecked, and the next fill then stores them as off.
TEST_F(AIWidgetTest, SwitchesOfAGroupThatIsOffReadAsOff)
{
    AIWidget panel(nullptr);
    Stack s;
    s.p().bGroupTone = false;
    s.p().bGroupColor = false;
    s.p().exposureOn = s.p().contrastOn = s.p().lightDiffusionOn = s.p().bBuiltinOutLutVibrancy = true;
    panel.readParams(&s.stack);
    for (const char* box : { "exposureCheckBox", "depthCheckBox", "lightDiffusionCheckBox", "vibrancyCheckBox" })
        EXPECT_FALSE(child<QAbstractButton>(&panel, box)->isChecked()) << box;
    panel.fillParams(&s.stack);
    EXPECT_FALSE(s.p().exposureOn);
    EXPECT_FALSE(s.p().bBuiltinOutLutVibrancy);

    // The fill above cleared exposureOn, so the switch has to be set again together with its group
    // before the box can show checked.
    s.p().bGroupTone = true;
    s.p().exposureOn = true;
    panel.readParams(&s.stack);
    EXPECT_TRUE(child<QAbstractButton>(&panel, "exposureCheckBox")->isChecked());
}

// The governor has two sources. A value read from a stack is remembered and written back as it
// was, here 120 beside level 1; a click on a level replaces it with that level's own value.
TEST_F(AIWidgetTest, GovernorComesFromTheStackAndFromTheLevels)
{
    AIWidget panel(nullptr);
    Stack s;
    s.p().bGroupTone = true;
    s.p().exposureOn = true;
    s.p().ASSOn = true;
    s.p().aggressive = 1;
    s.p().governor = 120;
    panel.readParams(&s.stack);
    EXPECT_TRUE(child<QAbstractButton>(&panel, "medButton")->isChecked());
    recordFills(panel, s.stack);

    // This stack never received the 120, so finding it after the fill shows that the panel carried
    // it over.
    Stack out;
    panel.fillParams(&out.stack);
    EXPECT_EQ(out.p().governor, 120);
    EXPECT_EQ(out.p().aggressive, 1);

    child<QAbstractButton>(&panel, "lowButton")->click();
    // One click gives exactly one announcement, and by then level and governor have changed
    // together, from 1 and 120 to 0 and 50.
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].p().aggressive, 0);
    EXPECT_EQ(fills[0].p().governor, 50);
    EXPECT_TRUE(fills[0].p().ASSOn);
    EXPECT_FALSE(child<QAbstractButton>(&panel, "medButton")->isChecked());

    // Without a level the automatic strength is off and the rest stays.
    panel.doDisableBASS();
    Stack none;
    // These values differ from the 0 and 50 of the level clicked last, so a panel that still wrote
    // its level would show up here.
    none.p().aggressive = 2;
    none.p().governor = 77;
    none.p().ASSOn = true;
    panel.fillParams(&none.stack);
    EXPECT_FALSE(none.p().ASSOn);
    EXPECT_EQ(none.p().aggressive, 2);
    EXPECT_EQ(none.p().governor, 77);
}

// Choosing a strength by hand ends the automatic one, but at different moments: for the slider
// before the first fill that follows the press, for the spin box only when the typing is confirmed
// with Return.
TEST_F(AIWidgetTest, PressOnTheSliderAndTypedStrengthBothEndTheAutomaticStrength)
{
    AIWidget panel(nullptr);
    Stack s;
    s.p().bGroupTone = true;
    s.p().exposureOn = true;
    s.p().ASSOn = true;
    s.p().aggressive = 2;
    s.p().iStrength = 40;
    panel.readParams(&s.stack);
    recordFills(panel, s.stack);
    panel.show();
    auto* slider = child<SliderWrapper>(&panel, "exposureToneSlider");
    auto* spin = child<SpinBoxWrapper>(&panel, "exposureSpinBox");

    const QPoint at(slider->width() / 4, slider->height() / 2);
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, at);
    // The press alone announces nothing yet; the fill comes once the event loop has run, which
    // processEvents brings about before the button is released.
    EXPECT_TRUE(fills.empty());
    QApplication::processEvents();
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_FALSE(fills.empty());
    // The first record is checked and not the last, because a first fill that still carried ASSOn
    // would be a wrong announcement even if a later one corrected it.
    EXPECT_FALSE(fills.front().p().ASSOn) << "the levels were unchecked before the fill";
    EXPECT_EQ(fills.front().p().iStrength, slider->value());

    // The slider part ended the automatic strength, so a level is switched on again for the typing
    // part; the records made by this click are then dropped.
    child<QAbstractButton>(&panel, "highButton")->click();
    fills.clear();
    spin->selectAll();
    // The keys arrive one by one, so the 9 may be announced before the 95. That is why the last
    // record is looked at.
    QTest::keyClicks(spin, QStringLiteral("95"));
    QApplication::processEvents();
    ASSERT_FALSE(fills.empty());
    EXPECT_TRUE(fills.back().p().ASSOn);
    EXPECT_EQ(fills.back().p().iStrength, 95);
    // Counting from here shows that Return adds exactly one fill, with the strength still at 95
    // and only the automatic strength gone.
    const size_t typed = fills.size();
    QTest::keyClick(spin, Qt::Key_Return);
    ASSERT_EQ(fills.size(), typed + 1) << "unchecking the level is announced";
    EXPECT_FALSE(fills.back().moving);
    EXPECT_FALSE(fills.back().p().ASSOn);
    EXPECT_EQ(fills.back().p().iStrength, 95);
}

// While the automatic strength is on, the strength found by the last correction wins over the
// stored one: the stack says 40, the detector 87, and 87 is shown even after the stack is read
// again.
TEST_F(AIWidgetTest, AutomaticStrengthFromTheLastCorrection)
{
    AIWidget panel(nullptr);
    auto* spin = child<SpinBoxWrapper>(&panel, "exposureSpinBox");
    Stack s;
    s.p().bGroupTone = true;
    s.p().exposureOn = true;
    s.p().ASSOn = true;
    s.p().iStrength = 40;
    // The empty braces zero the structure, so only the two members set below say anything about
    // the exposure.
    VXMDetector detector {};
    detector.bAutoExposureDone = true;
    detector.iAutoexposure = 87;
    panel.postApply(&s.stack, &detector);
    EXPECT_EQ(spin->value(), 87);
    panel.readParams(&s.stack);
    EXPECT_EQ(spin->value(), 87);

    panel.postApply(&s.stack, nullptr);
    panel.readParams(&s.stack);
    EXPECT_EQ(spin->value(), 87) << "no detector: the remembered strength stays";

    // iAutoexposure still holds 87, so it is this flag alone that makes the panel forget the
    // remembered strength and return to the stack's 40.
    detector.bAutoExposureDone = false;
    panel.postApply(&s.stack, &detector);
    panel.readParams(&s.stack);
    EXPECT_EQ(spin->value(), 40);
    Stack out;
    panel.fillParams(&out.stack);
    EXPECT_EQ(out.p().iStrength, 40);
}

TEST_F(AIWidgetTest, FormAndDefaults)
{
    AIWidget panel(nullptr);
    EXPECT_EQ(panel.width(), 350);
    EXPECT_TRUE(child<QWidget>(&panel, "dynamicCheckBox")->isHidden());
    EXPECT_TRUE(child<QWidget>(&panel, "labelDynamic")->isHidden());
    // On a new panel these controls are disabled, because the check boxes they depend on are still
    // off; the click further down enables the vibrancy slider.
    for (const char* name : { "exposureToneSlider", "exposureSpinBox", "exposureGroup", "depthGroup", "vibrancySlider",
                              "lightDiffusionSpin" })
        EXPECT_FALSE(child<QWidget>(&panel, name)->isEnabled()) << name;
    panel.show();

    // A click on a label switches its check box on.
    PanelTest::click(child<QWidget>(&panel, "label_5"));
    EXPECT_TRUE(child<QAbstractButton>(&panel, "vibrancyCheckBox")->isChecked());
    EXPECT_TRUE(child<QWidget>(&panel, "vibrancySlider")->isEnabled());

    // Light diffusion has no default to return to.
    check(panel, "lightDiffusionCheckBox", true);
    auto* diffusion = child<SliderWrapper>(&panel, "lightDiffusionSlider");
    diffusion->setValue(30);
    PanelTest::sendMouse(diffusion, QEvent::MouseButtonDblClick);
    EXPECT_EQ(diffusion->value(), 30);
    auto* vibrancy = child<SliderWrapper>(&panel, "vibrancySlider");
    vibrancy->setValue(3);
    PanelTest::sendMouse(vibrancy, QEvent::MouseButtonDblClick);
    // The expected value comes from the defaults table and not from a literal, so this check
    // follows a changed default.
    EXPECT_EQ(vibrancy->value(), VXM::DEFAULT_PARAMS.iBuiltinOutLutVibrancy);

    // The catcher has to exist before the button's slot runs in order to receive the address. Only
    // the path is compared, so host and query are left open.
    PanelTest::UrlCatcher catcher;
    panel.helpButtonClicked();
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls.first().path(), QStringLiteral("/assets/redirect/v4-help-aigroup.html"));
}

} // namespace
