/*
 * Drives the selective colour panel by clicks, drags, typed values, picked hues and presets, and
 * checks its button styles, signals, settings and the records it fills. A test builds a panel for
 * an edition, feeds it a stack through readParams, acts on it, and reads the result back with
 * filled(). Two things outlive a panel: the hue centres, which are global arrays, and the chosen
 * range and fold state in QSettings. The fixture resets both before each test, but build() resets
 * only the centres, so settings carry over from one panel to the next within a test.
 */
#include "SelectiveColorWidget.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QCursor>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "ColorSlider.h"
#include "Environment.h"
#include "FourHandleSlider.h"
#include "HueRamp.h"
#include "PanelTestSupport.h"
#include "PanelsTestHelpers.h"
#include "SliderWrapper.h"
#include "SpinBoxWrapper.h"
#include "ToolPresetManager.h"

// Readable failures.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

using PanelsTest::child;
using PanelsTest::Stack;

namespace {

// The id handed to build() decides the edition: the first gives six colour ranges, the second
// eight.
const char kProduct[] = "Lumvane Photo";
const char kEdition[] = "Vexmoor Deskline v3";
const char kIndexKey[] = "SelectiveColorIndex";

// The position in the list is the range index, not the number in the name. colorButton_4 is range
// 2 here but range 3 in the list below, because this edition leaves out buttons 2 and 7.
const char* const kProductButtons[] = { "colorButton_1", "colorButton_3", "colorButton_4", "colorButton_5",
    "colorButton_6", "colorButton_8" };
const char* const kEditionButtons[] = { "colorButton_1", "colorButton_2", "colorButton_3", "colorButton_4",
    "colorButton_5", "colorButton_6", "colorButton_7", "colorButton_8" };

// The four hues of a range in degrees: the weight rises from r to a, is full from a to m and falls
// from m to p. The values may pass 0, as in 337/352/7/22, so they need not be in ascending order.
struct Ramp {
    int r, a, m, p;
    bool operator==(const Ramp& o) const { return r == o.r && a == o.a && m == o.m && p == o.p; }
};

// Lets a failed comparison print the four hues instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Ramp& x)
{
    return out << x.r << "/" << x.a << "/" << x.m << "/" << x.p;
}

Ramp rampOf(const VXMP_SELECTIVECOLOR& c)
{
    return { c.r, c.a, c.m, c.p };
}

void setRecord(VXMP_SELECTIVECOLOR& c, Ramp ramp, int h, int s, int l)
{
    c.r = ramp.r;
    c.a = ramp.a;
    c.m = ramp.m;
    c.p = ramp.p;
    c.H = h;
    c.S = s;
    c.L = l;
}

// Compares the ramp and all three adjustments, so a record matches only when every one of the
// seven values does.
bool sameRecord(const VXMP_SELECTIVECOLOR& x, const VXMP_SELECTIVECOLOR& y)
{
    return rampOf(x) == rampOf(y) && x.H == y.H && x.S == y.S && x.L == y.L;
}

// The three styles are compared as exact text. The border colour separates a chosen button from
// the others, and the blank at the end separates a button styled by choosing it from one
// recoloured after its centre was set, which lacks it.
QString chosenStyle(int hue)
{
    return QStringLiteral("background-color: hsl(%1, 255, 128); margin: 7px; border-radius: 3px; border: 3px solid #C6C6C7; ")
        .arg(hue);
}

// A chosen button after its range's centre was set again.
QString editedStyle(int hue)
{
    return QStringLiteral("background-color: hsl(%1, 255, 128); margin: 7px; border-radius: 3px; border: 3px solid #C6C6C7")
        .arg(hue);
}

QString otherStyle(int hue)
{
    return QStringLiteral("background-color: hsl(%1, 255, 128); margin: 7px; border-radius: 3px; border: 3px solid #252730; ")
        .arg(hue);
}

class SelectiveColorWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Environment::initApp(QStringLiteral("Orbeline"), QStringLiteral("Panels Test"), QStringLiteral("1"));
        QSettings().clear();
        HueRamp::resetCenters();
    }
    // The panel goes before the centres are put back, so nothing of it is left to work with them
    // afterwards.
    void TearDown() override
    {
        panel.reset();
        HueRamp::resetCenters();
    }
    // The product id and the centres must be in place before the constructor runs, since the panel
    // takes its edition from them. The spies are attached afterwards and so miss whatever
    // construction emits. The settings are left alone on purpose of the tests that look at what a
    // second panel finds there.
    void build(const char* productId)
    {
        Environment::setProductId(productId);
        HueRamp::resetCenters();
        panel.reset(new SelectiveColorWidget);
        changed.reset(new QSignalSpy(panel.get(), &SelectiveColorWidget::changed));
        deactivated.reset(new QSignalSpy(panel.get(), &SelectiveColorWidget::deactivateCurrentPreset));
    }
    bool product() const { return Environment::isLumvane(); }
    std::vector<const char*> buttonNames() const
    {
        if (product())
            return { std::begin(kProductButtons), std::end(kProductButtons) };
        return { std::begin(kEditionButtons), std::end(kEditionButtons) };
    }
    // Takes a range index, not a button number; at() throws for an index the edition does not
    // have.
    QPushButton* button(int index) { return get<QPushButton>(buttonNames().at(size_t(index))); }
    // Points at the live global array of the current edition, so a centre moved by the panel is
    // seen at once. A value needed for a later comparison has to be copied first.
    int* centers() const { return product() ? kLumvaneHueRangeCenters : kHueRangeCenters; }
    template <typename T>
    T* get(const char* name)
    {
        return child<T>(panel.get(), name);
    }
    // Reads the panel out into a new stack and returns a copy. This is not a pure read: fillParams
    // also rewrites the ramp label, which RampLabelTexts relies on.
    VXMParams filled()
    {
        Stack s;
        panel->fillParams(&s.stack);
        return s.p();
    }
    // A stack with the group and the colour ranges switched on, so the
    // colour buttons take clicks.
    Stack switchedOn()
    {
        Stack s;
        s.p().bSelectiveColor = true;
        s.p().bGroupSelectiveColor = true;
        return s;
    }
    void clearSpies()
    {
        changed->clear();
        deactivated->clear();
    }

    std::unique_ptr<SelectiveColorWidget> panel;
    std::unique_ptr<QSignalSpy> changed;
    std::unique_ptr<QSignalSpy> deactivated;
};

