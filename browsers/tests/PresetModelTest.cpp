// The preset catalogue model: tree and roles, drag and drop with name
// collisions and forged payloads, expansion and thumbnails.
#include "PresetModel.h"

#include "CategoryBroadcaster.h"
#include "FakeEngineHost.h"
#include "Preset.h"
#include "PresetGroup.h"
#include "PresetGroupItem.h"
#include "PresetItem.h"
#include "PresetTestSupport.h"
#include "QVXMPlatform.h"
#include "ThumbnailProcessor.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QBrush>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QIcon>
#include <QMimeData>
#include <QSignalSpy>
#include <QThread>

#include <functional>
#include <memory>

namespace {

using PresetPtr = QSharedPointer<Preset>;

// The marker is stored as a LUT strength so that a test can tell whose parameters it is looking
// at: once "Portrait" with 11 has overwritten "Portrait" with 21, the target reads 11.
PresetPtr makePreset(const QString& name, int uid = 1, int marker = 0)
{
    auto preset = PresetPtr::create();
    preset->setName(name, QStringLiteral("en"));
    preset->setUid(uid);
    preset->params(0)->iOutLUTstrength = marker;
    return preset;
}

// Reads the display role through the model's public interface, so it sees what a view would see.
// An invalid parent lists the groups.
QStringList rowNames(const QAbstractItemModel& model, const QModelIndex& parent)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(parent); ++row)
        names << model.index(row, 0, parent).data().toString();
    return names;
}

// Polls the condition and returns as soon as it holds, or false once more than timeoutMs has
// passed. The condition is tested before the clock, so one that already holds succeeds without
// running any events.
bool waitFor(const std::function<bool()>& done, int timeoutMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        // Results queued for this thread arrive only while its events are processed; a plain sleep
        // would wait for them in vain.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// The catalogue the tests show: a built-in read-only group, two user
// groups and a scene group with a variant.
class PresetModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The groups are plain pointers owned by the fixture: every group a test adds to the
        // groups list is deleted in TearDown, whether or not the model still shows it.
        core = new PresetGroup;
        core->setNames({ { "en", "Core" } });
        core->setBuiltIn(true);
        core->setReadOnly(true);
        core->appendPreset(makePreset("Natural", 1));

        mine = new PresetGroup(QStringLiteral("Mine"));
        portrait = makePreset("Portrait", 10, 11);
        portrait->setDescriptions({ { "en", "Soft light" } });
        warm = makePreset("Warm", 12, 12);
        mine->appendPreset(portrait);
        mine->appendPreset(warm);

        other = new PresetGroup(QStringLiteral("Other"));
        otherPortrait = makePreset("Portrait", 20, 21);
        other->appendPreset(otherPortrait);
        other->appendPreset(makePreset("Cool", 22, 22));

        scenes = new PresetGroup(QStringLiteral("Scenes"));
        sceneRoot = makePreset("People", 1, 31);
        // Uids 1 and 2 in this group get rows of their own, while 2001 is reached through the row
        // of uid 1.
        sceneVariant = makePreset("People at night", 2001, 32);
        scenes->appendPreset(sceneRoot);
        scenes->appendPreset(sceneVariant);
        scenes->appendPreset(makePreset("Landscape", 2, 33));
        scenes->setCategoryGroup(true);

        groups = { core, mine, other, scenes };
        model = std::make_unique<PresetModel>();
        // Attached before the groups are set, so it checks the filling of the model as well as
        // later changes. In Fatal mode a wrong row signal or an inconsistent parent ends the run
        // at once.
        tester = std::make_unique<QAbstractItemModelTester>(
            model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        model->setPresetGroups(groups);
        // Stands in for the dialog. The answer is read when the handler runs, so a test sets it
        // just before the drop, and the counter shows whether the model asked at all.
        model->setNameCollisionHandler([this](const PresetPtr& dragged, PresetGroup* target) {
            ++collisions;
            collisionPreset = dragged;
            collisionGroup = target;
            return answer;
        });
    }

    void TearDown() override
    {
        // The tester watches the model and the model points at the groups, so they go in that
        // order.
        tester.reset();
        model.reset();
        qDeleteAll(groups);
    }

    // The row comes from the fixture's list, not from the model, so it is right only while both
    // have the same order. After a group is prepended to the model but appended to the list,
    // "mine" is 1 here and 2 in the model.
    QModelIndex groupRow(PresetGroup* group) const { return model->index(groups.indexOf(group), 0); }
    QModelIndex presetRow(PresetGroup* group, int row) const { return model->index(row, 0, groupRow(group)); }

    // Wraps arbitrary bytes in the model's format, which lets a test offer a payload that no drag
    // of this model produced.
    std::unique_ptr<QMimeData> payload(const QByteArray& text) const
    {
        auto data = std::make_unique<QMimeData>();
        data->setData(PresetModel::kMimeFormat, text);
        return data;
    }
    // The payload names the item by its address at the time of the call. It goes stale when that
    // row is removed.
    std::unique_ptr<QMimeData> dragOf(const QModelIndex& index) const
    {
        return std::unique_ptr<QMimeData>(model->mimeData({ index }));
    }

    QList<PresetGroup*> groups;
    PresetGroup* core = nullptr;
    PresetGroup* mine = nullptr;
    PresetGroup* other = nullptr;
    PresetGroup* scenes = nullptr;
    PresetPtr portrait, warm, otherPortrait, sceneRoot, sceneVariant;
    std::unique_ptr<PresetModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;

    // The number selects the outcome: 0 skips the drop, 1 overwrites the target's preset, 2 moves
    // the dragged one under the name in the second field.
    PresetModel::NameCollisionAnswer answer;
    int collisions = 0;
    PresetPtr collisionPreset;
    PresetGroup* collisionGroup = nullptr;
};

