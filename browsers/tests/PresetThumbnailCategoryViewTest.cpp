// The preset thumbnail grid over the catalogue model: tiles follow the
// model, tool tips, the scene-category marks and one presetSelected per
// change of the current preset row.
#include "PresetThumbnailCategoryView.h"

#include "CategoryBroadcaster.h"
#include "Preset.h"
#include "PresetGroup.h"
#include "PresetModel.h"
#include "ThumbnailGroup.h"
#include "ThumbnailWidget.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

namespace {

using PresetPtr = QSharedPointer<Preset>;

// Only a non-empty description is stored, so Portrait gets one and Warm has none. The tool tip
// test needs one preset of each kind.
PresetPtr makePreset(const QString& name, int uid, const QString& description = QString())
{
    auto preset = PresetPtr::create();
    preset->setName(name, QStringLiteral("en"));
    preset->setUid(uid);
    if (!description.isEmpty())
        preset->setDescriptions({ { "en", description } });
    return preset;
}

class PresetThumbnailCategoryViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mine = new PresetGroup(QStringLiteral("Mine"));
        portrait = makePreset("Portrait", 10, "Soft light");
        warm = makePreset("Warm", 11);
        mine->appendPreset(portrait);
        mine->appendPreset(warm);

        scenes = new PresetGroup(QStringLiteral("Scenes"));
        people = makePreset("People", 1);
        landscape = makePreset("Landscape", 2);
        scenes->appendPreset(people);
        scenes->appendPreset(landscape);
        scenes->setCategoryGroup(true);

        groups = { mine, scenes };
        // The tester is attached before any group arrives, so it checks every change the tests
        // make to the model. In Fatal mode an inconsistent index or signal aborts the run at the
        // change that caused it.
        tester = std::make_unique<QAbstractItemModelTester>(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        view.setModel(&model);
        // The groups come last, after the view is connected, so the tiles have to be built from
        // the model's own change notifications.
        model.setPresetGroups(groups);
    }

    void TearDown() override
    {
        // The order matters: the model lets go of the raw group pointers first, then pending
        // deleteLater calls run, since no event loop does that here, and only then are the groups
        // freed.
        model.setPresetGroups({});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        qDeleteAll(groups);
    }

    ThumbnailWidget* tileOf(const PresetPtr& preset) const { return view.thumbnailWidget(model.indexFor(preset)); }
    // The row is the group's position in the fixture's list, so this is right only while the list
    // and the model hold the groups in the same order.
    QModelIndex groupRow(PresetGroup* group) const { return model.index(groups.indexOf(group), 0); }

    QList<PresetGroup*> groups;
    PresetGroup* mine = nullptr;
    PresetGroup* scenes = nullptr;
    PresetPtr portrait, warm, people, landscape;
    // Members are destroyed in reverse order, so the view and the tester go before the model they
    // both point to. Keep the model declared above them.
    PresetModel model;
    std::unique_ptr<QAbstractItemModelTester> tester;
    PresetThumbnailCategoryView view;
};

} // namespace

TEST_F(PresetThumbnailCategoryViewTest, TilesFollowTheCatalogue)
{
    EXPECT_EQ(view.groupWidgetCount(), 2);
    ASSERT_NE(tileOf(warm), nullptr);
    EXPECT_EQ(tileOf(warm)->labelText(), QStringLiteral("Warm"));
    // The tile must sit inside its own group's box, not merely exist.
    EXPECT_TRUE(view.groupWidget(groupRow(mine))->isAncestorOf(tileOf(warm)));

    // Thumbnail, loading state and star follow data changes.
    QImage image(264, 198, QImage::Format_RGB32);
    image.fill(Qt::red);
    model.setThumbnailForPreset(warm, image, false);
    model.setFavorite(model.indexFor(warm), true);
    EXPECT_TRUE(tileOf(warm)->isStarred());
    EXPECT_FALSE(tileOf(warm)->loadingIndicator());
    // The image is 198 pixels high and the placeholder is expected at half of that, 99.
    EXPECT_EQ(tileOf(warm)->findChild<QWidget*>("thumbnailPlaceholder")->height(), 99);

    // A preset added to a shown group gets its tile; a removed one loses it.
    PresetPtr cool = makePreset("Cool", 12);
    // The preset goes in through the group, not the model, so a tile appears only if the model
    // follows changes in a group it already holds.
    mine->appendPreset(cool);
    ASSERT_NE(tileOf(cool), nullptr);
    model.removePreset(portrait);
    mine->removePreset(portrait);
    // Four tiles at the start, plus Cool, minus Portrait, makes 4 again. Removing Scenes with its
    // two tiles later leaves 2.
    EXPECT_EQ(view.thumbnailWidgetCount(), 4);

    // The model removes a group row without its children: the tiles go
    // with the box and nothing touches them afterwards.
    model.removeGroup(scenes);
    // Runs the deferred deletions now, so the thumbnail, selection and key steps below work with
    // the removed widgets really gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view.groupWidgetCount(), 1);
    EXPECT_EQ(view.thumbnailWidgetCount(), 2);
    model.setThumbnailForPreset(warm, QImage(), true);
    view.selectionModel()->setCurrentIndex(model.indexFor(cool), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Current);
    QTest::keyClick(&view, Qt::Key_Down);
    QTest::keyClick(&view, Qt::Key_Up);
    // TearDown deletes whatever is still in the list, so the group has to leave it before being
    // deleted here, or it would be freed twice.
    groups.removeAll(scenes);
    delete scenes;
}

