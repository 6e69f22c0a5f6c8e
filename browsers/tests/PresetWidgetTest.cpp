// The presets panel: views and folding per build and setting, choosing
// presets in both views, scene groups, the add-group line, the save
// action, thumbnails, the actions menu, web pages and the favourites.
#include "PresetWidget.h"

#include "CategoryBroadcaster.h"
#include "Environment.h"
#include "Preset.h"
#include "PresetGroup.h"
#include "PresetItem.h"
#include "PresetManager.h"
#include "PresetModel.h"
#include "PresetTestSupport.h"
#include "PresetThumbnailCategoryView.h"
#include "QVXMPlatform.h"
#include "ThumbnailGroup.h"
#include "ThumbnailWidget.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <memory>
#include <string>

// Lets a QVariant hold std::string, which value<std::string>() needs when the save test reads the
// arguments of appEventGenerated.
Q_DECLARE_METATYPE(std::string)

namespace {

using PresetPtr = QSharedPointer<Preset>;

PresetPtr makePreset(const QString& name, int uid)
{
    auto preset = PresetPtr::create();
    preset->setName(name, QStringLiteral("en"));
    preset->setUid(uid);
    // Ties a parameter to the uid, so presets with different uids also differ in content and not
    // only in name.
    preset->params(0)->iOutLUTstrength = uid;
    return preset;
}

// Groups Mine (Warm, Cool), Other (Portrait) and the scene group Scenes
// (People).
QList<PresetGroup*> makeGroups()
{
    // Nothing in these tests deletes the groups; they are handed to the catalogue through
    // setPresetGroups. The order is relied on too: index 1 is Other in the favourites test.
    auto* mine = new PresetGroup(QStringLiteral("Mine"));
    mine->appendPreset(makePreset("Warm", 10));
    mine->appendPreset(makePreset("Cool", 11));
    auto* other = new PresetGroup(QStringLiteral("Other"));
    other->appendPreset(makePreset("Portrait", 20));
    auto* scenes = new PresetGroup(QStringLiteral("Scenes"));
    scenes->appendPreset(makePreset("People", 1));
    scenes->setCategoryGroup(true);
    return { mine, other, scenes };
}

class PresetWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // QSignalSpy can record an argument only if its type is known to the meta-type system at
        // run time, so this has to happen before a test spies on appEventGenerated.
        qRegisterMetaType<std::string>("std::string");
        // Comes before the catalogue and the panel are made, since the tests clear and write
        // QSettings freely.
        PresetTest::useTestSettings();
        PresetTest::useProduct(PresetTest::kProductBuild);
        Environment::setShowBuyMore(true);
        catalogue = makeCatalogue();
        catalogue->setPresetGroups(makeGroups());
    }

    // The catalogue takes the scene flag from the group's model uuid; the
    // tests mark their scene group after that.
    static std::unique_ptr<PresetManager> makeCatalogue()
    {
        auto manager = std::make_unique<PresetManager>();
        // Only the flag changes; the same list is returned. Because the function stays installed
        // in the catalogue, groups set later, such as those for the second pass of the grid test,
        // are marked as well.
        manager->setPresetGroupTransformation([](const QList<PresetGroup*>& groups) {
            for (PresetGroup* g : groups)
                if (g->name(QString()) == QLatin1String("Scenes"))
                    g->setCategoryGroup(true);
            return groups;
        });
        return manager;
    }
    void TearDown() override
    {
        // The panel was given a raw pointer to the catalogue, so it has to go first.
        panel.reset();
        catalogue.reset();
        // The product and the buy flag outlive the fixture. Putting both back keeps a test that
        // switched to the engine brand from affecting the next one.
        PresetTest::useProduct(PresetTest::kProductBuild);
        Environment::setShowBuyMore(true);
    }

    // Sets the product before building the panel, because the views, the folding and the menu
    // depend on it. A second call replaces the panel: the new one is constructed, the old one
    // destroyed, and only then is the catalogue attached. Widget and model pointers fetched before
    // that call are dead afterwards.
    PresetWidget& make(const char* product = PresetTest::kProductBuild)
    {
        PresetTest::useProduct(product);
        panel = std::make_unique<PresetWidget>();
        panel->setPresetManager(catalogue.get());
        return *panel;
    }

    // Looks a widget up by object name and type, and gives null when no child has both. Most
    // callers use the result unchecked, so a renamed widget crashes the test instead of failing an
    // expectation.
    template <class T>
    T* child(const char* name) const
    {
        return panel->findChild<T*>(QString::fromLatin1(name));
    }
    QTreeView* list() const { return child<QTreeView>("presetTextView"); }
    PresetThumbnailCategoryView* grid() const { return child<PresetThumbnailCategoryView>("thumbnailCategoryView"); }
    PresetPtr preset(const QString& group, const QString& name) const { return catalogue->presetInGroup(group, name); }
    // Always goes through the current panel's model and grid, so it must be called again after the
    // panel is rebuilt or the presets are replaced.
    ThumbnailWidget* tile(const PresetPtr& p) const { return grid()->thumbnailWidget(panel->presetModel()->indexFor(p)); }
    // Reads the star from the model's item, not from a tile. A preset the model does not hold
    // gives an invalid index with a null pointer, which counts as not starred.
    bool starred(const PresetPtr& p) const
    {
        const QModelIndex index = panel->presetModel()->indexFor(p);
        auto* item = static_cast<PresetItem*>(index.internalPointer());
        return item && item->isFavorite();
    }
    // Names come in catalogue order, so first() is the top group; the favourites tests depend on
    // that.
    QStringList groupNames() const
    {
        QStringList names;
        for (PresetGroup* g : catalogue->groups())
            names << g->name(QString());
        return names;
    }

    std::unique_ptr<PresetManager> catalogue;
    std::unique_ptr<PresetWidget> panel;
};

} // namespace

