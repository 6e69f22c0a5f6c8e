#pragma once
// The power-of-two reduction of a whole-image feature mask: large enough
// that the mask holds at most 4,194,304 pixels, and larger still for a
// large feature so that its soft edge keeps a similar width.

#include <cstdint>

// max(F1, F2) for a width x height image and a feature whose landmarks
// span extent pixels: F1 the smallest power of two with
// (width / F1) (height / F1) <= 4194304, F2 1 below 100, 2 below 200,
// else 4.
uint32_t SfbMaskReductionFactor(uint32_t width, uint32_t height, uint32_t extent);
