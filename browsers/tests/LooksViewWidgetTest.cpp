// The looks panel: the stack it writes and reads, the current look in the
// list, reset, the two builds, the queued control pairs, thumbnails that
// wait for the grid, and favourite looks across restarts.
#include "LooksViewWidget.h"

#include "DeselectableTreeView.h"
#include "Environment.h"
#include "Look.h"
#include "LookGroup.h"
#include "LooksModel.h"
#include "LooksThumbnailCategoryView.h"
#include "ParamHelpers.h"
#include "PresetTestSupport.h"
#include "QVXMParams.h"
#include "QVXMPlatform.h"
#include "SliderWrapper.h"
#include "SpinBoxWrapper.h"
#include "StrengthWidget.h"
#include "ThumbnailWidget.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {

QString guidText(int n)
{
    // Pads the number in hexadecimal to 32 digits: 9 gives 31 zeros and a 9, 10 would end in "a".
    // The looks are numbered from 1, which keeps them apart from the zero GUID.
    return QStringLiteral("%1").arg(n, 32, 16, QLatin1Char('0'));
}

Look* makeLook(const QString& name, int n)
{
    auto* look = new Look;
    look->setNames({ { "user", name } });
    look->setGuid(guidText(n));
    return look;
}

// An invalid index yields an empty QVariant and so a null look, which lets current() answer null
// when no look is current.
Look* lookAt(const QModelIndex& index)
{
    return index.data(Qt::UserRole + 1).value<Look*>();
}

// Film (Warm, Cold) and Mono (Silver), in one build.
class LooksPanel : public ::testing::TestWithParam<const char*> {
protected:
    // Settings and product come first, because the panel picks up both when it is created; the
    // looks must be in their groups before makePanel() hands these over.
    void SetUp() override
    {
        PresetTest::useTestSettings();
        PresetTest::useProduct(GetParam());
        film.appendLook(warm = makeLook("Warm", 1));
        film.appendLook(cold = makeLook("Cold", 2));
        mono.appendLook(silver = makeLook("Silver", 3));
        makePanel();
    }

    // The panel was given the addresses of film and mono, so it goes while both still exist.
    void TearDown() override { panel.reset(); }

    // On a second call the new panel is built before the assignment destroys the old one, so for a
    // moment both exist over the same groups. Mono is passed before Film, so the order of the list
    // differs from the order by name.
    void makePanel()
    {
        panel = std::make_unique<LooksViewWidget>();
        panel->setOutputLooks({ &mono, &film });
    }

    // Finds a widget by its object name and type; the result is null if either does not match.
    template <typename W>
    W* child(const char* name) const
    {
        return panel->findChild<W*>(QLatin1String(name));
    }

    LooksModel* model() const { return panel->model(); }
    QModelIndex rowOf(Look* look) const { return model()->indexForLook(look); }
    Look* current() const { return lookAt(model()->currentLook()); }

    LookGroup film { QStringLiteral("Film"), nullptr };
    LookGroup mono { QStringLiteral("Mono"), nullptr };
    Look *warm = nullptr, *cold = nullptr, *silver = nullptr;
    std::unique_ptr<LooksViewWidget> panel;
};

