/*
 * Draws the lips of one face into a reduced grey mask and can then weaken that mask where the
 * image shows teeth. SfbBuildMouthMask fits four splines through the lip landmarks, fills the lip
 * runs line by line and blurs the region round the mouth. SfbKeepMouthMaskOffTeeth takes such a
 * mask, works out the reduction from its width, compares lip and opening colours in two patches of
 * the image and lowers the mask in place. It must therefore run after the build, with the same
 * core image and landmarks.
 */
#include "SfbMouthMask.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "SfbBoxBlur.h"
#include "SfbCore.h"
#include "SfbCurves.h"
#include "SfbMaskReduction.h"
#include "SfbRegionMeasure.h"
#include "SfbRotatedPatch.h"

namespace {

// Point numbers index pairs of x and y in the landmarks, so they are checked against this bound
// before they are used.
constexpr int kLandmarkSlots = 250;

// The arrays are used from index 1 to n and entry 0 stays unused, so eight slots hold the longest
// set of seven points.
struct Spline {
    int64_t xs[8];
    int64_t ys[8];
    int64_t y2[8];
    int32_t n;
};

} // namespace

int32_t SfbMouthMaskFactor(uint32_t width, uint32_t height, int32_t bw, int32_t bh)
{
    // The 0 in the list keeps negative extents from turning into huge unsigned values.
    return int32_t(SfbMaskReductionFactor(width, height, uint32_t(std::max({ bw, bh, 0 }))));
}

