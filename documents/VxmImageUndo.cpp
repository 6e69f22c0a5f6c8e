// The undoable state of an image document: the setters that build a new
// state from a copy of the current one, and setState, which installs it.
#include "VxmImage.h"

#include "BaseCommand.h"
#include "Preset.h"
#include "QVXMParams.h"
#include "RecordEquality.h"

namespace {

// setState() knows a strength change by this id alone, so another command using it would skip the
// rebase.
const QString kUberCommand = QStringLiteral("uber");

// Two null pointers are equal, and one null differs from a record; otherwise the contents decide.
bool rawDiffers(const QSharedPointer<VXMRAWParams>& a, const QSharedPointer<VXMRAWParams>& b)
{
    if (a == b)
        return false;
    if (!a || !b)
        return true;
    return *a != *b;
}

bool presetsDiffer(const QSharedPointer<Preset>& a, const QSharedPointer<Preset>& b)
{
    if (a == b)
        return false;
    if (!a || !b)
        return true;
    // The group is compared too, so a move to another group counts as a change of the corrections.
    return *a != *b || a->group() != b->group();
}

bool uberDiffers(const QSharedPointer<UberSettings>& a, const QSharedPointer<UberSettings>& b)
{
    if (a == b)
        return false;
    if (!a || !b)
        return true;
    return a->params != b->params || a->value != b->value || a->offset != b->offset;
}

} // namespace

// Hands out the record of the current state itself, not a copy. Writing through it would change
// that state without a command or a signal, so the setters edit a clone.
QSharedPointer<Preset> VxmImage::preset() const
{
    return m_currentState ? m_currentState->preset : QSharedPointer<Preset>();
}

QSharedPointer<UberSettings> VxmImage::uber() const
{
    return m_currentState ? m_currentState->uber : QSharedPointer<UberSettings>();
}

QSharedPointer<VXMRAWParams> VxmImage::rawParams() const
{
    return m_currentState ? m_currentState->rawParams : QSharedPointer<VXMRAWParams>();
}

CropSettings VxmImage::cropSettings() const
{
    return m_currentState ? m_currentState->crop : CropSettings();
}

// Needs a current state, as the pointer is dereferenced without a check.
SharedVxmImageState VxmImage::cloneState() const
{
    return SharedVxmImageState::create(*m_currentState);
}

bool VxmImage::isSkipped() const
{
    const QSharedPointer<Preset> p = preset();
    return p && p->params(0)->bSkip;
}

// The order matters: the command is announced while the old state is still current, the strength
// is rebased, the state is installed, and only then are listeners told what differs.
void VxmImage::setState(SharedVxmImageState state, QString cmdId, PushOption opt)
{
    if (!state)
        return;
    const SharedVxmImageState old = m_currentState;
    emit stateChanged(new BaseCommand<VxmImageState>(cmdId, opt, this, state, old), opt);

    // Every change but a strength change rebases the strength on the new
    // layer 0, so that later strength changes scale from there.
    if (cmdId != kUberCommand) {
        if (state->uber) {
            // A strength of 70 gives offset -30, and the new layer 0 becomes the base that goes
            // with it.
            state->uber->offset = state->uber->value - 100;
            if (state->preset)
                state->uber->params = *state->preset->params(0);
        }
        m_strengthBaseUpdated = false;
    }

    m_currentState = state;

    StateProperties props;
    // The first state has nothing to be compared with, so it is announced with no properties set.
    if (old) {
        if (uberDiffers(old->uber, state->uber))
            props |= UBER;
        if (rawDiffers(old->rawParams, state->rawParams))
            props |= RAW;
        if (presetsDiffer(old->preset, state->preset))
            props |= CORRECTIONS;
        if (old->crop != state->crop)
            props |= CROP;
    }
    emit requestStateChange(state, props);
}

