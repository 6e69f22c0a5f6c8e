/*
 * Fills the inner-lip points, landmarks 62 to 67, of face records that do not have them yet.
 * SfbMeasureFaceRegions drives the work: it scales a record's boxes to the core image, has the
 * lips traced in a rotated mouth patch, checks and corrects the trace against the outer lips and
 * the edges of the teeth, and fills what is left from two splines. The stages share the record's
 * landmark buffer and edit it in place. Zero there means "not placed", so a stage that cannot
 * place a point leaves or resets it to zero for the spline step.
 */
#include "SfbRegionMeasure.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "SfbCore.h"
#include "SfbCurves.h"
#include "SfbFaceDetect.h"
#include "SfbRegionGeometry.h"
#include "SfbRotatedPatch.h"

namespace {

// Landmarks are interleaved x, y pairs, so point i occupies entries 2 * i and 2 * i + 1.
int32_t px(const int32_t* p, int i) { return p[2 * i]; }
int32_t py(const int32_t* p, int i) { return p[2 * i + 1]; }

// Points 32 and 38 are the mouth corners. The result decides which coordinate runs along the mouth
// and which runs across it, so code that shares points must use this same test. Equal distances
// count as not horizontal.
bool horizontalMouth(const int32_t* p)
{
    return std::abs(px(p, 32) - px(p, 38)) > std::abs(py(p, 32) - py(p, 38));
}

int32_t roundQ10(int64_t v) { return int32_t(SfbRoundShift64(v, 10)); }

// trunc(v / f) in 1/1024 units, rounded back to whole units.
int32_t toPatchUnits(int32_t v, int32_t f) { return roundQ10(int64_t(v) * 1024 / f); }

// Buffers from the allocator, given back when the holder goes.
struct Scratch {
    SfbAllocator* allocator;
    // Holds the blocks in the order they were obtained; the destructor gives them back in reverse.
    // Null pointers are not entered, so a failed allocation needs no special handling at clean-up.
    std::vector<void*> blocks;
    explicit Scratch(SfbAllocator* a)
        : allocator(a)
    {
    }
    template <typename T>
    T* take(size_t count)
    {
        // The product is formed in 64 bits because the allocator takes a 32-bit size: a larger
        // request gives null instead of a truncated, too small block. A count of zero gives null
        // too, so callers treat an empty buffer as a failure.
        const uint64_t bytes = uint64_t(count) * sizeof(T);
        if (bytes == 0 || bytes > UINT32_MAX)
            return nullptr;
        void* p = SfbAlloc(allocator, uint32_t(bytes));
        if (p)
            blocks.push_back(p);
        return static_cast<T*>(p);
    }
    // Takes over a block that another function allocated from the same allocator, such as an
    // extracted patch, so that later early returns free it as well.
    void keep(void* p)
    {
        if (p)
            blocks.push_back(p);
    }
    ~Scratch()
    {
        for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
            SfbFree(allocator, *it);
    }
};

// Linear search by face id; the first match wins. The pointer refers into the core's own array and
// is not to be freed. Null is a normal result, which detectInnerLips treats as a failed detection.
const SfbFaceAnalysis* findAnalysis(const SfbCore* core, int32_t faceId)
{
    if (!core->faceAnalyses)
        return nullptr;
    for (int i = 0; i < core->faceAnalysisCount; ++i)
        if (core->faceAnalyses[i].faceId == uint32_t(faceId))
            return &core->faceAnalyses[i];
    return nullptr;
}

bool imageUsable(const GT_IMAGE& image)
{
    if (image.width == 0 || image.height == 0 || image.format == 0)
        return false;
    // One plane with data and a non-zero stride is enough here; whether the particular plane
    // needed can be read is left to the patch extraction, whose result is checked.
    for (const GT_PLANE& p : image.planes)
        if (p.plane && p.stride != 0)
            return true;
    return false;
}

// Finds the inner-lip lines in the image and writes what it places into
// points 62-67. False when any step fails; nothing is written then.
bool detectInnerLips(SfbCore* core, const SfbFaceRegions& record, const SfbFaceAnalysis* analysis,
    const SfbBox& face, const SfbBox& eye1, const SfbBox& eye2, int32_t* points)
{
    const GT_IMAGE& image = core->image;
    const int32_t W = int32_t(image.width), H = int32_t(image.height);
    if (W <= 0 || H <= 0 || !imageUsable(image) || !SfbRectsOverlapInImage(&face, &eye1, &eye2, W, H))
        return false;
    if (!analysis || analysis->mouth.found != 1 || !analysis->mouth.curveA || !analysis->mouth.curveB
        || !analysis->mouth.curveC || analysis->mouth.startColumn >= analysis->mouth.endColumn)
        return false;
    if (!record.valid || eye1.width == 0 || eye1.height == 0 || eye2.width == 0 || eye2.height == 0)
        return false;
    const int32_t f = SfbMouthPatchStep(W, H);
    int32_t theta = 0, distance = 0;
    // The tilt of the mouth is taken from the line between the eyes; the record's roll angle
    // stands in when that line gives no direction.
    SfbBoxAngle(&eye1, &eye2, record.coreFace.rollAngle, &theta, &distance);
    // Small tilts count as upright: 7 degrees becomes 0, while 8 is kept.
    if (theta >= -7 && theta <= 7)
        theta = 0;
    int32_t centre[2] = { 0, 0 }, size[2] = { 0, 0 };
    SfbEstimateMouthBox(&face, &eye1, &eye2, theta, centre, size);
    const int32_t cx = centre[0], cy = centre[1], sw = size[0], sh = size[1];
    const SfbBox patchFace = { toPatchUnits(face.x, f), toPatchUnits(face.y, f), toPatchUnits(face.width, f),
        toPatchUnits(face.height, f) };
    // From here two scales are in use. Names starting with patch are in patch units, image pixels
    // divided by f, while cx, cy, sw and sh stay in image pixels for mapping the result back.
    const SfbPoint patchCentre = { toPatchUnits(cx, f), toPatchUnits(cy, f) };
    const SfbPoint patchSize = { toPatchUnits(sw, f), toPatchUnits(sh, f) };
    if (patchCentre.x < 0 || patchCentre.x >= W || patchCentre.y < 0 || patchCentre.y >= H)
        return false;
    if (patchSize.x <= 0 || patchSize.y <= 0 || sw <= 0)
        return false;

    // Declared before the first extraction so that every return below gives back whatever has been
    // obtained up to then.
    Scratch scratch(core->allocator);
    uint8_t* luma = nullptr;
    if (SfbExtractRotatedPatch(0, core->allocator, &image, patchCentre, patchSize, theta, f, &luma) != SFB_OK)
        return false;
    scratch.keep(luma);
    uint8_t* chroma = nullptr;
    if (SfbExtractRotatedPatch(2, core->allocator, &image, patchCentre, patchSize, theta, f, &chroma) != SFB_OK)
        return false;
    scratch.keep(chroma);
    const size_t w = size_t(patchSize.x), h = size_t(patchSize.y);
    auto* upper = scratch.take<int32_t>(w);
    auto* lower = scratch.take<int32_t>(w);
    auto* mask = scratch.take<uint8_t>(w * h);
    auto* upperStretched = scratch.take<int32_t>(size_t(sw));
    auto* lowerStretched = scratch.take<int32_t>(size_t(sw));
    auto* upperCurve = scratch.take<SfbPoint>(size_t(sw));
    auto* lowerCurve = scratch.take<SfbPoint>(size_t(sw));
    if (!upper || !lower || !mask || !upperStretched || !lowerStretched || !upperCurve || !lowerCurve)
        return false;
    // SFB_NOTHING_TO_DO, meaning too small an opening, counts as failure here as well. Only the
    // two row profiles are used afterwards; the mask is needed just for that decision.
    if (SfbMarkMouthOpening(core, &patchFace, patchSize, luma, chroma, analysis, mask, upper, lower) != SFB_OK)
        return false;
    // The profiles hold patch rows. Multiplying by f turns the rows into image pixels, and the
    // resampling below then stretches the columns from w to sw, so both axes are back at image
    // scale before the rotation.
    for (size_t i = 0; i < w; ++i) {
        upper[i] *= f;
        lower[i] *= f;
    }
    SfbResampleProfile(upper, int32_t(w), upperStretched, sw);
    SfbResampleProfile(lower, int32_t(w), lowerStretched, sw);
    // The sine and cosine tables are indexed in steps of 5 degrees. Adding 362 is a full turn plus
    // 2, which rounds to the nearest step: 13 gives 375, then 15, index 3; -8 gives 354, index 70,
    // which is 350 degrees. The second modulo keeps the index from going negative.
    const int k = (((theta + 362) % 360 + 360) % 360) / 5;
    const int64_t c = SfbCos16[k], s = SfbSin16[k];
    // Takes a column and row of the upright mouth box, measures them from the box centre, turns
    // that offset by the angle in 16-bit fixed point and adds the centre in image pixels.
    const auto place = [&](int32_t i, int32_t row) {
        const int64_t dx = -(sw / 2) + i, dy = -(sh / 2) + row;
        return SfbPoint{ cx + int32_t(SfbRoundShift64(dx * c - dy * s, 16)),
            cy + int32_t(SfbRoundShift64(dx * s + dy * c, 16)) };
    };
    for (int32_t i = 0; i < sw; ++i) {
        upperCurve[i] = place(i, upperStretched[i]);
        lowerCurve[i] = place(i, lowerStretched[i]);
    }
    const int pairs[3][2] = { { 33, 42 }, { 35, 41 }, { 37, 40 } };
    // The call writes a point only when its value lies strictly between the two outer lips, so
    // true from this function does not promise that all six points are set. innerLipsInOrder
    // catches the gaps.
    for (int j = 0; j < 3; ++j)
        SfbInnerLipPoints(points, pairs[j][0], pairs[j][1], sw, upperCurve, lowerCurve, points + 2 * (62 + j),
            points + 2 * (65 + j));
    return true;
}

// Whether every inner lip pair found in the image has its upper point
// above its lower one; a small mouth's trace can follow the lower lip and
// put the upper line below it.
bool innerLipsInOrder(const int32_t* points)
{
    const bool horizontal = horizontalMouth(points);
    // With a horizontal mouth the upper lip has the smaller y. With an upright one the comparison
    // is made on x, and the side of the upper lip follows from which corner is lower in the image:
    // if point 32 has the larger y, the upper lip must have the smaller x.
    const bool upperFirst = horizontal ? true : py(points, 32) > py(points, 38);
    for (int j = 0; j < 3; ++j) {
        const int up = 62 + j, low = 65 + j;
        // A point that was not placed fails the test just as a crossed pair does, so the caller
        // replaces the whole set rather than mixing two sources.
        if (px(points, up) == 0 || px(points, low) == 0)
            return false;
        const int32_t a = horizontal ? py(points, up) : px(points, up);
        const int32_t b = horizontal ? py(points, low) : px(points, low);
        if (upperFirst ? a >= b : a <= b)
            return false;
    }
    return true;
}

// Inner lips a quarter of the way in from each outer lip, then moved to the
// edges of the teeth in the image; found (when given) tells per pair whether
// the image showed teeth between two edges there.
void placeInnerLipsBetweenOuterLips(SfbCore* core, int32_t* points, uint8_t* found = nullptr)
{
    const int pairs[3][2] = { { 33, 42 }, { 35, 41 }, { 37, 40 } };
    for (int j = 0; j < 3; ++j) {
        const int32_t xa = px(points, pairs[j][0]), ya = py(points, pairs[j][0]);
        const int32_t xb = px(points, pairs[j][1]), yb = py(points, pairs[j][1]);
        // For outer lips at y 100 and 140 the gap is 40, which puts the inner points at 110 and
        // 130. A gap of zero or below yields a pair that is not in order, and the check below then
        // discards it.
        const int32_t x = (xa + xb) / 2, gap = yb - ya;
        points[2 * (62 + j)] = x;
        points[2 * (62 + j) + 1] = ya + gap / 4;
        points[2 * (65 + j)] = x;
        points[2 * (65 + j) + 1] = yb - gap / 4;
    }
    // The quarter rule works on y only, so it does not suit an upright mouth. Resetting all six
    // points to zero hands them to the spline step in SfbMeasureFaceRegions.
    if (!horizontalMouth(points) || !innerLipsInOrder(points)) {
        for (int i = 2 * 62; i < 2 * 68; ++i)
            points[i] = 0;
        return;
    }
    SfbSnapInnerLips(core->allocator, &core->image, points, found);
}

// The opening traced in the image follows the analysis's mouth lines; on
// a smile that shows teeth those can sit on the upper lip's dark line, and
// the trace then ends inside the teeth. Where the image shows teeth between
// two lip edges between the outer lips, those edges are taken instead.
void preferTeethEdges(SfbCore* core, int32_t* points)
{
    // The placement overwrites points 62 to 67, so it runs on a copy; the traced points change
    // only for pairs where teeth were reported. If the placement gives up, found stays zero and
    // the trace is kept whole.
    int32_t edges[2 * 68];
    std::memcpy(edges, points, sizeof(edges));
    uint8_t found[3] = { 0, 0, 0 };
    placeInnerLipsBetweenOuterLips(core, edges, found);
    for (int j = 0; j < 3; ++j)
        if (found[j])
            for (int i : { 62 + j, 65 + j }) {
                points[2 * i] = edges[2 * i];
                points[2 * i + 1] = edges[2 * i + 1];
            }
}

} // namespace

