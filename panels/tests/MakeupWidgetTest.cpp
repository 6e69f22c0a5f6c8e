/*
 * Operates the makeup panel as a user would and checks the parameter record it writes back. A
 * record is shown to the panel, controls found by object name are clicked, dragged or typed into,
 * and a filled record is compared member by member. A spy on the panel's change signal checks its
 * flag, which is true for a change that may merge with the one before it and false for one that
 * stands alone. Order matters: once a record has been shown, the panel writes its own colours, but
 * before that it leaves the stored ones as they are.
 */
#include "MakeupWidget.h"

#include <QCheckBox>
#include <QLabel>
#include <QListView>
#include <QRadioButton>
#include <QToolButton>

#include <random>

#include "ColorSamplerWidget.h"
#include "ColorSlider.h"
#include "DefaultParams.h"
#include "HsbColorWidget.h"
#include "ParamsRecords.h"
#include "RetouchTestSupport.h"
#include "VisualComboBox.h"

using PanelsTest::child;
using namespace RetouchTest;

namespace {

class MakeupWidgetTest : public PanelTestBase {
};

// The record members the panel may change; a difference in any other member fails the test that
// writes into random records.
const QSet<QString> kOwned = { "bGroupMakeup", "fbSkinToningOn", "iSkinToning", "fbSkinToningMode", "fbSkinToningType",
                               "colorSkinToning", "fbBlushOn", "iBlush", "colorBlush" };

// A click on a swatch of the sampler's list.
void chooseSwatch(ColorSamplerWidget* sampler, int row)
{
    // Emitting the view's signal directly runs whatever is connected to it, without the swatch
    // having to be laid out or visible.
    QListView* list = sampler->listView();
    emit list->clicked(list->model()->index(row, 0));
}

VXMParams makeupRecord()
{
    // Both switches are off and the amounts differ, so a mix-up of the two rows shows. The colours
    // carry alpha 0x80 and 0x00 to reveal whether a fill keeps the stored alpha or writes 0xFF.
    VXMParams p = VXM::DEFAULT_PARAMS;
    p.bGroupMakeup = true;
    p.fbSkinToningOn = false;
    p.iSkinToning = 21;
    p.fbSkinToningMode = 0;
    p.fbSkinToningType = 4;
    p.colorSkinToning = 0x80123456;
    p.fbBlushOn = false;
    p.iBlush = 43;
    p.colorBlush = 0x00ABCDEF;
    return p;
}

TEST_F(MakeupWidgetTest, ShowsAndWritesEveryMemberEveryTime)
{
    MakeupWidget panel;
    show(panel, makeupRecord());
    EXPECT_EQ(child<SliderWrapper>(&panel, "toningSlider")->value(), 21);
    EXPECT_EQ(child<SpinBoxWrapper>(&panel, "blushSpinBox")->value(), 43);
    EXPECT_EQ(child<VisualComboBox>(&panel, "areaComboBox")->currentIndex(), 0);
    auto* skinSampler = child<FoundationWidget>(&panel, "skinSampler");
    EXPECT_EQ(skinSampler->currentRow(), -1) << "a foundation colour that is no swatch";
    EXPECT_EQ(skinSampler->currentColor(), QColor(0x12, 0x34, 0x56));
    // QColor's comparison also takes in the colour model, so a picker colour held as HSV would
    // differ from an equal RGB one; rgb() compares just the visible colour.
    EXPECT_EQ(child<HsbColorWidget>(&panel, "skinHsv")->currentColor().rgb(), QColor(0x12, 0x34, 0x56).rgb());
    EXPECT_EQ(child<BlushWidget>(&panel, "blushSampler")->currentColor(), QColor(0xAB, 0xCD, 0xEF));
    EXPECT_FALSE(child<SliderWrapper>(&panel, "toningSlider")->isEnabled());

    // Switched off, every member is still written: the stored alpha is not kept.
    std::mt19937 random(62);
    // The starting records are random, so the expected values must come from the panel and not
    // from what was there. The fixed seed repeats the same generator sequence on each run.
    for (int round = 0; round < 4; ++round) {
        const VXMParams start = ParamsRecords::randomRecord(random);
        const VXMParams p = filled(panel, start);
        EXPECT_TRUE(p.bGroupMakeup);
        EXPECT_FALSE(p.fbSkinToningOn);
        EXPECT_EQ(p.iSkinToning, 21);
        EXPECT_EQ(p.fbSkinToningMode, 0);
        EXPECT_EQ(p.fbSkinToningType, 4);
        EXPECT_EQ(p.colorSkinToning, 0xFF123456u);
        EXPECT_FALSE(p.fbBlushOn);
        EXPECT_EQ(p.iBlush, 43);
        EXPECT_EQ(p.colorBlush, 0xFFABCDEFu);
        const QSet<QString> changed = ParamsRecords::changedMembers(start, p);
        // A subset test: a member whose random value already matched the panel's doesn't show up
        // as changed, which is fine.
        EXPECT_TRUE(kOwned.contains(changed)) << qPrintable(QStringList((changed - kOwned).values()).join(','));
    }
}

TEST_F(MakeupWidgetTest, AFillBeforeTheFirstStackKeepsTheStoredColours)
{
    MakeupWidget panel;
    const VXMParams start = makeupRecord();
    // Nothing has been shown to this panel, so even the alpha must survive: 0x80123456 comes back
    // as it is, where the test above gets 0xFF123456.
    const VXMParams p = filled(panel, start);
    EXPECT_EQ(p.colorSkinToning, start.colorSkinToning);
    EXPECT_EQ(p.colorBlush, start.colorBlush);
}

TEST_F(MakeupWidgetTest, SwatchesAndPickersChooseTypeAndColour)
{
    MakeupWidget panel;
    // Unfolds the panel, so that its controls are visible for the mouse and keyboard input below.
    panel.pressOnKeyboard();
    panel.show();
    VXMParams shown = makeupRecord();
    shown.fbSkinToningOn = shown.fbBlushOn = true;
    shown.fbSkinToningType = 2; // Warm
    show(panel, shown);
    auto* skinSampler = child<FoundationWidget>(&panel, "skinSampler");
    ASSERT_EQ(skinSampler->currentRow(), 2);
    QSignalSpy changed(&panel, &MakeupWidget::changed);

    // Dragging the foundation picker makes the colour a foundation.
    pressAndDrag(child<ColorSlider>(child<HsbColorWidget>(&panel, "skinHsv"), "hSlider"));
    // Two signals are needed for the checks below: the first one starts a new step, and the later
    // ones of the same drag merge into it.
    ASSERT_GE(changed.count(), 2);
    EXPECT_FALSE(flags(changed).first());
    EXPECT_FALSE(flags(changed).mid(1).contains(false));
    // The sampler leaves the Warm row, 2, for row 4, and the same number is stored as the type.
    EXPECT_EQ(skinSampler->currentRow(), 4);
    const QColor picked = child<HsbColorWidget>(&panel, "skinHsv")->currentColor();
    VXMParams p = filled(panel, shown);
    EXPECT_EQ(p.fbSkinToningType, 4);
    EXPECT_EQ(p.colorSkinToning, picked.rgba());

    // "Pale" stores type 1 and its swatch; the picker keeps its colour.
    changed.clear();
    // The stored colour now comes from the swatch although the picker still shows the dragged one,
    // so the two can differ.
    chooseSwatch(skinSampler, 1);
    EXPECT_EQ(flags(changed), QList<bool>({ false }));
    p = filled(panel, shown);
    EXPECT_EQ(p.fbSkinToningType, 1);
    EXPECT_EQ(p.colorSkinToning, QColor(0xd6, 0x9b, 0x92).rgba());
    EXPECT_EQ(child<HsbColorWidget>(&panel, "skinHsv")->currentColor(), picked);

    // Blush: the sampler's swatch, then the picker, each its own colour.
    auto* blushSampler = child<BlushWidget>(&panel, "blushSampler");
    changed.clear();
    chooseSwatch(blushSampler, 0);
    EXPECT_EQ(flags(changed), QList<bool>({ false }));
    EXPECT_EQ(filled(panel, shown).colorBlush, QColor(QStringLiteral("#e3815c")).rgba());
    changed.clear();
    // The control used last decides the blush colour: the swatch's a moment ago, the picker's
    // after this digit.
    typeDigit(child<SpinBoxWrapper>(child<HsbColorWidget>(&panel, "blushHsv"), "bSpinBox"), '9');
    EXPECT_EQ(flags(changed), QList<bool>({ true }));
    EXPECT_EQ(filled(panel, shown).colorBlush, child<HsbColorWidget>(&panel, "blushHsv")->currentColor().rgba());
    EXPECT_EQ(blushSampler->currentRow(), 0) << "the blush picker leaves the sampler's row";

    // Each action must give exactly one signal. The record shown has area 0 and the blush switch
    // on, so choosing area 1 and clicking the box are real changes.
    const struct {
        const char* what;
        std::function<void()> act;
        bool merge;
    } actions[] = {
        { "typing", [&] { typeDigit(child<SpinBoxWrapper>(&panel, "toningSpinBox"), '6'); }, true },
        { "check box", [&] { child<QCheckBox>(&panel, "blushCheckBox")->click(); }, false },
        { "area", [&] { child<VisualComboBox>(&panel, "areaComboBox")->setCurrentIndex(1); }, false },
        { "group", [&] { child<QRadioButton>(&panel, "makeupRadioButton")->click(); }, false },
    };
    for (const auto& action : actions) {
        changed.clear();
        action.act();
        EXPECT_EQ(flags(changed), QList<bool>({ action.merge })) << action.what;
    }
}

TEST_F(MakeupWidgetTest, ResetShowsTheProductsColours)
{
    struct Case {
        const char* product;
        int toning;
        uint32_t skin, blush;
    };
    for (const Case& c : { Case { kLumvane, 25, 0xFF7D4040u, 0xFF7D4040u }, Case { kEdition, 50, 0xFFF5BCA9u, 0xFFFD7171u } }) {
        SCOPED_TRACE(c.product);
        // Set before the panel is built, so that its construction and the reset both see this
        // product.
        Environment::setProductId(c.product);
        MakeupWidget panel;
        EXPECT_EQ(child<QAbstractButton>(&panel, "pushButton")->text(), QLatin1String("Makeup"));
        show(panel, makeupRecord());
        QSignalSpy changed(&panel, &MakeupWidget::changed);
        panel.on_resetParamsButton_clicked();
        // A reset sends two signals, and neither merges with earlier changes.
        EXPECT_EQ(flags(changed), QList<bool>({ false, false }));
        // The record passed in holds toning 21, mode 0 and type 4, none of which the reset should
        // yield, so a member left unwritten would be noticed.
        const VXMParams p = filled(panel, makeupRecord());
        EXPECT_TRUE(p.bGroupMakeup);
        EXPECT_EQ(p.iSkinToning, c.toning);
        EXPECT_EQ(p.fbSkinToningMode, 1);
        EXPECT_EQ(p.fbSkinToningType, 2);
        // Type 2 shows the Warm swatch, whatever colour the stack had.
        EXPECT_EQ(p.colorSkinToning, QColor(0xfc, 0x88, 0x6e).rgba());
        EXPECT_EQ(p.colorBlush, c.blush);
        for (const char* name : { "toningSlider", "blushSlider" }) {
            auto* slider = child<SliderWrapper>(&panel, name);
            // Moved off 50 first, so the double click has something to do. It goes to 50 for both
            // products, even where the reset gives a toning of 25.
            slider->setValue(3);
            doubleClick(slider);
            EXPECT_EQ(slider->value(), 50) << name;
        }
    }
}

TEST_F(MakeupWidgetTest, StateHelpAndClicksOnDisabledRows)
{
    {
        // The scope ends this panel's life before the next one is made. It starts folded, with the
        // arrow to the right, and unfolding it is remembered in the settings.
        MakeupWidget panel;
        EXPECT_EQ(child<QToolButton>(&panel, "showButton")->arrowType(), Qt::RightArrow);
        EXPECT_EQ(child<QToolButton>(&panel, "showButton")->shortcut(), QKeySequence("Ctrl+S, Ctrl+W"));
        panel.pressOnKeyboard();
        EXPECT_TRUE(QSettings().value("ShowMakeupTool").toBool());
    }
    MakeupWidget panel;
    panel.show();
    // Must exist before the help button is pressed, so that the address is collected here.
    PanelTest::UrlCatcher catcher;
    panel.helpButtonClicked();
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_TRUE(catcher.urls[0].toString().endsWith("/assets/redirect/v4-help-makeupgroup.html"));

    show(panel, makeupRecord());
    // The record has blush switched off. A click on the label of that disabled row switches it on,
    // and the group stays on.
    PanelTest::click(child<QLabel>(&panel, "label_2"));
    EXPECT_TRUE(child<QRadioButton>(&panel, "makeupRadioButton")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(&panel, "blushCheckBox")->isChecked());
}

} // namespace
