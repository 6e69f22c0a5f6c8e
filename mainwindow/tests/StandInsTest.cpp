// What the editing window relies on in the panels and session objects it
// holds.

#include "CropWidget.h"
#include "EyesWidget.h"
#include "ExternalEditorWatcher.h"
#include "FaceSelectionWidget.h"
#include "FinishingToolsWidget.h"
#include "GraduatedFilterWidget.h"
#include "LooksViewWidget.h"
#include "MakeupWidget.h"
#include "NewPresetDialog.h"
#include "PresetGroup.h"
#include "PresetManager.h"
#include "RAWAdjustmentsWidget.h"
#include "SelectiveColorWidget.h"
#include "SkinWidget.h"
#include "VXMRecords.h"

#include "Environment.h"

#include <QCheckBox>
#include <QSettings>
#include <QSignalSpy>
#include <QToolButton>

#include <functional>
#include <memory>
#include <gtest/gtest.h>

namespace {

// Clearing the stored settings before each test makes panels start from their defaults, not from
// what an earlier test or run left behind.
class StandIns : public ::testing::Test {
protected:
    void SetUp() override
    {
        Environment::initApp(QStringLiteral("Orbeline"), QStringLiteral("Stand-ins Test"), QStringLiteral("1"));
        QSettings().clear();
    }
};

// Makes the panel into widget and answers its keyboard press.
template <typename Panel>
std::function<void()> makePanel(std::unique_ptr<QWidget>& widget)
{
    // The typed pointer is captured because QWidget itself has no pressOnKeyboard. The panel
    // belongs to widget, so the returned function may be called only while widget still holds it.
    auto* panel = new Panel;
    widget.reset(panel);
    return [panel] { panel->pressOnKeyboard(); };
}

TEST_F(StandIns, PanelsFoldOnTheKeyboardAndStoreTheirState)
{
    // Each row pairs the settings key a panel writes with the template instance that builds it, so
    // one loop can drive unrelated panel types.
    const struct {
        const char* key;
        std::function<void()> (*make)(std::unique_ptr<QWidget>&);
    } panels[] = {
        { "ShowEyesTool", &makePanel<EyesWidget> },
        { "ShowSkinTool", &makePanel<SkinWidget> },
        { "ShowMakeupTool", &makePanel<MakeupWidget> },
        { "ShowFaceSelectionTool", &makePanel<FaceSelectionWidget> },
        { "ShowGraduatedFilterTool", &makePanel<GraduatedFilterWidget> },
        { "ShowFinishingToolsTool", &makePanel<FinishingToolsWidget> },
    };
    for (const auto& panel : panels) {
        std::unique_ptr<QWidget> widget;
        const std::function<void()> press = panel.make(widget);
        auto* header = widget->findChild<QToolButton*>(QStringLiteral("showButton"));
        ASSERT_NE(header, nullptr) << panel.key;
        // The starting fold is read, not assumed. For a panel that starts open, the first press
        // must give unchecked, a right arrow and a stored false; the second must give checked and
        // a stored true.
        const bool initial = header->isChecked();
        press();
        EXPECT_EQ(header->isChecked(), !initial) << panel.key;
        EXPECT_EQ(header->arrowType(), initial ? Qt::RightArrow : Qt::DownArrow) << panel.key;
        EXPECT_EQ(QSettings().value(QLatin1String(panel.key)).toBool(), !initial) << panel.key;
        press();
        EXPECT_EQ(header->isChecked(), initial) << panel.key;
        // A missing key reads as false, so a single press would prove nothing for a panel that
        // starts open. Over both presses a true is expected once, and that one has to have been
        // written.
        EXPECT_EQ(QSettings().value(QLatin1String(panel.key)).toBool(), initial) << panel.key;
    }
}

// The looks panel's key only brings its tab forward: the panel keeps its
// fold and the stored state in both builds.
TEST_F(StandIns, LooksPanelKeepsItsFoldOnTheKeyboard)
{
    const QByteArray previous = Environment::productId();
    for (const char* product : { "Lumvane Photo", "Vexmoor Summit v3" }) {
        SCOPED_TRACE(product);
        Environment::setProductId(product);
        // Keeps the state of the first product's round out of the second.
        QSettings().remove(QStringLiteral("ShowLooksPanel"));
        LooksViewWidget panel;
        auto* header = panel.findChild<QToolButton*>(QStringLiteral("showButton"));
        ASSERT_NE(header, nullptr);
        panel.pressOnKeyboard();
        EXPECT_TRUE(header->isChecked());
        EXPECT_FALSE(panel.findChild<QWidget*>(QStringLiteral("groupBox1"))->isHidden());
        // With true as the default, both an untouched key and a stored true pass; only a stored
        // false fails.
        EXPECT_TRUE(QSettings().value(QStringLiteral("ShowLooksPanel"), true).toBool());
    }
    // Without an id the process ran as an engine-brand edition, as now.
    if (!previous.isNull())
        Environment::setProductId(previous.constData());
}

TEST_F(StandIns, CropPanelAnnouncesEachClippingBoxThatChanges)
{
    CropWidget crop;
    QSignalSpy changed(&crop, &CropWidget::changed);
    QSignalSpy mode(&crop, &CropWidget::requestCropModeChange);
    // The boxes are found by object name, so renaming them in the panel makes these lookups return
    // null and stops the test here.
    auto* whites = crop.findChild<QCheckBox*>(QStringLiteral("checkBoxWhites"));
    auto* blacks = crop.findChild<QCheckBox*>(QStringLiteral("checkBoxBlacks"));
    ASSERT_NE(whites, nullptr);
    ASSERT_NE(blacks, nullptr);

    // Only the first box differs from its starting state, so one signal is due. It carries the
    // state of both boxes, not just the one that moved.
    crop.setClippingButtonsState(true, false);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.last(), QVariantList({ true, false }));
    crop.setClippingButtonsState(true, true);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.last(), QVariantList({ true, true }));
    // Setting the same state again must stay silent.
    crop.setClippingButtonsState(true, true);
    EXPECT_EQ(changed.count(), 2);
    // Both boxes change and each announces itself, taking the count from 2 to 4. Only the last
    // signal is compared, since the one between may show a half-changed pair.
    crop.setClippingButtonsState(false, false);
    EXPECT_EQ(changed.count(), 4);
    EXPECT_EQ(changed.last(), QVariantList({ false, false }));
    // A user's click has to take the same route as the setter.
    blacks->click();
    EXPECT_EQ(changed.last(), QVariantList({ false, true }));

    crop.ActivateWidget();
    ASSERT_EQ(mode.count(), 1);
    EXPECT_EQ(mode.last(), QVariantList({ true, true }));
}

