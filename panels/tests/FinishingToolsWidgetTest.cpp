// The finishing-tools panel: layer 3 and mask 3 to and from the controls,
// the change signals, reset, tool presets and the show state.
#include "FinishingToolsWidget.h"

#include <cmath>
#include <cstring>
#include <memory>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "Environment.h"
#include "PanelsTestHelpers.h"
#include "SliderWrapper.h"
#include "SpinBoxWrapper.h"
#include "ToolPresetWidget.h"

namespace {

using PanelsTest::child;

// One row of the panel. The name is the stem of the row's control names, so "tint" leads to
// "tintSlider", "tintSpinBox" and "tintCheckbox", while the two member pointers let a loop reach
// the matching switch and value in any VXMParams.
struct Adjustment {
    const char* name;
    bool VXMParams::*on;
    int32_t VXMParams::*value;
};

// The stems do not always match the field names: "colorTemp" goes with iFinishTemp and
// "colorVibrance" with iFinishVibrancy.
const Adjustment kAdjustments[] = {
    { "colorTemp", &VXMParams::bFinishTemp, &VXMParams::iFinishTemp },
    { "tint", &VXMParams::bFinishTint, &VXMParams::iFinishTint },
    { "exposure", &VXMParams::bFinishExposure, &VXMParams::iFinishExposure },
    { "contrast", &VXMParams::bFinishContrast, &VXMParams::iFinishContrast },
    { "highlights", &VXMParams::bFinishHighlights, &VXMParams::iFinishHighlights },
    { "shadows", &VXMParams::bFinishShadows, &VXMParams::iFinishShadows },
    { "whites", &VXMParams::bFinishWhites, &VXMParams::iFinishWhites },
    { "blacks", &VXMParams::bFinishBlacks, &VXMParams::iFinishBlacks },
    { "colorVibrance", &VXMParams::bFinishVibrancy, &VXMParams::iFinishVibrancy },
    { "saturation", &VXMParams::bFinishSaturation, &VXMParams::iFinishSaturation },
};

class FinishingToolsWidgetTest : public ::testing::Test {
protected:
    // The order matters. A default QSettings finds its store through the application's names, so
    // initApp comes first, and the settings and saved presets are removed before the panel is
    // built so that its constructor meets a first run.
    void SetUp() override
    {
        Environment::initApp(QStringLiteral("Orbeline"), QStringLiteral("Panels Test"), QStringLiteral("1"));
        QSettings().clear();
        QDir(Environment::presetsLocation() + QStringLiteral("FinishingTools")).removeRecursively();
        panel = std::make_unique<FinishingToolsWidget>();
    }

    // The Latin-1 copy of the name is a temporary that lives until the full expression ends, so
    // the pointer stays valid for the whole call to child.
    template <typename T>
    T* get(const QString& name)
    {
        return child<T>(panel.get(), name.toLatin1().constData());
    }
    SliderWrapper* slider(const char* name) { return get<SliderWrapper>(QLatin1String(name) + "Slider"); }
    SpinBoxWrapper* spin(const char* name) { return get<SpinBoxWrapper>(QLatin1String(name) + "SpinBox"); }
    // The suffix has a lower-case b, unlike "SpinBox" above, and object names are case-sensitive.
    QCheckBox* box(const char* name) { return get<QCheckBox>(QLatin1String(name) + "Checkbox"); }
    QRadioButton* power() { return get<QRadioButton>(QStringLiteral("finishingToolsRadioButton")); }
    QComboBox* presets() { return get<ToolPresetWidget>(QStringLiteral("toolPresetWidget"))->comboBox(); }