TEST_F(SelectiveColorWidgetTest, FormPairsStatesAndCollapse)
{
    build(kEdition);
    // Enabled states as the form leaves them.
    for (const char* name : { "groupBox", "gridFrame" })
        EXPECT_TRUE(get<QWidget>(name)->isEnabled()) << name;
    for (const char* name : { "resetParamsButton", "colorButtonGroup", "groupSelectiveControls", "splitColorWarmth" })
        EXPECT_FALSE(get<QWidget>(name)->isEnabled()) << name;
    for (const char* name : { "selectivColorCheckbox", "splitColorWarmthCheckbox" })
        EXPECT_FALSE(get<QCheckBox>(name)->isChecked()) << name;
    EXPECT_FALSE(get<QRadioButton>("selectiveRadioButton")->isChecked());

    // Each slider and spin box must carry the same limits and follow each other both ways.
    const struct {
        const char* slider;
        const char* spin;
        int low, high;
    } pairs[] = {
        { "hueSlider", "hueSpinBox", -60, 60 },
        { "selectiveWidgetSaturationSlider", "saturationSpinBox", -100, 100 },
        { "luminanceSlider", "luminanceSpinBox", -100, 100 },
        { "rangeSlider", "rangeSpinBox", 2, 100 },
        { "featherSlider", "featherSpinBox", 1, 99 },
        { "warmSlider", "warmSpinBox", -100, 100 },
        { "coolSlider", "coolSpinBox", -100, 100 },
    };
    for (const auto& c : pairs) {
        auto* slider = get<SliderWrapper>(c.slider);
        auto* spin = get<SpinBoxWrapper>(c.spin);
        // For the hue pair the values run -60 by the slider, -57 by three steps of the spin box,
        // 60 after typing 110, and 59 after one slider step back.
        slider->triggerAction(QAbstractSlider::SliderToMinimum);
        EXPECT_EQ(spin->value(), c.low) << c.slider;
        spin->stepBy(3);
        EXPECT_EQ(slider->value(), c.low + 3) << c.spin;
        // Typed past the end: the spin box clamps and the slider follows.
        spin->QSpinBox::setValue(c.high + 50);
        EXPECT_EQ(spin->value(), c.high) << c.spin;
        EXPECT_EQ(slider->value(), c.high) << c.slider;
        slider->triggerAction(QAbstractSlider::SliderSingleStepSub);
        EXPECT_EQ(spin->value(), c.high - 1) << c.slider;
    }

    // Collapsing hides the body and the split-colour part, not the header.
    panel->show();
    // A click on the title button folds the panel. It is shown first because children of a hidden
    // parent never count as visible, which would make the checks pass without any folding.
    QTest::mouseClick(get<QPushButton>("pushButton"), Qt::LeftButton);
    EXPECT_FALSE(get<QToolButton>("showButton")->isChecked());
    EXPECT_FALSE(get<QWidget>("groupBox")->isVisible());
    EXPECT_FALSE(get<QWidget>("gridFrame")->isVisible());
    EXPECT_TRUE(get<QWidget>("frame")->isVisible());
    EXPECT_FALSE(QSettings().value(QStringLiteral("ShowSelectiveColorTool")).toBool());
    panel->hide();
    // The settings are not cleared here, so the new panel has to find the stored fold state by
    // itself.
    build(kEdition);
    panel->show();
    EXPECT_FALSE(get<QWidget>("groupBox")->isVisible()) << "the folded state survives";
}

