// The favourites managers over the preset and looks models, and the stored
// form of the favourites.
#include "FavoritesSettings.h"
#include "LooksFavoritesManager.h"
#include "LooksModel.h"
#include "PresetModel.h"
#include "PresetsFavoritesManager.h"

#include "Environment.h"
#include "Look.h"
#include "LookGroup.h"
#include "Preset.h"
#include "PresetGroup.h"
#include "PresetItem.h"
#include "PresetManager.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QAbstractItemModelTester>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

namespace {

using PresetPtr = QSharedPointer<Preset>;

// The name is stored for "en" only; the tests read it back with an empty language. Callers choose
// the uid and keep it unique within their catalogue.
PresetPtr makePreset(const QString& name, int uid)
{
    auto preset = PresetPtr::create();
    preset->setName(name, QStringLiteral("en"));
    preset->setUid(uid);
    return preset;
}

// The guid matters to the favourites tests: a favourite copy is another object with the same guid.
Look* makeLook(const QString& name, const QString& guid)
{
    auto* look = new Look;
    look->setNames({ { "user", name } });
    look->setGuid(guid);
    return look;
}

// A catalogue shown as the presets panel shows it: the model follows the
// manager's groups and removes rows the manager announces are going.
class PresetFavorites : public ::testing::Test {
protected:
    void SetUp() override
    {
        core = new PresetGroup;
        core->setNames({ { "en", "Core" } });
        core->setReadOnly(true);
        portrait = makePreset("Portrait", 1);
        core->appendPreset(portrait);
        core->appendPreset(makePreset("Natural", 2));
        catalogue.appendGroup(core);
        // Attached while the model is still empty, so the first fill is checked too; in Fatal mode
        // a broken model rule aborts the run instead of failing one expectation.
        tester = std::make_unique<QAbstractItemModelTester>(
            &model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.setPresetGroups(catalogue.groups());
        // The only link from catalogue to model. Removals reach the model through it; added groups
        // have to be passed to the model by hand.
        QObject::connect(&catalogue, &PresetManager::presetAboutToBeRemoved, &model, &PresetModel::removePreset);
    }

    // What the presets panel does before the first favourite.
    PresetGroup* createFavoritesGroup()
    {
        auto* favorites = new PresetGroup(Environment::FavoritesName());
        favorites->setReadOnly(true);
        // Both calls are needed: the first gives the catalogue the group, the second makes its
        // row, since no insertion signal is connected.
        catalogue.insertGroup(favorites, 0);
        model.prependPresetGroup(favorites);
        return favorites;
    }

    // Looked up anew on each call, because a plain QModelIndex must not be kept across row changes
    // such as the favourites group going in.
    QModelIndex portraitRow() const { return model.indexFor(portrait); }

    // Members are destroyed in reverse order: the tester before the model it watches, and the
    // model before the catalogue whose groups it shows.
    PresetManager catalogue;
    PresetModel model;
    std::unique_ptr<QAbstractItemModelTester> tester;
    PresetGroup* core = nullptr;
    PresetPtr portrait;
    // Gets neither model nor catalogue here; all it is handed are the indexes passed to its calls.
    PresetsFavoritesManager manager;
};

} // namespace

TEST_F(PresetFavorites, WithoutAFavoritesGroupNothingChanges)
{
    // The manager does not make the missing group itself: it returns an invalid index and leaves
    // the one group row and its two presets as they were.
    EXPECT_FALSE(manager.addToFavorites(portraitRow()).isValid());
    EXPECT_TRUE(manager.getFavoritePresets().isEmpty());
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(core->presets().size(), 2);
}

TEST_F(PresetFavorites, OnlyPresetRowsBecomeFavorites)
{
    PresetGroup* favorites = createFavoritesGroup();
    // An invalid index and top-level rows: neither stands for a preset, so adding must return an
    // invalid index and leave the group empty.
    for (const QModelIndex& index : { QModelIndex(), model.findGroup("Core"), model.index(0, 0) })
        EXPECT_FALSE(manager.addToFavorites(index).isValid());
    EXPECT_TRUE(favorites->presets().isEmpty());
    EXPECT_FALSE(manager.removeFromFavorites(model.findGroup("Core")).isValid());
    EXPECT_FALSE(manager.removeFromFavorites(QModelIndex()).isValid());
}

TEST_F(PresetFavorites, AddedAndRemovedThroughEitherRow)
{
    PresetGroup* favorites = createFavoritesGroup();
    // The second round also shows that the first left nothing behind, since the same preset can be
    // added again.
    for (bool throughCopy : { false, true }) {
        SCOPED_TRACE(throughCopy ? "through the copy" : "through the source");
        const QModelIndex copy = manager.addToFavorites(portraitRow());
        ASSERT_TRUE(copy.isValid());
        EXPECT_EQ(copy.parent(), model.findGroup(Environment::FavoritesName()));
        ASSERT_EQ(favorites->presets().size(), 1);
        const PresetPtr copied = favorites->presets().first();
        // The favourites group holds a read-only copy with its own group pointer, while
        // getFavoritePresets() answers with the source preset, not the copy.
        EXPECT_NE(copied, portrait);
        EXPECT_EQ(copied->name(QString()), QStringLiteral("Portrait"));
        EXPECT_TRUE(copied->isReadOnly());
        EXPECT_EQ(copied->group(), favorites);
        EXPECT_EQ(static_cast<PresetItem*>(copy.internalPointer())->preset(), copied);
        EXPECT_EQ(manager.getFavoritePresets(), QList<PresetPtr>({ portrait }));

        // Either row names the same favourite, and the result is the source's row in both cases,
        // so a caller can move from a vanished copy to its source.
        const QModelIndex source = manager.removeFromFavorites(throughCopy ? copy : portraitRow());
        EXPECT_EQ(source, portraitRow());
        EXPECT_TRUE(favorites->presets().isEmpty());
        EXPECT_EQ(model.rowCount(model.findGroup(Environment::FavoritesName())), 0);
        EXPECT_TRUE(manager.getFavoritePresets().isEmpty());
        // The source row still exists but is no favourite any more, so a second removal returns an
        // invalid index.
        EXPECT_FALSE(manager.removeFromFavorites(portraitRow()).isValid());
    }
}

TEST_F(PresetFavorites, GoneWithTheSourceRow)
{
    createFavoritesGroup();
    ASSERT_TRUE(manager.addToFavorites(portraitRow()).isValid());
    // Goes past the manager on purpose: the source leaves its own group, and the favourite has to
    // disappear without a removeFromFavorites() call.
    core->removePreset(portrait);
    EXPECT_TRUE(manager.getFavoritePresets().isEmpty());
}

namespace {

// The looks counterpart of the preset fixture. There is no catalogue between groups and model, so
// the fixture deletes the groups itself.
class LookFavorites : public ::testing::Test {
protected:
    void SetUp() override
    {
        film = new LookGroup(QStringLiteral("Film"), nullptr);
        warm = makeLook("Warm", "0a");
        film->appendLook(warm);
        film->appendLook(makeLook("Cold", "0b"));
        model.setGroups({ film });
    }
    void TearDown() override
    {
        // The model shows these groups by pointer, so it lets go of them before they are deleted.
        // A test that made no favourites group deletes a null pointer, which does nothing.
        model.clear();
        delete favorites;
        delete film;
    }