int32_t SfbMouthPatchStep(int32_t width, int32_t height)
{
    // k is the long side over 1024, rounded to a whole number, and p ends as the largest power of
    // two not above k. A side of 3000 gives k = 3, equally far from 2 and 4, so the step is 2;
    // 7000 gives k = 7 and step 8. The floor of 1024 keeps k at 1 or more.
    const int32_t m = std::max(std::max(width, height), 1024);
    const int32_t k = ((m >> 9) + 1) >> 1;
    int32_t p = 1;
    while (p <= k / 2)
        p *= 2;
    return k - p > 2 * p - k ? 2 * p : p;
}

void SfbPrepareSplinePoints(int64_t* xs, int64_t* ys, int32_t n)
{
    // Raising one value can make it equal to another that was already compared, so passes repeat
    // until nothing changes: 6, 5, 5 becomes 6, 5, 6 and then 6, 5, 7. Values only grow, so the
    // loop ends. Entry 0 is not touched.
    for (bool changed = true; changed;) {
        changed = false;
        for (int32_t j = 1; j <= n; ++j)
            for (int32_t k = j + 1; k <= n; ++k)
                if (xs[k] == xs[j]) {
                    xs[k] = xs[j] + 1;
                    changed = true;
                }
    }
    // The values are distinct by now, so the sort leaves them strictly ascending. Each y moves
    // with its x; sorting xs alone would change the curve.
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (int32_t i = 1; i < n; ++i)
            if (xs[i] > xs[i + 1]) {
                std::swap(xs[i], xs[i + 1]);
                std::swap(ys[i], ys[i + 1]);
                swapped = true;
            }
    }
}

