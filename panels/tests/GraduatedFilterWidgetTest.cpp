// The graduated-filter panel: its own stack, the two layers behind the
// shown side, the mask signals, swap, reset, tool presets and the sky and
// foliage look lists.
#include "GraduatedFilterWidget.h"
#include "FinishingToolsWidget.h"

#include <cmath>
#include <cstring>
#include <memory>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "BuiltinToolPresetTable.h"
#include "Environment.h"
#include "GraduatedFilter.h"
#include "ImagePointSelectionModel.h"
#include "ImagePointSelectionWidget.h"
#include "Look.h"
#include "LookGroup.h"
#include "LookPictureRows.h"
#include "PanelsTestHelpers.h"
#include "ParamHelpers.h"
#include "SliderWrapper.h"
#include "SpinBoxWrapper.h"
#include "ToolPresetWidget.h"
#include "VisualComboBox.h"
#include "WheelEventFilter.h"

namespace {

using PanelsTest::child;

// Writes n as 32 hex digits with leading zeros: 0x102 becomes 29 zeros and then 102. Each test
// look gets such a text, so a stored GUID tells which look it came from.
QString guidText(int n)
{
    return QStringLiteral("%1").arg(n, 32, 16, QLatin1Char('0'));
}

// Goes through the same text as the looks of group(), so guid(0x102) can be compared directly with
// what the panel stores for the look numbered 0x102.
VXM_GUID guid(int n)
{
    return guidFromString(guidText(n).toStdString());
}

// Compares field by field, so padding plays no part. The comparison is exact: masks expected to
// match must come from the same arithmetic, and a NaN field makes a mask unequal even to itself.
bool sameMask(const VXMMask& a, const VXMMask& b)
{
    return a.type == b.type && a.centerX == b.centerX && a.centerY == b.centerY && a.width == b.width
        && a.height == b.height && a.radius == b.radius && a.feather == b.feather && a.angle == b.angle
        && a.transparency == b.transparency && a.invert == b.invert;
}

// Gives each test a new panel with cleared settings and no saved presets. Tests put state in
// through readParams or the child widgets, and look at the result through filled(), which is what
// the panel would store.
class GraduatedFilterWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // QSettings() without arguments finds its store by the application's names, so initApp,
        // which is given them, comes before the clear.
        Environment::initApp(QStringLiteral("Orbeline"), QStringLiteral("Panels Test"), QStringLiteral("1"));
        // Both the settings and the preset folder are emptied before the panel is built, because a
        // panel restored from an earlier test would not open in its default state.
        QSettings().clear();
        QDir(Environment::presetsLocation() + QStringLiteral("GraduatedFilter")).removeRecursively();
        panel = std::make_unique<GraduatedFilterWidget>();
    }
    void TearDown() override
    {
        // The panel goes first: it was handed pointers to these groups, so they have to outlive
        // it.
        panel.reset();
        qDeleteAll(groups);
    }
    // Makes count looks with consecutive GUIDs: group("Sky", 0x100, 3) holds "Sky 0" to "Sky 2"
    // with 0x100 to 0x102. The group has no parent; the fixture's list keeps it until TearDown.
    LookGroup* group(const char* name, int first, int count)
    {
        auto* g = new LookGroup(QLatin1String(name), nullptr);
        for (int i = 0; i < count; ++i) {
            auto* look = new Look;
            look->setNames({ { QStringLiteral("user"), QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(i) } });
            look->setGuid(guidText(first + i));
            g->appendLook(look);
        }
        groups.append(g);
        return g;
    }
    template <typename T>
    T* get(const QString& name)
    {
        // The Latin-1 copy of the name lives only until this call ends, so child may read the
        // pointer but not keep it.
        return child<T>(panel.get(), name.toLatin1().constData());
    }
    // These helpers add the suffix of the object name: slider("tint") looks up "tintSlider" and
    // spin("tint") "tintSpinBox".
    SliderWrapper* slider(const char* name) { return get<SliderWrapper>(QLatin1String(name) + "Slider"); }
    SpinBoxWrapper* spin(const char* name) { return get<SpinBoxWrapper>(QLatin1String(name) + "SpinBox"); }
    // The suffix has a small b. The foliage switch is named "foliageEnhancementCheckBox", so it
    // has to be fetched with get instead.
    QCheckBox* box(const char* name) { return get<QCheckBox>(QLatin1String(name) + "Checkbox"); }
    QPushButton* button(const char* name) { return get<QPushButton>(QLatin1String(name)); }
    QRadioButton* power() { return get<QRadioButton>(QStringLiteral("graduatedFilterRadioButton")); }
    ToolPresetWidget* presetRow() { return get<ToolPresetWidget>(QStringLiteral("toolPresetWidget")); }

    // Lets the panel write into a new four-layer stack. Each call asks the panel again, so two
    // calls show its state at two moments and share no data.
    std::unique_ptr<QVXMParams> filled()
    {
        auto stack = std::make_unique<QVXMParams>(4);
        panel->fillParams(stack.get());
        return stack;
    }
    // A stack with the filter on, exposure +11 in layer 1 and -22 in layer 2.
    std::unique_ptr<QVXMParams> twoSides()
    {
        auto stack = std::make_unique<QVXMParams>(4);
        stack->setGradFiltersEnabled(true);
        // Both masks get the same control values and differ only by layer, so mask 2 is the
        // outside of mask 1, as the panel keeps them.
        GraduatedFilter::fillParamsMaskFromUI(&stack->masks[1], 1, true, 20, 80, 30, 10, 0.3f, 0.4f, 90);
        GraduatedFilter::fillParamsMaskFromUI(&stack->masks[2], 2, true, 20, 80, 30, 10, 0.3f, 0.4f, 90);
        for (int layer = 1; layer <= 2; ++layer) {
            stack->params[layer].bFinishExposure = true;
            stack->params[layer].iFinishExposure = layer == 1 ? 11 : -22;
        }
        return stack;
    }
    // Runs f with the panel's preset files answered by path.
    void presetFile(const QString& path)
    {
        // Captures path by value, because the widget calls this after presetFile has returned.
        // Both callbacks get the same answer, so an export followed by an import uses one file.
        const auto answer = [path](QWidget*, const QString&, const QString&, const QString&) { return path; };
        presetRow()->setDialogs(nullptr, answer, answer);
    }

    // Owned by the fixture and deleted in TearDown.
    QList<LookGroup*> groups;
    std::unique_ptr<GraduatedFilterWidget> panel;
};

