#pragma once
// The inner-lip points 62-67 of every face: found in a rotated patch of
// the mouth between the traced mouth contours, completed on cubic splines
// through the mouth corners. Shared rules: SfbKernels.h.

#include "SfbFaceRecords.h"
#include "SfbKernels.h"

struct SfbCore;

// Writes the derived points 62-67 into the landmark buffer of every record
// with shapeOk set and those points still zero; scaleX / scaleY (10-bit)
// bring the records' boxes to the core image. Stops at the record whose
// spline set-up is refused; the records before it stay measured.
void SfbMeasureFaceRegions(SfbCore* core, SfbFaceRegions* regions, int32_t count, int32_t scaleX,
    int32_t scaleY);

// Per column of a w x h mouth patch (size), the upper and lower inner-lip
// rows between the analysis's traced contours, and the opening between
// them marked 1 in mask (w x h bytes, cleared first). box is the face box
// in patch units (only its width is read). Rows outside the traced span
// repeat its end columns. 0; 97 when eight or fewer mask pixels remain;
// -4 for a null mask, patch or analysis, an empty size or no traces; -3.
SfbResult SfbMarkMouthOpening(SfbCore* core, const SfbBox* box, SfbPoint size, const uint8_t* luma,
    const uint8_t* chroma, const SfbFaceAnalysis* analysis, uint8_t* mask, int32_t* upperRows,
    int32_t* lowerRows);

// The inner-lip points across the mouth at the middle of landmarks indexA
// and indexB: the mean of the curve points near that middle, kept when it
// lies strictly between the pair. Writes an out slot (x, y) only when it
// places it.
void SfbInnerLipPoints(const int32_t* points, int indexA, int indexB, int32_t count, const SfbPoint* upperCurve,
    const SfbPoint* lowerCurve, int32_t* outUpper, int32_t* outLower);

// Stretches or shrinks source (sourceCount entries) to destinationCount
// entries; a single source entry fills every destination entry.
void SfbResampleProfile(const int32_t* source, int32_t sourceCount, int32_t* destination,
    int32_t destinationCount);

// The sampling step of a mouth patch: the power of two nearest to the long
// side (at least 1024) over 1024, ties to the smaller one.
int32_t SfbMouthPatchStep(int32_t width, int32_t height);

// Makes xs[1 .. n] distinct (a repeated value moves one past its first
// copy) and sorts both arrays by xs ascending, as the spline set-up needs.
void SfbPrepareSplinePoints(int64_t* xs, int64_t* ys, int32_t n);

// Moves inner lip points 62-67 placed by the face kit's fit onto the lip
// edges of image (the fit may sit a pixel or two off them): each point of
// an open pair moves along the image's vertical, within a third of the
// pair's opening (at least two pixels), to the row where the luma rises and
// the red chroma falls most going down (upper lip) or the reverse (lower
// lip). Only for a mouth wider than tall; points of a pair opened less than
// three pixels stay. Nothing when a patch cannot be had. teethFound, when
// given, gets per pair (62/65, 63/66, 64/67) 1 where both edges were clear
// and the rows between them brighter than the lips beyond: teeth.
void SfbSnapInnerLips(SfbAllocator* allocator, const GT_IMAGE* image, int32_t* points, uint8_t* teethFound = nullptr);