TEST_P(LooksPanel, FillParamsWritesLayerZero)
{
    child<SpinBoxWrapper>("outLUTContrastSpinBox")->setValue(-20);
    child<SpinBoxWrapper>("outLUTSaturationSpinBox")->setValue(35);
    panel->setStrength(150, false);
    // Only a switched-on panel with a look sets boutLUT. The GUID is written whenever a look is
    // current, even with the switch off, so the choice outlasts switching off.
    const struct {
        bool on;
        Look* look;
        bool outLUT;
    } cases[] = {
        { true, warm, true },
        { false, warm, false },
        { true, nullptr, false },
        { false, nullptr, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.on << " " << (c.look != nullptr));
        // An invalid index makes no look current.
        model()->setCurrentLook(c.look ? rowOf(c.look) : QModelIndex());
        child<QRadioButton>("looksRadioButton")->setChecked(c.on);
        QVXMParams stack(4);
        // Old values to write over: GUID 9 must give way to the look's GUID or to zero, while the
        // 7 in layer 1 must survive, as the panel writes layer 0 alone.
        stack.params[0].outLUT = guidFromString(guidText(9).toStdString());
        stack.params[1].iOutLUTstrength = 7;
        panel->fillParams(&stack);
        const VXMParams& layer = stack.params[0];
        EXPECT_EQ(layer.bGroupLooks, c.on);
        EXPECT_EQ(layer.boutLUT, c.outLUT);
        EXPECT_EQ(stringFromGuid(layer.outLUT),
            c.look ? guidText(1).toStdString() : stringFromGuid(zeroGuid()));
        EXPECT_EQ(layer.iOutLUTstrength, 150);
        EXPECT_EQ(layer.iOutLUTcontrast, -20);
        EXPECT_EQ(layer.iOutLUTsaturation, 35);
        EXPECT_EQ(stack.params[1].iOutLUTstrength, 7);
    }
    // A stack without layer records is left alone.
    VXMParamsStack empty {};
    QVXMParams view(&empty);
    panel->fillParams(&view);
    panel->readParams(&view);
    // The last case left no look current, and reading a stack without layers must not enable the
    // controls.
    EXPECT_FALSE(child<StrengthWidget>("lookStrength")->isEnabled());
}

TEST_P(LooksPanel, ReadParamsChoosesTheCurrentLook)
{
    // The favourite shares its GUID with Warm's own row, so GUID 1 now matches two rows and the
    // tests below can tell which of them is chosen.
    panel->createFavoritesGroup();
    panel->addToFavorites(warm);
    const QModelIndex copyRow = model()->indexForGuid(guidText(1)).first();
    const QModelIndex ownRow = rowOf(warm);
    ASSERT_NE(copyRow, ownRow);
    // A current row that already matches the GUID is kept, be it the copy or the own row.
    // Otherwise the start decides: GUID 1 leads to the copy when nothing was current, but to
    // Warm's own row when Cold was. The table keeps plain indexes, so no row may be added or
    // removed during the loop.
    const struct {
        const char* name;
        QModelIndex before;
        int guid; // 0: the zero GUID
        QModelIndex after;
        bool enabled;
    } cases[] = {
        { "zero GUID: no look is current", ownRow, 0, QModelIndex(), false },
        { "unknown GUID: no look is current", rowOf(cold), 9, QModelIndex(), false },
        { "no current look: the first row in model order", QModelIndex(), 1, copyRow, true },
        { "the copy stays current", copyRow, 1, copyRow, true },
        { "the own row stays current", ownRow, 1, ownRow, true },
        { "another look: the last matching row", rowOf(cold), 1, ownRow, true },
        { "no current look, unknown GUID", QModelIndex(), 9, QModelIndex(), false },
    };
    QSignalSpy changed(panel.get(), &LooksViewWidget::changed);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model()->setCurrentLook(c.before);
        // Drops whatever choosing the starting row emitted, so the count below belongs to
        // readParams() alone.
        changed.clear();
        QVXMParams stack(4);
        VXMParams& layer = stack.params[0];
        layer.bGroupLooks = true;
        layer.outLUT = c.guid ? guidFromString(guidText(c.guid).toStdString()) : zeroGuid();
        layer.iOutLUTstrength = 120;
        layer.iOutLUTcontrast = 10;
        layer.iOutLUTsaturation = -30;
        panel->readParams(&stack);
        // Reading a stack is not an edit: a signal here would report the values just read as a
        // change.
        EXPECT_EQ(changed.count(), 0);
        EXPECT_EQ(QModelIndex(model()->currentLook()), c.after);
        // The values are taken over even when no look matches; the controls then show them but are
        // disabled.
        EXPECT_EQ(panel->strength(), 120);
        EXPECT_TRUE(child<QRadioButton>("looksRadioButton")->isChecked());
        for (const char* name : { "lookStrength", "outLUTContrastSlider", "outLUTContrastSpinBox",
                 "outLUTSaturationSlider", "outLUTSaturationSpinBox" })
            EXPECT_EQ(child<QWidget>(name)->isEnabled(), c.enabled) << name;
        EXPECT_EQ(child<SliderWrapper>("outLUTContrastSlider")->value(), 10);
        EXPECT_EQ(child<SpinBoxWrapper>("outLUTSaturationSpinBox")->value(), -30);
        // Both views select the current look alone; with none, no look row
        // is selected or current, so a click on any tile chooses its look.
        const QItemSelectionModel* views[] = { child<DeselectableTreeView>("looksTextView")->selectionModel(),
            child<LooksThumbnailCategoryView>("thumbnailCategoryView")->selectionModel() };
        for (const QItemSelectionModel* selection : views) {
            ASSERT_TRUE(selection);
            QModelIndexList looks;
            // Group rows may be selected too; they have no parent and are left out, so that just
            // look rows are compared.
            for (const QModelIndex& index : selection->selectedIndexes())
                if (index.parent().isValid())
                    looks << index;
            EXPECT_EQ(looks, c.after.isValid() ? QModelIndexList { c.after } : QModelIndexList());
            if (!c.after.isValid()) {
                EXPECT_FALSE(selection->currentIndex().parent().isValid());
            }
        }
    }
}

