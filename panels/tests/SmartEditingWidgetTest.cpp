/*
 * Tests the smart editing panel for two product ids, covering its skin row, its scene display and
 * a slider that is switched on by clicking it. Parameter stacks go in through readParams() and
 * come out through fillParams(), while postApply() brings in the detector's result. The scene
 * display is driven by the CategoryBroadcaster instead. The product must be set before the panel
 * is built, so each test starts with build().
 */
#include "SmartEditingWidget.h"

#include <memory>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "CategoryBroadcaster.h"
#include "Environment.h"
#include "PanelsTestHelpers.h"
#include "Preset.h"
#include "PresetGroup.h"
#include "SliderWrapper.h"
#include "SpinBoxWrapper.h"

namespace {

using PanelsTest::child;
using PanelsTest::Stack;

const char kProduct[] = "Lumvane Photo";
const char kEdition[] = "Vexmoor Deskline v3";

// Owns the panel and wraps the calls that take raw stack pointers, so the tests can work with
// whole Stack objects.
class SmartEditingWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The default QSettings object works with the application's organisation and name, so
        // these are set before the settings are cleared.
        Environment::initApp(QStringLiteral("Orbeline"), QStringLiteral("Panels Test"), QStringLiteral("1"));
        QSettings().clear();
    }
    // The broadcaster outlives the panel, so the presets are taken out again before the next test.
    void TearDown() override { CategoryBroadcaster::instance()->setCurrentImagePresets({}, {}); }
    void build(const char* productId)
    {
        Environment::setProductId(productId);
        // The new panel is constructed before reset() deletes the old one, so the two exist side
        // by side for a moment when build() is called again.
        panel.reset(new SmartEditingWidget);
        panel->resize(panel->sizeHint());
        panel->show();
        // Later steps read visibility and send mouse clicks, which need a window that is really on
        // screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    }
    template <typename T>
    T* get(const char* name)
    {
        return child<T>(panel.get(), name);
    }
    // Passes on a detector result in which only the dark skin flag can be set. The panel works on
    // a copy, so the caller's stack stays as it was.
    void detect(bool darkSkin, const Stack& stack)
    {
        VXMDetector detector{};
        detector.isDarkSkin = darkSkin;
        Stack copy(stack);
        panel->postApply(&copy.stack, &detector);
    }
    // Fills a copy and returns its first record. The same start stack can thus be filled several
    // times with results that do not build on one another.
    VXMParams filled(const Stack& stack)
    {
        Stack copy(stack);
        panel->fillParams(&copy.stack);
        return copy.p();
    }

    std::unique_ptr<SmartEditingWidget> panel;
};

// The row depends on the detector: without dark skin it passes the stack through, with dark skin
// it shows and writes the values.
TEST_F(SmartEditingWidgetTest, DarkSkinIsEditedOnlyForImagesWithDarkSkin)
{
    build(kEdition);
    auto* box = get<QCheckBox>("aiSkinCheckBox");
    QSignalSpy changed(panel.get(), SIGNAL(changed(bool)));
    QSignalSpy request(panel.get(), SIGNAL(requestRootOrSubcategoryPreset(bool, int)));

    Stack stack;
    stack.p().bDarkSkin = true;
    stack.p().iDarkSkin = 120;
    // Read before any fill: the full range keeps 120.
    panel->readParams(&stack.stack);
    EXPECT_EQ(get<SliderWrapper>("aiSkinSlider")->value(), 120);
    EXPECT_EQ(get<SpinBoxWrapper>("aiSkinSpinBox")->value(), 120);

    // No dark skin: unavailable, unchecked whatever the stack holds, passed through.
    detect(false, stack);
    panel->readParams(&stack.stack);
    EXPECT_FALSE(box->isChecked());
    // Has 17 where the stack that was read has 120. A result of 17 means passed through, 120 means
    // written by the panel.
    Stack other;
    other.p().bDarkSkin = true;
    other.p().iDarkSkin = 17;
    EXPECT_TRUE(filled(other).bDarkSkin);
    EXPECT_EQ(filled(other).iDarkSkin, 17);

    // Dark skin: available and shown from the stack; written back as read.
    detect(true, stack);
    EXPECT_TRUE(box->isEnabled());
    // detect() alone has updated the check box from the stack; readParams() is called only
    // afterwards.
    EXPECT_TRUE(box->isChecked());
    panel->readParams(&stack.stack);
    EXPECT_TRUE(filled(other).bDarkSkin);
    EXPECT_EQ(filled(other).iDarkSkin, 120);
    // Lets queued events run first, so that a delayed announcement would be counted too.
    QApplication::processEvents();
    EXPECT_EQ(changed.count(), 0) << "reading and detecting announce nothing";
    EXPECT_EQ(request.count(), 0);

    // A user's toggle: changed first, then the preset request.
    QList<QString> order;
    QObject::connect(panel.get(), &SmartEditingWidget::changed, [&](bool moving) {
        EXPECT_FALSE(moving);
        order << QStringLiteral("changed");
    });
    QObject::connect(panel.get(), &SmartEditingWidget::requestRootOrSubcategoryPreset, [&](bool root, int sub) {
        order << QStringLiteral("request %1 %2").arg(root).arg(sub);
    });
    // Each toggle adds two entries. Switching off asks with root true, written as 1, and switching
    // on asks with root false, written as 0; the second argument is 1 both times.
    box->setChecked(false);
    box->setChecked(true);
    EXPECT_EQ(order, (QList<QString>{ "changed", "request 1 1", "changed", "request 0 1" }));
}

