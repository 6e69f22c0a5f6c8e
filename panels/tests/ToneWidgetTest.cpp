/*
 * Drives ToneWidget the way a user and the host would and checks what reaches the parameter stack.
 * Most tests load a stack with readParams, act on a child widget found by its object name, then
 * copy the controls into a stack with fillParams and compare members. Reports through changed()
 * are either counted with a QSignalSpy or recorded as filled stacks, which shows what a listener
 * would have read at that moment. Some reports come at once and others from the event loop, so
 * where processEvents stands is part of what is tested. Product id and settings are shared by the
 * process and are set again before each test.
 */
#include "ToneWidget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <algorithm>

#include <gtest/gtest.h>

#include "PanelTestSupport.h"
#include "PanelsTestHelpers.h"
#include "SliderWrapper.h"
#include "SpinBoxWrapper.h"

using PanelsTest::child;
using PanelsTest::Stack;

namespace {

class ToneWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Environment::initApp(QStringLiteral("Orbeline"), QStringLiteral("Panels Test"), QStringLiteral("1"));
        // One test switches the product id and leaves its last value behind, so the id is set
        // again here for every test.
        Environment::setProductId("Lumvane Photo");
        // A QSettings without arguments finds its storage through the application-wide names, so
        // the clearing comes after initApp. A ShowToneTool value left by an earlier test would
        // otherwise decide whether the panel starts open.
        QSettings().clear();
    }

    // The stacks the panel's changed() signals lead to: each is the
    // given stack filled by the panel at the time of the signal.
    void recordFills(ToneWidget& panel, const QVXMParams& base)
    {
        // The lambda keeps references to panel and base, so both must live as long as signals can
        // arrive. Connect after the first readParams, as the tests do, to keep the loading out of
        // the record.
        QObject::connect(&panel, &ToneWidget::changed, [this, &panel, &base](bool moving) {
            // Starting from a copy of base means a member the panel does not write keeps its base
            // value, and base itself stays unchanged.
            auto filled = std::make_shared<QVXMParams>(&base);
            panel.fillParams(filled.get());
            fills.push_back({ filled, moving });
        });
    }

    // The stack is held by shared pointer, so a reference obtained from p() stays valid when the
    // vector grows and moves its entries.
    struct Fill {
        std::shared_ptr<QVXMParams> stack;
        bool moving;
        const VXMParams& p() const { return stack->params[0]; }
    };
    std::vector<Fill> fills;
};

// Exposure on with automatic strength at level Med and face-aware exposure.
Stack automaticExposure()
{
    Stack s;
    s.p().bGroupTone = true;
    s.p().exposureOn = true;
    s.p().ASSOn = true;
    s.p().aggressive = 1;
    s.p().bFAE = true;
    // The strength 40 and governor 120 differ from what the tests expect after an action, such as
    // 87 or 90 for the strength and 100 for the governor. A value that was merely left over
    // therefore cannot pass.
    s.p().iStrength = 40;
    s.p().governor = 120;
    return s;
}

TEST_F(ToneWidgetTest, ScaledAndCodedMembers)
{
    ToneWidget panel(nullptr, 5);
    auto* depthSpin = child<SpinBoxWrapper>(&panel, "depthSpinBox");
    auto* highDef = child<QAbstractButton>(&panel, "highDefButton");
    auto* highContrast = child<QAbstractButton>(&panel, "highContrastButton");

    Stack s;
    s.p().bGroupTone = true;
    s.p().contrastOn = true;
    s.p().fContrast = 0.555f;
    s.p().contrastMode = 1;
    panel.readParams(&s.stack);
    // The box shows hundredths: 0.555 becomes 55.5 and is shown as 56, so a conversion that cuts
    // off the fraction would give 55 and fail.
    EXPECT_EQ(depthSpin->value(), 56);
    EXPECT_TRUE(highDef->isChecked());
    // The box already holds 56. The fill then writes the shown hundredths, 0.56, and the finer
    // 0.555 of the stack is gone.
    depthSpin->setValue(56);
    panel.fillParams(&s.stack);
    EXPECT_EQ(s.p().fContrast, 0.56f);

    // This read has to follow the one with mode 1, because the check is that the button chosen
    // there survives a mode without a button.
    s.p().contrastMode = 2;
    panel.readParams(&s.stack);
    EXPECT_TRUE(highDef->isChecked()) << "an unknown mode leaves the buttons";
    EXPECT_FALSE(highContrast->isChecked());

    struct Bias {
        int value;
        const char* button;
    };
    // Values 2, 3 and 5 each have a button. For 4 the name is null, which makes the expected state
    // false for all three buttons.
    for (const Bias& bias : { Bias{ 2, "normalButton" }, Bias{ 3, "brightButton" }, Bias{ 5, "autoBiasButton" },
                              Bias{ 4, nullptr } }) {
        SCOPED_TRACE(bias.value);
        // A new panel for each value keeps a button checked in one case from being mistaken for
        // the result of the next.
        ToneWidget fresh(nullptr, 5);
        Stack b;
        b.p().skinDepthOn = true;
        b.p().skinDepthBias = bias.value;
        fresh.readParams(&b.stack);
        for (const char* name : { "normalButton", "brightButton", "autoBiasButton" })
            EXPECT_EQ(child<QAbstractButton>(&fresh, name)->isChecked(), bias.button && qstrcmp(bias.button, name) == 0)
                << name;
        // 9 is none of the tried values, so it tells a write from no write: after bias 3 the fill
        // leaves 3, after bias 4 the 9 stays.
        b.p().skinDepthBias = 9;
        fresh.fillParams(&b.stack);
        EXPECT_EQ(b.p().skinDepthBias, bias.button ? bias.value : 9) << "no button leaves the member";
    }
}