TEST_P(LooksPanel, ListClicksAndReset)
{
    // The button also stores the choice: 1 stands for the list in the settings.
    panel->findChild<QPushButton*>("listViewButton")->click();
    EXPECT_EQ(QSettings().value("LooksPanelView").toInt(), 1);
    panel->show();
    auto* list = child<DeselectableTreeView>("looksTextView");
    ASSERT_TRUE(list->isVisible());
    // Rows under a collapsed group have an empty visualRect(), so a click could not be aimed at
    // them. The panel has to be shown first for the same reason.
    list->expandAll();
    // An item view gets its mouse events through the viewport, and visualRect() is in the
    // viewport's coordinates.
    auto click = [list](const QModelIndex& index) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    };

    click(rowOf(cold));
    EXPECT_EQ(current(), cold);
    EXPECT_TRUE(child<QToolButton>("resetParamsButton")->isEnabled());
    // A group row is no look: the click moves within the list, but Cold stays the model's current
    // look.
    click(model()->findGroup("Film"));
    EXPECT_EQ(current(), cold);
    // After the click on the group row, the first click takes up Cold again and the second one, on
    // the now current row, clears it. Had the first already cleared it, the second would have
    // brought it back.
    click(rowOf(cold));
    click(rowOf(cold));
    EXPECT_EQ(current(), nullptr);
    EXPECT_FALSE(list->selectionModel()->isSelected(rowOf(cold)));
    QVXMParams stack(4);
    panel->fillParams(&stack);
    EXPECT_FALSE(stack.params[0].boutLUT);
    EXPECT_EQ(stack.params[0].outLUT, zeroGuid());

    // Reset without a current look: defaults, the switch as it was.
    QSignalSpy changed(panel.get(), &LooksViewWidget::changed);
    panel->setStrength(180, false);
    child<QRadioButton>("looksRadioButton")->setChecked(true);
    changed.clear();
    child<QToolButton>("resetParamsButton")->click();
    // The default is read from a fresh stack, so the test holds no number of its own; 180 was set
    // before to make the reset visible.
    EXPECT_EQ(panel->strength(), QVXMParams(4).params[0].iOutLUTstrength);
    EXPECT_TRUE(child<QRadioButton>("looksRadioButton")->isChecked());
    // Reset may emit more than once; what counts is that the last signal carries false.
    ASSERT_GE(changed.count(), 1);
    EXPECT_EQ(changed.last(), QVariantList({ false }));

    // With a current look: it is cleared in the model and both views.
    click(rowOf(silver));
    ASSERT_EQ(current(), silver);
    child<QToolButton>("resetParamsButton")->click();
    EXPECT_EQ(current(), nullptr);
    EXPECT_FALSE(list->selectionModel()->hasSelection());
    EXPECT_FALSE(child<LooksThumbnailCategoryView>("thumbnailCategoryView")->selectionModel()->hasSelection());
}

