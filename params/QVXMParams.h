#pragma once
// The Qt-side parameter stack: count correction layers, each a full
// VXMParams record with its mask, and one crop for the whole stack.
// Layer 0 is the main correction and always runs; layers 1 and 2 are the
// graduated filters; layer 3 holds the finishing tools. A layer after 0
// runs only while its mask type is non-zero.
//
// A stack either owns its three arrays or is a view of a caller's
// VXMParamsStack (nothing is released then). The arrays are exposed for
// reading and writing in place: params[i] and masks[i] for 0 <= i <
// count(), *crop. A plain value object without a lock: a task that shares
// a stack with another thread works on its own copy.

#include "RecordEquality.h"
#include "VXMRecords.h"

class QVXMParams {
public:
    // count owned layers with the current edition's defaults; mask 0 covers
    // the whole image, the others are off; the crop is neutral.
    explicit QVXMParams(int count);
    // A 4-layer stack as above whose layer 0 is a copy of the record.
    explicit QVXMParams(const VXMParams* record);
    // A deep copy of other: layers, masks, crop and the graduated-filter flag.
    explicit QVXMParams(const QVXMParams* other);
    // A view of the caller's record, which must outlive the stack.
    explicit QVXMParams(VXMParamsStack* stack);
    ~QVXMParams();

    QVXMParams(const QVXMParams&) = delete;
    // Takes other's count, layers, masks and graduated-filter flag into new
    // arrays of its own; the crop stays this stack's. Meant for owning
    // stacks (a view becomes owning, leaving the caller's arrays alone).
    QVXMParams& operator=(const QVXMParams& other);

    int count() const { return m_count; }
    bool owns() const { return m_owns; }

    // Copies the first count() layers and masks of other (which should
    // have at least that many), the crop and the graduated-filter flag;
    // count and ownership stay.
    void CopyParams(const QVXMParams* other);

    // Points out at this stack's arrays (valid only while the stack
    // lives), stamps layer 0 with the environment's parameter version and,
    // when the graduated filters are off, switches masks 1 and 2 off for
    // good. No faces. Returns the parameter version.
    int ToVXMParamsStack(VXMParamsStack* out);

    // Same layer count and graduated-filter flag, equal layers (see
    // RecordEquality.h), equal masks wherever either side's is on, and the
    // same crop when this stack runs more than layer 0.
    bool IsEqual(const QVXMParams* other) const;

    // 1 + the layers after layer 0 whose mask is on.
    int numStackRuns() const;

    bool gradFiltersEnabled() const { return m_gradFiltersEnabled; }
    // Leaves the masks as they are.
    void setGradFiltersEnabled(bool enabled) { m_gradFiltersEnabled = enabled; }
    // True when the stack has 3 or more layers and mask 1 or 2 is on.
    void initializeGradFiltersEnabled();

    // bGroupFinishing of layer 3; false for stacks of fewer than 4 layers.
    bool finishingToolsEnabled() const;

    // Takes bgm_iTolerance, bgm_iMaskParamA, bgm_iExposure and
    // bgm_iMaskParamB of other's layer 0 into layer 0; null changes nothing.
    void CopyJobBGMaskParams(const QVXMParams* other);

    // Exchange two layer records or two masks; indices must be below count().
    void swapParams(int a, int b);
    void swapMasks(int a, int b);

    VXMParams* params;
    VXMMask* masks;
    VXMCropSettings* crop;

private:
    void allocate(int count);
    void release();

    int32_t m_count;
    bool m_owns;
    bool m_gradFiltersEnabled;
};
