/*
 * Drives GenericToolWidget through a small panel whose group switch enables a content area holding
 * a first widget, a label and a slider. Clicks on the label or the slider show what the enabler
 * group switches on, and event counters behind it show whether the release was consumed. The other
 * tests cover accessible names, the expand button with its settings key, and the look combo box.
 * All of them share the application's default settings, so the fixture empties these before each
 * test.
 */
#include "GenericToolWidget.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "Environment.h"
#include "LookGroup.h"
#include "ModifierButton.h"
#include "PanelTestSupport.h"
#include "SliderWrapper.h"

using PanelTest::EventCounter;

namespace {

// A panel with a group switch and one enabler group: the group's own
// switch (of the kind under test) first, then a label and a slider.
class TestPanel : public GenericToolWidget {
public:
    explicit TestPanel(QWidget* first = nullptr)
    {
        setObjectName(QStringLiteral("TestPanel"));
        auto* layout = new QVBoxLayout(this);
        groupSwitch = new QRadioButton(this);
        groupSwitch->setAutoExclusive(false);
        layout->addWidget(groupSwitch);
        content = new QWidget(this);
        content->setObjectName(QStringLiteral("content"));
        auto* inner = new QVBoxLayout(content);
        this->first = first ? first : new QCheckBox(content);
        // A widget passed in arrives without a parent. Under content it is owned by the panel and
        // greyed out together with the label and the slider.
        this->first->setParent(content);
        inner->addWidget(this->first);
        label = new QLabel(QStringLiteral("Label"), content);
        label->setObjectName(QStringLiteral("label"));
        inner->addWidget(label);
        slider = new SliderWrapper(content);
        slider->setObjectName(QStringLiteral("slider"));
        slider->setOrientation(Qt::Horizontal);
        slider->setRange(0, 100);
        // The fixed width makes a click position give a repeatable value: the slider test clicks
        // at x = 70 and expects 69.
        slider->setFixedWidth(101);
        inner->addWidget(slider);
        layout->addWidget(content);
        // toggled() fires on changes alone, so the state that matches the unchecked switch has to
        // be set by hand.
        content->setEnabled(false);
        connect(groupSwitch, &QAbstractButton::toggled, content, &QWidget::setEnabled);
        if (auto* box = qobject_cast<QCheckBox*>(this->first)) {
            // With a check box as first widget the slider has two gates. Because it is disabled
            // explicitly, enabling content does not enable it; the box must be checked as well.
            slider->setEnabled(false);
            connect(box, &QAbstractButton::toggled, slider, &QWidget::setEnabled);
        }
        // Counters first, so that they see only what the enabler lets by.
        labelReleases = new EventCounter(label, QEvent::MouseButtonRelease);
        sliderReleases = new EventCounter(slider, QEvent::MouseButtonRelease);
        setGroupEnabler(groupSwitch);
        // Qt calls the event filter installed last first, so the enabler judges a release before
        // the counters do.
        addEnablerGroup({ this->first, label, slider });
    }

    // Returns a reference so that a test can write the protected flag.
    bool& acceptClicks() { return m_acceptClicksOnDisabled; }
    bool toolShown() const { return m_toolShown; }

    QRadioButton* groupSwitch;
    QWidget* content;
    QWidget* first;
    QLabel* label;
    SliderWrapper* slider;
    EventCounter* labelReleases;
    EventCounter* sliderReleases;
};

class GenericToolWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Environment::initApp(QStringLiteral("Orbeline"), QStringLiteral("Panel Base Test"), QStringLiteral("1"));
        Environment::setProductId("Lumvane Photo");
        // A key left by an earlier test would otherwise make a new panel start expanded.
        QSettings().clear();
    }
};

enum class Kind { CheckBox, ModifierButton, PushButton, Label };