TEST_F(PresetModelTest, TreeOfShownPresets)
{
    EXPECT_EQ(rowNames(*model, QModelIndex()), QStringList({ "Core", "Mine", "Other", "Scenes" }));
    EXPECT_EQ(rowNames(*model, groupRow(mine)), QStringList({ "Portrait", "Warm" }));
    // A scene group shows its root presets only.
    EXPECT_EQ(rowNames(*model, groupRow(scenes)), QStringList({ "People", "Landscape" }));
    EXPECT_EQ(model->columnCount(), 1);
    EXPECT_FALSE(model->parent(groupRow(mine)).isValid());
    // Parent and child must agree in both directions; views rely on this to walk the tree.
    EXPECT_EQ(model->parent(presetRow(mine, 1)), groupRow(mine));

    EXPECT_EQ(model->indexFor(warm), presetRow(mine, 1));
    EXPECT_EQ(model->indexFor(sceneVariant), presetRow(scenes, 0)); // its root's row
    // A preset that no shown group holds, like a null one, yields an invalid index.
    EXPECT_FALSE(model->indexFor(makePreset("Loose")).isValid());
    EXPECT_FALSE(model->indexFor(PresetPtr()).isValid());

    EXPECT_EQ(model->findGroup("Other"), groupRow(other));
    // Group names are matched with their case.
    EXPECT_FALSE(model->findGroup("other").isValid());
    EXPECT_EQ(model->groupItemFor(other)->group(), other);
    EXPECT_EQ(model->groupItemFor(nullptr), nullptr);
    // Matches from several groups come back in group order. The search covers shown rows only, so
    // the variant asked for next is not found.
    EXPECT_EQ(model->findPreset("Portrait"), QList<PresetPtr>({ portrait, otherPortrait }));
    EXPECT_TRUE(model->findPreset("People at night").isEmpty());
    EXPECT_EQ(model->presetGroups(), groups);
}

