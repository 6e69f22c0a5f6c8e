#pragma once
// Per-face region analysis of the core: the analysis records found or made
// by face id, with the mouth traces, eye measures, catchlight squares,
// cheek boxes, feature eligibility and slimming quad of each face.

#include "SfbCore.h"

// Fills the record of every face (found by id, else the first free slot;
// no slot: the face is skipped); analyseAll runs every part, else only the
// parts whose strengths are set. 97 for no face; else the last failure,
// or 0 when a part succeeded, 97 when none did (0 when the last face has
// no eye boxes).
SfbResult SfbAnalyzeFaceRegions(SfbCore* core, const GT_IMAGE* image, const SfbCoreFace* faces, int count,
    int analyseAll);

// The core's analysis of the faces; with ids, their ids in order of
// preference (both eye boxes first, then larger boxes).
SfbResult SfbCoreAnalyzeFaces(SfbCore* core, GT_IMAGE* image, const SfbCoreFace* faces, int count, int32_t* ids);
