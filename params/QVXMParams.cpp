/*
 * Holds a stack of correction records with one mask per record and a single crop. An object either
 * owns these arrays or is a view onto a caller's stack, and m_owns decides whether they are freed.
 * Copying gives an owning object, while the view constructor and the engine stack only pass
 * pointers along. A cached flag tells whether the gradient masks at positions 1 and 2 are in use;
 * it has to be kept in step with their types.
 */
#include "QVXMParams.h"

#include "DefaultParams.h"
#include "Environment.h"

#include <QtGlobal>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

void defaultMask(VXMMask* m)
{
    std::memset(m, 0, sizeof(*m));
    m->type = 0;
    m->centerX = 0.5f;
    m->centerY = 0.5f;
    m->feather = 0.5f;
}

void defaultCrop(VXMCropSettings* c)
{
    std::memset(c, 0, sizeof(*c));
    c->crop_center_x = 0.5f;
    c->crop_center_y = 0.5f;
    c->crop_w = 1.0f;
    c->crop_h = 1.0f;
}

// Exact comparison member by member, so padding bytes have no influence.
bool sameMask(const VXMMask& a, const VXMMask& b)
{
    return a.type == b.type && a.centerX == b.centerX && a.centerY == b.centerY && a.width == b.width
        && a.height == b.height && a.radius == b.radius && a.feather == b.feather && a.angle == b.angle
        && a.transparency == b.transparency && a.invert == b.invert;
}

bool sameCrop(const VXMCropSettings& a, const VXMCropSettings& b)
{
    return a.bFlipX == b.bFlipX && a.bFlipY == b.bFlipY && a.crop_alpha == b.crop_alpha
        && a.crop_center_x == b.crop_center_x && a.crop_center_y == b.crop_center_y && a.crop_w == b.crop_w
        && a.crop_h == b.crop_h;
}

bool gradFiltersOn(const VXMMask* masks, int count)
{
    return count >= 3 && (masks[1].type != 0 || masks[2].type != 0);
}

} // namespace

// A negative count becomes an empty stack, which still has a crop.
QVXMParams::QVXMParams(int count)
    : params(nullptr)
    , masks(nullptr)
    , crop(nullptr)
    , m_count(0)
    , m_owns(true)
    , m_gradFiltersEnabled(false)
{
    allocate(count);
    for (int i = 0; i < m_count; ++i) {
        DefaultParams::initializeDefaultParams(&params[i]);
        defaultMask(&masks[i]);
    }
    // Mask 0 gets type 1 while the others keep 0, so the flag computed below comes out false for a
    // new stack.
    if (m_count > 0)
        masks[0].type = 1;
    defaultCrop(crop);
    initializeGradFiltersEnabled();
}

// Builds four default layers, enough for the gradient masks and the finishing record at position
// 3, then replaces the first record. A null record leaves the defaults.
QVXMParams::QVXMParams(const VXMParams* record)
    : QVXMParams(4)
{
    if (record)
        params[0] = *record;
}

// Deep copy, crop included. The result owns its memory even when the source is a view.
QVXMParams::QVXMParams(const QVXMParams* other)
    : params(nullptr)
    , masks(nullptr)
    , crop(nullptr)
    , m_count(0)
    , m_owns(true)
    , m_gradFiltersEnabled(other->m_gradFiltersEnabled)
{
    allocate(other->m_count);
    std::copy(other->params, other->params + m_count, params);
    std::copy(other->masks, other->masks + m_count, masks);
    *crop = *other->crop;
}

// Borrows the caller's arrays: they must outlive this object, and changes made through it reach
// the caller.
QVXMParams::QVXMParams(VXMParamsStack* stack)
    : params(stack->params)
    , masks(stack->masks)
    , crop(stack->crop)
    , m_count(stack->count)
    , m_owns(false)
    , m_gradFiltersEnabled(false)
{
    initializeGradFiltersEnabled();
}

QVXMParams::~QVXMParams()
{
    release();
}

QVXMParams& QVXMParams::operator=(const QVXMParams& other)
{
    if (this == &other)
        return *this;
    VXMCropSettings* keptCrop = crop;
    const bool ownedCrop = m_owns;
    VXMParams* oldParams = params;
    VXMMask* oldMasks = masks;

    params = new VXMParams[std::max(other.m_count, 0)];
    masks = new VXMMask[std::max(other.m_count, 0)];
    // A view's old arrays belong to its caller, so they are dropped without being freed.
    if (m_owns) {
        delete[] oldParams;
        delete[] oldMasks;
    }
    m_count = other.m_count;
    std::copy(other.params, other.params + m_count, params);
    std::copy(other.masks, other.masks + m_count, masks);
    m_gradFiltersEnabled = other.m_gradFiltersEnabled;

    // The crop is not assigned. A view's crop belongs to its caller, so an
    // owning target gets a copy of its values.
    if (ownedCrop) {
        crop = keptCrop;
    } else {
        crop = new VXMCropSettings(*keptCrop);
    }
    // Set only after the old ownership has been used above. A view that is assigned to is from
    // then on detached from its caller's stack.
    m_owns = true;
    return *this;
}