    // Returns what the panel writes into a new stack of four layers, the smallest that has the
    // layer 3 it uses. Fields the panel does not write keep their constructed values.
    std::unique_ptr<QVXMParams> filled()
    {
        auto stack = std::make_unique<QVXMParams>(4);
        panel->fillParams(stack.get());
        return stack;
    }
    // Shows a stack whose layer 3 and mask 3 the caller edits.
    template <typename Edit>
    void show(Edit edit)
    {
        // The stack is new on each call, so fields that edit leaves alone are read with their
        // constructed values and not with those of an earlier show.
        QVXMParams stack(4);
        edit(stack.params[3], stack.masks[3]);
        panel->readParams(&stack);
    }

    std::unique_ptr<FinishingToolsWidget> panel;
};

TEST_F(FinishingToolsWidgetTest, FillWritesLayerThreeAndItsMask)
{
    struct Case {
        bool on;
        int blend;
        uint32_t type;
        float transparency;
    };
    // The mask type follows the switch alone, 1 for on and 0 for off, whatever the blend. The
    // transparency is the blend turned round: 30 gives 1 - 30 / 100 = 0.7, also when the group is
    // off.
    for (const Case& c : { Case{ true, 100, 1, 0.0f }, Case{ false, 100, 0, 0.0f }, Case{ false, 30, 0, 0.7f },
                           Case{ true, 20, 1, 0.8f } }) {
        SCOPED_TRACE(testing::Message() << c.on << " " << c.blend);
        // Clears the ten switches first, so that exposure is the only one on when the fill is
        // checked.
        show([](VXMParams& p, VXMMask&) {
            for (const Adjustment& a : kAdjustments)
                p.*a.on = false;
        });
        power()->setChecked(c.on);
        slider("strength")->setValue(c.blend);
        box("exposure")->setChecked(true);
        slider("exposure")->setValue(-20);
        slider("contrast")->setValue(35); // off: the value is still written

        auto stack = filled();
        const VXMParams& p = stack->params[3];
        EXPECT_EQ(p.bGroupFinishing, c.on);
        for (const Adjustment& a : kAdjustments)
            EXPECT_EQ(p.*a.on, QLatin1String(a.name) == QLatin1String("exposure")) << a.name;
        EXPECT_EQ(p.iFinishExposure, -20);
        EXPECT_EQ(p.iFinishContrast, 35);
        EXPECT_EQ(stack->masks[3].type, c.type);
        // The comparison is exact, so the sum is done in double and narrowed to float once at the
        // end. Doing it in float could differ in the last bit.
        EXPECT_EQ(stack->masks[3].transparency, float(1.0 - c.blend / 100.0));
        // Layers 0 to 2 are not the panel's.
        const QVXMParams fresh(4);
        for (int layer = 0; layer < 3; ++layer)
            EXPECT_EQ(std::memcmp(&stack->params[layer], &fresh.params[layer], sizeof(VXMParams)), 0) << layer;
    }
}

TEST_F(FinishingToolsWidgetTest, BlendReadsBackFromTheStoredTransparency)
{
    // Each whole blend has to survive the trip through a float. Blend 20 is stored as about
    // 0.80000001, which reads back as 19.999999, so the panel has to round to the nearest number;
    // cutting off the fraction would show 19.
    for (int blend = 0; blend <= 100; ++blend) {
        // Moves the slider off the expected value first, using 10 when 50 itself is the target, so
        // a read that did nothing would fail.
        slider("strength")->setValue(blend == 50 ? 10 : 50);
        QVXMParams stack(4);
        stack.masks[3].transparency = float(1.0 - blend / 100.0);
        panel->readParams(&stack);
        ASSERT_EQ(slider("strength")->value(), blend);
        ASSERT_EQ(spin("strength")->value(), blend);
    }
    struct Case {
        float transparency;
        int blend;
    };
    // 0.625 gives 37.5, which rounds up to 38. Finite values outside 0 to 1 end at the nearer
    // limit, so 1.5 shows 0 and -1e30 shows 100. NaN and both infinities show 100, which makes
    // INFINITY differ from the merely huge 1e30.
    for (const Case& c : { Case{ 0.625f, 38 }, Case{ std::nanf(""), 100 }, Case{ INFINITY, 100 },
                           Case{ -INFINITY, 100 }, Case{ 1e30f, 0 }, Case{ -1e30f, 100 }, Case{ 1.5f, 0 } }) {
        SCOPED_TRACE(c.transparency);
        // 55 is none of the expected results, so controls left untouched would be noticed.
        slider("strength")->setValue(55);
        show([&c](VXMParams&, VXMMask& m) { m.transparency = c.transparency; });
        EXPECT_EQ(slider("strength")->value(), c.blend);
        EXPECT_EQ(spin("strength")->value(), c.blend);
    }
}

TEST_F(FinishingToolsWidgetTest, ReadShowsOnlyWhatDiffersFromThePanel)
{
    power()->setChecked(true);
    box("tint")->setChecked(true);
    slider("tint")->setValue(12);
    spin("tint")->setValue(12);
    // A spin box out of step with its slider shows whether readParams
    // rewrote the row.
    spin("tint")->setValue(77);

    // The fill takes 12 for tint from the slider, not 77 from the spin box, so this stack matches
    // the panel's layer 3 and the read has nothing to show.
    auto same = filled();
    same->params[0].iFinishTint = 99; // other layers do not matter
    same->params[1].bGroupFinishing = true;
    panel->readParams(same.get());
    EXPECT_EQ(spin("tint")->value(), 77);

    // The group switch off, a value changed behind it: shown all the same.
    auto other = filled();
    other->params[3].bGroupFinishing = false;
    other->masks[3].type = 0;
    other->params[3].iFinishWhites = -40;
    other->params[3].bFinishWhites = true;
    // One difference in layer 3 is enough to rewrite the other rows too. Tint is the same in both,
    // yet its spin box goes from 77 back to 12.
    panel->readParams(other.get());
    EXPECT_FALSE(power()->isChecked());
    EXPECT_TRUE(box("whites")->isChecked());
    EXPECT_EQ(slider("whites")->value(), -40);
    EXPECT_EQ(spin("whites")->value(), -40);
    EXPECT_EQ(spin("tint")->value(), 12);

    // Values beyond the controls' range are shown at its ends.
    show([](VXMParams& p, VXMMask&) {
        p.iFinishExposure = 100000;
        // The lowest 32-bit value, written as a subtraction because 2147483648 does not fit an int
        // and so cannot simply be negated as one.
        p.iFinishBlacks = -2147483647 - 1;
    });
    EXPECT_EQ(slider("exposure")->value(), 100);
    EXPECT_EQ(spin("exposure")->value(), 100);
    EXPECT_EQ(slider("blacks")->value(), -100);
}

TEST_F(FinishingToolsWidgetTest, ReadingNeverEmits)
{
    QSignalSpy changed(panel.get(), &FinishingToolsWidget::changed);
    QSignalSpy deactivated(panel.get(), &FinishingToolsWidget::deactivateCurrentPreset);
    show([](VXMParams& p, VXMMask& m) {
        p.bGroupFinishing = true;
        m.type = 1;
        m.transparency = 0.5f;
        for (const Adjustment& a : kAdjustments) {
            p.*a.on = true;
            p.*a.value = 33;
        }
    });
    // Slider and spin box edits report through the event loop, so the loop has to run before a
    // count of zero proves anything.
    QCoreApplication::processEvents();
    EXPECT_TRUE(power()->isChecked());
    EXPECT_EQ(slider("saturation")->value(), 33);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(deactivated.count(), 0);
}

// Takes the strength row and the ten adjustments through a drag and a typed digit each. An edit is
// held back until the event loop runs, and then gives one changed signal followed by one
// deactivateCurrentPreset.
TEST_F(FinishingToolsWidgetTest, EveryEditReportsAfterTheEventLoopAndDropsThePreset)
{
    show([](VXMParams& p, VXMMask& m) {
        p.bGroupFinishing = true;
        m.type = 1;
        for (const Adjustment& a : kAdjustments)
            p.*a.on = true;
    });
    // A hidden widget does not get the keyboard focus, which the typed rounds ask for.
    panel->show();
    QStringList names = { QStringLiteral("strength") };
    for (const Adjustment& a : kAdjustments)
        names << QLatin1String(a.name);
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        for (bool dragged : { true, false }) {
            // Selects a preset again in each round, since the edit before it left the box at -1
            // and the check at the end would otherwise pass by itself.
            presets()->setCurrentIndex(0);
            ASSERT_EQ(presets()->currentIndex(), 0);
            QStringList order;
            QList<bool> flags;
            // Context object for both connections. It is declared after order and flags and so is
            // destroyed before them, which ends the connections before the lambdas' references go
            // stale.
            QObject guard;
            QObject::connect(panel.get(), &FinishingToolsWidget::changed, &guard, [&](bool moving) {
                order << QStringLiteral("changed");
                flags << moving;
            });
            QObject::connect(panel.get(), &FinishingToolsWidget::deactivateCurrentPreset, &guard,
                             [&] { order << QStringLiteral("deactivate"); });
            auto* s = child<SliderWrapper>(panel.get(), (name + "Slider").toLatin1().constData());
            auto* b = child<SpinBoxWrapper>(panel.get(), (name + "SpinBox").toLatin1().constData());
            if (dragged) {
                s->setSliderDown(true);
                // The target has to differ from the present value, or there would be no change to
                // report: a slider already at 40 goes to 41.
                s->setSliderPosition(s->value() == 40 ? 41 : 40);
                s->setSliderDown(false);
            } else {
                b->setFocus();
                // With the old text selected the key replaces it. Without this the 7 would join
                // the digits already there.
                b->selectAll();
                QTest::keyClicks(b, QStringLiteral("7"));
            }
            EXPECT_TRUE(order.isEmpty()) << "reported before the event loop";
            QCoreApplication::processEvents();
            ASSERT_EQ(order, (QStringList{ QStringLiteral("changed"), QStringLiteral("deactivate") }));
            // The flag is true for a typed digit as well as for a drag, and a single entry shows
            // that the steps of the edit were gathered into one report.
            EXPECT_EQ(flags, QList<bool>{ true });
            EXPECT_EQ(s->value(), b->value());
            EXPECT_EQ(presets()->currentIndex(), -1);
        }
    }
    // A switch reports at once, without moving.
    QSignalSpy changed(panel.get(), &FinishingToolsWidget::changed);
    QSignalSpy deactivated(panel.get(), &FinishingToolsWidget::deactivateCurrentPreset);
    // No events are processed between the click and the counts, so the signals have to be emitted
    // during the click itself.
    box("tint")->click();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_FALSE(changed.at(0).at(0).toBool());
    EXPECT_EQ(deactivated.count(), 1);
    // The panel switch reports its state and keeps the preset.
    power()->click();
    ASSERT_EQ(changed.count(), 2);
    EXPECT_FALSE(changed.at(1).at(0).toBool());
    EXPECT_EQ(deactivated.count(), 1);
}

