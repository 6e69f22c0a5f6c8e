/*
 * Runs the skin smoothing stage on a core's image: it finds skin on a small working copy, turns
 * the skin areas into regions and blends each region towards local means. SfbSmoothSkinStage
 * drives everything, and SfbSmoothSkinPosition copies the settings into the core first. The skin
 * mask goes from a global chroma test through per-face colour models and component labelling to
 * values 0, 1 (weak) and 2 (skin). For each region smoothRegion builds a weight map and a target
 * map on a smoothing grid, filters both and hands rows to blend kernels. Coordinates move between
 * four frames (source, work, small copy, smoothing grid) through 10-bit fixed-point factors.
 * Intermediate buffers hang on the core or on Work, whose destructor releases them on every
 * return.
 */
#include "SfbSmoothSkin.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "SfbBoxBlur.h"
#include "SfbColourStatistics.h"
#include "SfbComponents.h"
#include "SfbSkinBoxes.h"
#include "SfbThreads.h"

namespace {

// Integer rounding of 2048 s^2 / 65025, done by doubling and adding half. For 255 it gives 2048
// and for 128 it gives 516. The fixed entries differ by one from what the formula would give: 4
// would round to 1, 8 to 2, 96 to 290 and 224 to 1580.
constexpr int32_t strengthEntry(int s)
{
    // Rows fixed by hand; the rest round(2048 s^2 / 65025).
    return s == 4 ? 0 : s == 8 ? 3 : s == 96 ? 291 : s == 224 ? 1581
        : int32_t((2048LL * s * s * 2 + 65025) / (2 * 65025));
}

struct StrengthTable {
    int32_t v[256];
    constexpr StrengthTable()
        : v()
    {
        for (int s = 0; s < 256; ++s)
            v[s] = strengthEntry(s);
        // A running maximum keeps the table non-decreasing whatever the hand-fixed entries are, so
        // a higher strength setting can't end up with a smaller gain.
        for (int s = 1; s < 256; ++s)
            v[s] = v[s] < v[s - 1] ? v[s - 1] : v[s];
    }
};
constexpr StrengthTable kStrengths;

// Upper bound for the record array this stage allocates itself, and a cap on how far any record
// array is filled.
constexpr int32_t kMaxRegions = 100;

// Divides a 10-bit fixed-point value by 1024, rounding halves away from zero: 1536 gives 2 and
// -512 gives -1. The extra subtraction for negative input makes both signs round alike, because a
// right shift alone rounds towards minus infinity.
int32_t rnd10(int64_t v)
{
    return int32_t((((v < 0 ? v - 1 : v) >> 9) + 1) >> 1);
}
// The same rounding for a shift of k bits. k must be at least 1, since the value is first shifted
// by k - 1. For example 192 with k = 7 is 1.5 and gives 2.
int32_t rndShift(int64_t v, int k)
{
    return int32_t((((v < 0 ? v - 1 : v) >> (k - 1)) + 1) >> 1);
}

// ----- pixel reads of the small copy ------------------------------------

uint8_t lumaOf(const GT_IMAGE& im, int32_t x, int32_t y)
{
    const uint8_t* r = im.planes[0].plane + int64_t(y) * im.planes[0].stride;
    switch (im.format) {
    case GT_YUYV: case 0x20000003u: return r[2 * x];
    case GT_UYVY: return r[2 * x + 1];
    case GT_PACKED24: return r[3 * x];
    // Planar and grey images hold one luma byte per pixel in plane 0. A format not listed above is
    // read the same way, so callers check the format first.
    default: return r[x];
    }
}

// The chroma sample co-sited with pixel x of row y.
void chromaOf(const GT_IMAGE& im, int32_t x, int32_t y, int32_t* cb, int32_t* cr)
{
    const GT_PLANE* p = im.planes;
    const uint8_t* r = p[0].plane + int64_t(y) * p[0].stride;
    // Byte offset of the two-pixel group that holds x in a packed row. Pixel 5 belongs to the
    // group starting at pixel 4, byte 8, so in GT_YUYV its Cb is byte 9 and its Cr byte 11.
    const int32_t q = 2 * (x & ~1);
    switch (im.format) {
    case GT_YUYV: *cb = r[q + 1], *cr = r[q + 3]; return;
    case GT_UYVY: *cb = r[q], *cr = r[q + 2]; return;
    case 0x20000003u: *cr = r[q + 1], *cb = r[q + 3]; return;
    case GT_PACKED24: *cb = r[3 * x + 1], *cr = r[3 * x + 2]; return;
    case GT_YUV444_P3:
        *cb = p[1].plane[int64_t(y) * p[1].stride + x], *cr = p[2].plane[int64_t(y) * p[2].stride + x];
        return;
    case GT_YUV422_P3:
        *cb = p[1].plane[int64_t(y) * p[1].stride + x / 2], *cr = p[2].plane[int64_t(y) * p[2].stride + x / 2];
        return;
    case GT_YUV420_P3:
        *cb = p[1].plane[int64_t(y / 2) * p[1].stride + x / 2];
        *cr = p[2].plane[int64_t(y / 2) * p[2].stride + x / 2];
        return;
    // One interleaved plane at half resolution both ways, Cb before Cr. Pixel (5, 3) reads row 1,
    // bytes 4 and 5.
    case GT_YUV420_P2: {
        const uint8_t* c = p[1].plane + int64_t(y / 2) * p[1].stride + (x & ~1);
        *cb = c[0], *cr = c[1];
        return;
    }
    // 128 is neutral chroma, so a format without known chroma counts as grey.
    default: *cb = *cr = 128; return;
    }
}

// Formats whose chroma can be read for the global mask. This set is wider than the one for face
// models: it adds GT_PACKED24 and 0x20000003.
bool globalMaskFormat(uint32_t f)
{
    switch (f) {
    case GT_PACKED24: case GT_YUYV: case GT_UYVY: case 0x20000003u: case GT_YUV444_P3: case GT_YUV422_P3:
    case GT_YUV420_P2: case GT_YUV420_P3:
        return true;
    default:
        return false;
    }
}

// The same formats that chooseKernel has blend kernels for. Extending one of the two sets without
// the other would let a face model run for an image that can't be blended, or the reverse.
bool faceModelFormat(uint32_t f)
{
    switch (f) {
    case GT_YUYV: case GT_UYVY: case GT_YUV444_P3: case GT_YUV422_P3: case GT_YUV420_P3: case GT_YUV420_P2:
        return true;
    default:
        return false;
    }
}

bool usableImage(const GT_IMAGE& im)
{
    return im.planes[0].plane && im.width > 0 && im.height > 0;
}

// Derives the offsets of the two chroma lines in chromaSkin from skinToneLevel. It must run again
// after every change of the level, or the test would use the old lines. Level 21 gives A = 650412
// and B = -1232139.
void setBounds(SfbCore* core)
{
    core->skinChromaBoundA = core->skinToneLevel * 30972;
    core->skinChromaBoundB = core->skinToneLevel * 46747 - 2213826;
}

// Turns a chroma spread into the skin tone level, capped at 25. A spread of 15 gives (795 + 345) /
// 100 = 11, and the cap is reached from 41 up.
int32_t levelOf(int32_t s)
{
    return std::min((53 * s + 345) / 100, 25);
}

// The chroma skin test; grey excludes the near-grey square (global mask).
bool chromaSkin(const SfbCore* core, int32_t y, int32_t cb, int32_t cr, bool grey)
{
    // First line of the test; a higher level moves it away from grey. At level 21, Cb 110 and Cr
    // 150 give 1249742, above the bound 650412, while neutral 128/128 gives -242 and fails.
    if (!(int32_t(65536 * cr + 10656 * cb - 9752818) > core->skinChromaBoundA))
        return false;
    // Second line: Cr has to be high enough for its Cb. With the same sample, 9830400 is compared
    // with 9111410 - 1232139 = 7879271 and passes.
    if (!(65536 * cr > 82831 * cb + core->skinChromaBoundB))
        return false;
    if (y < 40 || cb < 90)
        return false;
    if (cr > 168 && cb >= 104 && cb <= 152)
        return false;
    if (grey && cr >= 119 && cr <= 137 && cb >= 119 && cb <= 137)
        return false;
    return true;
}

// Cheap square root of a variance: a seed table with 4 fraction bits for small values, then three
// straight pieces. 512 gives 22, 4096 gives 65 and 6000 gives 78, close enough for choosing
// weights. The result can be 0, so callers compare it with a threshold before dividing by it.
uint32_t isqrtSeedSigma(uint32_t v)
{
    if (v < 256)
        return (uint32_t(SfbIsqrtSeed[v]) + 8) >> 4;
    if (v < 1024)
        return ((5 * v) >> 8) + 12;
    if (v < 6000)
        return ((5 * v) >> 9) + 25;
    return ((5 * v) >> 10) + 49;
}

struct Grey {
    GT_IMAGE image{};
    uint8_t* p() const { return image.planes[0].plane; }
    int32_t w() const { return int32_t(image.width); }
    int32_t h() const { return int32_t(image.height); }
};

// Allocates a one-byte map and accepts it only with a stride equal to its width, because most code
// here indexes such maps as y * width + x. Failures other than an invalid argument are reported as
// out of memory. Without zero the content is undefined until written.
SfbResult allocGrey(SfbAllocator* a, GT_IMAGE* out, int32_t w, int32_t h, bool zero)
{
    const SfbResult r = SfbImageAlloc(a, out, uint32_t(w), uint32_t(h), GT_GREY8);
    if (r != SFB_OK)
        return r == SFB_ERR_INVALID_ARGUMENT ? SFB_ERR_INVALID_ARGUMENT : SFB_ERR_OUT_OF_MEMORY;
    if (out->planes[0].stride != w) {
        SfbImageFree(a, out);
        return SFB_ERR_INVALID_ARGUMENT;
    }
    if (zero)
        std::memset(out->planes[0].plane, 0, size_t(w) * size_t(h));
    return SFB_OK;
}

bool hasArea(const SfbBox& b)
{
    return int64_t(b.width) * b.height >= 1;
}

// The right and bottom edges are exclusive: a box at x = 10 with width 4 holds columns 10 to 13.
bool inside(const SfbBox& b, int32_t x, int32_t y)
{
    return x >= b.x && y >= b.y && x < b.x + b.width && y < b.y + b.height;
}

// ----- components --------------------------------------------------------

struct Blob {
    // Points into the component list owned by the labelling, so a Blob must not be used after that
    // labelling is freed.
    SfbComponent* c;
    // Set once labelAndMark has accepted the blob as large enough, so its search doesn't pick it
    // again.
    int32_t taken;
    int32_t assigned; // record index, -1 none
    // How many of the blob's pixels lie in the widened sample box of the assigned record; 0 when
    // it touches none.
    int32_t insideCount;
    SfbBox box; // inclusive corners as x0, y0, x1, y1
};

// Owns one labelling together with the Blob array that describes it. The array points into the
// labelling, so the two are made and released together.
struct Blobs {
    SfbAllocator* a = nullptr;
    SfbLabelling labels{};
    Blob* list = nullptr;
    int32_t count = 0;
    ~Blobs() { release(); }
    void release()
    {
        if (a && list)
            SfbFree(a, list);
        list = nullptr;
        count = 0;
        if (labels.allocator)
            SfbFreeComponents(&labels);
        // Clearing the labelling, like clearing the list pointer above, lets release run more than
        // once: the stage calls it early and the destructors call it again.
        labels = SfbLabelling{};
    }
};

// Labels value over the grey map and marks the blobs larger than minimum
// (keep = wantMembers). 0; 97 when none is larger; -3; -4.
SfbResult labelAndMark(SfbCore* core, const GT_IMAGE* grey, int32_t value, Blobs* out)
{
    // Drops an earlier labelling first, so the same Blobs object can be used for both labelling
    // passes of the stage.
    out->release();
    out->a = core->allocator;
    SfbResult r = SfbLabelComponents(core, grey, &out->labels, nullptr, value);
    if (r != SFB_OK)
        return r;
    int32_t n = 0;
    for (SfbComponent* c = out->labels.head; c; c = c->next)
        ++n;
    out->list = static_cast<Blob*>(SfbAlloc(core->allocator, uint32_t(n) * sizeof(Blob)));
    if (!out->list)
        return SFB_ERR_OUT_OF_MEMORY;
    out->count = n;
    int32_t i = 0;
    for (SfbComponent* c = out->labels.head; c; c = c->next, ++i) {
        c->wantMembers = 1;
        // The box fields hold inclusive corners here: width and height are the right and bottom
        // coordinates, not sizes. They are turned into sizes when a region record is made.
        out->list[i] = Blob{ c, 0, -1, 0, { c->minX, c->minY, c->maxX, c->maxY } };
    }
    bool first = true;
    // Takes the largest undecided blob on each pass and either accepts it or clears its mark, so
    // the loop ends after at most one pass per blob. With a minimum of 50 and sizes 400, 60 and
    // 30, the first two stay marked and the third is cleared.
    for (;;) {
        Blob* best = nullptr;
        for (int32_t k = 0; k < n; ++k) {
            Blob& p = out->list[k];
            if (p.c->wantMembers && !p.taken && (!best || p.c->pixelCount > best->c->pixelCount))
                best = &p;
        }
        if (!best)
            break;
        if (best->c->pixelCount > core->minSkinBlobPixels) {
            best->taken = 1;
        } else {
            // If even the largest blob is too small there is no skin worth keeping, and the caller
            // gets SFB_NOTHING_TO_DO with the marks left as they were.
            if (first)
                return SFB_NOTHING_TO_DO;
            best->c->wantMembers = 0;
        }
        first = false;
    }
    return SFB_OK;
}

// ----- the stage's owned buffers -------------------------------------------

struct Work {
    SfbCore* core;
    SfbAllocator* a;
    GT_IMAGE cleaned{};
    GT_IMAGE preClean{};
    GT_IMAGE weights{};
    GT_IMAGE feather{};
    // One block with two halves of 64 rows each: running sums of luma, then running sums of
    // squared luma.
    uint32_t* ring = nullptr;
    // Allocated only when the core brings no column span array of its own, and then used for all
    // regions of the run.
    int32_t* ownSpans = nullptr;
    SfbThreadPool* pool = nullptr;
    Blobs blobs;
    int32_t progress = 0; // last value reported

