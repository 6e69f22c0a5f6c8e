/*
 * Tints cheeks toward a chosen colour in the core's image, weighted by a reduced cheek mask.
 * SfbBlushStage builds a BlushRun whose run() plans the sizes, measures the largest face, paints
 * and shapes the mask, merges the face boxes and applies lookup tables box by box. The largest
 * cheek side, gathered over the faces while painting, sets both the softening and the box margins,
 * so painting has to be finished before either. The BlushRun destructor releases what the run
 * holds, whichever return ends it.
 */
#include "SfbBlush.h"

#include <algorithm>
#include <cstring>

#include "SfbBoxBlur.h"
#include "SfbLutKernels.h"
#include "SfbRegionGeometry.h"
#include "SfbSkinLikelihood.h"

namespace {

// Divides a 10-bit fixed-point value by 1024 with halves rounded away from zero: 1536 gives 3,
// then 4 >> 1 = 2; -512 gives -513 >> 9 = -2, then -1 >> 1 = -1. Without the extra -1, -512 would
// give 0.
int32_t roundQ10(int64_t p)
{
    return int32_t((((p + (p < 0 ? -1 : 0)) >> 9) + 1) >> 1);
}

bool hasEyes(const SfbCoreFace& f)
{
    return f.eyeBox1.width && f.eyeBox1.height && f.eyeBox2.width && f.eyeBox2.height;
}

bool usable(const SfbCore* core, const SfbFaceRegions& r)
{
    const SfbCoreFace& f = r.coreFace;
    // Boxes are in the working frame, so they are checked against it.
    return r.valid && hasEyes(f)
        && SfbRectsOverlapInImage(&f.faceBox, &f.eyeBox1, &f.eyeBox2, core->workWidth, core->workHeight);
}

uint8_t* row(GT_IMAGE& g, int32_t y)
{
    return g.planes[0].plane + int64_t(y) * g.planes[0].stride;
}

// Stretches the mask's values to 0..255 (nothing when all are equal).
void stretch(GT_IMAGE& g)
{
    // Reads the plane as one run of bytes, which needs a stride equal to the width, as
    // allocCheekMask sets it. Equal values would divide by zero, hence the early return. With lo
    // 20 and hi 120, a 70 becomes 50 * 255 / 100 = 127.
    const size_t n = size_t(g.width) * g.height;
    uint8_t* p = g.planes[0].plane;
    const auto mm = std::minmax_element(p, p + n);
    const int lo = *mm.first, hi = *mm.second;
    if (lo == hi)
        return;
    for (size_t i = 0; i < n; ++i)
        p[i] = uint8_t(((p[i] - lo) * 255) / (hi - lo));
}

// The cheek mask with the rows after its last that the kernel's weight
// grid may read; those repeat the last row before the tint.
struct CheekMask {
    GT_IMAGE image{};
    int32_t spareRows = 0;
};

// Allocates enough rows for a grid whose cell is the largest power of two not above the
// image-to-mask width ratio. The mask width must not be 0. A 1926 x 1082 image with a 962 x 540
// mask has ratio 2 and cell 2, so 541 rows plus one are allocated and 2 are spare.
SfbResult allocCheekMask(SfbAllocator* allocator, const GT_IMAGE& target, const SfbBlushPlan& plan, CheekMask* out)
{
    uint32_t cell = 1;
    const uint32_t ratio = target.width / uint32_t(plan.cheekWidth);
    while (cell * 2 <= ratio)
        cell *= 2;
    const int64_t rows = std::max<int64_t>(plan.cheekHeight, (int64_t(target.height) + cell - 1) / cell) + 1;
    const uint64_t bytes = uint64_t(plan.cheekWidth) * uint64_t(rows);
    if (bytes > UINT32_MAX)
        return SFB_ERR_OUT_OF_MEMORY;
    auto* plane = static_cast<uint8_t*>(SfbAlloc(allocator, uint32_t(bytes)));
    if (!plane)
        return SFB_ERR_OUT_OF_MEMORY;
    std::memset(plane, 0, size_t(bytes));
    out->image.format = GT_GREY8;
    out->image.width = uint32_t(plan.cheekWidth);
    out->image.height = uint32_t(plan.cheekHeight);
    out->image.planes[0] = { plan.cheekWidth, plane };
    out->spareRows = int32_t(rows) - plan.cheekHeight;
    return SFB_OK;
}

// Softening, stretching and the skin limit: the cheek mask becomes the
// blush weight image.
void shapeCheekMask(SfbCore* core, CheekMask& cheek, int32_t largest)
{
    GT_IMAGE& g = cheek.image;
    SfbBoxBlur(core, &g, nullptr, uint32_t(std::max(5, (largest * 10) / 22)), 4);
    stretch(g);
    const GT_IMAGE& skin = core->analysisGrey;
    // One skin pixel scales a block of fx by fy weights. With 480 skin columns under 962 mask
    // columns fx is 2, and columns 960 and 961 keep their weight. The size tests keep fx and fy at
    // 1 or more.
    if (skin.height && skin.width && skin.planes[0].plane && skin.width <= g.width && skin.height <= g.height) {
        const uint32_t fx = g.width / skin.width, fy = g.height / skin.height;
        for (uint32_t r = 0; r < skin.height; ++r) {
            const uint8_t* m = skin.planes[0].plane + int64_t(r) * skin.planes[0].stride;
            for (uint32_t j = 0; j < fy; ++j) {
                uint8_t* v = row(g, int32_t(r * fy + j));
                for (uint32_t c = 0; c < skin.width; ++c)
                    for (uint32_t i = 0; i < fx; ++i)
                        v[c * fx + i] = uint8_t((v[c * fx + i] * m[c]) >> 8);
            }
        }
    }
    // The product leaves steps at block edges and lowers the peak (255 * 255 >> 8 is 254), so the
    // mask is softened and stretched once more.
    SfbBoxBlur(core, &g, nullptr, uint32_t(std::max(3, largest / 9)), 4);
    stretch(g);
    // Comes last because the spare rows must repeat the finished weights; they lie beyond
    // image.height, so the stretch does not reach them and they would otherwise still be zero.
    for (int32_t i = 0; i < cheek.spareRows; ++i)
        std::memcpy(row(g, int32_t(g.height) + i), row(g, int32_t(g.height) - 1), g.width);
}

struct BlushRun {
    SfbCore* core;
    SfbBlushPlan plan{};
    CheekMask cheek;
    SfbBlushBox* boxes = nullptr;
    uint8_t* tables[3] = {};