// The widget has no parent yet; the TestPanel it is passed to takes it over.
QWidget* makeFirst(Kind kind)
{
    switch (kind) {
    case Kind::CheckBox:
        return new QCheckBox;
    case Kind::ModifierButton:
        return new ModifierButton;
    case Kind::PushButton:
        return new QPushButton(QStringLiteral("Go"));
    case Kind::Label:
        return new QLabel(QStringLiteral("Group"));
    }
    return nullptr;
}

const char* kindName(Kind kind)
{
    switch (kind) {
    case Kind::CheckBox:
        return "check box";
    case Kind::ModifierButton:
        return "modifier button";
    case Kind::PushButton:
        return "push button";
    case Kind::Label:
        return "label";
    }
    return "";
}

TEST_F(GenericToolWidgetTest, EnablerGroupsSwitchOnWhatTheirFirstWidgetStandsFor)
{
    // One click on the label: the state before it, then the expected result. swallowed means that
    // the label's counter saw no release. firstAfter is compared for check boxes and push buttons;
    // in the other rows it is just a filler.
    struct Case {
        Kind kind;
        bool switchOn;
        bool firstChecked; // check box only
        bool accept;
        bool swallowed;
        bool switchAfter;
        bool firstAfter; // check box checked, or push button clicked once
    };
    // Consumption follows what had to be switched on. An unchecked box swallows the release even
    // with the switch on, while a checked box lets it through although the switch still goes from
    // off to on. A push button swallows every accepted release, a label just the one that turns
    // the switch on. A modifier button turns the switch on but lets the release pass, although it
    // is a push button by type. With accept false nothing changes and nothing is swallowed.
    const Case cases[] = {
        { Kind::CheckBox, false, false, true, true, true, true },
        { Kind::CheckBox, true, false, true, true, true, true },
        { Kind::CheckBox, false, true, true, false, true, true },
        { Kind::CheckBox, true, true, true, false, true, true },
        { Kind::CheckBox, false, false, false, false, false, false },
        { Kind::ModifierButton, false, false, true, false, true, false },
        { Kind::ModifierButton, true, false, true, false, true, false },
        { Kind::PushButton, false, false, true, true, true, true },
        { Kind::PushButton, true, false, true, true, true, true },
        { Kind::PushButton, false, false, false, false, false, false },
        { Kind::Label, false, false, true, true, true, false },
        { Kind::Label, true, false, true, false, true, false },
        { Kind::Label, false, false, false, false, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << kindName(c.kind) << ", switch " << c.switchOn << ", first checked "
                                        << c.firstChecked << ", accept " << c.accept);
        TestPanel panel(makeFirst(c.kind));
        panel.acceptClicks() = c.accept;
        // Going through the switch also sets content's enabled state by way of toggled(). With the
        // switch off, the click below therefore lands on a greyed-out label.
        panel.groupSwitch->setChecked(c.switchOn);
        auto* box = qobject_cast<QCheckBox*>(panel.first);
        if (box)
            box->setChecked(c.firstChecked);
        int pushClicks = 0;
        // The cast also matches a modifier button, whose count is not compared below.
        if (auto* push = qobject_cast<QPushButton*>(panel.first))
            QObject::connect(push, &QAbstractButton::clicked, [&pushClicks] { ++pushClicks; });
        panel.show();

        // A release on the label: the predicate is asked about the first widget.
        PanelTest::click(panel.label);

        // The counter sits behind the enabler, so a count of zero means that the release was
        // consumed.
        EXPECT_EQ(panel.labelReleases->count() == 0, c.swallowed);
        EXPECT_EQ(panel.groupSwitch->isChecked(), c.switchAfter);
        if (box) {
            EXPECT_EQ(box->isChecked(), c.firstAfter);
        } else if (c.kind == Kind::PushButton) {
            EXPECT_EQ(pushClicks, c.firstAfter ? 1 : 0);
        }
    }
}

