#pragma once
// Blush: each usable face's two cheek boxes painted into a cheek mask at
// 1/k of the image, softened, stretched and limited to the measured skin,
// then the image tinted toward the blush colour under that weight inside
// one box per face (overlapping boxes merged).

#include <cstdint>

#include "SfbCore.h"

// The stage's sizes for a prepared core.
struct SfbBlushPlan {
    int32_t k; // reduction factor, a power of two
    int32_t copyWidth; // reduced copy and skin mask: image / 2k
    int32_t copyHeight;
    int32_t cheekWidth; // cheek mask: image / k
    int32_t cheekHeight;
};

// One face's blush box in image pixels; active 0 once merged into another.
struct SfbBlushBox {
    SfbBox box;
    int32_t active;
};

// The power of two nearest to ((max(width, height, 640) / 320) + 1) / 2,
// the smaller on a tie.
int32_t SfbBlushFactor(uint32_t width, uint32_t height);

// The factor and the sizes, widths even for 4:2:2 and 4:2:0 codes and
// heights for 4:2:0.
void SfbPlanBlush(const SfbCore* core, SfbBlushPlan* plan);

// The analysis record of a face id: the first with that id, or null.
const SfbFaceAnalysis* SfbBlushAnalysisOf(const SfbCore* core, int32_t faceId);

// A face's two cheek boxes in cheek-mask pixels, clipped to the mask
// (out[i] may have zero width or height); *largest grows to the larger
// side of each box as scaled. false when the record holds no cheeks.
bool SfbBlushCheekRects(const SfbCore* core, const SfbBlushPlan& plan, const SfbFaceRegions& region,
    const SfbFaceAnalysis& analysis, SfbBox out[2], int32_t* largest);

// The blush box of a face in image pixels: both cheeks grown by the
// largest cheek side, clamped to the image and made even by format.
SfbBox SfbBlushBoxOfFace(const SfbCore* core, const SfbBlushPlan& plan, const SfbFaceRegions& region,
    const SfbFaceAnalysis& analysis, int32_t largest);

// Merges touching or overlapping active boxes until none overlap: the
// union goes to the larger box (the later one on equal areas).
void SfbMergeBlushBoxes(SfbBlushBox* boxes, int count);

// The three tint tables of strength (1..255) and colour (Y, Cb, Cr).
void SfbBuildBlushTables(int32_t strength, const uint8_t colour[3], uint8_t* tableY, uint8_t* tableCb,
    uint8_t* tableCr);

// The pipeline position: tints the core's image and returns the status.
SfbResult SfbBlushStage(SfbCore* core);
