/*
 * Tests PresetManager as the owner of an ordered list of groups: lookups across groups, the choice
 * of the scene group, signals passed on, sorted insertion and removal. The fixture prepares
 * settings and product before each test and offers helpers that build presets and groups. Groups
 * are created with new and handed to a manager, which deletes them when they are replaced or
 * removed. Guarded pointers show when that happens, and spies and slots show what listeners see at
 * that moment.
 */
#include "PresetManager.h"

#include "Environment.h"
#include "Preset.h"
#include "PresetDirectorySaver.h"
#include "PresetGroup.h"
#include "PresetTestSupport.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace PresetTest;

namespace {

using PresetPtr = QSharedPointer<Preset>;

class PresetCatalogue : public ::testing::Test {
protected:
    // Runs before each test body, so settings and product are in place before a PresetManager is
    // constructed.
    void SetUp() override
    {
        useTestSettings();
        useProduct(kProductBuild);
    }

    // Without a name the preset is called after its uid, so preset 5 can be looked up as "Preset
    // 5". Version 6 is what the scene group test treats as current; it lowers one preset to 5 to
    // see the difference.
    static PresetPtr preset(int uid, const QString& name = QString(), int version = 6)
    {
        auto p = PresetPtr::create();
        p->setUid(uid);
        p->setName(name.isNull() ? QStringLiteral("Preset %1").arg(uid) : name, QStringLiteral("en"));
        p->setVersion(version);
        return p;
    }

    // The group has no parent, so whoever calls this must pass it to a manager or delete it.
    static PresetGroup* group(const QString& name, const QList<int>& uids = {})
    {
        auto* g = new PresetGroup(name);
        for (int uid : uids)
            g->appendPreset(preset(uid));
        return g;
    }

    // Label 3 leads to uid 1 and differs from it, so a test can tell a mapped lookup from a direct
    // one. Labels outside the map lead to the default uid 60.
    static PresetGroup* sceneGroup(const QString& name, const QString& uuid = QStringLiteral("20211221"))
    {
        PresetGroup* g = group(name, { 60, 1 });
        g->setUuid(uuid);
        g->setDefaultUid(60);
        g->setLabelsToUid({ { 3, 1 }, { 1, 1 }, { 60, 60 } });
        return g;
    }

    // The groups compared this way got their name from the constructor, which holds for any
    // language, so none needs to be given.
    static QStringList names(const QList<PresetGroup*>& groups)
    {
        QStringList result;
        for (const PresetGroup* g : groups)
            result << g->name(QString());
        return result;
    }
};

} // namespace

TEST_F(PresetCatalogue, Lookups)
{
    PresetManager manager;
    PresetGroup* german = new PresetGroup();
    german->setNames({ { "en", "English name" }, { "de", "Deutscher Name" } });
    PresetGroup* typed = group("Typed", { 4, 5 });
    // The constructor's name stays in force, so the group is still found as "Typed" and not by
    // this translation.
    typed->setName(QStringLiteral("Other English"), QStringLiteral("en"));
    PresetGroup* scenes = sceneGroup("Scenes");
    manager.setPresetGroups({ group("First", { 10, 11 }), german, typed, scenes });

    const QString language = Environment::languageIsoCode();
    EXPECT_EQ(manager.group("First")->presets().size(), 2);
    EXPECT_EQ(manager.findGroup("Typed"), typed);
    EXPECT_EQ(manager.findGroup("Other English"), nullptr);
    // The name that counts depends on the language the tests run under. Any language but German
    // falls back to the English entry.
    EXPECT_EQ(manager.group(language == "de" ? "Deutscher Name" : "English name"), german);
    EXPECT_EQ(manager.groupByUuid("20211221"), scenes);
    // A leading part of a uuid is no match; it is compared as a whole.
    EXPECT_EQ(manager.groupByUuid("2021122"), nullptr);

    EXPECT_EQ(manager.preset("Preset 5")->uid(), 5);
    EXPECT_EQ(manager.presetInGroup("Typed", "Preset 4")->uid(), 4);
    // presetInGroup does not look beyond the named group, although the same name is found when
    // searching across all groups.
    EXPECT_TRUE(manager.presetInGroup("First", "Preset 4").isNull());
    EXPECT_TRUE(manager.presetInGroup("Nothing", "Preset 4").isNull());
    EXPECT_EQ(manager.theVeryFirstPreset()->uid(), 10);

    PresetPtr target = manager.preset("Preset 1");
    // Gives the target values that set it apart from the other presets, which keep their defaults,
    // so a match can be no other preset.
    target->params(0)->bGroupTone = true;
    target->params(0)->fContrast = 0.77f;
    QVXMParams stack(target->paramsStack());
    EXPECT_EQ(manager.findMatchingToParams(&stack), target);
    // A difference of 0.01 in one value is enough to lose the match. A null pointer is accepted
    // and matches nothing.
    stack.params[0].fContrast = 0.78f;
    EXPECT_TRUE(manager.findMatchingToParams(&stack).isNull());
    EXPECT_TRUE(manager.findMatchingToParams(nullptr).isNull());
}

