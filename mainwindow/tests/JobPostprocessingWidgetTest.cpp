/*
 * Drives the panel as a user would, by clicking and sliding child widgets found by object name,
 * and compares the outcome with tables of expected values. What the panel asks of its surroundings
 * is seen through the jobPostprocessingAction signal; what it shows is read from syncState and
 * from the children. Parameters go in through readParams and come back through fillParams. Stored
 * settings influence a new panel, so the fixture empties them before each test.
 */
#include "JobPostprocessingWidget.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>

#include <cstring>
#include <functional>

#include <gtest/gtest.h>

#include "DefaultParams.h"
#include "Environment.h"
#include "QVXMPlatform.h"

namespace {

class JobPostprocessingWidgetTest : public ::testing::Test {
protected:
    // A default-constructed QSettings finds its store through the application's organisation and
    // name, so the identity is set up before the clear. Clearing makes keys that an earlier test
    // wrote count as missing again.
    void SetUp() override
    {
        Environment::initApp(QStringLiteral("Orbeline"), QStringLiteral("Mainwindow Test"), QStringLiteral("1"));
        Environment::setProductId("Lumvane Photo");
        QSettings().clear();
    }
};

// findChild searches the whole subtree, so nesting depth does not matter. A missing widget is
// reported with EXPECT because ASSERT returns without a value, which a function with a result
// cannot do.
template <typename T>
T* child(const QWidget* panel, const char* name)
{
    T* found = panel->findChild<T*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

using Step = std::function<void(JobPostprocessingWidget&)>;

// Enabled as set on the widget itself, whatever its parents are.
bool ownEnabled(const QWidget* panel, const char* name)
{
    // setEnabled(false) marks the widget it is called on with this attribute. A child that is
    // disabled merely through its parent lacks it, whereas isEnabled() would report false for
    // both.
    return !child<QWidget>(panel, name)->testAttribute(Qt::WA_ForceDisabled);
}

// QAbstractButton::click() does nothing on a disabled button, so a step aimed at one changes no
// state and emits nothing.
void click(JobPostprocessingWidget& panel, const char* name)
{
    child<QAbstractButton>(&panel, name)->click();
}

void postApply(JobPostprocessingWidget& panel)
{
    QVXMParams stack(4);
    panel.postApply(&stack, nullptr);
}

TEST_F(JobPostprocessingWidgetTest, SynchronisationStates)
{
    // Between them the two clicks emit a single SYNC_ALL_TO_AVERAGE on a fresh panel, as the
    // "APPLY ALL, job average" row shows. After a switch-off, the switch alone emits that action,
    // as in "switch on again".
    const Step syncAll = [](JobPostprocessingWidget& p) {
        click(p, "jobPostprocessingRadioButton");
        click(p, "SyncAllBGButton");
    };
    struct Case {
        const char* name;
        std::vector<Step> before; // steps whose actions are not checked
        Step action;
        std::vector<int> emitted;
        // As the rows show: 0 on a fresh panel, 1 after APPLY ALL, -1 after DISABLE ALL, 2 when
        // the switch is turned off after APPLY ALL.
        int state;
        bool syncEnabled;
        bool unsyncEnabled;
        bool checkBoxEnabled;
        bool sectionsEnabled; // groupBox and groupBox1
        const char* appliedText; // null: hidden
        const char* appliedStyle;
        // Being last and having a default, it can be left out of a row; the one row that sets it
        // to false is "switch off, postApply".
        bool innerEnabled = true; // topGroup, the radio buttons, showHaloControls
    };
    const Step nothing = [](JobPostprocessingWidget&) {};
    // Rows that share their first steps show what one more step changes. After syncAll the label
    // reads "Working..." and postApply turns it into a coloured "Applied", but after DISABLE ALL
    // the same postApply leaves "Disabled" and state -1 as they were.
    const Case cases[] = {
        { "fresh panel", {}, nothing, {}, 0, true, false, true, false, nullptr, "" },
        { "fresh panel, postApply", {}, postApply, {}, 0, true, false, false, true, nullptr, "" },
        { "APPLY ALL, job average", {}, syncAll, { SYNC_ALL_TO_AVERAGE }, 1, false, true, true, true, "Working...", "" },
        { "APPLY ALL, current image",
          { [](JobPostprocessingWidget& p) {
              click(p, "jobPostprocessingRadioButton");
              click(p, "btnToCurrent");
          } },
          [](JobPostprocessingWidget& p) { click(p, "SyncAllBGButton"); }, { SYNC_ALL_TO_CURRENT }, 1, false, true, true, true, "Working...", "" },
        { "APPLY ALL, postApply", { syncAll }, postApply, {}, 1, false, true, true, true, "Applied",
          "color:rgba(70,210,242,255)" },
        { "DISABLE ALL", { syncAll }, [](JobPostprocessingWidget& p) { click(p, "UnSyncAllBGButton"); },
          { DISABLE_ALL }, -1, true, false, false, true, "Disabled", "" },
        { "DISABLE ALL, postApply",
          { syncAll, [](JobPostprocessingWidget& p) { click(p, "UnSyncAllBGButton"); } }, postApply, {}, -1, true,
          false, false, true, "Disabled", "" },
        { "switch off after APPLY ALL", { syncAll },
          [](JobPostprocessingWidget& p) { click(p, "jobPostprocessingRadioButton"); }, { DISABLE_ALL }, 2, false,
          true, true, false, "Disabled", "" },
        { "switch off, postApply",
          { syncAll, [](JobPostprocessingWidget& p) { click(p, "jobPostprocessingRadioButton"); } }, postApply, {},
          2, false, true, false, false, "Disabled", "", false },
        { "switch on again",
          { syncAll, [](JobPostprocessingWidget& p) { click(p, "jobPostprocessingRadioButton"); } },
          [](JobPostprocessingWidget& p) { click(p, "jobPostprocessingRadioButton"); }, { SYNC_ALL_TO_AVERAGE }, 1,
          false, true, true, true, "Disabled", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JobPostprocessingWidget panel;
        for (const Step& step : c.before)
            step(panel);
        // Created after the preparing steps, so that their signals are not counted among those of
        // the action.
        QSignalSpy actions(&panel, &JobPostprocessingWidget::jobPostprocessingAction);
        c.action(panel);
        std::vector<int> emitted;
        for (const QList<QVariant>& args : actions)
            emitted.push_back(args.at(0).toInt());
        EXPECT_EQ(emitted, c.emitted);
        EXPECT_EQ(panel.syncState(), c.state);
        EXPECT_EQ(ownEnabled(&panel, "SyncAllBGButton"), c.syncEnabled);
        EXPECT_EQ(ownEnabled(&panel, "UnSyncAllBGButton"), c.unsyncEnabled);
        EXPECT_EQ(ownEnabled(&panel, "BGEnablecheckBox"), c.checkBoxEnabled);
        for (const char* name : { "groupBox", "groupBox1" })
            EXPECT_EQ(ownEnabled(&panel, name), c.sectionsEnabled) << name;
        for (const char* name : { "topGroup", "btnToAverage", "btnToCurrent", "showHaloControls" })
            EXPECT_EQ(ownEnabled(&panel, name), c.innerEnabled) << name;
        auto* applied = child<QLabel>(&panel, "applied_label");
        // isHidden() reads the label's own flag. The panel is not shown here, so isVisible() would
        // be false in every row.
        EXPECT_EQ(applied->isHidden(), c.appliedText == nullptr);
        if (c.appliedText) {
            EXPECT_EQ(applied->text(), QLatin1String(c.appliedText));
            EXPECT_EQ(applied->styleSheet(), QLatin1String(c.appliedStyle));
        }
    }
}

TEST_F(JobPostprocessingWidgetTest, SlidersColourTheirFillAndApplyWhileBalancingIsChecked)
{
    const QString green = QStringLiteral("QSlider::sub-page:horizontal {background-color: green };");
    const QString yellow = QStringLiteral("QSlider::sub-page:horizontal {background-color: yellow };");
    const QString red = QStringLiteral("QSlider::sub-page:horizontal {background-color: red };");
    struct Case {
        const char* slider;
        int value;
        QString style;
    };
    // The values sit on both sides of each colour change. BGSlider is red at 50, yellow from 51 to
    // 70 and green at 71; FGSlider runs the other way, green at 29, yellow from 30 to 49 and red
    // at 50.
    const Case cases[] = {
        { "BGSlider", 50, red }, { "BGSlider", 51, yellow }, { "BGSlider", 70, yellow }, { "BGSlider", 71, green },
        { "FGSlider", 29, green }, { "FGSlider", 30, yellow }, { "FGSlider", 49, yellow }, { "FGSlider", 50, red },
    };
    JobPostprocessingWidget panel;
    click(panel, "jobPostprocessingRadioButton");
    click(panel, "SyncAllBGButton");
    for (bool checked : { false, true }) {
        child<QCheckBox>(&panel, "BGEnablecheckBox")->setChecked(checked);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.slider << " " << c.value << " checked " << checked);
            auto* slider = child<QSlider>(&panel, c.slider);
            // setValue reports a change only if the value differs. Starting one below guarantees a
            // real step, for example 50 to 51, and the spy comes after it so that only the second
            // move is counted.
            slider->setValue(c.value - 1);
            QSignalSpy actions(&panel, &JobPostprocessingWidget::jobPostprocessingAction);
            slider->setValue(c.value);
            EXPECT_EQ(slider->styleSheet(), c.style);
            ASSERT_EQ(actions.count(), checked ? 1 : 0);
            if (checked) {
                EXPECT_EQ(actions.at(0).at(0).toInt(), int(APPLY_TO_CURRENT));
            }
        }
    }
    QSignalSpy actions(&panel, &JobPostprocessingWidget::jobPostprocessingAction);
    // The loop ended with the box checked, so the first click unticks it and removes, and the
    // second ticks it and applies again.
    click(panel, "BGEnablecheckBox");
    click(panel, "BGEnablecheckBox");
    ASSERT_EQ(actions.count(), 2);
    EXPECT_EQ(actions.at(0).at(0).toInt(), int(REMOVE_FROM_CURRENT));
    EXPECT_EQ(actions.at(1).at(0).toInt(), int(APPLY_TO_CURRENT));
}

TEST_F(JobPostprocessingWidgetTest, FillGivesTheEngineDefaultsAndTheBackgroundValues)
{
    JobPostprocessingWidget panel;
    QVXMParams shown(4);
    shown.params[0].bgm_iExposure = -7;
    shown.params[0].bgm_iTolerance = 12;
    shown.params[0].bgm_iBG = 64;
    shown.params[0].bgm_iFG = 33;
    shown.params[0].bgm_bApply = true;
    panel.readParams(&shown);
    EXPECT_EQ(child<QSlider>(&panel, "expoSlider")->value(), -7);
    EXPECT_EQ(child<QSlider>(&panel, "deviationSlider")->value(), 12);

    QVXMParams stack(4);
    // Both structures start from the same byte pattern, so memcmp can cover them whole, padding
    // included. A default that fillParams left unset, or a field it wrote beyond the expected
    // ones, would show up as a difference.
    std::memset(stack.params, 0x5a, sizeof(VXMParams));
    panel.fillParams(&stack);
    VXMParams expected;
    std::memset(&expected, 0x5a, sizeof(expected));
    QVXMPlatform::initializeDefaultParams(&expected);
    expected.bgm_iExposure = -7;
    expected.bgm_iTolerance = 12;
    expected.bgm_iBG = 64;
    expected.bgm_iFG = 33;
    expected.bgm_bApply = true;
    EXPECT_EQ(std::memcmp(&expected, stack.params, sizeof(VXMParams)), 0);

    // Without a stack the controls are disabled.
    panel.readParams(nullptr);
    // Here isEnabled() is meant, not ownEnabled: a control counts as disabled even if just its
    // parent was switched off.
    for (const char* name : { "topGroup", "BGEnablecheckBox", "btnToAverage", "btnToCurrent", "groupBox1", "groupBox",
                              "showHaloControls" })
        EXPECT_FALSE(child<QWidget>(&panel, name)->isEnabled()) << name;
}

TEST_F(JobPostprocessingWidgetTest, ShowButtonsFollowAndWriteTheirSettings)
{
    // Stored before the panel is constructed, so that it starts from this value, while
    // ShowBGBalTool stays missing after the clear in SetUp.
    QSettings().setValue(QStringLiteral("ShowBGBalHaloTool"), true);
    JobPostprocessingWidget panel;
    auto* show = child<QAbstractButton>(&panel, "showButton");
    auto* halo = child<QAbstractButton>(&panel, "showHaloControls");
    EXPECT_FALSE(show->isChecked()) << "a missing key means collapsed";
    EXPECT_TRUE(child<QWidget>(&panel, "groupBox")->isHidden());
    EXPECT_TRUE(halo->isChecked());
    EXPECT_FALSE(child<QWidget>(&panel, "BGImagegroupBox")->isHidden());

    // pushButton is a second way to toggle showButton: the check mark, both group boxes and the
    // stored setting follow from this one click.
    child<QAbstractButton>(&panel, "pushButton")->click();
    EXPECT_TRUE(show->isChecked());
    EXPECT_FALSE(child<QWidget>(&panel, "groupBox")->isHidden());
    EXPECT_FALSE(child<QWidget>(&panel, "groupBox1")->isHidden());
    EXPECT_TRUE(QSettings().value(QStringLiteral("ShowBGBalTool")).toBool());
    QList<QAction*> actions = panel.actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions.at(0)->shortcut(), QKeySequence(Qt::Key_B));
    EXPECT_TRUE(actions.at(0)->isChecked());

    // The section is still disabled, so this click is lost and the button stays checked. Once the
    // switch is on, the next click unchecks it, hides BGImagegroupBox, stores false and unchecks
    // the second action.
    halo->click();
    EXPECT_TRUE(halo->isChecked()) << "inside the disabled section";
    click(panel, "jobPostprocessingRadioButton");
    halo->click();
    EXPECT_TRUE(child<QWidget>(&panel, "BGImagegroupBox")->isHidden());
    EXPECT_FALSE(QSettings().value(QStringLiteral("ShowBGBalHaloTool")).toBool());
    EXPECT_FALSE(actions.at(1)->isChecked());
}

} // namespace
