/*
 * Converts between a centre, range and feather description of a hue band and the four ramp points
 * in degrees. Going forward, the points are laid out around a centre taken from the live table.
 * Going back, they are first measured as offsets from r, which removes the wrap at 360, and the
 * middle of the ramp then selects a centre index.
 */
#include "HueRamp.h"

#include <algorithm>
#include <cmath>
#include <cstring>

int kHueRangeCenters[8] = { 0, 20, 60, 120, 180, 240, 280, 320 };
int kLumvaneHueRangeCenters[6] = { 0, 60, 120, 180, 240, 300 };

namespace {

// Constant copies from which resetCenters() restores the movable tables; the two must hold the
// same values.
const int kBuiltinCenters[8] = { 0, 20, 60, 120, 180, 240, 280, 320 };
const int kBuiltinLumvaneCenters[6] = { 0, 60, 120, 180, 240, 300 };

struct Centers {
    const int* values;
    int count;
};

Centers centers(bool lumvane)
{
    if (lumvane)
        return { kLumvaneHueRangeCenters, 6 };
    return { kHueRangeCenters, 8 };
}

int centerAt(const Centers& c, int index)
{
    return c.values[std::min(std::max(index, 0), c.count - 1)];
}

// Distances going upwards from r. The order test is strict and needs a > 0, so a ramp with feather
// 0 counts as unordered.
struct Offsets {
    int a, m, p;
    bool ordered() const { return a < m && m < p && a > 0; }
};

Offsets offsetsFrom(int r, int a, int m, int p)
{
    return { (a - r + 360) % 360, (m - r + 360) % 360, (p - r + 360) % 360 };
}

int nearestCenter(int r, const Offsets& o, const Centers& c)
{
    // Mean of the four offsets, r's own being 0, rounded to a whole degree. For 337, 352, 7, 22
    // the offsets 15, 30, 45 give 23, and 337 + 23 wraps to 0.
    const int g = int(std::floor(double(o.a + o.m + o.p) * 0.25 + 0.5));
    const int reference = (r + g + 360) % 360;
    int index = 0;
    // 360 squared, above the largest possible 359 squared, so the first centre is always accepted.
    // On a tie the lower index stays.
    double best = 129600.0;
    for (int i = 0; i < c.count; ++i) {
        const int up = (c.values[i] - reference + 360) % 360;
        const double dist = double(up) * double(up);
        if (dist < best) {
            index = i;
            best = dist;
        }
    }
    return index;
}

} // namespace

namespace HueRamp {

void resetCenters()
{
    std::memcpy(kHueRangeCenters, kBuiltinCenters, sizeof(kHueRangeCenters));
    std::memcpy(kLumvaneHueRangeCenters, kBuiltinLumvaneCenters, sizeof(kLumvaneHueRangeCenters));
}

void rangefeather2ramp(int* r, int* a, int* m, int* p, int index, int range, int feather, bool lumvane)
{
    // With centre 20, range 15 and feather 15 the half width is 15 + 8 = 23, giving 357, 12, 27,
    // 42. The 360 added in each step keeps the remainder from going negative.
    const int c = centerAt(centers(lumvane), index);
    *r = *a = *m = *p = c;
    *r = (c - (feather + (range + 1) / 2) + 360) % 360;
    *a = (feather + *r + 360) % 360;
    *m = (range + 360 + *a) % 360;
    *p = (range + 360 + 2 * feather + *r) % 360;
}

void range2ramp(int* r, int* a, int* m, int* p, int index, int range, bool lumvane)
{
    const int c = centerAt(centers(lumvane), index);
    *r = *a = *m = *p = c;
    // An empty range leaves all four points on the centre.
    if (range <= 0)
        return;
    // The ramp spans range + 3 degrees in rough thirds. Centre 60 with range 30 gives h = 17 and q
    // = 11, so 43, 54, 65, 76; ramp2range() takes the 3 off again.
    const int h = int(std::floor(double(range + 3) * 0.5 + 0.5));
    *r = (c - h + 360) % 360;
    const int q = int(std::floor(double(range + 3) * 0.33 + 0.5));
    *a = (q + 360 + *r) % 360;
    *m = (q + 360 + *a) % 360;
    *p = (range + *r + 363) % 360;
}

bool ramp2rangefeather(int r, int a, int m, int p, int* index, int* range, int* feather, bool lumvane)
{
    *index = *range = *feather = 0;
    const Offsets o = offsetsFrom(r, a, m, p);
    *index = nearestCenter(r, o, centers(lumvane));
    // The index is already written here, so a false result still names a centre.
    if (!o.ordered())
        return false;
    *range = o.m - o.a;
    *feather = (o.p + o.a - o.m) / 2;
    return true;
}

bool ramp2range(int r, int a, int m, int p, int* index, int* range, bool lumvane)
{
    *index = *range = 0;
    const Offsets o = offsetsFrom(r, a, m, p);
    *index = nearestCenter(r, o, centers(lumvane));
    if (!o.ordered())
        return false;
    *range = std::max(o.p - 3, 0);
    return true;
}

} // namespace HueRamp
