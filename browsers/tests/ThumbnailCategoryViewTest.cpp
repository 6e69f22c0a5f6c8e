// The thumbnail category view over a small standard model: widgets follow
// the model's changes of one and of several rows, group rows removed with
// their tiles, the arrow keys and the scroll margins.
#include "ThumbnailCategoryView.h"

#include "ExpandableGroup.h"
#include "PresetGroup.h"
#include "ThumbnailGroup.h"
#include "ThumbnailWidget.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>

#include <memory>
#include <vector>

namespace {

constexpr int kObjectRole = Qt::UserRole + 1;

class TestGroup : public ExpandableGroup {
public:
    explicit TestGroup(QString name)
        : m_name(std::move(name))
    {
    }
    QString name(const QString&) const override { return m_name; }

private:
    QString m_name;
};

// Tiles show the row's display text; a data change copies it again.
class TestView : public ThumbnailCategoryView {
public:
    int updates = 0;

protected:
    void createThumbnailWidget(QModelIndex index) override
    {
        ThumbnailGroup* group = groupWidget(index.parent());
        if (!group)
            return;
        addThumbnailWidget(index, new ThumbnailWidget(index.data().toString(), group), group);
    }
    void updateThumbnailWidget(const QModelIndex& index) override
    {
        if (ThumbnailWidget* tile = thumbnailWidget(index)) {
            ++updates;
            tile->setLabelText(index.data().toString());
        }
    }
};

class ThumbnailCategoryViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tester = std::make_unique<QAbstractItemModelTester>(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        view.setModel(&model);
    }

    // A group row with tiles named <name>0, <name>1, ...
    QStandardItem* addGroup(const QString& name, int tiles, bool expanded = true, int row = -1)
    {
        groups.push_back(std::make_unique<TestGroup>(name));
        auto* item = new QStandardItem(name);
        item->setData(QVariant::fromValue(static_cast<QObject*>(groups.back().get())), kObjectRole);
        for (int i = 0; i < tiles; ++i)
            item->appendRow(new QStandardItem(name + QString::number(i)));
        if (row < 0)
            model.appendRow(item);
        else
            model.insertRow(row, item);
        // After the box exists, so that the box follows.
        groups.back()->setExpanded(expanded);
        return item;
    }

    QModelIndex group(int row) const { return model.index(row, 0); }
    QModelIndex tile(int groupRow, int row) const { return model.index(row, 0, group(groupRow)); }

    // The tile names of a group box in grid order, row by row.
    QStringList gridNames(int groupRow) const
    {
        QStringList names;
        ThumbnailGroup* box = view.groupWidget(group(groupRow));
        auto* grid = box ? box->findChild<QGridLayout*>() : nullptr;
        if (!grid)
            return names;
        for (int r = 0; r < grid->rowCount(); ++r)
            for (int c = 0; c < 2; ++c)
                if (QLayoutItem* item = grid->itemAtPosition(r, c))
                    if (auto* widget = qobject_cast<ThumbnailWidget*>(item->widget()))
                        names << widget->labelText();
        return names;
    }

    void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    std::vector<std::unique_ptr<TestGroup>> groups;
    QStandardItemModel model;
    std::unique_ptr<QAbstractItemModelTester> tester;
    TestView view;
};

} // namespace