void SfbResampleProfile(const int32_t* source, int32_t n, int32_t* destination, int32_t m)
{
    if (!source || !destination || m <= 0 || n <= 0)
        return;
    if (n == m) {
        std::memcpy(destination, source, sizeof(int32_t) * size_t(n));
        return;
    }
    if (n == 1) {
        for (int32_t i = 0; i < m; ++i)
            destination[i] = source[0];
        return;
    }
    const int64_t step = int64_t(n) * 1024 / m;
    // Shrinking picks the nearest source entry without averaging: 12 entries to 4 has a step of
    // 3072 and takes entries 0, 3, 6 and 9.
    if (n > m) {
        for (int32_t i = 0; i < m; ++i)
            destination[i] = source[std::min<int64_t>(roundQ10(i * step), n - 1)];
        return;
    }
    // Stretching interpolates between entries k and k + 1, placed at destination positions s and
    // e. k stops at n - 2, so the tail continues the last slope: 0, 10, 20 stretched to 6 ends in
    // 15, 20, 25. Results can thus leave the source's range, and a caller that uses them as
    // indices has to clamp them.
    const int64_t back = int64_t(m) * 1024 / n;
    int64_t c = 1023;
    for (int32_t i = 0; i < m; ++i, c += step) {
        const int64_t k = std::min<int64_t>(c >> 10, n - 2);
        const int64_t s = std::min<int64_t>((k * back + 1023) >> 10, m - 2);
        const int64_t e = std::min<int64_t>(((k + 1) * back + 1023) >> 10, m - 1);
        const int64_t a = source[k], b = source[k + 1];
        destination[i] = e == s ? int32_t(a) : int32_t(a + (b - a) * (i - s) / (e - s));
    }
}