    // Runs on whichever return ends run(), so the steps there need no cleanup of their own. The
    // core's scratch images are zeroed after release to leave no stale plane pointers.
    ~BlushRun()
    {
        SfbAllocator* a = core->allocator;
        for (uint8_t* t : tables)
            SfbFree(a, t);
        SfbFree(a, boxes);
        SfbImageFree(a, &cheek.image);
        if (core->workImageValid)
            SfbImageFree(a, &core->workImage);
        std::memset(&core->workImage, 0, sizeof(core->workImage));
        SfbImageFree(a, &core->analysisGrey);
        std::memset(&core->analysisGrey, 0, sizeof(core->analysisGrey));
    }

    SfbResult run();
};

SfbResult BlushRun::run()
{
    SfbAllocator* allocator = core->allocator;
    SfbPlanBlush(core, &plan);
    if (core->faceRegionCount <= 0 || !core->faceRegions)
        return SFB_NOTHING_TO_DO;
    SfbResult r = SfbImageResample(allocator, &core->image, uint32_t(plan.copyWidth), uint32_t(plan.copyHeight),
        &core->workImage);
    if (r != SFB_OK)
        return r;
    core->workImageValid = 1;
    if (plan.copyWidth == 0 || plan.copyHeight == 0)
        return SFB_ERR_INVALID_ARGUMENT;
    r = SfbImageAlloc(allocator, &core->analysisGrey, uint32_t(plan.copyWidth), uint32_t(plan.copyHeight), GT_GREY8);
    if (r != SFB_OK)
        return r == SFB_ERR_INVALID_ARGUMENT ? r : SFB_ERR_OUT_OF_MEMORY;
    // A skin pixel that nothing writes later stays 0 and takes its block of cheek weights to 0 in
    // shapeCheekMask.
    std::memset(core->analysisGrey.planes[0].plane, 0, size_t(plan.copyWidth) * size_t(plan.copyHeight));
    int largestFace = -1;
    int64_t largestArea = -1;
    for (int i = 0; i < core->faceRegionCount; ++i) {
        const SfbFaceRegions& f = core->faceRegions[i];
        const int64_t area = int64_t(f.coreFace.faceBox.width) * f.coreFace.faceBox.height;
        if (f.valid && area > largestArea) {
            largestArea = area;
            largestFace = i;
        }
    }
    if (largestFace >= 0) {
        int64_t M = 0, Q = 0;
        r = SfbFaceColourStats(core, &core->faceRegions[largestFace], &M, &Q);
    }
    // Released before the cheek mask is allocated, and zeroed because workImageValid stays set, so
    // the destructor passes this same image to SfbImageFree again.
    SfbImageFree(allocator, &core->workImage);
    std::memset(&core->workImage, 0, sizeof(core->workImage));
    if (r != SFB_OK)
        return r;

    int usableFaces = 0;
    for (int i = 0; i < core->faceRegionCount; ++i)
        usableFaces += usable(core, core->faceRegions[i]) ? 1 : 0;
    if (usableFaces == 0)
        return SFB_NOTHING_TO_DO;
    if (plan.cheekWidth <= 0 || plan.cheekHeight <= 0)
        return SFB_ERR_INVALID_ARGUMENT;
    r = allocCheekMask(allocator, core->image, plan, &cheek);
    if (r != SFB_OK)
        return r;
    int32_t largest = 0;
    for (int i = 0; i < core->faceRegionCount; ++i) {
        const SfbFaceRegions& f = core->faceRegions[i];
        const SfbFaceAnalysis* a = usable(core, f) ? SfbBlushAnalysisOf(core, f.coreFace.faceId) : nullptr;
        SfbBox rects[2];
        if (!a || !SfbBlushCheekRects(core, plan, f, *a, rects, &largest))
            continue;
        for (const SfbBox& b : rects)
            for (int32_t y = b.y; y < b.y + b.height; ++y)
                std::memset(row(cheek.image, y) + b.x, 255, size_t(b.width));
    }

    shapeCheekMask(core, cheek, largest);
    int qualifying = 0;
    // Counts with the same test as the filling loop below, so n ends equal to qualifying and the
    // array cannot overflow.
    for (int i = 0; i < core->faceRegionCount; ++i) {
        const SfbFaceRegions& f = core->faceRegions[i];
        qualifying += usable(core, f) && SfbBlushAnalysisOf(core, f.coreFace.faceId) ? 1 : 0;
    }
    if (qualifying == 0)
        return SFB_NOTHING_TO_DO;
    const uint32_t boxBytes = uint32_t(qualifying) * uint32_t(sizeof(SfbBlushBox));
    boxes = static_cast<SfbBlushBox*>(SfbAlloc(allocator, boxBytes));
    if (!boxes)
        return SFB_ERR_OUT_OF_MEMORY;
    std::memset(boxes, 0, boxBytes);
    int n = 0;
    for (int i = 0; i < core->faceRegionCount; ++i) {
        const SfbFaceRegions& f = core->faceRegions[i];
        const SfbFaceAnalysis* a = usable(core, f) ? SfbBlushAnalysisOf(core, f.coreFace.faceId) : nullptr;
        if (!a)
            continue;
        boxes[n].box = SfbBlushBoxOfFace(core, plan, f, *a, largest);
        boxes[n++].active = 1;
    }
    // Has to precede the tint: the tables are applied in place, so pixels shared by two boxes
    // would be pulled toward the colour twice.
    SfbMergeBlushBoxes(boxes, n);
    for (uint8_t*& t : tables) {
        t = static_cast<uint8_t*>(SfbAlloc(allocator, 256));
        if (!t)
            return SFB_ERR_OUT_OF_MEMORY;
    }
    SfbBuildBlushTables(core->blushStrength, core->settings.blushColour, tables[0], tables[1], tables[2]);
    for (int i = 0; i < n; ++i) {
        SfbBox b = boxes[i].box;
        // A box cut to nothing at the image's edge is skipped, not an error
        // that would leave the later faces without blush.
        if (!boxes[i].active || b.width < 2 || b.height < 2)
            continue;
        // The builder filled tables[0] with Y, [1] with Cb and [2] with Cr; this call passes them
        // in reverse order. A failure leaves earlier boxes already tinted.
        r = SfbApplyLutsLumaWeighted(&core->image, &b, tables[2], tables[1], tables[0], cheek.image.planes[0].plane,
            plan.cheekWidth);
        if (r != SFB_OK && r != SFB_NOTHING_TO_DO)
            return r;
    }
    return SFB_OK;
}

} // namespace

