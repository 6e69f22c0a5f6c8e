/*
 * Drives a RAWWidget that is never shown: records go in through readParamsRaw, controls are moved
 * by code, and fillParamsRaw writes the panel's state into a copied record whose members are then
 * checked. The fixture builds a new panel on cleared settings for each test, and a test that needs
 * working controls first calls setRawProperties with true. A QSignalSpy on changed separates
 * edits, which must be reported, from reads and refreshes, which must stay silent. The last test
 * uses random records to check which members the panel writes at all.
 */
#include "RAWWidget.h"

#include <cstring>
#include <memory>
#include <random>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QToolButton>

#include <gtest/gtest.h>

#include "DefaultParams.h"
#include "DoubleSpinBoxWrapper.h"
#include "Environment.h"
#include "PanelsTestHelpers.h"
#include "SliderWrapper.h"
#include "SpinBoxWrapper.h"
#include "VXMRecords.h"

namespace {

using PanelsTest::child;
using Raw = QSharedPointer<VXMRAWParams>;

// One list of the record's members, expanded by whatever macro is passed as X. changedMembers sees
// only what is listed here, so a member added to VXMRAWParams has to be added here too or a change
// to it goes unnoticed.
#define RAW_MEMBERS(X)                                                                                                 \
    X(bUseRawParams) X(bLensCorrection) X(dBlacks) X(bExposure) X(fExposure) X(bHighlights) X(iHighlights)             \
        X(iHighlightRange) X(bFillLight) X(dFillLight) X(dFillRange) X(iRawContrast) X(iRawSharpen) X(bWhiteBalance)   \
            X(iWhiteBalance) X(iRawProfile) X(iCustomWB1) X(iCustomWB2) X(iTint) X(iTemperature) X(iOutputDepth)       \
                X(bPreviewQuality) X(params)

// Returns the names of the listed members whose bytes differ. Going member by member leaves
// padding between them out of the result, and memcmp also handles arrays. The comparison is
// stricter than ==: 0.0f and -0.0f count as different.
QSet<QString> changedMembers(const VXMRAWParams& a, const VXMRAWParams& b)
{
    QSet<QString> changed;
#define RAW_COMPARE(name)                                                                                              \
    if (std::memcmp(&a.name, &b.name, sizeof(a.name)) != 0)                                                            \
        changed.insert(QStringLiteral(#name));
    RAW_MEMBERS(RAW_COMPARE)
#undef RAW_COMPARE
    return changed;
}

// Makes a new record on each call, so a test can alter its copy without changing the shared
// defaults that later tests start from.
Raw defaults()
{
    return Raw::create(*VXM::DEFAULT_RAW_PARAMS);
}

// Drives a slider as a person does: the value changes and is reported.
void drag(SliderWrapper* slider, int value)
{
    // The cast selects QAbstractSlider's own setValue, which emits valueChanged. It emits nothing
    // when the slider already has that value, so a drag must go to a new position to have an
    // effect.
    static_cast<QAbstractSlider*>(slider)->setValue(value);
}

class RAWWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Environment::initApp(QStringLiteral("Orbeline"), QStringLiteral("Panels Test"), QStringLiteral("1"));
        // Cleared before the panel is built, so that a ShowRawTool value stored by an earlier test
        // cannot reach this one.
        QSettings().clear();
        panel.reset(new RAWWidget);
    }
    template <typename T>
    T* get(const char* name)
    {
        return child<T>(panel.get(), name);
    }
    // Fills a copy and returns it, leaving the caller's record as it was. Members the panel does
    // not write keep the value they had in from, so the choice of from decides what an unwritten
    // member looks like.
    Raw filled(Raw from = defaults())
    {
        Raw copy = Raw::create(*from);
        panel->fillParamsRaw(copy);
        return copy;
    }
    QComboBox* combo() { return get<QComboBox>("RawWBComboBox"); }
    int tint() { return get<SpinBoxWrapper>("RawTintSpinBox")->value(); }
    int temperature() { return get<SpinBoxWrapper>("RawTempSpinBox")->value(); }

    std::unique_ptr<RAWWidget> panel;
};

TEST_F(RAWWidgetTest, WhiteBalanceModesBetweenComboAndRecord)
{
    panel->setRawProperties(true, QString(), QString());
    const struct {
        int index;
        // Indexes 0 to 6 are written as they are, and the last entry, 7, becomes 129. No
        // selection, -1, is written as -1.
        int32_t written;
    } fromCombo[] = { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 }, { 4, 4 }, { 5, 5 }, { 6, 6 }, { 7, 129 }, { -1, -1 } };
    for (const auto& c : fromCombo) {
        combo()->setCurrentIndex(c.index);
        EXPECT_EQ(filled()->iWhiteBalance, c.written) << c.index;
        EXPECT_EQ(panel->mapWBfromCombo(), c.written) << c.index;
    }
    const struct {
        int32_t stored;
        int shown;
        // Reading and filling is not a round trip for each mode: 7, 128 and 1000 all select entry
        // 7, and from there come back as 129.
        int32_t refilled;
    } fromRecord[] = { { 0, 0, 0 }, { 3, 3, 3 }, { 6, 6, 6 }, { 7, 7, 129 }, { 128, 7, 129 }, { 129, 7, 129 },
                       { 1000, 7, 129 } };
    // Created after the combo loop, because those index changes are edits. From here on only
    // records are read, and the count must stay 0.
    QSignalSpy changed(panel.get(), &RAWWidget::changed);
    for (const auto& c : fromRecord) {
        Raw r = defaults();
        r->iWhiteBalance = c.stored;
        panel->readParamsRaw(r);
        EXPECT_EQ(combo()->currentIndex(), c.shown) << c.stored;
        EXPECT_EQ(combo()->currentText(), c.shown == 7 ? QStringLiteral("Custom") : combo()->itemText(c.shown));
        EXPECT_EQ(filled()->iWhiteBalance, c.refilled) << c.stored;
    }
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(RAWWidgetTest, ScaledSlidersAndSpinBoxes)
{
    panel->setRawProperties(true, QString(), QString());
    auto* evSlider = get<SliderWrapper>("RawExposureSlider");
    auto* evSpin = get<DoubleSpinBoxWrapper>("RawExposureDoubleSpinBox");
    // Shown exposures and their slider positions, including values whose
    // hundredfold is just below an integer in binary.
    const struct {
        float ev;
        // The position has to be rounded, not truncated: 2.3f is stored as about 2.29999995, so a
        // hundred times that cut to an integer would be 229 instead of 230.
        int position;
    } shown[] = { { 1.25f, 125 }, { -2.55f, -255 }, { -2.3f, -230 }, { 0.73f, 73 }, { 3.0f, 300 }, { -3.0f, -300 } };
    for (const auto& c : shown) {
        Raw r = defaults();
        r->fExposure = c.ev;
        panel->readParamsRaw(r);
        // The tolerance covers the step from float to double: -2.55f widened to double is not the
        // same number as the -2.55 a spin box with two decimals holds.
        EXPECT_NEAR(evSpin->value(), c.ev, 1e-6) << c.ev;
        EXPECT_EQ(evSlider->value(), c.position) << c.ev;
    }
    drag(evSlider, 73);
    EXPECT_FLOAT_EQ(filled()->fExposure, 0.73f);
    EXPECT_EQ(evSlider->value(), 73);

    auto* fillSlider = get<SliderWrapper>("RawFillSlider");
    // The slider is finer than the spin box. Position 3 lies between two tenths, the spin box
    // settles on 0.1, and the slider is then moved on to 4, the position of 0.1, so both controls
    // and the record agree.
    drag(fillSlider, 3);
    EXPECT_DOUBLE_EQ(get<DoubleSpinBoxWrapper>("RawFillDoubleSpinBox")->value(), 0.1);
    EXPECT_EQ(fillSlider->value(), 4);
    EXPECT_DOUBLE_EQ(filled()->dFillLight, 0.1);

    auto* hiSlider = get<SliderWrapper>("RawHighlightsSlider");
    auto* hiSpin = get<SpinBoxWrapper>("RawHighlightSpinBox");
    static_cast<QSpinBox*>(hiSpin)->setValue(100);
    EXPECT_EQ(hiSlider->value(), 100);
    // The slider already stands at 100 from the spin box, so a drag straight to 100 would emit
    // nothing. Going through 0 makes the second drag a real change.
    drag(hiSlider, 0);
    drag(hiSlider, 100);
    EXPECT_EQ(hiSpin->value(), 100);
    EXPECT_EQ(filled()->iHighlights, 100);
}

TEST_F(RAWWidgetTest, TintAndTemperatureEditsMeanCustom)
{
    panel->setRawProperties(true, QString(), QString());
    panel->readParamsRaw(defaults()); // As Shot
    // At first "Custom" shows the default pair.
    QSignalSpy changed(panel.get(), &RAWWidget::changed);
    combo()->setCurrentIndex(7);
    EXPECT_EQ(tint(), 0);
    EXPECT_EQ(temperature(), 6500);
    EXPECT_EQ(changed.count(), 1);

    const struct {
        const char* slider;
        int value;
        int tint;
        int temperature;
    } drags[] = { { "RawTempSlider", 3200, 0, 3200 }, { "RawTintSlider", -40, -40, 3200 } };
    // Each drag starts from entry 4, so reaching entry 7 is the work of the drag. The pair builds
    // up across the rows: the tint drag keeps the 3200 left by the temperature drag.
    for (const auto& d : drags) {
        combo()->setCurrentIndex(4);
        changed.clear();
        drag(get<SliderWrapper>(d.slider), d.value);
        // One drag moves a slider, its spin box and the combo box, yet it must be reported once.
        // The clear above drops the signal from choosing entry 4.
        EXPECT_EQ(changed.count(), 1) << d.slider;
        EXPECT_EQ(combo()->currentIndex(), 7) << d.slider;
        const Raw r = filled();
        EXPECT_EQ(r->iWhiteBalance, 129);
        EXPECT_EQ(r->iTint, d.tint);
        EXPECT_EQ(r->iTemperature, d.temperature);
    }
    // Back to an automatic mode and to "Custom": the remembered pair.
    combo()->setCurrentIndex(0);
    // Puts other numbers in the controls while an automatic mode is selected. They must not
    // replace the remembered pair, so entry 7 brings back -40 and 3200, not 10 and 9000.
    panel->updateTintTemperatureControls(10, 9000);
    combo()->setCurrentIndex(7);
    EXPECT_EQ(tint(), -40);
    EXPECT_EQ(temperature(), 3200);

    // A record in Custom shows its own pair and gives it back.
    Raw own = defaults();
    own->iWhiteBalance = 129;
    own->iTint = 25;
    own->iTemperature = 4100;
    panel->readParamsRaw(own);
    EXPECT_EQ(tint(), 25);
    EXPECT_EQ(temperature(), 4100);
    EXPECT_EQ(filled()->iTemperature, 4100);
}

TEST_F(RAWWidgetTest, AfterDevelopmentTheUsedPairIsShownUnlessCustom)
{
    panel->setRawProperties(true, QString(), QString());
    QSignalSpy changed(panel.get(), &RAWWidget::changed);
    const struct {
        int32_t mode;
        // Whether the controls follow depends on the mode in the record, not on the combo entry:
        // 128 and 129 both show entry 7, but only 129 keeps the pair that was read.
        bool moves;
    } cases[] = { { 0, true }, { 3, true }, { 128, true }, { 129, false } };
    for (const auto& c : cases) {
        Raw r = defaults();
        r->iWhiteBalance = c.mode;
        r->iTint = 5;
        r->iTemperature = 6000;
        panel->readParamsRaw(r);
        const int index = combo()->currentIndex();
        r->iTint = -12;
        r->iTemperature = 5400;
        // The record now holds a different pair from the one read, as it would after development.
        // For mode 0 the controls go from 5 and 6000 to -12 and 5400, while the combo box stays on
        // its entry.
        panel->postApplyRaw(r);
        EXPECT_EQ(tint(), c.moves ? -12 : 5) << c.mode;
        EXPECT_EQ(temperature(), c.moves ? 5400 : 6000) << c.mode;
        EXPECT_EQ(get<SliderWrapper>("RawTempSlider")->value(), temperature()) << c.mode;
        EXPECT_EQ(combo()->currentIndex(), index) << c.mode;
    }
    EXPECT_EQ(changed.count(), 0);
    // The remembered custom pair is untouched.
    combo()->setCurrentIndex(0);
    // The last record read was in mode 129 with 5 and 6000. Entry 7 still gives 0 and 6500, so
    // neither reading a record nor postApplyRaw alters the remembered pair; only edits do.
    combo()->setCurrentIndex(7);
    EXPECT_EQ(tint(), 0);
    EXPECT_EQ(temperature(), 6500);
}

TEST_F(RAWWidgetTest, NullRecordShowsTheNeutralState)
{
    panel->setRawProperties(true, QString(), QString());
    Raw r = defaults();
    r->iWhiteBalance = 3;
    r->fExposure = 1.0f;
    panel->readParamsRaw(r);
    // The record read just before has a mode and an exposure of its own, so anything the null
    // record failed to reset would show up below. The neutral temperature is 5000, not the 6500
    // that entry 7 starts with.
    panel->readParamsRaw(Raw());
    for (const char* box : { "RawRadioButton", "RawExposureCheckBox", "RawHighlightsCheckBox", "RawFillCheckBox",
                             "RawWBCheckBox", "RawLensCheckBox" })
        EXPECT_FALSE(get<QAbstractButton>(box)->isChecked()) << box;
    EXPECT_EQ(combo()->currentIndex(), -1);
    EXPECT_EQ(temperature(), 5000);
    EXPECT_EQ(get<SliderWrapper>("RawTempSlider")->value(), 5000);
    EXPECT_EQ(tint(), 0);
    EXPECT_EQ(get<SliderWrapper>("RawExposureSlider")->value(), 0);
    panel->fillParamsRaw(Raw()); // ignored
}

TEST_F(RAWWidgetTest, GroupSwitchFollowsTheImage)
{
    auto* group = get<QRadioButton>("RawRadioButton");
    auto* box = get<QWidget>("groupBox");
    QSignalSpy changed(panel.get(), &RAWWidget::changed);

    // Not supported: the switch toggles without effect.
    panel->setRawProperties(false, QStringLiteral("Cam"), QStringLiteral("Lens"));
    // isHidden is used because the panel is never shown: isVisible would be false for each child,
    // whatever the panel had set on it.
    EXPECT_FALSE(get<QLabel>("RawNotSupportedLabel")->isHidden());
    EXPECT_TRUE(get<QLabel>("RawCameraLabel")->text().isEmpty());
    EXPECT_TRUE(get<QWidget>("resetRawButton")->isHidden());
    // Three calls make sure the switch really changes state, whichever state it started in. It
    // ends checked, and the group box must still be disabled.
    group->setChecked(true);
    group->setChecked(false);
    group->setChecked(true);
    EXPECT_FALSE(box->isEnabled());
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(panel->acceptClicksOnDisabled());

    // Supported: on, whatever the record says.
    panel->setRawProperties(true, QStringLiteral("Lumvane Test CFA"), QStringLiteral("50 mm"));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(panel->acceptClicksOnDisabled());
    EXPECT_EQ(get<QLabel>("RawCameraLabel")->text(), QStringLiteral("Lumvane Test CFA"));
    EXPECT_EQ(get<QLabel>("RawLensLabel")->text(), QStringLiteral("50 mm"));
    EXPECT_TRUE(get<QLabel>("RawNotSupportedLabel")->isHidden());
    Raw off = defaults();
    off->bUseRawParams = false;
    panel->readParamsRaw(off);
    EXPECT_TRUE(group->isChecked());
    EXPECT_TRUE(box->isEnabled());
    // The copy starts with bUseRawParams false, so a true here was written by the panel.
    EXPECT_TRUE(filled(off)->bUseRawParams);
    group->setChecked(false);
    EXPECT_FALSE(box->isEnabled());
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(RAWWidgetTest, AlwaysStartsOpenAndRemembersTheToggle)
{
    // Stored before a second panel is built, since the fixture's panel was constructed before this
    // value existed. The stored false must not close the new one.
    QSettings().setValue(QStringLiteral("ShowRawTool"), false);
    RAWWidget fresh;
    auto* show = child<QToolButton>(&fresh, "showButton");
    EXPECT_TRUE(show->isChecked());
    EXPECT_EQ(show->arrowType(), Qt::DownArrow);
    QAction* toggle = nullptr;
    // The action is looked up by its shortcut, so changing the key R in the panel makes the
    // assertion below fail.
    for (QAction* a : fresh.actions())
        if (a->shortcut() == QKeySequence(Qt::Key_R))
            toggle = a;
    ASSERT_NE(toggle, nullptr);
    toggle->trigger();
    EXPECT_FALSE(show->isChecked());
    EXPECT_EQ(show->arrowType(), Qt::RightArrow);
    // The default is the opposite of the expected value, so a key that was never written fails the
    // check. Below, a missing key reads as false and fails in the same way.
    EXPECT_FALSE(QSettings().value(QStringLiteral("ShowRawTool"), true).toBool());
    show->click();
    EXPECT_TRUE(QSettings().value(QStringLiteral("ShowRawTool")).toBool());
    EXPECT_TRUE(toggle->isChecked());
}

TEST_F(RAWWidgetTest, ResetKeepsSwitchesAndWhiteBalanceValues)
{
    panel->setRawProperties(true, QString(), QString());
    Raw r = defaults();
    // The switches start off and the values away from zero, so each expectation after the reset
    // needs a real change. Only the temperature is expected to stay.
    r->bExposure = false;
    r->fExposure = 2.0f;
    r->bFillLight = false;
    r->dFillLight = 1.5;
    r->iHighlights = 60;
    r->bLensCorrection = false;
    r->iWhiteBalance = 129;
    r->iTemperature = 3000;
    panel->readParamsRaw(r);
    QSignalSpy changed(panel.get(), &RAWWidget::changed);
    get<QPushButton>("resetRawButton")->click();
    EXPECT_GE(changed.count(), 1);
    const Raw after = filled(r);
    EXPECT_TRUE(after->bExposure);
    EXPECT_EQ(after->fExposure, 0.0f);
    EXPECT_TRUE(after->bFillLight);
    EXPECT_EQ(after->dFillLight, 0.0);
    EXPECT_EQ(after->iHighlights, 0);
    EXPECT_TRUE(after->bLensCorrection);
    // The mode goes back to 0 while the temperature number stays at 3000, and the slider for it is
    // disabled.
    EXPECT_EQ(after->iWhiteBalance, 0);
    EXPECT_EQ(after->iTemperature, 3000);
    EXPECT_FALSE(get<QWidget>("RawTempSlider")->isEnabled());
}

TEST_F(RAWWidgetTest, FillWritesOnlyItsMembersAndGivesBackWhatWasRead)
{
    // The members fillParamsRaw may write. This set is the contract for both checks below: nothing
    // outside it changes, and everything in it comes back exactly as read.
    const QSet<QString> own = { "bUseRawParams", "bLensCorrection", "bExposure", "fExposure", "bHighlights",
                                "iHighlights", "bFillLight", "dFillLight", "bWhiteBalance", "iWhiteBalance", "iTint",
                                "iTemperature" };
    panel->setRawProperties(true, QString(), QString());
    // The fixed seed gives the same records on each run, so a failing round can be repeated.
    std::mt19937 g(7);
    for (int round = 0; round < 20; ++round) {
        // A record the controls can show: values in range, on their steps.
        Raw shown = defaults();
        // Has to be true, because a supported image turns the switch on whatever the record says,
        // and a false would not come back.
        shown->bUseRawParams = true;
        shown->bLensCorrection = g() & 1;
        shown->bExposure = g() & 1;
        // Gives -3.00 to 3.00 in steps of 0.01. Bytes are compared later, so a value between two
        // steps would be rounded by the controls and count as a difference.
        shown->fExposure = float(int(g() % 601) - 300) / 100.0f;
        shown->bHighlights = g() & 1;
        shown->iHighlights = int32_t(g() % 101);
        shown->bFillLight = g() & 1;
        shown->dFillLight = double(g() % 26) / 10.0;
        shown->bWhiteBalance = g() & 1;
        // Leaves out 7 and 128, which the panel would give back as 129.
        const int32_t modes[] = { 0, 1, 2, 3, 4, 5, 6, 129 };
        shown->iWhiteBalance = modes[g() % 8];
        shown->iTint = int32_t(g() % 301) - 150;
        shown->iTemperature = 1500 + int32_t(g() % 8501);
        panel->readParamsRaw(shown);

        Raw other = defaults();
        auto* bytes = reinterpret_cast<unsigned char*>(other.data());
        // Each byte is 0 or 1, so a bool member never gets an invalid value, while the other
        // members hold numbers unlike those in shown.
        for (size_t i = 0; i < sizeof(VXMRAWParams); ++i)
            bytes[i] = (unsigned char)(g() & 1);
        const VXMRAWParams before = *other;
        panel->fillParamsRaw(other);
        // contains with a set tests for a subset: changed members must all be in own, but a member
        // that happened to hold the right value already need not appear.
        EXPECT_TRUE(own.contains(changedMembers(before, *other))) << round;
        const QSet<QString> differs = changedMembers(*shown, *other);
        EXPECT_TRUE((differs & own).isEmpty()) << QStringList((differs & own).values()).join(',').toStdString();
    }
}

} // namespace