TEST_F(SelectiveColorWidgetTest, EditsAnnounceChanges)
{
    build(kEdition);
    Stack s = switchedOn();
    panel->readParams(&s.stack);
    panel->show();
    // The cases run in turn on one panel, and each starts from what the one before left behind.
    // Switching the group announces a change but keeps the current preset; the other edits also
    // give the preset up.
    const struct {
        const char* what;
        std::function<void()> edit;
        bool deactivates;
        bool moving;
    } cases[] = {
        { "group switch", [this] { get<QRadioButton>("selectiveRadioButton")->toggle(); },
          false, false },
        { "colour switch", [this] { get<QCheckBox>("selectivColorCheckbox")->toggle(); },
          true, false },
        { "split colour switch",
          [this] { get<QCheckBox>("splitColorWarmthCheckbox")->toggle(); }, true, false },
        // A spin box always reports itself as moving.
        { "warm spin box", [this] { get<SpinBoxWrapper>("warmSpinBox")->stepBy(1); },
          true, true },
    };
    for (const auto& c : cases) {
        clearSpies();
        c.edit();
        // Stops the test when nothing was emitted, as at(0) below needs an entry.
        ASSERT_EQ(changed->count(), 1) << c.what;
        EXPECT_EQ(changed->at(0).at(0).toBool(), c.moving) << c.what;
        EXPECT_EQ(deactivated->count(), c.deactivates ? 1 : 0) << c.what;
    }

    // A drag on the hue slider reports that it is still moving.
    get<QRadioButton>("selectiveRadioButton")->setChecked(true);
    // The table toggled both switches once from on, so they are off by now and are set again
    // before the drag.
    get<QCheckBox>("selectivColorCheckbox")->setChecked(true);
    auto* hue = get<ColorSlider>("hueSlider");
    clearSpies();
    const QPoint start(hue->width() / 2, hue->height() / 2);
    QTest::mousePress(hue, Qt::LeftButton, {}, start);
    for (int dx : { 10, 20, 30 }) {
        // The event names the left button as held, so the slider takes the move for part of a drag
        // and not for a hover.
        QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(dx, 0)), QPointF(hue->mapToGlobal(start + QPoint(dx, 0))),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(hue, &move);
    }
    QTest::mouseRelease(hue, Qt::LeftButton, {}, start + QPoint(30, 0));
    ASSERT_GE(changed->count(), 2);
    // This is read after the release, so the drag ends without a closing signal that says the
    // slider has stopped.
    EXPECT_TRUE(changed->last().at(0).toBool()) << "moving while dragged";
    // Every announced change of the drag also gives up the current preset.
    EXPECT_EQ(deactivated->count(), changed->count());
    EXPECT_EQ(get<SpinBoxWrapper>("hueSpinBox")->value(), hue->value());
    EXPECT_GT(hue->value(), 0);
    EXPECT_EQ(filled().selectiveColor[0].H, hue->value());
}

TEST_F(SelectiveColorWidgetTest, EditionsShowTheirButtonsAndControls)
{
    for (const char* id : { kProduct, kEdition }) {
        // Written before the panel is built, to show below that construction overwrites it with 0.
        QSettings().setValue(kIndexKey, 4);
        build(id);
        panel->show();
        const std::vector<const char*> names = buttonNames();
        EXPECT_EQ(panel->rangeCount(), int(names.size())) << id;
        for (size_t i = 0; i < names.size(); ++i) {
            EXPECT_TRUE(button(int(i))->isVisible()) << names[i];
            // The property ties a button to its record: colorButton_8 carries 5 in the product
            // edition and 7 in the other.
            EXPECT_EQ(button(int(i))->property("index").toInt(), int(i)) << names[i];
        }
        for (const char* hidden : { "colorButton_2", "colorButton_7" })
            EXPECT_EQ(get<QWidget>(hidden)->isVisible(), !product()) << hidden;
        // isHidden() asks about the widget's own flag, so the answer does not depend on whether
        // its parents are shown.
        for (const char* name : { "rangeSlider", "rangeSpinBox", "featherSlider", "featherSpinBox" })
            EXPECT_EQ(get<QWidget>(name)->isHidden(), product()) << name;
        for (const char* name : { "eyeDropperPlusButton", "eyeDropperMinusButton", "colorScale", "fourHandleSlider" })
            EXPECT_EQ(get<QWidget>(name)->isHidden(), !product()) << name;
        EXPECT_TRUE(get<QWidget>("helpButton")->isHidden());
        EXPECT_EQ(panel->width(), 305);
        EXPECT_EQ(QSettings().value(kIndexKey).toInt(), 0) << "construction stores range 0";

        Stack s = switchedOn();
        s.p().bSplitColor = true;
        panel->readParams(&s.stack);
        // A signal from here would be taken for a user's edit; whoever answers changes by filling
        // and reading again would never come to rest.
        EXPECT_EQ(changed->count(), 0) << "readParams emits nothing";
        EXPECT_EQ(deactivated->count(), 0);
    }
}