    void createFavoritesGroup()
    {
        favorites = new LookGroup(Environment::FavoritesName(), nullptr);
        model.insertGroup(favorites, 0);
    }
    // The search is confined to Film, so the result is the source's row and not that of a copy
    // under the favourites.
    QModelIndex warmRow() const { return model.indexFor(warm, model.findGroup("Film")); }

    LooksModel model;
    LookGroup* film = nullptr;
    LookGroup* favorites = nullptr;
    Look* warm = nullptr;
    LooksFavoritesManager manager;
};

} // namespace

TEST_F(LookFavorites, AddedAndRemovedThroughEitherRow)
{
    EXPECT_FALSE(manager.addToFavorites(warmRow()).isValid()); // no favourites group yet
    createFavoritesGroup();
    EXPECT_FALSE(manager.addToFavorites(model.findGroup("Film")).isValid());

    for (bool throughCopy : { false, true }) {
        SCOPED_TRACE(throughCopy ? "through the copy" : "through the source");
        const QModelIndex copy = manager.addToFavorites(warmRow());
        ASSERT_TRUE(copy.isValid());
        EXPECT_EQ(copy.parent(), model.findGroup(Environment::FavoritesName()));
        ASSERT_EQ(favorites->looks().size(), 1);
        Look* copied = favorites->looks().first();
        EXPECT_NE(copied, warm);
        // The copy is told from its source by address and group only; the guid is the same in
        // both.
        EXPECT_EQ(copied->guid(), warm->guid());
        EXPECT_EQ(copied->group(), favorites);
        EXPECT_EQ(copy.data(Qt::DisplayRole), QVariant("Warm"));
        EXPECT_EQ(manager.getFavoriteLooks(), QList<Look*>({ warm }));

        EXPECT_EQ(manager.removeFromFavorites(throughCopy ? copy : warmRow()), warmRow());
        EXPECT_TRUE(favorites->looks().isEmpty());
        EXPECT_EQ(model.rowCount(model.findGroup(Environment::FavoritesName())), 0);
    }

    // Gone with the source row.
    ASSERT_TRUE(manager.addToFavorites(warmRow()).isValid());
    // Takes the look's row, where PresetGroup::removePreset() takes the preset itself.
    film->removeLook(warmRow());
    EXPECT_TRUE(manager.getFavoriteLooks().isEmpty());
}

TEST(LooksModel, GroupsByNameAndTheirLooks)
{
    // Declared before the model, so the groups outlive it.
    LookGroup b(QStringLiteral("b"), nullptr), upper(QStringLiteral("B"), nullptr), a(QStringLiteral("a"), nullptr);
    Look* look = makeLook("Warm", "01");
    a.appendLook(look);
    LooksModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setGroups({ &b, &upper, &a });
    // The order is case-sensitive by character code: "B" (0x42), "a" (0x61), "b" (0x62). Ignoring
    // case would put "a" first and fail here.
    EXPECT_EQ(model.groups(), QList<LookGroup*>({ &upper, &a, &b }));
    EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("B"));
    const QModelIndex aRow = model.findGroup("a");
    EXPECT_EQ(aRow.row(), 1);
    // The role after Qt::UserRole carries the object pointer for groups and looks alike;
    // ThumbnailCategoryView reads its group objects through the same role.
    EXPECT_EQ(aRow.data(Qt::UserRole + 1).value<LookGroup*>(), &a);
    const QModelIndex lookRow = model.indexFor(look, aRow);
    EXPECT_EQ(lookRow.data(Qt::UserRole + 1).value<Look*>(), look);
    EXPECT_EQ(lookRow.data(Qt::ToolTipRole), QVariant("Warm"));
    EXPECT_EQ(lookRow.data(Qt::UserRole), QVariant("Warm"));
    // The look exists, but under "a"; indexFor() searches just the parent it is given.
    EXPECT_FALSE(model.indexFor(look, model.findGroup("b")).isValid());

