/*
 * Opens a TreeComboBox over a small two-level model and works it with mouse events and searches. A
 * QComboBox shows a row below its root index, so picking a look moves the root to that look's
 * group, and opening the drop-down has to move it back to the whole tree. The tests follow the
 * root index through both directions.
 */
#include "TreeComboBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include "PanelTestSupport.h"

namespace {

// Two collapsed groups of looks; each look carries its GUID text under
// Qt::UserRole.
class TreeComboBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const QString& group : { QStringLiteral("Sky"), QStringLiteral("Foliage") }) {
            auto* item = new QStandardItem(group);
            for (int i = 0; i < 3; ++i) {
                auto* look = new QStandardItem(QStringLiteral("%1 %2").arg(group).arg(i));
                // For example, look 1 of "Sky" reads "Sky 1" and carries "sky-1".
                look->setData(QStringLiteral("%1-%2").arg(group.toLower()).arg(i), Qt::UserRole);
                item->appendRow(look);
            }
            model.appendRow(item);
        }
        combo.setModel(&model);
        combo.resize(200, 24);
        combo.show();
        // Rectangles and clicks depend on a laid out window, so the fixture waits until the box is
        // on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&combo));
        view = qobject_cast<QTreeView*>(combo.view());
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override { combo.hidePopup(); }

    // A press and release on the drop-down at pos, after the pointer moved
    // there, as a mouse does it.
    void clickInPopup(QPoint pos)
    {
        QWidget* viewport = view->viewport();
        PanelTest::sendMouse(viewport, QEvent::MouseMove, pos, Qt::NoButton);
        PanelTest::sendMouse(viewport, QEvent::MouseButtonPress, pos);
        PanelTest::sendMouse(viewport, QEvent::MouseButtonRelease, pos);
        QApplication::processEvents();
    }

    // Declared before the combo box, so the model outlives the box that shows it.
    QStandardItemModel model;
    TreeComboBox combo;
    QTreeView* view = nullptr;
};

TEST_F(TreeComboBoxTest, OpenExpandsTheFirstGroupAndABranchArrowKeepsItOpen)
{
    ASSERT_FALSE(view->isExpanded(model.index(0, 0)));
    combo.showPopup();
    ASSERT_TRUE(view->isVisible());
    EXPECT_TRUE(view->isExpanded(model.index(0, 0)));
    EXPECT_FALSE(view->isExpanded(model.index(1, 0)));
    EXPECT_EQ(view->rootIndex(), QModelIndex()) << "the whole tree";

    // The second group's arrow lies left of its item's rectangle.
    const QModelIndex foliage = model.index(1, 0);
    const QRect row = view->visualRect(foliage);
    // There must be room left of the item for its arrow, or the next click would miss.
    ASSERT_GT(row.left(), 2);
    // Half an indentation to the left of the item's rectangle falls in the middle of the branch
    // area.
    clickInPopup(QPoint(row.left() - view->indentation() / 2, row.center().y()));
    EXPECT_TRUE(view->isVisible()) << "the drop-down stays open";
    EXPECT_TRUE(view->isExpanded(foliage));

    // A click on a look closes it and the box shows that look.
    const QModelIndex look = model.index(2, 0, foliage);
    // The look may lie outside the visible part, and a click needs its rectangle inside the
    // viewport.
    view->scrollTo(look);
    clickInPopup(view->visualRect(look).center());
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(combo.currentText(), QStringLiteral("Foliage 2"));
    EXPECT_EQ(combo.rootModelIndex(), foliage);
    EXPECT_EQ(combo.currentData(Qt::UserRole).toString(), QStringLiteral("foliage-2"));

    // Opened again, the expanded groups stay as they are.
    combo.showPopup();
    EXPECT_TRUE(view->isExpanded(foliage));
    // The root was the second group after the pick; an invalid index means all groups are shown
    // again.
    EXPECT_EQ(view->rootIndex(), QModelIndex());
}

TEST_F(TreeComboBoxTest, FindAndSelectLooksInsideGroups)
{
    const QModelIndex found = combo.findIndex(QStringLiteral("sky-1"), Qt::UserRole, Qt::MatchRecursive);
    ASSERT_TRUE(found.isValid());
    EXPECT_EQ(found.data().toString(), QStringLiteral("Sky 1"));
    EXPECT_FALSE(combo.findIndex(QStringLiteral("sky-9"), Qt::UserRole, Qt::MatchRecursive).isValid());
    EXPECT_FALSE(combo.findIndex(QStringLiteral("sky-1"), Qt::UserRole, Qt::MatchExactly).isValid())
        << "without recursion only the groups are searched";

    // Selecting an index inside a group sets root and current row together, without the drop-down
    // being opened.
    combo.selectIndex(found);
    EXPECT_EQ(combo.rootModelIndex(), model.index(0, 0));
    EXPECT_EQ(combo.currentText(), QStringLiteral("Sky 1"));

    // Searching a model without rows has to give an invalid index.
    QStandardItemModel empty;
    combo.setModel(&empty);
    EXPECT_FALSE(combo.findIndex(QStringLiteral("sky-1"), Qt::UserRole, Qt::MatchRecursive).isValid());
}

} // namespace