TEST_F(SelectiveColorWidgetTest, ChoosingARangeRestylesAndShowsItsRecord)
{
    for (const char* id : { kProduct, kEdition }) {
        build(id);
        Stack s = switchedOn();
        const int chosen = 3;
        // A slope of 30, a full part of 30 and a slope of 30. Record and adjustments differ from
        // the defaults, so the controls can only show them if this record was read.
        setRecord(s.p().selectiveColor[chosen], { 200, 230, 260, 290 }, 12, -34, 56);
        panel->readParams(&s.stack);
        for (int i = 0; i < panel->rangeCount(); ++i) {
            // readParams shows the range in the settings, which construction set to 0, so range 0
            // is the chosen one even though record 3 was filled.
            const QString expected = i == 0 ? chosenStyle(centers()[i]) : otherStyle(centers()[i]);
            EXPECT_EQ(button(i)->styleSheet(), expected) << id << " " << i << " after readParams";
        }
        clearSpies();
        QTest::mouseClick(button(chosen), Qt::LeftButton);

        EXPECT_EQ(QSettings().value(kIndexKey).toInt(), chosen) << id;
        // The full part runs from 230 to 260, so its middle 245 replaces the built-in centre, 180
        // or 120 depending on the edition.
        const int c = centers()[chosen];
        EXPECT_EQ(c, 245) << "the middle of the shown record's full part";
        // The slider moved to the range, so the ramp reaction set its
        // centre again and recoloured its button.
        for (int i = 0; i < panel->rangeCount(); ++i) {
            const QString expected = i == chosen ? editedStyle(centers()[i]) : otherStyle(centers()[i]);
            EXPECT_EQ(button(i)->styleSheet(), expected) << id << " " << i;
        }
        // Choosing a range alters no adjustment, yet one change is announced because the centre
        // was set again; the current preset is kept.
        EXPECT_EQ(changed->count(), 1) << "from the ramp reaction only";
        EXPECT_EQ(deactivated->count(), 0);
        EXPECT_EQ(get<SpinBoxWrapper>("hueSpinBox")->value(), 12);
        EXPECT_EQ(get<ColorSlider>("hueSlider")->value(), 12);
        EXPECT_EQ(get<SpinBoxWrapper>("saturationSpinBox")->value(), -34);
        EXPECT_EQ(get<SpinBoxWrapper>("luminanceSpinBox")->value(), 56);
        if (product()) {
            // The product edition shows the ramp's ends on the four-handle slider, the other one
            // shows widths: 260 - 230 for the range and 230 - 200 for the feather.
            EXPECT_EQ(get<FourHandleSlider>("fourHandleSlider")->r(), 200);
            EXPECT_EQ(get<FourHandleSlider>("fourHandleSlider")->p(), 290);
        } else {
            EXPECT_EQ(get<SpinBoxWrapper>("rangeSpinBox")->value(), 30);
            EXPECT_EQ(get<SpinBoxWrapper>("featherSpinBox")->value(), 30);
        }
        EXPECT_EQ(panel->currentColor().hslHue(), c);

        // Hue gradient 60 degrees either side of the centre; saturation
        // and luminance in the range's colour.
        auto* hue = get<ColorSlider>("hueSlider");
        // With the centre at 245 the gradient runs from 185 to 305.
        EXPECT_EQ(hue->getColor(0).hslHue(), c - 60);
        EXPECT_EQ(hue->getColor(1).hslHue(), c + 60);
        auto* sat = get<ColorSlider>("selectiveWidgetSaturationSlider");
        EXPECT_EQ(sat->getColor(0).hslSaturation(), 0);
        EXPECT_NEAR(sat->getColor(1).hslHue(), c, 1);
        auto* lum = get<ColorSlider>("luminanceSlider");
        EXPECT_EQ(lum->getColor(0).lightness(), 0);
        EXPECT_EQ(lum->getColor(1).lightness(), 255);
        EXPECT_NEAR(lum->getColor(0.5).hslHue(), c, 1);
    }
}

TEST_F(SelectiveColorWidgetTest, ReadThenFillGivesTheStackBack)
{
    for (const char* id : { kProduct, kEdition }) {
        build(id);
        Stack s = switchedOn();
        VXMParams& p = s.p();
        p.bSplitColor = true;
        p.iSplitColorWarm = 30;
        p.iSplitColorCold = -20;
        // All eight records get different values inside the controls' limits, so a swapped or
        // clamped record would show up.
        for (int k = 0; k < 8; ++k) {
            VXMP_SELECTIVECOLOR& c = p.selectiveColor[k];
            c.H = k * 5 - 20;
            c.S = 10 - k * 3;
            c.L = k * 7;
        }
        // The shown range: a wide ramp with slopes of 20 and 10.
        setRecord(p.selectiveColor[0], { 300, 320, 30, 40 }, 7, -8, 9);
        panel->readParams(&s.stack);
        // Cleared after reading, so the count below speaks for fillParams alone.
        clearSpies();
        const VXMParams out = filled();
        EXPECT_EQ(changed->count(), 0) << id;

        EXPECT_EQ(out.bSelectiveColor, p.bSelectiveColor);
        EXPECT_EQ(out.bGroupSelectiveColor, p.bGroupSelectiveColor);
        EXPECT_EQ(out.bSplitColor, p.bSplitColor);
        EXPECT_EQ(out.iSplitColorWarm, 30);
        EXPECT_EQ(out.iSplitColorCold, -20);
        const int count = panel->rangeCount();
        for (int k = 1; k < count; ++k)
            EXPECT_TRUE(sameRecord(out.selectiveColor[k], p.selectiveColor[k])) << id << " range " << k;
        // Runs only for the product edition, where records 6 and 7 have no button: their input is
        // dropped and does not come back.
        for (int k = count; k < 8; ++k)
            EXPECT_TRUE(sameRecord(out.selectiveColor[k], VXMP_SELECTIVECOLOR {})) << "never read, written as zeros";
        const VXMP_SELECTIVECOLOR& shown = out.selectiveColor[0];
        EXPECT_EQ(shown.H, 7);
        EXPECT_EQ(shown.S, -8);
        EXPECT_EQ(shown.L, 9);
        // The product edition keeps the slider's ramp; the others keep a and
        // m and make both slopes the mean width, 15.
        const Ramp expected = product() ? Ramp { 300, 320, 30, 40 } : Ramp { 305, 320, 30, 45 };
        EXPECT_EQ(rampOf(shown), expected) << id;
        EXPECT_EQ(get<QLabel>("rampLabel")->text(),
                  QString::fromUtf8("%1°/%2° -- %3°\\%4°").arg(expected.r).arg(expected.a).arg(expected.m).arg(expected.p));
    }
}