void SfbInnerLipPoints(const int32_t* points, int indexA, int indexB, int32_t count, const SfbPoint* upperCurve,
    const SfbPoint* lowerCurve, int32_t* outUpper, int32_t* outLower)
{
    if (!points || !outUpper || !outLower)
        return;
    const int32_t xA = px(points, indexA), yA = py(points, indexA);
    const int32_t xB = px(points, indexB), yB = py(points, indexB);
    // A zero coordinate marks an outer-lip point that is absent; nothing can be measured against
    // it, so the out slots stay as they were.
    if (xA == 0 || yA == 0 || xB == 0 || yB == 0)
        return;
    const bool horizontal = horizontalMouth(points);
    // Along: the coordinate across the mouth; across: the one that is averaged.
    const int32_t alongA = horizontal ? xA : yA, alongB = horizontal ? xB : yB;
    const int32_t acrossA = horizontal ? yA : xA, acrossB = horizontal ? yB : xB;
    const int32_t middle = int32_t((int64_t(alongA) + alongB) / 2);
    // A tenth of the lip distance, compared strictly: outer lips 40 apart give 4, so curve points
    // up to 3 from the middle count. Below a distance of 10 the tolerance is 0, no curve point
    // qualifies and the average comes back as 0.
    const int32_t tolerance = std::abs(acrossA - acrossB) / 10;
    const auto average = [&](const SfbPoint* curve) {
        int64_t sum = 0, n = 0;
        for (int32_t i = 0; curve && i < count; ++i) {
            const int32_t along = horizontal ? curve[i].x : curve[i].y;
            if (std::abs(along - middle) < tolerance) {
                sum += horizontal ? curve[i].y : curve[i].x;
                ++n;
            }
        }
        return n ? int32_t(sum / n) : 0;
    };
    const int32_t lo = std::min(acrossA, acrossB), hi = std::max(acrossA, acrossB);
    const auto store = [&](int32_t value, int32_t* out) {
        // Both limits are exclusive, so an inner lip cannot coincide with an outer one. With lips
        // at 100 and 140, 112 is stored, while 140 leaves the slot unchanged.
        if (value > lo && value < hi) {
            out[0] = horizontal ? middle : value;
            out[1] = horizontal ? value : middle;
        }
    };
    store(average(upperCurve), outUpper);
    store(average(lowerCurve), outLower);
}