TEST_F(ToneWidgetTest, FormatSixNeitherShowsNorWritesTheSkinAndDepthBias)
{
    ToneWidget current(nullptr);
    ToneWidget older(nullptr, 5);
    for (const char* name : { "skinDepthCheckBox", "skinDepthLabel", "skinDepthSlider", "skinDepthSpinBox",
                              "skinDepthGroup" }) {
        // isHidden() reports an explicit hide. Neither panel is ever shown here, so isVisible()
        // would be false for both and could not tell them apart.
        EXPECT_TRUE(child<QWidget>(&current, name)->isHidden()) << name;
        EXPECT_FALSE(child<QWidget>(&older, name)->isHidden()) << name;
    }
    Stack shown;
    shown.p().skinDepthOn = true;
    shown.p().iSkinDepth = 77;
    shown.p().skinDepthBias = 3;
    current.readParams(&shown.stack);
    EXPECT_FALSE(child<QAbstractButton>(&current, "skinDepthCheckBox")->isChecked());
    Stack target;
    // Switch and amount are the opposite of, or differ from, what was read (off against on, 5
    // against 77), so any write by the panel would show.
    target.p().skinDepthOn = false;
    target.p().iSkinDepth = 5;
    current.fillParams(&target.stack);
    EXPECT_FALSE(target.p().skinDepthOn);
    EXPECT_EQ(target.p().iSkinDepth, 5);
}

TEST_F(ToneWidgetTest, PressOnTheExposureSliderSwitchesTheAutomaticStrengthOffBeforeTheFill)
{
    ToneWidget panel(nullptr);
    Stack s = automaticExposure();
    panel.readParams(&s.stack);
    recordFills(panel, s.stack);
    // The press position is computed from the slider's size, so the panel is shown first to have
    // its layout applied.
    panel.show();
    auto* slider = child<SliderWrapper>(&panel, "exposureToneSlider");
    ASSERT_TRUE(child<QAbstractButton>(&panel, "medButton")->isChecked());

    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, QPoint(slider->width() / 3, slider->height() / 2));
    EXPECT_TRUE(fills.empty()) << "changed() follows from the event loop";
    QApplication::processEvents();
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(slider->width() / 3, slider->height() / 2));
    QApplication::processEvents();

    ASSERT_FALSE(fills.empty());
    // The first recorded fill matters: if the level were unchecked only after the report, a
    // listener would still read automatic strength here, even if later fills were right.
    const VXMParams& p = fills.front().p();
    EXPECT_FALSE(p.ASSOn);
    EXPECT_FALSE(p.bFAE);
    EXPECT_EQ(p.iStrength, slider->value());
    // Guards the comparison above: a press that landed on the loaded strength of 40 would prove
    // nothing.
    EXPECT_NE(p.iStrength, 40);
    EXPECT_FALSE(fills.front().moving);
}

