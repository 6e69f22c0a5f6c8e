#pragma once
// The scale of the whole-image masks of the colour features: a power of two
// that keeps the mask within 4,194,304 pixels and shrinks it further for
// large faces.

#include <cstdint>

// max(F1, F2): F1 the smallest power of two with (width / F1) (height / F1)
// <= 4194304; F2 from the landmark extent: 1 below 100, 2 below 200, else 4.
uint32_t SfbMaskReductionFactor(uint32_t width, uint32_t height, uint32_t extent);