TEST_F(PresetWidgetTest, ViewPerBuildAndSetting)
{
    // A setting of 0 means the grid and 1 the list. With nothing stored the list shows, and the
    // engine brand keeps to the list without buttons even when 0 is stored.
    const struct {
        const char* product;
        QVariant setting;
        bool grid, buttons;
    } cases[] = {
        { PresetTest::kProductBuild, QVariant(), false, true },
        { PresetTest::kProductBuild, 0, true, true },
        { PresetTest::kProductBuild, 1, false, true },
        { PresetTest::kEngineBrand, 0, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.product) + " " + c.setting.toString().toStdString());
        // Removes what the previous case stored, so that the case with an invalid QVariant really
        // runs without a setting.
        QSettings().clear();
        if (c.setting.isValid())
            QSettings().setValue("PresetPanelView", c.setting);
        make(c.product);
        // The panel is never shown in this test, so isVisible() would be false for every child.
        // isHidden() reports the widget's own state and works without a shown parent.
        EXPECT_EQ(!grid()->isHidden(), c.grid);
        EXPECT_EQ(!list()->isHidden(), !c.grid);
        EXPECT_EQ(!child<QPushButton>("thumbnailViewButton")->isHidden(), c.buttons);
        EXPECT_EQ(!child<QPushButton>("listViewButton")->isHidden(), c.buttons);
    }
    // The last case left 0 stored, so this panel starts in the grid. The first click therefore
    // confirms the value and the second one changes it to 1.
    make();
    child<QPushButton>("thumbnailViewButton")->click();
    EXPECT_EQ(QSettings().value("PresetPanelView").toInt(), 0);
    EXPECT_FALSE(grid()->isHidden());
    child<QPushButton>("listViewButton")->click();
    EXPECT_EQ(QSettings().value("PresetPanelView").toInt(), 1);
    EXPECT_TRUE(grid()->isHidden());
}