TEST_F(GenericToolWidgetTest, ReleaseOnADisabledSliderSwitchesItsGroupOnInOneClick)
{
    TestPanel panel;
    // The cast is valid because a panel built without an argument creates a check box as its first
    // widget.
    auto* box = static_cast<QCheckBox*>(panel.first);
    panel.show();
    // The premise of the test: both gates are closed, the switch is off and the box is unchecked.
    ASSERT_FALSE(panel.slider->isEnabled());
    QSignalSpy values(panel.slider, qOverload<int, bool>(&SliderWrapper::valueChanged));

    // One click has to open both gates and still move the slider, although the slider is disabled
    // when the click begins.
    PanelTest::click(panel.slider, QPoint(70, panel.slider->height() / 2));

    EXPECT_TRUE(panel.groupSwitch->isChecked());
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(panel.slider->isEnabled());
    EXPECT_EQ(panel.sliderReleases->count(), 0) << "the release is swallowed";
    EXPECT_EQ(panel.slider->value(), 69) << "the click takes effect once the slider is enabled";
    // The enabling and the new value together give a single report, not one for each step.
    ASSERT_EQ(values.count(), 1);

    // Now that the group is on, a click on the checked box goes through and
    // unchecks it as usual.
    EventCounter boxReleases(box, QEvent::MouseButtonRelease);
    // The box is the group's first widget and already checked, so the enabler has nothing to
    // switch on and the release reaches it. The box then toggles itself off.
    PanelTest::click(box, PanelTest::checkBoxCenter(box));
    EXPECT_EQ(boxReleases.count(), 1);
    EXPECT_FALSE(box->isChecked());
}

TEST_F(GenericToolWidgetTest, AccessibleNamesAreSetAtEveryShow)
{
    TestPanel panel;
    panel.show();
    EXPECT_EQ(panel.accessibleName(), QStringLiteral("TestPanel"));
    EXPECT_EQ(panel.content->accessibleName(), QStringLiteral("TestPanel/content"));
    // The slider is a child of content, yet content does not appear in its name.
    EXPECT_EQ(panel.slider->accessibleName(), QStringLiteral("TestPanel/slider")) << "no intermediate names";

    panel.hide();
    // Renamed while hidden, so the new name can get into the accessible name through the next show
    // alone.
    panel.slider->setObjectName(QStringLiteral("renamed"));
    panel.show();
    EXPECT_EQ(panel.slider->accessibleName(), QStringLiteral("TestPanel/renamed"));
}

TEST_F(GenericToolWidgetTest, ShowButtonAndActionFollowOneSettingsKey)
{
    const QString key = QStringLiteral("ShowTestTool");
    for (const bool storeState : { true, false }) {
        SCOPED_TRACE(storeState ? "state stored" : "state not stored");
        // The round before this one ends with a stored false, and the first checks need the key to
        // be missing.
        QSettings().remove(key);
        TestPanel panel;
        QToolButton button;
        button.setCheckable(true);
        // Starts checked, so that finding it unchecked after the setup proves that the missing key
        // was applied.
        button.setChecked(true);
        QAction action(nullptr);
        // The action is not made checkable here; the isChecked() checks below depend on the setup
        // doing that.
        panel.setupShowButton(key, &action, &button, storeState);

        EXPECT_FALSE(button.isChecked()) << "a missing key shows the panel collapsed";
        EXPECT_FALSE(action.isChecked());
        EXPECT_EQ(button.arrowType(), Qt::RightArrow);
        EXPECT_TRUE(panel.actions().contains(&action));

        button.click();
        EXPECT_TRUE(action.isChecked());
        EXPECT_EQ(button.arrowType(), Qt::DownArrow);
        // A fresh settings object reads the key while the panel is still alive, so the write
        // cannot have waited for its destruction.
        EXPECT_TRUE(QSettings().value(key).toBool()) << "written at once";
        EXPECT_EQ(panel.toolShown(), storeState);

        // Built while the key holds true, so button, action and arrow have to start expanded
        // without a click.
        TestPanel second;
        QToolButton secondButton;
        secondButton.setCheckable(true);
        QAction secondAction(nullptr);
        second.setupShowButton(key, &secondAction, &secondButton, storeState);
        EXPECT_TRUE(secondButton.isChecked()) << "the next panel reads the stored state";
        EXPECT_TRUE(secondAction.isChecked());
        EXPECT_EQ(secondButton.arrowType(), Qt::DownArrow);
        EXPECT_EQ(second.toolShown(), storeState);

        // Goes the opposite way to the click above: now the action leads and the button, arrow and
        // key follow.
        action.trigger();
        EXPECT_FALSE(button.isChecked()) << "the action moves the button";
        EXPECT_EQ(button.arrowType(), Qt::RightArrow);
        EXPECT_FALSE(QSettings().value(key).toBool());
        // Holds in both rounds: with storeState the flag returns from true to false, without it
        // the flag did not follow the click at all.
        EXPECT_FALSE(panel.toolShown());
    }
}

