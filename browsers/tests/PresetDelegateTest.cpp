// The preset list delegate: action geometry, the icon each kind of row
// shows, the painting of built-in rows, presses and releases on the action
// icon and the tool tips.
#include "PresetDelegate.h"

#include "Preset.h"
#include "PresetGroup.h"
#include "PresetModel.h"
#include "PresetTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include <memory>

namespace {

using PresetPtr = QSharedPointer<Preset>;

// The marker is stored in a parameter, so a revert can be recognised later by reading one number.
PresetPtr makePreset(const QString& name, int uid, int marker = 0)
{
    auto preset = PresetPtr::create();
    preset->setName(name, QStringLiteral("en"));
    preset->setUid(uid);
    preset->params(0)->iOutLUTstrength = marker;
    return preset;
}

class PresetDelegateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mine = new PresetGroup(QStringLiteral("Mine"));
        plain = makePreset("Plain", 10);
        locked = makePreset("Locked", 11);
        locked->setReadOnly(true);
        // The preset holds 5 and its revert state 1 under the same name and uid, so reading 1
        // afterwards proves that the revert took place.
        revertable = makePreset("Tuned", 12, 5);
        revertable->setRevertState(makePreset("Tuned", 12, 1));
        mine->appendPreset(plain);
        mine->appendPreset(locked);
        mine->appendPreset(revertable);

        core = new PresetGroup(QStringLiteral("Core"));
        core->setReadOnly(true);
        // Not erasable, so neither the group nor its preset may show an icon. The painting test
        // lifts this for itself.
        core->setErasable(false);
        core->setBuiltIn(true);
        corePreset = makePreset("Natural", 20);
        core->appendPreset(corePreset);

        scenes = new PresetGroup(QStringLiteral("Scenes"));
        scenes->setCategoryGroup(true);
        // Read-only like Core, but a scene group: a release anywhere on its row applies it, where
        // the same release on Core does nothing.
        scenes->setReadOnly(true);
        scenes->appendPreset(makePreset("People", 1));

        // The order of this list is also the order of the top-level rows, which row() relies on to
        // turn a group into an index.
        groups = { mine, core, scenes };
        model.setPresetGroups(groups);
    }
    void TearDown() override
    {
        // The model is emptied before the groups are deleted, so that it is not left with pointers
        // to freed groups. The fixture owns these groups; no catalogue is involved.
        model.setPresetGroups({});
        qDeleteAll(groups);
    }

    QModelIndex row(const PresetPtr& preset) const { return model.indexFor(preset); }
    QModelIndex row(PresetGroup* group) const { return model.index(groups.indexOf(group), 0); }

    // initFrom() copies palette, font and state from the host widget, so the state is set after
    // it. Enabled is always added, and a test of a switched-off list has to clear it again.
    QStyleOptionViewItem option(QStyle::State state, const QRect& rect = QRect(0, 0, 300, 24)) const
    {
        QStyleOptionViewItem o;
        o.initFrom(&host);
        o.rect = rect;
        o.state = state | QStyle::State_Enabled;
        return o;
    }

    QWidget host;
    QList<PresetGroup*> groups;
    PresetGroup* mine = nullptr;
    PresetGroup* core = nullptr;
    PresetGroup* scenes = nullptr;
    PresetPtr plain, locked, revertable, corePreset;
    PresetModel model;
    PresetDelegate delegate;
};

} // namespace

// In the 300 by 24 row the extent is 16 and the icon 16 + 4 = 20 wide, ending 2 short of the right
// edge: 300 - 2 - 20 = 278. The hot rectangle starts at the same corner and reaches down to 24 - 2
// = 22. The third row repeats this with an offset: 10 + 278 = 288 and 48 + 22 = 70.
TEST(PresetDelegateGeometry, IconAndHotRectangles)
{
    const struct {
        QRect row;
        int extent;
        QRectF icon;
        QRect hot;
    } cases[] = {
        { QRect(0, 0, 300, 24), 16, QRectF(278, 0, 20, 20), QRect(QPoint(278, 0), QPoint(298, 22)) },
        { QRect(0, 0, 300, 30), 20, QRectF(274, 0, 24, 24), QRect(QPoint(274, 0), QPoint(298, 28)) },
        { QRect(10, 48, 300, 24), 16, QRectF(288, 48, 20, 20), QRect(QPoint(288, 48), QPoint(308, 70)) },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PresetDelegate::actionExtent(c.row), c.extent) << c.row.height();
        EXPECT_EQ(PresetDelegate::iconRect(c.row), c.icon) << c.row.height();
        EXPECT_EQ(PresetDelegate::hotRect(c.row), c.hot) << c.row.height();
    }
}