TEST_F(SelectiveColorWidgetTest, StoredIndexOutOfRangeIsClamped)
{
    // An index is clamped to the edition's last range, not to the size of the record array: 6 and
    // 7 exist as records but give 5 in the product edition.
    const struct {
        const char* id;
        int stored;
        int used;
    } cases[] = {
        { kProduct, -3, 0 }, { kProduct, 6, 5 }, { kProduct, 7, 5 }, { kProduct, 100, 5 },
        { kEdition, -3, 0 }, { kEdition, 7, 7 }, { kEdition, 100, 7 },
    };
    for (const auto& c : cases) {
        build(c.id);
        Stack s = switchedOn();
        for (int k = 0; k < 8; ++k)
            s.p().selectiveColor[k].H = k + 1;
        // Has to come after build(), which stores 0, and before readParams, which picks the index
        // up.
        QSettings().setValue(kIndexKey, c.stored);
        panel->readParams(&s.stack);
        // Each record's hue is its index plus 1, so the spin box tells which record is on show: a
        // stored 100 shows 6 or 8.
        EXPECT_EQ(get<SpinBoxWrapper>("hueSpinBox")->value(), c.used + 1) << c.id << " " << c.stored;
        get<SpinBoxWrapper>("hueSpinBox")->QSpinBox::setValue(40);
        const VXMParams out = filled();
        // The edit must land in the clamped record and leave the others at their marks, so showing
        // and writing use the same index.
        EXPECT_EQ(out.selectiveColor[c.used].H, 40) << c.id << " " << c.stored;
        for (int k = 0; k < panel->rangeCount(); ++k) {
            if (k != c.used) {
                EXPECT_EQ(out.selectiveColor[k].H, k + 1) << c.id << " " << c.stored << " range " << k;
            }
        }
        for (int k = panel->rangeCount(); k < 8; ++k)
            EXPECT_EQ(out.selectiveColor[k].H, 0);
        // The picked hue has to reach the clamped range too; with the raw index it would go past
        // the edition's centres.
        panel->setColorHue(100, 0, 0);
        EXPECT_EQ(centers()[c.used], 100);
    }
}

TEST_F(SelectiveColorWidgetTest, ComingBackToARangeKeepsItsRamp)
{
    build(kEdition);
    Stack s = switchedOn();
    // An odd full-weight width of 17 degrees.
    int r, a, m, p;
    // A width of 17 has no middle in whole degrees, so the centre 60 only comes out by rounding. A
    // ramp worked out again from the rounded centre could creep by a degree on each visit.
    HueRamp::rangefeather2ramp(&r, &a, &m, &p, 2, 17, 15, false);
    const Ramp original { r, a, m, p };
    setRecord(s.p().selectiveColor[2], original, 0, 0, 0);
    panel->readParams(&s.stack);
    // As the main window does: each change is filled in and shown again.
    for (int round = 0; round < 10; ++round) {
        // Leaving for range 3 and returning makes the panel write and read record 2 over and over;
        // ten rounds let even a drift of one degree add up.
        for (int index : { 2, 3 }) {
            QTest::mouseClick(button(index), Qt::LeftButton);
            panel->fillParams(&s.stack);
            panel->readParams(&s.stack);
        }
    }
    // The ramp must match exactly, not just in width, and the centre must still be the built-in
    // 60.
    EXPECT_EQ(rampOf(s.p().selectiveColor[2]), original);
    EXPECT_EQ(kHueRangeCenters[2], 60);
}

