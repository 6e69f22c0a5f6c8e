#pragma once
// Per-face records of the beautification stages: the core's face, the
// analysis record kept between calls, and the pipeline's region record.
// Boxes are in the core's workWidth x workHeight frame unless a field says
// otherwise. The analysis record keeps a fixed layout (408 bytes, checked
// below); no caller depends on the others' byte layout.

#include <cstddef>
#include <cstdint>

#include "SfbImage.h"
#include "SfbRecords.h"

// The engine's internal face.
struct SfbCoreFace {
    int32_t sizeTag; // 104 (520 on skin-area records)
    int32_t faceId;
    SfbBox faceBox;
    int32_t rollAngle; // degrees
    int32_t secondAngle; // always 0
    SfbBox eyeBox1; // zero width or height: absent
    SfbBox eyeBox2;
    SfbBox mouthBox;
    int32_t* landmarks; // 250 (x, y) slots and the attribute entry, or null
    int32_t landmarkCapacity; // 250 when present
    int32_t attribute[2];
};

// A face-slimming quad in face coordinates.
struct SfbFaceQuad {
    int32_t extentX;
    int32_t extentY;
    int32_t referenceWidth; // face box size the quad was made for
    int32_t referenceHeight;
    int32_t centreX;
    int32_t centreY;
    int32_t corners[4][2];
    int32_t valid; // 0 or 1
    int32_t validExtra; // copied together with valid
};

// One eye as the analysis measured it.
struct SfbEyeMeasure {
    SfbBox box;
    int32_t found;
    int32_t irisX;
    int32_t irisY;
    int32_t irisRadius;
    int32_t upperLid;
    int32_t lowerLid;
};

// The traced mouth opening: per patch column the row of three curves.
struct SfbMouthContours {
    int32_t* curveA; // upper contour (allocator-owned, patchWidth entries)
    int32_t* curveB; // lower contour
    int32_t* curveC; // slit
    int32_t startColumn;
    int32_t endColumn;
    int32_t patchWidth;
    int32_t faceWidth;
    int32_t found;
};

// The analysis of one face, kept by the core and found by face id.
struct SfbFaceAnalysis {
    uint32_t faceId; // a record whose fields are all zero is a free slot
    SfbMouthContours mouth;
    SfbEyeMeasure eyeMeasure1;
    SfbEyeMeasure eyeMeasure2;
    int32_t eyesFaceWidth;
    int32_t eyesFound;
    SfbEyeMeasure catchlightEye1;
    SfbEyeMeasure catchlightEye2;
    int32_t catchlightFaceWidth;
    int32_t catchlightDone;
    int32_t catchlightAligned;
    int32_t existingSpots[4];
    SfbFaceQuad slimQuad; // slimQuad.valid: usable
    int32_t cheeksFound;
    int32_t cheeksFaceWidth;
    SfbBox cheek1;
    SfbBox cheek2;
    int32_t feature200Ready;
    int32_t feature200FaceWidth;
    int32_t feature400Ready;
    int32_t feature400FaceWidth;
    int32_t feature800Ready;
    int32_t feature800FaceWidth;
    uint32_t featureMask;
    int32_t reserved[6]; // zero; the record is 408 bytes
};
static_assert(sizeof(SfbFaceAnalysis) == 408, "analysis record size");
static_assert(offsetof(SfbFaceAnalysis, mouth.curveA) == 8, "analysis record: upper contour");
static_assert(offsetof(SfbFaceAnalysis, mouth.curveB) == 16, "analysis record: lower contour");
static_assert(offsetof(SfbFaceAnalysis, mouth.curveC) == 24, "analysis record: slit");
static_assert(offsetof(SfbFaceAnalysis, mouth.patchWidth) == 40, "analysis record: patch width");
static_assert(offsetof(SfbFaceAnalysis, mouth.found) == 48, "analysis record: mouth found");

// The pipeline's per-face region record.
struct SfbFaceRegions {
    // Its landmark copy is in the image's own pixels, not in the work frame.
    SfbCoreFace coreFace;
    SfbBox workFaceBox; // the face box at working scale
    int32_t shapeOk;
    int32_t valid; // 1 on face records, 0 on the skin-area records
    SfbBox skinSampleBox; // in workImage pixels
    int32_t skinMeanY;
    int32_t skinMeanCb;
    int32_t skinMeanCr;
    int32_t shineFound;
    uint8_t shineBlurWindow;
    int32_t shineLevel;
    int32_t faceSkinRegion;
    int32_t chromaSpread;
    GT_IMAGE measureImage1; // stay empty: the measurement writes points
    GT_IMAGE measureImage2;
    SfbBox smallFaceBox; // the face box at the analysisWidth x analysisHeight scale
};