TEST_F(GraduatedFilterWidgetTest, NewPanelOpensWithTheGroupsCollapsed)
{
    EXPECT_TRUE(get<QToolButton>(QStringLiteral("showButton"))->isChecked());
    EXPECT_TRUE(QSettings().value(GraduatedFilterWidget::SETTING_GRADUATED_FILTER).toBool());
    EXPECT_FALSE(get<QToolButton>(QStringLiteral("finishingToolsShowButton"))->isChecked());
    // isHidden is asked instead of isVisible, since the panel itself is not shown and isVisible
    // would be false for all its children.
    EXPECT_TRUE(get<QGroupBox>(QStringLiteral("groupControls"))->isHidden());
    EXPECT_TRUE(get<QGroupBox>(QStringLiteral("groupSkyFoliage"))->isHidden());
    // A new panel shows layer 2. Tests that expect values of layer 1 therefore click insideButton
    // first.
    EXPECT_EQ(panel->currentLayer(), 2);
    EXPECT_FALSE(power()->isChecked());
    EXPECT_FALSE(get<QGroupBox>(QStringLiteral("groupGradTop"))->isEnabled());
    // Closes the open panel. The setting has to follow at once, as it decides whether the next
    // panel opens.
    panel->pressOnKeyboard();
    EXPECT_FALSE(QSettings().value(GraduatedFilterWidget::SETTING_GRADUATED_FILTER).toBool());
    EXPECT_TRUE(get<QWidget>(QStringLiteral("groupBox"))->isHidden());
}