TEST_F(SelectiveColorWidgetTest, ClickOnAColourButtonWithTheGroupOff)
{
    for (const char* id : { kProduct, kEdition }) {
        build(id);
        panel->show();
        Stack s;
        panel->readParams(&s.stack);
        QPushButton* target = button(4);
        // The case under test needs a disabled button, which gets no ordinary click of its own.
        ASSERT_FALSE(target->isEnabled());
        // The panel finds the wanted range by the cursor's place, so the real cursor is moved
        // there first. This needs the panel to be on screen.
        QCursor::setPos(target->mapToGlobal(target->rect().center()));
        PanelTest::click(target);
        EXPECT_TRUE(get<QRadioButton>("selectiveRadioButton")->isChecked()) << id;
        EXPECT_TRUE(get<QCheckBox>("selectivColorCheckbox")->isChecked()) << id;
        // The index comes from the button's place among the edition's ranges: 4 is colorButton_6
        // in the product edition and colorButton_5 in the other.
        EXPECT_EQ(QSettings().value(kIndexKey).toInt(), 4) << "the button under the mouse, not the stored one";
        EXPECT_EQ(target->styleSheet(), editedStyle(centers()[4]));

        // Unchecking changes no range.
        QTest::mouseClick(get<QCheckBox>("selectivColorCheckbox"), Qt::LeftButton, {},
                          PanelTest::checkBoxCenter(get<QCheckBox>("selectivColorCheckbox")));
        EXPECT_FALSE(get<QCheckBox>("selectivColorCheckbox")->isChecked());
        EXPECT_EQ(QSettings().value(kIndexKey).toInt(), 4);
    }
}

TEST_F(SelectiveColorWidgetTest, Eyedroppers)
{
    // Centre mode in both editions.
    for (const char* id : { kProduct, kEdition }) {
        build(id);
        Stack s = switchedOn();
        panel->readParams(&s.stack);
        QSignalSpy eyedropper(panel.get(), &SelectiveColorWidget::eyedropperclicked);
        auto* centre = get<QPushButton>("eyedropper_button");
        QTest::mouseClick(centre, Qt::LeftButton);
        // The click only arms the eyedropper and announces it; the colour comes later through
        // setColorHue, which releases the button again.
        ASSERT_TRUE(centre->isChecked());
        ASSERT_EQ(eyedropper.count(), 1);
        EXPECT_TRUE(eyedropper.at(0).at(0).toBool());
        clearSpies();
        panel->setColorHue(200, 50, 60);
        EXPECT_FALSE(centre->isChecked());
        EXPECT_GE(changed->count(), 1);
        EXPECT_GE(deactivated->count(), 1);
        EXPECT_EQ(centers()[0], 200) << id;
        const VXMP_SELECTIVECOLOR out = filled().selectiveColor[0];
        if (product()) {
            // The default ramp lies 23 and 8 degrees below its centre and 7 and 22 above it. Round
            // 200 that gives 177, 192, 207 and 222, so the pick moves the ramp and keeps its
            // widths.
            EXPECT_EQ(rampOf(out), (Ramp { 177, 192, 207, 222 })) << "the default ramp moved onto 200";
        } else {
            // The hidden slider's own shape: range and feather 60.
            EXPECT_EQ(get<SpinBoxWrapper>("rangeSpinBox")->value(), 60);
            EXPECT_EQ(get<SpinBoxWrapper>("featherSpinBox")->value(), 60);
            // Half the range of 60 on either side of 200 gives 170 and 230, and the feather of 60
            // beyond them gives 110 and 290.
            EXPECT_EQ(rampOf(out), (Ramp { 110, 170, 230, 290 }));
        }
    }

    // A grey pick has no hue: the centre, colour and ramp stay.
    for (const char* id : { kProduct, kEdition }) {
        build(id);
        Stack s = switchedOn();
        panel->readParams(&s.stack);
        // Taken before the pick as the yardstick for the whole record, along with the button's
        // style.
        const VXMP_SELECTIVECOLOR before = filled().selectiveColor[0];
        const QString style = button(0)->styleSheet();
        auto* centre = get<QPushButton>("eyedropper_button");
        QTest::mouseClick(centre, Qt::LeftButton);
        // Qt gives -1 as the hue of a grey. Stored as a centre it would spoil the ramp, so the
        // pick only ends the eyedropper.
        panel->setColorHue(-1, 0, 128);
        EXPECT_FALSE(centre->isChecked()) << id;
        EXPECT_EQ(centers()[0], 0) << id;
        EXPECT_EQ(panel->currentColor().hslHue(), 0) << id;
        EXPECT_EQ(button(0)->styleSheet(), style) << id;
        EXPECT_TRUE(sameRecord(filled().selectiveColor[0], before)) << id;
    }

    // Widen and narrow, product edition.
    build(kProduct);
    Stack s = switchedOn();
    panel->readParams(&s.stack);
    auto* plus = get<QPushButton>("eyeDropperPlusButton");
    QTest::mouseClick(plus, Qt::LeftButton);
    ASSERT_TRUE(plus->isChecked());
    clearSpies();
    // The full part 352 to 7 does not contain 30, so its nearer end m moves there. The slope of 15
    // goes with it and p becomes 45, while r and a stay.
    panel->setColorHue(30, 0, 0);
    EXPECT_FALSE(plus->isChecked());
    EXPECT_EQ(rampOf(filled().selectiveColor[0]), (Ramp { 337, 352, 30, 45 })) << "widened to take in 30";
    EXPECT_GE(changed->count(), 1);
    EXPECT_GE(deactivated->count(), 1);

    auto* minus = get<QPushButton>("eyeDropperMinusButton");
    QTest::mouseClick(minus, Qt::LeftButton);
    // 25 lies inside 352 to 30, 5 degrees from m but 33 from a, so the upper end gives way and the
    // lower one must not move.
    panel->setColorHue(25, 0, 0);
    EXPECT_FALSE(minus->isChecked());
    const Ramp narrowed = rampOf(filled().selectiveColor[0]);
    EXPECT_EQ(narrowed.r, 337);
    EXPECT_EQ(narrowed.a, 352);
    EXPECT_LT(narrowed.m, 30) << "narrowed from the end nearer the hue";
    EXPECT_LT(narrowed.p, 45);
}