TEST_F(PresetCatalogue, IntelligentAutoFallback)
{
    PresetManager manager;
    PresetGroup* a = group("A");
    a->appendPreset(preset(1, "Balanced"));
    PresetGroup* b = group("B");
    b->appendPreset(preset(2, "Kestra Classic"));
    manager.setPresetGroups({ a, b });
    // Group A has neither the name nor the fallback preset, and the search must go on to group B.
    EXPECT_EQ(manager.preset("Intelligent Auto")->uid(), 2);
    EXPECT_TRUE(manager.preset("intelligent auto").isNull());
    EXPECT_EQ(manager.presetInGroup("B", "Intelligent Auto")->uid(), 2);
}

TEST_F(PresetCatalogue, DefaultPresetForProduct)
{
    PresetManager manager;
    // Without groups there is nothing to fall back to, and the result is null.
    EXPECT_TRUE(manager.defaultPresetForProduct("Vexmoor Summit v3").isNull());

    // The wanted preset stands second in the second group, so uid 2 cannot come from simply taking
    // the first preset.
    PresetGroup* basis = group("Vexmoor Basis");
    basis->appendPreset(preset(1, "Other"));
    basis->appendPreset(preset(2, "Kestra '21"));
    manager.setPresetGroups({ group("First", { 9 }), basis });
    for (const char* id : { "Vexmoor Summit v3", "Vexmoor Benchline v3", "Vexmoor Deskline v3" })
        EXPECT_EQ(manager.defaultPresetForProduct(id)->uid(), 2) << id;
    // Identifiers must match in full; the one without its version suffix counts as unknown.
    // Unknown and null identifiers get the very first preset, uid 9. The cast gives nullptr the
    // type of the other entries, without which the list has no common type.
    for (const char* id : { "Lumvane Photo", "Vexmoor Summit", static_cast<const char*>(nullptr) })
        EXPECT_EQ(manager.defaultPresetForProduct(id)->uid(), 9) << (id ? id : "null");

    // A name stored under "user" replaces the one from the constructor. The group is found by
    // name, so after this the product gets the first preset like any other.
    basis->setName(QStringLiteral("Renamed"), QStringLiteral("user"));
    EXPECT_EQ(manager.defaultPresetForProduct("Vexmoor Summit v3")->uid(), 9);
}

TEST_F(PresetCatalogue, PresetForCategory)
{
    PresetManager manager;
    PresetGroup* scenes = sceneGroup("Scenes");
    manager.setPresetGroups({ group("First", { 9 }), scenes });
    EXPECT_EQ(manager.presetForCategory(3)->uid(), 9); // no scene group yet

    manager.setCategoryPresetGroup(scenes);
    // Label 3 maps to uid 1, whereas 42 has no entry and goes to the default uid. With the default
    // set to -1 the last resort is the manager's own default preset.
    EXPECT_EQ(manager.presetForCategory(3)->uid(), 1);
    EXPECT_EQ(manager.presetForCategory(42)->uid(), 60); // default uid
    scenes->setDefaultUid(-1);
    EXPECT_EQ(manager.presetForCategory(42)->uid(), 9);
}