TEST_F(GraduatedFilterWidgetTest, EditsChangeTheShownLayerAndBothMasks)
{
    // The stack is a temporary that is gone after this statement, so the later checks rest on what
    // the panel has taken over.
    panel->readParams(twoSides().get());
    button("insideButton")->click();
    EXPECT_EQ(slider("exposure")->value(), 11);
    EXPECT_EQ(slider("shape")->value(), 20);
    EXPECT_EQ(slider("size")->value(), 80);

    box("tint")->setChecked(true);
    // Down, move and release stand for a drag by the user; the value is changed through the
    // slider's position, not by setValue.
    slider("tint")->setSliderDown(true);
    slider("tint")->setSliderPosition(-30);
    slider("tint")->setSliderDown(false);
    button("linearGradientButton")->click();
    // Delivers whatever the edits have queued before the stack is filled.
    QCoreApplication::processEvents();

    auto stack = filled();
    EXPECT_TRUE(stack->gradFiltersEnabled());
    EXPECT_TRUE(stack->params[1].bFinishTint);
    EXPECT_EQ(stack->params[1].iFinishTint, -30);
    EXPECT_EQ(stack->params[1].iFinishExposure, 11);
    EXPECT_TRUE(stack->params[1].bGroupFinishing);
    // Layer 2 was not shown during the edit, so it keeps exposure -22 and gets no tint.
    EXPECT_FALSE(stack->params[2].bFinishTint);
    EXPECT_EQ(stack->params[2].iFinishExposure, -22);
    VXMMask top{}, bottom{};
    // The switch to linear changes the kind alone: size, feather, rotation, centre and strength of
    // the radial mask go on into both linear masks.
    GraduatedFilter::fillParamsMaskFromUI(&top, 1, false, 20, 80, 30, 10, 0.3f, 0.4f, 90);
    GraduatedFilter::fillParamsMaskFromUI(&bottom, 2, false, 20, 80, 30, 10, 0.3f, 0.4f, 90);
    EXPECT_TRUE(sameMask(stack->masks[1], top));
    EXPECT_TRUE(sameMask(stack->masks[2], bottom));
    EXPECT_EQ(button("insideButton")->text(), QStringLiteral("TOP"));
    EXPECT_TRUE(slider("shape")->isHidden());
    // Layers 0 and 3 are not the panel's.
    const QVXMParams fresh(4);
    for (int layer : { 0, 3 }) {
        // Comparing bytes covers every field of the layer without naming them, including fields
        // added later.
        EXPECT_EQ(std::memcmp(&stack->params[layer], &fresh.params[layer], sizeof(VXMParams)), 0);
        EXPECT_TRUE(sameMask(stack->masks[layer], fresh.masks[layer]));
    }
}

TEST_F(GraduatedFilterWidgetTest, SignalsOfTheSwitchTheEditsAndTheMaskSliders)
{
    QSignalSpy changed(panel.get(), &GraduatedFilterWidget::changed);
    QSignalSpy deactivated(panel.get(), &GraduatedFilterWidget::deactivateCurrentPreset);
    QSignalSpy changing(panel.get(), &GraduatedFilterWidget::maskChanging);
    QSignalSpy finished(panel.get(), &GraduatedFilterWidget::maskChangeFinished);
    power()->click();
    ASSERT_TRUE(power()->isChecked());
    ASSERT_EQ(changed.count(), 1);
    // The bool of changed is false for a single step such as this click and true while a mask
    // slider is being dragged.
    EXPECT_FALSE(changed.at(0).at(0).toBool());
    // Turning the filter on leaves the current preset active, while the mask edits below
    // deactivate it.
    EXPECT_EQ(deactivated.count(), 0);
    EXPECT_TRUE(filled()->gradFiltersEnabled());

    // Shown so that the slider has its laid-out size, from which the mouse position is taken.
    panel->show();
    SliderWrapper* size = slider("size");
    QTest::mousePress(size, Qt::LeftButton, Qt::NoModifier, QPoint(size->width() / 2, size->height() / 2));
    QCoreApplication::processEvents();
    // The press may already have moved the slider. changing and finished are not cleared, so their
    // counts below cover the press as well.
    changed.clear();
    deactivated.clear();
    size->setSliderDown(true);
    // Each of the three positions must give one signal of its own: steps are not merged, even
    // though events are processed only after the last one.
    for (int value : { 120, 130, 140 })
        size->setSliderPosition(value);
    QCoreApplication::processEvents();
    EXPECT_EQ(changing.count(), 3);
    EXPECT_EQ(changed.count(), 3);
    EXPECT_TRUE(changed.at(2).at(0).toBool());
    EXPECT_EQ(deactivated.count(), 3);
    EXPECT_EQ(finished.count(), 0);
    QTest::mouseRelease(size, Qt::LeftButton, Qt::NoModifier, QPoint(size->width() / 2, size->height() / 2));
    // The end of the drag is reported once, on release, and not between the steps.
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(spin("size")->value(), 140);

    changing.clear();
    finished.clear();
    changed.clear();
    SpinBoxWrapper* sizeBox = spin("size");
    sizeBox->setFocus();
    // Selects the old 140 so that typing replaces it.
    sizeBox->selectAll();
    QTest::keyClicks(sizeBox, QStringLiteral("60"));
    QCoreApplication::processEvents();
    EXPECT_EQ(size->value(), 60);
    // Typing changes the mask without being a drag, so neither of the two drag signals may come.
    EXPECT_EQ(changing.count(), 0);
    EXPECT_EQ(finished.count(), 0);
    // Only a lower bound, because "6" and then "60" may each count as a change.
    EXPECT_GE(changed.count(), 1);
    VXMMask typed{};
    // All values but the size are those of a new panel: radial, shape 0, feather 50, rotation 0,
    // centre 0.5 and strength 100.
    GraduatedFilter::fillParamsMaskFromUI(&typed, 1, true, 0, 60, 50, 0, 0.5f, 0.5f, 100);
    EXPECT_TRUE(sameMask(filled()->masks[1], typed));

    // The centre picker reports with its own flag.
    changed.clear();
    deactivated.clear();
    // The false passed here is the flag that must arrive in changed.
    get<ImagePointSelectionWidget>(QStringLiteral("centerButton"))->model()->setPoint(QPointF(0.25, 0.75), false);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_FALSE(changed.at(0).at(0).toBool());
    EXPECT_EQ(deactivated.count(), 1);
    auto stack = filled();
    // x is read from mask 1 and y from mask 2, which shows that the new centre reaches both.
    EXPECT_FLOAT_EQ(stack->masks[1].centerX, 0.25f);
    EXPECT_FLOAT_EQ(stack->masks[2].centerY, 0.75f);
}