TEST_F(SelectiveColorWidgetTest, HueDialogAcceptedAndCancelled)
{
    for (const char* id : { kProduct, kEdition }) {
        build(id);
        int shownHue = -1;
        bool accept = false;
        // Takes the place of the dialog. It writes 75 even when it reports a cancel, so the panel
        // must go by the returned flag and not by the changed value. The captured locals have to
        // live as long as the panel may call it.
        panel->setHueDialogRunner([&](int initial, int* hue) {
            shownHue = initial;
            *hue = 75;
            return accept;
        });
        Stack s = switchedOn();
        panel->readParams(&s.stack);
        QPushButton* target = button(2);
        // Chosen beforehand, because a first click on another range announces a change by itself
        // and would upset the count of 0 after the cancel.
        QTest::mouseClick(target, Qt::LeftButton);
        const VXMParams unchanged = filled();
        const int before = centers()[2];
        clearSpies();
        QTest::mouseDClick(target, Qt::LeftButton);
        // The dialog has to open on the range's present centre.
        EXPECT_EQ(shownHue, before) << id;
        EXPECT_EQ(centers()[2], before) << "cancelled";
        EXPECT_EQ(changed->count(), 0);
        EXPECT_TRUE(sameRecord(filled().selectiveColor[2], unchanged.selectiveColor[2]));

        accept = true;
        QTest::mouseDClick(target, Qt::LeftButton);
        EXPECT_EQ(centers()[2], 75) << id;
        EXPECT_GE(changed->count(), 1);
        EXPECT_GE(deactivated->count(), 1);
        EXPECT_EQ(target->styleSheet(), editedStyle(75));
        const VXMP_SELECTIVECOLOR out = filled().selectiveColor[2];
        // The ramp in the record must follow the new centre, not only the button and the global
        // array.
        EXPECT_EQ(FourHandleSlider::getCenter(out.a, out.m), 75) << id;
    }
}

TEST_F(SelectiveColorWidgetTest, ResetRestoresDefaultsKeepsTheSwitchAndAnnounces)
{
    for (const char* id : { kProduct, kEdition }) {
        build(id);
        Stack s = switchedOn();
        s.p().bSplitColor = true;
        s.p().iSplitColorWarm = 40;
        for (int k = 0; k < 8; ++k) {
            // The same ramp for all ranges puts the full part at 40 to 80, away from the defaults,
            // so the reset has something to undo in every record.
            setRecord(s.p().selectiveColor[k], { 10, 40, 80, 110 }, 9, 9, 9);
        }
        panel->readParams(&s.stack);
        QTest::mouseClick(button(3), Qt::LeftButton);
        // Guards the test itself: the first centre must really have moved before the reset is
        // asked to bring it back.
        ASSERT_NE(centers()[0], 0);
        clearSpies();
        QTest::mouseClick(get<QToolButton>("resetParamsButton"), Qt::LeftButton);

        const int count = panel->rangeCount();
        // One signal for each range and one more: 7 in the product edition and 9 in the other.
        // Changes may come more often, but none of them may claim to be still moving.
        EXPECT_EQ(deactivated->count(), count + 1) << id;
        EXPECT_GE(changed->count(), count + 1) << id;
        for (const QList<QVariant>& args : *changed)
            EXPECT_FALSE(args.at(0).toBool());
        // The reset goes through all the ranges and must still end on the one shown before.
        EXPECT_EQ(QSettings().value(kIndexKey).toInt(), 3) << "the range chosen before";
        EXPECT_TRUE(get<QRadioButton>("selectiveRadioButton")->isChecked());
        // The product edition's range 3 ends at 179: its full part 172 to 187 has the middle
        // 179.5, which is rounded down. The ramp itself is still the default one round 180.
        const std::vector<int> builtIn = product() ? std::vector<int> { 0, 60, 120, 180, 240, 300 }
                                                   : std::vector<int> { 0, 20, 60, 120, 180, 240, 280, 320 };
        for (int k = 0; k < count; ++k) {
            // The product edition's slider centres the chosen range on the
            // middle of its full part, rounded down.
            if (k == 3 && product())
                EXPECT_EQ(centers()[k], builtIn[size_t(k)] - 1);
            else
                EXPECT_EQ(centers()[k], builtIn[size_t(k)]) << id << " " << k;
        }
        // The engine defaults around the built-in centres.
        const std::vector<Ramp> defaults = product()
            ? std::vector<Ramp> { { 337, 352, 7, 22 }, { 37, 52, 67, 82 }, { 97, 112, 127, 142 },
                  { 157, 172, 187, 202 }, { 217, 232, 247, 262 }, { 277, 292, 307, 322 } }
            : std::vector<Ramp> { { 337, 352, 7, 22 }, { 357, 12, 27, 42 }, { 37, 52, 67, 82 }, { 97, 112, 127, 142 },
                  { 157, 172, 187, 202 }, { 217, 232, 247, 262 }, { 257, 272, 287, 302 }, { 297, 312, 327, 342 } };
        const VXMParams out = filled();
        for (int k = 0; k < count; ++k) {
            const VXMP_SELECTIVECOLOR& c = out.selectiveColor[k];
            EXPECT_EQ(rampOf(c), defaults[size_t(k)]) << id << " " << k;
            EXPECT_EQ(c.H, 0);
            EXPECT_EQ(c.S, 0);
            EXPECT_EQ(c.L, 0);
        }
        // The colour and split switches go back to off with the values, while the group switch is
        // kept on.
        EXPECT_FALSE(out.bSelectiveColor);
        EXPECT_FALSE(out.bSplitColor);
        EXPECT_EQ(out.iSplitColorWarm, 0);
        EXPECT_TRUE(out.bGroupSelectiveColor);
    }
}

