// The items of the preset catalogue tree.
#include "PresetCatalogItem.h"
#include "PresetGroup.h"
#include "PresetGroupItem.h"
#include "PresetItem.h"
#include "PresetRootItem.h"

#include "Preset.h"

#include <gtest/gtest.h>

#include <QIcon>

namespace {

using PresetPtr = QSharedPointer<Preset>;

// A null description, which is the default argument, leaves the preset without any descriptions,
// while an empty but non-null one is still set. PresetData relies on this difference.
PresetPtr makePreset(const QString& name, const QString& description = QString())
{
    auto preset = PresetPtr::create();
    preset->setName(name, QStringLiteral("en"));
    if (!description.isNull())
        preset->setDescriptions({ { "en", description } });
    return preset;
}

// Counts destructions, to see who destroys what.
struct CountedItem : PresetRootItem {
    // The counter belongs to the test and must outlive the item, since the destructor writes to
    // it.
    explicit CountedItem(int* destroyed)
        : m_destroyed(destroyed)
    {
    }
    // Also reached when a parent deletes the item through a base pointer, as the destructor is
    // virtual.
    ~CountedItem() override { ++*m_destroyed; }
    int* m_destroyed;
};

} // namespace

TEST(PresetCatalogItem, Children)
{
    PresetRootItem root;
    // An item without a parent reports row 0, not -1; the detached item c below shows the same.
    EXPECT_EQ(root.row(), 0);
    EXPECT_EQ(root.columnCount(), 1);
    EXPECT_EQ(root.child(0), nullptr);

    // Allocated on the heap because a parent deletes the children it still holds when it is
    // destroyed.
    auto* a = new PresetRootItem;
    auto* b = new PresetRootItem;
    auto* c = new PresetRootItem;
    root.appendChild(a);
    root.insertChild(-5, b); // clamped to the front
    root.insertChild(99, c); // clamped to the end
    root.insertChild(0, nullptr);
    // Three and not four: inserting a null pointer is ignored.
    ASSERT_EQ(root.childCount(), 3);
    EXPECT_EQ(root.child(0), b);
    EXPECT_EQ(root.child(1), a);
    EXPECT_EQ(root.child(2), c);
    EXPECT_EQ(root.child(-1), nullptr);
    EXPECT_EQ(root.child(3), nullptr);
    // Appended first, but b was then inserted in front of it.
    EXPECT_EQ(a->row(), 1);
    EXPECT_EQ(a->parentItem(), &root);

    // takeChild keeps the parent link, deleteChild clears it; neither
    // destroys the item.
    root.takeChild(a);
    EXPECT_EQ(root.childCount(), 2);
    // The parent link is still set but the parent no longer lists the item, hence -1. For c, whose
    // link is cleared, row() gives 0.
    EXPECT_EQ(a->row(), -1);
    root.deleteChild(c);
    EXPECT_EQ(c->parentItem(), nullptr);
    EXPECT_EQ(c->row(), 0);
    root.deleteChild(c); // not a child any more
    EXPECT_EQ(root.childCount(), 1);
    // Both were removed from the root and now belong to the test; b is still a child and goes with
    // the root.
    delete a;
    delete c;
}

TEST(PresetCatalogItem, DestroysItsSubtree)
{
    // Declared outside the inner scope so that it can be read after the root has been destroyed.
    int destroyed = 0;
    {
        PresetRootItem root;
        auto* group = new CountedItem(&destroyed);
        group->appendChild(new CountedItem(&destroyed));
        group->appendChild(new CountedItem(&destroyed));
        root.appendChild(group);
        auto* taken = new CountedItem(&destroyed);
        root.appendChild(taken);
        // Detached before it is deleted, or the root would keep a dangling pointer and delete it
        // again.
        root.deleteChild(taken);
        delete taken;
        EXPECT_EQ(destroyed, 1);
    }
    // The taken item, the group and the group's two children, each destroyed exactly once.
    EXPECT_EQ(destroyed, 4);
}

