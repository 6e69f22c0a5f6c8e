#pragma once
// Eye shadow: up to three colour layers around both eyes of every face.
// Each layer's grey shape (template set A) is warped through its mesh onto
// a frame built from the eye corners, drawn into a whole-image mask at a
// reduced scale, and the image's luma, Cb and Cr move toward the layer's
// colour under that mask.

#include <cstdint>

#include "SfbCore.h"

// The layer tables: layer k (0..2), component c (0 Y, 1 Cb, 2 Cr) at
// tables + (3 k + c) 256.
constexpr int kSfbEyeShadowTableBytes = 9 * 256;

// The mode clamped to 1..4.
int32_t SfbEyeShadowMode(int32_t mode);

// The three layers' (Y, Cb, Cr) targets of a clamped mode: the three
// colours, or for mode 4 colour 1's chroma at luma 250, 175 and 125.
void SfbEyeShadowTargets(int32_t mode, const uint8_t colours[3][3], uint8_t targets[3][3]);

// Entry i of each table: (i (4096 - w) + w target) >> 12, w = 4096 s / 255
// with s the strength capped at 255.
void SfbBuildEyeShadowTables(int32_t strength, int32_t mode, const uint8_t colours[3][3], uint8_t* tables);

// The mask's reduction factor for a face: from the image size and the
// first eye's corner extent max(|x15 - x12|, |y15 - y12|).
uint32_t SfbEyeShadowReduction(uint32_t width, uint32_t height, const int32_t* landmarks);

// work = landmarks / factor (truncating toward zero), 250 points.
void SfbEyeShadowWorkLandmarks(const int32_t* landmarks, uint32_t factor, int32_t* work);

// A region the eye features work on: active, of a checked shape, with both
// eye boxes and its landmarks.
bool SfbEyeFaceEligible(const SfbFaceRegions& region);

// Folds one face's result into a position's status (starting at 97): the
// first failure stays, a success turns 97 into 0.
void SfbFoldFaceStatus(SfbResult* status, SfbResult face);

// count (at most 8) points first, first + 1, ... of a 250-point landmark
// buffer sampled along the curve through landmarks a, b, c, d; left as they
// were when the curve cannot be sampled.
void SfbSampleLid(SfbCore* core, int32_t* landmarks, int a, int b, int c, int d, int first, int count);

// The frames (106-116, 156-166) and lid curves (100-105, 150-155) of both
// eyes on work landmarks, along the first eye's axis.
void SfbEyeShadowFrames(SfbCore* core, int32_t* work);

// The position: the status of the eye-shadow bit. 97 without regions or
// without a face to work on; 0 when every face was drawn; -3 when a buffer
// or a layer's template could not be had; -4 for a factor beyond the image;
// a layer application's own code. A failed face never stops the others.
SfbResult SfbEyeShadowPass(SfbCore* core);
