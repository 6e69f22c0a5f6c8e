// The undoable state of an image document: what each setter records, the
// change flags it announces, and how quick changes merge into one step.
#include "VxmImage.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QSignalSpy>
#include <QUndoStack>

#include "BaseCommand.h"
#include "ParamHelpers.h"
#include "Preset.h"
#include "PresetGroup.h"
#include "QVXMParams.h"

namespace {

using Flags = VxmImage::StateProperties;

// Each test gets a fresh image, one preset group and a spy on requestStateChange that counts from
// zero. The tests call the setters, then look at the image, the number of undo steps, and the
// number and flags of the announced changes.
class ImageState : public ::testing::Test {
protected:
    ImageState()
        : m_image(QStringLiteral("/photos/a.jpg"))
        , m_changes(&m_image, &VxmImage::requestStateChange)
    {
    }

    // The flags of the last announced change.
    Flags lastFlags() const { return m_changes.last().at(1).value<Flags>(); }

    // A preset owned by a group, so that it counts as persistent.
    QSharedPointer<Preset> persistentPreset(int strength)
    {
        auto preset = QSharedPointer<Preset>::create();
        preset->params(0)->iStrength = strength;
        // Joining the group is what gives the preset a non-null group(). Without this step the
        // image would treat it like a loose preset and leave the strength alone.
        m_group.appendPreset(preset);
        return preset;
    }

    QUndoStack* stack() { return m_image.undoStack(); }

    // Members are built in this order and destroyed in reverse: the spy needs a finished image to
    // connect to, and the group outlives the image that may hold its presets.
    PresetGroup m_group { QStringLiteral("Group") };
    VxmImage m_image;
    QSignalSpy m_changes;
};

} // namespace

TEST_F(ImageState, SettingTheCurrentPresetAgainOnlyClearsTheCategoryFlag)
{
    const QSharedPointer<Preset> preset = persistentPreset(40);
    m_image.setPreset(preset, QStringLiteral("settings"), PUSH);
    ASSERT_EQ(stack()->count(), 1);
    m_image.setNeedsCategoryPreset(true);
    // The same object is set again while the flag is up. The flag goes down, but the step and
    // announcement counts stay at the 1 left by the first call.
    m_image.setPreset(preset, QStringLiteral("settings"), PUSH);
    EXPECT_FALSE(m_image.needsCategoryPreset());
    EXPECT_EQ(stack()->count(), 1);
    EXPECT_EQ(m_changes.count(), 1);
}

TEST_F(ImageState, PersistentPresetsResetTheStrengthAndBecomeTheLatest)
{
    QSignalSpy latest(&m_image, &VxmImage::requestLatestPersistentPresetChange);
    m_image.setUberValue(60);
    ASSERT_EQ(m_image.uber()->value, 60);

    auto loose = QSharedPointer<Preset>::create(); // no group
    m_image.setPreset(loose, QString(), PUSH);
    // The strength of 60 survives a preset without a group; the grouped one below puts it back to
    // 100.
    EXPECT_EQ(m_image.uber()->value, 60);
    EXPECT_EQ(latest.count(), 0);

    const QSharedPointer<Preset> kept = persistentPreset(70);
    m_image.setPreset(kept, QString(), PUSH);
    EXPECT_EQ(m_image.preset(), kept); // the very object, not a copy
    EXPECT_EQ(m_image.uber()->value, 100);
    EXPECT_EQ(m_image.uber()->offset, 0);
    EXPECT_EQ(m_image.latestPersistentPreset(), kept);
    EXPECT_EQ(latest.count(), 1);
    EXPECT_TRUE(lastFlags().testFlag(VxmImage::CORRECTIONS));
}

TEST_F(ImageState, EachSetterAnnouncesThePartsItChanged)
{
    const QSharedPointer<Preset> preset = persistentPreset(50);
    m_image.setPreset(preset, QString(), NO_PUSH);

    VXMParams layer = *preset->params(0);
    // Flipping the current value makes the layer differ from the preset whatever its default is.
    layer.bSkip = !layer.bSkip;
    m_image.setCorrectionParams(layer, QStringLiteral("settings"), PUSH);
    EXPECT_EQ(lastFlags(), Flags(VxmImage::CORRECTIONS | VxmImage::UBER)); // the base follows layer 0
    // The image now holds another preset object, which belongs to no group.
    EXPECT_EQ(m_image.preset()->group(), nullptr);
    EXPECT_NE(preset->params(0)->bSkip, layer.bSkip); // the catalogue's preset is never changed
    EXPECT_EQ(preset->group(), &m_group);

    CropSettings crop;
    crop.rect = QRectF(0.1, 0.1, 0.5, 0.5);
    m_image.setCropSettings(crop, PUSH);
    EXPECT_EQ(lastFlags(), Flags(VxmImage::CROP));

    // A copy is edited because the image keeps the very pointer it is given. Changing the held
    // object in place would leave the setter no difference to find.
    auto raw = QSharedPointer<VXMRAWParams>::create(*m_image.rawParams());
    raw->bExposure = !raw->bExposure;
    raw->fExposure = 2.0f;
    m_image.setCorrectionParamsRaw(raw);
    EXPECT_TRUE(lastFlags().testFlag(VxmImage::RAW));
    EXPECT_EQ(m_image.rawParams(), raw);

    const int announced = m_changes.count();
    // Values equal to the current ones are dropped: three more calls, no further announcement.
    m_image.setCorrectionParams(layer, QStringLiteral("settings"), PUSH);
    m_image.setCropSettings(crop, PUSH);
    m_image.setCorrectionParamsRaw(raw);
    EXPECT_EQ(m_changes.count(), announced);

    // Unlike the setters above, setState() announces an equal state too, with an empty set of
    // flags, so a listener has to cope with a change that names no part.
    m_image.setState(m_image.cloneState(), QStringLiteral("settings"), NO_PUSH);
    EXPECT_EQ(m_changes.count(), announced + 1);
    EXPECT_EQ(lastFlags(), Flags());
}

