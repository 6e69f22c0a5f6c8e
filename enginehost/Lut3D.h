#pragma once
// 3D lookup tables: a LutContext holds one table of up to 16 points per
// axis, read from a table file, applied to 8- or 16-bit pixel buffers,
// composed with other tables and modified by a tone curve and a saturation
// change.
//
// Shared rules: a context is created and freed only through
// createLutContext / deleteLutContext. Applying a context never changes it,
// so one loaded table may be applied by several threads at once; combining
// and modifying change the destination and must not run while it is in
// use. Pixel buffers are interleaved with 3 or 4 samples (the fourth is
// never changed); strengths are percentages, 100 being the table itself.

#include <cstdint>

#include "VXMRecords.h"

constexpr int kLutMaxSize = 16;
constexpr int kLutPathCapacity = 1000;

// Results of lut3d_init.
constexpr int kLutOk = 0;
constexpr int kLutUnsupported = 22; // unknown extension or table size out of range
constexpr int kLutInvalidData = -1094995529; // unreadable file, syntax error, truncated or empty table

enum LutInterpolation {
    LUT_INTERP_NEAREST = 0,
    LUT_INTERP_TRILINEAR = 1,
    LUT_INTERP_TETRAHEDRAL = 2,
};

struct LutContext {
    char* path; // kLutPathCapacity zeroed bytes; the table file to read
    int32_t size; // points per axis, 2..16; 0 = empty table
    // table[r][g][b] = output R, G, B, nominally 0..1; only the first size
    // entries of each axis are used.
    float table[kLutMaxSize][kLutMaxSize][kLutMaxSize][3];
};

// A new empty context, or a copy of source's table; either way with its own
// zeroed path. Null when memory is short.
LutContext* createLutContext(const LutContext* source);
void deleteLutContext(LutContext* context);

// Copies path into the context's path buffer (at most kLutPathCapacity - 1
// bytes); false when it does not fit.
bool setLutContextPath(LutContext* context, const char* path);

// Makes the context the identity table of the given size (2..16).
void setLutContextIdentity(LutContext* context, int size);

// Reads the file named by the context's path. extension (compared without
// regard to case) selects the format: "cube", "dat", "3dl" or "m3d".
// Returns kLutOk, kLutUnsupported or kLutInvalidData; failures are logged.
int lut3d_init(LutContext* context, const char* extension);

// Applies the table in place. Nothing happens for a null or empty context
// or a strength below 1; strengths above 200 count as 200. With bgr the
// samples are B, G, R; with alpha a pixel has four samples.
void apply_lut_vxm(const LutContext* context, uint8_t* pixels, int stride, int width, int height, bool is16Bit,
    bool bgr, bool hasAlpha, int interpolation, int strength);

// Composes source after destination at the strength, so that applying the
// destination afterwards equals applying both in turn. An empty destination
// starts as the identity of the source's size. Returns 1 when composed or
// when there is nothing to do (null source, strength <= 0), 0 when the
// source is empty or its size differs from a non-empty destination's.
int combineWithLutContext(LutContext* destination, const LutContext* source, int strength);

// Changes every used entry by the 256-entry curve (may be null) and then by
// the saturation amount (-100 gives grey, 0 leaves the saturation).
void modifyLutContext(LutContext* context, const uint8_t* curve, int saturation);

// Wrappers over opaque context pointers.
bool CombineLuts(void* destination, void* source, int strength);
bool DoLUT(void* context, const VexmoorImageTransfer* image, bool bgr, int strength);
void applyContrastSaturationToLutContext(void* context, int contrast, int saturation);
