#pragma once
// The thin layer between the engine host and the outside libraries: the
// core's correction, sharpening and resizing, the red-eye correction, and
// the mapping of image descriptors to both libraries' pixel formats.
//
// Every outside call goes through the engine host object's function table;
// a missing function makes the operation answer as stated. Outside results
// are only checked for zero. Nothing here logs.

#include <cstdint>

#include "ParametersPC.h"
#include "Pupilo.h"
#include "VXMRecords.h"
#include "VexmoorCore.h"

class PrecalcParams;
class VXMPlatformImpl;

// The three flags of a core pixel format as 0 or 1; zeros for an unknown code.
void vxmimagePropertiesFromFormat(int format, int* is16Bit, int* isBGR, int* hasAlpha);
// Four samples a pixel: stride at least 4 x width (8-bit) or 8 x width (16-bit).
bool hasAlpha(const VexmoorImageTransfer* img);
// The core format of a descriptor (VXMPIXELFORMAT).
int getPCFmt(const VexmoorImageTransfer* img, bool bgr);
// The red-eye library's format code of a descriptor.
int getReFmt(const VexmoorImageTransfer* img, bool bgr);
// A zeroed red-eye image record over the descriptor's pixels.
void fillReImage(_RE_IMAGE* out, const VexmoorImageTransfer* img, bool bgr);

// Zeroes param and fills it from p; returns doPC() of p.
int setPCV7Param(const ParametersPC& p, VXMPARAM* param);

// VXM_Apply in place with the analysis' profile. False without a profile or
// on a core failure; on success with returnExposure the strength the core
// chose is written to *exposure.
bool DoVexmoor(const ParametersPC& p, VexmoorImageTransfer* img, PrecalcParams* pre, void* unused,
    bool returnExposure, int* exposure, bool bgr, bool unused2);
// Corrects the analysis' red-eye regions in place. False when no red eyes
// were detected or the library fails; true for an empty list.
bool DoRedEye(PrecalcParams* pre, VexmoorImageTransfer* img, bool bgr);
// Swaps samples 0 and 2 of a 16-bit image with alpha when flag is set.
void swapRBinBGRA16(VexmoorImageTransfer* img, bool flag);
// Face beautification through the glue.
bool DoSFB(const ParametersPC& p, VexmoorImageTransfer* img, bool bgr, bool useAuto, bool relative,
    PrecalcParams* pre);

// Sharpens in place; amount is a percentage, or with automatic an offset
// -100..100 around the core's proposal. True when not enabled.
bool vxmSharpen(VXMIMAGE* image, bool enable, bool automatic, int amount, VXMPlatformImpl* platform, float radius,
    int threshold);
// Resizes src into a new malloc'd dst of at most width x height keeping the
// aspect (or, with crop, of exactly that size from a centred crop). The
// caller frees dst->pixels.
bool allocVxmResized(VXMIMAGE* src, VXMIMAGE* dst, int width, int height, bool crop, VXMPlatformImpl* platform);

// An 8-bit descriptor turned to blue-green-red order in place.
VexmoorImageTransfer BGR8from8(VexmoorImageTransfer img);
// dst := an 8-bit three-sample copy of the 16-bit src in a new malloc'd block
// (returned; the caller frees it).
uint8_t* create24from16bitPCITR(VexmoorImageTransfer* dst, const VexmoorImageTransfer* src);
// Debugging aid: writes height x stride bytes to "prefix_name_WxH_stride_S.raw".
void dump_data(const char* prefix, const void* data, const char* name, int width, int height, int stride);