TEST_F(PresetModelTest, RolesAndFlags)
{
    const QModelIndex coreRow = groupRow(core);
    const QModelIndex mineRow = groupRow(mine);
    const QModelIndex portraitRow = presetRow(mine, 0);
    const QModelIndex natural = presetRow(core, 0);

    EXPECT_EQ(coreRow.data(Qt::DisplayRole), QVariant("Core"));
    EXPECT_FALSE(coreRow.data(Qt::DecorationRole).isValid());
    EXPECT_FALSE(coreRow.data(Qt::ToolTipRole).isValid());
    EXPECT_FALSE(coreRow.data(Qt::EditRole).isValid());
    EXPECT_EQ(portraitRow.data(Qt::DisplayRole), QVariant("Portrait"));
    // The icon has to offer 32 x 32 as one of its own sizes.
    EXPECT_TRUE(portraitRow.data(Qt::DecorationRole).value<QIcon>().availableSizes().contains(QSize(32, 32)));
    EXPECT_EQ(portraitRow.data(Qt::ToolTipRole), QVariant("<p>Soft light</p>"));
    EXPECT_FALSE(portraitRow.data(Qt::EditRole).isValid());
    EXPECT_FALSE(portraitRow.data(Qt::ForegroundRole).isValid());

    // This role hands out the item's address, the same value as the index's internal pointer and
    // the one a drag writes as text.
    const QVariant item = portraitRow.data(PresetModel::CatalogItemRole);
    EXPECT_EQ(item.userType(), int(QMetaType::VoidStar));
    EXPECT_EQ(item.value<void*>(), portraitRow.internalPointer());
    // The type name is compared too, because a QVariant holding another pointer type, such as a
    // shared pointer, would not convert in code that asks for the raw one.
    EXPECT_STREQ(coreRow.data(PresetModel::CatalogObjectRole).typeName(), "PresetGroup*");
    EXPECT_EQ(coreRow.data(PresetModel::CatalogObjectRole).value<PresetGroup*>(), core);
    EXPECT_STREQ(portraitRow.data(PresetModel::CatalogObjectRole).typeName(), "Preset*");
    EXPECT_EQ(portraitRow.data(PresetModel::CatalogObjectRole).value<Preset*>(), portrait.data());
    EXPECT_FALSE(model->data(QModelIndex(), Qt::DisplayRole).isValid());

    // The values are Qt::ItemFlag bits. 0x21 is selectable (1) and enabled (0x20); 0x2B adds
    // editable (2) and drop target (8) for a user group; 0x25 adds draggable (4) for a user
    // preset. Items of the read-only group can be neither dragged, edited nor dropped on.
    struct FlagCase {
        QModelIndex index;
        int flags;
    };
    for (const FlagCase& c : { FlagCase { QModelIndex(), 0 }, FlagCase { coreRow, 0x21 }, FlagCase { mineRow, 0x2B },
             FlagCase { natural, 0x21 }, FlagCase { portraitRow, 0x25 } })
        EXPECT_EQ(int(model->flags(c.index)), c.flags);

    // Built-in groups stand out only while scene detection is installed.
    EXPECT_FALSE(coreRow.data(Qt::ForegroundRole).isValid());
    EXPECT_FALSE(coreRow.data(PresetModel::BuiltInGroupRole).isValid());
    {
        // The engine counts as installed for this block only. The indexes are the ones used above,
        // so the model has to look at the engine's state on each query and not when the groups are
        // set.
        PresetTest::SceneEngineInstalled engine;
        EXPECT_EQ(coreRow.data(Qt::ForegroundRole).value<QBrush>().color(), QColor("#F95A00"));
        EXPECT_EQ(coreRow.data(PresetModel::BuiltInGroupRole), QVariant(true));
        EXPECT_FALSE(mineRow.data(Qt::ForegroundRole).isValid());
        EXPECT_FALSE(mineRow.data(PresetModel::BuiltInGroupRole).isValid());
        EXPECT_FALSE(natural.data(PresetModel::BuiltInGroupRole).isValid());
    }
}