void QVXMParams::allocate(int count)
{
    m_count = std::max(count, 0);
    params = new VXMParams[m_count];
    masks = new VXMMask[m_count];
    crop = new VXMCropSettings;
}

void QVXMParams::release()
{
    if (!m_owns)
        return;
    delete[] params;
    delete[] masks;
    delete crop;
    params = nullptr;
    masks = nullptr;
    crop = nullptr;
}

// Copies into the existing arrays, so the count stays the same and a view writes through to its
// caller's memory. Unlike assignment, this takes the crop as well.
void QVXMParams::CopyParams(const QVXMParams* other)
{
    Q_ASSERT(other->m_count >= m_count);
    // Never read past the end of a shorter stack.
    const int n = std::min(m_count, other->m_count);
    std::copy(other->params, other->params + n, params);
    std::copy(other->masks, other->masks + n, masks);
    *crop = *other->crop;
    m_gradFiltersEnabled = other->m_gradFiltersEnabled;
}

// The result borrows this object's arrays and must not outlive them. The call also changes the
// object: the first record gets the current version, and with gradient filters disabled the types
// of masks 1 and 2 are cleared for good.
int QVXMParams::ToVXMParamsStack(VXMParamsStack* out)
{
    const int version = Environment::pcversion();
    out->count = m_count;
    out->params = params;
    out->masks = masks;
    out->crop = crop;
    if (m_count > 0)
        params[0].iPCVersion = version;
    if (!m_gradFiltersEnabled && m_count >= 3) {
        masks[1].type = 0;
        masks[2].type = 0;
    }
    out->faces = nullptr;
    out->faceCount = 0;
    return version;
}

bool QVXMParams::IsEqual(const QVXMParams* other) const
{
    // Counting this side is enough: when the crop test is reached, the counts and mask types have
    // already been found equal.
    const int runs = numStackRuns();
    if (m_count != other->m_count || m_gradFiltersEnabled != other->m_gradFiltersEnabled)
        return false;
    for (int i = 0; i < m_count; ++i) {
        if (params[i] != other->params[i])
            return false;
        // Two masks of type 0 are equal whatever their geometry holds.
        if ((masks[i].type != 0 || other->masks[i].type != 0) && !sameMask(masks[i], other->masks[i]))
            return false;
    }
    // With a single run the crop is ignored, so stacks that differ only in crop compare equal.
    if (runs >= 2 && !sameCrop(*crop, *other->crop))
        return false;
    return true;
}

// The first record is always one run, whatever its mask type, and each later mask with a non-zero
// type adds one. Types 1, 0, 2, 1 give 3.
int QVXMParams::numStackRuns() const
{
    if (m_count < 2)
        return 1;
    int runs = 1;
    for (int i = 1; i < m_count; ++i)
        if (masks[i].type != 0)
            ++runs;
    return runs;
}

// Call again after changing the types of masks 1 or 2, because the flag does not follow them by
// itself.
void QVXMParams::initializeGradFiltersEnabled()
{
    m_gradFiltersEnabled = gradFiltersOn(masks, m_count);
}

bool QVXMParams::finishingToolsEnabled() const
{
    return m_count >= 4 && params[3].bGroupFinishing;
}

// Copies four members of the first record only; bgm_iBG and bgm_iFG keep their values. A null or
// empty source changes nothing.
void QVXMParams::CopyJobBGMaskParams(const QVXMParams* other)
{
    if (!other || m_count < 1 || other->m_count < 1)
        return;
    const VXMParams& from = other->params[0];
    VXMParams& to = params[0];
    to.bgm_iTolerance = from.bgm_iTolerance;
    to.bgm_iMaskParamA = from.bgm_iMaskParamA;
    to.bgm_iExposure = from.bgm_iExposure;
    to.bgm_iMaskParamB = from.bgm_iMaskParamB;
}

// Moves the records only; a whole layer also needs swapMasks() with the same indices. Callers must
// keep both indices in range, since Q_ASSERT does nothing in release builds.
void QVXMParams::swapParams(int a, int b)
{
    Q_ASSERT(a >= 0 && a < m_count && b >= 0 && b < m_count);
    if (a != b)
        std::swap(params[a], params[b]);
}

// The gradient flag is not recomputed here, although a swap can change the types at positions 1
// and 2.
void QVXMParams::swapMasks(int a, int b)
{
    Q_ASSERT(a >= 0 && a < m_count && b >= 0 && b < m_count);
    if (a != b)
        std::swap(masks[a], masks[b]);
}