TEST_P(LooksPanel, BuildsAndSettings)
{
    // SetUp() has chosen the product from the test parameter, so each expectation below is checked
    // once for either build.
    const bool product = Environment::isLumvane();
    EXPECT_EQ(child<QPushButton>("pushButton")->text(), product ? "Color Grading" : "Looks");
    EXPECT_EQ(child<QPushButton>("pushButton")->isEnabled(), !product);
    // The panel is never shown in this test, so isVisible() would be false for all its children;
    // isHidden() tells whether a widget itself was hidden.
    EXPECT_EQ(child<QToolButton>("showButton")->isHidden(), product);
    EXPECT_EQ(child<QPushButton>("buyLooksButton")->isHidden(), !product);
    EXPECT_EQ(panel->sizePolicy().verticalPolicy(), product ? QSizePolicy::Fixed : QSizePolicy::Preferred);
    // The product build shows these six controls and the buy button, the other build hides them.
    for (const char* name : { "outLUTSaturationLabel", "outLUTSaturationSlider", "outLUTSaturationSpinBox",
             "outLUTContrastLabel", "outLUTContrastSlider", "outLUTContrastSpinBox" })
        EXPECT_EQ(child<QWidget>(name)->isHidden(), !product) << name;
    EXPECT_TRUE(child<QWidget>("looksModeFrame")->isHidden());
    // The thumbnail grid at first; the list once chosen, also after a restart.
    EXPECT_TRUE(child<QWidget>("looksTextView")->isHidden());
    EXPECT_FALSE(child<QWidget>("thumbnailCategoryView")->isHidden());
    // The last group by name is open.
    EXPECT_TRUE(mono.isExpanded());
    EXPECT_FALSE(film.isExpanded());

    // Both values are stored before the new panel is made, as it reads them on creation. The view
    // number 3 ends up as the list and is written back as 1; a false ShowLooksPanel is turned to
    // true in the product build and kept in the other.
    QSettings().setValue("ShowLooksPanel", false);
    QSettings().setValue("LooksPanelView", 3);
    makePanel();
    EXPECT_FALSE(child<QWidget>("looksTextView")->isHidden());
    EXPECT_TRUE(child<QWidget>("thumbnailCategoryView")->isHidden());
    EXPECT_EQ(QSettings().value("LooksPanelView").toInt(), 1);
    EXPECT_EQ(QSettings().value("ShowLooksPanel").toBool(), product);
    EXPECT_FALSE(child<QToolButton>("showButton")->isChecked());
    // The same unchecked button leads to different size policies: the product build expands, the
    // other becomes fixed.
    panel->refreshExpandedState();
    EXPECT_EQ(panel->sizePolicy().verticalPolicy(), product ? QSizePolicy::Expanding : QSizePolicy::Fixed);
}