TEST_F(ToneWidgetTest, StrengthLevelSetsTheGovernorBeforeTheGroupReports)
{
    ToneWidget panel(nullptr);
    Stack s = automaticExposure();
    // Automatic strength starts off, so the click on the level is what has to turn it on.
    s.p().ASSOn = false;
    panel.readParams(&s.stack);
    recordFills(panel, s.stack);

    child<QAbstractButton>(&panel, "medButton")->click();
    // No events are processed before this check, so the report must come from within the click,
    // and only once. If the governor were set after it, this single fill would still carry the
    // loaded 120.
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].p().governor, 100);
    EXPECT_EQ(fills[0].p().aggressive, 1);
    EXPECT_TRUE(fills[0].p().ASSOn);
}

TEST_F(ToneWidgetTest, TypedStrengthEndsTheAutomaticStrengthInTheStackToo)
{
    ToneWidget panel(nullptr);
    Stack s = automaticExposure();
    panel.readParams(&s.stack);
    recordFills(panel, s.stack);
    panel.show();
    auto* spin = child<SpinBoxWrapper>(&panel, "exposureSpinBox");

    // Selecting the old text lets the typed digits replace 40 instead of being inserted into it.
    spin->selectAll();
    QTest::keyClicks(spin, QStringLiteral("90"));
    QApplication::processEvents();
    ASSERT_FALSE(fills.empty());
    EXPECT_TRUE(fills.back().p().ASSOn) << "while a level is still checked";
    EXPECT_EQ(fills.back().p().iStrength, 90);

    // Typing may have reported more than once, so the number so far is the base from which the one
    // extra report of Return is counted.
    const size_t typed = fills.size();
    QTest::keyClick(spin, Qt::Key_Return);
    // Return also repeats the spin box's value, which reports from the
    // event loop; the unchecking is reported at once, as not moving.
    ASSERT_EQ(fills.size(), typed + 1) << "unchecking the levels is announced once";
    EXPECT_FALSE(fills.back().moving);
    EXPECT_FALSE(fills.back().p().ASSOn);
    EXPECT_FALSE(fills.back().p().bFAE);
    EXPECT_EQ(fills.back().p().iStrength, 90);
    EXPECT_FALSE(child<QAbstractButton>(&panel, "medButton")->isChecked());

    QTest::keyClick(spin, Qt::Key_Return);
    QApplication::processEvents();
    // The count runs over the whole test. Reports of typed and repeated values carry moving as
    // true, so the only still one is the unchecking by the first Return; the second Return must
    // not add another.
    const auto stillOnes = std::count_if(fills.begin(), fills.end(), [](const Fill& f) { return !f.moving; });
    EXPECT_EQ(stillOnes, 1) << "nothing left to uncheck";
}

