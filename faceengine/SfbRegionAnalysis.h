#pragma once
// Per-face region analysis of the core: the analysis records found or made
// by face id. The measurements themselves are not built yet: records keep
// zero measurements (face quad not valid, feature mask 0).

#include "SfbCore.h"

// 97 for no face; else 0 (records found or taken for every face that has
// one or a free slot).
SfbResult SfbAnalyzeFaceRegions(SfbCore* core, const GT_IMAGE* image, const SfbCoreFace* faces, int count,
    int analyseAll);
// Stores a face's measurements in its analysis record; nothing yet.
SfbResult SfbMeasureFaceRegions(SfbCore* core, SfbFaceRegions* record, int a, int b, int c);

// The core's analysis of the faces; with ids, their ids in order of
// preference (both eye boxes first, then larger boxes).
SfbResult SfbCoreAnalyzeFaces(SfbCore* core, GT_IMAGE* image, const SfbCoreFace* faces, int count, int32_t* ids);