TEST_P(LooksPanel, ControlsEmitAfterTheEventLoop)
{
    QSignalSpy changed(panel.get(), &LooksViewWidget::changed);
    // Unlike the paired controls below, setStrength() emits at once, and passes its second
    // argument on in changed().
    panel->setStrength(40, true);
    EXPECT_EQ(panel->strength(), 40);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.last(), QVariantList({ true }));

    const struct {
        const char* from;
        const char* to;
    } pairs[] = {
        { "outLUTContrastSpinBox", "outLUTContrastSlider" },
        { "outLUTContrastSlider", "outLUTContrastSpinBox" },
        { "outLUTSaturationSpinBox", "outLUTSaturationSlider" },
        { "outLUTSaturationSlider", "outLUTSaturationSpinBox" },
    };
    int value = 10;
    for (const auto& pair : pairs) {
        SCOPED_TRACE(pair.from);
        changed.clear();
        // Emits the control's signal by name, which works alike for sliders and spin boxes and
        // leaves the control's own value alone.
        QMetaObject::invokeMethod(child<QWidget>(pair.from), "valueChanged", Q_ARG(int, value), Q_ARG(bool, true));
        // Nothing may arrive yet: the pairs are joined by queued calls, which wait for the event
        // loop.
        EXPECT_EQ(changed.count(), 0);
        // The second round takes whatever the first one posted and left behind.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        // Reading the property by name avoids a cast to either wrapper class.
        EXPECT_EQ(child<QWidget>(pair.to)->property("value").toInt(), value);
        // Exactly one signal: setting the partner must not come back as a second change.
        ASSERT_EQ(changed.count(), 1);
        EXPECT_EQ(changed.last(), QVariantList({ true }));
        // Each pair gets a new number, 10, 17, 24 and 31, so a value left by the pair before
        // cannot pass for a fresh one.
        value += 7;
    }
}

TEST_P(LooksPanel, ThumbnailsWaitForTheGrid)
{
    // The indicators are cleared first, so finding one lit later means that processing has
    // started.
    warm->setLoadingIndicator(false);
    silver->setLoadingIndicator(false);
    // Two requests while the panel is hidden touch no look; they wait until the grid is shown.
    panel->startThumbnailsProcessing(QStringLiteral("first.jpg"), nullptr);
    panel->startThumbnailsProcessing(QStringLiteral("second.jpg"), nullptr);
    EXPECT_FALSE(warm->loadingIndicator());
    panel->show();
    EXPECT_TRUE(warm->loadingIndicator());
    EXPECT_TRUE(silver->loadingIndicator());
    // Once: a later showing starts nothing.
    warm->setLoadingIndicator(false);
    // Hiding and showing again must find no request left over, or the indicator would light up
    // once more.
    panel->hide();
    panel->show();
    EXPECT_FALSE(warm->loadingIndicator());
    // A visible grid starts at once.
    panel->startThumbnailsProcessing(QStringLiteral("third.jpg"), nullptr);
    EXPECT_TRUE(warm->loadingIndicator());
}

TEST_P(LooksPanel, AWaitingStartIsDroppedWhenItsBridgeGoes)
{
    warm->setLoadingIndicator(false);
    auto* doomed = new QVXMPlatform(nullptr, true);
    panel->startThumbnailsProcessing(QStringLiteral("first.jpg"), doomed);
    // A bridge that died while waiting differs from one that was null from the start: the test
    // above passes null and its looks do start.
    delete doomed;
    panel->show();
    EXPECT_FALSE(warm->loadingIndicator()) << "nothing renders on a deleted bridge";
    // A later request with a live bridge starts as usual.
    QVXMPlatform live(nullptr, true);
    panel->startThumbnailsProcessing(QStringLiteral("second.jpg"), &live);
    EXPECT_TRUE(warm->loadingIndicator());
    // The local bridge is destroyed at the end of this body, before TearDown() destroys the panel,
    // so the grid is hidden while the bridge still exists.
    panel->hide();
}