SfbResult SfbMarkMouthOpening(SfbCore* core, const SfbBox* box, SfbPoint size, const uint8_t* luma,
    const uint8_t* chroma, const SfbFaceAnalysis* analysis, uint8_t* mask, int32_t* upperRows,
    int32_t* lowerRows)
{
    if (!mask)
        return SFB_ERR_INVALID_ARGUMENT;
    const int32_t w = size.x, h = size.y;
    // Cleared before the remaining arguments are checked, so a call with a valid size that then
    // fails leaves an empty mask and not old contents.
    if (w > 0 && h > 0)
        std::memset(mask, 0, size_t(w) * size_t(h));
    if (w <= 0 || h <= 0)
        return SFB_ERR_INVALID_ARGUMENT;
    if (!core || !core->allocator || !box || !luma || !chroma || !analysis)
        return SFB_ERR_INVALID_ARGUMENT;
    const SfbMouthContours& mouth = analysis->mouth;
    if (!mouth.curveA || !mouth.curveB || !mouth.curveC || mouth.patchWidth < 1)
        return SFB_ERR_INVALID_ARGUMENT;

    Scratch scratch(core->allocator);
    // Half-length of the vertical edge filter, about a twentieth of the patch height: h = 60 gives
    // u = 3 and the seven weights -1 -1 -1 0 1 1 1.
    const int32_t u = (h + 11) / 20;
    auto* smooth = scratch.take<uint8_t>(size_t(w) * size_t(h));
    auto* middle = scratch.take<int32_t>(size_t(w));
    auto* top = scratch.take<int32_t>(size_t(w));
    auto* bottom = scratch.take<int32_t>(size_t(w));
    auto* profile = scratch.take<int32_t>(size_t(h));
    auto* kernel = scratch.take<int32_t>(size_t(2 * u + 1));
    if (!smooth || !middle || !top || !bottom || !profile || !kernel)
        return SFB_ERR_OUT_OF_MEMORY;

    // The two rows at the top and at the bottom have no full five-row mean and keep 128. That
    // value is subtracted again in the filter, so these rows add nothing to an edge.
    std::memset(smooth, 128, size_t(w) * size_t(h));
    if (h >= 5)
        for (int32_t r = 2; r <= h - 3; ++r)
            for (int32_t c = 0; c < w; ++c) {
                int32_t sum = 0;
                for (int32_t d = -2; d <= 2; ++d)
                    sum += chroma[size_t(r + d) * size_t(w) + size_t(c)];
                smooth[size_t(r) * size_t(w) + size_t(c)] = uint8_t(sum / 5);
            }

    const int32_t faceWidth = mouth.faceWidth;
    // Converts from the analysis's face scale to this patch by the ratio of the face widths: with
    // faceWidth 200 and a box 100 wide, 50 becomes 25. A zero faceWidth gives 0 rather than a
    // division by zero.
    const auto toPatch = [&](int64_t v) { return faceWidth ? int32_t(v * box->width / faceWidth) : 0; };
    const auto guide = [&](const int32_t* curve, int32_t* out) {
        SfbResampleProfile(curve, mouth.patchWidth, out, w);
        // The clamp is required because these rows index profile, luma and chroma below, and both
        // the scaling and the resampling can carry them outside the patch.
        for (int32_t i = 0; i < w; ++i)
            out[i] = std::min(std::max(toPatch(out[i]), 0), h - 1);
    };
    guide(mouth.curveC, middle);
    guide(mouth.curveA, top);
    guide(mouth.curveB, bottom);
    for (int32_t t = 0; t < 2 * u + 1; ++t)
        kernel[t] = t < u ? -1 : t == u ? 0 : 1;
    const int32_t F = std::min(std::max(toPatch(mouth.startColumn), 0), w - 1);
    const int32_t G = std::min(std::max(toPatch(mouth.endColumn), 0), w - 1);

    const auto P = [&](int32_t row, int32_t col) { return int32_t(chroma[size_t(row) * size_t(w) + size_t(col)]); };
    for (int32_t i = F; i <= G; ++i) {
        for (int32_t j = 0; j < h; ++j)
            profile[j] = P(j, i) - 128;
        // Replaces the raw chroma by the sum of the u smoothed rows below minus the u rows above,
        // negative where chroma falls going down. Rows too near the top or bottom for the whole
        // filter keep the raw value less 128.
        if (h - u > u)
            for (int32_t j = u; j <= h - u - 1; ++j) {
                int32_t sum = 0;
                for (int32_t t = 0; t < 2 * u + 1; ++t)
                    sum += kernel[t] * (int32_t(smooth[size_t(j - u + t) * size_t(w) + size_t(i)]) - 128);
                profile[j] = sum;
            }
        const int32_t t0 = top[i], mid = middle[i], b0 = bottom[i];
        // Upper edge: the strongest fall in chroma between the top contour and the middle line.
        // The <= takes the last of equal rows, the one nearest the middle. If the contours cross,
        // the loop is skipped and the lower of the two rows stands.
        int32_t jmin = std::max(t0, mid);
        int32_t running = profile[jmin];
        if (t0 <= mid)
            for (int32_t j = t0; j <= mid; ++j)
                if (profile[j] <= running) {
                    jmin = j;
                    running = profile[j];
                }
        running = profile[jmin];
        // Lower edge: the strongest rise between the middle line and the bottom contour. It has to
        // exceed the value at the upper edge, and the strict comparison keeps the first of equal
        // rows, again the one nearest the middle.
        int32_t jmax = std::min(mid, b0);
        if (mid <= b0)
            for (int32_t j = mid; j <= b0; ++j)
                if (profile[j] > running) {
                    jmax = j;
                    running = profile[j];
                }
        if (upperRows && lowerRows) {
            upperRows[i] = jmin;
            lowerRows[i] = jmax;
        }
        for (int32_t j = jmin; j <= jmax; ++j)
            mask[size_t(j) * size_t(w) + size_t(i)] = 1;
    }
    // The caller resamples the profiles over the full patch width, so columns outside F to G need
    // values too.
    if (upperRows && lowerRows) {
        for (int32_t i = 0; i < F; ++i) {
            upperRows[i] = upperRows[F];
            lowerRows[i] = lowerRows[F];
        }
        for (int32_t i = G + 1; i < w; ++i) {
            upperRows[i] = upperRows[G];
            lowerRows[i] = lowerRows[G];
        }
    }

    int64_t lumaSum = 0;
    int32_t chromaMax = 0;
    for (int32_t i = F; i <= G; ++i) {
        lumaSum += luma[size_t(middle[i]) * size_t(w) + size_t(i)];
        chromaMax = std::max(chromaMax, P(middle[i], i));
    }
    // Compares the mean luma on the middle line with 80 without dividing: for 10 columns a sum of
    // 790 is below 800, so the darker mouth gets the lower limit of 50.
    const int32_t threshold = lumaSum < int64_t(80) * (G - F + 1) ? 50 : 60;
    int32_t remaining = 0;
    for (size_t p = 0; p < size_t(w) * size_t(h); ++p) {
        if (!mask[p])
            continue;
        // Drops pixels with more chroma than the highest value on the middle line, or darker than
        // the limit. This alters only the mask and the count; the row profiles keep the edges
        // found above.
        if (int32_t(chroma[p]) > chromaMax || int32_t(luma[p]) < threshold)
            mask[p] = 0;
        else
            ++remaining;
    }
    return remaining > 8 ? SFB_OK : SFB_NOTHING_TO_DO;
}

