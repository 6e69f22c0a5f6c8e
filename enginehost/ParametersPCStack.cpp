/*
 * Holds the layer stack that the correction runs read: layer 0 is the main correction, and a
 * further layer takes part when its mask type is not 0. A stack is sized once at construction,
 * then filled from a record or from another stack, and the query methods answer from that state.
 * The skip flag overrides them: a skipped stack counts as one run and asks for no step.
 */
#include "ParametersPCStack.h"

#include <algorithm>
#include <cstring>

bool operator==(const VXMMask& a, const VXMMask& b)
{
    return a.type == b.type && a.centerX == b.centerX && a.centerY == b.centerY && a.width == b.width
        && a.height == b.height && a.radius == b.radius && a.feather == b.feather && a.angle == b.angle
        && a.transparency == b.transparency && a.invert == b.invert;
}

bool operator==(const VXMCropSettings& a, const VXMCropSettings& b)
{
    return a.bFlipX == b.bFlipX && a.bFlipY == b.bFlipY && a.crop_alpha == b.crop_alpha
        && a.crop_center_x == b.crop_center_x && a.crop_center_y == b.crop_center_y && a.crop_w == b.crop_w
        && a.crop_h == b.crop_h;
}

// The vectors are sized from n, not from count, because count is declared after them and so is
// initialised later. A negative n gives an empty stack. Layer 0 starts with mask type 1 and the
// others with 0, which leaves them off.
ParametersPCStack::ParametersPCStack(int n)
    : params(size_t(std::max(n, 0)))
    , masks(size_t(std::max(n, 0)))
    , crop()
    , faceCount(0)
    , saveExtra(0)
    , count(std::max(n, 0))
    , skip(false)
{
    for (int i = 0; i < count; ++i) {
        VXMMask& m = masks[size_t(i)];
        std::memset(&m, 0, sizeof(m));
        m.type = i == 0 ? 1 : 0;
        m.centerX = 0.5f;
        m.centerY = 0.5f;
    }
    std::memset(&crop, 0, sizeof(crop));
    crop.crop_center_x = 0.5f;
    crop.crop_center_y = 0.5f;
    crop.crop_w = 1.0f;
    crop.crop_h = 1.0f;
}

void ParametersPCStack::FromVXMParamsStack(const VXMParamsStack* s, const VXMSaveSettings* settings)
{
    if (!s)
        return;
    const int n = std::min(count, int(s->count));
    // Only layers that both sides have are overwritten: with count 4 and two layers in s, layers 2
    // and 3 keep their earlier parameters and masks.
    for (int i = 0; i < n; ++i) {
        params[size_t(i)].FromVXMParams(&s->params[i]);
        masks[size_t(i)] = s->masks[i];
    }
    if (s->crop)
        crop = *s->crop;
    CopyFaces(s->faces, s->faceCount);
    skip = s->count > 0 && s->params && s->params[0].bSkip;
    if (settings)
        saveExtra = settings->iSaveExtra;
}

void ParametersPCStack::CopyParams(const ParametersPCStack* other)
{
    if (!other || other == this)
        return;
    const int n = std::min(count, other->count);
    for (int i = 0; i < n; ++i) {
        params[size_t(i)].CopyParams(&other->params[size_t(i)]);
        masks[size_t(i)] = other->masks[size_t(i)];
    }
    crop = other->crop;
    faces = other->faces;
    faceCount = other->faceCount;
    skip = other->skip;
    saveExtra = other->saveExtra;
}

void ParametersPCStack::CopyFaces(const VXM_FACE* f, int n)
{
    if (!f || n <= 0) {
        faces.clear();
        faceCount = 0;
        return;
    }
    // f must not point into this stack's own faces, since assign() may not read from the vector it
    // replaces.
    faces.assign(f, f + n);
    faceCount = n;
}

void ParametersPCStack::setDoFB(bool on)
{
    for (ParametersPC& p : params)
        p.setDoFB(on);
}

// The main layer always counts, whatever its mask type; mask types 1, 0, 2, 3 give 3 runs.
int ParametersPCStack::numStackRuns() const
{
    if (skip || count <= 1)
        return 1;
    int runs = 1;
    for (int i = 1; i < count; ++i)
        if (masks[size_t(i)].type != 0)
            ++runs;
    return runs;
}

bool ParametersPCStack::IsEqual(const ParametersPCStack* other) const
{
    if (!other)
        return false;
    const int runs = numStackRuns();
    if (runs != other->numStackRuns() || count != other->count || skip != other->skip)
        return false;
    for (int i = 0; i < count; ++i) {
        if (!params[size_t(i)].IsEqual(&other->params[size_t(i)]))
            return false;
        const VXMMask& a = masks[size_t(i)];
        const VXMMask& b = other->masks[size_t(i)];
        // Two masks that are both off match, whatever their other fields hold.
        if ((a.type != 0 || b.type != 0) && !(a == b))
            return false;
    }
    // The crop only matters for placing the masks of local layers, so with a single run a
    // different crop still compares equal.
    if (runs == 1)
        return true;
    return crop == other->crop;
}

bool ParametersPCStack::doFB() const
{
    return count > 0 && params[0].doFB() && !skip;
}

bool ParametersPCStack::doRedEye() const
{
    return !skip && count > 0 && params[0].redeye == 1;
}

bool ParametersPCStack::doNoise() const
{
    return !skip && count > 0 && params[0].noiseRemovalOn == 1;
}

bool ParametersPCStack::doPC() const
{
    if (skip || count <= 0)
        return false;
    if (params[0].dp2_bEnable)
        return true;
    for (int i = 0; i < count; ++i)
        if (masks[size_t(i)].type != 0 && params[size_t(i)].doPC())
            return true;
    return false;
}