    explicit Work(SfbCore* c)
        : core(c)
        , a(c->allocator)
    {
    }
    // Frees what a single region uses. The stage calls it after each region whatever the result,
    // so smoothRegion may return from the middle without cleaning up. The pool is stopped before
    // it is destroyed.
    void releaseRegion()
    {
        SfbImageFree(a, &weights);
        SfbImageFree(a, &feather);
        SfbImageFree(a, &core->smoothMean);
        if (ring)
            SfbFree(a, ring);
        ring = nullptr;
        if (pool) {
            SfbThreadPoolStop(pool);
            SfbThreadPoolDestroy(pool);
        }
        pool = nullptr;
    }
    // Also frees the core's mask and working copy, so neither outlives the stage, whether it
    // succeeds or fails. Code that runs after the stage must not rely on them.
    ~Work()
    {
        releaseRegion();
        blobs.release();
        SfbImageFree(a, &cleaned);
        SfbImageFree(a, &preClean);
        if (ownSpans)
            SfbFree(a, ownSpans);
        SfbImageFree(a, &core->analysisGrey);
        SfbImageFree(a, &core->workImage);
    }
};

// Works in place: the same plane is passed as input and output. v is the value that spreads and o
// the value it replaces, so (254, 0) grows skin and (0, 254) shrinks it.
SfbResult dilate(SfbAllocator* a, GT_IMAGE* grey, int32_t r, uint8_t v, uint8_t o)
{
    return SfbDilateValue(a, grey->planes[0].plane, int32_t(grey->width), int32_t(grey->height),
        grey->planes[0].plane, r, v, o);
}

// Copies the pixels as one block, so the source must be a map without row padding, as allocGrey
// makes them.
SfbResult copyGrey(SfbAllocator* a, const GT_IMAGE* from, GT_IMAGE* to)
{
    const SfbResult r = allocGrey(a, to, int32_t(from->width), int32_t(from->height), false);
    if (r == SFB_OK)
        std::memcpy(to->planes[0].plane, from->planes[0].plane, size_t(from->width) * from->height);
    return r;
}

// ----- face colour model ---------------------------------------------------

struct FaceModel {
    // Row by row Y, Cb, Cr with one axis per column, so axis a is read at a, a + 3 and a + 6. 128
    // stands for 1.0.
    int32_t vectors[9];
    // Mean colour scaled by 128, the same scale as the differences formed in project.
    int32_t mean[3];
    int32_t limit0, limit1;
    int32_t a0, a1;
};

// Gives the indices of the two smallest eigenvalues, the smallest first. These are the directions
// in which the sampled skin varies least, so distance along them separates skin from other colours
// best. For {900, 40, 15} the result is a0 = 2 and a1 = 1.
void pickAxes(const int32_t l[3], int32_t* a0, int32_t* a1)
{
    if (l[0] <= l[1]) {
        if (l[2] > l[1])
            *a0 = 0, *a1 = 1;
        else if (l[2] <= l[0])
            *a0 = 2, *a1 = 0;
        else
            *a0 = 0, *a1 = 2;
    } else {
        if (l[2] > l[0])
            *a0 = 1, *a1 = 0;
        else if (l[2] <= l[1])
            *a0 = 2, *a1 = 1;
        else
            *a0 = 1, *a1 = 2;
    }
}

// Signed distance of a colour from the mean along axis a, scaled by 128. With an axis entry of
// 128, a luma 10 above the mean adds 1280 * 128 >> 7 = 1280, which is 10 levels.
int32_t project(const FaceModel& m, int a, int32_t y, int32_t cb, int32_t cr)
{
    return ((128 * y - m.mean[0]) * m.vectors[a] >> 7) + ((128 * cb - m.mean[1]) * m.vectors[a + 3] >> 7)
        + ((128 * cr - m.mean[2]) * m.vectors[a + 6] >> 7);
}

// Steps of one face: the model from its sample box, the classification of
// the whole copy and the enclosed holes. 0, or the failure that ends the stage.
SfbResult faceModel(SfbCore* core, Work& work, const SfbFaceRegions& record, int32_t globalLevel, bool passOk)
{
    const GT_IMAGE& wi = core->workImage;
    const int32_t W = int32_t(wi.width), H = int32_t(wi.height);
    // The mouth box and the chroma spread go into this copy; the caller's record stays unchanged.
    SfbFaceRegions local = record;
    SfbBox mouth{};
    SfbMouthBoxFromEyes(core, &local.coreFace.eyeBox1, &local.coreFace.eyeBox2, local.coreFace.rollAngle, &mouth);
    // Takes a sixteenth off each side of the mouth box. A width of 64 moves x by 4 and leaves 56,
    // so the zone kept out of hole filling hugs the mouth.
    if (mouth.width != 0) {
        mouth.x += mouth.width >> 4, mouth.y += mouth.height >> 4;
        mouth.width -= mouth.width >> 3, mouth.height -= mouth.height >> 3;
    }
    local.coreFace.mouthBox = mouth;
    // Used when the spread can't be measured; it leads to level 11.
    int32_t s = 15;
    if (SfbMeasureChromaSpread(core, &local) == SFB_OK)
        s = local.chromaSpread;
    // A face may lower the level but not raise it above the whole-image one. globalLevel comes in
    // as an argument because this line overwrites the core's level, and the next face must start
    // from the same value. The last face's level is the one that stays for smoothing.
    core->skinToneLevel = std::min(globalLevel, levelOf(s));
    setBounds(core);
    if (!faceModelFormat(wi.format))
        return SFB_ERR_UNSUPPORTED;

    const SfbBox& sb = record.skinSampleBox;
    // The central three fifths of the sample box, where hair and background are least likely. A
    // box 100 wide starts 20 in and keeps 60.
    SfbBox box{ sb.x + sb.width / 5, sb.y + sb.height / 5, sb.width - 2 * sb.width / 5, sb.height - 2 * sb.height / 5 };
    // Unless skin coverage mode is 2, the box grows to four fifths along the face's vertical axis.
    // At roll 0 it reaches down to the lower edge of the sample box, at 180 up to the upper one,
    // and at 90 or -90 to the matching side. Other angles keep the central box.
    if (core->skinCoverageMode != 2) {
        switch (record.coreFace.rollAngle) {
        case 0: box.height = 4 * sb.height / 5; break;
        case 180: box.y = sb.y, box.height = 4 * sb.height / 5; break;
        case 90: box.x = sb.x, box.width = 4 * sb.width / 5; break;
        case -90: box.width = 4 * sb.width / 5; break;
        default: break;
        }
    }
    // Even coordinates and sizes keep whole chroma pairs together.
    box.x &= ~1, box.y &= ~1, box.width &= ~1, box.height &= ~1;
    // Kept inside the copy: a box grown past its edge is cut, not refused.
    box.x = std::max(box.x, 0), box.y = std::max(box.y, 0);
    box.width = std::max(0, std::min(box.width, W - box.x)) & ~1;
    box.height = std::max(0, std::min(box.height, H - box.y)) & ~1;
    // Less than one chroma pair is left after clipping. This ends the whole stage, not just this
    // face.
    if (box.width < 2 || box.height < 2)
        return SFB_ERR_INVALID_ARGUMENT;

    int32_t cov[9], mean[3];
    SfbResult r = SfbRegionColourCovariance(core, &box, cov, mean);
    if (r != SFB_OK)
        return r;
    // The solver gets the covariance with 9 more fraction bits, and its vectors and eigenvalues
    // are shifted back by 9 afterwards.
    int64_t in[9], vec[9], val[3];
    for (int i = 0; i < 9; ++i)
        in[i] = int64_t(cov[i]) * 512; // shifted left by 9, negative entries too
    SfbSymmetricEigen3(in, vec, val, 16);
    FaceModel m{};
    int32_t lambda[3];
    for (int i = 0; i < 9; ++i)
        m.vectors[i] = int32_t(vec[i] >> 9);
    for (int i = 0; i < 3; ++i)
        lambda[i] = int32_t(val[i] >> 9), m.mean[i] = mean[i];

    // D is the luma at or below which a pixel isn't taken as skin. It is 20 for dark faces and 60
    // once the mean luma reaches 100, that is 12800 in the scale of mean.
    int32_t D = 20;
    if (mean[0] > 12799) {
        D = 60;
    } else {
        // A face of middling brightness also gets the higher floor when its sample box differs
        // from a third of the copy's short side by 10 or more, provided its mean luma is at least
        // 55 or the coverage mode is 2. On a 320 x 240 copy the third is 80, so a 60-pixel box
        // differs by 20.
        const int32_t c = std::abs(std::min(W, H) / 3 - std::min(sb.width, sb.height));
        if (c >= 10 && (mean[0] > 7039 || core->skinCoverageMode == 2))
            D = 60;
    }
    pickAxes(lambda, &m.a0, &m.a1);
    // The percentile reads axis 0 or 1: hand it the two chosen axes there.
    int32_t axes[9];
    // The three indices add up to 3, so this is the axis pickAxes left out. With the columns
    // reordered, percentile axis 0 is a0 and axis 1 is a1, which is why limit0 and limit1 pair
    // with a0 and a1 in the test further down.
    const int other = 3 - m.a0 - m.a1;
    const int order[3] = { m.a0, m.a1, other };
    for (int k = 0; k < 3; ++k)
        for (int c = 0; c < 3; ++c)
            axes[k + 3 * c] = m.vectors[order[k] + 3 * c];
    r = SfbColourAxisPercentile(core, &box, &m.limit0, axes, mean, 0);
    if (r == SFB_OK)
        r = SfbColourAxisPercentile(core, &box, &m.limit1, axes, mean, 1);
    if (r != SFB_OK)
        return r;

    // Classification; 254 is only ever added.
    const int32_t L = core->smoothingType == 3 ? 10 * core->skinToneLevel / 11 : core->skinToneLevel;
    uint8_t* mask = core->analysisGrey.planes[0].plane;
    for (int32_t y = 0; y < H; ++y) {
        // Chroma is read once per pixel pair, from its even column, also for formats that store it
        // per pixel. The inner loop still tests luma for each pixel and stops at an odd width.
        for (int32_t x = 0; x < W; x += 2) {
            int32_t cb, cr;
            chromaOf(wi, x, y, &cb, &cr);
            // Skips pixels whose Cb and Cr both lie less than L from neutral. With L = 11 that is
            // the square from 118 to 138.
            if (!(cb <= 128 - L || cb >= 128 + L || cr <= 128 - L || cr >= 128 + L))
                continue;
            for (int32_t k = x; k < std::min(x + 2, W); ++k) {
                const int32_t yv = lumaOf(wi, k, y);
                if (yv <= D || yv > 239)
                    continue;
                // Skin must be within the limit on both axes. The mask isn't cleared here, so the
                // results of several faces add up.
                if (std::abs(project(m, m.a0, yv, cb, cr)) <= m.limit0
                    && std::abs(project(m, m.a1, yv, cb, cr)) <= m.limit1)
                    mask[int64_t(y) * W + k] = 254;
            }
        }
    }
    // The core keeps one colour model, so after several faces it holds that of the last one
    // processed.
    for (int i = 0; i < 9; ++i)
        core->skinAxisVectors[i] = m.vectors[i];
    for (int i = 0; i < 3; ++i)
        core->skinAxisMean[i] = m.mean[i];
    core->skinAxisLimit0 = uint8_t(m.limit0);
    core->skinAxisLimit1 = uint8_t(m.limit1);
    core->skinAxisIndex0 = uint8_t(m.a0);
    core->skinAxisIndex1 = uint8_t(m.a1);

    if (!passOk || !work.cleaned.planes[0].plane)
        return SFB_OK;
    // Enclosed holes: non-skin islands inside the face take the cleaned mask.
    int32_t x0 = sb.x, y0 = sb.y, x1 = sb.x + sb.width - 1, y1 = sb.y + sb.height - 1;
    // Widens the sample box for the hole search, by a quarter towards the forehead and half
    // towards the chin. At roll 0 a box 100 high at y = 40 is searched from 15 to 189 before
    // clipping.
    switch (record.coreFace.rollAngle) {
    case 0: y0 -= sb.height / 4, y1 += sb.height / 2; break;
    case 180: y0 -= sb.height / 2, y1 += sb.height / 4; break;
    case -90: x0 -= sb.width / 4, x1 += sb.width / 2; break;
    case 90: x0 -= sb.width / 2, x1 += sb.width / 4; break;
    default: break;
    }
    x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, W - 1), y1 = std::min(y1, H - 1);
    if (x1 < x0 || y1 < y0)
        return SFB_OK;
    const SfbBox search{ x0, y0, x1 - x0 + 1, y1 - y0 + 1 };
    SfbLabelling holes{};
    // Labels the zero pixels, which are the places no face model has claimed so far. Finding none
    // isn't an error.
    r = SfbLabelComponents(core, &core->analysisGrey, &holes, &search, 0);
    if (r == SFB_NOTHING_TO_DO)
        return SFB_OK;
    if (r != SFB_OK)
        return r;
    // Factors from the small copy to the work frame, where the eye and mouth boxes live. A
    // 320-wide copy of a 640-wide frame gives 2048, so column 10 maps to 20.
    const int64_t fx = (1024LL * core->workWidth) / W, fy = (1024LL * core->workHeight) / H;
    const uint8_t* clean = work.cleaned.planes[0].plane;
    const SfbBox* keepOut[3] = { &local.coreFace.eyeBox1, &local.coreFace.eyeBox2, &local.coreFace.mouthBox };
    // An island touching the edge of the search box may go on outside it, so it doesn't count as
    // enclosed and is skipped.
    for (SfbComponent* c = holes.head; c; c = c->next) {
        // Bounds are relative to the search box.
        if (c->minX == 0 || c->minY == 0 || c->maxX == search.width - 1 || c->maxY == search.height - 1)
            continue;
        // Walks the island's whole bounding rectangle, not just its members. That does no damage
        // because the maximum below can raise a mask value but not lower it. Pixels in the eye or
        // mouth boxes are left out and stay unmarked.
        for (int32_t y = c->minY + y0; y <= c->maxY + y0; ++y)
            for (int32_t x = c->minX + x0; x <= c->maxX + x0; ++x) {
                const int32_t wx = rnd10(x * fx), wy = rnd10(y * fy);
                bool out = false;
                for (const SfbBox* b : keepOut)
                    out = out || (b->width != 0 && b->height != 0 && inside(*b, wx, wy));
                if (out)
                    continue;
                uint8_t& v = mask[int64_t(y) * W + x];
                v = std::max(v, clean[int64_t(y) * W + x]);
            }
    }
    SfbFreeComponents(&holes);
    return SFB_OK;
}