Look* makeLook(const QString& name, const QString& guid)
{
    auto* look = new Look;
    look->setNames({ { QStringLiteral("user"), name } });
    look->setGuid(guid);
    return look;
}

TEST_F(GenericToolWidgetTest, BuiltinLooksFillTheComboFromTheLastGroup)
{
    TestPanel panel;
    QComboBox combo;
    // Without a group no model is built, so not even the "None" entry appears although withNone is
    // true.
    EXPECT_FALSE(panel.setBuiltinLooks({}, &combo, true));
    EXPECT_EQ(combo.count(), 0);

    LookGroup sky(QStringLiteral("Sky"), nullptr);
    sky.appendLook(makeLook(QStringLiteral("Blue"), QStringLiteral("000102030405060708090a0b0c0d0e0f")));
    sky.appendLook(makeLook(QStringLiteral("Dusk"), QStringLiteral("101112131415161718191a1b1c1d1e1f")));
    sky.appendLook(makeLook(QStringLiteral("Storm"), QStringLiteral("202122232425262728292a2b2c2d2e2f")));

    ASSERT_TRUE(panel.setBuiltinLooks({ &sky }, &combo, true));
    // Three looks plus "None" make four rows, which moves Storm, the third look, to index 3.
    ASSERT_EQ(combo.count(), 4);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("None"));
    EXPECT_EQ(combo.itemData(0, Qt::UserRole + 1).toString(), QString(32, QLatin1Char('0')));
    EXPECT_EQ(combo.itemData(0, Qt::ToolTipRole).toString(), QStringLiteral("None"));
    EXPECT_EQ(combo.itemText(3), QStringLiteral("Storm"));
    EXPECT_EQ(combo.itemData(3, Qt::UserRole + 1).toString(), QStringLiteral("202122232425262728292a2b2c2d2e2f"));
    EXPECT_EQ(combo.itemData(3, Qt::ToolTipRole).toString(), QStringLiteral("Storm"));

    // Another call replaces the model and frees the one it replaces.
    QPointer<QAbstractItemModel> first = combo.model();
    LookGroup empty(QStringLiteral("Empty"), nullptr);
    // The empty group comes first, so a true result shows that one group with looks is enough,
    // wherever it stands in the list.
    EXPECT_TRUE(panel.setBuiltinLooks({ &empty, &sky }, &combo, false));
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(combo.count(), 3) << "the last group's looks, without None";
    EXPECT_EQ(combo.model()->parent(), &combo);
    // Taken as a baseline, so the check below asks for no growth and does not depend on what else
    // the combo box keeps.
    const int models = combo.findChildren<QAbstractItemModel*>(QString(), Qt::FindDirectChildrenOnly).size();

    // The result tells whether looks were found, not whether the combo has rows: here it is false
    // with "None" as the one row.
    EXPECT_FALSE(panel.setBuiltinLooks({ &empty }, &combo, true)) << "no group with a look";
    EXPECT_EQ(combo.count(), 1);
    EXPECT_EQ(combo.findChildren<QAbstractItemModel*>(QString(), Qt::FindDirectChildrenOnly).size(), models)
        << "repeated calls keep one model";
}

} // namespace