SfbResult SfbBuildMouthMask(SfbCore* core, const SfbFaceRegions* face, const uint8_t* pointNumbers,
    uint8_t pointCount, GT_IMAGE* mask)
{
    if (!core || !core->allocator || !face || !face->coreFace.landmarks || !pointNumbers || !mask)
        return SFB_ERR_INVALID_ARGUMENT;
    // The first point number is read even when pointCount is 0, so pointNumbers must hold at least
    // one entry.
    const int listed = std::max<int>(pointCount, 1);
    for (int i = 0; i < listed; ++i)
        if (pointNumbers[i] >= kLandmarkSlots)
            return SFB_ERR_INVALID_ARGUMENT;
    const int32_t* p = face->coreFace.landmarks;
    const auto X = [&](int i) { return p[2 * i]; };
    const auto Y = [&](int i) { return p[2 * i + 1]; };

    // The extent of points 32 to 38 alone sets both the mask's reduction and whether the mouth
    // counts as horizontal.
    int32_t xmin = X(32), xmax = X(32), ymin = Y(32), ymax = Y(32);
    for (int i = 33; i <= 38; ++i) {
        xmin = std::min(xmin, X(i));
        xmax = std::max(xmax, X(i));
        ymin = std::min(ymin, Y(i));
        ymax = std::max(ymax, Y(i));
    }
    const int32_t bw = xmax - xmin, bh = ymax - ymin;
    const int32_t W = int32_t(core->image.width), H = int32_t(core->image.height);
    const int32_t f = SfbMouthMaskFactor(core->image.width, core->image.height, bw, bh);
    // A factor above either side would give a mask of zero width or height; past this test Mw and
    // Mh are at least 1.
    if (f > core->sourceWidth || f > core->sourceHeight)
        return SFB_ERR_INVALID_ARGUMENT;
    const int32_t Mw = core->sourceWidth / f, Mh = core->sourceHeight / f;

    int32_t lx = X(pointNumbers[0]), hx = lx, ly = Y(pointNumbers[0]), hy = ly;
    for (int i = 1; i < listed; ++i) {
        lx = std::min(lx, X(pointNumbers[i]));
        hx = std::max(hx, X(pointNumbers[i]));
        ly = std::min(ly, Y(pointNumbers[i]));
        hy = std::max(hy, Y(pointNumbers[i]));
    }
    const auto even = [](int32_t v) { return v & ~1; };
    const int32_t x0 = std::max(lx, 0), y0 = std::max(ly, 0);
    // The blur box is the listed points' box in mask pixels, grown by a fifth on each side and
    // kept even. With f = 2 and x from 100 to 301 in a wide image, x0m is 50, wm is 100 and mx is
    // 20, so the blur starts at 30 and is 140 wide.
    const int32_t x0m = even(x0 / f), y0m = even(y0 / f);
    const int32_t wm = even((std::min(W, hx) - x0 + 1) / f), hm = even((std::min(H, hy) - y0 + 1) / f);
    const int32_t mx = wm / 5, my = hm / 5;
    SfbBox blur;
    blur.x = even(std::max(x0m - mx, 0));
    blur.y = even(std::max(y0m - my, 0));
    blur.width = even(std::min(Mw - blur.x, wm + 2 * mx));
    blur.height = even(std::min(Mh - blur.y, hm + 2 * my));

    // The record is overwritten, not released, so a plane it still owns must be freed beforehand.
    // Clearing it before the allocation leaves an empty record if that fails.
    std::memset(mask, 0, sizeof(*mask));
    auto* pixels = static_cast<uint8_t*>(SfbAlloc(core->allocator, uint32_t(Mw) * uint32_t(Mh)));
    if (!pixels)
        return SFB_ERR_OUT_OF_MEMORY;
    mask->format = GT_GREY8;
    mask->width = uint32_t(Mw);
    mask->height = uint32_t(Mh);
    mask->planes[0].stride = Mw;
    mask->planes[0].plane = pixels;
    std::memset(pixels, 0, size_t(Mw) * size_t(Mh));

    // All splines are functions of the position along the mouth's longer axis, so that each scan
    // line meets each lip edge once. Equal extents count as vertical.
    const bool horizontal = bw > bh;
    const auto along = [&](int i) { return int64_t((horizontal ? X(i) : Y(i)) / f); };
    const auto across = [&](int i) { return int64_t((horizontal ? Y(i) : X(i)) / f); };
    // In order: outer upper, outer lower, inner upper and inner lower edge. All run from corner 32
    // to corner 38, and -1 ends the shorter lists.
    static const int kSets[4][7] = { { 32, 33, 34, 35, 36, 37, 38 }, { 32, 43, 42, 41, 40, 39, 38 },
        { 32, 62, 63, 64, 38, -1, -1 }, { 32, 65, 66, 67, 38, -1, -1 } };
    Spline sets[4];
    for (int s = 0; s < 4; ++s) {
        Spline& sp = sets[s];
        sp.n = 0;
        for (int k = 0; k < 7 && kSets[s][k] >= 0; ++k) {
            ++sp.n;
            sp.xs[sp.n] = along(kSets[s][k]);
            sp.ys[sp.n] = across(kSets[s][k]);
        }
        SfbPrepareSplinePoints(sp.xs, sp.ys, sp.n);
    }
    // On failure the allocated, all-zero plane stays in the mask and is still the caller's to
    // free.
    for (Spline& sp : sets)
        if (SfbSplineSetup(core, sp.xs, sp.ys, sp.n, sp.y2) != SFB_OK)
            return SFB_ERR_OUT_OF_MEMORY;

    // Scan lines run across the mouth: columns for a horizontal mouth.
    const int32_t lines = horizontal ? Mw : Mh;
    const int32_t size = horizontal ? Mh : Mw;
    // Tells whether the upper lip lies at the smaller coordinate across the mouth. For an upright
    // face, 32 is left of 38 and the upper lip has the smaller y; a face turned half round swaps
    // the two.
    const bool upperFirst = horizontal ? X(32) < X(38) : Y(32) > Y(38);
    const auto value = [&](const Spline& sp, int64_t c) {
        // Edges are held between 1 and size - 2, which is a valid range only from size 3 on; the
        // drawing loop checks for that.
        return std::min(std::max(SfbSplineEvaluate(sp.xs, sp.ys, sp.y2, sp.n, c), 1), size - 2);
    };
    // Both ends are included, and a range whose end lies before its start draws nothing, as
    // happens where a lip is very thin.
    const auto fill = [&](int32_t line, int32_t from, int32_t to) {
        from = std::max(from, 0);
        to = std::min(to, size - 1);
        for (int32_t q = from; q <= to; ++q) {
            const size_t at = horizontal ? size_t(q) * size_t(Mw) + size_t(line) : size_t(line) * size_t(Mw) + size_t(q);
            pixels[at] = 255;
        }
    };
    const Spline& outerUpper = sets[0];
    // Drawing covers just the span of the outer upper edge, clipped to the mask. It counts on the
    // prepared positions ascending from entry 1 to entry n.
    const int64_t first = std::max<int64_t>(outerUpper.xs[1], 0);
    const int64_t last = std::min<int64_t>(outerUpper.xs[outerUpper.n], lines - 1);
    for (int64_t c = first; c <= last && size >= 3; ++c) {
        const int32_t ou = value(sets[0], c), ol = value(sets[1], c);
        const int32_t iu = value(sets[2], c), il = value(sets[3], c);
        const int32_t o1 = upperFirst ? ou : ol, o2 = upperFirst ? ol : ou;
        const int32_t i1 = upperFirst ? iu : il, i2 = upperFirst ? il : iu;
        // Where the inner edges meet, the mouth is closed and the lips are one run. Otherwise the
        // opening is left out: edges 10, 20, 24 and 36 fill 10 to 18 and 25 to 35.
        if (i1 == i2) {
            fill(int32_t(c), o1, o2 - 1);
        } else {
            fill(int32_t(c), o1, i1 - 2);
            fill(int32_t(c), i2 + 1, o2 - 1);
        }
    }
    // The blur comes last because it softens the finished shape; if it fails, the mask still owns
    // its plane.
    return SfbBoxBlur(core, mask, &blur, 3, 2);
}