// ----- per region ------------------------------------------------------------

int32_t blockSum(const uint32_t* ring, int32_t nc, int32_t r0, int32_t r1, int32_t c0, int32_t c1)
{
    // Sum over rows r0 + 1 to r1 and columns c0 + 1 to c1: the lower bounds are exclusive, so a
    // window of n rows passes bounds n apart. The ring keeps 64 rows, and both rows must still be
    // in it. Running sums may wrap around 32 bits; the unsigned differences still come out right.
    const uint32_t* a = ring + int64_t(r0 & 63) * nc;
    const uint32_t* b = ring + int64_t(r1 & 63) * nc;
    return int32_t(b[c1] - a[c1] - b[c0] + a[c0]);
}

// Picks the kernel by layout, type and level. Type 1 takes the tone kernels, types 2 and 3 the
// plain ones, and the last grid row has a kernel shared by the three levels. Null means that the
// combination can't be blended, which the stage checks before it allocates anything.
SfbSkinBlendKernel chooseKernel(uint32_t format, int32_t type, int32_t level, bool last)
{
    const bool packed = format == GT_YUYV || format == GT_UYVY;
    const bool planes = format == GT_YUV444_P3 || format == GT_YUV422_P3 || format == GT_YUV420_P2
        || format == GT_YUV420_P3;
    if ((!packed && !planes) || type < 1 || type > 3 || level < 1 || level > 3)
        return nullptr;
    static const SfbSkinBlendKernel table[2][2][4] = {
        { { SfbSkinBlendTonePackedL1, SfbSkinBlendTonePackedL2, SfbSkinBlendTonePackedL3, SfbSkinBlendTonePackedLast },
            { SfbSkinBlendPlainPackedL1, SfbSkinBlendPlainPackedL2, SfbSkinBlendPlainPackedL3,
                SfbSkinBlendPlainPackedLast } },
        { { SfbSkinBlendTonePlaneL1, SfbSkinBlendTonePlaneL2, SfbSkinBlendTonePlaneL3, SfbSkinBlendTonePlaneLast },
            { SfbSkinBlendPlainPlaneL1, SfbSkinBlendPlainPlaneL2, SfbSkinBlendPlainPlaneL3,
                SfbSkinBlendPlainPlaneLast } },
    };
    return table[planes ? 1 : 0][type == 1 ? 0 : 1][last ? 3 : level - 1];
}

// An empty share, such as no regions at all, reports 0 instead of dividing by zero.
int32_t progressShare(int64_t num, int64_t den)
{
    return den > 0 ? int32_t(num / den) : 0;
}

// Reports progress in phase 1; with a floor the values never go down and
// stay at most 100. true when the callback asks to stop.
bool report(SfbCore* core, int32_t value, int32_t* floor)
{
    // The steps of a run compute their shares independently, so a later one can come out lower;
    // the floor holds the last value reported. Without a floor the value goes to the callback as
    // it is.
    if (floor) {
        value = std::max(*floor, std::min(value, 100));
        *floor = value;
    }
    return core->progressCallback(core->progressUser, 1, value) != 0;
}

SfbResult boxMean4(SfbCore* core, GT_IMAGE* grey, int32_t* floor);

