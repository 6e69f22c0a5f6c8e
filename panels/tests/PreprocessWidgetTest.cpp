/*
 * Drives a PreprocessWidget through its real controls, found by object name, and checks what it
 * writes to layer 0 of a parameter stack and what it shows after reading one. The fixture builds a
 * fresh panel once the settings are empty and the product id is set; its two groups of looks reach
 * the panel only when a test hands them over. The usual path is to read a stack, move a control
 * and fill a copy of a stack, which leaves the original for the next check. Change signals, partly
 * delivered by the event loop, and the stored open state are tested as well.
 */
#include "PreprocessWidget.h"

#include <memory>

#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "DoubleSpinBoxWrapper.h"
#include "Environment.h"
#include "Look.h"
#include "LookGroup.h"
#include "PanelsTestHelpers.h"
#include "ParamHelpers.h"
#include "SliderWrapper.h"
#include "TreeComboBox.h"

namespace {

using PanelsTest::child;
using PanelsTest::Stack;

const char kGuidA[] = "00112233445566778899aabbccddeeff";
const char kGuidB[] = "0f0e0d0c0b0a09080706050403020100";
// Given to none of the looks, so the picker has no entry for it.
const char kUnknown[] = "ffffffffffffffffffffffffffffffff";

VXM_GUID guid(const char* text)
{
    return guidFromString(text);
}

class PreprocessWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Environment::initApp(QStringLiteral("Orbeline"), QStringLiteral("Panels Test"), QStringLiteral("1"));
        QSettings().clear();
        Environment::setProductId("Lumvane Photo");
        for (const char* name : { "Film", "Repair" }) {
            auto* group = new LookGroup(QLatin1String(name), nullptr);
            groups.append(group);
        }
        addLook(groups[0], "Warm", kGuidA);
        addLook(groups[1], "Faded", kGuidB);
        // Built last, after the product id is set, and without looks: tests that need them call
        // setInputLooks themselves.
        panel.reset(new PreprocessWidget);
    }
    void TearDown() override
    {
        // The panel goes first, because it may have been handed raw pointers to the groups that
        // are deleted next.
        panel.reset();
        qDeleteAll(groups);
    }
    static void addLook(LookGroup* group, const char* name, const char* guidText)
    {
        auto* look = new Look;
        look->setNames({ { QStringLiteral("user"), QLatin1String(name) } });
        look->setGuid(QLatin1String(guidText));
        group->appendLook(look);
    }
    template <typename T>
    T* get(const char* name)
    {
        return child<T>(panel.get(), name);
    }
    // Fills a copy of stack and returns its layer 0.
    VXMParams filled(const Stack& stack)
    {
        Stack copy(stack);
        panel->fillParams(&copy.stack);
        // Returned by value, since the copied stack ends with this function.
        return copy.p();
    }

    QList<LookGroup*> groups;
    std::unique_ptr<PreprocessWidget> panel;
};

TEST_F(PreprocessWidgetTest, ExposureEncodingBothWays)
{
    // Each stop counts 20 on top of an offset of 20, and the sign is reversed: 0.5 stops give -(20
    // + 10) = -30, and -0.5 stops give 30. No stops at all are stored as -20.
    const struct {
        double stops;
        int32_t stored;
    } encodings[] = { { 0.0, -20 }, { 0.5, -30 }, { -0.5, 30 }, { 5.0, -120 },
                      { -5.0, 120 }, { 1.5, -50 }, { -1.5, 50 }, { 1.0, -40 } };
    panel->enableDevParams(true);
    // While the box is off the fill does not take the exposure from the spin box, so the loop
    // needs it on.
    get<QCheckBox>("evCheckBox")->setChecked(true);
    for (const auto& e : encodings) {
        SCOPED_TRACE(e.stops);
        EXPECT_EQ(PreprocessWidget::encodeExposure(e.stops), e.stored);
        get<DoubleSpinBoxWrapper>("evDoubleSpinBox")->setValue(e.stops);
        Stack stack;
        const VXMParams p = filled(stack);
        EXPECT_TRUE(p.bPreprocessEV);
        EXPECT_EQ(p.iPreprocessEV, e.stored);
    }

    // Stored value, stops shown in the spin box, slider position.
    const struct {
        // Decoding takes the offset off again: -45 gives (45 - 20) / 20 = 1.25 stops, which is 25
        // on the slider. Stored values nearer to zero than 20, such as 10 and -19, show as 0
        // stops.
        int32_t stored;
        double stops;
        int slider;
    } decodings[] = { { 10, 0.0, 0 },   { 0, 0.0, 0 },     { -19, 0.0, 0 },  { -45, 1.25, 25 },
                      { 45, -1.25, -25 }, { -23, 0.15, 2 }, { -120, 5.0, 100 } };
    for (const auto& d : decodings) {
        SCOPED_TRACE(d.stored);
        Stack stack;
        stack.p().iPreprocessEV = d.stored;
        stack.p().bPreprocessEV = true;
        panel->readParams(&stack.stack);
        EXPECT_DOUBLE_EQ(get<DoubleSpinBoxWrapper>("evDoubleSpinBox")->value(), d.stops);
        EXPECT_EQ(get<SliderWrapper>("evSlider")->value(), d.slider);
    }
    // The spin box keeps the exact value the slider cannot show.
    Stack stack;
    stack.p().bPreprocessEV = true;
    stack.p().iPreprocessEV = -23;
    panel->readParams(&stack.stack);
    // The slider stands at 2 for this value; filling from it would give 0.1 stops and store -22.
    EXPECT_EQ(filled(stack).iPreprocessEV, -23);
}