TEST_F(PresetWidgetTest, Folding)
{
    // With no setting stored, the product build starts unfolded and the engine brand folded.
    const struct {
        const char* product;
        bool unfolded;
    } cases[] = { { PresetTest::kProductBuild, true }, { PresetTest::kEngineBrand, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.product);
        QSettings().clear();
        PresetWidget& p = make(c.product);
        auto* show = child<QToolButton>("showButton");
        EXPECT_EQ(show->isChecked(), c.unfolded);
        EXPECT_EQ(show->arrowType(), c.unfolded ? Qt::DownArrow : Qt::RightArrow);
        EXPECT_EQ(child<QWidget>("groupBox1")->isHidden(), !c.unfolded);
        // A folded panel is fixed in height and so claims no spare room in its layout; an unfolded
        // one expands. The horizontal policy must survive the switch.
        EXPECT_EQ(p.sizePolicy().verticalPolicy(), c.unfolded ? QSizePolicy::Expanding : QSizePolicy::Fixed);

        child<QPushButton>("pushButton")->click(); // the title folds too
        // The title and the arrow button share one state, so a click on the title must show up in
        // the button's check mark and in the stored setting.
        EXPECT_EQ(show->isChecked(), !c.unfolded);
        EXPECT_EQ(QSettings().value("ShowPresetsPanel").toBool(), !c.unfolded);
        EXPECT_EQ(p.sizePolicy().verticalPolicy(), c.unfolded ? QSizePolicy::Fixed : QSizePolicy::Expanding);
        EXPECT_EQ(p.sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
    }
}

// setCurrentPreset gives the panel the image's preset: neither view may
// ask for it again.
TEST_F(PresetWidgetTest, ChoosingPresetsInBothViews)
{
    make();
    QSignalSpy spy(panel.get(), &PresetWidget::requestActivatePreset);
    const PresetPtr warm = preset("Mine", "Warm");
    const PresetPtr cool = preset("Mine", "Cool");
    const PresetPtr portrait = preset("Other", "Portrait");

    // Both views must move to the preset although no request goes out. The spy is never cleared,
    // so its count runs on through the test: 0 here, 1 after the list, 2 after the grid, and still
    // 2 at the end.
    panel->setCurrentPreset(warm);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(list()->currentIndex(), panel->presetModel()->indexFor(warm));
    EXPECT_EQ(grid()->selectionModel()->currentIndex(), panel->presetModel()->indexFor(warm));
    panel->setCurrentPreset(warm);
    EXPECT_EQ(spy.count(), 0);

    // The user picks in the list, then in the grid: one request each.
    list()->setCurrentIndex(panel->presetModel()->indexFor(cool));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<PresetPtr>(), cool);
    catalogue->findGroup("Other")->expand(); // a collapsed box disables its tiles
    QTest::mouseClick(tile(portrait), Qt::LeftButton);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(1).at(0).value<PresetPtr>(), portrait);

    // A preset the catalogue does not show clears both selections.
    panel->setCurrentPreset(makePreset("Elsewhere", 99));
    EXPECT_TRUE(panel->currentPreset().isNull());
    EXPECT_FALSE(list()->selectionModel()->hasSelection());
    EXPECT_FALSE(grid()->selectionModel()->hasSelection());
    EXPECT_EQ(spy.count(), 2);
}

