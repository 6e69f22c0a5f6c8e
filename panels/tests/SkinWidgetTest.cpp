/*
 * Checks the skin panel with its smoothing, blemish and shine rows by loading records with show(),
 * working the child widgets and reading the result from filled(). Most checks compare a record
 * before and after a fill, which tells what the panel writes from what it leaves alone. Others
 * count the changed signals and look at their flag. Product id and settings are shared by the
 * process, so tests that depend on them set them before building a panel.
 */
#include "SkinWidget.h"

#include <QCheckBox>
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

// Adds nothing to the base and serves to give these tests a suite of their own.
class SkinWidgetTest : public PanelTestBase {
};

// Names the members the panel may write. The infrared ones are left out, which holds for version 6
// as asserted in the first test.
const QSet<QString> kOwned = { "bGroupSkin", "fbSmoothOn", "iFlawraSmooth", "fbSmoothMode", "fbSmoothType",
                               "fbBlemishOn", "iBlemish", "fbDeflashOn", "iDeflash" };

TEST_F(SkinWidgetTest, ShowsAndWritesEachMemberAndNothingElse)
{
    // Everything below counts on version 6: the infrared controls are hidden and kOwned has no
    // infrared member. With another version the later failures would mislead, so the test ends
    // here.
    ASSERT_EQ(Environment::pcversion(), 6);
    SkinWidget panel;
    VXMParams shown = VXM::DEFAULT_PARAMS;
    shown.bGroupSkin = true;
    // All three rows are switched on, because a row that is off keeps the record's value and would
    // hide what its widgets hold.
    shown.fbSmoothOn = shown.fbBlemishOn = shown.fbDeflashOn = true;
    shown.iFlawraSmooth = 12;
    shown.fbSmoothMode = 0;
    shown.fbSmoothType = 2;
    shown.iBlemish = 34;
    shown.iDeflash = 56;
    show(panel, shown);
    EXPECT_EQ(child<SpinBoxWrapper>(&panel, "smoothSpinBox")->value(), 12);
    EXPECT_EQ(child<SliderWrapper>(&panel, "blemishSlider")->value(), 34);
    EXPECT_EQ(child<SliderWrapper>(&panel, "shineSlider")->value(), 56);
    EXPECT_EQ(child<VisualComboBox>(&panel, "areaComboBox")->currentIndex(), 0);
    EXPECT_EQ(child<VisualComboBox>(&panel, "typeComboBox")->currentIndex(), 2);
    EXPECT_TRUE(child<VisualComboBox>(&panel, "typeComboBox")->isEnabled());

    // Three neighbouring but different numbers, so that a level written to the wrong member is
    // noticed.
    child<SpinBoxWrapper>(&panel, "smoothSpinBox")->setValue(71);
    child<SpinBoxWrapper>(&panel, "blemishSpinBox")->setValue(72);
    child<SpinBoxWrapper>(&panel, "shineSpinBox")->setValue(73);
    child<VisualComboBox>(&panel, "areaComboBox")->setCurrentIndex(1);
    child<VisualComboBox>(&panel, "typeComboBox")->setCurrentIndex(0);
    std::mt19937 random(62);
    for (int round = 0; round < 4; ++round) {
        // The start is random so that a write to a member outside kOwned shows up as a difference,
        // whatever value the panel would put there.
        const VXMParams start = ParamsRecords::randomRecord(random);
        const VXMParams p = filled(panel, start);
        EXPECT_EQ(p.iFlawraSmooth, 71);
        EXPECT_EQ(p.iBlemish, 72);
        EXPECT_EQ(p.iDeflash, 73);
        EXPECT_EQ(p.fbSmoothMode, 1);
        EXPECT_EQ(p.fbSmoothType, 0);
        // Version 6: the infrared members are not the panel's.
        const QSet<QString> changed = ParamsRecords::changedMembers(start, p);
        // Checks for a subset, since a member that already had the panel's value by chance is not
        // reported as changed.
        EXPECT_TRUE(kOwned.contains(changed)) << qPrintable(QStringList((changed - kOwned).values()).join(','));
    }
    for (const char* name : { "infraredCheckBox", "infraredLabel", "infraredSlider", "infraredSpinBox" })
        EXPECT_TRUE(child<QWidget>(&panel, name)->isHidden()) << name;
}