    // Appended to the group after setGroups(), yet the model gains the row, so it follows its
    // groups' changes.
    b.appendLook(makeLook("Cold", "02"));
    EXPECT_EQ(model.rowCount(model.findGroup("b")), 1);

    // A removed group is no longer followed.
    model.removeGroup(&b);
    // Three groups less one leaves two rows, and the late look must not bring "b" back.
    b.appendLook(makeLook("Unseen", "03"));
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_FALSE(model.findGroup("b").isValid());
}

namespace {

// Works on an INI file in a temporary directory, so the user's own settings are neither read nor
// changed.
class StoredFavorites : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        settings = std::make_unique<QSettings>(dir.filePath("favorites.ini"), QSettings::IniFormat);
    }

    PresetGroup* addGroup(const QString& name, const QStringList& presets)
    {
        auto* group = new PresetGroup(name);
        // Each group starts a new hundred, counted before it is appended: the first gets uids 1, 2
        // and so on, the second 101, 102. They stay unique up to 100 presets per group.
        int uid = catalogue.groups().size() * 100;
        for (const QString& preset : presets)
            group->appendPreset(makePreset(preset, ++uid));
        catalogue.appendGroup(group);
        return group;
    }

    // Declared first so that it is destroyed after the settings, which may still write their file
    // when they go.
    QTemporaryDir dir;
    std::unique_ptr<QSettings> settings;
    PresetManager catalogue;
};

} // namespace

