/*
 * Rates a face by warping it into a 48 x 48 grey patch and running up to two small networks on it.
 * The module object creates classifiers; classifierClassify fits a similarity from template points
 * to the face's landmarks or eyes, samples the patch through it, centres the values around 0 and
 * turns each network's outputs into percentages and a class. With smoothing on, historyStep then
 * blends these with earlier results for the same face id. Patch, percentages, result record and
 * history belong to the classifier and are reused by later calls.
 */
#include "SfbClassifier.h"

#include <cstring>

#include "SfbImage.h"

// SfbWarpPatch caps its index at 257, so the final 0 takes whatever rounding pushes past the last
// real weight.
const int32_t SfbWarpKernel[258] = {
    16384, 16162, 15942, 15726, 15512, 15301, 15094, 14889, 14687, 14487, 14290, 14096,
    13905, 13716, 13530, 13346, 13165, 12986, 12810, 12636, 12464, 12295, 12128, 11963,
    11801, 11641, 11483, 11327, 11173, 11021, 10872, 10724, 10578, 10435, 10293, 10153,
    10015, 9879, 9745, 9613, 9482, 9354, 9227, 9101, 8978, 8856, 8736, 8617,
    8500, 8384, 8271, 8158, 8048, 7938, 7830, 7724, 7619, 7516, 7414, 7313,
    7214, 7116, 7019, 6924, 6830, 6737, 6646, 6555, 6466, 6379, 6292, 6207,
    6122, 6039, 5957, 5876, 5796, 5718, 5640, 5563, 5488, 5413, 5340, 5267,
    5196, 5125, 5056, 4987, 4919, 4853, 4787, 4722, 4658, 4594, 4532, 4470,
    4410, 4350, 4291, 4232, 4175, 4118, 4062, 4007, 3953, 3899, 3846, 3794,
    3742, 3692, 3642, 3592, 3543, 3495, 3448, 3401, 3355, 3309, 3264, 3220,
    3176, 3133, 3091, 3049, 3007, 2966, 2926, 2886, 2847, 2808, 2770, 2733,
    2696, 2659, 2623, 2587, 2552, 2517, 2483, 2450, 2416, 2384, 2351, 2319,
    2288, 2257, 2226, 2196, 2166, 2137, 2108, 2079, 2051, 2023, 1995, 1968,
    1942, 1915, 1889, 1864, 1838, 1813, 1789, 1764, 1740, 1717, 1693, 1670,
    1648, 1625, 1603, 1582, 1560, 1539, 1518, 1497, 1477, 1457, 1437, 1418,
    1398, 1379, 1361, 1342, 1324, 1306, 1288, 1271, 1254, 1237, 1220, 1203,
    1187, 1171, 1155, 1139, 1124, 1108, 1093, 1079, 1064, 1049, 1035, 1021,
    1007, 994, 980, 967, 954, 941, 928, 915, 903, 891, 879, 867,
    855, 843, 832, 821, 809, 798, 788, 777, 766, 756, 746, 735,
    726, 716, 706, 696, 687, 678, 668, 659, 650, 642, 633, 624,
    616, 607, 599, 591, 583, 575, 567, 560, 552, 544, 537, 530,
    523, 515, 508, 502, 495, 0,
};

// The fit pairs points by index, so a face's landmarks must come in this same order. The layout
// mirrors about x = 24064, which is 23.5 * 1024, the middle of columns 0 to 47; a few points lie
// outside the patch.
const int32_t SfbClassifierTemplate[2 * kSfbTemplatePoints] = {
    17384, 2162, 12063, 1310, 5132, 950, -755, 2493, 4745, -2160, 13409, -1666,
    30744, 2162, 34719, -1666, 43383, -2160, 48884, 2493, 42996, 950, 36065, 1310,
    15872, 9520, 11720, 10263, 8565, 10219, 4643, 8690, 8261, 6685, 12379, 6847,
    32256, 9520, 35749, 6847, 39867, 6685, 43485, 8690, 39563, 10219, 36408, 10263,
    24064, 9352, 24064, 16703, 24064, 24051, 31527, 27837, 28431, 26750, 24064, 28728,
    19697, 26750, 16601, 27837, 13069, 38378, 16863, 36018, 21094, 34641, 24064, 35574,
    27034, 34641, 31265, 36018, 35059, 38378, 31866, 41374, 28064, 43256, 24064, 43860,
    20064, 43256, 16262, 41374, 17871, 38159, 24064, 39739, 30257, 38159,
};