TEST_P(LooksPanel, FavoritesByStarAndAcrossRestarts)
{
    auto* grid = child<LooksThumbnailCategoryView>("thumbnailCategoryView");
    // Fetches tile and button at each call, because adding or removing favourites changes the
    // rows. A missing tile is reported with EXPECT, as ASSERT cannot be used in a function that
    // returns a value.
    auto star = [grid, this](Look* look) {
        ThumbnailWidget* tile = grid->thumbnailWidget(rowOf(look));
        EXPECT_NE(tile, nullptr);
        return tile ? tile->findChild<QPushButton*>("starButton") : nullptr;
    };
    // Silver is used because Mono is the open group at the start; the tiles of a collapsed group
    // are disabled and would ignore the click.
    star(silver)->click();
    const QModelIndex top = model()->index(0, 0);
    EXPECT_EQ(top.data().toString(), Environment::FavoritesName());
    ASSERT_EQ(model()->rowCount(top), 1);
    Look* copy = lookAt(model()->index(0, 0, top));
    EXPECT_EQ(copy->guid(), silver->guid());
    EXPECT_TRUE(copy->isFavorite());
    EXPECT_TRUE(silver->isFavorite());
    // The entry is keyed by the look's name and holds group and look name joined by "-".
    EXPECT_EQ(QSettings().value("favorite-looks/Silver").toString(), QStringLiteral("Mono-Silver"));

    // The lit star of the copy ends the favourite; the last one takes the
    // group out of both views and frees it.
    QPointer<LookGroup> favorites = top.data(Qt::UserRole + 1).value<LookGroup*>();
    ASSERT_TRUE(favorites);
    favorites->expand(); // a collapsed box disables its tiles
    grid->thumbnailWidget(model()->index(0, 0, model()->index(0, 0)))->findChild<QPushButton*>("starButton")->click();
    EXPECT_FALSE(silver->isFavorite());
    EXPECT_FALSE(model()->findGroup(Environment::FavoritesName()).isValid());
    // Objects given to deleteLater() are freed by a DeferredDelete event; no event loop runs here,
    // so these events are sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(grid->groupWidgetCount(), 2);
    EXPECT_TRUE(favorites.isNull());

    // Names with "-" and "/", and two looks of one display name.
    LookGroup dashed(QStringLiteral("Cross-Process"), nullptr);
    Look* dashedWarm = makeLook("Warm", 4);
    Look* slashed = makeLook("Day/Night", 5);
    Look* teal = makeLook("Teal-Orange", 6);
    dashed.appendLook(dashedWarm);
    dashed.appendLook(slashed);
    dashed.appendLook(teal);
    panel.reset();
    panel = std::make_unique<LooksViewWidget>();
    panel->setOutputLooks({ &mono, &film, &dashed });
    const QList<Look*> chosen = { warm, dashedWarm, slashed, teal, silver };
    // Called by name through the meta-object, whatever the method's access; in the same thread it
    // runs at once.
    for (Look* look : chosen)
        QMetaObject::invokeMethod(panel.get(), "addLookToFavorites", Q_ARG(Look*, look), Q_ARG(bool, true));
    QSettings().sync();
    const QStringList stored = [] {
        QSettings settings;
        settings.beginGroup("favorite-looks");
        // allKeys() also descends into subgroups, so an entry whose key contains "/" is counted as
        // well.
        return settings.allKeys();
    }();
    // Five looks must give five entries, although warm and dashedWarm are both called "Warm" and
    // would share a key made of the name alone.
    EXPECT_EQ(stored.size(), chosen.size());

    // A restart: a new panel over the same settings restores every one
    // and keeps every entry.
    panel.reset();
    // The looks outlive the panel and keep their flags, so these are cleared; after that just the
    // settings can bring the favourites back.
    for (Look* look : chosen)
        look->setFavorite(false);
    panel = std::make_unique<LooksViewWidget>();
    panel->setOutputLooks({ &mono, &film, &dashed });
    for (Look* look : chosen)
        EXPECT_TRUE(look->isFavorite()) << look->name().toStdString();
    EXPECT_EQ(model()->rowCount(model()->findGroup(Environment::FavoritesName())), chosen.size());
    QSettings settings;
    settings.beginGroup("favorite-looks");
    EXPECT_EQ(settings.allKeys().size(), chosen.size());
    // The group dashed is local and ends with this body, before TearDown(), so the panel that
    // points to it has to go now.
    panel.reset();
}

// Runs every LooksPanel test twice, once per product; SetUp() reads the value through GetParam().
INSTANTIATE_TEST_SUITE_P(Builds, LooksPanel, ::testing::Values(PresetTest::kProductBuild, PresetTest::kEngineBrand));

} // namespace