TEST(PresetCatalogItem, FindChildOneLevelDeep)
{
    // The items refer to these groups by address, so the groups are declared before the root and
    // outlive it.
    PresetGroup first(QStringLiteral("First"));
    PresetGroup second(QStringLiteral("Second"));
    const PresetPtr portrait = makePreset("Portrait");
    const PresetPtr deep = makePreset("Deep");
    const PresetPtr second1 = makePreset("Second"); // same text as a group

    PresetRootItem root;
    auto* firstItem = new PresetGroupItem(&first);
    auto* portraitItem = new PresetItem(portrait);
    firstItem->appendChild(portraitItem);
    portraitItem->appendChild(new PresetItem(deep)); // three levels down
    auto* presetNamedSecond = new PresetItem(second1);
    firstItem->appendChild(presetNamedSecond);
    auto* secondItem = new PresetGroupItem(&second);
    root.appendChild(firstItem);
    root.appendChild(secondItem);

    EXPECT_EQ(root.findChild(&second, false), secondItem);
    // With false only the direct children of the root are searched, so a preset inside a group is
    // not found.
    EXPECT_EQ(root.findChild(portrait.data(), false), nullptr);
    EXPECT_EQ(root.findChild(portrait.data(), true), portraitItem);
    // Even with true the search stops at the children of the groups.
    EXPECT_EQ(root.findChild(deep.data(), true), nullptr);
    EXPECT_EQ(root.findChild(nullptr, false), nullptr);

    // By text: the presets of an earlier group come before a later group.
    EXPECT_EQ(root.findChild(QVariant(QStringLiteral("Second")), true), presetNamedSecond);
    // Without the search inside groups, the same text finds the group.
    EXPECT_EQ(root.findChild(QVariant(QStringLiteral("Second")), false), secondItem);
    EXPECT_EQ(root.findChild(QVariant(QStringLiteral("Nothing")), true), nullptr);
}

TEST(PresetCatalogItem, Flags)
{
    PresetGroup writable(QStringLiteral("Mine"));
    PresetGroup readOnly(QStringLiteral("Built in"));
    readOnly.setReadOnly(true);
    const PresetPtr inWritable = makePreset("A");
    const PresetPtr inReadOnly = makePreset("B");
    const PresetPtr loose = makePreset("C");
    // Links each preset to its group; the flags of a preset item depend on whether that group is
    // writable.
    writable.appendPreset(inWritable);
    readOnly.appendPreset(inReadOnly);

    struct Case {
        const PresetCatalogItem* item;
        int flags;
    };
    const PresetRootItem root;
    const PresetGroupItem writableItem(&writable);
    const PresetGroupItem readOnlyItem(&readOnly);
    const PresetItem a(inWritable), b(inReadOnly), c(loose), none;
    // A writable group has the bits 0x0A beyond those of a read-only one, and a preset in a
    // writable group has 0x04 more than one in a read-only group. A preset without a group and an
    // item without a preset get the same flags as a read-only one.
    const Case cases[] = {
        { &root, 0 },
        { &writableItem, 0x2B },
        { &readOnlyItem, 0x21 },
        { &a, 0x25 },
        { &b, 0x21 },
        { &c, 0x21 },
        { &none, 0x21 },
    };
    for (const Case& k : cases)
        EXPECT_EQ(int(k.item->flags()), k.flags);
}

TEST(PresetCatalogItem, GroupData)
{
    PresetGroup user(QStringLiteral("Mine"));
    PresetGroup builtIn;
    builtIn.setNames({ { "en", "Portrait" }, { "de", "Porträt" } });

    PresetGroupItem userItem(&user);
    PresetGroupItem builtInItem(&builtIn);
    EXPECT_EQ(userItem.userData(), &user);
    EXPECT_EQ(userItem.displayData(), QVariant(QStringLiteral("Mine")));
    EXPECT_FALSE(userItem.toolTipData().isValid());
    EXPECT_FALSE(userItem.icon().isValid());

    // A group that has only language names refuses to be renamed, and no "user" entry may appear
    // as a side effect.
    EXPECT_FALSE(builtInItem.setDisplayData(QStringLiteral("Other")));
    EXPECT_EQ(builtIn.names().size(), 2);
    EXPECT_FALSE(builtIn.names().contains("user"));

    EXPECT_TRUE(userItem.setDisplayData(QStringLiteral("Renamed")));
    EXPECT_EQ(user.name(QString()), QStringLiteral("Renamed"));
    EXPECT_TRUE(userItem.setDisplayData(QString()));
    // Checked apart from the value, because value() gives an empty string for a missing key too.
    EXPECT_TRUE(user.names().contains("user"));
    EXPECT_EQ(user.names().value("user"), QString());

    const PresetRootItem root;
    EXPECT_FALSE(const_cast<PresetRootItem&>(root).setDisplayData(QStringLiteral("x")));
    EXPECT_EQ(root.userData(), nullptr);
    EXPECT_FALSE(root.displayData().isValid());
}

