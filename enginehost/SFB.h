#pragma once
// Glue between the engine host and the face beautification engine. One
// engine per analysed image lives in the image's PrecalcParams; the glue
// converts images to the engine's 8-bit three-plane YUV 4:2:0 input
// (BT.601, limited range), runs detection and analysis, edits the face list
// and retouches images, writing back only the pixels the engine changed.
//
// Every function that takes a PrecalcParams takes its lock where it touches
// the face-engine members; globalMutexSFBProcess is taken inside it (never
// the other way round) around detection and around every engine run with
// blemish removal. Only failures of the face search are logged (on
// standard error); they are also kept as the search's state. Images with
// 16-bit samples are
// converted from their high bytes and written back as value << 8.

#include <mutex>

#include "ParametersPC.h"
#include "SfbRecords.h"
#include "VXMRecords.h"

class PrecalcParams;
struct SfbEngine;

// Serialises face detection and blemish removal across all images.
extern std::mutex globalMutexSFBProcess;

// Samples of one chroma plane of a w x h image: ceil(w / 2) x ceil(h / 2).
int SFB_GetChromaSize420(int w, int h);
// Y plane (stride w), then U and V planes (stride ceil(w / 2)) at out.
void SFB_RGB888toUYVY_420_P3(VexmoorImageTransfer* img, void* out, bool bgr);
// Writes back every pixel of rows 6 and below whose Y, U or V in yuv differs
// from before; the fourth sample is never touched.
void SFB_UYVY_420_P3toRGB888(VexmoorImageTransfer* img, void* yuv, bool bgr, void* before);
// The 4:2:0 copy of img kept in pre (an earlier copy is freed first); null
// when pre is null or memory is short.
GT_IMAGE* SFB_AllocFullYUV(PrecalcParams* pre, VexmoorImageTransfer* img, bool bgr);
void SFB_FreeFullYUV(PrecalcParams* pre);

// Detection into the face list (the engine must exist); true when the
// engine answered 0 or 97 (nothing found).
bool SFB_DetectFaces(PrecalcParams* pre, VexmoorImageTransfer* img, bool bgr);
// Landmarks for the faces in the list and, with wantAuto, the engine's
// automatic settings per face; false without faces or on failure.
bool SFB_AnalyzeFaces(PrecalcParams* pre, bool wantAuto, VexmoorImageTransfer* img, bool bgr);
// A fresh engine state for img: faces given by the caller, else detected,
// then analysed. img2 and detect are not used. False when face
// beautification was not requested for pre or the engine refused.
bool SFB_InitAnalyze(VexmoorImageTransfer* img, VexmoorImageTransfer* img2, bool wantAuto, bool bgr, bool detect,
    PrecalcParams* pre, const SFB_FACE* faces, int count);
bool SFB_InitAnalyze_YUV(GT_IMAGE* image, bool wantAuto, PrecalcParams* pre, const SFB_FACE* faces, int count);
// Appends faces placed by their two eye centres (the engine numbers them).
bool SFB_AddFaces(PrecalcParams* pre, const SFB_FACE* faces, int count);
// Gives the face with face's id the new eye centres, on a new engine; the
// faces must be analysed again afterwards.
bool SFB_ReplaceFace(PrecalcParams* pre, const SFB_FACE* face);
// The engine's own list (not a copy), eye centres filled in. False also when
// the face search failed (SFB_GetFaceSearch): no list is not "no faces".
bool SFB_GetFaceList(PrecalcParams* pre, SFB_FACE** faces, int* count);

// What the face search of the current image came to: faces found (or given
// by the caller), the detector ran and found none, or detection or analysis
// failed (the face kit missing or broken, the landmark model missing or
// unreadable, memory short).
enum SfbFaceSearch : int32_t {
    SFB_SEARCH_NOT_RUN = 0,
    SFB_SEARCH_FOUND = 1,
    SFB_SEARCH_NO_FACE = 2,
    SFB_SEARCH_FAILED = 3,
};
// The state of pre's face search; on failure *code (when given) is the
// engine's result and *why (when given) a sentence for the user.
SfbFaceSearch SFB_GetFaceSearch(PrecalcParams* pre, int32_t* code = nullptr, const char** why = nullptr);
// The sentence for a failed search's code.
const char* SFB_FaceSearchFailure(int32_t code);
void SFB_FillEmptyEyeCenters(PrecalcParams* pre, SFB_FACE** faces, int* count);
void SFB_DestroyFaceSet(PrecalcParams* pre);
// Frees the whole face-engine state of pre when face beautification was
// requested for it.
void SFB_Free(PrecalcParams* pre);
// Retouches img in place, face by face, with settings made from p: the
// engine's automatic settings as the start with useAuto, and the
// retouching strengths taken relative to them with relative. True unless
// the image's depth is unknown.
bool SFB_Process(const ParametersPC& p, VexmoorImageTransfer* img, bool bgr, bool useAuto, bool relative,
    PrecalcParams* pre);
// Face box and roll angle from the two eye centres.
void SFB_updateFaceRectAndAngle(SFB_FACE* face);
void SFB_InitFaceWithIdAndEyeCenters(SFB_FACE* dst, const SFB_FACE* src);

// The engine settings record made from a parameter set (strengths 0..255),
// without colours and make-up when full is false.
_SFB_ENGINE_CFG SFB_SettingsFromParams(const ParametersPC& p, bool full);
// A user strength v (0..255) taken relative to the automatic value a: 128
// keeps a, 0 gives 0, 255 gives 255.
int SFB_RelativeStrength(int v, int a);

// The settings of face faceIndex (0 first) of one image: the user's,
// relative to the automatic ones when given; smoothing of all skin and
// skin toning of the full body only with the first face.
_SFB_ENGINE_CFG SFB_FaceSettings(const _SFB_ENGINE_CFG& user, const _SFB_ENGINE_CFG* automatic, int faceIndex);

// Packed 4:2:2 helpers: rows of U, Y0, V, Y1 quadruples written in place
// (or, for the debug form, packed at row stride 2 * w), and back to
// interleaved samples with 255 in a fourth sample.
void SFB_RGB888toUYVY_422(void* data, int w, int h, int stride, bool bgr, bool alpha);
void SFB_RGB888toUYVY_422_DEBUG(void* data, int w, int h, int stride, bool bgr, bool alpha);
void SFB_UYVY_422toRGB888(void* data, int w, int h, int stride, bool bgr, bool alpha, PrecalcParams* pre);
// High bytes of the first 3 * w samples of every row; strides in bytes.
void get8From16(uint16_t* src, uint8_t* dst, int w, int h, int dstStride, int srcStride);
// src << 8 into every 16-bit sample whose high byte differs from src.
void blend8on16ifChanged(uint16_t* dst, uint8_t* src, int w, int h, int srcStride, int dstStride);
// Debugging aid: writes h x stride bytes and, with cfg, its 136 bytes into
// the current folder.
void SFB_dump_data(const char* prefix, void* data, const char* name, int w, int h, int stride,
    _SFB_ENGINE_CFG* cfg);

// Releases an engine through its own table (null is ignored).
void SfbEngineRelease(SfbEngine* engine);
