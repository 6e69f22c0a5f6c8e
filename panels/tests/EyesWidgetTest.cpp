/*
 * Checks the eyes panel in both directions: show() puts a record on the controls, which the tests
 * find by object name, and filled() writes the controls over a start record that is then compared.
 * Further tests follow the changed signal, whose bool tells a new step from one that continues the
 * last, and the values that a reset or a double-click brings back. The last one covers what
 * depends on the product id, the stored open state and the string-override file.
 */
#include "EyesWidget.h"

#include <QCheckBox>
#include <QFile>
#include <QTemporaryDir>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>

#include <random>

#include "DefaultParams.h"
#include "ParamsRecords.h"
#include "RetouchTestSupport.h"
#include "VisualComboBox.h"

using PanelsTest::child;
using namespace RetouchTest;

namespace {

class EyesWidgetTest : public PanelTestBase {
};

// The record members the panel may write. A member that the panel starts to write has to be added
// here, or the random-record comparison fails and prints its name.
const QSet<QString> kOwned = { "bGroupEyes", "redeye", "fbEyeEnhanceOn", "iEyeenh", "fbEyeEnlargeOn", "iEyeenl",
                               "fbEyeCirclesOn", "iEyecirc", "fbCatchlightOn", "iCatchlight", "fbCatchlightMode" };

// Each level has its own number, so two controls wired to each other's member would be caught.
TEST_F(EyesWidgetTest, ShowsAndWritesEachMemberAndNothingElse)
{
    EyesWidget panel;
    VXMParams shown = VXM::DEFAULT_PARAMS;
    shown.bGroupEyes = true;
    shown.redeye = 1;
    shown.fbEyeEnhanceOn = shown.fbEyeEnlargeOn = shown.fbEyeCirclesOn = shown.fbCatchlightOn = true;
    shown.iEyeenh = 11;
    shown.iEyeenl = 22;
    shown.iEyecirc = 33;
    shown.iCatchlight = 44;
    shown.fbCatchlightMode = 3;
    show(panel, shown);

    const struct {
        const char* slider;
        const char* spin;
        int value;
    } levels[] = { { "enhanceSlider", "enhanceSpinBox", 11 },
                   { "enlargeSlider", "enlargeSpinBox", 22 },
                   { "darkCirclesSlider", "darkCirclesSpinBox", 33 },
                   { "catchlightsSlider", "catchlightsSpinBox", 44 } };
    for (const auto& level : levels) {
        EXPECT_EQ(child<SliderWrapper>(&panel, level.slider)->value(), level.value) << level.slider;
        EXPECT_EQ(child<SpinBoxWrapper>(&panel, level.spin)->value(), level.value) << level.spin;
        EXPECT_TRUE(child<SliderWrapper>(&panel, level.slider)->isEnabled()) << level.slider;
    }
    // The stored mode counts from 1 and the picker from 0: mode 3 is index 2, and index 4 set
    // below is written as 5.
    EXPECT_EQ(child<VisualComboBox>(&panel, "catchlightsComboBox")->currentIndex(), 2);
    EXPECT_TRUE(child<QCheckBox>(&panel, "autoRedeyeCheckBox")->isChecked());

    // New values through the controls reach every member, under the
    // record's names; the rest of a random record is left alone.
    child<SpinBoxWrapper>(&panel, "enhanceSpinBox")->setValue(61);
    child<SpinBoxWrapper>(&panel, "enlargeSpinBox")->setValue(62);
    child<SpinBoxWrapper>(&panel, "darkCirclesSpinBox")->setValue(63);
    child<SpinBoxWrapper>(&panel, "catchlightsSpinBox")->setValue(64);
    child<VisualComboBox>(&panel, "catchlightsComboBox")->setCurrentIndex(4);
    child<QCheckBox>(&panel, "autoRedeyeCheckBox")->setChecked(false);
    // The fixed seed gives the same records on each run, so a failure can be repeated.
    std::mt19937 random(62);
    for (int round = 0; round < 4; ++round) {
        const VXMParams start = ParamsRecords::randomRecord(random);
        const VXMParams p = filled(panel, start);
        // Expected true whatever the random record held, since the panel writes its own group
        // switch.
        EXPECT_TRUE(p.bGroupEyes);
        EXPECT_EQ(p.redeye, 0);
        EXPECT_EQ(p.iEyeenh, 61);
        EXPECT_EQ(p.iEyeenl, 62);
        EXPECT_EQ(p.iEyecirc, 63);
        EXPECT_EQ(p.iCatchlight, 64);
        EXPECT_EQ(p.fbCatchlightMode, 5);
        const QSet<QString> changed = ParamsRecords::changedMembers(start, p);
        // Tests for a subset, not equality: a random record may already hold the value that is
        // written, and that member then does not count as changed. The message lists only the
        // members outside the set.
        EXPECT_TRUE(kOwned.contains(changed)) << qPrintable(QStringList((changed - kOwned).values()).join(','));
    }
    child<QCheckBox>(&panel, "autoRedeyeCheckBox")->setChecked(true);
    EXPECT_EQ(filled(panel, shown).redeye, 1) << "red-eye is stored as the integer 1";
}

// While a row is off, its level and mode keep what the target record held. The controls still
// remember their values, and those are written once the row is on again.
TEST_F(EyesWidgetTest, LevelsAndLightSourceAreWrittenOnlyWhileTheirRowIsOn)
{
    EyesWidget panel;
    VXMParams shown = VXM::DEFAULT_PARAMS;
    shown.bGroupEyes = true;
    shown.fbEyeEnlargeOn = true;
    shown.iEyeenl = 70;
    shown.fbCatchlightOn = true;
    shown.fbCatchlightMode = 2;
    show(panel, shown);
    // Index 3 stands for mode 4. It is chosen before the row goes off, and must survive that to be
    // written at the end.
    child<VisualComboBox>(&panel, "catchlightsComboBox")->setCurrentIndex(3);
    auto* enlarge = child<QCheckBox>(&panel, "enlargeCheckBox");
    auto* catchlights = child<QCheckBox>(&panel, "catchlightsCheckBox");
    enlarge->setChecked(false);
    catchlights->setChecked(false);
    EXPECT_FALSE(child<SliderWrapper>(&panel, "enlargeSlider")->isEnabled());
    EXPECT_FALSE(child<VisualComboBox>(&panel, "catchlightsComboBox")->isEnabled());

    // 9, 8 and 1 differ from what the controls hold, so a value written by mistake would show.
    VXMParams start = VXM::DEFAULT_PARAMS;
    start.iEyeenl = 9;
    start.iCatchlight = 8;
    start.fbCatchlightMode = 1;
    VXMParams p = filled(panel, start);
    EXPECT_FALSE(p.fbEyeEnlargeOn);
    EXPECT_EQ(p.iEyeenl, 9);
    EXPECT_EQ(p.iCatchlight, 8);
    EXPECT_EQ(p.fbCatchlightMode, 1);

    // Nothing is set again here: 70 and mode 4 come from the controls as they were before the rows
    // went off.
    enlarge->setChecked(true);
    catchlights->setChecked(true);
    p = filled(panel, start);
    EXPECT_EQ(p.iEyeenl, 70);
    EXPECT_EQ(p.fbCatchlightMode, 4);
}

// Modes 1 to 5 have an entry; 0, 6, -1 and 1000 do not. The picker then has no selection and the
// write leaves the mode alone, unlike the noise preset of the details panel, which is written as
// -1.
TEST_F(EyesWidgetTest, AStoredModeThePickerCannotShowStaysInTheStack)
{
    EyesWidget panel;
    for (int32_t mode : { 0, 6, -1, 1000 }) {
        VXMParams shown = VXM::DEFAULT_PARAMS;
        // The row is on, so the mode is kept because of the missing selection and not because of
        // the switched-off rule.
        shown.fbCatchlightOn = true;
        shown.fbCatchlightMode = mode;
        show(panel, shown);
        EXPECT_EQ(child<VisualComboBox>(&panel, "catchlightsComboBox")->currentIndex(), -1) << mode;
        EXPECT_EQ(filled(panel, shown).fbCatchlightMode, mode);
    }
}

// The flag sent with changed is false for an action that stands alone or begins a drag, and true
// for drag steps and typing.
TEST_F(EyesWidgetTest, EachUserActionAnnouncesOneChange)
{
    EyesWidget panel;
    panel.pressOnKeyboard();
    panel.show();
    VXMParams shown = VXM::DEFAULT_PARAMS;
    shown.bGroupEyes = true;
    shown.fbEyeEnhanceOn = shown.fbCatchlightOn = true;
    // Connected before the record is shown, so that a signal sent while the controls are being
    // filled would be counted.
    QSignalSpy changed(&panel, &EyesWidget::changed);

    // Showing a stack is silent, while the rows still follow their switches.
    show(panel, shown);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(child<SliderWrapper>(&panel, "enhanceSlider")->isEnabled());
    EXPECT_FALSE(child<SliderWrapper>(&panel, "enlargeSlider")->isEnabled());

    pressAndDrag(child<SliderWrapper>(&panel, "enhanceSlider"));
    ASSERT_GE(changed.count(), 2);
    // The number of drag steps is not fixed, so the expected list grows to the length received:
    // one false, then true for the rest. The check for at least two signals makes sure that a drag
    // step is among them.
    QList<bool> expected = { false };
    while (expected.size() < changed.count())
        expected.append(true);
    EXPECT_EQ(flags(changed), expected) << "a press, then each drag step";

    const struct {
        const char* what;
        std::function<void()> act;
        bool merge;
    } actions[] = {
        { "typing", [&] { typeDigit(child<SpinBoxWrapper>(&panel, "catchlightsSpinBox"), '7'); }, true },
        { "check box", [&] { child<QCheckBox>(&panel, "darkCirclesCheckBox")->click(); }, false },
        { "red-eye", [&] { child<QCheckBox>(&panel, "autoRedeyeCheckBox")->click(); }, false },
        { "light source", [&] { child<VisualComboBox>(&panel, "catchlightsComboBox")->setCurrentIndex(1); }, false },
        { "group", [&] { child<QRadioButton>(&panel, "eyesRadioButton")->click(); }, false },
    };
    for (const auto& action : actions) {
        // Drops the signals of the action before, so each one has to account for exactly one
        // entry.
        changed.clear();
        action.act();
        EXPECT_EQ(flags(changed), QList<bool>({ action.merge })) << action.what;
    }
}

// Reset and double-click use different defaults. For the first product, reset puts enlargement at
// 5 while a double-click on its slider gives 50; for the second both give 50.
TEST_F(EyesWidgetTest, ResetShowsTheProductsSetAndDoubleClickTheGeneralOne)
{
    struct Case {
        const char* product;
        int enlarge, circles, catchlights;
    };
    for (const Case& c : { Case { kLumvane, 5, 35, 35 }, Case { kEdition, 50, 50, 50 } }) {
        SCOPED_TRACE(c.product);
        // Set before the panel is built, and a new panel is built for each product and group
        // state.
        Environment::setProductId(c.product);
        for (bool groupOn : { false, true }) {
            EyesWidget panel;
            VXMParams shown = VXM::DEFAULT_PARAMS;
            shown.bGroupEyes = groupOn;
            shown.fbEyeEnlargeOn = true;
            shown.iEyeenl = 90;
            shown.redeye = 0;
            show(panel, shown);
            QSignalSpy changed(&panel, &EyesWidget::changed);
            panel.on_resetParamsButton_clicked();
            // With the group on, a reset announces two changes, with it off only one. The group
            // switch itself is left as it was.
            EXPECT_EQ(flags(changed), groupOn ? QList<bool>({ false, false }) : QList<bool>({ false }));
            const VXMParams p = filled(panel, shown);
            EXPECT_EQ(p.bGroupEyes, groupOn);
            EXPECT_EQ(p.redeye, 1);
            EXPECT_FALSE(p.fbEyeEnlargeOn);
            // Read from the spin boxes, because reset turned the enlarge row off and a level is
            // not written to the record while its row is off.
            EXPECT_EQ(child<SpinBoxWrapper>(&panel, "enlargeSpinBox")->value(), c.enlarge);
            EXPECT_EQ(child<SpinBoxWrapper>(&panel, "darkCirclesSpinBox")->value(), c.circles);
            EXPECT_EQ(child<SpinBoxWrapper>(&panel, "catchlightsSpinBox")->value(), c.catchlights);
            EXPECT_EQ(child<VisualComboBox>(&panel, "catchlightsComboBox")->currentIndex(), 0);

            if (!groupOn)
                continue;
            for (const char* name : { "enhanceSlider", "enlargeSlider", "darkCirclesSlider", "catchlightsSlider" }) {
                auto* slider = child<SliderWrapper>(&panel, name);
                // Moves the slider away from 50 first, as it may stand there after the reset; the
                // signals this causes are cleared before the double-click. The enlarge slider is
                // in the list although reset has switched its row off.
                slider->setValue(3);
                changed.clear();
                doubleClick(slider);
                EXPECT_EQ(slider->value(), 50) << name;
                EXPECT_EQ(flags(changed), QList<bool>({ false })) << name;
            }
        }
    }
}

TEST_F(EyesWidgetTest, TitleStateHelpAndClicksOnDisabledRows)
{
    for (const auto& c : { std::make_pair(kLumvane, "Eyes"), std::make_pair(kEdition, "Flawra Eyes") }) {
        Environment::setProductId(c.first);
        EyesWidget panel;
        EXPECT_EQ(child<QAbstractButton>(&panel, "pushButton")->text(), QLatin1String(c.second));
        EXPECT_EQ(panel.width(), 305);
        const QStringList texts = { "Umbrella", "Ringlight", "Softbox", "Beauty Dish", "Outdoors" };
        auto* combo = child<VisualComboBox>(&panel, "catchlightsComboBox");
        ASSERT_EQ(combo->count(), texts.size());
        for (int i = 0; i < texts.size(); ++i)
            EXPECT_EQ(combo->itemText(i), texts[i]);
        // Before a record is shown the picker stands on its last entry, which is mode 5.
        EXPECT_EQ(combo->currentIndex(), 4);
    }

    // Unset: collapsed with a right arrow; the shortcut opens it and stores that.
    {
        // The scope ends this panel before the next is built. The last header click leaves the
        // panel open and stores that, and the next panel depends on it.
        EyesWidget panel;
        auto* header = child<QToolButton>(&panel, "showButton");
        EXPECT_FALSE(header->isChecked());
        EXPECT_EQ(header->arrowType(), Qt::RightArrow);
        panel.pressOnKeyboard();
        EXPECT_TRUE(QSettings().value("ShowEyesTool").toBool());
        header->click();
        EXPECT_FALSE(QSettings().value("ShowEyesTool").toBool());
        header->click();
    }
    EyesWidget panel;
    EXPECT_TRUE(child<QToolButton>(&panel, "showButton")->isChecked()) << "the stored state is read at construction";
    panel.show();

    // Collects the addresses the help button opens, so it must exist before the first call.
    PanelTest::UrlCatcher catcher;
    panel.helpButtonClicked();
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0], Environment::panelHelpUrl(QStringLiteral("eyes")));
    EXPECT_TRUE(catcher.urls[0].toString().endsWith("/assets/redirect/v4-help-eyesgroup.html"));
    // The string-override file replaces the address.
    QTemporaryDir dir;
    QFile overrides(dir.filePath(QStringLiteral("strings.txt")));
    ASSERT_TRUE(overrides.open(QIODevice::WriteOnly));
    // One line of the form "original"="replacement"; with the address just caught as the key, so
    // the test does not repeat how it is put together.
    overrides.write("\"" + catcher.urls[0].toString().toUtf8() + "\"=\"https://help.example.org/eyes\";\n");
    // QFile buffers its writes; closing puts the line on disk before the file is named as the
    // configuration.
    overrides.close();
    Environment::setConfigFile(overrides.fileName());
    panel.helpButtonClicked();
    ASSERT_EQ(catcher.urls.size(), 2);
    EXPECT_EQ(catcher.urls[1], QUrl(QStringLiteral("https://help.example.org/eyes")));

    show(panel, VXM::DEFAULT_PARAMS);
    auto* label = child<QLabel>(&panel, "label_2");
    // The click below proves something only if the label starts out disabled. It then has to
    // switch on both the group and the enlarge row.
    ASSERT_FALSE(label->isEnabled());
    QSignalSpy changed(&panel, &EyesWidget::changed);
    PanelTest::click(label);
    EXPECT_TRUE(child<QRadioButton>(&panel, "eyesRadioButton")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(&panel, "enlargeCheckBox")->isChecked());
    EXPECT_TRUE(filled(panel, VXM::DEFAULT_PARAMS).fbEyeEnlargeOn);
}

} // namespace
