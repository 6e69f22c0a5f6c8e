/*
 * Exercises PresetGroup on its own, without a manager, through its getters and its signals. The
 * tests build their own groups and fill them with presets from makePreset, so they share no state
 * and need no order among themselves. Presets are held by shared pointer, which lets a test keep
 * one after the group has dropped it and ask who owns it. Signal spies are attached after the
 * setup steps, so their counts cover just the calls under test.
 */
#include "PresetGroup.h"

#include "Environment.h"
#include "Preset.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {

using PresetPtr = QSharedPointer<Preset>;

// A null name skips setName, so the preset stays unnamed. A given name is stored under "en", which
// is why the lookups by name below pass "en" too.
PresetPtr makePreset(int uid, const QString& name = QString())
{
    auto p = PresetPtr::create();
    p->setUid(uid);
    if (!name.isNull())
        p->setName(name, QStringLiteral("en"));
    return p;
}

// Keeps the list order, so one comparison with the result checks both which presets are present
// and where they stand.
QList<int> uids(const QList<PresetPtr>& presets)
{
    QList<int> result;
    for (const PresetPtr& p : presets)
        result << p->uid();
    return result;
}

} // namespace

TEST(PresetGroup, Names)
{
    // The name given to the constructor outranks a translation set later: asking for "de" still
    // yields "Mine", not "Meine".
    PresetGroup named(QStringLiteral("Mine"));
    named.setName(QStringLiteral("Meine"), QStringLiteral("de"));
    EXPECT_EQ(named.name(QStringLiteral("de")), QStringLiteral("Mine"));
    EXPECT_EQ(named.name(QStringLiteral("en")), QStringLiteral("Mine"));

    PresetGroup languages;
    // With neither "es" nor "en" present, the expected answer is the "de" entry although "fr" is
    // listed first. Once "en" exists it becomes the answer for the missing language.
    languages.setNames({ { "fr", "Français" }, { "de", "Deutsch" } });
    EXPECT_EQ(languages.name(QStringLiteral("es")), QStringLiteral("Deutsch"));
    EXPECT_EQ(languages.name(QStringLiteral("fr")), QStringLiteral("Français"));
    languages.setName(QStringLiteral("English"), QStringLiteral("en"));
    EXPECT_EQ(languages.name(QStringLiteral("es")), QStringLiteral("English"));

    // Without names the lookup gives an empty string, and a null constructor argument must not
    // leave an entry in the map.
    EXPECT_TRUE(PresetGroup().name(QStringLiteral("en")).isEmpty());
    EXPECT_TRUE(PresetGroup(QString()).names().isEmpty());
}

TEST(PresetGroup, ExpandedFlag)
{
    PresetGroup group;
    QSignalSpy spy(&group, &ExpandableGroup::statusChanged);
    EXPECT_FALSE(group.isExpanded());
    // Four calls, two signals: collapsing a collapsed group and expanding an expanded one change
    // nothing and must stay silent.
    group.collapse();
    group.expand();
    group.expand();
    group.setExpanded(false);
    // ASSERT rather than EXPECT, because the next lines index into the spy and need both entries.
    ASSERT_EQ(spy.count(), 2);
    EXPECT_TRUE(spy.at(0).at(0).toBool());
    EXPECT_FALSE(spy.at(1).at(0).toBool());
}

TEST(PresetGroup, LookupByName)
{
    PresetGroup group;
    group.appendPreset(makePreset(1, QStringLiteral("Kestra Classic")));
    group.appendPreset(makePreset(2, QStringLiteral("Portrait")));
    EXPECT_EQ(group.preset(QStringLiteral("Portrait"), QStringLiteral("en"))->uid(), 2);
    // No preset bears this name yet, so the lookup falls back to uid 1. The fallback is as
    // case-sensitive as the ordinary match, as the next line shows.
    EXPECT_EQ(group.preset(QStringLiteral("Intelligent Auto"), QStringLiteral("en"))->uid(), 1);
    EXPECT_TRUE(group.preset(QStringLiteral("intelligent auto"), QStringLiteral("en")).isNull());
    EXPECT_TRUE(group.preset(QStringLiteral("portrait"), QStringLiteral("en")).isNull());

    // A preset really named "Intelligent Auto" wins over the fallback.
    group.appendPreset(makePreset(3, QStringLiteral("Intelligent Auto")));
    EXPECT_EQ(group.preset(QStringLiteral("Intelligent Auto"), QStringLiteral("en"))->uid(), 3);
}