TEST_F(PresetModelTest, EditingNamesAndItemState)
{
    // One spy serves the whole test, so its count adds up: 1 after the rename, 2 after the item
    // state, 3 after the favourite.
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    // Without a role, setData uses Qt::EditRole. The new name must reach the group itself, not
    // just the row.
    EXPECT_TRUE(model->setData(groupRow(mine), QStringLiteral("Renamed")));
    EXPECT_EQ(mine->name(QString()), QStringLiteral("Renamed"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(model->setData(groupRow(core), QStringLiteral("Renamed"))); // no user name
    EXPECT_FALSE(model->setData(groupRow(mine), QStringLiteral("Again"), Qt::DisplayRole));
    EXPECT_FALSE(model->setData(QModelIndex(), QStringLiteral("x")));

    PresetItem state;
    state.setFavorite(true);
    EXPECT_TRUE(model->setData(presetRow(mine, 0), QVariant::fromValue(state)));
    // Setting an equal state again changes nothing, so it returns false and sends no signal.
    EXPECT_FALSE(model->setData(presetRow(mine, 0), QVariant::fromValue(state)));
    EXPECT_EQ(changed.count(), 2);

    // The favourite mark, announced only on a change.
    model->setFavorite(presetRow(mine, 1), true);
    model->setFavorite(presetRow(mine, 1), true);
    // A group row has no favourite mark. This call and the repeated one before it leave the count
    // at 3.
    model->setFavorite(groupRow(mine), true);
    EXPECT_EQ(changed.count(), 3);
    EXPECT_TRUE(static_cast<PresetItem*>(presetRow(mine, 1).internalPointer())->isFavorite());
}

TEST_F(PresetModelTest, DragPayload)
{
    EXPECT_EQ(model->supportedDragActions(), Qt::MoveAction);
    EXPECT_EQ(model->supportedDropActions(), Qt::MoveAction);
    EXPECT_EQ(model->mimeTypes(), QStringList({ "VXMPresetModel" }));

    // Two rows are dragged but the payload holds one address, in decimal: that of the first index
    // in the list, here row 1.
    const auto data = std::unique_ptr<QMimeData>(model->mimeData({ presetRow(mine, 1), presetRow(mine, 0) }));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->formats(), QStringList({ "VXMPresetModel" }));
    EXPECT_EQ(data->data("VXMPresetModel"),
        QByteArray::number(qulonglong(quintptr(presetRow(mine, 1).internalPointer()))));
    EXPECT_EQ(model->mimeData({}), nullptr);

    // Row -1 means the drop lands on the parent itself and not between its children.
    EXPECT_TRUE(model->canDropMimeData(data.get(), Qt::MoveAction, -1, 0, groupRow(other)));
    EXPECT_FALSE(model->canDropMimeData(data.get(), Qt::CopyAction, -1, 0, groupRow(other)));
    QMimeData text;
    // Digits alone are not enough: they must come under the model's own format, and plain text
    // does not.
    text.setText("12");
    EXPECT_FALSE(model->canDropMimeData(&text, Qt::MoveAction, -1, 0, groupRow(other)));
}

TEST_F(PresetModelTest, MovesWithoutCollision)
{
    // Onto the group row: appended.
    EXPECT_TRUE(model->dropMimeData(dragOf(presetRow(mine, 1)).get(), Qt::MoveAction, -1, 0, groupRow(other)));
    EXPECT_EQ(rowNames(*model, groupRow(mine)), QStringList({ "Portrait" }));
    EXPECT_EQ(rowNames(*model, groupRow(other)), QStringList({ "Portrait", "Cool", "Warm" }));
    // The preset itself has changed groups, not only its row. The group and the model must agree
    // after a move.
    EXPECT_EQ(warm->group(), other);
    EXPECT_FALSE(mine->presets().contains(warm));
    EXPECT_EQ(model->indexFor(warm), presetRow(other, 2));

    // Between rows: inserted there.
    EXPECT_TRUE(model->dropMimeData(dragOf(presetRow(other, 2)).get(), Qt::MoveAction, 0, 0, groupRow(mine)));
    EXPECT_EQ(rowNames(*model, groupRow(mine)), QStringList({ "Warm", "Portrait" }));
    // "Warm" is a name the target lacks each time, so the handler is never asked.
    EXPECT_EQ(collisions, 0);
}

TEST_F(PresetModelTest, NeverWithinItsOwnGroup)
{
    // The clone has presets with the same names and values. It also goes to the end of the
    // fixture's list, which keeps groupRow() right and gets it deleted.
    PresetGroup* twin = mine->clone(); // equal by value
    model->appendPresetGroup(twin);
    groups << twin;
    const auto drag = dragOf(presetRow(mine, 0));
    EXPECT_FALSE(model->dropMimeData(drag.get(), Qt::MoveAction, -1, 0, groupRow(mine)));
    EXPECT_FALSE(model->dropMimeData(drag.get(), Qt::MoveAction, -1, 0, groupRow(twin)));
    // Both targets already hold a "Portrait", so a count of 0 shows that the refusal comes before
    // the name check.
    EXPECT_EQ(collisions, 0);
    EXPECT_EQ(rowNames(*model, groupRow(mine)), QStringList({ "Portrait", "Warm" }));
    EXPECT_EQ(twin->presets().size(), 2);
}

TEST_F(PresetModelTest, NameCollisionAnswers)
{
    // Skip.
    answer = { 0, QString() };
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    EXPECT_FALSE(model->dropMimeData(dragOf(presetRow(mine, 0)).get(), Qt::MoveAction, -1, 0, groupRow(other)));
    EXPECT_EQ(collisions, 1);
    // The handler gets the dragged preset and the target group, not the preset that is in the way.
    EXPECT_EQ(collisionPreset, portrait);
    EXPECT_EQ(collisionGroup, other);
    EXPECT_EQ(rowNames(*model, groupRow(mine)), QStringList({ "Portrait", "Warm" }));
    EXPECT_EQ(rowNames(*model, groupRow(other)), QStringList({ "Portrait", "Cool" }));
    EXPECT_EQ(otherPortrait->params(0)->iOutLUTstrength, 21);

    // Overwrite: the target's preset takes the values, announces them and
    // its row is refreshed; the dragged row leaves its group.
    answer = { 1, QString() };
    QSignalSpy presetChanged(other, &PresetGroup::presetChanged);
    // Starts from zero, so that the one signal expected below belongs to the overwrite alone.
    changed.clear();
    EXPECT_TRUE(model->dropMimeData(dragOf(presetRow(mine, 0)).get(), Qt::MoveAction, -1, 0, groupRow(other)));
    EXPECT_EQ(rowNames(*model, groupRow(mine)), QStringList({ "Warm" }));
    EXPECT_EQ(rowNames(*model, groupRow(other)), QStringList({ "Portrait", "Cool" }));
    EXPECT_EQ(otherPortrait->params(0)->iOutLUTstrength, 11);
    // The uid travels with the values: 20 has become 10. The object, its group and its place in
    // the list stay the target's, so pointers to it held elsewhere remain good.
    EXPECT_EQ(otherPortrait->uid(), 10);
    EXPECT_EQ(otherPortrait->group(), other);
    EXPECT_EQ(other->presets().first(), otherPortrait);
    EXPECT_FALSE(mine->presets().contains(portrait));
    ASSERT_EQ(presetChanged.count(), 1);
    EXPECT_EQ(presetChanged.at(0).at(0).value<PresetPtr>(), otherPortrait);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex(), presetRow(other, 0));

    // Change name: moved under the new name.
    const PresetPtr second = makePreset("Cool", 40, 41);
    // "mine" now holds "Warm" and "Cool", which makes the new preset row 1, and its name collides
    // with the "Cool" in the target.
    mine->appendPreset(second);
    answer = { 2, QStringLiteral("Cool 1") };
    EXPECT_TRUE(model->dropMimeData(dragOf(presetRow(mine, 1)).get(), Qt::MoveAction, 1, 0, groupRow(other)));
    EXPECT_EQ(rowNames(*model, groupRow(mine)), QStringList({ "Warm" }));
    // Dropped at row 1, it lands between the two presets that were there.
    EXPECT_EQ(rowNames(*model, groupRow(other)), QStringList({ "Portrait", "Cool 1", "Cool" }));
    // The chosen name is stored under the key "user", apart from names by language.
    EXPECT_EQ(second->names().value("user"), QStringLiteral("Cool 1"));
    EXPECT_EQ(second->group(), other);
}

