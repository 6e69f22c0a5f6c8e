#pragma once
// Curve helpers of the landmark-driven stages: a cubic spline through a
// few points, the angle between two points, even sampling of a four-point
// Catmull-Rom curve and the contour arcs around both eyes.
// Shared rules: SfbKernels.h.

#include "SfbKernels.h"

struct SfbCore;

// Second derivatives (16.16, clamped to -7208 .. 7209) of the spline
// through (xs[i], ys[i]), i = 1 .. n (index 0 unused; xs strictly
// increasing), with a zero second derivative at the first point and zero
// slope at the last. 0; -4 for a null argument or n < 2; -3 when the work
// array cannot be had (y2 untouched).
SfbResult SfbSplineSetup(SfbCore* core, const int64_t* xs, const int64_t* ys, int32_t n, int64_t* y2);

// The spline's value at x, rounded to a pixel; outside xs[1] .. xs[n] the
// end interval is extended.
int32_t SfbSplineEvaluate(const int64_t* xs, const int64_t* ys, const int64_t* y2, int32_t n, int64_t x);

// Direction from p1 to p2 in whole degrees, -180 .. 180; 0 for equal points.
void SfbPointAngle(SfbPoint p1, SfbPoint p2, int32_t* out);

// n points at the distances step, 2 step, ... n step along the curve
// through control[0 .. 3] (step = length / (n + 1)). Writes nothing when
// n < 1, the curve has zero length or its padded list cannot be had.
void SfbSampleCurve(SfbCore* core, const SfbPoint control[4], SfbPoint* out, int32_t n);

// From the eye corners 12, 15 and 18, 21 of a 250-slot landmark buffer,
// writes the arcs 112 .. 128 and 162 .. 178 above, below and beside both
// eyes, turned with the eye line 15 -> 12.
void SfbDeriveContourPoints(int32_t* landmarks);
