#pragma once
// The face-steered whole-image correction and its estimate: two samples
// measured on worker threads, tone curves blended through a soft face mask,
// skin gain curves keeping each pixel's luma, and the image corrected in
// place in bands on a pool of four threads.

#include <cstdint>

#include "SfbImage.h"
#include "SfbImageCorrection.h"
#include "SfbRecords.h"

struct SfbCore;
struct SfbCoreFace;

struct SfbImageCorrectionParams {
    int32_t size; // 12
    int32_t toneStrength; // 0..255, 0 off
    int32_t colourStrength; // 0..255, 0 off
};

// Worker jobs (argument: the measurement record of the .cpp): the face box
// cropped to a 100-pixel long side, and the whole image at most 640, each
// converted into a GT_RGB24 sample.
void SfbMeasureFaceBoxJob(void* job);
void SfbMeasureWholeImageJob(void* job);

// Gain curves of a GT_RGB24 face sample: first gains from its skin bands,
// the sample corrected by them in place keeping luma, second gains from the
// corrected sample, their product (at most 1 << 20), and both ends eased
// toward 1024. -6 for
// a sample that is not GT_RGB24 or is empty, -4 for null.
SfbResult SfbBuildColourGains(GT_IMAGE* sample, int32_t gains[3][256]);

// Reduction of the face mask (a power of two) for an image size.
uint32_t SfbFaceMaskReduction(uint32_t width, uint32_t height);

// The soft face mask around face (image pixels) at reduction e: a GT_GREY8
// image of width / e by height / e (rounded up to even as the format's
// chroma needs), 255 over the widened face box, box-blurred. 0; -4 for a
// zero mask size; -3 without memory.
SfbResult SfbBuildFaceMask(
    SfbCore* core, const GT_IMAGE* image, const SfbBox* face, uint32_t reduction, GT_IMAGE* mask);

// Band limits of an image height: limits[0] = 0 ... limits[n] = height for
// mask step S; returns n (at most capacity - 1 bands are written).
int32_t SfbCorrectionBands(
    uint32_t height, uint32_t step, bool evenLimits, int32_t* limits, int32_t capacity);

// One band's task record.
struct SfbCorrectionTask {
    int32_t result;
    int32_t firstRow;
    int32_t endRow; // exclusive
    const GT_IMAGE* image;
    const int32_t* difference; // face tone curve minus outer tone curve
    const int32_t* outerScaled; // outer tone curve times 256
    const GT_IMAGE* mask;
    const int32_t* gainRed; // 768 entries: entry s holds gain[s / 3]
    const int32_t* gainGreen;
    const int32_t* gainBlue;
    uint8_t toneStrength;
    uint8_t colourStrength; // 0..89
};

// Band tasks: GT_YUV444_P3, GT_YUV422_P3, GT_YUV420_P2, GT_YUV420_P3; and
// packed GT_YUYV, GT_UYVY.
void SfbCorrectBandPlanar(void* task);
void SfbCorrectBandPacked(void* task);

// Core operations: the correction in place (0, 97 with nothing to do, or a
// failure with the pixels unchanged), and the estimate's two scores 1..5
// (written only on success).
SfbResult SfbCoreApplyImageCorrection(SfbCore* core, GT_IMAGE* image, const SfbCoreFace* faces, int count,
    const SfbImageCorrectionParams* params);
SfbResult SfbCoreEstimateImageCorrection(SfbCore* core, GT_IMAGE* image, const SfbCoreFace* faces, int count,
    uint8_t* toneScore, uint8_t* colourScore);

// The two scores from the tone targets and gain curves of the estimate.
void SfbCorrectionScores(const SfbToneTargets& targets, const int32_t gains[3][256], uint8_t* toneScore,
    uint8_t* colourScore);