TEST_F(PreprocessWidgetTest, SwitchedOffControlsKeepTheirValues)
{
    panel->setInputLooks(groups);
    Stack stack;
    stack.p().bPreprocessEV = false;
    stack.p().iPreprocessEV = -77;
    stack.p().binLUT = false;
    stack.p().inLUT = guid(kGuidB);
    panel->readParams(&stack.stack);
    // Would be stored as -60 if the box were on.
    get<DoubleSpinBoxWrapper>("evDoubleSpinBox")->setValue(2.0);
    Stack other = stack;
    // The target has both switches on, so finding them off afterwards proves that the panel wrote
    // them.
    other.p().bPreprocessEV = true;
    other.p().binLUT = true;
    const VXMParams p = filled(other);
    EXPECT_FALSE(p.bPreprocessEV);
    EXPECT_EQ(p.iPreprocessEV, -77);
    EXPECT_FALSE(p.binLUT);
    EXPECT_EQ(p.inLUT, guid(kGuidB));
}

TEST_F(PreprocessWidgetTest, CorrectiveFilterLooks)
{
    auto* combo = get<TreeComboBox>("lutComboBox");
    auto* box = get<QCheckBox>("lutCheckBox");
    panel->setInputLooks(groups);
    ASSERT_TRUE(box->isCheckable());
    // Only the groups are top-level rows; the looks sit below them.
    ASSERT_EQ(combo->model()->rowCount(), 2);
    const QModelIndex groupIndex = combo->model()->index(0, 0);
    EXPECT_EQ(combo->model()->data(groupIndex).toString(), QStringLiteral("Film"));
    EXPECT_FALSE(combo->model()->flags(groupIndex) & Qt::ItemIsSelectable) << "a group cannot be chosen";

    // On with no current item: the zero GUID.
    combo->setCurrentIndex(-1);
    box->setChecked(true);
    Stack stack;
    stack.p().inLUT = guid(kGuidA);
    EXPECT_TRUE(filled(stack).binLUT);
    // The stack came with kGuidA, so a zero GUID must have been written by the panel and cannot be
    // left over.
    EXPECT_EQ(filled(stack).inLUT, zeroGuid());

    // A look inside a collapsed group is selected and shown.
    stack.p().binLUT = true;
    stack.p().inLUT = guid(kGuidB);
    panel->readParams(&stack.stack);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Faded"));
    // Filled into a default stack, so the GUID can only come from the picker.
    EXPECT_EQ(filled(Stack()).inLUT, guid(kGuidB));

    // An unknown or zero GUID leaves the selection.
    for (const VXM_GUID& other : { guid(kUnknown), zeroGuid() }) {
        Stack unknown;
        unknown.p().binLUT = true;
        unknown.p().inLUT = other;
        panel->readParams(&unknown.stack);
        EXPECT_EQ(combo->currentText(), QStringLiteral("Faded"));
    }

    // No looks: an empty picker and a box that cannot be checked.
    panel->setInputLooks({});
    EXPECT_EQ(combo->count(), 0);
    EXPECT_FALSE(box->isCheckable());
}