void SfbMeasureFaceRegions(SfbCore* core, SfbFaceRegions* regions, int32_t count, int32_t scaleX, int32_t scaleY)
{
    if (!core || !regions || count <= 0)
        return;
    const int derived[6][3] = { { 62, 33, 42 }, { 63, 35, 41 }, { 64, 37, 40 }, { 65, 33, 42 }, { 66, 35, 41 },
        { 67, 37, 40 } };
    for (int32_t r = 0; r < count; ++r) {
        SfbFaceRegions& record = regions[r];
        int32_t* points = record.coreFace.landmarks;
        if (!record.shapeOk || !points)
            continue;
        bool measured = false;
        // A single non-zero coordinate marks the points as already supplied, and the record is
        // then left untouched.
        for (int i = 2 * 62; i < 2 * 68; ++i)
            measured = measured || points[i] != 0;
        if (measured)
            continue;
        const SfbFaceAnalysis* analysis = findAnalysis(core, record.coreFace.faceId);
        const auto scale = [&](const SfbBox& b) {
            return SfbBox{ roundQ10(int64_t(b.x) * scaleX), roundQ10(int64_t(b.y) * scaleY),
                roundQ10(int64_t(b.width) * scaleX), roundQ10(int64_t(b.height) * scaleY) };
        };
        const SfbBox face = scale(record.coreFace.faceBox);
        const SfbBox eye1 = scale(record.coreFace.eyeBox1);
        const SfbBox eye2 = scale(record.coreFace.eyeBox2);
        // A failed trace is no reason to skip the record: its points are still zero, and the
        // splines below then run through the two corners alone.
        if (detectInnerLips(core, record, analysis, face, eye1, eye2, points)) {
            if (!innerLipsInOrder(points))
                placeInnerLipsBetweenOuterLips(core, points);
            else
                preferTeethEdges(core, points);
        }

        const bool horizontal = horizontalMouth(points);
        const auto along = [&](int i) { return horizontal ? px(points, i) : py(points, i); };
        const auto across = [&](int i) { return horizontal ? py(points, i) : px(points, i); };
        int64_t xs[2][6], ys[2][6], y2[2][6];
        int32_t n[2] = { 0, 0 };
        for (int line = 0; line < 2; ++line) {
            const auto add = [&](int i) {
                ++n[line];
                xs[line][n[line]] = along(i);
                ys[line][n[line]] = across(i);
            };
            add(32);
            for (int i = 62 + 3 * line; i < 65 + 3 * line; ++i)
                if (px(points, i) != 0 && py(points, i) != 0)
                    add(i);
            add(38);
            SfbPrepareSplinePoints(xs[line], ys[line], n[line]);
        }
        if (SfbSplineSetup(core, xs[0], ys[0], n[0], y2[0]) != SFB_OK
            || SfbSplineSetup(core, xs[1], ys[1], n[1], y2[1]) != SFB_OK)
            return;
        // Fills only points whose x is still zero. The position along the mouth is the middle of
        // the two outer-lip points, and the spline supplies the other coordinate. Both splines
        // were set up before this loop, so points filled here do not influence one another.
        for (const auto& d : derived) {
            if (px(points, d[0]) != 0)
                continue;
            const int line = d[0] < 65 ? 0 : 1;
            const int32_t a = int32_t((int64_t(along(d[1])) + along(d[2])) / 2);
            const int32_t b = SfbSplineEvaluate(xs[line], ys[line], y2[line], n[line], a);
            points[2 * d[0]] = horizontal ? a : b;
            points[2 * d[0] + 1] = horizontal ? b : a;
        }
    }
}