TEST_F(FinishingToolsWidgetTest, ResetShowsDefaultsAndKeepsTheSwitch)
{
    const QVXMParams defaults(4);
    for (bool on : { true, false }) {
        SCOPED_TRACE(on);
        show([on](VXMParams& p, VXMMask& m) {
            p.bGroupFinishing = on;
            m.transparency = 0.4f;
            // Turned away from its default, like the 55 below, so that the reset has something to
            // undo in this row.
            p.bFinishShadows = !p.bFinishShadows;
            p.iFinishShadows = 55;
        });
        QSignalSpy changed(panel.get(), &FinishingToolsWidget::changed);
        // Called by name through the meta-object, so the method has to stay a slot or otherwise
        // invokable under exactly this name.
        panel->metaObject()->invokeMethod(panel.get(), "on_resetParamsButton_clicked");
        EXPECT_EQ(power()->isChecked(), on);
        // The reset may report more than once; only the flag of the last report is fixed.
        ASSERT_GE(changed.count(), 1);
        EXPECT_FALSE(changed.last().at(0).toBool());
        // The stack's 0.4 had put the strength at 60, so 100 comes from the reset.
        EXPECT_EQ(slider("strength")->value(), 100);
        EXPECT_EQ(box("shadows")->isChecked(), defaults.params[3].bFinishShadows);
        EXPECT_EQ(slider("shadows")->value(), defaults.params[3].iFinishShadows);
    }
}