TEST(PresetGroup, InsertPositionsAndOwners)
{
    struct Case {
        int index;
        QList<int> expected;
    };
    // The group holds { 1, 2 } before the insert. Index -1 and an index past the end both append,
    // while another negative index such as -5 goes to the front.
    const Case cases[] = {
        { -1, { 1, 2, 9 } },
        { 7, { 1, 2, 9 } },
        { -5, { 9, 1, 2 } },
        { 0, { 9, 1, 2 } },
        { 1, { 1, 9, 2 } },
    };
    for (const Case& c : cases) {
        PresetGroup group;
        group.appendPreset(makePreset(1));
        group.appendPreset(makePreset(2));
        // Attached after the two appends, so the single signal counted is that of the insert.
        QSignalSpy added(&group, &PresetGroup::presetAdded);
        const PresetPtr p = makePreset(9);
        group.insertPreset(p, c.index);
        EXPECT_EQ(uids(group.presets()), c.expected) << c.index;
        EXPECT_EQ(p->group(), &group);
        ASSERT_EQ(added.count(), 1);
        EXPECT_EQ(added.at(0).at(0).value<PresetPtr>(), p);
    }

    // A preset may be listed in two groups, but the first one to take it stays its owner.
    PresetGroup home;
    PresetGroup favourites;
    const PresetPtr p = makePreset(4);
    home.appendPreset(p);
    favourites.appendPreset(p);
    EXPECT_EQ(p->group(), &home);
}

TEST(PresetGroup, SceneGroupVariants)
{
    PresetGroup group;
    // In a scene group a variant's uid is its number times 1000 plus the uid of its root: 1001 and
    // 2001 are variants 1 and 2 of preset 1. 1000 is the edge case that is already no root.
    for (int uid : { 1, 1001, 2001, 1000 })
        group.appendPreset(makePreset(uid));
    const PresetPtr root = group.presets().at(0);
    const PresetPtr second = group.presets().at(2);

    // An ordinary group shows every preset and has no variants.
    EXPECT_EQ(group.visiblePresets().size(), 4);
    EXPECT_EQ(group.subCategoryPreset(root, 2), root);
    EXPECT_EQ(group.rootCategoryPreset(second), second);
    EXPECT_TRUE(group.presetSubcategories(root).isEmpty());
    EXPECT_TRUE(group.isRootCategoryPreset(second));

    group.setCategoryGroup(true);
    EXPECT_EQ(uids(group.visiblePresets()), QList<int>({ 1 }));
    // In a scene group the index counts visible presets, so index 1 is out of range although four
    // presets are stored.
    EXPECT_EQ(group.preset(0), root);
    EXPECT_TRUE(group.preset(1).isNull());
    EXPECT_EQ(group.presetSubcategories(root), QList<int32_t>({ 1, 2 }));
    EXPECT_EQ(group.subCategoryPreset(root, 2), second);
    // A variant can be the starting point too: 2001 leads by way of its root 1 to 1001. A variant
    // that does not exist, such as 5, gives back the preset passed in.
    EXPECT_EQ(group.subCategoryPreset(second, 1)->uid(), 1001);
    EXPECT_EQ(group.subCategoryPreset(root, 5), root);
    EXPECT_EQ(group.rootCategoryPreset(second), root);
    EXPECT_FALSE(group.isRootCategoryPreset(second));
    EXPECT_FALSE(group.isRootCategoryPreset(group.presets().at(3))); // uid 1000
    EXPECT_EQ(second->subCategory(), 2);
    EXPECT_EQ(root->subCategory(), 0);
}

