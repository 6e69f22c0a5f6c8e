#pragma once
// Dynamic tone step: changes the tones of an image by the models that the
// analysis computed with an AI engine.
//
// Models are 32-bit fixed point with the scale 65025 (255 * 255 = 1.0):
// - global: 54 values, [bin 0..8][channel 0..2][gain, offset];
// - local: 16 x 16 cells of 54 values, cell (row, column) at 864 * row + 54 * column;
// - weights: 16 x 16 weights of the local model against the global one.
// Bins sit at the tones 0, 255/8, ... 255 of a sample's 8-bit value (the
// high byte of a 16-bit sample). The image is changed in place; a fourth
// sample is never changed.

#include <cstdint>

#include "VXMRecords.h"

class IVXMProcessingDelegate;

struct DynamicModels {
    const int32_t* global = nullptr; // null: no models, the step does nothing
    const int32_t* local = nullptr;
    const int32_t* weights = nullptr;
};

// The built-in step. strength 0..100 mixes the result with the original
// (100 or more: the result alone); colourPreservation below 100 moves the
// result toward the original colour ratios at the new brightness (0: the
// ratios alone). channelSwap reads model channel k for sample 2 - k.
// Returns false, leaving the image unchanged, when there are no models.
bool DoDynamic(VexmoorImageTransfer* image, const DynamicModels& models, int strength, bool channelSwap,
    int colourPreservation);

// The step as the correction runs it: through the processing delegate when
// there is one and it accepts the work, else DoDynamic. Returns false when
// there are no models.
bool runDynamicStep(VexmoorImageTransfer* image, const DynamicModels& models, IVXMProcessingDelegate* delegate,
    int strength, int colourPreservation);