namespace {

constexpr int32_t kPatchPixels = kSfbPatchSize * kSfbPatchSize;
// Patch positions of the two eyes, in 1/1024 pixel.
constexpr int32_t kEyeTemplate[4] = { 10 * 1024, 8704, 37 * 1024, 8704 };
// In whole image pixels: offsets of 6 and 8 give exactly 100 and are accepted.
constexpr int32_t kMinEyeDistanceSquared = 100;
constexpr int32_t kMinBoxWithoutEyes = 20;

// Nearest integer root, with r the root rounded down: the remainder exceeds r just when v lies
// above (r + 0.5)^2. For v = 6 the remainder is 2 and the result 2; for v = 7 it is 3 and the
// result 3.
int64_t roundedSqrt(int64_t v)
{
    const int64_t r = SfbIsqrt64(v);
    return v - r * r > r ? r + 1 : r;
}

// Class of a set of percentages: the first largest non-zero one.
int32_t classOf(const uint8_t* p, int n)
{
    int32_t c = SFB_CLASS_NONE;
    if (p[0] != 0)
        c = 0;
    uint8_t best = p[0];
    for (int i = 1; i < n; ++i) {
        if (p[i] > best) {
            best = p[i];
            c = i;
        }
    }
    return c;
}

// 256 stands for 1, so dividing by 2.55 and truncating gives 100 for 256, 50 for 128 and 0 for an
// output of 2. The percentages need not add up to 100.
void toPercentages(const int16_t* outputs, int n, uint8_t* p)
{
    for (int i = 0; i < n; ++i)
        p[i] = uint8_t(int32_t(double(float(outputs[i])) / 2.55));
}

// Confidence of a network's result: how far its class stands above the
// mean; 0 for a network without a class.
double confidence(int32_t c, const uint8_t* p, int n, double divisor)
{
    if (c == SFB_CLASS_NONE)
        return 0;
    double total = 0;
    for (int i = 0; i < n; ++i)
        total += p[i];
    // The divisor makes a certain result weigh 1 and an even one 0: 100, 0, 0 gives (300 - 100) /
    // 200 = 1, 80, 15, 5 gives 0.7 and 33, 33, 33 gives 0.
    return (n * double(p[c]) - total) / divisor;
}

void smooth(int32_t* c, uint8_t* p, const double* sums, const double* weights, int n)
{
    if (*c == SFB_CLASS_NONE)
        return; // nothing was accumulated for this network: the raw result stands
    for (int i = 0; i < n; ++i) {
        // The weight is still 0 when this face has had nothing but even splits so far; its raw
        // percentage then stays, and the division by zero is avoided.
        if (weights[i] > 0)
            p[i] = uint8_t(int32_t(sums[i] / weights[i]));
        if (p[i] > p[*c])
            *c = i;
    }
}

// Records the raw result in ring slot k, then replaces the classifier's percentages and classes by
// confidence-weighted means over the face's calls. A face rated 100, 0, 0 (weight 1) and then 40,
// 60, 0 (weight 0.4) ends up at 116 / 1.4 = 82, 24 / 1.4 = 17 and 0, so class 0 stands although
// the second call alone chose class 1.
void historyStep(SfbClassifier* cl, const SfbClassifierFace* face)
{
    SfbClassifierResult& r = cl->result;
    const int32_t k = cl->historyIndex;
    SfbClassifierHistoryEntry& entry = cl->history[k];
    // This also copies the caller's points pointer, which may not outlive the call; the search
    // below reads just the face id.
    entry.face = *face;
    entry.class1 = r.class1;
    std::memcpy(entry.percent1, cl->percent1, 3);
    entry.class2 = r.class2;
    std::memcpy(entry.percent2, cl->percent2, 2);
    entry.valid = 1;
    SfbClassifierAccumulator& acc = cl->accumulators[k];
    std::memset(&acc, 0, sizeof(acc));

    const double w1 = confidence(r.class1, cl->percent1, 3, 200);
    const double w2 = confidence(r.class2, cl->percent2, 2, 100);

    // Walks back from the newest entry; adding the length before the modulo takes slot 0 to slot
    // 59. Slots fill in order after a reset, so the first invalid one ends the search. The newest
    // match is enough because its accumulator already holds that face's earlier sums, even from
    // slots since overwritten. A face with no entry among the previous 59 starts from zero.
    for (int32_t i = (k + kSfbHistoryLength - 1) % kSfbHistoryLength; i != k; i = (i + kSfbHistoryLength - 1) % kSfbHistoryLength) {
        if (!cl->history[i].valid)
            break;
        if (cl->history[i].face.faceId == face->faceId) {
            acc = cl->accumulators[i];
            break;
        }
    }
    for (int i = 0; i < 3; ++i) {
        acc.sum1[i] += w1 * cl->percent1[i];
        acc.weight1[i] += w1;
    }
    for (int i = 0; i < 2; ++i) {
        acc.sum2[i] += w2 * cl->percent2[i];
        acc.weight2[i] += w2;
    }
    ++acc.count;
    cl->historyIndex = (k + 1) % kSfbHistoryLength;

    smooth(&r.class1, cl->percent1, acc.sum1, acc.weight1, 3);
    smooth(&r.class2, cl->percent2, acc.sum2, acc.weight2, 2);
    // A network without a class reports no percentages, smoothed or not.
    if (r.class1 == SFB_CLASS_NONE)
        r.percent1 = nullptr;
    if (r.class2 == SFB_CLASS_NONE)
        r.percent2 = nullptr;
}

// Also the clean-up path of moduleCreate, where some members may still be null. The allocator is
// read out first because cl, which holds it, is freed last.
SfbResult classifierRelease(SfbClassifier* cl)
{
    if (!cl)
        return SFB_ERR_INVALID_ARGUMENT;
    SfbAllocator* a = cl->allocator;
    SfbFree(a, cl->patch8);
    SfbFree(a, cl->patch16);
    SfbNetRelease(cl->net1);
    SfbNetRelease(cl->net2);
    SfbFree(a, cl);
    return SFB_OK;
}

SfbResult classifierReset(SfbClassifier* cl)
{
    if (!cl)
        return SFB_ERR_INVALID_ARGUMENT;
    // Clearing the valid flags makes the next search stop at once, and restarting at slot 0 keeps
    // the fill order that search relies on.
    cl->historyIndex = 0;
    std::memset(cl->history, 0, sizeof(cl->history));
    std::memset(cl->accumulators, 0, sizeof(cl->accumulators));
    return SFB_OK;
}

int64_t squaredDistance(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    // Widened before subtracting, so the difference of two extreme coordinates does not overflow
    // 32 bits.
    const int64_t dx = int64_t(x1) - x0, dy = int64_t(y1) - y0;
    return dx * dx + dy * dy;
}

SfbResult classifierClassify(SfbClassifier* cl, const SfbClassifierFace* face, const GT_IMAGE* image,
    const SfbClassifierResult** out)
{
    // Cleared before any check, so every failure that follows leaves the caller with a null
    // result.
    if (out)
        *out = nullptr;
    if (!cl || !face || !image || !out || !image->planes[0].plane || !image->planes[0].stride || face->size < 64)
        return SFB_ERR_INVALID_ARGUMENT;
    if (image->format != GT_GREY8)
        return SFB_ERR_UNSUPPORTED;

    // Landmarks take precedence over eyes. Too few of them count as none, and points beyond the
    // 47th are ignored.
    const bool landmarks = face->points && face->pointCount >= kSfbTemplatePoints;
    const bool eyes = face->eye1X || face->eye1Y || face->eye2X || face->eye2Y;
    if (landmarks) {
        const int32_t* p = face->points;
        if (squaredDistance(p[24], p[25], p[42], p[43]) < kMinEyeDistanceSquared)
            return SFB_ERR_CLASSIFIER_REJECTED;
    } else if (eyes) {
        if (squaredDistance(face->eye1X, face->eye1Y, face->eye2X, face->eye2Y) < kMinEyeDistanceSquared)
            return SFB_ERR_CLASSIFIER_REJECTED;
    } else {
        if (face->width < kMinBoxWithoutEyes || face->height < kMinBoxWithoutEyes)
            return SFB_ERR_CLASSIFIER_REJECTED;
        if (face->roll < -179 || face->roll > 180)
            return SFB_ERR_INVALID_ARGUMENT;
    }

    // From here on the previous result is gone, while a call turned away by the checks above
    // leaves the record as it was.
    SfbClassifierResult& r = cl->result;
    r.class1 = r.class2 = r.class3 = SFB_CLASS_NONE;
    r.percent1 = r.percent2 = r.percent3 = nullptr;
    if (!landmarks && !eyes)
        return SFB_ERR_FAILED;

    int32_t transform[6];
    if (landmarks) {
        int32_t points[2 * kSfbTemplatePoints];
        // Pixels to 1/1024 pixel. The shift is done unsigned because coordinates may be negative.
        for (int i = 0; i < 2 * kSfbTemplatePoints; ++i)
            points[i] = int32_t(uint32_t(face->points[i]) << 10);
        SfbFitSimilarity(kSfbTemplatePoints, SfbClassifierTemplate, points, transform);
    } else {
        const int32_t points[4] = { face->eye1X * 1024, face->eye1Y * 1024, face->eye2X * 1024, face->eye2Y * 1024 };
        SfbFitSimilarity(2, kEyeTemplate, points, transform);
    }
    if (SfbWarpPatch(image, transform, cl->patch8) != SFB_OK)
        return SFB_ERR_FAILED;
    // Moves 0 .. 255 to -128 .. 127, the centred input the networks are run on.
    for (int i = 0; i < kPatchPixels; ++i)
        cl->patch16[i] = int16_t(cl->patch8[i] - 128);

    int16_t outputs[3];
    std::memset(cl->percent1, 0, sizeof(cl->percent1));
    std::memset(cl->percent2, 0, sizeof(cl->percent2));
    // A network that was not requested keeps SFB_CLASS_NONE and zero percentages, so historyStep
    // gives it weight 0 and smooth leaves it alone.
    if (cl->net1) {
        if (SfbNetRun(cl->net1, cl->patch16, 3, outputs) != SFB_OK)
            return SFB_ERR_FAILED;
        r.class1 = SfbClassifierChooseClass(outputs, 3, cl->percent1);
        r.percent1 = cl->percent1;
    }
    if (cl->net2) {
        if (SfbNetRun(cl->net2, cl->patch16, 2, outputs) != SFB_OK)
            return SFB_ERR_FAILED;
        r.class2 = SfbClassifierChooseClass(outputs, 2, cl->percent2);
        r.percent2 = cl->percent2;
    }
    // Runs after both networks, since one history entry holds the results of both.
    if ((cl->options & 1) && face->faceId != 0)
        historyStep(cl, face);
    *out = &r;
    return SFB_OK;
}

const SfbClassifierOps kClassifierOps = { classifierRelease, classifierClassify, classifierReset };

const SfbClassifierInfo kInfo = { 32, 0x01000000u, { 1, 0 }, __DATE__, "1.0.0.0" };

const SfbClassifierInfo* moduleInfo(const SfbClassifierModule*) { return &kInfo; }

SfbResult moduleCreate(const SfbClassifierModule* module, SfbAllocator* allocator, const SfbClassifierConfig* config,
    SfbClassifier** out)
{
    // These failures leave *out untouched, because out itself may be null; later ones leave it
    // null.
    if (!module || !config || !out || config->size < 12 || config->networks == 0)
        return SFB_ERR_INVALID_ARGUMENT;
    *out = nullptr;
    // Values 4 to 7 all have bit 2 set, so just 1, 2 and 3 get through.
    if (!allocator || config->networks > 7 || config->networks < 0 || (config->networks & 4))
        return SFB_ERR_UNSUPPORTED;
    auto* cl = static_cast<SfbClassifier*>(SfbAlloc(allocator, sizeof(SfbClassifier)));
    if (!cl)
        return SFB_ERR_OUT_OF_MEMORY;
    // Zeroed memory gives an empty history and null members, which lets a build that stops halfway
    // go through classifierRelease.
    std::memset(cl, 0, sizeof(*cl));
    cl->ops = &kClassifierOps;
    cl->allocator = allocator;
    cl->result.size = sizeof(SfbClassifierResult);
    cl->result.class1 = cl->result.class2 = cl->result.class3 = SFB_CLASS_NONE;
    cl->options = config->options;
    cl->patch8 = static_cast<uint8_t*>(SfbAlloc(allocator, kPatchPixels));
    // Allocated only if patch8 was, so testing patch16 covers both buffers.
    cl->patch16 = cl->patch8 ? static_cast<int16_t*>(SfbAlloc(allocator, kPatchPixels * sizeof(int16_t))) : nullptr;
    SfbResult r = cl->patch16 ? SFB_OK : SFB_ERR_OUT_OF_MEMORY;
    if (r == SFB_OK && (config->networks & 1))
        r = SfbNetBuild(&SfbClassifierNet1, allocator, &cl->net1);
    if (r == SFB_OK && (config->networks & 2))
        r = SfbNetBuild(&SfbClassifierNet2, allocator, &cl->net2);
    if (r != SFB_OK) {
        classifierRelease(cl);
        return r;
    }
    *out = cl;
    return SFB_OK;
}

SfbResult moduleUnsupported(const SfbClassifierModule*, void*, void*, void** out)
{
    if (out)
        *out = nullptr;
    return SFB_ERR_UNSUPPORTED;
}

const SfbClassifierModuleOps kModuleOps = { moduleInfo, moduleCreate, moduleUnsupported };
const SfbClassifierModule kModule = { &kModuleOps };

} // namespace

