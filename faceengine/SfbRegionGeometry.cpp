#include "SfbRegionGeometry.h"

#include <cstdint>
#include <initializer_list>

int SfbRectsOverlapInImage(const SfbRect* first, const SfbRect* second, const SfbRect* third, int width, int height)
{
    if (!first || !second || !third)
        return 0;
    const int64_t W = width, H = height;
    const SfbRect& f = *first;
    if (f.x < 0 || f.x > W - 1 || f.y < 0 || f.y > H - 1 || f.width < 0 || f.width > W - f.x || f.height < 0
        || f.height > H - f.y)
        return 0;
    for (const SfbRect* r : { second, third }) {
        if (r->width == 0 || r->height == 0)
            continue;
        if (r->x < 0 || r->y < 0 || r->width < 0 || r->height < 0 || int64_t(r->x) + r->width > W
            || int64_t(r->y) + r->height > H)
            return 0;
        const bool overlaps = int64_t(r->x) <= int64_t(f.x) + f.width && int64_t(f.x) <= int64_t(r->x) + r->width
            && int64_t(r->y) <= int64_t(f.y) + f.height && int64_t(f.y) <= int64_t(r->y) + r->height;
        if (!overlaps)
            return 0;
    }
    return 1;
}
