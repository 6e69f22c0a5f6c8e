// The looks thumbnail grid over the looks model: tiles and tool tips, the
// current look by clicks and arrow keys, stars.
#include "LooksThumbnailCategoryView.h"

#include "Look.h"
#include "LookGroup.h"
#include "LooksModel.h"
#include "ThumbnailGroup.h"
#include "ThumbnailWidget.h"

#include <gtest/gtest.h>

#include <QItemSelectionModel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace {

// Returns a raw pointer; a look that joins no group has to be deleted by hand, as the orphan in
// the first test is.
Look* makeLook(const QString& name, const QString& guid)
{
    auto* look = new Look;
    look->setNames({ { "user", name } });
    look->setGuid(guid);
    return look;
}

class LooksThumbnailCategoryViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        film.appendLook(warm = makeLook("Warm", "01"));
        film.appendLook(cold = makeLook("Cold", "02"));
        mono.appendLook(silver = makeLook("Silver", "03"));
        // The view is attached while the model is still empty, so the tiles the tests find come
        // from its reaction to setGroups().
        view.setModel(&model);
        model.setGroups({ &film, &mono });
        film.expand(); // a collapsed box disables its tiles
    }

    // Asks the model for the look's index at each call, so no index or tile pointer is kept across
    // changes of the model.
    ThumbnailWidget* tileOf(Look* look) const { return view.thumbnailWidget(model.indexForLook(look)); }

    // Declared before the model and the view and so destroyed after them: the model is given the
    // addresses of both groups.
    LookGroup film { QStringLiteral("Film"), nullptr };
    LookGroup mono { QStringLiteral("Mono"), nullptr };
    Look *warm = nullptr, *cold = nullptr, *silver = nullptr;
    LooksModel model;
    LooksThumbnailCategoryView view;
};

} // namespace

TEST_F(LooksThumbnailCategoryViewTest, TilesAndToolTips)
{
    EXPECT_EQ(view.groupWidgetCount(), 2);
    EXPECT_EQ(view.thumbnailWidgetCount(), 3);
    ASSERT_NE(tileOf(warm), nullptr);
    EXPECT_EQ(tileOf(warm)->labelText(), QStringLiteral("Warm"));
    EXPECT_TRUE(view.groupWidget(model.findGroup("Film"))->isAncestorOf(tileOf(warm)));
    EXPECT_EQ(tileOf(warm)->toolTip(), QStringLiteral("<p>Warm</p>"));
    EXPECT_EQ(LooksThumbnailCategoryView::generateToolTip(silver), QStringLiteral("<p>Silver</p>"));
    // A null look is allowed and gives an empty tool tip, without the paragraph tags.
    EXPECT_EQ(LooksThumbnailCategoryView::generateToolTip(nullptr), QString());

    // Thumbnail, loading state and star follow the row's data changes.
    QImage image(132, 66, QImage::Format_RGB32);
    // A QImage made from a size alone has undefined pixels until it is filled.
    image.fill(Qt::red);
    // The last argument is the loading state: false here is what the tile's loadingIndicator()
    // shows below.
    model.setThumbnail(model.indexForLook(warm), image, false);
    model.setFavorite(model.indexForLook(warm), true);
    EXPECT_TRUE(tileOf(warm)->isStarred());
    EXPECT_FALSE(tileOf(warm)->loadingIndicator());
    // The placeholder takes the height of the 132 x 66 image.
    EXPECT_EQ(tileOf(warm)->findChild<QWidget*>("thumbnailPlaceholder")->height(), 66);

    // Rows without a look group above them, or without a look, get no tile.
    QStandardItem* stray = new QStandardItem("stray");
    // This child does carry a look, but its parent row holds no group. It is filled before it
    // joins the model, so the view meets the parent and child together.
    stray->appendRow(new QStandardItem("no object"));
    stray->child(0)->setData(QVariant::fromValue(makeLook("Orphan", "04")), Qt::UserRole + 1);
    model.appendRow(stray);
    QStandardItem* filmRow = model.itemFromIndex(model.findGroup("Film"));
    // The opposite case: a genuine group row above, but no look stored in the child.
    filmRow->appendRow(new QStandardItem("no look"));
    EXPECT_EQ(view.thumbnailWidgetCount(), 3);
    // The item's QVariant holds just the pointer and does not delete the look.
    delete stray->child(0)->data(Qt::UserRole + 1).value<Look*>();
}

TEST_F(LooksThumbnailCategoryViewTest, CurrentLookByClicksAndKeys)
{
    // The steps build on each other, so their order matters. The second click on Warm clears the
    // view's current row while the model keeps Warm; likewise the last arrow key leaves Warm for
    // the Film row in the view alone.
    const struct {
        const char* name;
        std::function<void()> act;
        Look* modelCurrent;
        Look* viewCurrent; // null: no current row
    } steps[] = {
        { "click on a new tile", [&] { QTest::mouseClick(tileOf(warm), Qt::LeftButton); }, warm, warm },
        { "click on the current tile", [&] { QTest::mouseClick(tileOf(warm), Qt::LeftButton); }, warm, nullptr },
        { "click on another tile", [&] { QTest::mouseClick(tileOf(cold), Qt::LeftButton); }, cold, cold },
        { "arrow onto a look", [&] { QTest::keyClick(&view, Qt::Key_Left); }, warm, warm },
        { "arrow onto a group row", [&] { QTest::keyClick(&view, Qt::Key_Up); }, warm, nullptr },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(model.currentLook().data(Qt::UserRole + 1).value<Look*>(), step.modelCurrent);
        const QModelIndex current = view.selectionModel()->currentIndex();
        // Without an expected look there are two outcomes: after the second click no row is
        // current and nothing is selected, after the Up key a top-level row is current.
        if (step.viewCurrent) {
            EXPECT_EQ(current, model.indexForLook(step.viewCurrent));
            EXPECT_TRUE(view.selectionModel()->isSelected(current));
        } else if (current.isValid()) {
            EXPECT_FALSE(current.parent().isValid()); // a group row
        } else {
            EXPECT_FALSE(view.selectionModel()->hasSelection());
        }
    }
}

TEST_F(LooksThumbnailCategoryViewTest, StarReportsTheLookAndTheNewState)
{
    // The spy has to exist before the click, as it records just what is emitted afterwards.
    QSignalSpy spy(&view, &LooksThumbnailCategoryView::lookFavorited);
    auto* star = tileOf(cold)->findChild<QPushButton*>("starButton");
    ASSERT_NE(star, nullptr);
    star->click();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<Look*>(), cold);
    // Cold was not starred before, so the first click reports true.
    EXPECT_TRUE(spy.at(0).at(1).toBool());
}