TEST_F(GraduatedFilterWidgetTest, SwapKeepsTheShownValuesOnTheOtherSide)
{
    panel->readParams(twoSides().get());
    button("insideButton")->click();
    QSignalSpy changed(panel.get(), &GraduatedFilterWidget::changed);
    // Exchanges the values of the two layers and also shows the other side. The two cancel out on
    // screen: the slider stays at 11 while 11 moves from layer 1 to layer 2.
    button("invertButton")->click();
    EXPECT_EQ(panel->currentLayer(), 2);
    EXPECT_TRUE(button("outsideButton")->isChecked());
    EXPECT_EQ(slider("exposure")->value(), 11);
    EXPECT_GE(changed.count(), 1);
    auto stack = filled();
    EXPECT_EQ(stack->params[1].iFinishExposure, -22);
    EXPECT_EQ(stack->params[2].iFinishExposure, 11);
    // Only the adjustments change places. The masks stay, so layer 1 is still the inside and layer
    // 2 the outside.
    EXPECT_FALSE(stack->masks[1].invert);
    EXPECT_TRUE(stack->masks[2].invert);
}

TEST_F(GraduatedFilterWidgetTest, ResetShowsTheDefaultsAndKeepsTheSwitch)
{
    const QVXMParams defaults(4);
    // Runs with the filter on and off, since a reset must restore the values without touching the
    // switch.
    for (bool on : { true, false }) {
        SCOPED_TRACE(on);
        auto stack = twoSides();
        stack->setGradFiltersEnabled(on);
        panel->readParams(stack.get());
        // Created after readParams, so it counts signals of the reset alone.
        QSignalSpy changed(panel.get(), &GraduatedFilterWidget::changed);
        // Called by its name as text: if the slot is renamed this still compiles, and the checks
        // below fail.
        panel->metaObject()->invokeMethod(panel.get(), "on_resetParamsButton_clicked");
        EXPECT_EQ(power()->isChecked(), on);
        ASSERT_GE(changed.count(), 1);
        // The reset may send several signals; the last one has to carry false, as for a finished
        // change.
        EXPECT_FALSE(changed.last().at(0).toBool());
        EXPECT_TRUE(button("linearGradientButton")->isChecked());
        EXPECT_EQ(slider("size")->value(), 100);
        EXPECT_EQ(slider("feather")->value(), 50);
        EXPECT_EQ(slider("strength")->value(), 100);
        EXPECT_EQ(slider("shape")->value(), 0);
        EXPECT_EQ(get<ImagePointSelectionWidget>(QStringLiteral("centerButton"))->selectedPoint(), QPointF(0.5, 0.5));
        // The default is taken from layer 2, the side a panel shows when nobody has clicked
        // insideButton.
        EXPECT_EQ(slider("exposure")->value(), defaults.params[2].iFinishExposure);
        auto after = filled();
        EXPECT_EQ(after->gradFiltersEnabled(), on);
        // Linear is the default kind, so both bands are expected. Which masks are stored while the
        // filter is off is left open.
        if (on) {
            EXPECT_EQ(after->masks[1].type, 3u);
            EXPECT_EQ(after->masks[2].type, 4u);
        }
    }
}

TEST_F(GraduatedFilterWidgetTest, ShownSideSurvivesReading)
{
    panel->readParams(twoSides().get());
    button("insideButton")->click();
    // Reading a stack again must not jump back to layer 2: undo or another image would otherwise
    // change the side the user is working on.
    panel->readParams(twoSides().get());
    EXPECT_EQ(panel->currentLayer(), 1);
    EXPECT_EQ(slider("exposure")->value(), 11);
    button("outsideButton")->click();
    EXPECT_EQ(slider("exposure")->value(), -22);
    panel->readParams(twoSides().get());
    EXPECT_EQ(panel->currentLayer(), 2);
}

