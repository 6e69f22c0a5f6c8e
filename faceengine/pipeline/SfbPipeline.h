#pragma once
// The beautification pipeline over the prepared core: faces to region
// records at working scale, their analysis and measurement, then the
// seventeen retouching positions in their fixed order. Shared helpers of
// the positions: grid factors, box scaling kept inside an image.

#include <cstdint>

#include "SfbCore.h"

// 0 when the sequence ran (the report holds each position's status), 97
// without faces to work on, -3 when the region list cannot be reserved,
// -4 for a face box outside the working frame.
SfbResult SfbProcessPipeline(SfbCore* core, const SfbCoreFace* faces, int count);

// One position of the sequence: its report slot, its strength in the core
// and its routine. A null routine leaves the position out.
struct SfbPipelinePosition {
    int bit; // SfbFeature bit number, the report slot
    int32_t SfbCore::*strength;
    SfbResult (*run)(SfbCore* core);
};

// The sequence as the pipeline runs it, and the count of its entries.
extern const SfbPipelinePosition kSfbPipelinePositions[];
extern const int kSfbPipelinePositionCount;

// Runs the positions in order: each with a non-zero strength and a
// routine writes that routine's result into its report slot.
void SfbRunPipelinePositions(SfbCore* core, const SfbPipelinePosition* positions, int count);
// The analysis records of the run's regions, when the core holds none: true
// when they were made (then faceAnalysisValid is 1 when the analysis
// succeeded, 0 when it failed). SfbPipelineFreeAnalyses releases them.
bool SfbPipelineAnalyseRegions(SfbCore* core);
void SfbPipelineFreeAnalyses(SfbCore* core);

// 10-bit factor from a grid of size from to one of size to; 0 for from 0.
uint32_t SfbGridFactor(uint32_t to, uint32_t from);

// box scaled by the two factors, x and width, y and height rounded apart;
// width and height then cut so that the box ends inside width x height.
SfbBox SfbScaleBoxInside(const SfbBox& box, uint32_t factorX, uint32_t factorY, int32_t width, int32_t height);

// The face's four boxes brought from the working frame to the core image.
void SfbFaceToImageScale(const SfbCore* core, const SfbCoreFace& face, SfbCoreFace* out);