// One region: maps, filters and the blend. 0 smoothed, 97 (the loop stops),
// 98, or a failure.
SfbResult smoothRegion(SfbCore* core, Work& work, const SfbFaceRegions& record, bool* passedOver)
{
    *passedOver = false;
    const GT_IMAGE& wi = core->workImage;
    const int32_t wiW = int32_t(wi.width), wiH = int32_t(wi.height);
    const GT_IMAGE& maskImg = core->analysisGrey;
    const int32_t maskW = int32_t(maskImg.width), maskH = int32_t(maskImg.height);
    const uint8_t* mask = maskImg.planes[0].plane;
    const int32_t W = core->sourceWidth, H = core->sourceHeight;
    const int32_t workW = core->workWidth, workH = core->workHeight;
    const int32_t type = core->smoothingType;
    // The face box may be widened and the eyes swapped below. Both happen in this copy, so the
    // stored record stays as it was.
    SfbFaceRegions copy = record;
    SfbBox& fb = copy.coreFace.faceBox;

    // Brightness over the face box on the copy.
    int32_t brightness = 0;
    {
        const int64_t sX = 1024LL * wiW / std::max(workW, 1), sY = 1024LL * wiH / std::max(workH, 1);
        const int32_t x0 = std::max(0, rnd10(fb.x * sX)), y0 = std::max(0, rnd10(fb.y * sY));
        const int32_t x1 = std::min(wiW - 1, rnd10(int64_t(fb.x + fb.width - 1) * sX));
        const int32_t y1 = std::min(wiH - 1, rnd10(int64_t(fb.y + fb.height - 1) * sY));
        int64_t sum = 0, skin = 0, skinCount = 0, area = 0;
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = x0; x <= x1; ++x) {
                const int32_t l = lumaOf(wi, x, y);
                sum += l;
                ++area;
                // Counts skin of kept blobs only; weak skin, value 1, is left out of the skin
                // mean.
                if (y < maskH && x < maskW && mask[int64_t(y) * maskW + x] >= 2)
                    skin += l, ++skinCount;
            }
        int32_t b = area ? int32_t(std::min<int64_t>(255, sum / area)) : 0;
        // Brightness is the lower of seven eighths of the box mean and the skin mean: a box mean
        // of 200 counts as 175. A box without skin pixels gets 0.
        b -= b >> 3;
        const int32_t skinMean = skinCount ? int32_t(skin / skinCount) : 0;
        brightness = std::min(b, skinMean);
    }
    // A dark region that is neither a given face nor tied to face skin is skipped without ending
    // the loop. The caller learns of it through passedOver, since the result is still SFB_OK.
    if (record.valid == 0 && record.faceSkinRegion == 0 && brightness < (core->skinBrightnessGuard ? 70 : 60)) {
        *passedOver = true;
        return SFB_OK;
    }
    // eye order.
    SfbBox& e1 = copy.coreFace.eyeBox1;
    SfbBox& e2 = copy.coreFace.eyeBox2;
    // This swap matters when one of the boxes is empty. When both are filled, the next test orders
    // them by x anyway, so eyeBox1 ends up on the left.
    if (std::abs(copy.coreFace.rollAngle) >= 136)
        std::swap(e1, e2);
    if (e1.x > e2.x && e1.width != 0 && e2.width != 0)
        std::swap(e1, e2);
    // type 3 widens the face box.
    if (type == 3) {
        // Moves a start back by 8 and keeps it within the frame. With the 17 added to the size, a
        // box from 100 with width 50 becomes one from 92 with width 67, that is 8 more before and
        // 9 more after. The new sizes need the new starts, so fb.x and fb.y are written last.
        const auto widen = [](int32_t v, int32_t limit) { return v - 8 >= limit ? limit - 1 : std::max(v - 8, 0); };
        const int32_t nx = widen(fb.x, workW), ny = widen(fb.y, workH);
        fb.width = std::min(fb.width + 17, workW - nx);
        fb.height = std::min(fb.height + 17, workH - ny);
        fb.x = nx, fb.y = ny;
    }
    // grid box.
    const int64_t qx = 1024LL * wiW / std::max(W, 1), qy = 1024LL * wiH / std::max(H, 1);
    // mx and my are the size of two small-copy pixels in source pixels: for a 1280-wide source and
    // a 320-wide copy, qx is 256 and mx is 8.
    const int32_t mx = qx ? rnd10((int64_t(1) << 21) / qx) : 0;
    const int32_t my = qy ? rnd10((int64_t(1) << 21) / qy) : 0;
    // The maps reach further out than the blend rectangle, which uses margins mx + 8 and my + 8.
    // The difference gives the filters real data at its border.
    const int32_t m = std::max(mx, my) + 10;
    const int64_t fx = 1024LL * core->smoothWidth / std::max(workW, 1);
    const int64_t fy = 1024LL * core->smoothHeight / std::max(workH, 1);
    const int32_t sbx = std::max(int32_t((fb.x * fx) >> 10) - m, 0) & ~1;
    const int32_t sbw = std::min(core->smoothWidth - sbx, int32_t(((fb.x + fb.width) * fx) >> 10) - sbx + m) & ~1;
    const int32_t sby = std::max(int32_t((fb.y * fy) >> 10) - m, 0);
    const int32_t sbh
        = std::min(core->smoothHeight - sby, int32_t(((fb.y + fb.height) * fy) >> 10) + m - 1 - sby) & ~1;
    if (sbw <= 0 || sbh <= 0)
        return SFB_ERR_INVALID_ARGUMENT;
    core->smoothBoxX = sbx, core->smoothBoxY = sby, core->smoothBoxWidth = sbw, core->smoothBoxHeight = sbh;

    // maps and gain.
    SfbResult r = allocGrey(work.a, &work.weights, sbw, sbh, true);
    if (r == SFB_OK)
        r = allocGrey(work.a, &core->smoothMean, sbw, sbh, true);
    if (r != SFB_OK)
        return r;
    setBounds(core);
    const int32_t strength = std::min(std::max(core->smoothingStrength, 0), 255);
    // The gain is the root of the strength entry times a constant that is smaller for type 3.
    // Strength 255 with type 1 or 2 gives the root of 2359296, which is 1536.
    const int32_t G = int32_t(SfbIsqrt32(uint32_t(kSmoothStrengthTable[strength] * (type == 3 ? 384 : 1152))));
    core->smoothGain = G;
    // The deviation at which G / sigma reaches about 128, the full weight. With G = 1536 it is 12;
    // a sigma of 24 then gives weight 64.
    const int32_t T = rndShift(G, 7);
    // Zero when no faces were given. The regions the stage added then supply the largest area.
    if (core->maxFaceArea == 0)
        for (int i = 0; i < core->faceRegionCount; ++i) {
            const SfbBox& b = core->faceRegions[i].coreFace.faceBox;
            core->maxFaceArea = std::max<int32_t>(core->maxFaceArea, b.width * b.height);
        }

    // luma samples into the running sums.
    const int32_t Nc = std::min(W - sbx, sbw) & ~1;
    const int32_t Nr = std::min(H - sby, sbh);
    const int32_t stepX = core->smoothStepX, stepY = core->smoothStepY;
    uint8_t* wmap = work.weights.planes[0].plane;
    uint8_t* tmap = core->smoothMean.planes[0].plane;
    const GT_IMAGE& img = core->image;
    const uint32_t bpp = std::max<uint32_t>(SfbFormatBytesPerPixel(img.format), 1);
    const int32_t lumaOffset = img.format == GT_UYVY ? 1 : 0;
    if (Nc >= 2 && Nr >= 1) {
        // Holds only 64 rows of sums however tall the region is; rows are reused modulo 64.
        work.ring = static_cast<uint32_t*>(SfbAlloc(work.a, uint32_t(2 * 64 * size_t(Nc) * sizeof(uint32_t))));
        if (!work.ring)
            return SFB_ERR_OUT_OF_MEMORY;
        uint32_t* S = work.ring;
        uint32_t* Q = work.ring + 64 * size_t(Nc);
        const int32_t X0 = rnd10(int64_t(sbx) * stepX) & ~1;
        const int32_t rowBase = int32_t((int64_t(sby) * stepY) >> 10);
        // Adds one grid row to both running sums. Rows must be added in order without gaps, since
        // each one builds on the row before it. The sampling position is clamped, so a grid that
        // ends past the image repeats the last row or column.
        const auto addRow = [&](int32_t rr) {
            const int32_t iy = std::min(rowBase + int32_t((int64_t(rr) * stepY) >> 10), H - 1);
            const uint8_t* src = img.planes[0].plane + int64_t(iy) * img.planes[0].stride + lumaOffset;
            uint32_t* s = S + int64_t(rr & 63) * Nc;
            uint32_t* q = Q + int64_t(rr & 63) * Nc;
            const uint32_t* ps = rr > 0 ? S + int64_t((rr - 1) & 63) * Nc : nullptr;
            const uint32_t* pq = rr > 0 ? Q + int64_t((rr - 1) & 63) * Nc : nullptr;
            uint32_t rs = 0, rq = 0;
            for (int32_t c = 0; c < Nc; ++c) {
                const int32_t ix = std::min(X0 + int32_t((int64_t(c) * stepX) >> 10), W - 1);
                const uint32_t l = src[int64_t(ix) * bpp];
                rs += l, rq += l * l;
                s[c] = rs + (ps ? ps[c] : 0);
                q[c] = rq + (pq ? pq[c] : 0);
            }
        };
        // Sums run 32 rows ahead of the row being worked on. The ring then still holds the 31 rows
        // before it, and the largest window needs only 8 either way.
        const int32_t P = std::min(Nr, 32);
        for (int32_t rr = 0; rr < P; ++rr)
            addRow(rr);
        // window size.
        const int64_t gridToWork = (1024LL * core->smoothWidth * core->smoothHeight) / std::max<int64_t>(1, int64_t(workW) * workH);
        // Chooses 16 x 16 windows when the largest face, scaled to the grid, covers more than a
        // sixteenth of the work frame, and 8 x 8 otherwise. On a 640 x 480 frame with a grid of
        // the same size the limit is 19200, so a 160 x 160 face gets the large window.
        const bool large = ((int64_t(core->maxFaceArea) * gridToWork) >> 10) > ((int64_t(workW) * workH) >> 4);
        const int64_t mfx = (1024LL * maskW) / std::max(core->smoothWidth, 1);
        const int64_t mfy = (1024LL * maskH) / std::max(core->smoothHeight, 1);
        const int32_t denom = int32_t(int64_t(core->faceRegionCount) * ((int64_t(Nr) * stepY) >> 10));
        const bool eyes = e1.width != 0 || e2.width != 0;
        for (int32_t j = 0; j < Nr; ++j) {
            if (j + P < Nr)
                addRow(j + P);
            // The windows reach 8 samples out and their lower bound is exclusive, so a frame of 9
            // rows and columns before and 8 after is skipped here and filled from its neighbours
            // later.
            if (j >= 9 && j <= Nr - 9 && Nc >= 18) {
                for (int32_t c = 9; c <= Nc - 9; ++c) {
                    // one output pixel.
                    const int32_t mxp = std::min(rnd10((sbx + c) * mfx), maskW - 1);
                    const int32_t myp = std::min(rnd10((sby + j) * mfy), maskH - 1);
                    const int32_t mv = mask[int64_t(myp) * maskW + mxp];
                    int32_t mean, sigma;
                    uint32_t v;
                    if (large) {
                        const uint32_t s = uint32_t(blockSum(S, Nc, j - 8, j + 8, c - 8, c + 8));
                        const uint32_t q = uint32_t(blockSum(Q, Nc, j - 8, j + 8, c - 8, c + 8));
                        mean = int32_t(s >> 8);
                        // v is 256 times the variance, q - s^2 / 256, with s split into s >> 4 and
                        // its low 4 bits so that the remainder isn't lost.
                        v = q - (s >> 4) * (s >> 4) - (((s >> 4) * (s & 15)) >> 3);
                        sigma = int32_t(isqrtSeedSigma(v >> 8));
                    } else {
                        const uint32_t s = uint32_t(blockSum(S, Nc, j - 4, j + 4, c - 4, c + 4));
                        const uint32_t q = uint32_t(blockSum(Q, Nc, j - 4, j + 4, c - 4, c + 4));
                        mean = int32_t(s >> 6);
                        // v is 64 times the variance. With half the samples at 100 and half at
                        // 120, s is 7040 and q is 780800, so v is 780800 - 774400 = 6400 and the
                        // variance 100.
                        v = q - (s >> 3) * (s >> 3) - (((s >> 3) * (s & 7)) >> 2);
                        uint32_t V = v >> 6;
                        // A variance of about 1025 or more means strong detail. Mean and variance
                        // are then averaged with those of the inner 4 x 4 block, which pulls the
                        // result towards the pixel itself.
                        if (v > 65599) {
                            const uint32_t si = uint32_t(blockSum(S, Nc, j - 2, j + 2, c - 2, c + 2));
                            const uint32_t qi = uint32_t(blockSum(Q, Nc, j - 2, j + 2, c - 2, c + 2));
                            mean = int32_t((((si >> 4) & 255) + (s >> 6)) >> 1);
                            V = (V + ((qi - (si >> 2) * (si >> 2) - (((si >> 2) * (si & 3)) >> 1)) >> 4)) >> 1;
                        }
                        sigma = int32_t(isqrtSeedSigma(V));
                    }
                    uint8_t& wOut = wmap[int64_t(j) * sbw + c];
                    uint8_t& tOut = tmap[int64_t(j) * sbw + c];
                    // Outside skin nothing is blended, but the target still gets the local mean.
                    // The target map is blurred later, and a zero here would darken neighbouring
                    // skin.
                    if (mv == 0) {
                        wOut = 0;
                        tOut = uint8_t(mean);
                        continue;
                    }
                    int32_t target = mean, weight;
                    // Flat areas take the full weight. This branch also catches sigma 0, so the
                    // division below always has a divisor of at least 1; and since sigma is above
                    // T there, the quotient fits a byte.
                    if (sigma <= T) {
                        weight = 128;
                    } else {
                        weight = uint8_t(G / sigma);
                        // Medium weights mark pixels near an edge, where a square window mixes
                        // both sides. Two blocks on opposite sides of the pixel are tried in four
                        // directions instead. Weight 0 is left alone as too much detail.
                        if (weight >= 1 && weight <= 82) {
                            const int h = large ? 8 : 4, k = large ? 6 : 4;
                            const int hh = h / 2;
                            struct Pair {
                                int32_t s1, q1, s2, q2;
                            } d[4];
                            // Takes inclusive ranges and converts them to the exclusive lower
                            // bounds of blockSum.
                            const auto sums = [&](int32_t ra, int32_t rb, int32_t ca, int32_t cb, int32_t* s,
                                                  int32_t* q) {
                                *s = blockSum(S, Nc, ra - 1, rb, ca - 1, cb);
                                *q = blockSum(Q, Nc, ra - 1, rb, ca - 1, cb);
                            };
                            // The four pairs are left and right, above and below, upper left and
                            // lower right, lower left and upper right. Each block has 64 samples
                            // with the large window and 16 with the small one, which matches the
                            // shift k.
                            sums(j - hh + 1, j + hh, c - h + 1, c, &d[0].s1, &d[0].q1);
                            sums(j - hh + 1, j + hh, c + 1, c + h, &d[0].s2, &d[0].q2);
                            sums(j - h + 1, j, c - hh + 1, c + hh, &d[1].s1, &d[1].q1);
                            sums(j + 1, j + h, c - hh + 1, c + hh, &d[1].s2, &d[1].q2);
                            sums(j - h + 1, j, c - h + 1, c, &d[2].s1, &d[2].q1);
                            sums(j + 1, j + h, c + 1, c + h, &d[2].s2, &d[2].q2);
                            sums(j + 1, j + h, c - h + 1, c, &d[3].s1, &d[3].q1);
                            sums(j - h + 1, j, c + 1, c + h, &d[3].s2, &d[3].q2);
                            // The pair whose means differ least most likely runs along the edge
                            // rather than across it. On a tie the earlier pair stays.
                            int best = 0;
                            int32_t bestScore = std::abs(d[0].s1 - d[0].s2) >> k;
                            for (int t = 1; t < 4; ++t) {
                                const int32_t score = std::abs(d[t].s1 - d[t].s2) >> k;
                                if (score < bestScore)
                                    best = t, bestScore = score;
                            }
                            const auto half = [&](int32_t s, int32_t q) {
                                const uint32_t us = uint32_t(s), uq = uint32_t(q);
                                return large ? uq - (us >> 3) * (us >> 3) - (((us >> 3) * (us & 7)) >> 2)
                                             : uq - (us >> 2) * (us >> 2) - (((us >> 2) * (us & 3)) >> 1);
                            };
                            const Pair& p = d[best];
                            const int64_t diff = int64_t(p.s1 >> k) - (p.s2 >> k);
                            // Variance of the two blocks taken together: the mean of their
                            // variances plus a quarter of the squared difference of their means.
                            // Variances 20 and 30 with means 100 and 108 give 25 + 16 = 41.
                            const uint32_t V2 = (((half(p.s1, p.q1) >> k) + (half(p.s2, p.q2) >> k)) >> 1)
                                + uint32_t((diff * diff) >> 2);
                            const int32_t sigma2 = int32_t(isqrtSeedSigma(V2));
                            // The directional mean is used only when it is flatter than the square
                            // window; otherwise target and weight stay as they were.
                            if (sigma2 < sigma) {
                                target = ((p.s1 >> k) + (p.s2 >> k)) >> 1;
                                weight = sigma2 > T ? int32_t(uint8_t(G / sigma2)) : 128;
                            }
                        }
                    }
                    // The image pixel's own chroma.
                    const int32_t ix = std::min(rnd10(int64_t(sbx + c) * stepX), W - 1);
                    const int32_t iy = std::min(rnd10(int64_t(sby + j) * stepY), H - 1);
                    uint8_t px[3];
                    if (core->pixelFetch) {
                        core->pixelFetch(&img, ix, iy, px);
                    } else {
                        int32_t cb, cr;
                        chromaOf(img, ix, iy, &cb, &cr);
                        px[0] = lumaOf(img, ix, iy), px[1] = uint8_t(cb), px[2] = uint8_t(cr);
                    }
                    // A pixel that fails the chroma test in the full image counts as weak skin
                    // even where the small-copy mask says skin, and its weight is halved. This
                    // keeps hair or lips that the small copy blurred into skin from being smoothed
                    // fully.
                    const int32_t kk = chromaSkin(core, px[0], px[1], px[2], false) ? mv : 1;
                    if (kk == 1)
                        weight >>= 1;
                    else if (type == 3)
                        weight -= weight >> 2;
                    else if (type == 1 && kk == 254)
                        weight -= weight >> 3;
                    uint8_t wb = uint8_t(weight);
                    // With neither eye box set, nothing is attenuated, not even around the mouth.
                    if (eyes)
                        SfbAttenuateNearFeatures(core, sbx + c, sby + j, &copy, &wb);
                    wOut = wb;
                    tOut = uint8_t(target);
                }
            }
            // The ring isn't freed on this path; releaseRegion does it after the return.
            if (report(core, progressShare(90LL * j, denom), &work.progress))
                return SFB_CANCELLED;
        }
        SfbFree(work.a, work.ring);
        work.ring = nullptr;

        // frame.
        if (Nc >= 18) {
            const auto maskAt = [&](int32_t row, int32_t col) {
                const int32_t yy = std::min(int32_t(((sby + row) * mfy) >> 10), maskH - 1);
                const int32_t xx = std::min(int32_t(((sbx + col) * mfx) >> 10), maskW - 1);
                return mask[int64_t(yy) * maskW + xx] != 0;
            };
            // Extends both maps by one pixel: the target is copied and the weight loses a
            // sixteenth, so 128 becomes 120 and then 113. Where the mask has no skin, at the
            // source or at the new pixel depending on atSource, the weight becomes 0.
            const auto fill = [&](int32_t row, int32_t col, int32_t fromRow, int32_t fromCol, bool atSource) {
                const uint8_t w = wmap[int64_t(fromRow) * sbw + fromCol];
                tmap[int64_t(row) * sbw + col] = tmap[int64_t(fromRow) * sbw + fromCol];
                const bool skin = atSource ? maskAt(fromRow, fromCol) : maskAt(row, col);
                wmap[int64_t(row) * sbw + col] = skin ? uint8_t(w - w / 16) : 0;
            };
            // Each loop moves outwards from the computed area, since each pixel reads the
            // neighbour filled just before it. Rows come before columns because the column loops
            // run over the full height and take the corners from the rows filled here.
            for (int32_t row = std::max(Nr - 8, 1); row < Nr; ++row)
                for (int32_t col = 9; col <= Nc - 9; ++col)
                    fill(row, col, row - 1, col, true);
            for (int32_t row = std::min(8, Nr - 2); row >= 0; --row)
                for (int32_t col = 9; col <= Nc - 9; ++col)
                    fill(row, col, row + 1, col, false);
            for (int32_t row = 0; row < Nr; ++row) {
                for (int32_t col = Nc - 8; col < Nc; ++col)
                    fill(row, col, row, col - 1, true);
                for (int32_t col = 8; col >= 0; --col)
                    fill(row, col, row, col + 1, false);
            }
        }
    }

    // filters.
    const int32_t mapMin = std::min(sbw, sbh);
    // Type 3 clears the frame of the weight map and blurs both maps with a window that depends on
    // the region's size. The other types always smooth the targets, but the weights only when the
    // grid is fine enough and the map at least 65 on its short side.
    if (type == 3) {
        const uint32_t window = mapMin > 220 ? 12 : 6;
        r = SfbClearFrameAndBlur(core, &work.weights, window);
        if (r == SFB_OK)
            r = SfbBoxBlur(core, &core->smoothMean, nullptr, window, 1);
    } else {
        r = SFB_OK;
        if (2 * workW / std::max(core->smoothWidth, 1) <= 4 && mapMin >= 65)
            r = boxMean4(core, &work.weights, &work.progress);
        if (r == SFB_OK)
            r = boxMean4(core, &core->smoothMean, &work.progress);
    }
    if (r != SFB_OK)
        return r;
    // feather.
    if (type == 3 && sbw >= 51 && sbh >= 51) {
        r = allocGrey(work.a, &work.feather, sbw, sbh, true);
        if (r != SFB_OK)
            return r;
        uint8_t* f = work.feather.planes[0].plane;
        // A plateau inset by 25 on each side. At the minimum size of 51 it is a single pixel,
        // which is why smaller maps get no feather.
        for (int32_t y = 25; y <= sbh - 26; ++y)
            std::memset(f + int64_t(y) * sbw + 25, 255, size_t(sbw - 50));
        r = SfbBoxBlur(core, &work.feather, nullptr, 25, 2);
        if (r != SFB_OK)
            return r;
        // Scales the weights by the blurred plateau so that they fade out near the map's border.
        // On the plateau itself, 128 becomes 128 * 255 >> 8 = 127.
        for (int64_t i = 0; i < int64_t(sbw) * sbh; ++i)
            wmap[i] = uint8_t((wmap[i] * f[i]) >> 8);
        SfbImageFree(work.a, &work.feather);
    }
    // blend rectangle.
    const int32_t X = std::max(int32_t((fb.x * fx) >> 10) - mx - 8, 0) & ~1;
    const int32_t Y = std::max(int32_t((fb.y * fy) >> 10) - my - 8, 0);
    const int32_t rw = std::min(core->smoothWidth - X - 1, int32_t(((fb.x + fb.width) * fx) >> 10) + mx - X + 7) & ~1;
    const int32_t rh
        = std::min(core->smoothHeight - Y - 1, int32_t(((fb.y + fb.height) * fy) >> 10) + my - Y + 7) & ~1;
    // The blend rectangle indexes both maps relative to sbx and sby, so it has to lie completely
    // within them.
    if (X < sbx || Y < sby || X + std::max(rw, 0) > sbx + sbw || Y + std::max(rh, 0) > sby + sbh)
        return SFB_ERR_FAILED;
    // tone tables, the region's own.
    SfbSkinToneFloors tones;
    // Limits the brightness that steers the tone tables. bias runs from 5 at strength 0 to 45 at
    // 255.
    const int32_t Bq = std::min(std::max(brightness, 60), 200);
    const int32_t bias = rndShift((kSmoothStrengthTable[strength] >> 1) * 5 + 640, 7);
    for (int i = 0; i < 256; ++i) {
        const int32_t t = (Bq + i) >> 1;
        // With Bq = 120, i = 200 and bias 45, t is 160, floorA becomes 128 - 45 = 83 and floorB
        // 113 - 45 = 68. The minimum of 60 before the subtraction keeps each entry at 15 or more,
        // so the byte can't wrap below zero.
        tones.floorA[i] = uint8_t(std::max(rndShift(102 * t, 7), 60) - bias);
        tones.floorB[i] = uint8_t(std::max(rndShift(90 * t, 7), 60) - bias);
    }
    const int32_t hi = Bq - bias;
    // kernels.
    const SfbSkinBlendKernel mainKernel
        = chooseKernel(img.format, type, core->smoothingBlendLevel, false);
    const SfbSkinBlendKernel lastKernel = chooseKernel(img.format, type, core->smoothingBlendLevel, true);
    if (!mainKernel || !lastKernel)
        return SFB_ERR_INVALID_ARGUMENT;
    // columns.
    if (rw <= 0 || rh <= 0)
        return SFB_NOTHING_TO_DO;
    // Source position of grid column X + 0.5 with 10 fraction bits; X is even, so halving it loses
    // nothing. X = 40 with stepX 2048 gives 82944, which is pixel 81. Blending thus starts in the
    // middle of a grid step, as it does for the rows.
    const int64_t a0 = (int64_t(((X >> 1) << 8) | 64) * stepX) >> 7;
    const int64_t b0 = (int64_t(((Y >> 1) << 8) | 64) * stepY) >> 7;
    const int32_t x0 = rnd10(a0), y0 = rnd10(b0);
    if (x0 >= W || y0 >= H)
        return SFB_NOTHING_TO_DO;
    int32_t* spans = core->smoothColumnSpans ? core->smoothColumnSpans : work.ownSpans;
    int32_t n = 0;
    {
        int32_t at = x0;
        for (int32_t k = 0; k < rw; ++k) {
            const int64_t ak = a0 + int64_t(k) * stepX;
            // Number of source columns this grid column covers. Differences of rounded positions
            // add up without drift: with stepX 1536 and X = 0 the spans run 1, 2, 1.
            const int32_t cnt = rnd10(ak + stepX) - rnd10(ak);
            if (at + cnt > W) {
                const int32_t rest = W - at;
                if (rest >= 1 && cnt >= 2)
                    spans[n++] = rest;
                break;
            }
            spans[n++] = cnt;
            at += cnt;
            if (at == W)
                break;
        }
        if (n == 0)
            return SFB_NOTHING_TO_DO;
    }
    // bands.
    const int32_t stride = img.planes[0].stride;
    uint8_t* origin = img.planes[0].plane + int64_t(y0) * stride + int64_t(x0) * bpp + lumaOffset;
    const uint8_t* wBase = wmap + int64_t(Y - sby) * sbw + (X - sbx);
    const uint8_t* tBase = tmap + int64_t(Y - sby) * sbw + (X - sbx);
    r = SfbThreadPoolCreate(work.a, 4, &work.pool);
    if (r != SFB_OK)
        return r;
    int32_t at = y0;
    SfbSmoothBand final{};
    bool haveFinal = false;
    // Each grid row becomes one band covering cnt source rows, which may be 0 when the grid is
    // finer than the image. Bands cover separate image rows, so they can run in parallel.
    for (int32_t g = 0; g < rh; ++g) {
        const int64_t bg = b0 + int64_t(g) * stepY;
        const int32_t cnt = rnd10(bg + stepY) - rnd10(bg);
        SfbSmoothBand band{ wBase + int64_t(g) * sbw, tBase + int64_t(g) * sbw,
            origin + int64_t(at - y0) * stride, n, cnt, spans, stride, sbw, hi, &tones, mainKernel };
        // The last grid row has its own kernel and isn't queued; it is kept back until the pool is
        // done.
        if (g == rh - 1) {
            band.kernel = lastKernel;
            band.rows = std::min(cnt, H - at);
            if (cnt > 0 && (at + cnt <= H || band.rows >= 2)) {
                final = band;
                haveFinal = true;
            }
            break;
        }
        // The band that reaches the bottom of the image is cut to the rows left, kept back in the
        // same way, and ends the loop.
        if (at + cnt >= H) {
            band.rows = std::min(cnt, H - at);
            if (band.rows >= 2 || at + cnt == H) {
                final = band;
                haveFinal = band.rows >= 1;
            }
            break;
        }
        if (cnt > 0) {
            r = SfbThreadPoolAddTask(work.pool, SfbSmoothBandTask, &band, sizeof(band));
            if (r != SFB_OK)
                return r;
        }
        at += cnt;
    }
    // The tasks refer to spans, tones and the maps, some of them local to this function, so it
    // must not return before Wait has come back.
    SfbThreadPoolStart(work.pool);
    SfbThreadPoolWait(work.pool);
    SfbThreadPoolStop(work.pool);
    SfbThreadPoolDestroy(work.pool);
    work.pool = nullptr;
    if (haveFinal)
        SfbSmoothBandTask(&final);
    if (report(core, progressShare(90LL * (rh - 1), int64_t(core->faceRegionCount) * rh), &work.progress))
        return SFB_CANCELLED;
    return SFB_OK;
}

} // namespace