TEST_F(StandIns, PickedColourAndLookStrengthReachTheWindow)
{
    SelectiveColorWidget selective;
    QSignalSpy selectiveChanged(&selective, &SelectiveColorWidget::changed);
    selective.setColorHue(200, 40, 60);
    // Three numbers go in together and must come out as one change, not three.
    ASSERT_EQ(selectiveChanged.count(), 1);
    EXPECT_EQ(selectiveChanged.last(), QVariantList({ false }));

    LooksViewWidget looks;
    QSignalSpy looksChanged(&looks, &LooksViewWidget::changed);
    looks.setStrength(37, true);
    EXPECT_EQ(looks.strength(), 37);
    looks.setStrength(80, false);
    // The strength is stored whatever the flag says; the flag only travels on as the signal's
    // argument, checked below in call order.
    EXPECT_EQ(looks.strength(), 80);
    ASSERT_EQ(looksChanged.count(), 2);
    EXPECT_EQ(looksChanged[0], QVariantList({ true }));
    EXPECT_EQ(looksChanged[1], QVariantList({ false }));
}

TEST_F(StandIns, PresetDialogAnswersWhatItWasGiven)
{
    // The dialog offers the catalogue's groups that may take a preset.
    PresetManager manager;
    auto* group = new PresetGroup(QStringLiteral("My Presets"));
    manager.appendGroup(group);
    // The manager is declared first and therefore outlives the dialog that was given its address.
    // The preset passed here is null.
    NewPresetDialog dialog(&manager, false, QSharedPointer<Preset>());
    dialog.setPresetGroup(group);
    dialog.setPresetName(QStringLiteral("Warm evening"));
    dialog.setPresetDescription(QStringLiteral("For sunsets"));
    // The group goes in as a pointer but comes back as its name.
    EXPECT_EQ(dialog.presetGroup(), QStringLiteral("My Presets"));
    EXPECT_EQ(dialog.presetName(), QStringLiteral("Warm evening"));
    EXPECT_EQ(dialog.presetDescription(), QStringLiteral("For sunsets"));
    // Nothing was selected in this test, and -1 is the answer for that.
    EXPECT_EQ(dialog.selectedExposureAgressiveness(), -1);
}

TEST_F(StandIns, RawPanelMovesItsTwoSwitches)
{
    RAWAdjustmentsWidget panel;
    QSignalSpy changed(&panel, &RAWAdjustmentsWidget::changed);
    const bool cases[][2] = { { true, false }, { false, true }, { true, true }, { false, false } };
    for (const auto& c : cases) {
        auto shown = QSharedPointer<VXMRAWParams>::create();
        shown->bUseRawParams = c[0];
        shown->bLensCorrection = c[1];
        panel.readParamsRaw(shown);
        // The target starts as the opposite of what is expected, so a switch the panel failed to
        // write would show. For the case { true, false } it starts as false, true and must end as
        // true, false.
        auto filled = QSharedPointer<VXMRAWParams>::create();
        filled->bUseRawParams = !c[0];
        filled->bLensCorrection = !c[1];
        // A value outside the two switches has to survive the filling. 0.5 is exact in binary, so
        // comparing with equality is sound.
        filled->dBlacks = 0.5;
        panel.fillParamsRaw(filled);
        EXPECT_EQ(filled->bUseRawParams, c[0]);
        EXPECT_EQ(filled->bLensCorrection, c[1]);
        EXPECT_EQ(filled->dBlacks, 0.5);
    }
    // Loading values into the panel must not look like an edit by the user.
    EXPECT_EQ(changed.count(), 0);
    // Null parameters must be accepted by both calls; getting past these lines is the whole check.
    panel.readParamsRaw(QSharedPointer<VXMRAWParams>());
    panel.fillParamsRaw(QSharedPointer<VXMRAWParams>());
}

TEST_F(StandIns, ExternalEditorWatcherKeepsItsImage)
{
    ExternalEditorWatcher watcher;
    auto image = SharedVxmImage::create(QStringLiteral("/photos/a.jpg"));
    watcher.startEditing(image);
    EXPECT_EQ(watcher.image(), image);
}

} // namespace
