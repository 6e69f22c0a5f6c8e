#pragma once
// Engine-side form of a VXMParamsStack: up to four layers as ParametersPC
// sets with their masks, one crop, the user's faces, the skip flag and the
// extra value of the save settings. The stack owns everything it holds.

#include <vector>

#include "ParametersPC.h"
#include "VXMRecords.h"

class ParametersPCStack {
public:
    explicit ParametersPCStack(int n);
    ~ParametersPCStack() = default;

    ParametersPCStack(const ParametersPCStack&) = delete;
    ParametersPCStack& operator=(const ParametersPCStack&) = delete;

    // The record, mask and crop pointers of s must be valid for its count.
    void FromVXMParamsStack(const VXMParamsStack* s, const VXMSaveSettings* settings);
    void CopyParams(const ParametersPCStack* other);
    void CopyFaces(const VXM_FACE* f, int n);
    void setDoFB(bool on);
    void setForDetector(VXMDetector*) { }

    int numStackRuns() const;
    bool IsEqual(const ParametersPCStack* other) const;
    bool doFB() const;
    bool doRedEye() const;
    bool doNoise() const;
    bool doPC() const;
    bool Skip() const { return skip; }
    const VXM_FACE* facesData() const { return faces.empty() ? nullptr : faces.data(); }

    std::vector<ParametersPC> params;
    std::vector<VXMMask> masks;
    VXMCropSettings crop;
    std::vector<VXM_FACE> faces; // empty stands for no face array
    int32_t faceCount;
    int32_t saveExtra;
    int32_t count;
    bool skip;
};

bool operator==(const VXMMask& a, const VXMMask& b);
bool operator==(const VXMCropSettings& a, const VXMCropSettings& b);