// While the dialog is open the catalogue may be replaced; the drop then
// finds its item gone and does nothing.
TEST_F(PresetModelTest, CatalogueReplacedDuringTheDialog)
{
    answer = { 1, QString() };
    // Replaces the fixture's handler with one that resets the model in the middle of the drop. The
    // items seen before the call are then gone, so the model must look them up again afterwards.
    // From here on groupRow() no longer fits: "other" is row 1 in the model but 2 in the list.
    model->setNameCollisionHandler([this](const PresetPtr&, PresetGroup*) {
        model->setPresetGroups({ core, other });
        return answer;
    });
    EXPECT_FALSE(model->dropMimeData(dragOf(presetRow(mine, 0)).get(), Qt::MoveAction, -1, 0, groupRow(other)));
    // Although the answer was to overwrite, the target keeps its 21 and the dragged preset stays
    // in its group.
    EXPECT_EQ(otherPortrait->params(0)->iOutLUTstrength, 21);
    EXPECT_TRUE(mine->presets().contains(portrait));
}

// Any application can offer "VXMPresetModel": only the address of a
// draggable preset item now in this model's tree is taken.
TEST_F(PresetModelTest, ForgedDropsAreRefused)
{
    // Shows the same preset through items of its own. It lives to the end of the test, so the
    // foreign address points at a real item and must be refused because it isn't in this model's
    // tree.
    PresetModel otherModel;
    otherModel.setPresetGroups({ mine });
    const QByteArray foreignItem
        = std::unique_ptr<QMimeData>(otherModel.mimeData({ otherModel.index(0, 0, otherModel.index(0, 0)) }))
              ->data(PresetModel::kMimeFormat);
    const QByteArray groupItem
        = QByteArray::number(qulonglong(quintptr(groupRow(mine).data(PresetModel::CatalogItemRole).value<void*>())));
    // mimeData() writes an address even for a row that can't be dragged, so the drop has to check
    // this itself.
    const QByteArray builtInItem = dragOf(presetRow(core, 0))->data(PresetModel::kMimeFormat);
    const QByteArray valid = dragOf(presetRow(mine, 1))->data(PresetModel::kMimeFormat);

    // A removed row's address.
    const PresetPtr gone = makePreset("Gone", 50);
    mine->appendPreset(gone);
    const QByteArray removedItem = dragOf(model->indexFor(gone))->data(PresetModel::kMimeFormat);
    // The row and the group's entry are removed separately: first the row, while the group still
    // holds the preset, then the preset from the group.
    model->removePreset(gone);
    mine->takePreset(gone);

    // Each case spoils one thing about a drop. The sign and the space precede a genuine address,
    // since lenient number parsing would accept both, and 24 digits exceed the 20 that a 64-bit
    // value can have.
    struct Case {
        const char* what;
        QByteArray text;
        Qt::DropAction action;
        QModelIndex parent;
    };
    const Case cases[] = {
        { "a number", "12345", Qt::MoveAction, groupRow(other) },
        { "zero", "0", Qt::MoveAction, groupRow(other) },
        { "an item of another model", foreignItem, Qt::MoveAction, groupRow(other) },
        { "a group item", groupItem, Qt::MoveAction, groupRow(other) },
        { "a removed item", removedItem, Qt::MoveAction, groupRow(other) },
        { "a preset of a read-only group", builtInItem, Qt::MoveAction, groupRow(other) },
        { "text", "abc", Qt::MoveAction, groupRow(other) },
        { "a sign", "+" + valid, Qt::MoveAction, groupRow(other) },
        { "spaces", " " + valid, Qt::MoveAction, groupRow(other) },
        { "more digits than an address", "123456789012345678901234", Qt::MoveAction, groupRow(other) },
        { "empty", "", Qt::MoveAction, groupRow(other) },
        { "a copy", valid, Qt::CopyAction, groupRow(other) },
        { "onto the top level", valid, Qt::MoveAction, QModelIndex() },
        { "onto a preset row", valid, Qt::MoveAction, presetRow(other, 0) },
        { "into a read-only group", valid, Qt::MoveAction, groupRow(core) },
    };
    // The indexes in the table are not persistent. They stay usable through the loop because a
    // refused drop leaves the model unchanged.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(model->dropMimeData(payload(c.text).get(), c.action, -1, 0, c.parent));
    }
    // The foreign item is a "Portrait" and so is a preset in the target: had it been taken, the
    // handler would have been asked.
    EXPECT_EQ(collisions, 0);
    EXPECT_EQ(rowNames(*model, groupRow(mine)), QStringList({ "Portrait", "Warm" }));
    EXPECT_EQ(rowNames(*model, groupRow(other)), QStringList({ "Portrait", "Cool" }));
    EXPECT_EQ(rowNames(*model, groupRow(core)), QStringList({ "Natural" }));

    // The same payload, genuine, is taken.
    EXPECT_TRUE(model->dropMimeData(payload(valid).get(), Qt::MoveAction, -1, 0, groupRow(other)));
}