TEST_F(StoredFavorites, PresetsWrittenWithTheUnitSeparator)
{
    PresetGroup* core = addGroup("Core", { "Portrait", "Natural" });
    // An entry from an earlier save; saving has to replace the whole section, so this key must be
    // gone afterwards.
    settings->setValue("favorite-presets/Stale", "Old-Entry");
    FavoritesSettings::savePresets(*settings, { core->presets().at(0) });

    settings->beginGroup("favorite-presets");
    EXPECT_EQ(settings->allKeys(), QStringList({ "Portrait" }));
    EXPECT_EQ(settings->value("Portrait").toString(), QStringLiteral("Core") + QChar(0x1F) + "Portrait");
    // Left open, the group would be put in front of every key loadPresets() reads.
    settings->endGroup();

    EXPECT_EQ(FavoritesSettings::loadPresets(*settings, catalogue), QList<PresetPtr>({ core->presets().at(0) }));
}

TEST_F(StoredFavorites, OlderValuesWithDashes)
{
    PresetGroup* my = addGroup("My", { "Group-Portrait" });
    PresetGroup* myGroup = addGroup("My-Group", { "Portrait" });
    // Splits two ways: "My" with "Group-Portrait", or "My-Group" with "Portrait". Both exist at
    // first and the former wins; once that preset is taken out, the latter is found.
    const QString old = QStringLiteral("My-Group-Portrait");
    EXPECT_EQ(FavoritesSettings::presetForValue(old, catalogue), my->presets().first());
    my->takePreset(my->presets().first());
    EXPECT_EQ(FavoritesSettings::presetForValue(old, catalogue), myGroup->presets().first());

    const QString sep(QChar(0x1F));
    EXPECT_EQ(FavoritesSettings::presetForValue("My-Group" + sep + "Portrait", catalogue), myGroup->presets().first());
    EXPECT_TRUE(FavoritesSettings::presetForValue("Nothing-Here", catalogue).isNull());
    // A value with the separator has one reading only. Its preset was taken out above, and the
    // search does not fall back to "My-Group" with "Portrait", as it does for dashes.
    EXPECT_TRUE(FavoritesSettings::presetForValue("My" + sep + "Group-Portrait", catalogue).isNull());

    settings->setValue("favorite-presets/Portrait", old);
    settings->setValue("favorite-presets/Missing", "Core" + sep + "Missing");
    // The entry whose preset cannot be found is skipped, without a null in the list.
    EXPECT_EQ(FavoritesSettings::loadPresets(*settings, catalogue), QList<PresetPtr>({ myGroup->presets().first() }));
}

TEST_F(StoredFavorites, NamesWithSlashesComeBack)
{
    // QSettings treats "/" in a key as a group separator, so this name tests that the key is
    // stored in a form that can be found again.
    PresetGroup* core = addGroup("Core", { "Black/White" });
    FavoritesSettings::savePresets(*settings, core->presets());
    settings->sync();
    QSettings reread(dir.filePath("favorites.ini"), QSettings::IniFormat);
    EXPECT_EQ(FavoritesSettings::loadPresets(reread, catalogue), core->presets());
}