// Two cases in which stored smoothing values must survive a fill: the row is switched off, or the
// combo boxes have no entry for them.
TEST_F(SkinWidgetTest, SmoothingOffOrUnknownAreaAndTypeKeepTheStoredValues)
{
    SkinWidget panel;
    VXMParams stored = VXM::DEFAULT_PARAMS;
    stored.fbSmoothOn = true;
    stored.iFlawraSmooth = 40;
    stored.fbSmoothMode = 1;
    stored.fbSmoothType = 1;
    show(panel, stored);
    // Level, area and type are all moved away from the record before the row is switched off.
    // Getting 40, 1 and 1 back then shows that the widgets were not written.
    child<SpinBoxWrapper>(&panel, "smoothSpinBox")->setValue(90);
    child<VisualComboBox>(&panel, "areaComboBox")->setCurrentIndex(0);
    child<VisualComboBox>(&panel, "typeComboBox")->setCurrentIndex(2);
    child<QCheckBox>(&panel, "smoothCheckBox")->setChecked(false);
    VXMParams p = filled(panel, stored);
    EXPECT_FALSE(p.fbSmoothOn);
    EXPECT_EQ(p.iFlawraSmooth, 40);
    EXPECT_EQ(p.fbSmoothMode, 1);
    EXPECT_EQ(p.fbSmoothType, 1);

    const struct {
        int32_t mode, type;
    } unknown[] = { { 2, 1 }, { 0, 3 }, { -1, -1 }, { 7, 99 } };
    // Smoothing is on in these records, so the switch is not what protects the values. Each pair
    // has at least one number without an entry: in { 2, 1 } the type is known and the area is not,
    // and both must come back as stored.
    for (const auto& c : unknown) {
        stored.fbSmoothMode = c.mode;
        stored.fbSmoothType = c.type;
        show(panel, stored);
        p = filled(panel, stored);
        EXPECT_EQ(p.fbSmoothMode, c.mode);
        EXPECT_EQ(p.fbSmoothType, c.type);
    }
}

// Loading a record is silent, while each user action must give exactly one signal. A drag is the
// exception and gives a series.
TEST_F(SkinWidgetTest, EachUserActionAnnouncesOneChange)
{
    SkinWidget panel;
    panel.pressOnKeyboard();
    panel.show();
    VXMParams shown = VXM::DEFAULT_PARAMS;
    shown.bGroupSkin = true;
    shown.fbSmoothOn = shown.fbDeflashOn = true;
    // The spy is attached before the record is loaded, so the zero below covers the loading
    // itself.
    QSignalSpy changed(&panel, &SkinWidget::changed);
    show(panel, shown);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(child<SliderWrapper>(&panel, "blemishSlider")->isEnabled());

    pressAndDrag(child<SliderWrapper>(&panel, "shineSlider"));
    // At least two signals are needed before the flags are looked at: first() needs a non-empty
    // list, and the check on the rest would pass for an empty remainder.
    ASSERT_GE(changed.count(), 2);
    EXPECT_FALSE(flags(changed).first());
    // A drag starts with false and goes on with true only, so the first signal is set apart from
    // those that continue the same movement.
    EXPECT_FALSE(flags(changed).mid(1).contains(false));

    const struct {
        const char* what;
        std::function<void()> act;
        // The flag expected with the signal: true for typing, false for a click or a choice from a
        // list.
        bool merge;
    } actions[] = {
        { "typing", [&] { typeDigit(child<SpinBoxWrapper>(&panel, "smoothSpinBox"), '4'); }, true },
        { "check box", [&] { child<QCheckBox>(&panel, "blemishCheckBox")->click(); }, false },
        { "area", [&] { child<VisualComboBox>(&panel, "areaComboBox")->setCurrentIndex(0); }, false },
        { "type", [&] { child<VisualComboBox>(&panel, "typeComboBox")->setCurrentIndex(2); }, false },
        { "group", [&] { child<QRadioButton>(&panel, "skinRadioButton")->click(); }, false },
    };
    // The actions share one panel and run in table order, each starting from the state the one
    // before it left. Clearing the spy keeps their signals apart.
    for (const auto& action : actions) {
        changed.clear();
        action.act();
        EXPECT_EQ(flags(changed), QList<bool>({ action.merge })) << action.what;
    }
}