// The sizes assume 8-byte pointers and their padding: the face record is 44 bytes of integers, 4
// of padding, the pointer, the count and 4 more, 64 in all. A build with 4-byte pointers stops
// here.
static_assert(sizeof(SfbClassifierResult) == 48, "result record");
static_assert(sizeof(SfbClassifierInfo) == 32, "information record");
static_assert(sizeof(SfbClassifierFace) == 64, "face record");

// The class is chosen from the truncated percentages, not the outputs: 85, 85, 86 all become 33,
// and the tie goes to class 0.
int32_t SfbClassifierChooseClass(const int16_t* outputs, int32_t n, uint8_t* percentages)
{
    toPercentages(outputs, n, percentages);
    return classOf(percentages, n);
}

const SfbClassifierModule* SfbClassifierGetModule()
{
    return &kModule;
}

// Least-squares fit of rotation, uniform scale and shift. Both point sets are taken relative to
// their means; C and S over D are then the scale times cosine and sine. Eyes at (100, 100) and
// (154, 100) are 54 pixels apart against 27 in the eye template, so u = 2048 and v = 0; the shift
// becomes 80 and 83 pixels, and patch column 10 lands on 80 + 2 * 10 = 100.
SfbResult SfbFitSimilarity(int32_t n, const int32_t* tp, const int32_t* ip, int32_t transform[6])
{
    if (n < 2 || !tp || !ip || !transform)
        return SFB_ERR_INVALID_ARGUMENT;
    int64_t sums[4] = { 0, 0, 0, 0 };
    for (int32_t i = 0; i < n; ++i) {
        sums[0] += tp[2 * i];
        sums[1] += tp[2 * i + 1];
        sums[2] += ip[2 * i];
        sums[3] += ip[2 * i + 1];
    }
    const int32_t tx = int32_t(sums[0] / n), ty = int32_t(sums[1] / n);
    const int32_t px = int32_t(sums[2] / n), py = int32_t(sums[3] / n);
    // The least-squares sums and the translation in 64 bits at full
    // precision: rounding the template's offsets to whole pixels would bias
    // the scale (by 7% for the eye template, whose offsets are 13.5 pixels)
    // and dropping low bits of the scale would move the patch.
    int64_t C = 0, S = 0, D = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int64_t dx = tp[2 * i] - tx, dy = tp[2 * i + 1] - ty;
        const int64_t ex = ip[2 * i] - px, ey = ip[2 * i + 1] - py;
        C += dx * ex + dy * ey;
        S += dx * ey - dy * ex;
        D += dx * dx + dy * dy;
    }
    // All template points coincide, so no scale or angle can be derived: keep scale 1 and just
    // move the mean.
    if (D == 0) {
        const int32_t t[6] = { 1024, 0, px - tx, 0, 1024, py - ty };
        std::memcpy(transform, t, sizeof(t));
        return SFB_OK;
    }
    const int32_t u = int32_t(C * 1024 / D);
    const int32_t v = int32_t(S * 1024 / D);
    transform[0] = u;
    transform[1] = -v;
    // The matrix acts on patch coordinates from the origin, so the shift is the image mean minus
    // the transformed template mean.
    transform[2] = int32_t(px + ((int64_t(ty) * v - int64_t(tx) * u) >> 10));
    transform[3] = v;
    transform[4] = u;
    transform[5] = int32_t(py - ((int64_t(u) * ty + int64_t(tx) * v) >> 10));
    return SFB_OK;
}

