#include "SfbFaceAngle.h"

#include "SfbImage.h"
#include "SfbTables.h"

namespace {

// Degree 0 .. 90 whose table sine is nearest to t, ties to the larger.
int32_t nearestSineDegree(int64_t t)
{
    int lo = 0, hi = 90;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (SfbSinDeg16[mid] < t)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo == 0 || SfbSinDeg16[lo] == t)
        return lo;
    return (SfbSinDeg16[lo] - t <= t - SfbSinDeg16[lo - 1]) ? lo : lo - 1;
}

} // namespace

int32_t SfbDirectionOfDelta(int64_t dx, int64_t dy)
{
    const unsigned __int128 d = (unsigned __int128)(dx * dx) + (unsigned __int128)(dy * dy);
    if (d == 0)
        return 0;
    int64_t c;
    int32_t base;
    if (dx <= 0 && dy <= 0) {
        c = dy, base = 0;
    } else if (dx > 0 && dy <= 0) {
        c = dx, base = 90;
    } else if (dx >= 0) {
        c = dy, base = -180;
    } else {
        c = dx, base = -90;
    }
    // c squared over the distance squared, as a 0.32 fraction (at most 2^32).
    const unsigned __int128 c2 = (unsigned __int128)(c < 0 ? -c : c) * (unsigned __int128)(c < 0 ? -c : c);
    const int64_t ratio = int64_t((c2 << 32) / d);
    return base + nearestSineDegree(SfbIsqrt64(ratio));
}
