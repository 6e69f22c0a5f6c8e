#pragma once
// Skin smoothing: skin found on the core's small copy (a global chroma test,
// then a colour box learnt from each face), its connected areas turned into
// smoothing regions appended to the core's records, and per region an
// edge-aware target luma and blend weight on a grid about 222 pixels per
// largest face, blended into the image's luma band by band on four threads.
// Only luma changes. Shared rules: SfbKernels.h.
//
// Memory: every buffer comes from the core's allocator and goes back before
// the stage returns; workImage, analysisGrey and smoothMean are empty
// afterwards. Records the stage appends live in core->faceRegions (an array
// of 100 is made when there is none; it goes with the run's work images).
// Threads: the stage runs on its caller's thread and starts a pool of four
// per region; it keeps no process-wide state, so engines may smooth at once.

#include "SfbCore.h"
#include "SfbKernels.h"
#include "SfbSkinBlendKernels.h"

// Weight scale by strength: 0 below 5, 2048 at 255, about 2048 s^2 / 65025.
extern const int32_t kSmoothStrengthTable[256];

// 0 when a region was smoothed; 97 nothing smoothed (image unchanged); 98
// the progress callback asked to stop; -1 a blend rectangle outside its
// grid box; -3 no memory; -4 an empty work copy or grid box, a format the
// blend kernels do not take, or a type or blend level outside 1..3; -6 a
// format the face colour model does not take.
SfbResult SfbSmoothSkinStage(SfbCore* core);

// The pipeline's entry: takes type, mode and blend level from the core's
// settings (and bit 0 of the run flags into coreFlags), then runs the stage.
SfbResult SfbSmoothSkinPosition(SfbCore* core);

// Without a record: the RMS chroma distance from grey over every 16th pixel
// of workImage sets skinToneLevel and the two chroma bounds. With one: over
// every 2nd pixel of its skinSampleBox into its chromaSpread (15 when the box
// is under 2 x 2). 0; -4 for an empty workImage or an unread format.
SfbResult SfbMeasureChromaSpread(SfbCore* core, SfbFaceRegions* region);

// analysisGrey := 254 where workImage passes the chroma skin test, else 0.
// 0; -3; -4 empty workImage; -6 format.
SfbResult SfbBuildGlobalSkinMask(SfbCore* core);

// Clears a frame of window / 2 pixels around a grey map, then one box blur
// of that window over it; the blur's result.
SfbResult SfbClearFrameAndBlur(SfbCore* core, GT_IMAGE* grey, uint32_t window);

// Each interior pixel (9 .. h - 9 rows, 9 .. w - 10 columns) of a grey map
// becomes the mean of the 4 x 4 block around it; progress after each row.
// 0; 98; -3; -4 for a null or empty map.
SfbResult SfbBoxMean4InPlace(SfbCore* core, GT_IMAGE* grey);

// Lowers the weight at grid position (x, y) inside the record's mouth and
// eye boxes (by min(w / 8, 13)) or near them (by min(w / 8, 6)). The position
// is brought into the boxes' workWidth x workHeight frame first.
void SfbAttenuateNearFeatures(const SfbCore* core, int32_t x, int32_t y, const SfbFaceRegions* region, uint8_t* weight);

// One band of the blend, as the pool runs it.
struct SfbSmoothBand {
    const uint8_t* weights;
    const uint8_t* targets;
    uint8_t* image;
    int32_t columns;
    int32_t rows;
    const int32_t* spans;
    int32_t imageStride;
    int32_t mapStride;
    int32_t hi;
    const SfbSkinToneFloors* tones; // the region's tables, owned by the stage
    SfbSkinBlendKernel kernel;
};

// Pool task: the band's kernel over its rows.
void SfbSmoothBandTask(void* band);
