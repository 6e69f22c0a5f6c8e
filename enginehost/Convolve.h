#pragma once

// One-dimensional convolution normalised by the kernel's sum. With
// clampEdges every out[i] is written, reading clamped indices; without,
// only out[0 .. n - k] when n >= k. Returns 0.
int convolve_naive(const float* in, float* out, int n, const float* kernel, int k, bool clampEdges);