// Copies the compile-time table into a plain array. The macros expand to 16 rows of 16 entries, so
// all 256 are set by constant initialisation, before any code can read them.
const int32_t kSmoothStrengthTable[256] = {
#define SFB_ROW(i) kStrengths.v[i], kStrengths.v[i + 1], kStrengths.v[i + 2], kStrengths.v[i + 3]
#define SFB_ROW16(i) SFB_ROW(i), SFB_ROW(i + 4), SFB_ROW(i + 8), SFB_ROW(i + 12)
    SFB_ROW16(0), SFB_ROW16(16), SFB_ROW16(32), SFB_ROW16(48), SFB_ROW16(64), SFB_ROW16(80), SFB_ROW16(96),
    SFB_ROW16(112), SFB_ROW16(128), SFB_ROW16(144), SFB_ROW16(160), SFB_ROW16(176), SFB_ROW16(192),
    SFB_ROW16(208), SFB_ROW16(224), SFB_ROW16(240),
#undef SFB_ROW16
#undef SFB_ROW
};

// Root mean square distance of Cb and Cr from neutral, with two different effects. Without a
// region it samples the whole copy and sets the core's skin tone level and bounds; with one it
// writes just region->chromaSpread. Samples all at Cb 110 and Cr 150 give the root of 808, 28,
// which levelOf turns into 18.
SfbResult SfbMeasureChromaSpread(SfbCore* core, SfbFaceRegions* region)
{
    if (!core || !usableImage(core->workImage) || !globalMaskFormat(core->workImage.format))
        return SFB_ERR_INVALID_ARGUMENT;
    const GT_IMAGE& wi = core->workImage;
    const int32_t W = int32_t(wi.width), H = int32_t(wi.height);
    int64_t sum = 0, count = 0;
    const auto sample = [&](int32_t x, int32_t y) {
        int32_t cb, cr;
        chromaOf(wi, x, y, &cb, &cr);
        sum += int64_t(cb - 128) * (cb - 128) + int64_t(cr - 128) * (cr - 128);
        ++count;
    };
    if (!region) {
        for (int32_t y = 0; y < H; y += 16)
            for (int32_t x = 0; x < W; x += 16)
                sample(x, y);
        const int32_t s = count ? int32_t(SfbIsqrt32(uint32_t(sum / count))) : 0;
        core->skinToneLevel = count ? levelOf(s) : 21;
        setBounds(core);
        return SFB_OK;
    }
    const SfbBox& b = region->skinSampleBox;
    const int32_t bx = b.x & ~1, by = b.y & ~1, bw = b.width & ~1, bh = b.height & ~1;
    if (bw >= 2 && bh >= 2)
        for (int32_t y = std::max(by, 0); y < std::min(by + bh, H); y += 2)
            for (int32_t x = std::max(bx, 0); x < std::min(bx + bw, W); x += 2)
                sample(x, y);
    // A sample box that is too small or lies outside the copy yields 15, the same value faceModel
    // falls back on.
    region->chromaSpread = count ? int32_t(SfbIsqrt32(uint32_t(sum / count))) : 15;
    return SFB_OK;
}