TEST_F(PresetModelTest, GroupsAndPresetsComeAndGo)
{
    // Presets added to a shown group get rows; variants do not.
    const PresetPtr first = makePreset("First", 60);
    // The tests change the group and not the model, which has to follow the group's own signals.
    mine->insertPreset(first, 0);
    mine->appendPreset(makePreset("Last", 61));
    scenes->appendPreset(makePreset("Landscape at night", 2002));
    EXPECT_EQ(rowNames(*model, groupRow(mine)), QStringList({ "First", "Portrait", "Warm", "Last" }));
    EXPECT_EQ(rowNames(*model, groupRow(scenes)), QStringList({ "People", "Landscape" }));

    // A preset equal by value to an earlier one gets its own place.
    const PresetPtr twin = PresetPtr::create();
    twin->copyValues(first);
    // Leaves the twin in no group before it is appended, whatever the copied values brought along.
    twin->setGroup(nullptr);
    mine->appendPreset(twin);
    EXPECT_EQ(rowNames(*model, groupRow(mine)), QStringList({ "First", "Portrait", "Warm", "Last", "First" }));
    EXPECT_EQ(model->indexFor(twin), presetRow(mine, 4));

    model->removePreset(first);
    mine->takePreset(first);
    // Row 0 has gone, so the twin moves from 4 to 3. Presets are told apart by identity: a search
    // by value could have removed the twin or returned the wrong row.
    EXPECT_EQ(model->indexFor(twin), presetRow(mine, 3));
    // Removing a preset that is in no group, or in a group that isn't shown as below, does
    // nothing.
    model->removePreset(makePreset("Loose"));
    PresetGroup hidden(QStringLiteral("Hidden"));
    const PresetPtr hiddenPreset = makePreset("Hidden");
    hidden.appendPreset(hiddenPreset);
    model->removePreset(hiddenPreset);
    EXPECT_EQ(model->rowCount(groupRow(mine)), 4);

    // Groups.
    PresetGroup* favourites = new PresetGroup(QStringLiteral("Favorites"));
    groups << favourites;
    // The fixture's list has this group last and the model has it first, so groupRow() is not used
    // after this point.
    model->prependPresetGroup(favourites);
    model->prependPresetGroup(favourites); // shown already
    EXPECT_EQ(rowNames(*model, QModelIndex()), QStringList({ "Favorites", "Core", "Mine", "Other", "Scenes" }));
    model->removeGroup(other);
    // The second removal finds nothing and is ignored. The group itself lives on and is shown
    // again below.
    model->removeGroup(other);
    EXPECT_EQ(rowNames(*model, QModelIndex()), QStringList({ "Favorites", "Core", "Mine", "Scenes" }));

    // A removed group is no longer followed.
    other->appendPreset(makePreset("Unseen", 70));
    mine->expand();
    // If the model still listened to this group, its expansion would collapse "mine".
    other->expand();
    EXPECT_TRUE(mine->isExpanded());
    EXPECT_EQ(model->rowCount(), 4);

    // A position past the end is cut to the end, here row 4. The group returns with the preset it
    // gained while it was not shown.
    model->insertPresetGroup(other, 99);
    EXPECT_EQ(rowNames(*model, model->index(4, 0)), QStringList({ "Portrait", "Cool", "Unseen" }));
}