TEST_F(PresetCatalogue, SceneGroupChoiceIsRemembered)
{
    PresetManager manager;
    PresetGroup* scenes = sceneGroup("Scenes");
    PresetGroup* old = sceneGroup("Old scenes");
    // One preset of an older version is enough for the group to switch skin tone detection off.
    old->presets().at(0)->setVersion(5);
    manager.setPresetGroups({ scenes, old });
    QSignalSpy changed(&manager, &PresetManager::categoryPresetGroupChanged);

    manager.setCategoryPresetGroup(scenes);
    EXPECT_EQ(manager.categoryPresetGroup(), scenes);
    // The choice is written to the settings at once, by name and by uuid.
    EXPECT_EQ(QSettings().value("lastSdGroupName").toString(), "Scenes");
    EXPECT_EQ(QSettings().value("lastSdModelUid").toString(), "20211221");
    EXPECT_TRUE(Environment::needSkintoneDetection());

    manager.setCategoryPresetGroup(old);
    EXPECT_FALSE(Environment::needSkintoneDetection());

    // Clearing the choice leaves the remembered name as it was, so the settings still name the
    // last real group. The signal is sent all the same, with a null group.
    manager.setCategoryPresetGroup(nullptr);
    EXPECT_EQ(QSettings().value("lastSdGroupName").toString(), "Old scenes");
    EXPECT_FALSE(Environment::needSkintoneDetection());
    ASSERT_EQ(changed.count(), 3);
    EXPECT_EQ(changed.at(2).at(0).value<PresetGroup*>(), nullptr);
}

TEST_F(PresetCatalogue, ReplacingGroupsDeletesTheOldOnes)
{
    PresetManager manager;
    // These pointers turn null when the group is deleted, which is how the test sees the end of
    // objects it does not own.
    QPointer<PresetGroup> scenes = sceneGroup("Scenes");
    QPointer<PresetGroup> plain = group("Plain", { 1 });
    QPointer<PresetGroup> unknownModel = sceneGroup("Unknown", "abc");
    manager.setPresetGroups({ scenes, plain, unknownModel });
    // Putting groups into the manager sets their flags. A group with a scene uuid cannot be
    // appended to, and that includes one whose uuid is not a known model.
    EXPECT_TRUE(scenes->isCategoryGroup());
    EXPECT_FALSE(scenes->isAppendable());
    EXPECT_FALSE(plain->isCategoryGroup());
    EXPECT_TRUE(plain->isAppendable());
    EXPECT_FALSE(unknownModel->isAppendable());
    manager.setCategoryPresetGroup(scenes);

    // Listeners see the old groups alive, and no scene group that is about
    // to go.
    bool oldAliveDuringSignal = false;
    // Starts out as the old group, so the null expected later proves that the slot ran and that
    // the choice had been cleared by then.
    PresetGroup* sceneGroupDuringSignal = scenes;
    QObject::connect(&manager, &PresetManager::presetGroupsChanged, [&] {
        oldAliveDuringSignal = !scenes.isNull() && !plain.isNull();
        sceneGroupDuringSignal = manager.categoryPresetGroup();
    });
    QSignalSpy replaced(&manager, &PresetManager::presetGroupsChanged);
    PresetGroup* fresh = sceneGroup("Scenes");
    manager.setPresetGroups({ fresh });
    EXPECT_TRUE(oldAliveDuringSignal);
    EXPECT_EQ(sceneGroupDuringSignal, nullptr);
    EXPECT_TRUE(scenes.isNull());
    EXPECT_TRUE(plain.isNull());
    EXPECT_TRUE(unknownModel.isNull());
    EXPECT_EQ(replaced.count(), 1);
    EXPECT_EQ(manager.categoryPresetGroup(), nullptr);
    // A new group with the same name is not chosen automatically. The result is its first preset,
    // uid 60, and not uid 1, which label 3 would give.
    EXPECT_EQ(manager.presetForCategory(3), fresh->presets().value(0)); // the product default

    // The transformation sees the incoming list.
    manager.setPresetGroupTransformation([](const QList<PresetGroup*>& groups) {
        QList<PresetGroup*> reversed(groups.rbegin(), groups.rend());
        return reversed;
    });
    manager.setPresetGroups({ group("One"), group("Two") });
    EXPECT_EQ(names(manager.groups()), QStringList({ "Two", "One" }));
}