void SfbSnapInnerLips(SfbAllocator* allocator, const GT_IMAGE* image, int32_t* points, uint8_t* teethFound)
{
    // Cleared before any check, so an early return or a skipped pair reads as no teeth found.
    if (teethFound)
        std::memset(teethFound, 0, 3);
    if (!allocator || !image || !points || !imageUsable(*image) || !horizontalMouth(points))
        return;
    for (int j = 0; j < 3; ++j) {
        int32_t* up = points + 2 * (62 + j);
        int32_t* low = points + 2 * (65 + j);
        if (up[0] == 0 || low[0] == 0)
            continue;
        const int32_t gap = low[1] - up[1];
        if (gap < 3)
            continue;
        const int32_t reach = std::max(2, gap / 3);
        const int32_t span = std::max(1, gap / 6); // rows averaged on each side of an edge
        const int32_t x = (up[0] + low[0]) / 2;
        // Leaves reach + span rows beyond each point, exactly what the outermost search position
        // needs. A gap of 12 gives reach 4, span 2 and 25 rows starting 6 above the upper point.
        // The row count is odd, so the patch has a true centre row.
        const int32_t top = up[1] - reach - span, rows = gap + 2 * (reach + span) + 1;
        const SfbPoint size = { 5, rows };
        const SfbPoint centre = { x, top + rows / 2 };
        uint8_t* luma = nullptr;
        uint8_t* red = nullptr;
        if (SfbExtractRotatedPatch(0, allocator, image, centre, size, 0, 1, &luma) != SFB_OK)
            continue;
        if (SfbExtractRotatedPatch(2, allocator, image, centre, size, 0, 1, &red) != SFB_OK) {
            SfbFree(allocator, luma);
            continue;
        }
        // Row r of the patch is image row centre.y - rows / 2 + r.
        std::vector<int32_t> lumaRow(static_cast<size_t>(rows)), redRow(static_cast<size_t>(rows));
        // Sums the five columns of each row, which evens out noise across the mouth. The vectors
        // start at zero, and both patches can be freed right after this.
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t c = 0; c < 5; ++c) {
                lumaRow[size_t(r)] += luma[size_t(r) * 5 + size_t(c)];
                redRow[size_t(r)] += red[size_t(r) * 5 + size_t(c)];
            }
        SfbFree(allocator, luma);
        SfbFree(allocator, red);
        const int32_t first = centre.y - rows / 2;
        // Edge strength at the boundary above patch row r, going down.
        const auto edge = [&](int32_t r) {
            int64_t above = 0, below = 0;
            for (int32_t k = 0; k < span; ++k) {
                above += lumaRow[size_t(r - 1 - k)] - redRow[size_t(r - 1 - k)];
                below += lumaRow[size_t(r + k)] - redRow[size_t(r + k)];
            }
            return below - above;
        };
        int64_t strongestOf[2] = { 0, 0 };
        // Searches reach rows either way for the strongest edge, rising for sign 1 and falling for
        // -1. With no edge in the wanted direction the start row is returned with strength 0;
        // among equal edges the topmost wins.
        const auto best = [&](int32_t y0, int sign) {
            int32_t at = y0;
            int64_t strongest = 0;
            for (int32_t y = y0 - reach; y <= y0 + reach; ++y) {
                const int32_t r = y - first + (sign > 0 ? 0 : 1); // the edge below the last lower-lip-free row
                if (r - span < 0 || r + span > rows)
                    continue;
                const int64_t e = sign * edge(r);
                if (e > strongest) {
                    strongest = e;
                    at = y;
                }
            }
            strongestOf[sign > 0 ? 0 : 1] = strongest;
            return at;
        };
        // The upper point goes one edge width above the first row of teeth
        // and the lower one on their last row: the softened lip masks then
        // stay off the teeth and the teeth mask off the lower lip.
        const int32_t newUp = best(up[1], 1) - span, newLow = best(low[1], -1);
        // A pair that would end up closer than two rows keeps its old position, and its teeth flag
        // stays 0.
        if (newLow - newUp >= 2) {
            if (teethFound) {
                // Teeth: both edges clear (luma less red changing by 8 a
                // row on average) and the rows between them lighter and
                // less red than the lips beyond the edges.
                const int64_t clear = int64_t(8) * span * 5;
                const auto rowValue = [&](int32_t y) {
                    const size_t r = size_t(std::min(std::max(y - first, 0), rows - 1));
                    return int64_t(lumaRow[r]) - redRow[r];
                };
                int64_t inside = 0, outside = 0;
                for (int32_t y = newUp + span; y <= newLow; ++y)
                    inside += rowValue(y);
                for (int32_t k = 1; k <= span; ++k)
                    outside += rowValue(newUp + span - k) + rowValue(newLow + k);
                // Number of rows from the first row of teeth to the last. It can be zero or
                // negative when span is large compared with the distance left, hence the n > 0
                // test below.
                const int32_t n = newLow - newUp - span + 1;
                // Compares the mean of the n inside rows with the mean of the 2 * span lip rows by
                // cross-multiplying, which avoids the rounding of a division.
                teethFound[j] = strongestOf[0] >= clear && strongestOf[1] >= clear && n > 0
                    && inside * 2 * span > outside * n;
            }
            up[1] = newUp;
            low[1] = newLow;
        }
    }
}
