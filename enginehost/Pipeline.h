#pragma once
// The correction pipeline: one parameter set, or a whole parameter stack,
// applied in place to one buffer in a fixed order of steps.
//
// One set (applyCorrectionToBuffer): the core's pre-processing pass, the
// pre-processing exposure, the pre-correction looks (merged into one table
// when they can be), the dynamic tone step, a noise-only core pass after a
// fresh analysis, the core pass and its blend at the overall strength,
// red-eye correction, face beautification, the post-correction looks,
// per-channel offsets, the finishing curves and the finishing looks.
// A stack (applyCorrectionToBufferStacked): layer 0 on the whole image,
// every further layer whose mask is on on a copy blended back through its
// mask, then local contrast, sharpening and background detection and
// balancing on the whole image.
//
// img describes the caller's pixels (interleaved R, G, B and an untouched
// fourth sample; 8 or 16 bits), never resized. original, when not null, is
// an untouched copy of the same layout for the strength blend; without it
// the pipeline copies the pixels itself when a blend needs them. The
// analysis, the parameters (their look slots filled) and the detector (may
// be null) belong to the caller; two members of the parameters change
// during a call and are restored before it returns. iso and cameraModel
// are accepted and not used. filterRecord is the Photoshop host's filter
// record or null; with one, nothing stops the pipeline.
//
// Progress: the pipeline reports progressBase + 2 ... + 6 per run through
// callback (may be null) with context, and total as the total; true from
// the callback stops the run: the steps up to face beautification that
// follow are skipped, the remaining reports are still made, and the run
// returns false without its post-correction steps. The pixel steps run on
// worker threads that they join before returning; nothing here takes a
// lock, so the caller serialises corrections of one buffer.

#include "IVXMPlatform.h"
#include "VXMRecords.h"

class ParametersPC;
class ParametersPCStack;
class PrecalcParams;

// True when every step ran, false after a stop.
bool applyCorrectionToBuffer(VexmoorImageTransfer img, uint8_t* original, ParametersPC* params,
    PrecalcParams* precalc, VXMDetector* detector, int iso, const char* cameraModel, void* filterRecord,
    int progressBase, int progressTotal, ProgressCallback callback, void* context);

// True when the stack asks to be skipped (nothing is done); otherwise the
// result of the last run executed (false for a null or empty stack). Local
// layer k (counting the masked layers from 0) reports from
// trunc(progressTotal * k / runs).
bool applyCorrectionToBufferStacked(VexmoorImageTransfer img, uint8_t* original, ParametersPCStack* stack,
    PrecalcParams* precalc, VXMDetector* detector, int iso, const char* cameraModel, void* filterRecord,
    int progressBase, int progressTotal, ProgressCallback callback, void* context);