TEST(PresetCatalogItem, PresetData)
{
    const PresetPtr described = makePreset(" Portrait ", "Soft light.\nWarm skin.");
    PresetItem item(described);
    EXPECT_EQ(item.userData(), described.data());
    // The spaces round the stored name are trimmed for display.
    EXPECT_EQ(item.displayData(), QVariant(QStringLiteral("Portrait")));
    // The line break becomes <br>, and the text is wrapped in a paragraph.
    EXPECT_EQ(item.toolTipData(), QVariant(QStringLiteral("<p>Soft light.<br>Warm skin.</p>")));
    EXPECT_TRUE(item.icon().canConvert<QIcon>());
    EXPECT_FALSE(item.icon().value<QIcon>().isNull());

    // Neither a missing nor an empty description may produce an empty paragraph; both give an
    // invalid variant.
    EXPECT_FALSE(PresetItem(makePreset("Plain")).toolTipData().isValid());
    EXPECT_FALSE(PresetItem(makePreset("Empty", "")).toolTipData().isValid());
    const PresetItem none;
    EXPECT_EQ(none.userData(), nullptr);
    EXPECT_FALSE(none.displayData().isValid());
    EXPECT_FALSE(none.icon().isValid());
}

TEST(PresetCatalogItem, StateTravelsInVariants)
{
    QImage thumbnail(4, 4, QImage::Format_RGB32);
    thumbnail.fill(Qt::red);

    PresetItem state(makePreset("Other"));
    state.setThumbnail(thumbnail);
    state.setFavorite(true);
    state.setLoadingIndicator(true);
    // Added only to show that copying an item leaves its children behind, so two items never own
    // the same child.
    state.appendChild(new PresetItem);

    const QVariant value = QVariant::fromValue(state);
    EXPECT_STREQ(value.typeName(), "PresetItem");
    const PresetItem copy = value.value<PresetItem>();
    EXPECT_EQ(copy.childCount(), 0);
    EXPECT_EQ(copy.preset(), state.preset());
    // Equal cache keys mean that the copy shares the image data and did not duplicate the pixels.
    EXPECT_EQ(copy.thumbnail().cacheKey(), thumbnail.cacheKey());

    const PresetPtr mine = makePreset("Mine");
    PresetItem item(mine);
    // Thumbnail, favourite mark and loading indicator are taken from the item inside the variant,
    // while the preset stays.
    EXPECT_TRUE(item.setDisplayData(value));
    EXPECT_EQ(item.preset(), mine); // never changed here
    EXPECT_TRUE(item.isFavorite());
    EXPECT_TRUE(item.loadingIndicator());
    EXPECT_EQ(item.thumbnail().cacheKey(), thumbnail.cacheKey());
    // Returns whether anything changed, so the same state a second time gives false.
    EXPECT_FALSE(item.setDisplayData(value));

    // Any other value counts as an empty item.
    EXPECT_TRUE(item.setDisplayData(QStringLiteral("text")));
    EXPECT_FALSE(item.isFavorite());
    EXPECT_FALSE(item.loadingIndicator());
    EXPECT_TRUE(item.thumbnail().isNull());
    // The text above already reset the item, so another empty state changes nothing.
    EXPECT_FALSE(item.setDisplayData(QVariant()));
}