TEST_F(GraduatedFilterWidgetTest, PresetLoadsIntoTheShownSideWithBothMasks)
{
    const QString path = QDir::temp().filePath(QStringLiteral("graduated-test.graduatedfilter"));
    presetFile(path);
    panel->readParams(twoSides().get());
    button("insideButton")->click();
    // Layer 1 is shown here, so the file gets its exposure 11 together with the radial mask.
    presetRow()->exportPreset();

    // Another image: a linear filter, nothing in its layers.
    auto other = std::make_unique<QVXMParams>(4);
    other->setGradFiltersEnabled(true);
    // Differs from the preset in kind, size and centre, so anything left over from this image
    // would show in the checks below.
    GraduatedFilter::fillParamsMaskFromUI(&other->masks[1], 1, false, 0, 150, 50, 0, 0.5f, 0.6f, 100);
    GraduatedFilter::fillParamsMaskFromUI(&other->masks[2], 2, false, 0, 150, 50, 0, 0.5f, 0.6f, 100);
    panel->readParams(other.get());
    button("outsideButton")->click();
    presetRow()->importPreset();

    auto stack = filled();
    // The value came from layer 1 but lands in layer 2, because a preset loads into whichever side
    // is shown. Layer 1 keeps the default it had in the other image.
    EXPECT_EQ(stack->params[2].iFinishExposure, 11);
    EXPECT_EQ(stack->params[1].iFinishExposure, QVXMParams(4).params[1].iFinishExposure);
    // The file keeps the mask as text: the same controls, and mask 2 the
    // other side of mask 1 (not the old image's band).
    const GraduatedFilter::Controls c = GraduatedFilter::controlsFromMask(stack->masks[1]);
    EXPECT_TRUE(c.radial);
    EXPECT_EQ(c.shape, 20);
    EXPECT_EQ(c.size, 80);
    EXPECT_EQ(c.feather, 30);
    EXPECT_EQ(c.rotation, 10);
    EXPECT_EQ(c.strength, 90);
    // Wider than float precision, because the value went through text.
    EXPECT_NEAR(c.centerX, 0.3f, 1e-4f);
    VXMMask outside{};
    // Derived from the loaded mask 1 and not from the original numbers, so rounding in the text
    // cannot make the exact comparison fail.
    GraduatedFilter::maskForSecondLayer(stack->masks[1], &outside);
    EXPECT_TRUE(outside.invert);
    EXPECT_TRUE(sameMask(stack->masks[2], outside)) << "the outside keeps the old geometry";
    EXPECT_TRUE(button("radialGradientButton")->isChecked());
    QFile::remove(path);
}