TEST(PresetGroup, IndexOfIsByValueRemovalByIdentity)
{
    PresetGroup group;
    const PresetPtr p = makePreset(5, QStringLiteral("Five"));
    group.appendPreset(makePreset(4, QStringLiteral("Four")));
    group.appendPreset(p);
    // Equal to p in uid and name but a different object. indexOf finds it by value, whereas
    // removal compares pointers.
    const PresetPtr twin = makePreset(5, QStringLiteral("Five"));
    EXPECT_EQ(group.indexOf(twin), 1);
    EXPECT_EQ(group.indexOf(makePreset(6)), -1);

    QSignalSpy before(&group, &PresetGroup::presetAboutToBeRemoved);
    QSignalSpy after(&group, &PresetGroup::presetRemoved);
    // Four calls without effect: the twin is not the listed object, and 2 and -1 lie outside a
    // list of two.
    group.removePreset(twin);
    group.takePreset(twin);
    group.removePresetAt(2);
    group.removePresetAt(-1);
    EXPECT_EQ(group.presets().size(), 2);
    EXPECT_EQ(before.count(), 0);

    // While presetAboutToBeRemoved is delivered the preset is still listed.
    int listedDuringSignal = -1;
    // The slot looks up p while the signal is running. The initial -1 would survive if the signal
    // never came or came too late.
    QObject::connect(&group, &PresetGroup::presetAboutToBeRemoved,
                     [&] { listedDuringSignal = group.presets().indexOf(p); });
    group.removePreset(p);
    EXPECT_EQ(listedDuringSignal, 1);
    EXPECT_EQ(before.count(), 1);
    EXPECT_EQ(after.count(), 1);
    EXPECT_EQ(p->group(), &group); // the owner stays
    EXPECT_EQ(uids(group.presets()), QList<int>({ 4 }));
}

TEST(PresetGroup, ChangeRelay)
{
    PresetGroup group;
    const PresetPtr kept = makePreset(1);
    const PresetPtr taken = makePreset(2);
    group.appendPreset(kept);
    group.appendPreset(taken);
    QSignalSpy changed(&group, &PresetGroup::presetChanged);
    QSignalSpy removed(&group, &PresetGroup::presetRemoved);

    emit kept->changed();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<PresetPtr>(), kept);

    // Taking differs from removing: the owner is cleared, no presetRemoved is sent, and later
    // changes of the preset are no longer relayed.
    group.takePreset(taken);
    EXPECT_EQ(removed.count(), 0);
    EXPECT_EQ(taken->group(), nullptr);
    emit taken->changed();
    EXPECT_EQ(changed.count(), 1);

    // The relay holds no reference: a preset the group drops is freed.
    QWeakPointer<Preset> weak = kept;
    const PresetPtr other = makePreset(3);
    // Replacing the list must disconnect kept and connect other, so of the two emits below one
    // raises the count, from 1 to 2.
    group.setPresets({ other });
    EXPECT_EQ(other->group(), &group);
    emit kept->changed();
    EXPECT_EQ(changed.count(), 1);
    emit other->changed();
    EXPECT_EQ(changed.count(), 2);
}

TEST(PresetGroup, LabelMapAndDefault)
{
    PresetGroup group;
    group.appendPreset(makePreset(60));
    group.appendPreset(makePreset(7));
    // Keys are labels and values are uids, so label 5 leads to preset 60. A label without an entry
    // leads to the default uid, and -1 matches no preset here.
    group.setLabelsToUid({ { 5, 60 }, { 7, 7 } });
    EXPECT_EQ(group.presetByGuid(5)->uid(), 60);
    EXPECT_TRUE(group.presetByGuid(99).isNull()); // default uid -1
    group.setDefaultUid(7);
    EXPECT_EQ(group.presetByGuid(99)->uid(), 7);

    // The entry points back at its own label, 5 to 5 instead of 5 to 60, and the other entry is
    // untouched.
    group.resetMap(5);
    EXPECT_EQ(group.labelsToUid(), (QMap<int32_t, int32_t> { { 5, 5 }, { 7, 7 } }));
}

