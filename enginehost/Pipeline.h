#pragma once
// The correction pipeline's entry used by the engine host's apply
// operations: the whole parameter stack applied in place to one buffer.
//
// img describes the caller's pixels (never resized); original, when not
// null, is an untouched copy of the same layout for the strength blend.
// The analysis and the detector (may be null) belong to the caller. iso and
// cameraModel are accepted and not used. filterRecord is the Photoshop
// host's filter record or null. Progress is reported from progressBase on
// through callback (may be null) with context; true from the callback asks
// the pipeline to stop. Returns true when the stack asks to be skipped,
// otherwise the result of the last run executed (false after a stop).

#include "IVXMPlatform.h"
#include "VXMRecords.h"

class ParametersPCStack;
class PrecalcParams;

bool applyCorrectionToBufferStacked(VexmoorImageTransfer img, uint8_t* original, ParametersPCStack* stack,
    PrecalcParams* precalc, VXMDetector* detector, int iso, const char* cameraModel, void* filterRecord,
    int progressBase, int progressTotal, ProgressCallback callback, void* context);