TEST_F(PresetCatalogue, GroupSignalsArePassedOn)
{
    PresetManager manager;
    PresetGroup* a = group("A", { 1 });
    manager.setPresetGroups({ a });
    PresetGroup* b = group("B");
    // One group arrives by setPresetGroups and the other by appendGroup, so both ways of
    // connecting a group's signals are covered.
    manager.appendGroup(b);

    QSignalSpy added(&manager, &PresetManager::presetAdded);
    QSignalSpy changed(&manager, &PresetManager::presetChanged);
    QSignalSpy before(&manager, &PresetManager::presetAboutToBeRemoved);
    QSignalSpy removed(&manager, &PresetManager::presetRemoved);
    // One action for each signal: an append in b, then a change and a removal in a. The removal
    // must pass on both its signals.
    b->appendPreset(preset(2));
    emit a->presets().at(0)->changed();
    a->removePresetAt(0);
    EXPECT_EQ(added.count(), 1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(before.count(), 1);
    EXPECT_EQ(removed.count(), 1);
}

TEST_F(PresetCatalogue, SortedAddGroupPositions)
{
    struct Case {
        const char* name;
        bool readOnly;
        int position;
    };
    // The list before the insert is favourites 0, scenes 1, built-in 2, B 3, D 4. Writable groups
    // are sorted by name behind the read-only ones: A goes to 3, C to 4, and a second B behind the
    // first. A read-only group goes to 3, after the other read-only ones, whatever its name.
    // Capitals sort before small letters, so the last case ends up at 5.
    const Case cases[] = {
        { "C", false, 4 },
        { "A", false, 3 },
        { "B", false, 4 },
        { "Z read-only", true, 3 },
        { "a small letter", false, 5 },
    };
    // Each case gets a new manager, because an inserted group would shift the positions of the
    // next one.
    for (const Case& c : cases) {
        PresetManager manager;
        PresetGroup* favourites = group(Environment::FavoritesName());
        PresetGroup* scenes = sceneGroup("Scenes");
        PresetGroup* builtIn = group("Built-in");
        builtIn->setReadOnly(true);
        manager.setPresetGroups({ favourites, scenes, builtIn, group("B"), group("D") });
        manager.setCategoryPresetGroup(scenes);
        QSignalSpy added(&manager, &PresetManager::presetGroupAdded);

        PresetGroup* g = group(c.name);
        // Must be set before the insert, since the position depends on it.
        g->setReadOnly(c.readOnly);
        manager.sortedAddGroup(g);
        EXPECT_EQ(manager.groups().indexOf(g), c.position) << c.name;
        ASSERT_EQ(added.count(), 1);
        // The second argument of the signal is the index at which the group was placed.
        EXPECT_EQ(added.at(0).at(1).toInt(), c.position);
    }

    // The favourites keep the first place even when nothing else is there to sort against.
    PresetManager onlyFavourites;
    onlyFavourites.setPresetGroups({ group(Environment::FavoritesName()) });
    PresetGroup* late = group("A");
    onlyFavourites.sortedAddGroup(late);
    EXPECT_EQ(onlyFavourites.groups().indexOf(late), 1);

    PresetManager empty;
    PresetGroup* first = group("First");
    empty.sortedAddGroup(first);
    EXPECT_EQ(empty.groups(), QList<PresetGroup*>({ first }));
}

TEST_F(PresetCatalogue, InsertAndRemove)
{
    PresetManager manager;
    manager.setPresetGroups({ group("A"), group("B") });
    PresetGroup* scenes = sceneGroup("Scenes");
    // Indexes out of range are moved to the nearest end: 99 becomes 2 in a list of two, and -4
    // becomes 0.
    manager.insertGroup(scenes, 99);
    EXPECT_EQ(manager.groups().indexOf(scenes), 2);
    EXPECT_TRUE(scenes->isCategoryGroup());
    manager.insertGroup(group("Front"), -4);
    EXPECT_EQ(names(manager.groups()), QStringList({ "Front", "A", "B", "Scenes" }));

    manager.setCategoryPresetGroup(scenes);
    QSignalSpy aboutToGo(&manager, &PresetManager::presetGroupAboutToBeRemoved);
    QPointer<PresetGroup> watched = scenes;
    // Removing the chosen scene group deletes it and clears the choice, so the manager keeps no
    // pointer to a deleted group.
    manager.removeGroup(scenes);
    EXPECT_TRUE(watched.isNull());
    EXPECT_EQ(aboutToGo.count(), 1);
    EXPECT_EQ(manager.categoryPresetGroup(), nullptr);

    // Lives on the stack, so it must not be deleted. A group that is not in the list is left
    // alone, with no signal and no change to the three remaining groups.
    PresetGroup outside(QStringLiteral("Outside"));
    manager.removeGroup(&outside);
    EXPECT_EQ(aboutToGo.count(), 1);
    EXPECT_EQ(manager.groups().size(), 3);
}

TEST_F(PresetCatalogue, RemoveGroupDeletesItsFile)
{
    // The directory has to be there before the saver writes into it.
    QDir().mkpath(Environment::presetsLocation());
    PresetManager manager;
    PresetGroup* mine = group("Mine", { 1 });
    manager.setPresetGroups({ mine });
    // Saving also records the path in the group, and the next line reads it from there.
    ASSERT_TRUE(PresetDirectorySaver({ mine }).save(QString()));
    const QString file = mine->fileName();
    ASSERT_TRUE(QFileInfo::exists(file));
    // After the rename the name no longer leads to the file, so removal has to use the recorded
    // path.
    mine->setName(QStringLiteral("Renamed"), QStringLiteral("user"));
    manager.removeGroup(mine);
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(PresetCatalogue, GeneratePresetUid)
{
    PresetManager manager;
    // The next uid is one above the highest in use, and 1 when there are no presets.
    EXPECT_EQ(manager.generatePresetUid(), 1);
    manager.setPresetGroups({ group("Empty"), group("Also empty") });
    EXPECT_EQ(manager.generatePresetUid(), 1);
    // One above -8 would be -7, but generated uids start at 1.
    manager.setPresetGroups({ group("Negative", { -8 }) });
    EXPECT_EQ(manager.generatePresetUid(), 1);
    // The highest uid counts across the groups, not that of the last one: 3, 60 and 7 give 61.
    manager.setPresetGroups({ group("A", { 3, 60 }), group("B", { 7 }) });
    EXPECT_EQ(manager.generatePresetUid(), 61);
    // Adding one here would overflow, so the result stays at the largest int.
    manager.setPresetGroups({ group("Top", { std::numeric_limits<int>::max() }) });
    EXPECT_EQ(manager.generatePresetUid(), std::numeric_limits<int>::max());
}

TEST_F(PresetCatalogue, UserCategoryGroup)
{
    PresetManager manager;
    PresetGroup* builtIn = sceneGroup("Built-in scenes");
    // A read-only scene group does not count as the user's own, and neither does a plain group.
    // The writable one appended below does.
    builtIn->setReadOnly(true);
    manager.setPresetGroups({ builtIn, group("Plain") });
    EXPECT_FALSE(manager.hasUserCategoryGroup());
    manager.appendGroup(sceneGroup("My scenes"));
    EXPECT_TRUE(manager.hasUserCategoryGroup());
}