namespace {

using Polyline = std::vector<std::pair<double, double>>;

// The listed points as a polyline, ordered by x.
Polyline polylineOf(const int32_t* p, const int* points, int n)
{
    Polyline line;
    for (int k = 0; k < n; ++k)
        line.emplace_back(p[2 * points[k]], p[2 * points[k] + 1]);
    // Sorting by x lets lineAt search forwards even when corner 32 lies to the right of corner 38.
    std::sort(line.begin(), line.end());
    return line;
}

// The y of the polyline at x (ends held).
double lineAt(const Polyline& line, double x)
{
    // The line must hold at least one point, since front and back are read without a test.
    if (x <= line.front().first)
        return line.front().second;
    for (size_t k = 1; k < line.size(); ++k)
        if (x <= line[k].first) {
            const double span = line[k].first - line[k - 1].first;
            // Linear between neighbours: from (10, 20) to (14, 28), x = 11 gives t = 0.25 and y =
            // 22.
            const double t = span > 0 ? (x - line[k - 1].first) / span : 0;
            return line[k - 1].second + t * (line[k].second - line[k - 1].second);
        }
    return line.back().second;
}

} // namespace

SfbResult SfbKeepMouthMaskOffTeeth(SfbCore* core, const SfbFaceRegions* face, GT_IMAGE* mask)
{
    if (!core || !core->allocator || !face || !face->coreFace.landmarks || !mask || !mask->planes[0].plane
        || mask->width == 0 || mask->height == 0)
        return SFB_ERR_INVALID_ARGUMENT;
    const int32_t* p = face->coreFace.landmarks;
    const auto X = [&](int i) { return p[2 * i]; };
    const auto Y = [&](int i) { return p[2 * i + 1]; };
    // The lip lines below give one y per x, so a mouth at least as steep as it is wide is left as
    // it was.
    if (std::abs(X(32) - X(38)) <= std::abs(Y(32) - Y(38)))
        return SFB_OK;
    // A point at exactly 0, 0 is taken as not set, and without all six inner points there is no
    // opening to look at.
    for (int i = 62; i <= 67; ++i)
        if (X(i) == 0 && Y(i) == 0)
            return SFB_OK;
    // Recovers the reduction from the widths: an image of 1003 and a mask of 250 give 4. A mask
    // wider than the image gives 0 and is refused.
    const int32_t f = int32_t(core->image.width / mask->width);
    if (f < 1)
        return SFB_ERR_INVALID_ARGUMENT;
    static const int kUpper[5] = { 32, 62, 63, 64, 38 }, kLower[5] = { 32, 65, 66, 67, 38 };
    const int32_t Mw = int32_t(mask->width), Mh = int32_t(mask->height), stride = mask->planes[0].stride;
    const int32_t left = std::min(X(32), X(38)) / f, right = std::max(X(32), X(38)) / f;
    // The patch takes in the whole lips: their colour is the reference.
    int32_t top = INT32_MAX, bottom = INT32_MIN;
    for (int i = 32; i <= 43; ++i) {
        top = std::min(top, Y(i) / f);
        bottom = std::max(bottom, Y(i) / f);
    }
    // From here on j and i count from x0 and y0 within the patch, while mx and my are mask
    // coordinates. Both ends of the box are included.
    const int32_t x0 = std::max(0, left), x1 = std::min(Mw - 1, right);
    const int32_t y0 = std::max(0, top), y1 = std::min(Mh - 1, bottom);
    if (x1 <= x0 || y1 <= y0)
        return SFB_OK;
    const int32_t w = x1 - x0 + 1, h = y1 - y0 + 1;
    const SfbPoint centre = { x0 + w / 2, y0 + h / 2 }, size = { w, h };
    uint8_t* luma = nullptr;
    uint8_t* red = nullptr;
    SfbResult r = SfbExtractRotatedPatch(0, core->allocator, &core->image, centre, size, 0, f, &luma);
    if (r != SFB_OK)
        return r;
    r = SfbExtractRotatedPatch(2, core->allocator, &core->image, centre, size, 0, f, &red);
    if (r != SFB_OK) {
        // The first patch is already owned here and would leak if only the error were returned.
        SfbFree(core->allocator, luma);
        return r;
    }
    // Teeth are bright and grey, lips darker and red, a shine on the lips
    // bright but still red: luma less twice the red tells them apart. The
    // lips' level comes from the mask's strongest pixels, the teeth's from
    // the brighter part of the opening between the inner lips.
    const Polyline upperLine = polylineOf(p, kUpper, 5), lowerLine = polylineOf(p, kLower, 5);
    std::vector<double> upper(static_cast<size_t>(w)), lower(static_cast<size_t>(w));
    for (int32_t j = 0; j < w; ++j) {
        // This is the centre of the source pixels behind a mask column: with f = 4, column 10
        // covers 40 to 43 and gives 41.5. The line's y is then divided by f to get mask rows.
        const double x = (x0 + j) * double(f) + (f - 1) / 2.0;
        upper[size_t(j)] = lineAt(upperLine, x) / f;
        lower[size_t(j)] = lineAt(lowerLine, x) / f;
    }
    const auto q = [&](int32_t j, int32_t i) {
        return int32_t(luma[size_t(i) * size_t(w) + size_t(j)]) - 2 * int32_t(red[size_t(i) * size_t(w) + size_t(j)]);
    };
    const auto maskAt = [&](int32_t j, int32_t i) -> uint8_t& {
        return mask->planes[0].plane[int64_t(y0 + i) * stride + x0 + j];
    };
    // Rows exactly on a lip line are not part of the opening, though the toothness loop below does
    // include them.
    const auto inOpening = [&](int32_t j, int32_t i) {
        return y0 + i > upper[size_t(j)] && y0 + i < lower[size_t(j)];
    };
    int32_t strongest = 0;
    for (int32_t i = 0; i < h; ++i)
        for (int32_t j = 0; j < w; ++j)
            if (!inOpening(j, i))
                strongest = std::max<int32_t>(strongest, maskAt(j, i));
    int64_t lipSum = 0, lipCount = 0;
    std::vector<int32_t> opening;
    for (int32_t i = 0; i < h; ++i)
        for (int32_t j = 0; j < w; ++j) {
            if (inOpening(j, i)) {
                opening.push_back(q(j, i));
            } else if (strongest > 0 && 4 * maskAt(j, i) >= 3 * strongest) {
                lipSum += q(j, i);
                ++lipCount;
            }
        }
    if (lipCount > 0 && opening.size() >= 4) {
        std::sort(opening.begin(), opening.end());
        const double lips = double(lipSum) / double(lipCount);
        // The value three quarters up the sorted opening, such as entry 6 of 8, so dark gaps in
        // the mouth don't pull the teeth's level down.
        const double teeth = opening[opening.size() * 3 / 4];
        // With too little contrast between the two levels the opening is not taken for teeth and
        // the mask stays unchanged.
        if (teeth - lips >= 16) {
            // A ramp from 0 at lo to 1 at hi. Lips at -40 and teeth at 60 give -5 and 30, so a
            // pixel of 16 scores 0.6. The gap of at least 16 also keeps hi - lo above zero.
            const double lo = lips + 0.35 * (teeth - lips), hi = lips + 0.7 * (teeth - lips);
            // How much each pixel of the opening and its edges looks like
            // teeth; only pixels reached from the opening through ones that
            // look more like teeth than like lips are faded, so that a shine
            // on the lips keeps its colour.
            std::vector<float> toothness(size_t(w) * size_t(h), 0.0f);
            std::vector<int32_t> queue;
            for (int32_t i = 0; i < h; ++i)
                for (int32_t j = 0; j < w; ++j) {
                    const int32_t my = y0 + i;
                    if (my < upper[size_t(j)] || my > lower[size_t(j)])
                        continue;
                    toothness[size_t(i) * size_t(w) + size_t(j)]
                        = float(std::min(std::max((q(j, i) - lo) / (hi - lo), 0.0), 1.0));
                }
            std::vector<uint8_t> reached(toothness.size(), 0);
            for (int32_t i = 0; i < h; ++i)
                for (int32_t j = 0; j < w; ++j) {
                    const size_t at = size_t(i) * size_t(w) + size_t(j);
                    if (inOpening(j, i) && toothness[at] >= 0.5f) {
                        reached[at] = 1;
                        queue.push_back(int32_t(at));
                    }
                }
            // Breadth-first spread through the four neighbours. The queue grows while it is read,
            // so it is walked by index; an iterator could be invalidated by push_back. The reached
            // flags let a pixel enter at most once, which ends the loop.
            for (size_t next = 0; next < queue.size(); ++next) {
                const int32_t j = queue[next] % w, i = queue[next] / w;
                const int32_t around[4][2] = { { j - 1, i }, { j + 1, i }, { j, i - 1 }, { j, i + 1 } };
                for (const auto& n : around) {
                    if (n[0] < 0 || n[0] >= w || n[1] < 0 || n[1] >= h)
                        continue;
                    const size_t at = size_t(n[1]) * size_t(w) + size_t(n[0]);
                    if (!reached[at] && toothness[at] > 0) {
                        // A pixel that looks little like teeth is faded
                        // as far as it does, but leads no further.
                        reached[at] = 1;
                        if (toothness[at] >= 0.5f)
                            queue.push_back(int32_t(at));
                    }
                }
            }
            std::vector<float> faded(toothness.size());
            for (int32_t i = 0; i < h; ++i)
                for (int32_t j = 0; j < w; ++j) {
                    const size_t at = size_t(i) * size_t(w) + size_t(j);
                    // A weight of 200 with toothness 0.6 drops to 80. The results go to a separate
                    // buffer because the block means below need neighbours that are not yet
                    // averaged.
                    faded[at] = maskAt(j, i) * (reached[at] ? 1 - toothness[at] : 1.0f);
                }
            // A subsampled image moves the chroma of a block of pixels by
            // the weight of its first pixel: at full mask resolution that
            // weight becomes the block's mean, so that lips sharing a block
            // with teeth keep part of their colour.
            const uint32_t family = core->image.format >> 28;
            // Block size from the format's top four bits: 2 by 1 for family 2, 2 by 2 for family
            // 3. With a reduced mask or another family it is 1 by 1 and no mean is taken.
            const int32_t bw = f == 1 && (family == 2 || family == 3) ? 2 : 1, bh = f == 1 && family == 3 ? 2 : 1;
            for (int32_t i = 0; i < h; ++i)
                for (int32_t j = 0; j < w; ++j) {
                    const int32_t mx = x0 + j, my = y0 + i;
                    float value = faded[size_t(i) * size_t(w) + size_t(j)];
                    bool fadedBlock = false;
                    for (int32_t di = 0; di < bh; ++di)
                        for (int32_t dj = 0; dj < bw; ++dj)
                            fadedBlock = fadedBlock
                                || (j + dj < w && i + di < h && reached[size_t(i + di) * size_t(w) + size_t(j + dj)]);
                    // Only the block's first pixel, at multiples of the block size in mask
                    // coordinates, takes the mean, and only if the block holds a reached pixel;
                    // others keep their own value. Weights 200, 200, 80 and 0 give 120.
                    if ((bw > 1 || bh > 1) && mx % bw == 0 && my % bh == 0 && fadedBlock) {
                        float sum = 0;
                        int n = 0;
                        for (int32_t di = 0; di < bh; ++di)
                            for (int32_t dj = 0; dj < bw; ++dj) {
                                const int32_t jj = j + dj, ii = i + di;
                                // Block pixels beyond the patch were never faded, so they are read
                                // from the mask itself, with the last column or row repeated at
                                // its border.
                                sum += jj < w && ii < h ? faded[size_t(ii) * size_t(w) + size_t(jj)]
                                                        : float(mask->planes[0].plane[int64_t(std::min(my + di, Mh - 1)) * stride + std::min(mx + dj, Mw - 1)]);
                                ++n;
                            }
                        value = sum / float(n);
                    }
                    maskAt(j, i) = uint8_t(std::lround(value));
                }
        }
    }
    SfbFree(core->allocator, luma);
    SfbFree(core->allocator, red);
    return SFB_OK;
}