// In this build the row shows bSkintone and its strength, and the check box is hidden. The
// detector reports no dark skin, yet the row still follows the stack.
TEST_F(SmartEditingWidgetTest, ProductBuildSkinToneFollowsTheStack)
{
    build(kProduct);
    QSignalSpy request(panel.get(), SIGNAL(requestRootOrSubcategoryPreset(bool, int)));
    auto* box = get<QCheckBox>("aiSkinCheckBox");
    EXPECT_FALSE(box->isVisible());
    for (bool on : { true, false }) {
        Stack stack;
        stack.p().bSkintone = on;
        stack.p().iSkintoneAutoStrength = 140;
        panel->readParams(&stack.stack);
        detect(false, stack);
        EXPECT_EQ(get<SpinBoxWrapper>("aiSkinSpinBox")->isEnabled(), on);
        // Starts from a fresh stack, so both values must come from the panel. The strength of 140
        // is written even when the row is off.
        const VXMParams p = filled(Stack());
        EXPECT_EQ(p.bSkintone, on);
        EXPECT_EQ(p.iSkintoneAutoStrength, 140);
    }
    // Even when toggled from code, the hidden box must not ask for a preset.
    box->setChecked(true);
    EXPECT_EQ(request.count(), 0);
}

// Steps through combinations of presets and checks the label, the button and the skin tone row
// after each one.
TEST_F(SmartEditingWidgetTest, SceneDisplayFollowsTheBroadcaster)
{
    PresetGroup group(QStringLiteral("Scenes"));
    QSharedPointer<Preset> picked(new Preset);
    picked->setName(QStringLiteral("Landscape"));
    picked->setVersion(5);
    group.appendPreset(picked);
    QSharedPointer<Preset> other(new Preset);
    other->setVersion(6);

    for (const char* id : { kProduct, kEdition }) {
        SCOPED_TRACE(id);
        build(id);
        const bool product = Environment::isLumvane();
        auto* label = get<QLabel>("sceneLabel");
        auto* button = get<QToolButton>("detectToolButton");
        // On the second pass the broadcaster still holds the presets of the first, yet a new panel
        // has to start with the button disabled.
        EXPECT_FALSE(button->isEnabled());
        CategoryBroadcaster* broadcaster = CategoryBroadcaster::instance();

        broadcaster->setCurrentImagePresets(picked, picked);
        EXPECT_TRUE(label->text().contains(QStringLiteral("Landscape")));
        EXPECT_FALSE(label->isHidden());
        EXPECT_FALSE(button->isEnabled()) << "the image carries the picked preset";
        if (!product) {
            EXPECT_FALSE(get<QLabel>("skinToneLabel")->isHidden()) << "format 5 has the skin tone row";
        }

        // The image now carries a preset other than the picked one, so detection is offered. The
        // skin tone row follows the first preset: version 6 hides it although the picked one is
        // version 5.
        broadcaster->setCurrentImagePresets(other, picked);
        EXPECT_TRUE(button->isEnabled());
        if (!product) {
            EXPECT_TRUE(get<QLabel>("skinToneLabel")->isHidden());
        }
        broadcaster->setCurrentImagePresets({}, picked);
        EXPECT_TRUE(button->isEnabled());

        broadcaster->setCurrentImagePresets(other, {});
        EXPECT_TRUE(label->isHidden());

        QSignalSpy request(panel.get(), SIGNAL(requestCategoryPreset()));
        // click() has no effect on a disabled button, so the one request also shows that the
        // button is still enabled without a picked preset.
        button->click();
        EXPECT_EQ(request.count(), 1);

        panel->showSDFrame(true);
        EXPECT_FALSE(get<QFrame>("sdFrame")->isHidden());
        // The spacer appears together with the frame on the edition only; the other product hides
        // the scene label and button instead.
        EXPECT_EQ(get<QFrame>("spacerFrame")->isHidden(), product);
        if (product) {
            EXPECT_TRUE(label->isHidden());
            EXPECT_TRUE(button->isHidden());
        }
        panel->showSDFrame(false);
        EXPECT_TRUE(get<QFrame>("sdFrame")->isHidden());
        EXPECT_TRUE(get<QFrame>("spacerFrame")->isHidden());
    }
}

// A click on the disabled slider must do two things in order: switch the row on, then move the
// slider to where the click was.
TEST_F(SmartEditingWidgetTest, ClickOnTheDisabledSliderSwitchesItOn)
{
    build(kEdition);
    auto* slider = get<SliderWrapper>("dynamicSlider");
    auto* box = get<QCheckBox>("dynamicCheckBox");
    QSignalSpy changed(panel.get(), SIGNAL(changed(bool)));
    // The hidden switch announces nothing of its own.
    box->setChecked(true);
    box->setChecked(false);
    QApplication::processEvents();
    EXPECT_EQ(changed.count(), 0);

    ASSERT_FALSE(slider->isEnabled());
    // Clicks two pixels from the right end at half height, which is why a value above 90 is
    // expected.
    QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, QPoint(slider->width() - 2, slider->height() / 2));
    // The position is applied only after the slider has been enabled, so pending events must run
    // before the result is read.
    QApplication::processEvents();
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(slider->isEnabled());
    EXPECT_TRUE(get<SpinBoxWrapper>("dynamicWBSpinBox")->isEnabled());
    const VXMParams p = filled(Stack());
    EXPECT_TRUE(p.bDynamic);
    EXPECT_GT(p.iDynamic, 90) << "the click's position is applied once the slider is enabled";
    // Has to be an ASSERT, since the next line reads the first signal. Switching the box on
    // announces nothing, as shown above, which leaves the slider's change alone.
    ASSERT_EQ(changed.count(), 1) << "only the slider's own change is announced";
    EXPECT_FALSE(changed.at(0).at(0).toBool());
}

} // namespace