// Replaces core->analysisGrey with a fresh mask of 254 for skin and 0 for the rest, and resets the
// skin tone level as a side effect. Both the chroma test and the stage's globalLevel depend on
// that.
SfbResult SfbBuildGlobalSkinMask(SfbCore* core)
{
    if (!core)
        return SFB_ERR_INVALID_ARGUMENT;
    const GT_IMAGE& wi = core->workImage;
    if (!usableImage(wi))
        return SFB_ERR_INVALID_ARGUMENT;
    if (!globalMaskFormat(wi.format))
        return SFB_ERR_UNSUPPORTED;
    const int32_t W = int32_t(wi.width), H = int32_t(wi.height);
    SfbImageFree(core->allocator, &core->analysisGrey);
    const SfbResult r = allocGrey(core->allocator, &core->analysisGrey, W, H, false);
    if (r != SFB_OK)
        return r;
    // Has to come before the loop, because chromaSkin reads the bounds it sets.
    SfbMeasureChromaSpread(core, nullptr);
    uint8_t* mask = core->analysisGrey.planes[0].plane;
    // GT_PACKED24 is judged pixel by pixel. In the other formats the luma and chroma at the even
    // column decide for both pixels of a pair.
    const bool single = wi.format == GT_PACKED24;
    for (int32_t y = 0; y < H; ++y) {
        uint8_t* out = mask + int64_t(y) * W;
        for (int32_t x = 0; x < W; x += single ? 1 : 2) {
            int32_t cb, cr;
            chromaOf(wi, x, y, &cb, &cr);
            const uint8_t v = chromaSkin(core, lumaOf(wi, x, y), cb, cr, true) ? 254 : 0;
            out[x] = v;
            if (!single && x + 1 < W)
                out[x + 1] = v;
        }
    }
    return SFB_OK;
}

// Zeroes a border of half the window on each side and then blurs, so that the map falls to low
// values at its edge and the blend doesn't end in a visible step. A window of 12 clears 6 rows and
// columns per side. Whole strides are cleared, padding included.
SfbResult SfbClearFrameAndBlur(SfbCore* core, GT_IMAGE* grey, uint32_t window)
{
    if (!core || !grey || !grey->planes[0].plane)
        return SFB_ERR_INVALID_ARGUMENT;
    const int32_t w = int32_t(grey->width), h = int32_t(grey->height), stride = grey->planes[0].stride;
    const int32_t n = int32_t(window >> 1);
    uint8_t* p = grey->planes[0].plane;
    for (int32_t y = 0; y < std::min(n, h); ++y) {
        std::memset(p + int64_t(y) * stride, 0, size_t(stride));
        std::memset(p + int64_t(h - 1 - y) * stride, 0, size_t(stride));
    }
    if (h != int32_t(window))
        for (int32_t y = n; y <= h - n - 1; ++y) {
            uint8_t* row = p + int64_t(y) * stride;
            std::memset(row, 0, size_t(std::min(n, w)));
            std::memset(row + std::max(w - n, 0), 0, size_t(std::min(n, w)));
        }
    return SfbBoxBlur(core, grey, nullptr, window, 1);
}

// Passes no progress floor, so the values reported from here aren't held to those reported before.
SfbResult SfbBoxMean4InPlace(SfbCore* core, GT_IMAGE* grey)
{
    return boxMean4(core, grey, nullptr);
}

namespace {

// Replaces each pixel by the mean of the 4 x 4 block from 2 before to 1 after it, in place, and
// leaves a frame of 8 to 9 pixels untouched. Maps too small for that frame stay as they are.
// Working in place is possible because the means come from the running sums and not from the rows
// already written.
SfbResult boxMean4(SfbCore* core, GT_IMAGE* grey, int32_t* floor)
{
    if (!core || !grey || !grey->planes[0].plane || grey->width == 0 || grey->height == 0)
        return SFB_ERR_INVALID_ARGUMENT;
    const int32_t w = int32_t(grey->width), h = int32_t(grey->height);
    const int32_t stride = grey->planes[0].stride;
    const uint32_t bpp = std::max<uint32_t>(SfbFormatBytesPerPixel(grey->format), 1);
    uint8_t* p = grey->planes[0].plane;
    auto* ring = static_cast<uint32_t*>(SfbAlloc(core->allocator, uint32_t(64 * size_t(w) * sizeof(uint32_t))));
    if (!ring)
        return SFB_ERR_OUT_OF_MEMORY;
    const auto add = [&](int32_t y) {
        const uint8_t* src = p + int64_t(y) * stride;
        uint32_t* s = ring + int64_t(y & 63) * w;
        const uint32_t* prev = y > 0 ? ring + int64_t((y - 1) & 63) * w : nullptr;
        uint32_t run = 0;
        for (int32_t x = 0; x < w; ++x) {
            run += src[int64_t(x) * bpp];
            s[x] = run + (prev ? prev[x] : 0);
        }
    };
    int32_t added = std::min(h, 32);
    for (int32_t y = 0; y < added; ++y)
        add(y);
    SfbResult result = SFB_OK;
    for (int32_t y = 0; y < h; ++y) {
        // Sums run at least 18 rows ahead of the row written.
        while (added < h - 1 && added <= y + 18) {
            // A row must enter the sums before it is overwritten. The first 32 rows go in up
            // front, and this keeps at least the rows up to y + 18 in, until the end of the image
            // nears.
            add(added);
            ++added;
        }
        if (y >= 9 && y <= h - 9 && w >= 19) {
            uint8_t* row = p + int64_t(y) * stride;
            // The row above the block, since differences of running sums exclude their lower
            // bound. The block itself covers y - 2 to y + 1.
            const uint32_t* a = ring + int64_t((y - 3) & 63) * w;
            const uint32_t* b = ring + int64_t((y + 1) & 63) * w;
            for (int32_t x = 9; x <= w - 10; ++x) {
                const uint32_t s = b[x + 1] - a[x + 1] - b[x - 3] + a[x - 3];
                // A running sum of 0 means that everything above and to the left, this pixel
                // included, is already 0, so the write can be skipped.
                if (b[x + 1] != 0)
                    row[int64_t(x) * bpp] = uint8_t(s >> 4);
            }
        }
        if (report(core, progressShare(90LL * y, int64_t(core->faceRegionCount) * h), floor)) {
            // Leaves through the common exit so that the ring is freed on cancelling too. The rows
            // done so far stay averaged.
            result = SFB_CANCELLED;
            break;
        }
    }
    SfbFree(core->allocator, ring);
    return result;
}

} // namespace