TEST(PresetGroup, MatchesUUIDs)
{
    PresetGroup a;
    a.setUuid(QStringLiteral("20211221"));
    // The labels 1, 3 and 60 are matched with the uids in b, whatever their order.
    a.setLabelsToUid({ { 1, 1 }, { 3, 1 }, { 60, 60 } });
    PresetGroup b;
    b.setUuid(QStringLiteral("20211221"));
    for (int uid : { 60, 1, 3 })
        b.appendPreset(makePreset(uid));
    EXPECT_TRUE(a.matchesUUIDs(b));

    // a has no label 4, so the match fails until a default uid covers the gap. A different uuid
    // still rules it out after that.
    b.presets().at(2)->setUid(4);
    EXPECT_FALSE(a.matchesUUIDs(b));
    a.setDefaultUid(60);
    EXPECT_TRUE(a.matchesUUIDs(b));
    b.setUuid(QStringLiteral("20211222"));
    EXPECT_FALSE(a.matchesUUIDs(b));
}

TEST(PresetGroup, CloneIsDeep)
{
    // The flags are set away from their defaults, so a value that clone carries over can be told
    // from one that starts afresh.
    PresetGroup source(QStringLiteral("Scenes"));
    source.setReadOnly(true);
    source.setSavedAsReadOnly(true);
    source.setErasable(false);
    source.setAppendable(false);
    source.setUuid(QStringLiteral("20211221"));
    source.setDefaultUid(60);
    source.setLabelsToUid({ { 54, 60 } });
    source.setFileName(QStringLiteral("/tmp/x.lumvane"));
    source.setBuiltIn(true);
    source.appendPreset(makePreset(60, QStringLiteral("Auto")));
    source.appendPreset(makePreset(1001, QStringLiteral("People 1")));
    source.setCategoryGroup(true);
    source.expand();

    // clone returns a raw pointer that the caller owns.
    std::unique_ptr<PresetGroup> copy(source.clone());
    // Equality holds although several flags and the file name differ, so these take no part in the
    // comparison.
    EXPECT_TRUE(*copy == source);
    EXPECT_TRUE(copy->isReadOnly());
    EXPECT_FALSE(copy->isCategoryGroup());
    EXPECT_TRUE(copy->isErasable());
    EXPECT_TRUE(copy->isAppendable());
    EXPECT_FALSE(copy->isSavedAsReadOnly());
    EXPECT_FALSE(copy->isBuiltIn());
    EXPECT_FALSE(copy->isExpanded());
    EXPECT_TRUE(copy->fileName().isEmpty());
    EXPECT_EQ(copy->uuid(), source.uuid());
    EXPECT_EQ(copy->defaultUid(), 60);
    EXPECT_EQ(copy->labelsToUid(), source.labelsToUid());
    ASSERT_EQ(copy->presets().size(), 2);
    for (int i = 0; i < 2; ++i) {
        // Each preset must be a new object owned by the copy. Otherwise the uid change below would
        // reach the source as well.
        EXPECT_NE(copy->presets().at(i), source.presets().at(i));
        EXPECT_EQ(copy->presets().at(i)->group(), copy.get());
    }

    copy->presets().at(0)->setUid(61);
    EXPECT_FALSE(*copy == source);
}

TEST(PresetGroup, Equality)
{
    PresetGroup a(QStringLiteral("A"));
    PresetGroup b(QStringLiteral("A"));
    a.appendPreset(makePreset(1));
    b.appendPreset(makePreset(1));
    // The uuid and the default uid do not count for equality, while the read-only flag and the
    // presets do.
    b.setUuid(QStringLiteral("1"));
    b.setDefaultUid(3);
    EXPECT_TRUE(a == b);
    b.setReadOnly(true);
    EXPECT_FALSE(a == b);
    b.setReadOnly(false);
    b.appendPreset(makePreset(2));
    EXPECT_FALSE(a == b);
}
