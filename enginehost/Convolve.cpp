/*
 * Slides the reversed kernel over the input and divides each product by the kernel's sum, so 1, 2,
 * 1 weighs as 0.25, 0.5, 0.25.
 */
#include "Convolve.h"

#include <algorithm>

int convolve_naive(const float* in, float* out, int n, const float* kernel, int k, bool clampEdges)
{
    if (!in || !out || !kernel || n <= 0 || k <= 0)
        return 0;
    float s = 0;
    for (int j = 0; j < k; ++j)
        s += kernel[j];
    if (clampEdges) {
        for (int i = 0; i < n; ++i) {
            float acc = 0;
            for (int j = 0; j < k; ++j) {
                // Centres the window on i: with n = 5, k = 3, i = 0 it reads 0, 0, 1.
                const int idx = std::min(std::max(i - k / 2 + j, 0), n - 1);
                acc += in[idx] * kernel[k - 1 - j] / s;
            }
            out[i] = acc;
        }
    } else if (n >= k) {
        for (int i = 0; i <= n - k; ++i) {
            float acc = 0;
            for (int j = 0; j < k; ++j)
                acc += in[i + j] * kernel[k - 1 - j] / s;
            out[i] = acc;
        }
    }
    return 0;
}