// Lowers the weight of one grid pixel near the mouth or an eye, so those features keep more
// detail. All three boxes are tested for containment before any is tested for closeness, and the
// first hit ends the function, so a pixel is lowered once at most and by the stronger amount.
void SfbAttenuateNearFeatures(const SfbCore* core, int32_t x, int32_t y, const SfbFaceRegions* region, uint8_t* weight)
{
    if (!core || !region || !weight)
        return;
    // Factors from the smoothing grid to the work frame, in which the boxes are given. An unset
    // grid size counts as 1:1.
    const int64_t fx = core->smoothWidth ? (1024LL * core->workWidth) / core->smoothWidth : 1024;
    const int64_t fy = core->smoothHeight ? (1024LL * core->workHeight) / core->smoothHeight : 1024;
    const int32_t wx = rnd10(x * fx), wy = rnd10(y * fy);
    const SfbBox* boxes[3] = { &region->coreFace.mouthBox, &region->coreFace.eyeBox1, &region->coreFace.eyeBox2 };
    for (const SfbBox* b : boxes)
        if (b->width != 0 && b->height != 0 && inside(*b, wx, wy)) {
            *weight = uint8_t(*weight - std::min(*weight >> 3, 13));
            return;
        }
    for (const SfbBox* b : boxes)
        if (b->width != 0 && b->height != 0 && wx >= b->x - 3 && wx <= b->x + b->width + 5 && wy >= b->y - 3
            && wy <= b->y + b->height + 5) {
            *weight = uint8_t(*weight - std::min(*weight >> 3, 6));
            return;
        }
}

// Adapter between the thread pool's untyped argument and the blend kernel. smoothRegion also calls
// it directly for the band it keeps back.
void SfbSmoothBandTask(void* argument)
{
    const auto* b = static_cast<const SfbSmoothBand*>(argument);
    if (b && b->kernel)
        b->kernel(b->weights, b->targets, b->image, b->columns, b->rows, b->spans, b->imageStride, b->mapStride,
            b->hi, b->tones);
}

// Entry point for a run driven by the settings. It replaces just bit 0 of coreFlags and leaves the
// other bits as they are; that bit allows regions to be made when no faces were given.
SfbResult SfbSmoothSkinPosition(SfbCore* core)
{
    if (!core)
        return SFB_ERR_INVALID_ARGUMENT;
    core->smoothingType = core->settings.smoothType;
    core->smoothingMode = core->settings.smoothMode;
    core->smoothingBlendLevel = core->settings.smoothLevel;
    core->coreFlags = (core->coreFlags & ~1u) | (core->settings.runFlags & 1u);
    return SfbSmoothSkinStage(core);
}

