#pragma once
// Blends a source buffer into a target buffer by a strength or through a
// grey mask, on several threads. Both buffers have the target's size,
// stride and layout (3 or 4 samples of 8 or 16 bits; a fourth sample is
// never changed). Only the target changes.

#include "VXMRecords.h"

// Threads DoBlend uses for an image of the given height: height / 256
// below 2048 rows, else 8; at least 1.
int blendThreadCount(int height);

// Per sample, with w the source's weight in 0..65535:
// target = (w * source + (65535 - w) * target) / 65535, rounded, so that
// w = 0 leaves the target and w = 65535 takes the source exactly.
// Without a mask w = 65535 - strength * 65535 / 100 (strength 0..100, so
// 100 leaves the target as it is and 0 takes the source); with a mask
// (8 bits: depth 0, 16 bits: depth 1; one sample a pixel, rows matching
// the target's) w is the mask value scaled to 16 bits (8-bit values times
// 257), or its complement when invert is set. Returns 0.
int DoBlend(const VexmoorImageTransfer* source, VexmoorImageTransfer* target, int strength,
    const VexmoorImageTransfer* mask, bool invert);
