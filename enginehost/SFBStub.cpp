// Stand-ins until the face-engine glue lands: no face engine, no faces,
// images are never retouched.
#include "SFB.h"

// Adding 1 before halving rounds odd sides up: 5 x 3 gives 3 * 2 = 6 samples, where 5 * 3 / 4
// would give only 3.
int SFB_GetChromaSize420(int w, int h)
{
    return ((w + 1) / 2) * ((h + 1) / 2);
}

void SFB_RGB888toUYVY_420_P3(VexmoorImageTransfer*, void*, bool) { }
void SFB_UYVY_420_P3toRGB888(VexmoorImageTransfer*, void*, bool, void*) { }
GT_IMAGE* SFB_AllocFullYUV(PrecalcParams*, VexmoorImageTransfer*, bool) { return nullptr; }
void SFB_FreeFullYUV(PrecalcParams*) { }
bool SFB_DetectFaces(PrecalcParams*, VexmoorImageTransfer*, bool) { return false; }
bool SFB_AnalyzeFaces(PrecalcParams*, bool, VexmoorImageTransfer*, bool) { return false; }
bool SFB_InitAnalyze(VexmoorImageTransfer*, VexmoorImageTransfer*, bool, bool, bool, PrecalcParams*,
    const SFB_FACE*, int)
{
    return false;
}
bool SFB_InitAnalyze_YUV(GT_IMAGE*, bool, PrecalcParams*, SFB_FACE*, int) { return false; }
bool SFB_AddFaces(PrecalcParams*, const SFB_FACE*, int) { return false; }
bool SFB_ReplaceFace(PrecalcParams*, const SFB_FACE*) { return false; }
// Neither output is written, so a caller must not read *faces or *count after false.
bool SFB_GetFaceList(PrecalcParams*, SFB_FACE**, int*) { return false; }
void SFB_FillEmptyEyeCenters(PrecalcParams*, SFB_FACE**, int*) { }
void SFB_DestroyFaceSet(PrecalcParams*) { }
void SFB_Free(PrecalcParams*) { }
// Reports success with img untouched, so a caller carries on with the unretouched pixels.
bool SFB_Process(const ParametersPC&, VexmoorImageTransfer*, bool, bool, bool, PrecalcParams*) { return true; }
void SFB_updateFaceRectAndAngle(SFB_FACE*) { }
void SFB_InitFaceWithIdAndEyeCenters(SFB_FACE*, const SFB_FACE*) { }

// A null engine gives -4. Otherwise *engine is cleared before -1 is returned, so the caller is not
// left holding a stale pointer.
int SfbEngineCreate(SfbEngine** engine)
{
    if (!engine)
        return -4;
    *engine = nullptr;
    return -1;
}

void SfbEngineRelease(SfbEngine*) { }