TEST_F(SkinWidgetTest, ProductsTextsResetAndDoubleClick)
{
    struct Case {
        const char* product;
        const char* title;
        const char* smooth;
        int level;
    };
    // The products differ in their texts and in the smoothing level a reset gives, 25 against 50.
    for (const Case& c : { Case { kLumvane, "Skin", "Smooth", 25 }, Case { kEdition, "Flawra Skin", "Flawra Smooth", 50 } }) {
        SCOPED_TRACE(c.product);
        Environment::setProductId(c.product);
        SkinWidget panel;
        EXPECT_EQ(child<QAbstractButton>(&panel, "pushButton")->text(), QLatin1String(c.title));
        EXPECT_EQ(child<QLabel>(&panel, "smoothLabel")->text(), QLatin1String(c.smooth));
        auto* type = child<VisualComboBox>(&panel, "typeComboBox");
        ASSERT_EQ(type->count(), 3);
        EXPECT_EQ(type->itemText(0), "Subtle");
        EXPECT_EQ(type->itemText(2), "Super Smooth");

        VXMParams shown = VXM::DEFAULT_PARAMS;
        shown.bGroupSkin = true;
        // Smoothing starts switched off, so finding it on afterwards is the work of the reset.
        shown.fbSmoothOn = false;
        show(panel, shown);
        QSignalSpy changed(&panel, &SkinWidget::changed);
        panel.on_resetParamsButton_clicked();
        // A reset gives two signals, both with false. The spy is created after show(), so nothing
        // from loading is counted.
        EXPECT_EQ(flags(changed), QList<bool>({ false, false }));
        const VXMParams p = filled(panel, shown);
        EXPECT_TRUE(p.bGroupSkin);
        EXPECT_TRUE(p.fbSmoothOn);
        EXPECT_EQ(p.iFlawraSmooth, c.level);
        EXPECT_EQ(p.fbSmoothMode, 1);
        EXPECT_EQ(p.fbSmoothType, 1);
        for (const char* name : { "smoothSlider", "blemishSlider", "shineSlider" }) {
            auto* slider = child<SliderWrapper>(&panel, name);
            // Moves the slider away first, so that 50 can only come from the double click. The
            // result is 50 for either product, even where a reset sets smoothing to 25.
            slider->setValue(3);
            doubleClick(slider);
            EXPECT_EQ(slider->value(), 50) << name;
        }
    }
}

// Covers the remembered fold, the help page and switching a row on by clicking its label.
TEST_F(SkinWidgetTest, StateHelpAndClicksOnDisabledRows)
{
    {
        SkinWidget panel;
        EXPECT_EQ(child<QToolButton>(&panel, "showButton")->arrowType(), Qt::RightArrow);
        panel.pressOnKeyboard();
        EXPECT_TRUE(QSettings().value("ShowSkinTool").toBool());
    }
    // The earlier panel is gone by now, so the open state can come only from the settings.
    SkinWidget panel;
    EXPECT_TRUE(child<QToolButton>(&panel, "showButton")->isChecked());
    panel.show();
    PanelTest::UrlCatcher catcher;
    panel.helpButtonClicked();
    // The list is indexed on the next line, so its size has to be certain first.
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_TRUE(catcher.urls[0].toString().endsWith("/assets/redirect/v4-help-skingroup.html"));

    show(panel, VXM::DEFAULT_PARAMS);
    // The label belongs to the blemish row. A single click on it must switch on both the group and
    // the row.
    PanelTest::click(child<QLabel>(&panel, "label_4"));
    EXPECT_TRUE(child<QRadioButton>(&panel, "skinRadioButton")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(&panel, "blemishCheckBox")->isChecked());
}

} // namespace