TEST_F(ImageState, UndoRestoresTheStateBeforeTheChangeAndAnnouncesTheDifference)
{
    CropSettings crop;
    crop.rect = QRectF(0, 0, 0.5, 0.5);
    m_image.setCropSettings(crop, PUSH);
    m_image.setUberValue(140);
    // Both calls record a step without being told a push option for the strength: the crop lies at
    // the bottom of the stack, the strength on top.
    ASSERT_EQ(stack()->count(), 2);

    stack()->undo();
    EXPECT_EQ(m_image.uber()->value, 100);
    // The flags name what differs between the two states: undoing a strength change alters the
    // strength and the layer scaled by it.
    EXPECT_EQ(lastFlags(), Flags(VxmImage::CORRECTIONS | VxmImage::UBER));
    stack()->undo();
    EXPECT_EQ(m_image.cropSettings(), CropSettings());
    EXPECT_EQ(lastFlags(), Flags(VxmImage::CROP));
    // Redo brings back the crop alone. The count stays 2 since QUndoStack also counts steps that
    // are undone at the moment.
    stack()->redo();
    EXPECT_EQ(m_image.cropSettings(), crop);
    EXPECT_EQ(stack()->count(), 2);
}

TEST_F(ImageState, AStrengthThatScalesToTheSameLayerRecordsNothing)
{
    // A new image already stands at 100, so this call finds nothing to change.
    m_image.setUberValue(100);
    EXPECT_EQ(stack()->count(), 0);
    EXPECT_EQ(m_changes.count(), 0);
    EXPECT_EQ(m_image.uber()->value, 100);
}

TEST_F(ImageState, StrengthChangesKeepScalingTheSameBase)
{
    const QSharedPointer<Preset> preset = persistentPreset(60);
    m_image.setPreset(preset, QString(), NO_PUSH);
    const VXMParams base = m_image.uber()->params;
    m_image.setUberValue(150);
    // The 50 is applied to the stored base, not to the layer already scaled by 150, so moving the
    // strength up and down does not add up.
    m_image.setUberValue(50);
    EXPECT_EQ(m_image.uber()->params, base);
    UberSettings expected;
    expected.params = base;
    expected.value = 50;
    EXPECT_EQ(*m_image.preset()->params(0), uberParams(expected));

    // Any other change takes the strength as the new neutral point.
    m_image.setSkipped(true);
    // The strength stood at 50, so the offset becomes 50 - 100 = -50.
    EXPECT_EQ(m_image.uber()->offset, -50);
    EXPECT_TRUE(m_image.isSkipped());
    m_image.togleSkipped();
    EXPECT_FALSE(m_image.isSkipped());
}

TEST_F(ImageState, QuickStrengthChangesMergeIntoOneStep)
{
    m_image.setUberValue(120, PUSH_MERGEABLE);
    m_image.setUberValue(130, PUSH_MERGEABLE);
    // No times are passed here, so the calls have to follow one another within the merge window to
    // give a single step.
    m_image.setUberValue(140, PUSH_MERGEABLE);
    ASSERT_EQ(stack()->count(), 1);
    // One undo goes back to the state before the first call, 100, and not to 130.
    stack()->undo();
    EXPECT_EQ(m_image.uber()->value, 100);

    m_image.setUberValue(110, PUSH);
    // A push after an undo discards the undone step, so the count of 2 is these two alone. PUSH
    // keeps them apart however close they are.
    m_image.setUberValue(120, PUSH);
    EXPECT_EQ(stack()->count(), 2);
}

