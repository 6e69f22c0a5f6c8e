#pragma once
// Image helpers of the face analysis: a transposed patch sampler, running
// window sums of a line, the brightest spot of a box, connected components
// of one value with their member lists and masks, and the dilation of one
// value. Shared rules: SfbKernels.h.

#include "SfbKernels.h"

struct SfbCore;

struct SfbTransposedPatchParams {
    int32_t outWidth; // output pixels per row
    int32_t outRows;
    int32_t sourceStride;
    int32_t outStride;
    int32_t startX; // 16.16 source column of output row 0
    int32_t startY; // 16.16 source row of output column 0
    int32_t stepX; // source columns per output row (16.16)
    int32_t stepY; // source rows per output column (16.16)
};

// Output row r reads source column round(startX + r stepX); its pixel k
// reads source row round(startY + k stepY). The caller keeps every sampled
// position inside the source.
void SfbSampleTransposedPatch(const SfbTransposedPatchParams* params, const uint8_t* source, uint8_t* out);

// out[i - first] = the sum of the n bytes of the line starting at index
// i - n / 2, for i = first .. last, the line's first and last bytes
// repeated beyond its ends. lineEnd is one past the last byte. 0; 97 for a
// null pointer, n < 1, last < first, first < 0, last <= 0 or a line not
// longer than last.
SfbResult SfbWindowSums(const uint8_t* lineStart, const uint8_t* lineEnd, int32_t* out, int32_t first, int32_t last,
    int32_t n);

// A connected component (8-connected) of one value.
struct SfbComponent {
    int32_t pixelCount;
    int32_t minX, minY, maxX, maxY; // inclusive bounds
    int32_t firstX, firstY; // first pixel found
    int32_t wantMembers; // 1 (default): SfbFinishComponents builds the lists
    SfbPoint* members; // pixelCount points in image coordinates (allocator-owned)
    uint8_t* mask; // over the bounds: 3 member, 2 touching background, 1 same value, 0 other
    SfbComponent* next;
    SfbComponent* prev;
    SfbComponent* mergedInto; // while labelling
};

// A labelling: its components and what SfbFinishComponents needs.
struct SfbLabelling {
    SfbAllocator* allocator;
    const GT_IMAGE* image;
    SfbBox box;
    int32_t value;
    int32_t finished; // bounds already in image coordinates
    SfbComponent* head;
    int32_t count;
};

// Labels the pixels equal to value in box (null: the whole image) of plane
// 0 of a grey image into *state (bounds relative to the box). 0; 97 when no
// pixel has the value; -3 (nothing stays allocated); -4 for a null
// argument or an empty box or one outside the image.
SfbResult SfbLabelComponents(SfbCore* core, const GT_IMAGE* image, SfbLabelling* state, const SfbBox* box,
    int32_t value);

// Moves the bounds into image coordinates and, for components that want
// them, builds the mask and the member list (value -1: the labelling's
// value). 0; 97 for an empty list; -3 when a component's buffers cannot be
// had: that component is unlinked and freed, the others are finished.
SfbResult SfbFinishComponents(SfbLabelling* state, int32_t value);

// Frees every component and its buffers; the state is left empty.
void SfbFreeComponents(SfbLabelling* state);

// The brightest spot of box on plane 0 of a grey image: the centre of the
// largest blob at the highest level present. 0; -1 when that level is 240
// or lower or the blob covers a tenth of the box or more; -3; -4.
SfbResult SfbFindBrightSpot(SfbCore* core, const GT_IMAGE* image, const SfbBox* box, SfbPoint* out);

// destination := value wherever a source pixel equal to value lies within
// Chebyshev distance radius (outside the image counts as other), other
// everywhere else. Both buffers are width x height bytes (destination may
// be source). 0; -3; -4 for a null buffer or a size below 1.
SfbResult SfbDilateValue(SfbAllocator* allocator, const uint8_t* source, int32_t width, int32_t height,
    uint8_t* destination, int32_t radius, uint8_t value, uint8_t other);
