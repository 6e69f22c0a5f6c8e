#pragma once
// Photographs for the face engine's tests: an RGB photograph in the engine's
// YUV formats and back, enlarged or turned copies, and the hand-measured
// astronaut face of tests/data scaled and turned with them.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "PhotoIO.h"
#include "SfbFaceRecords.h"
#include "SfbKernels.h"

namespace sfbtest {

// An engine image that owns its planes (no padding: stride = row bytes).
struct OwnedImage {
    GT_IMAGE image{};
    std::vector<uint8_t> planes[3];
};

// BT.601 limited range, chroma averaged over each 2 x 2 (4:2:0) or 2 x 1
// (4:2:2) block. Formats: GT_YUV420_P3, GT_YUV420_P2, GT_YVU420_P2,
// GT_YUYV, GT_UYVY, GT_YUV422_P3, GT_YUV444_P3; odd sizes are cut to even.
OwnedImage toEngine(const vxmtest::Rgb8& rgb, uint32_t format);
// The way back, for looking at results.
vxmtest::Rgb8 toRgb(const GT_IMAGE& image);

// The photograph enlarged by a whole factor (pixel repetition), or turned
// by 90 (clockwise on screen), -90 or 180 degrees.
vxmtest::Rgb8 enlarged(const vxmtest::Rgb8& rgb, int factor);
vxmtest::Rgb8 turned(const vxmtest::Rgb8& rgb, int degrees);

// The hand-measured face: boxes, iris centres and 68 landmark points.
struct MeasuredFace {
    SfbBox face{}, eye1{}, eye2{};
    SfbPoint iris1{}, iris2{};
    int32_t roll = 0;
    std::array<int32_t, 2 * 251> points{};
    int32_t x(int i) const { return points[size_t(2 * i)]; }
    int32_t y(int i) const { return points[size_t(2 * i + 1)]; }
    // The core's face record over points (which it points into).
    SfbCoreFace coreFace(int32_t id = 1);
};

// Reads tests/data/astronaut-face.txt; false with the reason in *why.
bool astronautFace(MeasuredFace* out, std::string* why);
// The face of an enlarged photograph, or of a turned one of side size.
MeasuredFace enlarged(const MeasuredFace& face, int factor);
MeasuredFace turned(const MeasuredFace& face, int degrees, int32_t width, int32_t height);

} // namespace sfbtest