TEST_F(FinishingToolsWidgetTest, BuiltinPresetSetsTheAdjustmentsOnly)
{
    show([](VXMParams& p, VXMMask& m) {
        p.bGroupFinishing = true;
        m.type = 1;
        // Shown as strength 65. The preset holds adjustments only, so both this and the group
        // switch have to be the same after it is applied.
        m.transparency = 0.35f;
    });
    const int index = presets()->findText(QStringLiteral("Warmer"));
    ASSERT_GE(index, 0);
    QSignalSpy changed(panel.get(), &FinishingToolsWidget::changed);
    get<ToolPresetWidget>(QStringLiteral("toolPresetWidget"))->activatePreset(index);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(power()->isChecked());
    EXPECT_EQ(slider("strength")->value(), 65);
    struct Expected {
        const char* name;
        bool on;
        int value;
    };
    // The preset also settles the rows it does not use: they end switched off with the value 0.
    for (const Expected& e : { Expected{ "colorTemp", true, 30 }, Expected{ "tint", false, 0 },
                               Expected{ "exposure", true, -2 }, Expected{ "contrast", true, -25 },
                               Expected{ "highlights", true, -10 }, Expected{ "shadows", true, 20 },
                               Expected{ "whites", false, 0 }, Expected{ "blacks", true, -5 },
                               Expected{ "colorVibrance", true, 15 }, Expected{ "saturation", false, 0 } }) {
        EXPECT_EQ(box(e.name)->isChecked(), e.on) << e.name;
        EXPECT_EQ(slider(e.name)->value(), e.value) << e.name;
        EXPECT_EQ(spin(e.name)->value(), e.value) << e.name;
    }
}