int32_t SfbBlushFactor(uint32_t width, uint32_t height)
{
    // The floor of 640 keeps n at 1 or more; with n 0 the unsigned n - k would wrap. A longer side
    // of 4480 gives n = 15 / 2 = 7 and k = 4; 7 is nearer to 8, so the factor is 8. At 4000, n is
    // 6, a tie, and the factor stays 4.
    const uint32_t D = std::max({ width, height, 640u });
    const uint32_t n = (D / 320 + 1) / 2;
    uint32_t k = 1;
    while (k * 2 <= n)
        k *= 2;
    // n between k and 2k: the nearer, k on a tie.
    return int32_t(n - k > 2 * k - n ? 2 * k : k);
}

void SfbPlanBlush(const SfbCore* core, SfbBlushPlan* plan)
{
    const uint32_t W = core->image.width, H = core->image.height, f = core->image.format;
    plan->k = SfbBlushFactor(W, H);
    const uint32_t k = uint32_t(plan->k);
    uint32_t cw = W / (2 * k), ch = H / (2 * k), mw = W / k, mh = H / k;
    // Top four bits of 2 or 3 pass this test, and 3 alone passes the next. Sizes can come out as 0
    // for a tiny image, which run() rejects.
    if ((f >> 29) == 1) {
        cw &= ~1u;
        mw &= ~1u;
    }
    if ((f >> 28) == 3) {
        ch &= ~1u;
        mh &= ~1u;
    }
    plan->copyWidth = int32_t(cw);
    plan->copyHeight = int32_t(ch);
    plan->cheekWidth = int32_t(mw);
    plan->cheekHeight = int32_t(mh);
}