// Asked to (as the main window does), a panel started in the list view makes
// the grid's tiles when the grid is first shown, with the current preset
// selected, the scene preset marked and the groups open as they would have
// been.
TEST_F(PresetWidgetTest, TheGridMakesItsTilesWhenFirstShown)
{
    // Filled in the first pass and compared in the second, so the pass that starts in the grid has
    // to come first.
    QStringList openedWithTheGrid;
    for (const bool startInGrid : { true, false }) {
        SCOPED_TRACE(startInGrid ? "grid at start" : "list at start");
        // Looked up again in each pass, since the groups are replaced at the end of the loop and
        // the old presets are no longer in the catalogue.
        const PresetPtr portrait = preset("Other", "Portrait");
        const PresetPtr people = preset("Scenes", "People");
        QSettings().setValue("PresetPanelView", startInGrid ? 0 : 1);
        CategoryBroadcaster::instance()->setCurrentImagePresets(PresetPtr(), PresetPtr());
        PresetTest::useProduct(PresetTest::kProductBuild);
        panel = std::make_unique<PresetWidget>();
        // The panel is built by hand instead of with make(), because the wait has to be asked for
        // before the catalogue arrives.
        panel->setGridTilesWaitForShowing(true);
        panel->setPresetManager(catalogue.get());
        panel->resize(338, 600);
        // The panel is really shown here, unlike in most tests, since making the tiles hangs on
        // the grid being shown.
        panel->show();
        EXPECT_EQ(grid()->tilesPending(), !startInGrid);
        // The four are Warm, Cool, Portrait and People. The scene group's tile counts although the
        // product build hides its box.
        EXPECT_EQ(grid()->thumbnailWidgetCount(), startInGrid ? 4 : 0);
        // In the list pass there are no tiles yet when the current preset and the scene arrive, so
        // both have to be applied when the tiles are made.
        panel->setCurrentPreset(portrait);
        CategoryBroadcaster::instance()->setCurrentImagePresets(people, people);

        // Rows added meanwhile are in the grid once it shows.
        catalogue->findGroup("Mine")->appendPreset(makePreset("Late", 30));
        ASSERT_TRUE(preset("Mine", "Late"));
        // In the grid pass this click changes nothing; in the list pass it makes all the tiles.
        // From here on both passes must look alike: 4 + 1 = 5 tiles in 3 boxes.
        child<QPushButton>("thumbnailViewButton")->click();
        EXPECT_FALSE(grid()->tilesPending());
        EXPECT_EQ(grid()->thumbnailWidgetCount(), 5);
        EXPECT_EQ(grid()->groupWidgetCount(), 3);
        ASSERT_NE(tile(preset("Mine", "Late")), nullptr);
        ASSERT_NE(tile(portrait), nullptr);
        EXPECT_EQ(tile(portrait)->labelText(), QStringLiteral("Portrait"));
        EXPECT_TRUE(tile(portrait)->property("itemSelected").toBool());
        EXPECT_FALSE(tile(preset("Mine", "Warm"))->property("itemSelected").toBool());
        EXPECT_TRUE(tile(people)->property("categoryMatches").toBool());
        EXPECT_FALSE(tile(portrait)->property("categoryMatches").toBool());

        // The selection opened the preset's group; its box shows it open.
        EXPECT_TRUE(catalogue->findGroup("Other")->isExpanded());
        EXPECT_TRUE(grid()->groupWidget(panel->presetModel()->indexFor(portrait).parent())->isChecked());
        QStringList opened;
        for (PresetGroup* g : catalogue->groups())
            if (g->isExpanded())
                opened << g->name(QString());
        if (startInGrid)
            openedWithTheGrid = opened;
        else
            EXPECT_EQ(opened, openedWithTheGrid);

        // A tile click chooses its preset.
        QSignalSpy spy(panel.get(), &PresetWidget::requestActivatePreset);
        // The group needs no expand() first, because selecting Portrait already opened it. Mine
        // gets one before its tile is clicked.
        QTest::mouseClick(tile(preset("Other", "Portrait")), Qt::LeftButton);
        EXPECT_EQ(spy.count(), 0) << "the current preset is not asked for again";
        catalogue->findGroup("Mine")->expand();
        QTest::mouseClick(tile(preset("Mine", "Late")), Qt::LeftButton);
        ASSERT_EQ(spy.count(), 1);
        EXPECT_EQ(spy.at(0).at(0).value<PresetPtr>(), preset("Mine", "Late"));

        // The panel goes before the groups are replaced. The fresh groups drop Late and start the
        // second pass with the same folding as the first.
        panel->hide();
        panel.reset();
        catalogue->setPresetGroups(makeGroups());
    }
    // The broadcaster is shared by the whole process, so the scene preset is taken back for the
    // tests that follow.
    CategoryBroadcaster::instance()->setCurrentImagePresets(PresetPtr(), PresetPtr());
}

TEST_F(PresetWidgetTest, SceneGroupsHiddenAndNeverActivatedInTheProductKinds)
{
    const struct {
        const char* product;
        bool hidden;
    } cases[] = {
        { PresetTest::kProductBuild, true },
        { "Vexmoor Benchline v3", true },
        { "Vexmoor Deskline v3", true },
        { PresetTest::kEngineBrand, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.product);
        // Each kind starts with every group closed, as a fresh catalogue.
        for (PresetGroup* g : catalogue->groups())
            g->collapse();
        // The scene flag is the same in every case; only the product decides whether the group
        // shows.
        make(c.product);
        QSignalSpy spy(panel.get(), &PresetWidget::requestActivatePreset);
        const PresetPtr people = preset("Scenes", "People");
        const QModelIndex row = panel->presetModel()->findGroup("Scenes");
        EXPECT_EQ(list()->isRowHidden(row.row(), QModelIndex()), c.hidden);
        EXPECT_EQ(grid()->groupWidget(row)->isHidden(), c.hidden);
        // Selects a scene preset through the list, even where its group is hidden. Such a
        // selection must not turn into a request in the product kinds.
        list()->setCurrentIndex(panel->presetModel()->indexFor(people));
        catalogue->findGroup("Mine")->expand();
        QTest::mouseClick(tile(preset("Mine", "Cool")), Qt::LeftButton);
        catalogue->findGroup("Scenes")->expand();
        // The click is sent straight to the tile, even inside a hidden box, so the refusal has to
        // come from the panel. Cool was chosen in between, which makes People a change again where
        // scene groups show.
        QTest::mouseClick(tile(people), Qt::LeftButton);
        // The click on Cool always asks; People only where scene groups show.
        EXPECT_EQ(spy.count(), c.hidden ? 1 : 3);
    }
}