// Two favourites of one preset name: the first keyed by the name, the
// second by its whole value; both come back from the file.
TEST_F(StoredFavorites, TwoFavoritesOfOneNameBothComeBack)
{
    PresetGroup* core = addGroup("Core", { "Portrait" });
    PresetGroup* mine = addGroup("Mine", { "Portrait" });
    const QList<PresetPtr> both { core->presets().first(), mine->presets().first() };
    FavoritesSettings::savePresets(*settings, both);
    settings->sync();

    const QString sep(QChar(0x1F));
    settings->beginGroup("favorite-presets");
    EXPECT_EQ(settings->value("Portrait").toString(), "Core" + sep + "Portrait");
    EXPECT_EQ(settings->allKeys().size(), 2);
    settings->endGroup();
    QSettings reread(dir.filePath("favorites.ini"), QSettings::IniFormat);
    QList<PresetPtr> loaded = FavoritesSettings::loadPresets(reread, catalogue);
    // Entries come back by key, not in the order saved, so they are sorted by their place in the
    // saved list before comparing. A preset not in that list gets -1, sorts first and fails the
    // comparison.
    std::sort(loaded.begin(), loaded.end(), [&](const PresetPtr& a, const PresetPtr& b) { return both.indexOf(a) < both.indexOf(b); });
    EXPECT_EQ(loaded, both);
}

TEST_F(StoredFavorites, Looks)
{
    LookGroup film(QStringLiteral("Film"), nullptr);
    LookGroup dashed(QStringLiteral("Cross-Process"), nullptr);
    Look* warm = makeLook("Warm", "01");
    Look* secondWarm = makeLook("Warm", "02");
    film.appendLook(warm);
    film.appendLook(secondWarm);
    Look* dashedLook = makeLook("Warm", "03");
    dashed.appendLook(dashedLook);
    LooksModel model;
    model.setGroups({ &film, &dashed });

    // Looks are stored as group, dash and name, without the guid. Saving the first "Warm"
    // therefore writes a value that fits both looks of that name in Film.
    FavoritesSettings::saveLooks(*settings, { warm });
    EXPECT_EQ(settings->value("favorite-looks/Warm").toString(), QStringLiteral("Film-Warm"));
    // Of two looks of that name, the last.
    EXPECT_EQ(FavoritesSettings::loadLooks(*settings, model), QList<Look*>({ secondWarm }));

    // Dashes in group or look names, "/" in a look name and two looks of
    // one display name all come back.
    Look* dashedName = makeLook("Teal-Orange", "04");
    Look* slashed = makeLook("Day/Night", "05");
    film.appendLook(dashedName);
    film.appendLook(slashed);
    // The first look takes the key "Warm"; the second of that name finds it in use and is keyed by
    // its whole value, "Film-Warm".
    FavoritesSettings::saveLooks(*settings, { dashedLook, secondWarm, dashedName, slashed });
    EXPECT_EQ(settings->value("favorite-looks/Warm").toString(), QStringLiteral("Cross-Process-Warm"));
    EXPECT_EQ(settings->value("favorite-looks/Film-Warm").toString(), QStringLiteral("Film-Warm"));
    QList<Look*> loaded = FavoritesSettings::loadLooks(*settings, model);
    const QList<Look*> all = { dashedLook, secondWarm, dashedName, slashed };
    std::sort(loaded.begin(), loaded.end(), [&](Look* a, Look* b) { return all.indexOf(a) < all.indexOf(b); });
    EXPECT_EQ(loaded, all);
    // The dash after "Film" ends the group name and the later one belongs to the look. A known
    // group without that look, and a value with no dash at all, both give null.
    EXPECT_EQ(FavoritesSettings::lookForValue("Film-Teal-Orange", model), dashedName);
    EXPECT_EQ(FavoritesSettings::lookForValue("Film-Missing", model), nullptr);
    EXPECT_EQ(FavoritesSettings::lookForValue("Film", model), nullptr);
    model.clear();
}
