#pragma once
// Effective equality of the engine records: two corrections are the same
// when every member that changes the result agrees. Documents record a new
// undoable state, loaders restart a correction and the preset catalogue
// matches a stack through these operators.
//
// VXMParams rules, in short: a switch counts only while its group switch is
// on; some values count only in some modes (exposure strength only without
// automatic strength selection, the output look only while it is on, ...);
// iNoiseSensitivity, pcOpacity, bgm_iMaskParamA, bgm_iMaskParamB and
// iPCVersion never count. A few modes are read from one side only, so the
// operator is not symmetric in every case: ASSOn and the looks switches of
// the right-hand record, bGroupEyes, bBuiltinInLutFoliage, bSkintoneAuto
// and dp2_bAuto of the left-hand one. Floats compare exactly.
//
// The background members count only outside the Photoshop plug-in, and the
// skin-tone switches follow the environment's parameter version.

#include "VXMRecords.h"

bool operator==(const VXMParams& a, const VXMParams& b);
inline bool operator!=(const VXMParams& a, const VXMParams& b) { return !(a == b); }

// The RAW settings only; the embedded correction record and iOutputDepth
// are not compared. The custom white-balance values count only for
// iWhiteBalance 128, tint and temperature only for 129.
bool operator==(const VXMRAWParams& a, const VXMRAWParams& b);
inline bool operator!=(const VXMRAWParams& a, const VXMRAWParams& b) { return !(a == b); }

// Clears the eleven group switches bGroupTone .. bGroupFinishing; the skin
// tone and selective-colour group switches stay. Returns params.
VXMParams* disableAllProcessingGroups(VXMParams* params);