void VxmImage::setPreset(QSharedPointer<Preset> preset, QString cmdId, PushOption opt)
{
    m_needsCategoryPreset = false;
    // A state always holds a preset: loads, corrections and the views read
    // it without checking.
    if (!preset || preset == m_currentState->preset)
        return;
    SharedVxmImageState copy = cloneState();
    // The caller's preset itself replaces the cloned one, so the state shares it from here on.
    copy->preset = preset;
    const bool persistent = preset->isPersistent();
    // A persistent preset starts at full strength; the rebase in setState() then gives offset 0.
    if (persistent && copy->uber)
        copy->uber->value = 100;
    setState(copy, cmdId, opt);
    if (persistent && preset != m_latestPersistentPreset) {
        m_latestPersistentPreset = preset;
        emit requestLatestPersistentPresetChange(preset);
    }
}

void VxmImage::setCorrectionParams(VXMParams params, QString cmdId, PushOption opt)
{
    const QSharedPointer<Preset> current = preset();
    if (!current || !(params != *current->params(0)))
        return;
    SharedVxmImageState copy = cloneState();
    *copy->preset->params(0) = params;
    // The clone carries the group of the old preset, so edited values must drop it here.
    copy->preset->setGroup(nullptr);
    setState(copy, cmdId, opt);
}

void VxmImage::setCorrectionParamsGF(const QVXMParams* paramsStack, QString cmdId, PushOption opt)
{
    const QSharedPointer<Preset> current = preset();
    if (!current || !paramsStack || current->paramsStack()->IsEqual(paramsStack))
        return;
    SharedVxmImageState copy = cloneState();
    copy->preset->paramsStack()->CopyParams(paramsStack);
    copy->preset->setGroup(nullptr);
    setState(copy, cmdId, opt);
}

void VxmImage::setCorrectionParamsRaw(QSharedPointer<VXMRAWParams> params)
{
    const QSharedPointer<VXMRAWParams> current = rawParams();
    // With RAW settings present, null or equal ones are ignored.
    if (current && !(params && *params != *current))
        return;
    SharedVxmImageState copy = cloneState();
    copy->rawParams = params;
    if (copy->preset)
        copy->preset->setGroup(nullptr);
    setState(copy, QStringLiteral("RAWParams"), PUSH);
}

void VxmImage::setUberValue(int value, PushOption opt, bool reset)
{
    const QSharedPointer<Preset> current = preset();
    const QSharedPointer<UberSettings> currentUber = uber();
    if (!current || !currentUber)
        return;
    UberSettings u = *currentUber;
    u.value = value;
    if (reset)
        u.offset = 0;
    const VXMParams scaled = uberParams(u);
    // The scaled layer decides, not the number: a new strength that leaves layer 0 as it is gets
    // dropped, value included.
    if (scaled == *current->params(0))
        return;
    SharedVxmImageState copy = cloneState();
    *copy->uber = u;
    *copy->preset->params(0) = scaled;
    copy->preset->setGroup(nullptr);
    // Under this id setState() keeps the old base, so moving from 50 to 80 scales the original
    // layer and not the one already scaled.
    setState(copy, kUberCommand, opt);
}

void VxmImage::setCropSettings(CropSettings settings, PushOption opt)
{
    if (!(settings != m_currentState->crop))
        return;
    SharedVxmImageState copy = cloneState();
    copy->crop = settings;
    setState(copy, QStringLiteral("crop"), opt);
}

void VxmImage::setSkipped(bool skip)
{
    const QSharedPointer<Preset> current = preset();
    if (!current || current->params(0)->bSkip == skip)
        return;
    VXMParams layer = *current->params(0);
    layer.bSkip = skip;
    // Going through setCorrectionParams() makes skipping an undo step of its own, which also
    // clears the group and rebases the strength.
    setCorrectionParams(layer, QStringLiteral("skip"), PUSH);
}

void VxmImage::togleSkipped()
{
    setSkipped(!isSkipped());
}
