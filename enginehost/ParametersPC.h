#pragma once
// Engine-side working copy of one correction layer. The engine host never
// computes from a VXMParams directly: FromVXMParams folds the group switches
// into the individual switches, widens the core's switches to int32 and
// drops looks whose switches are off. LUT slots are non-owning pointers
// filled by the look cache before a correction.

#include <string>

#include "ParametersPCMembers.h"
#include "VXMParams.h"

struct LutContext;

// Scales value toward min (strength < 0) or max (strength > 0);
// strength runs -100 .. 100, 0 leaves value unchanged.
float Uber(float value, float min, float max, int strength);

class ParametersPC {
public:
    ParametersPC();
    explicit ParametersPC(const ParametersPC* other);
    ~ParametersPC() = default;

    ParametersPC(const ParametersPC&) = default;
    ParametersPC& operator=(const ParametersPC&) = default;

    void SetToDefault();
    void SetToDummy();
    void CopyParams(const ParametersPC* other);
    bool IsEqual(const ParametersPC* other) const;

    void FromVXMParams(const VXMParams* p);
    void ToVXMParams(VXMParams* p) const;

    bool doFB() const;
    void setDoFB(bool on) { bSkipFB = !on; }
    bool doPC() const;
    bool doVXMPlatform() const;
    bool DisableUnsupported(int kind);
    void CopyWithUberStrength(const ParametersPC* src, int strength);

    static float GetMax(const char* name);
    static VXM_GUID zeroGuid();
    static std::string stringFromGuid(const VXM_GUID& g);
    static VXM_GUID guidFromString(const std::string& s);

    static std::string GetVibrancyLutGuid();
    static std::string GetSkinToneLutGuid();
    static std::string GetNeutralDensityLutGuid();
    static std::string GetFinishingSaturationMinusLutGuid();
    static std::string GetFinishingSaturationPlusLutGuid();
    static std::string GetFinishingTempMinusLutGuid();
    static std::string GetFinishingTempPlusLutGuid();
    static std::string GetFinishingTintMinusLutGuid();
    static std::string GetFinishingTintPlusLutGuid();
    static std::string GetFinishingVibranceMinusLutGuid();
    static std::string GetFinishingVibrancePlusLutGuid();
    static std::string GetSplitColorColdMinusGuid();
    static std::string GetSplitColorColdPlusGuid();
    static std::string GetSplitColorWarmMinusGuid();
    static std::string GetSplitColorWarmPlusGuid();

#define VXM_PC_DECLARE_VALUE(type, name) type name;
#define VXM_PC_DECLARE_SWITCH(name) int32_t name;
#define VXM_PC_DECLARE_GUID(name) VXM_GUID name;
#define VXM_PC_DECLARE_LUT(name) LutContext* name;
    VXM_PC_VALUES(VXM_PC_DECLARE_VALUE)
    VXM_PC_CONDITIONAL_VALUES(VXM_PC_DECLARE_VALUE)
    VXM_PC_SWITCHES(VXM_PC_DECLARE_SWITCH)
    VXM_PC_GUIDS(VXM_PC_DECLARE_GUID)
    VXM_PC_LUT_SLOTS(VXM_PC_DECLARE_LUT)
#undef VXM_PC_DECLARE_VALUE
#undef VXM_PC_DECLARE_SWITCH
#undef VXM_PC_DECLARE_GUID
#undef VXM_PC_DECLARE_LUT

    VXMP_SELECTIVECOLOR selectiveColor[8];

    bool bFresh; // set by construction, SetToDefault and SetToDummy; IsEqual on a fresh set is false
    bool bSkipFB; // face beautification suppressed; written only by setDoFB
    int32_t iIso; // ISO of the image for the core, -1 when unknown
};