TEST_F(PresetThumbnailCategoryViewTest, ToolTips)
{
    // Three shapes of tip: empty for a null preset, a plain name without a description, and a bold
    // name followed by the description. The description's HTML is taken from the preset, so its
    // markup is not pinned here.
    const struct {
        PresetPtr preset;
        QString expected;
    } cases[] = {
        { PresetPtr(), QString() },
        { warm, QStringLiteral("<p>Warm</p>") },
        { portrait, QStringLiteral("<p><b>Portrait</b></p><p>%1</p>").arg(portrait->descriptionHTML(QString())) },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PresetThumbnailCategoryView::generateToolTip(c.preset), c.expected);
        if (c.preset)
            EXPECT_EQ(tileOf(c.preset)->toolTip(), c.expected);
    }
}

TEST_F(PresetThumbnailCategoryViewTest, CategoryMatchesOnlyOnSceneTiles)
{
    EXPECT_FALSE(tileOf(people)->property("categoryMatches").isValid());
    // Same name and uid as People but another object, which shows that the match goes by identity
    // and not by value.
    const PresetPtr copy = makePreset("People", 1);
    const struct {
        const char* name;
        PresetPtr current, aiPicked;
        bool people, landscape;
    } cases[] = {
        { "same object", people, people, true, false },
        { "different presets", people, landscape, false, false },
        { "equal values, other object", people, copy, false, false },
        { "the other scene", landscape, landscape, false, true },
        { "none", PresetPtr(), PresetPtr(), false, false },
    };
    // The cases share one fixture, so each must also undo the marks of the one before: People goes
    // from true to false between the first two. The last case leaves the shared broadcaster
    // without presets.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CategoryBroadcaster::instance()->setCurrentImagePresets(c.current, c.aiPicked);
        EXPECT_EQ(tileOf(people)->property("categoryMatches"), QVariant(c.people));
        EXPECT_EQ(tileOf(landscape)->property("categoryMatches"), QVariant(c.landscape));
        EXPECT_FALSE(tileOf(warm)->property("categoryMatches").isValid());
        EXPECT_FALSE(tileOf(portrait)->property("categoryMatches").isValid());
    }
}

TEST_F(PresetThumbnailCategoryViewTest, OnePresetSelectedPerChangeOfTheCurrentRow)
{
    QSignalSpy spy(&view, &PresetThumbnailCategoryView::presetSelected);
    mine->expand(); // a collapsed box disables its tiles
    // The steps are one sequence and cannot be reordered, as each starts from the row the previous
    // one left. Right moves from Portrait to Warm, and Right again from Warm to a group row, which
    // emits nothing.
    const struct {
        const char* name;
        std::function<void()> act;
        PresetPtr emitted; // null: nothing emitted
    } steps[] = {
        { "click on a new tile", [&] { QTest::mouseClick(tileOf(warm), Qt::LeftButton); }, warm },
        { "click on the current tile", [&] { QTest::mouseClick(tileOf(warm), Qt::LeftButton); }, PresetPtr() },
        { "right click on another tile", [&] { QTest::mouseClick(tileOf(portrait), Qt::RightButton); }, portrait },
        { "arrow onto a preset", [&] { QTest::keyClick(&view, Qt::Key_Right); }, warm },
        { "arrow onto a group row", [&] { QTest::keyClick(&view, Qt::Key_Right); }, PresetPtr() },
        { "group header pressed", [&] { QTest::mouseClick(view.groupWidget(groupRow(mine)), Qt::LeftButton, {}, QPoint(20, 5)); }, PresetPtr() },
        { "arrow from a group row onto a preset", [&] {
             // The step before pressed this group's header, so the box is opened again before Down
             // is sent.
             mine->expand();
             QTest::keyClick(&view, Qt::Key_Down);
         }, portrait },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        spy.clear();
        step.act();
        if (step.emitted) {
            // An ASSERT, because the next line would read from an empty spy if nothing was
            // emitted.
            ASSERT_EQ(spy.count(), 1);
            EXPECT_EQ(spy.at(0).at(0).value<PresetPtr>(), step.emitted);
        } else {
            EXPECT_EQ(spy.count(), 0);
        }
    }
}

TEST_F(PresetThumbnailCategoryViewTest, StarClickReportsTheNewState)
{
    QSignalSpy spy(&view, &PresetThumbnailCategoryView::presetFavorited);
    auto* star = tileOf(people)->findChild<QPushButton*>("starButton");
    ASSERT_NE(star, nullptr);
    scenes->expand(); // a collapsed box disables its tiles
    // click() does nothing on a disabled button, so the group has to be open by now. People starts
    // without a star, hence the reported state is true.
    star->click();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<PresetPtr>(), people);
    EXPECT_TRUE(spy.at(0).at(1).toBool());
}