TEST_F(ToneWidgetTest, AutomaticStrengthFromTheLastCorrectionIsShown)
{
    ToneWidget panel(nullptr);
    auto* spin = child<SpinBoxWrapper>(&panel, "exposureSpinBox");
    Stack s = automaticExposure();
    // The braces zero the remaining members, so only the two set below tell the panel about a
    // finished correction.
    VXMDetector detector {};
    detector.bAutoExposureDone = true;
    detector.iAutoexposure = 87;
    QSignalSpy changed(&panel, &ToneWidget::changed);

    panel.postApply(&s.stack, &detector);
    EXPECT_EQ(spin->value(), 87);
    // The stack still holds 40 here. While ASSOn is set, the 87 kept from postApply takes
    // precedence; the next read, with ASSOn off, goes back to the stack.
    panel.readParams(&s.stack);
    EXPECT_EQ(spin->value(), 87) << "not the stored strength";
    s.p().ASSOn = false;
    panel.readParams(&s.stack);
    EXPECT_EQ(spin->value(), 40) << "only while the strength is automatic";

    s.p().ASSOn = true;
    // A null detector is allowed and drops the remembered 87, so the following automatic read
    // shows the stored 40 again.
    panel.postApply(&s.stack, nullptr);
    panel.readParams(&s.stack);
    EXPECT_EQ(spin->value(), 40);
    EXPECT_EQ(s.p().iStrength, 40) << "postApply leaves the stack";
    // Reports can be delivered late, so the event loop runs before the count; without that, a
    // pending changed() would be missed.
    QApplication::processEvents();
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(ToneWidgetTest, AutoExposureWarningOnlyOutsideTheProductBuild)
{
    for (const char* id : { "Lumvane Photo", "Vexmoor Deskline v3" }) {
        SCOPED_TRACE(id);
        // The id has to be in place before the panel is built, since texts and hidden controls are
        // compared with the same isLumvane() answer as the warning.
        Environment::setProductId(id);
        const bool product = Environment::isLumvane();
        ToneWidget panel(nullptr);
        auto* warning = child<QLabel>(&panel, "autoExposureWarningLabel");
        EXPECT_EQ(warning->text(), QStringLiteral("Auto Exposure Disabled"));
        Stack s = automaticExposure();
        s.p().ASSOn = false;
        panel.readParams(&s.stack);
        // With automatic strength off the warning shows in the non-product case only; with it on,
        // further down, it is hidden in both.
        EXPECT_EQ(warning->isHidden(), product);
        EXPECT_FALSE(child<QAbstractButton>(&panel, "FAEOn")->isChecked()) << "face-aware shows neither state";
        EXPECT_FALSE(child<QAbstractButton>(&panel, "FAEOff")->isChecked());
        s.p().ASSOn = true;
        panel.readParams(&s.stack);
        EXPECT_TRUE(warning->isHidden());

        EXPECT_EQ(child<QAbstractButton>(&panel, "highContrastButton")->text(),
                  product ? QStringLiteral("Contrast") : QStringLiteral("High Contr"));
        EXPECT_EQ(child<QWidget>(&panel, "whitePointSlider")->isHidden(), !product);
        EXPECT_EQ(child<QWidget>(&panel, "blackPointCheckBox")->isHidden(), !product);
    }
}

TEST_F(ToneWidgetTest, DeveloperControlsPassTheirValuesThroughWhileHidden)
{
    ToneWidget panel(nullptr);
    const char* developer[] = { "minSlider", "maxSpinBox", "blackEnhanceSpin", "positiveContrastCheckBox",
                                "hiSlider", "DynRangeModeSpinBox", "contrastLabel" };
    for (const char* name : developer)
        EXPECT_TRUE(child<QWidget>(&panel, name)->isHidden()) << name;

    Stack s = automaticExposure();
    // 111 is not a governor that the Med (100) or High (150) level sets, so finding it again
    // proves it passed through the hidden control and was not derived from the checked level.
    s.p().governor = 111;
    s.p().MinStrength = 22;
    s.p().iBlackEnhance = 9;
    s.p().bFinishPositiveContrast = true;
    s.p().iFinishPositiveContrast = 130;
    s.p().bHighlightPreservation = true;
    s.p().iHighlightPreservation = 66;
    s.p().iDynamicRangeMode = 2;
    panel.readParams(&s.stack);
    Stack out;
    panel.fillParams(&out.stack);
    EXPECT_EQ(out.p().governor, 111);
    EXPECT_EQ(out.p().MinStrength, 22);
    EXPECT_EQ(out.p().iBlackEnhance, 9);
    EXPECT_TRUE(out.p().bFinishPositiveContrast);
    EXPECT_EQ(out.p().iFinishPositiveContrast, 130);
    EXPECT_TRUE(out.p().bHighlightPreservation);
    EXPECT_EQ(out.p().iHighlightPreservation, 66);
    EXPECT_EQ(out.p().iDynamicRangeMode, 2);

    // The hidden governor control follows the level: the click replaces the 111 that was read with
    // 150.
    child<QAbstractButton>(&panel, "highButton")->click();
    panel.fillParams(&out.stack);
    EXPECT_EQ(out.p().governor, 150) << "a strength level picks its governor";

    panel.enableDevParams(true);
    for (const char* name : developer)
        EXPECT_FALSE(child<QWidget>(&panel, name)->isHidden()) << name;
}

TEST_F(ToneWidgetTest, ResetShowsTheDefaultsAndKeepsTheGroupSwitch)
{
    for (const bool groupOn : { true, false }) {
        SCOPED_TRACE(groupOn ? "group on" : "group off");
        ToneWidget panel(nullptr);
        Stack s = automaticExposure();
        s.p().bGroupTone = groupOn;
        s.p().iStrength = 12;
        s.p().iLightDiffusion = 99;
        panel.readParams(&s.stack);
        // The spy starts after readParams, so only reports caused by the reset are counted.
        QSignalSpy changed(&panel, &ToneWidget::changed);

        panel.on_resetParamsButton_clicked();

        EXPECT_EQ(child<QAbstractButton>(&panel, "toneRadioButton")->isChecked(), groupOn);
        ASSERT_GE(changed.count(), 1);
        // The reset may report several times, but the last report must not be marked as moving.
        EXPECT_FALSE(changed.last().at(0).toBool());
        Stack out;
        out.p().iStrength = -1;
        panel.fillParams(&out.stack);
        // A newly built stack supplies the expected values, so the test follows the defaults when
        // they change.
        Stack defaults;
        EXPECT_EQ(out.p().iLightDiffusion, defaults.p().iLightDiffusion);
        EXPECT_EQ(out.p().exposureOn, defaults.p().exposureOn);
        EXPECT_EQ(out.p().bGroupTone, groupOn);
    }
}

TEST_F(ToneWidgetTest, ClickOnAGreyedOutControlSwitchesItsGroupOn)
{
    ToneWidget panel(nullptr);
    Stack s;
    s.p().bGroupTone = false;
    s.p().contrastOn = false;
    panel.readParams(&s.stack);
    panel.show();
    auto* slider = child<SliderWrapper>(&panel, "depthSlider");
    // Qt does not run a disabled widget's own mouse handling, so this makes sure the click below
    // cannot succeed through the slider itself.
    ASSERT_FALSE(slider->isEnabled());
    QSignalSpy changed(&panel, &ToneWidget::changed);

    PanelTest::click(slider, QPoint(slider->width() / 2, slider->height() / 2));
    QApplication::processEvents();

    EXPECT_TRUE(child<QAbstractButton>(&panel, "toneRadioButton")->isChecked());
    EXPECT_TRUE(child<QAbstractButton>(&panel, "depthCheckBox")->isChecked());
    EXPECT_TRUE(slider->isEnabled());
    EXPECT_GE(changed.count(), 1);
    Stack out;
    panel.fillParams(&out.stack);
    // One click has to switch on both levels, the whole tone group and the contrast section the
    // slider belongs to.
    EXPECT_TRUE(out.p().bGroupTone);
    EXPECT_TRUE(out.p().contrastOn);
    // The division is done in double and then narrowed, because the comparison is exact and a
    // division in float could differ in the last bit.
    EXPECT_EQ(out.p().fContrast, float(slider->value() / 100.0));
}

TEST_F(ToneWidgetTest, OpenStateFollowsTheSettingsKey)
{
    {
        // The inner scope destroys this panel before the next one is built, so the open state can
        // only travel through QSettings.
        ToneWidget panel(nullptr);
        auto* show = child<QToolButton>(&panel, "showButton");
        EXPECT_FALSE(show->isChecked()) << "closed on a fresh installation";
        EXPECT_EQ(show->arrowType(), Qt::RightArrow);
        EXPECT_TRUE(child<QWidget>(&panel, "groupBox")->isHidden());
        show->click();
        EXPECT_TRUE(QSettings().value(QStringLiteral("ShowToneTool")).toBool());
        EXPECT_FALSE(child<QWidget>(&panel, "groupBox")->isHidden());
    }
    ToneWidget panel(nullptr);
    auto* show = child<QToolButton>(&panel, "showButton");
    EXPECT_TRUE(show->isChecked());
    EXPECT_EQ(show->arrowType(), Qt::DownArrow);
    // The key press acts as a toggle: the panel came up open from the stored setting, so it closes
    // and stores false.
    panel.pressOnKeyboard();
    EXPECT_FALSE(show->isChecked());
    EXPECT_EQ(show->arrowType(), Qt::RightArrow);
    EXPECT_FALSE(QSettings().value(QStringLiteral("ShowToneTool")).toBool());
}

TEST_F(ToneWidgetTest, HelpOpensTheToneGroupsPageThroughTheOverrides)
{
    ToneWidget panel(nullptr);
    EXPECT_TRUE(child<QWidget>(&panel, "helpButton")->isHidden());
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/Style/Images/info.svg"))) << "the help button's icon";
    EXPECT_TRUE(child<QWidget>(&panel, "resetParamsButton")->isHidden());
    // The catcher has to exist before the help call, so that the address is recorded in its list.
    PanelTest::UrlCatcher catcher;
    panel.helpButtonClicked();
    ASSERT_EQ(catcher.urls.size(), 1);
    const QUrl page = catcher.urls.first();
    EXPECT_EQ(page.path(), QStringLiteral("/assets/redirect/v4-help-tonegroup.html"));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("overrides.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // An override line maps one quoted address to another. The key is the address caught above, so
    // it matches exactly what the panel asks for.
    file.write("\"" + page.toString().toUtf8() + "\"=\"https://help.example/tone\";\n");
    // Closing writes out the buffered text before the file is handed over as configuration.
    file.close();
    Environment::setConfigFile(path);
    panel.helpButtonClicked();
    ASSERT_EQ(catcher.urls.size(), 2);
    EXPECT_EQ(catcher.urls.last(), QUrl(QStringLiteral("https://help.example/tone")));
}

} // namespace