TEST_F(FinishingToolsWidgetTest, SavedPresetIsOneElementOfTwentyValues)
{
    show([](VXMParams& p, VXMMask&) {
        // Sets each row to a known state, so the expected text does not depend on the default
        // values.
        for (const Adjustment& a : kAdjustments) {
            p.*a.on = false;
            p.*a.value = 0;
        }
        p.bFinishExposure = true;
        p.iFinishExposure = -20;
    });
    const QString path = QDir::temp().filePath(QStringLiteral("finishing-test.finishingtools"));
    auto* row = get<ToolPresetWidget>(QStringLiteral("toolPresetWidget"));
    // The second callback answers for the dialog that exportPreset would open, and the third, used
    // in the import test, for that of importPreset. Both return a fixed path, so no window waits
    // for input.
    row->setDialogs(nullptr, [&path](QWidget*, const QString&, const QString&, const QString&) { return path; },
                    nullptr);
    row->exportPreset();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    QString expected = QStringLiteral("<FinishingToolsPreset>");
    // The order of the elements in the file, which is not that of kAdjustments: Blacks comes
    // before Shadows, and Contrast is last. The whole text is compared, so the order counts.
    for (const char* name : { "Temp", "Tint", "Exposure", "Blacks", "Shadows", "Highlights", "Whites", "Saturation",
                              "Vibrancy", "Contrast" }) {
        const bool exposure = QLatin1String(name) == QLatin1String("Exposure");
        // For Tint this gives <bFinishTint>false</bFinishTint><iFinishTint>0</iFinishTint>.
        expected += QStringLiteral("<bFinish%1>%2</bFinish%1><iFinish%1>%3</iFinish%1>")
                        .arg(QLatin1String(name), exposure ? QStringLiteral("true") : QStringLiteral("false"),
                             exposure ? QStringLiteral("-20") : QStringLiteral("0"));
    }
    expected += QStringLiteral("</FinishingToolsPreset>");
    EXPECT_EQ(text, expected);
    file.remove();
}