TEST_F(SelectiveColorWidgetTest, RampLabelTexts)
{
    build(kProduct);
    Stack s;
    panel->readParams(&s.stack);
    // The text shows who wrote the label last: the ramp reaction puts a single dash between the
    // halves, the other two writers put two hyphens.
    EXPECT_EQ(get<QLabel>("rampLabel")->text(), QString::fromUtf8("337°/352° – 7°\\22°")) << "by the ramp reaction";
    // Called only for its effect on the label; the returned values are not needed.
    filled();
    EXPECT_EQ(get<QLabel>("rampLabel")->text(), QString::fromUtf8("337°/352° -- 7°\\22°")) << "by fillParams";
    build(kEdition);
    panel->readParams(&s.stack);
    // This edition shows the two hyphens straight after readParams, without any fillParams.
    EXPECT_EQ(get<QLabel>("rampLabel")->text(), QString::fromUtf8("337°/352° -- 7°\\22°")) << "by the record's display";
}

TEST_F(SelectiveColorWidgetTest, ToolPresets)
{
    build(kProduct);
    ToolPresetManager* manager = panel->toolPresetManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->getPresetDirectory(), QStringLiteral("SelectiveColor"));
    EXPECT_EQ(manager->getPresetFileExtension(), QStringLiteral("selectivecolor"));
    // Clears presets that an interrupted earlier run may have left, so the saved one below starts
    // from an empty folder.
    QDir(manager->userFolder()).removeRecursively();

    manager->activatePreset(QStringLiteral("Beach"), BUILT_IN);
    // The preset brings its own chosen range along, and activating it stores that index.
    EXPECT_EQ(QSettings().value(kIndexKey).toInt(), 2);
    EXPECT_GE(changed->count(), 1);
    const VXMParams beach = filled();
    EXPECT_TRUE(beach.bSelectiveColor);
    EXPECT_TRUE(beach.bGroupSelectiveColor);
    // The expected ramps by range index; unlike the defaults they are uneven, so each of the four
    // hues is checked for itself.
    const Ramp ramps[] = { { 301, 5, 35, 84 }, { 352, 30, 60, 136 }, { 73, 135, 165, 202 }, { 134, 175, 205, 245 },
        { 155, 205, 235, 287 }, { 205, 235, 265, 336 } };
    const int s[] = { 10, 5, 5, 5, 10, 5 };
    const int l[] = { 5, -10, 5, -5, 5, -5 };
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(rampOf(beach.selectiveColor[k]), ramps[k]) << k;
        EXPECT_EQ(beach.selectiveColor[k].S, s[k]) << k;
        EXPECT_EQ(beach.selectiveColor[k].L, l[k]) << k;
    }
    // This is the saturation of record 2, so the controls have followed the preset's range and not
    // stayed on range 0.
    EXPECT_EQ(get<SpinBoxWrapper>("saturationSpinBox")->value(), 5) << "range 2 shown";

    // Saved under a name and loaded back after other edits.
    get<SpinBoxWrapper>("hueSpinBox")->QSpinBox::setValue(-25);
    // Taken after the hue edit and before saving, as the yardstick for the loaded preset.
    const VXMParams saved = filled();
    ASSERT_TRUE(manager->savePreset(QStringLiteral("Mine")));
    // Another preset in between changes the records and moves the index to 0, so the 2 and the hue
    // of -25 found later can only come from the saved file.
    manager->activatePreset(QStringLiteral("Ocean"), BUILT_IN);
    EXPECT_EQ(QSettings().value(kIndexKey).toInt(), 0);
    manager->activatePreset(QStringLiteral("Mine"), USER_DEFINED);
    EXPECT_EQ(QSettings().value(kIndexKey).toInt(), 2);
    const VXMParams loaded = filled();
    // Covers records 6 and 7 too, which this edition writes as zeros both times.
    for (int k = 0; k < 8; ++k)
        EXPECT_TRUE(sameRecord(loaded.selectiveColor[k], saved.selectiveColor[k])) << k;
    EXPECT_EQ(loaded.selectiveColor[2].H, -25);
    QDir(manager->userFolder()).removeRecursively();
}

} // namespace