TEST_F(PresetWidgetTest, AddGroupLine)
{
    make();
    auto* line = child<QLineEdit>("groupNameEdit");
    auto* ok = child<QPushButton>("okAddGroupButton");
    auto* box = child<QWidget>("addGroupGroup");
    EXPECT_TRUE(box->isHidden());
    // Position 3 is the add-group action. actions() also returns invisible actions, so an action
    // put in before it would shift the index even if it never shows.
    panel->findChild<QMenu*>("presetMenu")->actions().at(3)->trigger();
    EXPECT_FALSE(box->isHidden());

    // The two Enter keys are separate key codes and both must work. A name already in use disables
    // the button and adds nothing; an empty name leaves the button enabled, yet still adds
    // nothing.
    const struct {
        const char* name;
        QString text;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool okEnabled;
        bool added;
    } cases[] = {
        { "existing name, Return", "Mine", Qt::Key_Return, Qt::NoModifier, false, false },
        { "existing name, keypad Enter", "Other", Qt::Key_Enter, Qt::KeypadModifier, false, false },
        { "empty name", "", Qt::Key_Return, Qt::NoModifier, true, false },
        { "new name, Return", "Travel", Qt::Key_Return, Qt::NoModifier, true, true },
        { "new name, keypad Enter", "Winter", Qt::Key_Enter, Qt::KeypadModifier, true, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A successful add hides the line, so it is opened again for each case.
        box->show();
        line->setText(c.text);
        EXPECT_EQ(ok->isEnabled(), c.okEnabled);
        const QStringList before = groupNames();
        QTest::keyClick(line, c.key, c.modifiers);
        const QStringList after = groupNames();
        EXPECT_EQ(after.size(), before.size() + (c.added ? 1 : 0));
        // The conditional covers the whole "or": the name occurs once if it was just added or was
        // there before. That gives 1 for Mine, 0 for the empty name and 1 for Travel.
        EXPECT_EQ(after.count(c.text), c.added || before.contains(c.text) ? 1 : 0);
        if (c.added) {
            EXPECT_TRUE(line->text().isEmpty());
            EXPECT_TRUE(box->isHidden());
            EXPECT_TRUE(panel->presetModel()->findGroup(c.text).isValid());
        }
    }
    // The button has to do the same as the Return key, and Cancel only closes the line.
    line->setText("Spring");
    ok->click();
    EXPECT_EQ(groupNames().count("Spring"), 1);
    box->show();
    child<QPushButton>("cancelAddGroupButton")->click();
    EXPECT_TRUE(box->isHidden());
}

TEST_F(PresetWidgetTest, SaveActionTargetsTheSelectedGroup)
{
    make();
    QSignalSpy create(panel.get(), &PresetWidget::requestCreateNewPreset);
    QSignalSpy events(panel.get(), &PresetWidget::appEventGenerated);
    PresetModel* model = panel->presetModel();
    // Only a selected group row names a target. A selected preset row gives null, just like no
    // selection, and not the preset's parent group.
    const struct {
        const char* name;
        QModelIndex selected;
        PresetGroup* target;
    } cases[] = {
        { "nothing selected", QModelIndex(), nullptr },
        { "a group row", model->findGroup("Other"), catalogue->findGroup("Other") },
        { "a preset row", model->indexFor(preset("Mine", "Warm")), nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        create.clear();
        events.clear();
        // Changes the selection without moving the current index, so the target has to come from
        // the selection. With an invalid index the call simply clears it.
        list()->selectionModel()->select(c.selected, QItemSelectionModel::ClearAndSelect);
        panel->addEditPreset();
        ASSERT_EQ(create.count(), 1);
        EXPECT_EQ(create.at(0).at(0).value<PresetGroup*>(), c.target);
        EXPECT_TRUE(create.at(0).at(1).toString().isEmpty());
        ASSERT_EQ(events.count(), 1);
        // The event pair is the same in all three cases, whether or not there is a target group.
        EXPECT_EQ(events.at(0).at(0).value<std::string>(), "presets");
        EXPECT_EQ(events.at(0).at(1).value<std::string>(), "created");
    }
}

TEST_F(PresetWidgetTest, ThumbnailsWaitForAVisibleGrid)
{
    // Bridges without an engine host: loading fails at once, which is all
    // this test needs.
    QVXMPlatform platform(nullptr, true);
    QSettings().setValue("PresetPanelView", 0);
    make();
    panel->resize(338, 600);
    const PresetPtr warm = preset("Mine", "Warm");
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::green);
    // A thumbnail for the path the model renders now is taken, any other
    // dropped: this tells which request started.
    auto renders = [&](const QString& path) {
        panel->presetModel()->setThumbnailAsync(QVariant::fromValue(warm), image, path, false);
        auto* item = static_cast<PresetItem*>(panel->presetModel()->indexFor(warm).internalPointer());
        const bool taken = !item->thumbnail().isNull();
        panel->presetModel()->setThumbnailForPreset(warm, QImage(), false);
        return taken;
    };

    // Folded panel: the grid is not visible; the latest request waits.
    child<QToolButton>("showButton")->setChecked(false);
    panel->show();
    panel->startThumbnailsProcessing("first.jpg", &platform);
    panel->startThumbnailsProcessing("second.jpg", &platform);
    // Nothing has started yet. After unfolding only the second path is taken, so the first request
    // was replaced and not queued.
    EXPECT_FALSE(renders("second.jpg"));
    child<QToolButton>("showButton")->setChecked(true);
    EXPECT_TRUE(renders("second.jpg"));
    EXPECT_FALSE(renders("first.jpg"));

    // Shown again later: nothing more starts.
    panel->startThumbnailsProcessing("third.jpg", &platform);
    EXPECT_TRUE(renders("third.jpg")) << "a visible grid starts at once";
    child<QPushButton>("listViewButton")->click();
    child<QPushButton>("thumbnailViewButton")->click();
    // Going to the list and back must not fall back to an earlier request; the model still renders
    // the third path.
    EXPECT_TRUE(renders("third.jpg"));

    // The bridge goes while the request waits: it is dropped.
    auto* doomed = new QVXMPlatform(nullptr, true);
    // The list hides the grid, so the fourth request has to wait, and its bridge is deleted before
    // the grid returns.
    child<QPushButton>("listViewButton")->click();
    panel->startThumbnailsProcessing("fourth.jpg", doomed);
    delete doomed;
    child<QPushButton>("thumbnailViewButton")->click();
    // The third path is the last request that really started, so the model still accepts it and
    // refuses the fourth.
    EXPECT_TRUE(renders("third.jpg"));
    EXPECT_FALSE(renders("fourth.jpg"));
    panel->hide();
}

TEST_F(PresetWidgetTest, ActionsMenuPerBuildAndFlag)
{
    // Lists only the visible actions. Actions switched off for a build or by a flag can stay in
    // the menu, so the full list would not show what the user sees.
    auto texts = [this] {
        QStringList names;
        for (QAction* action : panel->findChild<QMenu*>("presetMenu")->actions())
            if (action->isVisible())
                names << action->text();
        return names;
    };
    make();
    EXPECT_EQ(texts(), QStringList({ "Export preset", "Import preset", "Save preset", "Add a group", "Get more presets", "Learn more" }));
    EXPECT_EQ(panel->findChild<QMenu*>("presetMenu")->width(), 200);
    EXPECT_FALSE(child<QPushButton>("buyPresetsButton")->isHidden());
    EXPECT_FALSE(child<QPushButton>("buyPresetsButton")->icon().isNull());
    EXPECT_TRUE(child<QPushButton>("helpButton")->isHidden());

    make(PresetTest::kEngineBrand);
    EXPECT_EQ(texts(), QStringList({ "Export preset", "Import preset", "Save preset", "Add a Folder", "Export to SDK", "Get more presets" }));
    QSignalSpy sdk(panel.get(), &PresetWidget::requestExportToApi);
    // Position 4 under the engine brand is the SDK export: 0 export, 1 import, 2 save, 3 add a
    // folder, 4 SDK.
    panel->findChild<QMenu*>("presetMenu")->actions().at(4)->trigger();
    ASSERT_EQ(sdk.count(), 1);
    // The panel passes itself along with the signal, as a QWidget pointer.
    EXPECT_EQ(sdk.at(0).at(0).value<QWidget*>(), panel.get());
    panel->setShowExportToApi(false);
    EXPECT_FALSE(texts().contains("Export to SDK"));
    panel->hidePresetActionsMenu();
    EXPECT_TRUE(child<QToolButton>("presetMenuButton")->isHidden());

    // Set before the panel is built, as make() does with the product. TearDown turns the flag on
    // again.
    Environment::setShowBuyMore(false);
    make(PresetTest::kEngineBrand);
    EXPECT_FALSE(texts().contains("Get more presets"));
    EXPECT_TRUE(child<QPushButton>("buyPresetsButton")->isHidden());
}

namespace {

// Stands in for the browser: while it exists, https addresses opened through QDesktopServices land
// in the list. The handler is registered for the whole process, so the destructor removes it. It
// is called by name, so open must stay a slot, and Q_OBJECT in a .cpp file needs the moc include
// at the end.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    UrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open"); }
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls.append(url); }
};

} // namespace