TEST_F(ThumbnailCategoryViewTest, WidgetsFollowInsertionsRemovalsResetsAndDataChanges)
{
    addGroup("A", 2);
    EXPECT_EQ(view.groupWidgetCount(), 1);
    EXPECT_EQ(gridNames(0), QStringList({ "A0", "A1" }));

    // Several rows in one notification: every one gets its widget.
    QStandardItem* a = model.item(0);
    a->insertRows(1, { new QStandardItem("x"), new QStandardItem("y"), new QStandardItem("z") });
    EXPECT_EQ(view.thumbnailWidgetCount(), 5);
    EXPECT_EQ(gridNames(0), QStringList({ "A0", "x", "y", "z", "A1" }));
    for (int row = 0; row < 5; ++row)
        ASSERT_NE(view.thumbnailWidget(tile(0, row)), nullptr) << row;

    addGroup("B", 1, true, 0);
    ASSERT_EQ(view.groupWidgetCount(), 2);
    auto* layout = view.groupWidget(group(0))->parentWidget()->layout();
    EXPECT_EQ(layout->indexOf(view.groupWidget(group(0))), 0);
    EXPECT_EQ(layout->indexOf(view.groupWidget(group(1))), 1);

    // Two rows removed at once: both tiles go, the others close up.
    a->removeRows(1, 2);
    EXPECT_EQ(gridNames(1), QStringList({ "A0", "z", "A1" }));

    // A data change of several rows refreshes each of them.
    a->child(0)->setText("first");
    view.updates = 0;
    model.blockSignals(true);
    a->child(1)->setText("second");
    a->child(2)->setText("third");
    model.blockSignals(false);
    emit model.dataChanged(tile(1, 1), tile(1, 2));
    EXPECT_EQ(view.updates, 2);
    EXPECT_EQ(gridNames(1), QStringList({ "first", "second", "third" }));

    // A data change of a group row changes nothing.
    view.updates = 0;
    model.item(0)->setText("B renamed");
    EXPECT_EQ(view.updates, 0);

    // Reset: everything rebuilt from the model.
    model.clear();
    settle();
    EXPECT_EQ(view.groupWidgetCount(), 0);
    EXPECT_EQ(view.thumbnailWidgetCount(), 0);
    addGroup("C", 3);
    EXPECT_EQ(gridNames(0), QStringList({ "C0", "C1", "C2" }));
}

TEST_F(ThumbnailCategoryViewTest, RowsAlreadyInTheModelWaitForTheNextReset)
{
    QStandardItemModel filled;
    TestGroup g("G");
    auto* item = new QStandardItem("G");
    item->setData(QVariant::fromValue(static_cast<QObject*>(&g)), kObjectRole);
    item->appendRow(new QStandardItem("t"));
    filled.appendRow(item);
    TestView late;
    late.setModel(&filled);
    EXPECT_EQ(late.groupWidgetCount(), 0);
    late.recreateWidgets();
    EXPECT_EQ(late.groupWidgetCount(), 1);
    EXPECT_EQ(late.thumbnailWidgetCount(), 1);
}

TEST_F(ThumbnailCategoryViewTest, GroupRowsWithoutGroupObjectOrParentBoxGetNoWidgets)
{
    auto* plain = new QStandardItem("no group");
    plain->appendRow(new QStandardItem("orphan"));
    model.appendRow(plain);
    EXPECT_EQ(view.groupWidgetCount(), 0);
    EXPECT_EQ(view.thumbnailWidgetCount(), 0);
    // A child inserted later under that row gets no tile either.
    plain->appendRow(new QStandardItem("orphan 2"));
    EXPECT_EQ(view.thumbnailWidgetCount(), 0);
    view.selectionModel()->setCurrentIndex(model.index(0, 0), QItemSelectionModel::ClearAndSelect);
    for (int key : { Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down })
        QTest::keyClick(&view, Qt::Key(key));
    EXPECT_EQ(view.selectionModel()->currentIndex(), model.index(0, 0));
}

