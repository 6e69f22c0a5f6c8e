#pragma once
// Glue between the engine host and the face beautification engine. One
// engine per analysed image lives in the image's PrecalcParams; the glue
// converts images to the engine's 8-bit three-plane YUV 4:2:0 input, runs
// detection and analysis, edits the face list and retouches images. Every
// function that takes a PrecalcParams takes its lock where it touches the
// face-engine members.

#include "ParametersPC.h"
#include "SfbRecords.h"
#include "VXMRecords.h"

class PrecalcParams;
class SfbEngine;

int SFB_GetChromaSize420(int w, int h);
void SFB_RGB888toUYVY_420_P3(VexmoorImageTransfer* img, void* out, bool bgr);
void SFB_UYVY_420_P3toRGB888(VexmoorImageTransfer* img, void* yuv, bool bgr, void* before);
GT_IMAGE* SFB_AllocFullYUV(PrecalcParams* pre, VexmoorImageTransfer* img, bool bgr);
void SFB_FreeFullYUV(PrecalcParams* pre);
bool SFB_DetectFaces(PrecalcParams* pre, VexmoorImageTransfer* img, bool bgr);
bool SFB_AnalyzeFaces(PrecalcParams* pre, bool wantAuto, VexmoorImageTransfer* img, bool bgr);
bool SFB_InitAnalyze(VexmoorImageTransfer* img, VexmoorImageTransfer* img2, bool wantAuto, bool bgr, bool detect,
    PrecalcParams* pre, const SFB_FACE* faces, int count);
bool SFB_InitAnalyze_YUV(GT_IMAGE* image, bool wantAuto, PrecalcParams* pre, SFB_FACE* faces, int count);
bool SFB_AddFaces(PrecalcParams* pre, const SFB_FACE* faces, int count);
bool SFB_ReplaceFace(PrecalcParams* pre, const SFB_FACE* face);
bool SFB_GetFaceList(PrecalcParams* pre, SFB_FACE** faces, int* count);
void SFB_FillEmptyEyeCenters(PrecalcParams* pre, SFB_FACE** faces, int* count);
void SFB_DestroyFaceSet(PrecalcParams* pre);
void SFB_Free(PrecalcParams* pre);
bool SFB_Process(const ParametersPC& p, VexmoorImageTransfer* img, bool bgr, bool useAuto, bool relative,
    PrecalcParams* pre);
void SFB_updateFaceRectAndAngle(SFB_FACE* face);
void SFB_InitFaceWithIdAndEyeCenters(SFB_FACE* dst, const SFB_FACE* src);

// Face engine entry points the engine host calls itself when it resets the
// faces of an analysis: a new engine into *engine (0 on success), and the
// release of an engine through its own table.
int SfbEngineCreate(SfbEngine** engine);
void SfbEngineRelease(SfbEngine* engine);