TEST_F(GraduatedFilterWidgetTest, PresetMasksThatAreNotFiniteShowAndStoreTheDefaults)
{
    const QString path = QDir::temp().filePath(QStringLiteral("graduated-odd.graduatedfilter"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Written by hand, as the test needs numbers that no control can produce.
    file.write("<GraduatedFilterPreset><mask.type>2</mask.type><mask.centerX>nan</mask.centerX>"
               "<mask.width>inf</mask.width><mask.height>1e30</mask.height><mask.feather>-inf</mask.feather>"
               "<mask.angle>1e30</mask.angle><mask.transparency>nan</mask.transparency>"
               "<iFinishExposure>1e30</iFinishExposure></GraduatedFilterPreset>");
    // QFile buffers its writes; closing puts them into the file before the import reads it.
    file.close();
    presetFile(path);
    presetRow()->importPreset();
    EXPECT_TRUE(button("radialGradientButton")->isChecked());
    // Width inf cannot be used, so size and shape both take their defaults, although height 1e30
    // is finite.
    EXPECT_EQ(slider("size")->value(), 100);
    EXPECT_EQ(slider("shape")->value(), 0);
    EXPECT_EQ(slider("feather")->value(), 50);
    // 1e30 is finite and therefore limited to the upper end 90, whereas feather -inf above goes to
    // its default 50.
    EXPECT_EQ(slider("rotation")->value(), 90);
    EXPECT_EQ(slider("strength")->value(), 100);
    auto stack = filled();
    for (int layer : { 1, 2 }) {
        // The repaired values have to be stored as well as shown: the numbers from the file must
        // not reach either mask.
        EXPECT_TRUE(GraduatedFilter::isFinite(stack->masks[layer])) << layer;
        EXPECT_EQ(stack->masks[layer].type, 2u);
    }
    EXPECT_TRUE(stack->masks[2].invert);
    QFile::remove(path);
}

// Found by fuzzing: a mask kind the panel does not make reached the engine
// while the panel showed a linear filter.
TEST_F(GraduatedFilterWidgetTest, PresetMaskOfAnUnknownKindBecomesTheShownLinearOne)
{
    // The macro must expand to a string literal, since it is joined with the file name at compile
    // time.
    presetFile(QStringLiteral(LUMVANE_PANELS_TEST_DATA "/unknown-mask-type.graduatedfilter"));
    presetRow()->importPreset();
    EXPECT_TRUE(button("linearGradientButton")->isChecked());
    EXPECT_EQ(slider("exposure")->value(), -5);
    auto stack = filled();
    EXPECT_EQ(stack->masks[1].type, 3u);
    EXPECT_EQ(stack->masks[2].type, 4u);
    const GraduatedFilter::Controls c = GraduatedFilter::controlsFromMask(stack->masks[1]);
    // What is stored must be what is shown, so the size is compared with the slider and not with a
    // number.
    EXPECT_EQ(c.size, slider("size")->value());
    EXPECT_EQ(c.feather, 80);
}

TEST_F(GraduatedFilterWidgetTest, BuiltinPresetsLoadTheirMaskAndValues)
{
    int checked = 0;
    for (const BuiltinToolPreset& preset : builtinToolPresets()) {
        if (preset.tool != Tool::GraduatedFilter)
            continue;
        // Takes the part after the last slash, drops everything up to the first underscore and
        // cuts at the first dot: a path such as a/01_Dusk.x gives "Dusk", the text to look for in
        // the list.
        const QString name = preset.relativePath.section(QLatin1Char('/'), -1).section(QLatin1Char('_'), 1)
                                 .section(QLatin1Char('.'), 0, 0);
        SCOPED_TRACE(name.toStdString());
        for (int side : { 1, 2 }) {
            panel->readParams(twoSides().get());
            button(side == 1 ? "insideButton" : "outsideButton")->click();
            const int index = presetRow()->comboBox()->findText(name);
            // findText returns -1 for a missing name; the test stops here instead of activating
            // that row.
            ASSERT_GE(index, 0);
            presetRow()->activatePreset(index);

            QVXMParams expected(4);
            panel->fillParams(&expected);
            // The table writes layer 1; the panel puts it into the shown side.
            QVXMParams table(4);
            // The table starts from what the panel holds after loading, then the preset is applied
            // on top. Fields the preset does not write are equal from the start, so the checks
            // below test those it does write.
            table.params[1] = expected.params[side];
            table.masks[1] = expected.masks[1];
            preset.apply(&table);
            auto stack = filled();
            EXPECT_TRUE(sameMask(stack->masks[1], table.masks[1]));
            VXMMask second{};
            GraduatedFilter::maskForSecondLayer(table.masks[1], &second);
            EXPECT_TRUE(sameMask(stack->masks[2], second));
            const VXMParams& p = stack->params[side];
            const VXMParams& t = table.params[1];
            EXPECT_EQ(p.iFinishExposure, t.iFinishExposure);
            EXPECT_EQ(p.bFinishExposure, t.bFinishExposure);
            EXPECT_EQ(p.iFinishContrast, t.iFinishContrast);
            EXPECT_EQ(p.bBuiltinInLutSky, t.bBuiltinInLutSky);
            EXPECT_EQ(p.iBuiltinInLutSky, t.iBuiltinInLutSky);
            EXPECT_EQ(p.guidBuiltinInlutSky, t.guidBuiltinInlutSky);
            EXPECT_EQ(p.guidBuiltinInlutFoliageGreen, t.guidBuiltinInlutFoliageGreen);
            // 3 - side is the other layer, 2 for 1 and 1 for 2. It must keep its value from
            // twoSides.
            EXPECT_EQ(stack->params[3 - side].iFinishExposure, side == 1 ? -22 : 11);
            ++checked;
        }
    }
    // 12 presets times two sides. This fails if the loop finds none, and it has to grow by 2 for
    // each preset added.
    EXPECT_EQ(checked, 24);
}

TEST_F(GraduatedFilterWidgetTest, LookListsGetTheirPicturesByRow)
{
    panel->setBuiltinLooksSky({ group("Sky", 0x100, 3) });
    // Two green groups with different GUID ranges, so the checks can tell which of them fills the
    // list.
    panel->setBuiltinLooksFoliage({ group("Old green", 0x500, 2), group("Green", 0x200, 5) },
                                  { group("Brown", 0x300, 2) });
    auto* sky = get<VisualComboBox>(QStringLiteral("skyEnhancementComboBox"));
    auto* green = get<VisualComboBox>(QStringLiteral("foliageEnhancement1ComboBox"));
    auto* brown = get<VisualComboBox>(QStringLiteral("foliageEnhancement2ComboBox"));
    ASSERT_EQ(sky->count(), 3);
    const auto picture = [](const char* kind, const char* name) {
        return QImage(LookPictureRows::path(QLatin1String(kind), QLatin1String(name), false, false));
    };
    for (int row = 0; row < 3; ++row) {
        // The icon is stored under Qt::UserRole and the GUID text one role further.
        const QIcon icon = sky->itemData(row, Qt::UserRole).value<QIcon>();
        const QImage expected = picture("SKYENHANCE", LookPictureRows::kSky[row]);
        // Two null images compare equal, so a missing picture would otherwise pass unnoticed.
        ASSERT_FALSE(expected.isNull());
        // The way through a pixmap can change the pixel format, so the image is converted back
        // before it is compared.
        EXPECT_EQ(icon.pixmap(expected.size(), QIcon::Normal).toImage().convertToFormat(expected.format()), expected)
            << row;
    }
    // Only the last group of a list; "None" first, without picture.
    ASSERT_EQ(green->count(), 6);
    // Row 0 is "None", so row 1 is the first look of the last group: 0x200, not 0x500.
    EXPECT_EQ(green->itemData(1, Qt::UserRole + 1).toString(), guidText(0x200));
    ASSERT_EQ(brown->count(), 3);
    for (QComboBox* combo : { static_cast<QComboBox*>(green), static_cast<QComboBox*>(brown) }) {
        EXPECT_FALSE(combo->itemData(0, Qt::UserRole).isValid());
        EXPECT_TRUE(combo->itemData(1, Qt::UserRole).value<QIcon>().availableSizes().size() > 0);
    }
    // Pictures go by position and not by name: row 2 holds the look "Brown 1" and still gets this
    // one.
    const QImage autumnless = picture("BROWNFOLIAGE", "BurntSienna");
    EXPECT_EQ(brown->itemData(2, Qt::UserRole).value<QIcon>().pixmap(autumnless.size()).toImage().convertToFormat(
                  autumnless.format()),
              autumnless);

    // Looks into the shown layer; "None" stores the zero GUID.
    power()->click();
    box("skyEnhancement")->setChecked(true);
    get<QCheckBox>(QStringLiteral("foliageEnhancementCheckBox"))->setChecked(true);
    // The sky list has no "None", so row 2 is its third look, 0x102. In the brown list "None"
    // takes row 0, so row 1 is the first look, 0x300.
    sky->setCurrentIndex(2);
    green->setCurrentIndex(0);
    brown->setCurrentIndex(1);
    auto stack = filled();
    const VXMParams& p = stack->params[2];
    EXPECT_TRUE(p.bGroupColor);
    EXPECT_EQ(p.guidBuiltinInlutSky, guid(0x102));
    EXPECT_EQ(p.guidBuiltinInlutFoliageGreen, zeroGuid());
    EXPECT_EQ(p.guidBuiltinInlutFoliageBrown, guid(0x300));

    // A GUID no row holds, and the zero GUID, keep the selection; the
    // strength is stored with the look off.
    auto shown = filled();
    shown->params[2].guidBuiltinInlutSky = guid(0x999);
    shown->params[2].guidBuiltinInlutFoliageBrown = zeroGuid();
    shown->params[2].bBuiltinInLutSky = false;
    shown->params[2].iBuiltinInLutSky = 140;
    panel->readParams(shown.get());
    EXPECT_EQ(sky->currentIndex(), 2);
    EXPECT_EQ(brown->currentIndex(), 1);
    EXPECT_FALSE(box("skyEnhancement")->isChecked());
    // Moves the strength while the look is switched off. The new 150 must be stored, and the drag
    // must not turn the look on.
    slider("skyEnhancementStrength")->setSliderDown(true);
    slider("skyEnhancementStrength")->setSliderPosition(150);
    slider("skyEnhancementStrength")->setSliderDown(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(filled()->params[2].iBuiltinInLutSky, 150);
    EXPECT_FALSE(filled()->params[2].bBuiltinInLutSky);
}

TEST_F(GraduatedFilterWidgetTest, WithoutLooksTheLookSwitchesStayOff)
{
    panel->setBuiltinLooksSky({});
    // A group without looks has to count the same as no group at all.
    panel->setBuiltinLooksFoliage({ group("Empty", 0x100, 0) }, {});
    auto stack = twoSides();
    // The stack asks for looks the panel cannot offer; both switches must still show off.
    stack->params[2].bBuiltinInLutSky = true;
    stack->params[2].bBuiltinInLutFoliage = true;
    stack->params[2].guidBuiltinInlutSky = guid(0x100);
    panel->readParams(stack.get());
    EXPECT_FALSE(box("skyEnhancement")->isChecked());
    // A click by the user must not turn it on either, as there is no look to apply.
    box("skyEnhancement")->click();
    EXPECT_FALSE(box("skyEnhancement")->isChecked());
    // An unrelated edit. What is stored after it must not bring back the flags set in the stack
    // above.
    slider("exposure")->setSliderDown(true);
    slider("exposure")->setSliderPosition(5);
    slider("exposure")->setSliderDown(false);
    QCoreApplication::processEvents();
    // A copy, because the stack returned by filled() is gone at the end of this statement.
    const VXMParams p = filled()->params[2];
    EXPECT_FALSE(p.bBuiltinInLutSky);
    EXPECT_FALSE(p.bBuiltinInLutFoliage);
    EXPECT_FALSE(p.bGroupColor);
}

TEST_F(GraduatedFilterWidgetTest, StacksWithoutBothFilterLayersAreLeftAlone)
{
    panel->readParams(twoSides().get());
    // The panel uses layers 1 and 2, so a stack needs at least three. With 0, 1 or 2 layers
    // neither fill nor read may do anything.
    for (int count : { 0, 1, 2 }) {
        SCOPED_TRACE(count);
        QVXMParams stack(count);
        // Copied before the calls, as the comparison needs the layers as they were.
        QVXMParams before(&stack);
        panel->fillParams(&stack);
        panel->readParams(&stack);
        for (int layer = 0; layer < count; ++layer)
            EXPECT_EQ(std::memcmp(&stack.params[layer], &before.params[layer], sizeof(VXMParams)), 0);
    }
    panel->fillParams(nullptr);
    panel->readParams(nullptr);
    // Still the value from twoSides, so none of the short stacks nor the null one changed the
    // controls.
    EXPECT_EQ(slider("exposure")->value(), -22);

    // Three layers are enough to be read and filled.
    QVXMParams three(3);
    three.params[2].iFinishExposure = 44;
    three.params[2].bFinishExposure = true;
    panel->readParams(&three);
    EXPECT_EQ(slider("exposure")->value(), 44);
    QVXMParams back(3);
    panel->fillParams(&back);
    EXPECT_EQ(back.params[2].iFinishExposure, 44);
}

} // namespace

namespace {

// The wheel does not move controls without focus; the filter doing that
// belongs to the panel, so a panel made and dropped leaves nothing behind.
template <typename Panel>
void expectOneOwnedWheelFilter()
{
    // Declared outside the block because the lambda below refers to it while the panel is being
    // destroyed.
    QObject* filter = nullptr;
    {
        Panel panel;
        const QList<WheelEventFilter*> filters = panel.template findChildren<WheelEventFilter*>();
        // ASSERT leaves only this helper, so a failure for one panel type does not keep the other
        // from being tested.
        ASSERT_EQ(filters.size(), 1);
        filter = filters.first();
        // Sets the pointer to null when the filter is destroyed, which lets the last check ask
        // about it without touching a deleted object.
        QObject::connect(filter, &QObject::destroyed, [&filter] { filter = nullptr; });
        auto* exposure = panel.template findChild<SliderWrapper*>(QStringLiteral("exposureSlider"));
        ASSERT_NE(exposure, nullptr);
        // A disabled slider ignores the wheel by itself, which would hide whether the filter
        // works.
        exposure->setEnabled(true);
        exposure->setValue(5);
        // An angle of 120 is one notch of a common wheel, enough to move a slider that accepts it.
        QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // Delivered directly, so the value can be checked without processing events.
        QCoreApplication::sendEvent(exposure, &wheel);
        EXPECT_EQ(exposure->value(), 5);
    }
    // The panel has gone with the block. A filter owned by anything that lives longer would still
    // be there.
    EXPECT_EQ(filter, nullptr);
}

} // namespace

// Both panels run in one process, one after the other, so the second also starts after the first
// has been destroyed.
TEST(LocalAdjustmentPanels, OneWheelFilterOwnedByEachPanel)
{
    expectOneOwnedWheelFilter<GraduatedFilterWidget>();
    expectOneOwnedWheelFilter<FinishingToolsWidget>();
}