// The model takes a group row without first taking its children: the
// tiles die with the box. Later changes, selections and keys must not
// reach them (AddressSanitizer in CI).
TEST_F(ThumbnailCategoryViewTest, RemovingAGroupWithItsTilesIsHarmless)
{
    addGroup("A", 3);
    addGroup("B", 2);
    view.selectionModel()->setCurrentIndex(tile(0, 1), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Current);
    const QPointer<ThumbnailWidget> doomed = view.thumbnailWidget(tile(0, 0));

    model.removeRow(0);
    settle();
    EXPECT_TRUE(doomed.isNull());
    EXPECT_EQ(view.groupWidgetCount(), 1);
    EXPECT_EQ(view.thumbnailWidgetCount(), 2);

    model.item(0)->child(0)->setText("B changed");
    emit model.dataChanged(model.index(0, 0), model.index(0, 0));
    view.selectionModel()->setCurrentIndex(tile(0, 1), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Current);
    for (int key : { Qt::Key_Left, Qt::Key_Up, Qt::Key_Down, Qt::Key_Right, Qt::Key_Down })
        QTest::keyClick(&view, Qt::Key(key));
    model.clear();
    settle();
    EXPECT_EQ(view.thumbnailWidgetCount(), 0);
}

TEST_F(ThumbnailCategoryViewTest, RemovingTheCurrentTileDeselectsItAndRepositions)
{
    addGroup("A", 5);
    view.selectionModel()->setCurrentIndex(tile(0, 1), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Current);
    model.item(0)->removeRow(1);
    EXPECT_FALSE(view.selectionModel()->hasSelection());
    EXPECT_EQ(gridNames(0), QStringList({ "A0", "A2", "A3", "A4" }));
}

namespace {

struct KeyCase {
    const char* name;
    int fromGroup;
    int fromTile; // -1: the group row
    Qt::Key key;
    int toGroup;
    int toTile;
    bool expandsFrom = false; // the group row's group ends expanded
};

} // namespace

// Groups: 0 with 5 tiles, 1 with 4 tiles, 2 collapsed with 2 tiles, 3
// expanded and empty, 4 with 1 tile.
TEST_F(ThumbnailCategoryViewTest, ArrowKeys)
{
    const KeyCase cases[] = {
        { "5: Down 0 -> 2", 0, 0, Qt::Key_Down, 0, 2 },
        { "5: Down 2 -> 4", 0, 2, Qt::Key_Down, 0, 4 },
        { "5: Down 3 -> 4", 0, 3, Qt::Key_Down, 0, 4 },
        { "5: Down 4 -> next group", 0, 4, Qt::Key_Down, 1, -1 },
        { "5: Up 1 -> group", 0, 1, Qt::Key_Up, 0, -1 },
        { "5: Up 3 -> 1", 0, 3, Qt::Key_Up, 0, 1 },
        { "5: Right 4 -> next group", 0, 4, Qt::Key_Right, 1, -1 },
        { "5: Right 1 -> 2", 0, 1, Qt::Key_Right, 0, 2 },
        { "5: Left 0 -> group", 0, 0, Qt::Key_Left, 0, -1 },
        { "5: Left 3 -> 2", 0, 3, Qt::Key_Left, 0, 2 },
        { "4: Down 2 -> next group", 1, 2, Qt::Key_Down, 2, -1 },
        { "4: Down 1 -> 3", 1, 1, Qt::Key_Down, 1, 3 },
        { "expanded group: Down -> first tile", 0, -1, Qt::Key_Down, 0, 0 },
        { "expanded group: Right -> first tile", 1, -1, Qt::Key_Right, 1, 0 },
        { "collapsed group: Right expands, stays", 2, -1, Qt::Key_Right, 2, -1, true },
        { "collapsed group: Down -> next group", 2, -1, Qt::Key_Down, 3, -1 },
        { "Up below an expanded group -> its last tile", 1, -1, Qt::Key_Up, 0, 4 },
        { "Up below a collapsed group -> that group", 3, -1, Qt::Key_Up, 2, -1 },
        { "Up below an expanded empty group: nothing", 4, -1, Qt::Key_Up, 4, -1 },
        { "Up on the first group: nothing", 0, -1, Qt::Key_Up, 0, -1 },
        { "Down from the last tile of the last group: nothing", 4, 0, Qt::Key_Down, 4, 0 },
        { "other keys: nothing", 0, 2, Qt::Key_PageDown, 0, 2 },
    };
    addGroup("A", 5);
    addGroup("B", 4);
    addGroup("C", 2, false);
    addGroup("D", 0);
    addGroup("E", 1);
    auto at = [this](int g, int t) { return t < 0 ? group(g) : tile(g, t); };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (int g = 0; g < 5; ++g)
            groups[g]->setExpanded(g != 2);
        view.selectionModel()->setCurrentIndex(
            at(c.fromGroup, c.fromTile), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Current);
        QTest::keyClick(&view, c.key);
        EXPECT_EQ(view.selectionModel()->currentIndex(), at(c.toGroup, c.toTile));
        if (c.fromTile < 0 && c.expandsFrom)
            EXPECT_TRUE(groups[c.fromGroup]->isExpanded());
    }

    // Left on a group row collapses it and keeps the row; a second Right
    // on a collapsed group moves to its first tile.
    view.selectionModel()->setCurrentIndex(group(1), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Current);
    QTest::keyClick(&view, Qt::Key_Left);
    EXPECT_FALSE(groups[1]->isExpanded());
    EXPECT_EQ(view.selectionModel()->currentIndex(), group(1));
    QTest::keyClick(&view, Qt::Key_Right);
    QTest::keyClick(&view, Qt::Key_Right);
    EXPECT_EQ(view.selectionModel()->currentIndex(), tile(1, 0));
}

