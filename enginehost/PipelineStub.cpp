// Stand-in until the correction pipeline lands: nothing is corrected.
#include "Pipeline.h"

bool applyCorrectionToBufferStacked(VexmoorImageTransfer, uint8_t*, ParametersPCStack*, PrecalcParams*,
    VXMDetector*, int, const char*, void*, int, int, ProgressCallback, void*)
{
    return false;
}