TEST_F(ImageState, CommandsMergeWithin700MillisecondsOfTheLastMerge)
{
    // The gap is the second command's time minus the first's, in milliseconds. 700 still merges
    // and 701 does not, a time that runs backwards (-5) counts as close, and both commands must be
    // PUSH_MERGEABLE.
    struct Case {
        qint64 gap;
        PushOption first;
        PushOption second;
        int steps;
    } const cases[] = {
        { 700, PUSH_MERGEABLE, PUSH_MERGEABLE, 1 },
        { 701, PUSH_MERGEABLE, PUSH_MERGEABLE, 2 },
        { -5, PUSH_MERGEABLE, PUSH_MERGEABLE, 1 },
        { 10, PUSH, PUSH_MERGEABLE, 2 },
        { 10, PUSH_MERGEABLE, PUSH, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gap);
        QUndoStack undo;
        const SharedVxmImageState a = m_image.cloneState();
        const SharedVxmImageState b = m_image.cloneState();
        const SharedVxmImageState d = m_image.cloneState();
        // The constructor takes the new state before the old one: this command leads from a to b,
        // the next from b to d.
        undo.push(new BaseCommand<VxmImageState>(QStringLiteral("uber"), c.first, &m_image, b, a, 10000));
        undo.push(new BaseCommand<VxmImageState>(QStringLiteral("uber"), c.second, &m_image, d, b, 10000 + c.gap));
        EXPECT_EQ(undo.count(), c.steps);
        if (c.steps == 1) {
            // The cast holds because only this command type is pushed. A merged command spans
            // both: the old state of the first, the new state and time of the second.
            const auto* merged = static_cast<const BaseCommand<VxmImageState>*>(undo.command(0));
            EXPECT_EQ(merged->oldState(), a);
            EXPECT_EQ(merged->newState(), d);
            EXPECT_EQ(merged->timeStamp(), 10000 + c.gap);
        }
    }

    // The time stamp moves on with each merge: a long run of close changes
    // stays one step.
    QUndoStack undo;
    // The times are 0, 600, 1200, 1800 and 2400. The last is far more than 700 from the first, but
    // each is only 600 after the one before.
    for (int i = 0; i < 5; ++i)
        undo.push(new BaseCommand<VxmImageState>(
            QStringLiteral("uber"), PUSH_MERGEABLE, &m_image, m_image.cloneState(), m_image.cloneState(), 600 * i));
    EXPECT_EQ(undo.count(), 1);
    // Commands of different texts never merge.
    undo.push(new BaseCommand<VxmImageState>(
        QStringLiteral("crop"), PUSH_MERGEABLE, &m_image, m_image.cloneState(), m_image.cloneState(), 2500));
    // 2500 is just 100 after the last merge, so it is the text that keeps the steps apart.
    EXPECT_EQ(undo.count(), 2);
}

// QUndoStack tries to merge two commands only when their ids are equal and not -1, so the text
// decides which commands can meet at all.
TEST_F(ImageState, CommandIdIsTheBigEndianStartOfTheTextsDigest)
{
    const QByteArray digest = QCryptographicHash::hash("uber", QCryptographicHash::Md5);
    // Each byte goes through quint8 before it is widened. Where char is signed, a byte such as
    // 0x9A would otherwise become 0xFFFFFF9A and overwrite the bytes above it.
    const qint32 expected = qint32((quint32(quint8(digest[0])) << 24) | (quint32(quint8(digest[1])) << 16)
        | (quint32(quint8(digest[2])) << 8) | quint32(quint8(digest[3])));
    const BaseCommand<VxmImageState> command(
        QStringLiteral("uber"), PUSH, &m_image, m_image.cloneState(), m_image.cloneState());
    EXPECT_EQ(command.id(), expected);
    EXPECT_EQ(BaseCommand<VxmImageState>::idOf(QStringLiteral("crop")),
        BaseCommand<VxmImageState>::idOf(QStringLiteral("crop")));
    EXPECT_NE(BaseCommand<VxmImageState>::idOf(QStringLiteral("crop")),
        BaseCommand<VxmImageState>::idOf(QStringLiteral("uber")));
}

TEST_F(ImageState, StackChangesCopyEveryLayer)
{
    // This local name hides the fixture's stack(), hence the undoStack() calls below.
    QVXMParams stack(4);
    stack.CopyParams(m_image.preset()->paramsStack());
    // These two edits make the stack differ from the image's own; without a difference the setter
    // would have nothing to record.
    stack.masks[1].type = 2;
    stack.setGradFiltersEnabled(true);
    m_image.setCorrectionParamsGF(&stack, QStringLiteral("settings"), PUSH);
    EXPECT_TRUE(m_image.preset()->paramsStack()->IsEqual(&stack));
    EXPECT_TRUE(lastFlags().testFlag(VxmImage::CORRECTIONS));
    const int steps = m_image.undoStack()->count();
    m_image.setCorrectionParamsGF(&stack, QStringLiteral("settings"), PUSH);
    EXPECT_EQ(m_image.undoStack()->count(), steps);
}