const SfbFaceAnalysis* SfbBlushAnalysisOf(const SfbCore* core, int32_t faceId)
{
    for (int i = 0; core->faceAnalyses && i < core->faceAnalysisCount; ++i)
        if (int32_t(core->faceAnalyses[i].faceId) == faceId)
            return &core->faceAnalyses[i];
    return nullptr;
}

bool SfbBlushCheekRects(const SfbCore* core, const SfbBlushPlan& plan, const SfbFaceRegions& region,
    const SfbFaceAnalysis& analysis, SfbBox out[2], int32_t* largest)
{
    if (!analysis.cheeksFound)
        return false;
    // Takes the face width from working to source pixels, then to mask pixels, and relates it to
    // the width the cheeks were measured at. Source 1920 over work 640 gives s 3072; a face 200
    // wide becomes 600, then 300 with k 2; against R 150 the scale is 2048, so a cheek at x 40
    // lands on 80. A zero workWidth or R gives scale 0 and empty boxes.
    const uint32_t s = core->workWidth > 0 ? uint32_t(core->sourceWidth) * 1024u / uint32_t(core->workWidth) : 0;
    const int32_t R = analysis.cheeksFaceWidth;
    const int32_t scale = R == 0
        ? 0
        : int32_t(((int64_t(roundQ10(int64_t(region.coreFace.faceBox.width) * s)) / plan.k) * 1024) / R);
    const int32_t cw = plan.cheekWidth, ch = plan.cheekHeight;
    const SfbBox* cheeks[2] = { &analysis.cheek1, &analysis.cheek2 };
    for (int i = 0; i < 2; ++i) {
        const SfbBox& c = *cheeks[i];
        // No face origin is added, so cheek positions count from the image's corner.
        const int32_t x = roundQ10(int64_t(c.x) * scale), y = roundQ10(int64_t(c.y) * scale);
        const int32_t w = roundQ10(int64_t(c.width) * scale), h = roundQ10(int64_t(c.height) * scale);
        SfbBox& b = out[i];
        b.x = std::max(x < cw ? x : cw - 1, 0);
        b.y = std::max(y < ch ? y : ch - 1, 0);
        b.width = w > cw - b.x ? cw - b.x : std::max(w, 0);
        b.height = h > ch - b.y ? ch - b.y : std::max(h, 0);
        // A box that starts beyond the mask keeps no column (row) of it.
        if (x >= cw)
            b.width = 0;
        if (y >= ch)
            b.height = 0;
        *largest = std::max({ *largest, w, h });
    }
    return true;
}

