/*
 * Drives the RAW panel from both of its sides: as a user, by triggering menu actions and operating
 * child widgets found by object name, and as its owner, through setRawProperties, readParamsRaw
 * and fillParamsRaw. Results are read back from the widgets, the changed and requestEditor
 * signals, and QSettings. The fixture empties the settings before each test. A test that needs a
 * stored value writes it before constructing the panel, because the state a newly built panel
 * starts in is what it checks.
 */
#include "RAWAdjustmentsWidget.h"

#include <memory>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QToolButton>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include "DefaultParams.h"
#include "Environment.h"
#include "VXMRecords.h"

namespace {

using Raw = QSharedPointer<VXMRAWParams>;

// The value under this key is the position of the checked rule: 0 for the Raw Editor, 1 for
// opening in the program itself, 2 for asking.
const char kRule[] = "AlwaysOpenRawEditor";

class RAWAdjustmentsWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The names are set before the settings are touched, because a default-constructed
        // QSettings picks its store by organisation and application name.
        Environment::initApp(QStringLiteral("Orbeline"), QStringLiteral("RAW Panel Test"), QStringLiteral("1"));
        QSettings().clear();
        Environment::setProductId("Lumvane Photo");
    }
    template <typename T>
    static T* get(const QWidget& panel, const char* name)
    {
        // The search is recursive and matches type as well as name. A miss is reported with the
        // name but does not end the test, so callers that dereference the result depend on the
        // widget being there.
        T* found = panel.findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // The three rules of the menu, in order.
    static QList<QAction*> rules(const QWidget& panel)
    {
        QMenu* menu = get<QToolButton>(panel, "rawMenuButton")->menu();
        EXPECT_NE(menu, nullptr);
        QList<QAction*> all = menu ? menu->actions() : QList<QAction*>();
        EXPECT_EQ(all.size(), 4);
        if (all.isEmpty())
            return all;
        // The first of the four entries is a widget action, not a rule. Dropping it makes the
        // index in the returned list equal to the stored number. Without a menu the list is empty,
        // and the callers' size check stops them before they index it.
        EXPECT_NE(qobject_cast<QWidgetAction*>(all.first()), nullptr);
        all.removeFirst();
        return all;
    }
};

TEST_F(RAWAdjustmentsWidgetTest, OpenRuleMenuFollowsAndStoresTheSetting)
{
    const struct {
        // An invalid QVariant stands for a missing key, which must act like 2. The out-of-range 5
        // must leave all three rules unchecked.
        QVariant stored;
        int checked; // -1: none
    } starts[] = { { 0, 0 }, { 1, 1 }, { 2, 2 }, { QVariant(), 2 }, { 5, -1 } };
    for (const auto& s : starts) {
        QSettings().clear();
        if (s.stored.isValid())
            QSettings().setValue(QLatin1String(kRule), s.stored);
        RAWAdjustmentsWidget panel;
        const QList<QAction*> actions = rules(panel);
        ASSERT_EQ(actions.size(), 3);
        EXPECT_EQ(actions[0]->text(), QStringLiteral("Open in Raw Editor"));
        EXPECT_EQ(actions[1]->text(), QStringLiteral("Open in Lumvane Photo"));
        EXPECT_EQ(actions[2]->text(), QStringLiteral("Ask when I open Raw files"));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(actions[i]->isChecked(), i == s.checked) << s.stored.toString().toStdString() << " " << i;
    }
    RAWAdjustmentsWidget panel;
    const QList<QAction*> actions = rules(panel);
    ASSERT_EQ(actions.size(), 3);
    // The key still holds 5 from the last case above, so this panel starts with no rule checked
    // and each of 0, 2 and 1 is a real change.
    for (int chosen : { 0, 2, 1 }) {
        actions[chosen]->trigger();
        EXPECT_EQ(QSettings().value(QLatin1String(kRule)).toInt(), chosen);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(actions[i]->isChecked(), i == chosen) << chosen << " " << i;
    }
}