TEST_F(ThumbnailCategoryViewTest, HiddenSceneGroupIsStillReachableByKeys)
{
    view.setShowCategoryGroup(false);
    addGroup("A", 1, false);
    PresetGroup scenes(QStringLiteral("Scenes"));
    scenes.setCategoryGroup(true);
    auto* item = new QStandardItem("Scenes");
    item->setData(QVariant::fromValue(static_cast<QObject*>(&scenes)), kObjectRole);
    model.appendRow(item);

    ASSERT_NE(view.groupWidget(group(1)), nullptr);
    EXPECT_TRUE(view.groupWidget(group(1))->isHidden());
    EXPECT_FALSE(view.groupWidget(group(0))->isHidden());
    view.selectionModel()->setCurrentIndex(group(0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Current);
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(view.selectionModel()->currentIndex(), group(1));
    model.clear();
}

TEST_F(ThumbnailCategoryViewTest, HeaderPressSelectsTheGroupAndSelectionScrollsWithMargins)
{
    for (int g = 0; g < 4; ++g)
        addGroup(QStringLiteral("G%1").arg(g), 8, g == 3);
    view.resize(322, 300);
    view.show();
    // Layout requests travel up one level per turn of the event loop.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    ASSERT_GT(view.widget()->height(), 300);

    // A tile far down: its group opens and the tile comes into view with
    // 50 pixels below it.
    view.selectionModel()->setCurrentIndex(tile(3, 4), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Current);
    QCoreApplication::processEvents();
    ThumbnailWidget* last = view.thumbnailWidget(tile(3, 4));
    const int bottom = last->mapTo(view.widget(), QPoint(0, last->height())).y();
    ASSERT_GT(view.verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(view.verticalScrollBar()->value() + view.viewport()->height(), bottom + 50);
    EXPECT_EQ(last->property("itemSelected").toBool(), true);

    // The header of the first group, scrolled out of sight: a press makes
    // its row current, selects the box and scrolls to 20 pixels above it.
    ThumbnailGroup* first = view.groupWidget(group(1));
    QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(30, 5));
    EXPECT_EQ(view.selectionModel()->currentIndex(), group(1));
    EXPECT_EQ(first->property("itemSelected").toBool(), true);
    EXPECT_EQ(last->property("itemSelected").toBool(), false);
    const int top = first->mapTo(view.widget(), QPoint(0, 0)).y();
    EXPECT_EQ(view.verticalScrollBar()->value(), qMax(0, top - 20));
    view.hide();
}