// A box that cannot be checked for want of looks says nothing about the
// image: its filter stays as the stack had it.
TEST_F(PreprocessWidgetTest, WithoutInputLooksTheFilterIsPassedThrough)
{
    // The untouched panel has to come first: once setInputLooks has been called, the same panel
    // can no longer stand for one that was never given looks.
    for (bool setEmpty : { false, true }) {
        SCOPED_TRACE(setEmpty);
        if (setEmpty)
            panel->setInputLooks({});
        for (bool on : { true, false }) {
            Stack stack;
            stack.p().binLUT = on;
            stack.p().inLUT = guid(kGuidA);
            stack.p().bNeutralDensity = true;
            panel->readParams(&stack.stack);
            // An edit elsewhere in the panel. It has to reach the stack although the filter is
            // passed through.
            get<QCheckBox>("ndCheckBox")->setChecked(false);
            const VXMParams p = filled(stack);
            EXPECT_EQ(p.binLUT, on);
            EXPECT_EQ(p.inLUT, guid(kGuidA));
            EXPECT_FALSE(p.bNeutralDensity) << "other edits are written";
        }
    }
}

TEST_F(PreprocessWidgetTest, DeveloperViewSetsTheExposureButNotItsSwitch)
{
    auto* box = get<QCheckBox>("evCheckBox");
    QSignalSpy changed(panel.get(), SIGNAL(changed(bool)));
    for (bool evOn : { true, false }) {
        box->setChecked(evOn);
        panel->enableDevParams(true);
        EXPECT_FALSE(box->isHidden());
        Stack stack;
        // No exposure encodes to 7, as the smallest magnitude is 20, so a 7 in the result is the
        // stack's own value.
        stack.p().iPreprocessEV = 7;
        VXMParams p = filled(stack);
        EXPECT_EQ(p.bPreprocessEV, evOn);
        // Turning the developer view on sets one stop, stored as -40; turning it off goes back to
        // none, stored as -20. With the box off the stack's value stays either way.
        EXPECT_EQ(p.iPreprocessEV, evOn ? -40 : 7);
        panel->enableDevParams(false);
        EXPECT_TRUE(box->isHidden());
        p = filled(stack);
        EXPECT_EQ(p.bPreprocessEV, evOn);
        EXPECT_EQ(p.iPreprocessEV, evOn ? -20 : 7);
    }
    EXPECT_GT(changed.count(), 0) << "a new exposure is announced";
}

TEST_F(PreprocessWidgetTest, StrengthChangesAreAnnouncedFromTheEventLoop)
{
    QSignalSpy changed(panel.get(), SIGNAL(changed(bool)));
    auto* slider = get<SliderWrapper>("ndStrengthSlider");
    // Emits the signal directly, without moving the slider, so only the panel's reaction is
    // tested.
    emit slider->valueChanged(42, false);
    EXPECT_EQ(changed.count(), 0);
    QApplication::processEvents();
    EXPECT_EQ(changed.count(), 1);
    // The exposure slider reaches the spin box the same way.
    emit get<SliderWrapper>("evSlider")->valueChanged(30, false);
    EXPECT_DOUBLE_EQ(get<DoubleSpinBoxWrapper>("evDoubleSpinBox")->value(), 0.0);
    QApplication::processEvents();
    // Slider position 30 at 20 per stop is 1.5 stops. Just before the events ran the spin box
    // still showed 0.
    EXPECT_DOUBLE_EQ(get<DoubleSpinBoxWrapper>("evDoubleSpinBox")->value(), 1.5);
}

TEST_F(PreprocessWidgetTest, KeyPTogglesThePanelAndStoresIt)
{
    auto* showButton = get<QToolButton>("showButton");
    EXPECT_FALSE(showButton->isChecked()) << "collapsed without a stored state";
    panel->show();
    panel->activateWindow();
    // Keys are sent only once the window is active, and the test stops here if it never is.
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
    QTest::keyClick(panel.get(), Qt::Key_P);
    EXPECT_TRUE(showButton->isChecked());
    EXPECT_TRUE(QSettings().value(QStringLiteral("ShowPreprocessTool")).toBool());
    QTest::keyClick(panel.get(), Qt::Key_P);
    EXPECT_FALSE(showButton->isChecked());
    EXPECT_FALSE(QSettings().value(QStringLiteral("ShowPreprocessTool")).toBool());

    QSettings().setValue(QStringLiteral("ShowPreprocessTool"), true);
    // Never shown and sent no key, so its constructor alone has to pick up the stored state.
    PreprocessWidget next;
    EXPECT_TRUE(child<QToolButton>(&next, "showButton")->isChecked());
}

} // namespace