TEST_F(PresetDelegateTest, IconByKindAndState)
{
    const QString trash = ":/Style/Images/trashcan.svg";
    const QString revert = ":/Style/Images/clean.svg";
    const struct {
        const char* name;
        QModelIndex index;
        QStyle::State state;
        QString icon;
        // Defaults to false, so just the last two cases have to name it.
        bool listOff = false;
    } cases[] = {
        { "erasable group, hovered", row(mine), QStyle::State_MouseOver, trash },
        { "erasable group, selected", row(mine), QStyle::State_Selected, trash },
        { "erasable group, idle", row(mine), QStyle::State_None, QString() },
        { "group not erasable", row(core), QStyle::State_Selected, QString() },
        { "preset of an erasable group", row(plain), QStyle::State_MouseOver, trash },
        { "revertable preset: revert, never trash", row(revertable), QStyle::State_Selected, revert },
        { "preset idle", row(plain), QStyle::State_None, QString() },
        { "preset of a group not erasable", row(corePreset), QStyle::State_Selected, QString() },
        { "erasable group kept hovered, list off", row(mine), QStyle::State_MouseOver, QString(), true },
        { "revertable preset selected, list off", row(revertable), QStyle::State_Selected, QString(), true },
    };
    for (const auto& c : cases) {
        QStyleOptionViewItem o = option(c.state);
        // Hovered or selected flags may remain set while the list is off. Clearing Enabled alone
        // must be enough to remove the icon.
        if (c.listOff)
            o.state &= ~QStyle::State_Enabled;
        EXPECT_EQ(delegate.actionIcon(o, c.index), c.icon) << c.name;
    }
}

// A selected built-in row is painted as unselected, its icon still drawn.
TEST_F(PresetDelegateTest, BuiltInRowsPaintUnselectedWithTheirIcon)
{
    // A named object lives until the end of the test, while a temporary would be gone after this
    // statement.
    PresetTest::SceneEngineInstalled engine;
    // Without this the group would have no action icon in either state, and the check that the
    // icon is drawn could not succeed.
    core->setErasable(true);
    const QModelIndex index = row(core);
    ASSERT_TRUE(index.data(PresetModel::BuiltInGroupRole).toBool());

    // Each call starts from a new black image of the same size, so two results can differ only
    // through the state passed in.
    auto paint = [&](QStyle::State state) {
        QImage image(300, 24, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter painter(&image);
        delegate.paint(&painter, option(state), index);
        return image;
    };
    const QImage selected = paint(QStyle::State_Selected);
    const QImage idle = paint(QStyle::State_None);
    // With the row at the origin this covers columns 278 to 297 and rows 0 to 19.
    const QRect icon = PresetDelegate::iconRect(QRect(0, 0, 300, 24)).toAlignedRect();
    bool iconDrawn = false;
    bool sameElsewhere = true;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 300; ++x) {
            // One differing pixel inside the icon is enough to show that it was drawn. One
            // differing pixel outside is enough to show that the selection was painted.
            const bool differs = selected.pixel(x, y) != idle.pixel(x, y);
            if (icon.contains(x, y))
                iconDrawn |= differs;
            else
                sameElsewhere &= !differs;
        }
    EXPECT_TRUE(iconDrawn);
    EXPECT_TRUE(sameElsewhere);
}