TEST_F(RAWAdjustmentsWidgetTest, SupportedImageKeepsTheRawSwitchOn)
{
    RAWAdjustmentsWidget panel;
    QSignalSpy changed(&panel, &RAWAdjustmentsWidget::changed);
    panel.setRawProperties(true, QStringLiteral("Lumvane Test CFA"), QStringLiteral("35 mm"));
    EXPECT_EQ(get<QLabel>(panel, "RawCameraLabel")->text(), QStringLiteral("Lumvane Test CFA"));
    EXPECT_EQ(get<QLabel>(panel, "RawLensLabel")->text(), QStringLiteral("35 mm"));
    EXPECT_TRUE(get<QWidget>(panel, "groupBox")->isEnabled());
    EXPECT_TRUE(panel.acceptClicksOnDisabled());

    // A copy is edited, so the shared defaults stay as they are for other users of them.
    auto off = Raw::create(*VXM::DEFAULT_RAW_PARAMS);
    off->bUseRawParams = false;
    off->bLensCorrection = false;
    // Only the lens flag of the record reaches the widgets: on a supported image the switch stays
    // on although the record says off. Loading a record must not count as an edit, hence no
    // changed signal.
    panel.readParamsRaw(off);
    EXPECT_TRUE(get<QRadioButton>(panel, "RawRadioButton")->isChecked());
    EXPECT_FALSE(get<QCheckBox>(panel, "RawLensCheckBox")->isChecked());
    EXPECT_EQ(changed.count(), 0);
    // Starts with the switch flag off, so finding it on after the call proves that the panel wrote
    // it.
    auto filled = Raw::create(*off);
    panel.fillParamsRaw(filled);
    EXPECT_TRUE(filled->bUseRawParams);
    EXPECT_FALSE(filled->bLensCorrection);

    // Switching it off by hand does not hold either, and says so once.
    get<QRadioButton>(panel, "RawRadioButton")->setChecked(false);
    EXPECT_TRUE(get<QRadioButton>(panel, "RawRadioButton")->isChecked());
    EXPECT_EQ(changed.count(), 1);
    get<QCheckBox>(panel, "RawLensCheckBox")->click();
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(RAWAdjustmentsWidgetTest, ReprocessButtonsAskForTheEditor)
{
    RAWAdjustmentsWidget panel;
    // A supported image is set first because click() does nothing on a disabled button.
    panel.setRawProperties(true, QString(), QString());
    QList<int> requested;
    QObject::connect(&panel, &RAWAdjustmentsWidget::requestEditor,
                     [&requested](RAWAdjustmentsWidget::EditorMode mode) { requested.append(int(mode)); });
    get<QPushButton>(panel, "reprocessButton")->click();
    get<QPushButton>(panel, "reprocessAllButton")->click();
    EXPECT_EQ(requested, QList<int>({ 0, 1 }));
}

TEST_F(RAWAdjustmentsWidgetTest, WhatEachKindOfImageShows)
{
    // Unfolds the panel. The checks below use isVisibleTo, which is false for a widget inside a
    // hidden parent, and which works although the panel itself is never shown.
    QSettings().setValue(QStringLiteral("ShowRawTool"), true);
    RAWAdjustmentsWidget panel;
    const char* rawOnly[] = { "RawCameraLabel", "RawLensLabel", "RawLensCheckBox", "reprocessButton",
                              "reprocessAllButton" };
    // The unsupported round comes last on purpose: the switch checks after the loop need the panel
    // in that state.
    for (const bool supported : { true, false }) {
        panel.setRawProperties(supported, QStringLiteral("Cam"), QStringLiteral("Lens"));
        for (const char* name : rawOnly)
            EXPECT_EQ(get<QWidget>(panel, name)->isVisibleTo(&panel), supported) << name;
        EXPECT_EQ(get<QWidget>(panel, "RawNotSupportedLabel")->isVisibleTo(&panel), !supported);
        EXPECT_EQ(get<QWidget>(panel, "groupBox")->isEnabled(), supported);
        EXPECT_TRUE(get<QWidget>(panel, "frame")->isVisibleTo(&panel));
        EXPECT_EQ(panel.acceptClicksOnDisabled(), supported);
    }
    // On any other image the switch moves and reports each move.
    QSignalSpy changed(&panel, &RAWAdjustmentsWidget::changed);
    auto* group = get<QRadioButton>(panel, "RawRadioButton");
    EXPECT_FALSE(group->isChecked());
    group->setChecked(true);
    group->setChecked(false);
    EXPECT_FALSE(group->isChecked());
    EXPECT_EQ(changed.count(), 2);
    EXPECT_FALSE(get<QWidget>(panel, "groupBox")->isEnabled());
}

TEST_F(RAWAdjustmentsWidgetTest, FoldsOnRAndStartsAsStored)
{
    const struct {
        QVariant stored;
        bool open;
    } cases[] = { { QVariant(), false }, { false, false }, { true, true } };
    for (const auto& c : cases) {
        QSettings().clear();
        if (c.stored.isValid())
            QSettings().setValue(QStringLiteral("ShowRawTool"), c.stored);
        RAWAdjustmentsWidget panel;
        auto* show = get<QToolButton>(panel, "showButton");
        EXPECT_EQ(show->isChecked(), c.open);
        EXPECT_EQ(get<QWidget>(panel, "groupBox")->isVisibleTo(&panel), c.open);
        QAction* toggle = nullptr;
        // The action is looked up by its shortcut, so the test also fails when R is no longer
        // bound on the panel.
        for (QAction* a : panel.actions())
            if (a->shortcut() == QKeySequence(Qt::Key_R))
                toggle = a;
        ASSERT_NE(toggle, nullptr);
        toggle->trigger();
        EXPECT_EQ(show->isChecked(), !c.open);
        // The arrow points down when open and right when folded. Stored true, for example, starts
        // open; one trigger folds it, turns the arrow right and stores false.
        EXPECT_EQ(show->arrowType(), c.open ? Qt::RightArrow : Qt::DownArrow);
        EXPECT_EQ(QSettings().value(QStringLiteral("ShowRawTool")).toBool(), !c.open);
    }
}

} // namespace
