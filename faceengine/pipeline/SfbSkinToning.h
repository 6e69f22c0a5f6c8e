#pragma once
// Skin toning: a reduced copy of the image, a skin mask at one eighth of
// the image size shaped by the toning area (faces only or all skin), and
// the mode's tone tables applied under that mask inside the toning box.

#include <cstdint>

#include "SfbCore.h"
#include "SfbSkinToneTables.h"

enum : int32_t {
    SFB_TONING_AREA_FACE = 1,
    SFB_TONING_AREA_FULL_BODY = 2,
};

// The stage's sizes and windows for a prepared core.
struct SfbSkinToningPlan {
    int32_t maskWidth; // image width / 8
    int32_t maskHeight;
    int32_t area; // toning area after the face-size override
    int32_t largest; // index of the largest in-use region, -1 without one
    uint32_t faceMax; // its larger side, working frame
    uint32_t faceScale; // G: faceMax, or the working frame's larger side / 5
    uint32_t faceInMask; // F: G in mask pixels
    uint32_t maskBlur[2]; // windows of the two first mask blurs (1 pass each)
    uint32_t weightBlur; // full body: 2 passes; faces: 3 passes
    uint32_t noFaceBlur; // faces area without a face: the mask's blur (1 pass)
    int32_t window; // P of the full-body smoothing (odd)
    int32_t ringRows; // the smoothing's running sums: P + 1 rows
    int32_t ringWidth; // of mask width + 1 sums
    int32_t pad; // margin of the faces' toning box
};

// 0; -4 for an image under 8 px on a side; 97 without an in-use face when
// run flag bit 0 is clear.
SfbResult SfbPlanSkinToning(const SfbCore* core, SfbSkinToningPlan* plan);

// Roll angle in degrees to the entry of the 5-degree percent tables,
// for any angle.
int32_t SfbSkinToningAngleIndex(int32_t roll);

// The feathered rectangle of one face in the weight image (mask pixels),
// widened for roll and shifted for turn; width or height may be 0.
SfbBox SfbSkinToningFaceRect(const SfbCore* core, const SfbSkinToningPlan& plan, const SfbFaceRegions& region);

// The faces' toning box from the union of their rectangles (left, top,
// right, bottom): the union grown by the pad and cut to the mask; the
// whole mask for an empty union.
SfbBox SfbSkinToningBoxOfUnion(const SfbSkinToningPlan& plan, int32_t left, int32_t top, int32_t right,
    int32_t bottom);

// Moves each pixel of the toning box (mask pixels) toward the tables under
// the skin mask (GT_GREY8, one eighth of the image, stride = width; the
// planar path reads ceil(image height / 8) rows). The tables become delta
// tables. Large boxes are done in bands over four threads whose pool comes
// from allocator (null: this thread only); the result is the same. 0; -4
// for a box or image it cannot use; -6 for another format; the planar
// kernel's code.
SfbResult SfbApplySkinToneTables(SfbAllocator* allocator, GT_IMAGE* image, SfbSkinToneTables* tables,
    const GT_IMAGE* mask, const SfbBox& box);

// The pipeline position: tones the core's image and returns the status.
SfbResult SfbSkinToningStage(SfbCore* core);