TEST_F(PresetDelegateTest, PressOnTheHotRectangleKeepsTheCurrentRow)
{
    QTreeView view;
    view.setModel(&model);
    view.setItemDelegate(&delegate);
    view.resize(300, 200);
    view.show();
    // The presets are children of the group, so they have no visible rectangle until the group is
    // expanded.
    view.expand(row(mine));
    // Starting on another row than the clicked one makes a wrongly moved current row visible.
    view.setCurrentIndex(row(locked));
    QCoreApplication::processEvents();

    // visualRect() answers in viewport coordinates, which is why the clicks go to the viewport and
    // not to the view.
    const QRect rect = view.visualRect(row(plain));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, PresetDelegate::hotRect(rect).center());
    EXPECT_EQ(view.currentIndex(), row(locked));
    EXPECT_TRUE(view.selectionModel()->isSelected(row(locked)));
    // Elsewhere on the row the press selects as usual.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(view.currentIndex(), row(plain));
    // setItemDelegate() does not pass ownership. The delegate belongs to the fixture and is
    // detached before the local view goes.
    view.setItemDelegate(nullptr);
}

TEST_F(PresetDelegateTest, ReleaseActionsAndToolTips)
{
    QSignalSpy deletePreset(&delegate, &PresetDelegate::requestDeletePreset);
    QSignalSpy deleteGroup(&delegate, &PresetDelegate::requestDeleteGroup);
    QSignalSpy category(&delegate, &PresetDelegate::requestCategoryPreset);
    const QRect rowRect(0, 0, 300, 24);
    // The centre of the hot rectangle is (288, 11), while the middle position at x = 100 lies far
    // to the left of its edge at 278.
    const QPoint hot = PresetDelegate::hotRect(rowRect).center();
    const QPoint middle(100, 12);
    enum Action { None, DeletePreset, DeleteGroup, Category, Revert };
    // Action and tool tip have separate columns because one cannot be derived from the other: the
    // read-only preset emits the delete request but has no tip.
    const struct {
        const char* name;
        QModelIndex index;
        QPoint pos;
        Action action;
        QString toolTip;
    } cases[] = {
        { "preset, hot", row(plain), hot, DeletePreset, "Delete preset" },
        { "preset, middle", row(plain), middle, None, QString() },
        { "read-only preset of an erasable group, hot", row(locked), hot, DeletePreset, QString() },
        { "revertable preset, hot", row(revertable), hot, Revert, "Revert to AI Preset Selection" },
        { "preset of a group not erasable, hot", row(corePreset), hot, None, "Delete preset" },
        { "erasable group, hot", row(mine), hot, DeleteGroup, "Delete group" },
        { "erasable group, middle", row(mine), middle, None, QString() },
        { "read-only scene group, anywhere", row(scenes), middle, Category, "Apply AI Preset Selection" },
        { "read-only ordinary group", row(core), hot, None, QString() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        deletePreset.clear();
        deleteGroup.clear();
        category.clear();
        // The revert case changes this value to 1, so it is put back to 5 to make each case
        // independent of the ones before it.
        revertable->params(0)->iOutLUTstrength = 5;
        // The release is handed to the delegate with no press before it, and the state is neither
        // hovered nor selected: position and row alone decide the action.
        QMouseEvent release(QEvent::MouseButtonRelease, c.pos, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        const bool consumed = delegate.editorEvent(&release, &model, option(QStyle::State_None, rowRect), c.index);
        // The event counts as handled exactly when something was triggered, so an ordinary release
        // is left to the view.
        EXPECT_EQ(consumed, c.action != None);
        EXPECT_EQ(deletePreset.count(), c.action == DeletePreset ? 1 : 0);
        EXPECT_EQ(deleteGroup.count(), c.action == DeleteGroup ? 1 : 0);
        EXPECT_EQ(category.count(), c.action == Category ? 1 : 0);
        // Reverting is checked through the preset itself, since none of the three spies stands for
        // it: 1 after a revert, 5 otherwise.
        EXPECT_EQ(revertable->params(0)->iOutLUTstrength, c.action == Revert ? 1 : 5);
        if (c.action == DeleteGroup)
            EXPECT_EQ(deleteGroup.at(0).at(0).value<PresetGroup*>(), mine);
        EXPECT_EQ(delegate.actionToolTip(option(QStyle::State_None, rowRect), c.index, c.pos), c.toolTip);
    }
}