TEST_F(PresetWidgetTest, WebPagesThroughTheOverrideFile)
{
    UrlCatcher catcher;
    make();
    // Emits the signal directly instead of clicking, so the button's state plays no part.
    child<QPushButton>("buyPresetsButton")->pressed();
    panel->findChild<QMenu*>("presetMenu")->actions().last()->trigger();
    ASSERT_EQ(catcher.urls.size(), 2);
    // Only the path is compared, which leaves the host open.
    EXPECT_EQ(catcher.urls.at(0).path(), QStringLiteral("/redirect/buy_presets.html"));
    EXPECT_EQ(catcher.urls.at(1).path(), QStringLiteral("/redirect/learn-presets.html"));

    QTemporaryDir dir;
    const QString path = dir.filePath("overrides.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // One override is a quoted original address, an equals sign, a quoted replacement and a
    // semicolon. The original is the address just caught, so the entry matches whatever the panel
    // really opens.
    file.write("\"" + catcher.urls.at(0).toString().toUtf8() + "\"=\"https://shop.example/presets\";\n");
    // Closing flushes the text to disk; until then a reader of the file could find it empty.
    file.close();
    Environment::setConfigFile(path);
    child<QPushButton>("buyPresetsButton")->pressed();
    // Cleared at once, because the setting is not tied to this test while the file vanishes with
    // the temporary directory.
    Environment::setConfigFile(QString());
    ASSERT_EQ(catcher.urls.size(), 3);
    EXPECT_EQ(catcher.urls.at(2), QUrl("https://shop.example/presets"));

    // Other products buy nothing.
    make(PresetTest::kEngineBrand);
    child<QPushButton>("buyPresetsButton")->pressed();
    EXPECT_EQ(catcher.urls.size(), 3);
}

// ---- Favourites ------------------------------------------------------------

TEST_F(PresetWidgetTest, StarringMakesTheFavoritesGroup)
{
    make();
    const PresetPtr warm = preset("Mine", "Warm");
    const PresetPtr cool = preset("Mine", "Cool");
    catalogue->findGroup("Mine")->expand();
    // Goes the whole way a user would: star button, tile, grid, panel and catalogue. The later
    // steps call the panel's presetFavorited directly.
    tile(warm)->findChild<QPushButton*>("starButton")->click();

    ASSERT_EQ(groupNames().first(), Environment::FavoritesName());
    PresetGroup* favorites = catalogue->groups().first();
    EXPECT_TRUE(favorites->isReadOnly());
    ASSERT_EQ(favorites->presets().size(), 1);
    const PresetPtr copy = favorites->presets().first();
    EXPECT_EQ(copy->name(QString()), QStringLiteral("Warm"));
    // The source and the entry in the favourites group are two rows, and their stars must agree.
    EXPECT_TRUE(starred(warm));
    EXPECT_TRUE(starred(copy));
    EXPECT_TRUE(tile(copy)->isStarred());
    const QString sep(QChar(0x1F));
    // The key is the preset's name, and the value is group and name joined by the control
    // character 0x1F. A hyphen as separator would be ambiguous for names that contain one.
    EXPECT_EQ(QSettings().value("favorite-presets/Warm").toString(), "Mine" + sep + "Warm");

    panel->presetFavorited(cool, true);
    QSettings settings;
    settings.beginGroup("favorite-presets");
    EXPECT_EQ(settings.childKeys(), QStringList({ "Cool", "Warm" }));
    settings.endGroup();

    // Unstarring the copy removes it and the source's star.
    panel->presetFavorited(copy, false);
    EXPECT_FALSE(starred(warm));
    // Two favourites minus Warm leaves Cool.
    EXPECT_EQ(favorites->presets().size(), 1);
    // The last one takes the group with it.
    panel->presetFavorited(cool, false);
    // The group has left the catalogue, so the favorites pointer must not be used from here on.
    EXPECT_FALSE(groupNames().contains(Environment::FavoritesName()));
    EXPECT_FALSE(starred(cool));
    settings.beginGroup("favorite-presets");
    EXPECT_TRUE(settings.allKeys().isEmpty());
    settings.endGroup();
}

TEST_F(PresetWidgetTest, FavoritesComeBack)
{
    const QString sep(QChar(0x1F));
    // Two of one name, one in the older form, one naming a deleted preset.
    catalogue->findGroup("Other")->appendPreset(makePreset("Warm", 21));
    // The value says which preset is meant; the key only has to be unique, so the second Warm
    // carries its group in the key.
    QSettings().setValue("favorite-presets/Warm", "Mine" + sep + "Warm");
    QSettings().setValue("favorite-presets/Other-Warm", "Other" + sep + "Warm");
    QSettings().setValue("favorite-presets/Portrait", "Other-Portrait");
    QSettings().setValue("favorite-presets/Gone", "Mine" + sep + "Gone");

    make();
    // Looks every preset up again by group and name, so it also works after the catalogue has been
    // replaced. Four entries are stored but three favourites are expected, as Gone matches no
    // preset.
    auto check = [this] {
        EXPECT_TRUE(starred(preset("Mine", "Warm")));
        EXPECT_TRUE(starred(preset("Other", "Warm")));
        EXPECT_TRUE(starred(preset("Other", "Portrait")));
        EXPECT_FALSE(starred(preset("Mine", "Cool")));
        ASSERT_EQ(groupNames().first(), Environment::FavoritesName());
        EXPECT_EQ(catalogue->groups().first()->presets().size(), 3);
    };
    check();
    EXPECT_EQ(QSettings().value("favorite-presets/Gone").isNull(), false) << "loading saves nothing";

    // A save rewrites the group: the deleted preset's entry goes, both
    // favourites named Warm stay.
    panel->saveFavorites();
    QSettings settings;
    settings.beginGroup("favorite-presets");
    EXPECT_EQ(settings.allKeys().size(), 3);
    EXPECT_FALSE(settings.contains("Gone"));
    settings.endGroup();

    // The catalogue reloaded from the presets folder keeps the stars.
    QList<PresetGroup*> reloaded = makeGroups();
    reloaded.at(1)->appendPreset(makePreset("Warm", 21));
    catalogue->setPresetGroups(reloaded);
    check();

    // A new catalogue and panel over the same settings.
    panel.reset();
    catalogue = makeCatalogue();
    QList<PresetGroup*> groups = makeGroups();
    groups.at(1)->appendPreset(makePreset("Warm", 21));
    catalogue->setPresetGroups(groups);
    make();
    // Only the settings survived, and they now hold what saveFavorites wrote, so this also shows
    // that the rewritten entries load again.
    check();
}

#include "PresetWidgetTest.moc"