TEST_F(PresetModelTest, OneGroupExpandedAtATime)
{
    // Groups are expanded directly; the model hears of it and collapses the one that was open.
    mine->expand();
    other->expand();
    EXPECT_FALSE(mine->isExpanded());
    EXPECT_TRUE(other->isExpanded());
    scenes->expand();
    EXPECT_EQ(model->openPresetGroups(), QList<PresetGroup*>({ scenes }));
    scenes->collapse();
    EXPECT_TRUE(model->openPresetGroups().isEmpty());
    // No thumbnails have been started in this test, so there is no loaded image to name.
    EXPECT_TRUE(model->imageLoaded().isEmpty());
}

TEST_F(PresetModelTest, CategoryPresetChoosesTheVariants)
{
    // Reduces each job to the marker set by makePreset(), which shows whose parameters would be
    // rendered and in what order.
    auto strengths = [](const QList<ThumbnailInfo>& jobs) {
        QList<int> result;
        for (const ThumbnailInfo& job : jobs)
            result << job.params->params[0].iOutLUTstrength;
        return result;
    };
    // Jobs follow the order of the groups passed in. With no current scene each root uses its own
    // parameters, so 32, the variant's marker, is missing.
    EXPECT_EQ(strengths(model->computePresetsToApply({ scenes, mine })), QList<int>({ 31, 33, 11, 12 }));

    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    CategoryBroadcaster::instance()->setCurrentImagePresets(sceneRoot, sceneVariant);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex(), groupRow(scenes));
    // Only the foreground is announced, and only for the group's row.
    EXPECT_EQ(changed.at(0).at(2).value<QVector<int>>(), QVector<int>({ Qt::ForegroundRole }));
    const QList<ThumbnailInfo> jobs = model->computePresetsToApply({ scenes });
    EXPECT_EQ(strengths(jobs), QList<int>({ 32, 33 }));
    // The job renders the variant's parameters but still carries the root as its id, so the
    // thumbnail lands on the row that is shown.
    EXPECT_EQ(jobs.first().uid.value<PresetPtr>(), sceneRoot);

    // The broadcaster is a shared instance that outlives the fixture. Clearing it keeps this scene
    // out of later tests; the model sends no further signal for it.
    CategoryBroadcaster::instance()->setCurrentImagePresets(PresetPtr(), PresetPtr());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(strengths(model->computePresetsToApply({ scenes })), QList<int>({ 31, 33 }));
}

// A processor that renders on a test double of the engine host.
class ProcessorOnHost : public ThumbnailProcessor {
public:
    explicit ProcessorOnHost(FakeEngineHost* host)
        : ThumbnailProcessor(nullptr)
        , m_host(host)
    {
    }

protected:
    // Each call builds a new platform on the one shared host, so the host's counters cover all the
    // work done.
    QVXMPlatform* makePlatformCopy() const override { return new QVXMPlatform(m_host, true); }

private:
    // Borrowed, not owned: the host must live as long as work may still reach it.
    FakeEngineHost* m_host;
};

// Swaps in the processor through the factory method, so everything else under test is the real
// model. The platform passed in is ignored, which is why the test can start with a null one.
class ModelOnHost : public PresetModel {
public:
    FakeEngineHost host;

protected:
    QSharedPointer<ThumbnailProcessor> makeThumbnailProcessor(QVXMPlatform*) override
    {
        // With deleteLater the processor is destroyed by its thread's event loop and not at the
        // moment the last reference goes.
        return QSharedPointer<ThumbnailProcessor>(new ProcessorOnHost(&host), &QObject::deleteLater);
    }
};