TEST_F(FinishingToolsWidgetTest, PresetValuesBeyondTheControlsAreKeptInRange)
{
    const QString path = QDir::temp().filePath(QStringLiteral("finishing-odd.finishingtools"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<FinishingToolsPreset><bFinishExposure>true</bFinishExposure><iFinishExposure>1e30</iFinishExposure>"
               "<bFinishTint>true</bFinishTint><iFinishTint>nan</iFinishTint>"
               "<bFinishWhites>true</bFinishWhites><iFinishWhites>99999999</iFinishWhites></FinishingToolsPreset>");
    // Closing writes out the buffered text, which the import needs when it opens the same path.
    file.close();
    // Starts away from 0, so the 0 expected below has to come from the import.
    slider("exposure")->setValue(10);
    auto* row = get<ToolPresetWidget>(QStringLiteral("toolPresetWidget"));
    row->setDialogs(nullptr, nullptr, [&path](QWidget*, const QString&, const QString&, const QString&) { return path; });
    row->importPreset();
    EXPECT_TRUE(box("exposure")->isChecked());
    // The two odd numbers are handled differently: 1e30 becomes 0, as does nan, while 99999999 is
    // held at the slider's upper end of 100. The switches in the file are still applied.
    EXPECT_EQ(slider("exposure")->value(), 0);
    EXPECT_EQ(slider("tint")->value(), 0);
    EXPECT_EQ(slider("whites")->value(), 100);
    EXPECT_EQ(spin("whites")->value(), 100);
    file.remove();
}

TEST_F(FinishingToolsWidgetTest, StacksWithoutLayerThreeAreLeftAlone)
{
    power()->setChecked(true);
    slider("exposure")->setValue(25);
    // Layer 3 needs four entries, so each of these stacks is too short, the last by just one.
    for (int count : { 0, 1, 2, 3 }) {
        SCOPED_TRACE(count);
        QVXMParams stack(count);
        // A copy taken before the calls, as the reference for finding a stray write into the lower
        // layers.
        std::unique_ptr<QVXMParams> before(new QVXMParams(&stack));
        panel->fillParams(&stack);
        panel->readParams(&stack);
        for (int layer = 0; layer < count; ++layer)
            EXPECT_EQ(std::memcmp(&stack.params[layer], &before->params[layer], sizeof(VXMParams)), 0);
    }
    panel->fillParams(nullptr);
    panel->readParams(nullptr);
    // Neither the short stacks nor the null pointer changed the controls, which still show what
    // was set at the start.
    EXPECT_TRUE(power()->isChecked());
    EXPECT_EQ(slider("exposure")->value(), 25);
}

TEST_F(FinishingToolsWidgetTest, FirstRunOpensTheBody)
{
    // The settings were empty when SetUp built the panel, so the open state is the panel's own
    // choice, and it has already been stored.
    EXPECT_TRUE(get<QToolButton>(QStringLiteral("showButton"))->isChecked());
    EXPECT_TRUE(QSettings().value(FinishingToolsWidget::settingFinishingTools).toBool());
    panel->pressOnKeyboard();
    EXPECT_FALSE(get<QToolButton>(QStringLiteral("showButton"))->isChecked());
    EXPECT_FALSE(QSettings().value(FinishingToolsWidget::settingFinishingTools).toBool());
    // A second panel built without clearing the settings, so it starts from the closed state that
    // was just stored.
    panel = std::make_unique<FinishingToolsWidget>();
    EXPECT_FALSE(get<QToolButton>(QStringLiteral("showButton"))->isChecked());
}

} // namespace