SfbResult SfbWarpPatch(const GT_IMAGE* image, const int32_t t[6], uint8_t* patch)
{
    if (!image || !t || !patch || !image->width || !image->height || !image->planes[0].plane
        || !image->planes[0].stride || patch == image->planes[0].plane)
        return SFB_ERR_FAILED;
    const int64_t W = image->width, H = image->height;
    const int64_t a = t[0], b = t[1], x0 = t[2], c = t[3], d = t[4], y0 = t[5];
    // Length of each matrix row, that is, image pixels per patch pixel in 1/1024. The larger one
    // sets the filter radius, and the floor of 1024 keeps it at one pixel or more when a small
    // face is enlarged.
    int64_t o = roundedSqrt(a * a + b * b);
    const int64_t o2 = roundedSqrt(c * c + d * d);
    o = o2 > o ? o2 : o;
    o = o < 1024 ? 1024 : o;
    // T is the squared radius in 1/1024 square pixel and R the radius, both cut to whole units; G
    // maps a squared distance to a kernel index. At o = 2048 they are 4096, 2048 and 4096, so a
    // sample at the rim has index ((4096 >> 4) * 4096) >> 12 = 256.
    const int64_t T = ((o * o) >> 10) & ~int64_t(1023);
    const int64_t R = o & ~int64_t(1023);
    const int64_t G = (((int64_t(1) << 30) / o) / o) << 4;
    const uint8_t* plane = image->planes[0].plane;
    const int64_t stride = image->planes[0].stride;
    for (int32_t j = 0; j < kSfbPatchSize; ++j) {
        for (int32_t i = 0; i < kSfbPatchSize; ++i) {
            const int64_t x = x0 + a * i + b * j;
            const int64_t y = y0 + c * i + d * j;
            uint8_t& px = patch[j * kSfbPatchSize + i];
            if (x < 0 || y < 0 || x >= W * 1024 || y >= H * 1024) {
                px = 0;
                continue;
            }
            // First and last pixel within r of v, clamped to the image: v = 2560 (pixel 2.5) and r
            // = 1024 give pixels 2 to 3.
            auto first = [](int64_t v, int64_t r, int64_t size) {
                const int64_t s = v - r - 1;
                if (s <= -1025)
                    return int64_t(0);
                const int64_t f = (s >> 10) + 1;
                return f < size - 1 ? f : size - 1;
            };
            auto last = [](int64_t v, int64_t r, int64_t size) {
                if (v + r < 0)
                    return int64_t(0);
                const int64_t l = (v + r) >> 10;
                return l < size - 1 ? l : size - 1;
            };
            const int64_t q0 = first(y, R, H), q1 = last(y, R, H);
            const int64_t p0 = first(x, R, W), p1 = last(x, R, W);
            int64_t sum = 0, total = 0;
            for (int64_t q = q0; q <= q1; ++q) {
                const uint8_t* row = plane + q * stride;
                // Squared distances in 64 bits: large patch scales would
                // wrap 32-bit ones.
                const int64_t dy = q * 1024 - y;
                const int64_t dy2 = (dy * dy) >> 10;
                for (int64_t p = p0; p <= p1; ++p) {
                    const int64_t dx = p * 1024 - x;
                    const int64_t d2 = ((dx * dx) >> 10) + dy2;
                    if (d2 > T)
                        continue;
                    int64_t k = ((d2 >> 4) * G) >> 12;
                    k = k > 257 ? 257 : k;
                    const int64_t weight = SfbWarpKernel[k];
                    sum += (weight * row[p]) >> 2;
                    total += weight;
                }
            }
            // No sample may fall inside the circle, as diagonally beyond the last pixel of a
            // corner; this also guards the division.
            if ((total >> 2) == 0) {
                px = 0;
                continue;
            }
            const int64_t v = sum / (total >> 2);
            // Truncating the total can lift the quotient past 255: a single sample of value 255
            // and weight 523 gives 33341 / 130 = 256.
            px = uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v));
        }
    }
    return SFB_OK;
}