SfbBox SfbBlushBoxOfFace(const SfbCore* core, const SfbBlushPlan& plan, const SfbFaceRegions& region,
    const SfbFaceAnalysis& analysis, int32_t largest)
{
    const int32_t W = int32_t(core->image.width), H = int32_t(core->image.height);
    const uint32_t toImage = core->workWidth > 0 ? (uint32_t(W) << 10) / uint32_t(core->workWidth) : 0;
    const int32_t faceW = roundQ10(int64_t(region.coreFace.faceBox.width) * toImage);
    const int32_t ref = analysis.cheeksFaceWidth;
    const int32_t f = ref ? int32_t((int64_t(faceW / plan.k) << 10) / ref) : 0;
    auto sc = [&](int32_t v) { return roundQ10(int64_t(v) * f); };
    const SfbBox& a = analysis.cheek1;
    const SfbBox& b = analysis.cheek2;
    const int32_t xA = sc(a.x), yA = sc(a.y), wA = sc(a.width), hA = sc(a.height);
    const int32_t xB = sc(b.x), yB = sc(b.y), wB = sc(b.width), hB = sc(b.height);
    const int32_t left = std::min(xA, xB), top = std::min(yA, yB);
    const int32_t right = std::max(xA + wA, xB + wB), bottom = std::max(yA + hA, yB + hB);
    // The blurs carry weight past the painted rects, so the union of both cheeks gets a margin. A
    // union from 80 to 200 with largest 60 becomes x 50, width 180; at sx 2048 that is x 100,
    // width 360 in the image.
    const int32_t half = largest / 2;
    const int32_t x = left - half, y = top - half, bw = right - left + largest, bh = bottom - top + largest;
    const uint32_t sx = plan.cheekWidth > 0 ? (uint32_t(W) << 10) / uint32_t(plan.cheekWidth) : 0;
    const uint32_t sy = plan.cheekHeight > 0 ? (uint32_t(H) << 10) / uint32_t(plan.cheekHeight) : 0;
    SfbBox box = { roundQ10(int64_t(x) * sx), roundQ10(int64_t(y) * sy), roundQ10(int64_t(bw) * sx),
        roundQ10(int64_t(bh) * sy) };
    // A box wholly past the right or bottom edge ends up at most one pixel wide or high, which
    // run() skips.
    box.x = box.x >= W ? W - 1 : std::max(box.x, 0);
    box.y = box.y >= H ? H - 1 : std::max(box.y, 0);
    box.width = box.width > W - box.x ? W - box.x : std::max(box.width, 0);
    box.height = box.height > H - box.y ? H - box.y : std::max(box.height, 0);
    const uint32_t family = core->image.format >> 28;
    if (family == 3 || family == 2) {
        box.x &= ~1;
        box.width &= ~1;
    }
    if (family == 3) {
        box.y &= ~1;
        box.height &= ~1;
    }
    return box;
}

void SfbMergeBlushBoxes(SfbBlushBox* boxes, int count)
{
    auto area = [](const SfbBox& b) { return int64_t(b.width) * b.height; };
    bool merged = true;
    while (merged) {
        merged = false;
        // Starts over after a merge, since the grown union may reach a box already compared. A
        // merge turns one box off, so there are at most count - 1 of them.
        for (int i = 0; i < count - 1 && !merged; ++i) {
            if (!boxes[i].active)
                continue;
            for (int j = i + 1; j < count; ++j) {
                SfbBox& A = boxes[i].box;
                SfbBox& B = boxes[j].box;
                if (!boxes[j].active || std::max(A.x, B.x) > std::min(A.x + A.width, B.x + B.width)
                    || std::max(A.y, B.y) > std::min(A.y + A.height, B.y + B.height))
                    continue;
                const int32_t l = std::min(A.x, B.x), t = std::min(A.y, B.y);
                const SfbBox u = { l, t, std::max(A.x + A.width, B.x + B.width) - l,
                    std::max(A.y + A.height, B.y + B.height) - t };
                const bool intoA = area(A) > area(B);
                (intoA ? A : B) = u;
                boxes[intoA ? j : i].active = 0;
                merged = true;
                break;
            }
        }
    }
}

void SfbBuildBlushTables(int32_t strength, const uint8_t colour[3], uint8_t* tableY, uint8_t* tableCb,
    uint8_t* tableCr)
{
    // Weights are in 4096ths; w reaches 2748 at strength 255, so part of the original remains, and
    // luma moves by half as much. Strength 190 gives w 2048 and wy 1024: a Cb of 128 toward 100
    // becomes 114, a luma of 200 toward 120 becomes 180. The floor of 50 limits how far a dark
    // colour lowers luma.
    const int32_t w = (4096 * strength) / 380, wy = w / 2, Yc = std::max<int32_t>(colour[0], 50);
    for (int32_t i = 0; i < 256; ++i) {
        tableCb[i] = uint8_t(((4096 - w) * i + w * colour[1]) >> 12);
        tableCr[i] = uint8_t(((4096 - w) * i + w * colour[2]) >> 12);
        tableY[i] = uint8_t(((4096 - wy) * i + wy * Yc) >> 12);
    }
}

SfbResult SfbBlushStage(SfbCore* core)
{
    if (!core)
        return SFB_ERR_INVALID_ARGUMENT;
    BlushRun run{ core, {}, {}, nullptr, {} };
    return run.run();
}