SfbResult SfbSmoothSkinStage(SfbCore* core)
{
    if (!core || !core->allocator)
        return SFB_ERR_INVALID_ARGUMENT;
    // Constructed before the first check, so from here on every return releases the buffers,
    // including a mask or working copy the core already held.
    Work work(core);
    SfbAllocator* a = core->allocator;
    const int32_t type = core->smoothingType, mode = core->smoothingMode;
    if (type < 1 || type > 3 || core->smoothingBlendLevel < 1 || core->smoothingBlendLevel > 3)
        return SFB_ERR_INVALID_ARGUMENT;
    // Faces were given to this run: a capacity left from an earlier run of
    // the same core does not count without the run's record array.
    const bool facesGiven = core->faceRegionCapacity != 0 && core->faceRegions != nullptr;
    // A format the blend cannot write ends the stage before anything is
    // made: the face colour model refuses it (-6) when faces were given, the
    // kernels (-4) when the global mask alone would have read it.
    if (!chooseKernel(core->image.format, type, core->smoothingBlendLevel, false)) {
        if (!globalMaskFormat(core->image.format) || facesGiven)
            return SFB_ERR_UNSUPPORTED;
        return SFB_ERR_INVALID_ARGUMENT;
    }
    // Face records whose sample box is not set yet take their small-copy box.
    for (int i = 0; i < core->faceRegionCount; ++i) {
        // hasArea guards against overwriting a sample box that is already set; records not marked
        // valid are left alone.
        SfbFaceRegions& f = core->faceRegions[i];
        if (f.valid && !hasArea(f.skinSampleBox))
            f.skinSampleBox = f.smallFaceBox;
    }

    // Working copy.
    SfbImageFree(a, &core->workImage);
    SfbResult r = SfbImageResample(a, &core->image, uint32_t(std::max(core->analysisWidth, 0)),
        uint32_t(std::max(core->analysisHeight, 0)), &core->workImage);
    if (r != SFB_OK)
        return r;
    // Limits the analysis size to the image's own. It serves later as the reference area for skin
    // coverage and as a lower bound for the smoothing grid.
    if (core->analysisWidth >= int32_t(core->image.width)) {
        core->analysisWidth = int32_t(core->image.width);
        core->analysisHeight = int32_t(core->image.height);
    }
    core->workImageValid = 1;
    if (!usableImage(core->workImage))
        return SFB_ERR_INVALID_ARGUMENT;
    const GT_IMAGE& wi = core->workImage;
    const int32_t mW = int32_t(wi.width), mH = int32_t(wi.height);
    // The count before the stage appends its own records. Loops over records therefore see the
    // given faces, while loops over faceRegionCount later on see both kinds.
    const int32_t records = core->faceRegionCount;

    SfbResult running = SFB_OK;
    SfbResult pass = SFB_OK;
    if (facesGiven) {
        // Whole-image skin components.
        r = SfbBuildGlobalSkinMask(core);
        // Running out of memory ends the stage. Another failure is kept in pass, and the face
        // models may still succeed as long as a mask exists.
        if (r == SFB_ERR_OUT_OF_MEMORY)
            return r;
        if (r != SFB_OK) {
            pass = r;
            if (!core->analysisGrey.planes[0].plane)
                return r;
        } else {
            r = copyGrey(a, &core->analysisGrey, &work.cleaned);
            if (r == SFB_OK)
                r = dilate(a, &work.cleaned, 1, 0, 254);
            if (r != SFB_OK)
                return r;
            // Only the result matters here: whether any cleaned skin blob exceeds the minimum
            // size. The blobs themselves are dropped at once.
            r = labelAndMark(core, &work.cleaned, 254, &work.blobs);
            work.blobs.release();
            if (r == SFB_NOTHING_TO_DO)
                pass = r;
            else if (r != SFB_OK)
                return r;
            // Ps counts cleaned skin pixels and Fs adds up the sample box areas. Both are compared
            // with limits that scale with the analysis area A: at 307200 they are 2000 and 20000.
            const int64_t A = int64_t(core->analysisWidth) * core->analysisHeight;
            int64_t Ps = 0, Fs = 0;
            const uint8_t* c = work.cleaned.planes[0].plane;
            for (int64_t i = 0; i < int64_t(mW) * mH; ++i)
                Ps += c[i] == 254;
            for (int i = 0; i < records; ++i)
                Fs += int64_t(core->faceRegions[i].skinSampleBox.width) * core->faceRegions[i].skinSampleBox.height;
            // Little skin and small faces select mode 0, and skin of more than 5.5 times the face
            // area selects mode 2. Anything between leaves the mode the core already had.
            if (std::min(Ps, Fs) < 500 * A / 76800 && std::max(Ps, Fs) < 5000 * A / 76800)
                core->skinCoverageMode = 0;
            else if (Ps > rndShift(5632 * Fs, 10))
                core->skinCoverageMode = 2;
        }
        // The global result lives on in work.cleaned, so the mask can be wiped for the face models
        // to fill.
        std::memset(core->analysisGrey.planes[0].plane, 0, size_t(mW) * mH);
        if (pass != SFB_OK)
            SfbImageFree(a, &work.cleaned);
        running = pass;
        // Face colour models.
        const int32_t globalLevel = core->skinToneLevel;
        for (int i = 0; i < records; ++i) {
            const SfbFaceRegions& f = core->faceRegions[i];
            if (!hasArea(f.coreFace.faceBox))
                continue;
            r = faceModel(core, work, f, globalLevel, pass == SFB_OK);
            if (r != SFB_OK)
                return r;
            // One modelled face is enough to go on, even when the global pass found nothing.
            running = SFB_OK;
        }
        // Weak skin.
        if (pass == SFB_OK && core->skinCoverageMode != 2 && work.cleaned.planes[0].plane) {
            uint8_t* m = core->analysisGrey.planes[0].plane;
            const uint8_t* c = work.cleaned.planes[0].plane;
            // Skin that the global test sees but no face model claims becomes weak, value 1. It
            // doesn't count as skin when blobs are formed, but it is smoothed at half weight
            // later.
            for (int64_t i = 0; i < int64_t(mW) * mH; ++i)
                if (m[i] == 0 && c[i] == 254)
                    m[i] = 1;
        }
        SfbImageFree(a, &work.cleaned);
    } else {
        running = SfbBuildGlobalSkinMask(core);
    }
    // Early end.
    if (running != SFB_OK)
        return running;
    // Progress and sizes.
    if (report(core, 10, &work.progress))
        return SFB_CANCELLED;
    core->maxFaceArea = 0;
    for (int i = 0; i < records; ++i) {
        const SfbBox& b = core->faceRegions[i].coreFace.faceBox;
        core->maxFaceArea = std::max<int32_t>(core->maxFaceArea, b.width * b.height);
    }

    // Skin regions.
    uint8_t* mask = core->analysisGrey.planes[0].plane;
    const int64_t pixels = int64_t(mW) * mH;
    // Taken before the weak marks are removed, because they are put back from this copy once the
    // blobs are settled.
    r = copyGrey(a, &core->analysisGrey, &work.preClean);
    if (r != SFB_OK)
        return r;
    int64_t C = 0;
    for (int64_t i = 0; i < pixels; ++i) {
        if (mask[i] == 1)
            mask[i] = 0;
        else if (mask[i] > 1)
            ++C;
    }
    if (C <= 4)
        return SFB_NOTHING_TO_DO;
    // Widens each sample box for matching blobs to faces: doubled along the face's height and half
    // again across it, with the axes exchanged for a head lying sideways. Upright, an 80 x 80 box
    // at (100, 100) becomes 120 x 160 at (80, 60) if the copy is large enough. Each position is
    // moved first, because it needs the old size. The records themselves are changed.
    for (int i = 0; i < records; ++i) {
        SfbFaceRegions& f = core->faceRegions[i];
        SfbBox& b = f.skinSampleBox;
        const int32_t roll = f.coreFace.rollAngle;
        if ((roll >= 46 && roll <= 134) || (roll >= -134 && roll <= -46)) {
            b.y = std::max(b.y - b.height / 4, 0);
            b.height = std::min(mH - 1 - b.y, b.height + b.height / 2);
            b.x = std::max(b.x - b.width / 2, 0);
            b.width = std::min(mW - 1 - b.x, 2 * b.width);
        } else {
            b.y = std::max(b.y - b.height / 2, 0);
            b.height = std::min(mH - 1 - b.y, 2 * b.height);
            b.x = std::max(b.x - b.width / 4, 0);
            b.width = std::min(mW - 1 - b.x, b.width + b.width / 2);
        }
    }
    int32_t largest = -1;
    for (int i = 0; i < records; ++i) {
        const SfbFaceRegions& f = core->faceRegions[i];
        if (f.valid && (largest < 0
                || int64_t(f.coreFace.faceBox.width) * f.coreFace.faceBox.height
                    > int64_t(core->faceRegions[largest].coreFace.faceBox.width)
                        * core->faceRegions[largest].coreFace.faceBox.height))
            largest = i;
    }
    // Faces were given but none is valid, so there is nothing to smooth around.
    if (records > 0 && largest < 0)
        return SFB_NOTHING_TO_DO;
    if (type == 3) {
        // Type 3 shrinks the skin by one pixel and grows it back, which removes specks and thin
        // bridges while larger areas keep their size.
        r = dilate(a, &core->analysisGrey, 1, 0, 254);
        if (r == SFB_OK)
            r = dilate(a, &core->analysisGrey, 1, 254, 0);
    } else {
        const int64_t maxBox = core->maxFaceArea;
        bool grow = false;
        if (records > 0) {
            const SfbBox& fb = core->faceRegions[largest].skinSampleBox;
            const int64_t ratio = core->skinCoverageMode == 0 ? 2048 : 205;
            // Skin grows by a pixel when there is little of it for the largest face: less than
            // twice its widened sample box in coverage mode 0, about a fifth otherwise. For a 120
            // x 160 box and ratio 205 the limit is 3844 pixels.
            grow = C < rndShift(ratio * fb.width * fb.height, 10);
        }
        // When it doesn't grow, it shrinks by a pixel if no faces were given or the largest face
        // covers more than an eighth of the work frame.
        if (grow)
            r = dilate(a, &core->analysisGrey, 1, 254, 0);
        else if (records == 0 || ((int64_t(core->workWidth) * core->workHeight) >> 3) < maxBox)
            r = dilate(a, &core->analysisGrey, 1, 0, 254);
    }
    if (r != SFB_OK)
        return r;
    r = labelAndMark(core, &core->analysisGrey, 254, &work.blobs);
    if (r != SFB_OK)
        return r;
    Blobs& blobs = work.blobs;
    r = SfbFinishComponents(&blobs.labels, -1);
    if (r != SFB_OK)
        return r;
    // A blob counts while it is still marked and its member pixels have been collected, which
    // SfbFinishComponents has to do first.
    const auto kept = [&](const Blob& p) { return p.c->wantMembers && p.c->members; };
    if (records > 0) {
        bool any = false;
        for (int32_t k = 0; k < blobs.count; ++k) {
            Blob& p = blobs.list[k];
            if (!kept(p))
                continue;
            // Assigns the blob to the given record whose widened sample box holds most of its
            // pixels; on a tie the earlier record wins. In mode 1 a blob outside all the boxes is
            // dropped.
            int32_t bestCount = 0, best = -1;
            for (int i = 0; i < records; ++i) {
                const SfbBox& b = core->faceRegions[i].skinSampleBox;
                int32_t count = 0;
                for (int32_t q = 0; q < p.c->pixelCount; ++q)
                    count += inside(b, p.c->members[q].x, p.c->members[q].y);
                if (count > bestCount)
                    bestCount = count, best = i;
            }
            p.assigned = best;
            p.insideCount = bestCount;
            if (mode == 1 && bestCount == 0)
                p.c->wantMembers = 0;
            any = any || kept(p);
        }
        if (!any)
            return SFB_NOTHING_TO_DO;
    }
    // Rebuilds the mask from the kept blobs alone, now with value 2.
    std::memset(mask, 0, size_t(pixels));
    for (int32_t k = 0; k < blobs.count; ++k) {
        const Blob& p = blobs.list[k];
        if (kept(p))
            for (int32_t q = 0; q < p.c->pixelCount; ++q)
                mask[int64_t(p.c->members[q].y) * mW + p.c->members[q].x] = 2;
    }
    // Merges blobs whose bounding boxes overlap, so that no area gets two regions and is smoothed
    // twice. The box of A grows as it absorbs others. Clearing the mark of B cancels just its
    // future record, as its pixels are already in the mask.
    for (int32_t k = 0; k < blobs.count; ++k) {
        Blob& A = blobs.list[k];
        if (!kept(A))
            continue;
        for (int32_t l = 0; l < blobs.count; ++l) {
            Blob& B = blobs.list[l];
            if (l == k || !kept(B))
                continue;
            if (B.box.x > A.box.width || B.box.width < A.box.x || B.box.y > A.box.height || B.box.height < A.box.y)
                continue;
            A.box = { std::min(A.box.x, B.box.x), std::min(A.box.y, B.box.y), std::max(A.box.width, B.box.width),
                std::max(A.box.height, B.box.height) };
            // The merged blob adds up the counts when both belong to the same record; otherwise it
            // goes to the record with more pixels inside.
            if (B.insideCount != 0) {
                if (A.assigned == B.assigned)
                    A.insideCount += B.insideCount;
                else if (B.insideCount > A.insideCount)
                    A.insideCount = B.insideCount, A.assigned = B.assigned;
            }
            B.c->wantMembers = 0;
        }
    }
    r = dilate(a, &core->analysisGrey, 2, 0, 254);
    if (r != SFB_OK)
        return r;
    {
        // Brings back as weak skin whatever was marked before blob selection but isn't in a kept
        // blob.
        const uint8_t* pre = work.preClean.planes[0].plane;
        for (int64_t i = 0; i < pixels; ++i)
            if (mask[i] == 0 && pre[i] != 0)
                mask[i] = 1;
    }
    SfbImageFree(a, &work.preClean);
    // Without given faces, regions are made only if bit 0 of coreFlags asks for them.
    if (records > 0 || (core->coreFlags & 1u)) {
        int32_t limit = kMaxRegions;
        if (!core->faceRegions) {
            // The new array is handed to the core and isn't freed by this stage.
            core->faceRegions
                = static_cast<SfbFaceRegions*>(SfbAlloc(a, uint32_t(kMaxRegions * sizeof(SfbFaceRegions))));
            if (!core->faceRegions)
                return SFB_ERR_OUT_OF_MEMORY;
            std::memset(core->faceRegions, 0, kMaxRegions * sizeof(SfbFaceRegions));
            core->faceRegionCount = 0;
        } else if (core->faceRegionCapacity > 0) {
            // A record array that was passed in is filled up to its own capacity at most; blobs
            // beyond the limit get no region.
            limit = std::min(limit, core->faceRegionCapacity);
        }
        const int64_t fxw = (1024LL * core->workWidth) / mW, fyw = (1024LL * core->workHeight) / mH;
        for (int32_t k = 0; k < blobs.count && core->faceRegionCount < limit; ++k) {
            const Blob& p = blobs.list[k];
            if (!kept(p))
                continue;
            SfbFaceRegions& n = core->faceRegions[core->faceRegionCount++];
            std::memset(&n, 0, sizeof(n));
            n.coreFace.sizeTag = 520;
            // Turns inclusive corners into a size, hence the + 1: columns 10 to 29 give a width of
            // 20.
            n.skinSampleBox = { p.box.x, p.box.y, p.box.width - p.box.x + 1, p.box.height - p.box.y + 1 };
            const SfbBox& s = n.skinSampleBox;
            n.coreFace.faceBox = { rnd10(s.x * fxw), rnd10(s.y * fyw), rnd10(s.width * fxw), rnd10(s.height * fyw) };
            n.valid = 0;
            const bool alone = mode == 1 && records == 0 && (core->coreFlags & 1u);
            // A region belongs to a face when more than a sixteenth of its pixels lie in that
            // face's box: 1600 pixels need over 100 inside. In mode 1 without given faces every
            // region counts as one, or the loop at the end would skip it.
            n.faceSkinRegion = alone ? 1 : (p.c->pixelCount / 16 < p.insideCount ? 1 : 0);
            if (p.assigned >= 0 && (alone || n.faceSkinRegion == 1)) {
                // Copies the eye and mouth boxes of the matched face, so that the weights are
                // lowered around them when the region is smoothed.
                const SfbFaceRegions& from = core->faceRegions[p.assigned];
                n.coreFace.eyeBox1 = from.coreFace.eyeBox1;
                n.coreFace.eyeBox2 = from.coreFace.eyeBox2;
                n.coreFace.mouthBox = from.coreFace.mouthBox;
            }
        }
    }
    blobs.release();

    // Smoothing grid.
    {
        // Longest side of any valid face box, in the work frame. Regions added above have valid =
        // 0 and don't count.
        int32_t N = 0;
        for (int i = 0; i < core->faceRegionCount; ++i)
            if (core->faceRegions[i].valid)
                N = std::max({ N, core->faceRegions[i].coreFace.faceBox.width,
                    core->faceRegions[i].coreFace.faceBox.height });
        const int64_t W = core->sourceWidth, H = core->sourceHeight;
        int64_t sw, sh;
        // Taken above all when there is no valid face, as N is 0 then. The long side is limited to
        // 1024 and the ratio kept: 4000 x 3000 gives 1024 x 768.
        if (core->workWidth > W * N) {
            if (W > H)
                sw = std::min<int64_t>(W, 1024), sh = H * sw / W;
            else
                sh = std::min<int64_t>(H, 1024), sw = H ? W * sh / H : 0;
        } else {
            const int64_t F = W * N / std::max(core->workWidth, 1);
            // F is the face's length in source pixels and q a scale with 12 fraction bits that
            // brings it to about 222 grid pixels, but not below roughly a fifth of the source.
            // With W = 4000, workWidth = 1000 and N = 400, F is 1600 and 568 is raised to 819, so
            // sw becomes 800 unless analysisWidth is larger.
            const int64_t q = F ? std::max<int64_t>(909312 / F, 819) : 819;
            if (W > H) {
                sw = std::min<int64_t>(std::max<int64_t>(rndShift(q * W, 12), core->analysisWidth), core->workWidth);
                sh = sw * H / W;
            } else {
                sh = std::min<int64_t>(std::max<int64_t>(rndShift(q * H, 12), core->analysisHeight), core->workHeight);
                sw = H ? sh * W / H : 0;
            }
        }
        // Even sizes, because region boxes and blend columns are aligned to pairs.
        core->smoothWidth = int32_t(sw) & ~1;
        core->smoothHeight = int32_t(sh) & ~1;
        if (core->smoothWidth < 2 || core->smoothHeight < 2)
            return SFB_ERR_INVALID_ARGUMENT;
        // Source pixels per grid pixel with 10 fraction bits: 4000 over 800 gives 5120, a step of
        // 5. It is computed after the sizes were made even, so that it matches the final grid.
        core->smoothStepX = int32_t(1024 * W / core->smoothWidth);
        core->smoothStepY = int32_t(1024 * H / core->smoothHeight);
    }
    if (!core->smoothColumnSpans) {
        work.ownSpans = static_cast<int32_t*>(SfbAlloc(a, uint32_t(std::max<int64_t>(core->image.width, 1) * sizeof(int32_t))));
        if (!work.ownSpans)
            return SFB_ERR_OUT_OF_MEMORY;
    }

    // Each region.
    bool smoothed = false;
    for (int i = 0; i < core->faceRegionCount; ++i) {
        const SfbFaceRegions& f = core->faceRegions[i];
        // Mode 2 smooths the regions made here and skips the given valid faces. Other modes smooth
        // whatever is marked as face skin.
        if (mode == 2 ? f.valid != 0 : f.faceSkinRegion == 0)
            continue;
        bool passedOver = false;
        r = smoothRegion(core, work, f, &passedOver);
        // Runs before the result is tested, so a failed or cancelled region is cleaned up as well
        // and the next one starts with no maps left over.
        work.releaseRegion();
        // SFB_NOTHING_TO_DO also ends the loop here. Regions blended before this point stay
        // changed in the image.
        if (r != SFB_OK)
            return r;
        smoothed = smoothed || !passedOver;
    }
    return smoothed ? SFB_OK : SFB_NOTHING_TO_DO;
}