TEST(PresetModelThumbnails, RenderedGroupByGroup)
{
    // Declared before the model, which points at them, so that they outlive it.
    PresetGroup a(QStringLiteral("A"));
    PresetGroup b(QStringLiteral("B"));
    const PresetPtr a1 = makePreset("A1", 1, 1), a2 = makePreset("A2", 2, 2), b1 = makePreset("B1", 3, 3);
    a.appendPreset(a1);
    a.appendPreset(a2);
    b.appendPreset(b1);

    ModelOnHost model;
    // The two sizes tell the images apart: 12 x 8 is the untouched source, 4 x 3 a rendering.
    model.host.original = FakeEngineHost::Picture::pattern(12, 8, 3);
    model.host.corrected = FakeEngineHost::Picture::pattern(4, 3, 3);
    model.setPresetGroups({ &a, &b });
    // Looks the item up afresh on each call, since an item pointer is good only while its row
    // exists. The preset must be shown; otherwise the pointer is null.
    auto item = [&model](const PresetPtr& p) { return static_cast<PresetItem*>(model.indexFor(p).internalPointer()); };

    a.expand();
    model.startThumbnailsProcessing(QStringLiteral("photo.jpg"), nullptr);
    EXPECT_TRUE(item(b1)->thumbnail().isNull());
    EXPECT_TRUE(item(b1)->loadingIndicator());

    // The expanded group is rendered once the source is loaded.
    ASSERT_TRUE(waitFor([&] { return !item(a1)->loadingIndicator() && !item(a2)->loadingIndicator(); }));
    EXPECT_EQ(item(a1)->thumbnail().size(), QSize(4, 3));
    // One call for each preset of A. B is collapsed and costs nothing yet.
    EXPECT_EQ(model.host.applyCalls, 2);
    EXPECT_TRUE(item(b1)->loadingIndicator());
    EXPECT_TRUE(item(b1)->thumbnail().isNull());

    // Expanding B shows the source, then B's rendering.
    b.expand();
    EXPECT_FALSE(a.isExpanded());
    // Read before any events are processed, so the source must be put in place during expand()
    // itself.
    EXPECT_EQ(item(b1)->thumbnail().size(), QSize(12, 8));
    ASSERT_TRUE(waitFor([&] { return !item(b1)->loadingIndicator(); }));
    EXPECT_EQ(item(b1)->thumbnail().size(), QSize(4, 3));
    EXPECT_EQ(model.host.applyCalls, 3);

    // B is done for this source; A, expanded at the load, is queued once
    // more the first time it is expanded again.
    b.collapse();
    b.expand();
    a.expand();
    // B adds nothing to the 3 calls so far and A adds 2, which makes 5.
    ASSERT_TRUE(waitFor([&] { return model.host.applyCalls == 5 && !item(a2)->loadingIndicator(); }));

    // A preset added to a shown group is rendered on its own.
    const PresetPtr a3 = makePreset("A3", 4, 4);
    a.appendPreset(a3);
    ASSERT_TRUE(waitFor([&] { return !item(a3)->loadingIndicator(); }));
    // One more call, not three: the group's other presets are not rendered again.
    EXPECT_EQ(model.host.applyCalls, 6);

    // Results of another source are dropped.
    QImage stale(2, 2, QImage::Format_RGB32);
    // The name tells which source a result belongs to. This one doesn't match the current photo,
    // so neither the image nor the loading flag, given last, is taken.
    model.setThumbnailAsync(QVariant::fromValue(a1), stale, QStringLiteral("other.jpg"), true);
    EXPECT_EQ(item(a1)->thumbnail().size(), QSize(4, 3));
    EXPECT_FALSE(item(a1)->loadingIndicator());
    model.setThumbnailAsync(QVariant::fromValue(a1), stale, QStringLiteral("photo.jpg"), false);
    // With the current name even a smaller image replaces the old one, and it is not enlarged to
    // the tile's width.
    EXPECT_EQ(item(a1)->thumbnail().size(), QSize(2, 2));

    // A large rendering is kept at the tile's width, one shared copy for
    // the same source image.
    QImage large(1200, 900, QImage::Format_RGB32);
    large.fill(Qt::darkCyan);
    model.setThumbnailAsync(QVariant::fromValue(a1), large, QStringLiteral("photo.jpg"), false);
    model.setThumbnailAsync(QVariant::fromValue(a2), large, QStringLiteral("photo.jpg"), false);
    // The width is cut to 132 and the height follows: 900 * 132 / 1200 = 99.
    EXPECT_EQ(item(a1)->thumbnail().size(), QSize(132, 99));
    // Equal cache keys mean shared pixel data; scaling the image once for each preset would give
    // two keys.
    EXPECT_EQ(item(a1)->thumbnail().cacheKey(), item(a2)->thumbnail().cacheKey());
    EXPECT_EQ(item(a1)->thumbnail().pixelColor(60, 50), QColor(Qt::darkCyan));

    // Puts the items back in their waiting state, with no image and the indicator on.
    model.clearThumbnails();
    EXPECT_TRUE(item(a1)->thumbnail().isNull());
    EXPECT_TRUE(item(a1)->loadingIndicator());
}

} // namespace
