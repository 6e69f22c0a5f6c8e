#include "SfbSavedState.h"

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "SfbCore.h"
#include "SfbEngine.h"
#include "SfbFaceAnalysis.h"
#include "SfbFaceRecords.h"

namespace {

static_assert(sizeof(SfbFaceAnalysis) <= kSfbSavedAnalysisBytes, "analysis record outgrew its saved form");
static_assert(offsetof(SfbFaceAnalysis, mouth) + offsetof(SfbMouthContours, curveA) == 8, "saved layout");
static_assert(offsetof(SfbFaceAnalysis, mouth) + offsetof(SfbMouthContours, curveB) == 16, "saved layout");
static_assert(offsetof(SfbFaceAnalysis, mouth) + offsetof(SfbMouthContours, curveC) == 24, "saved layout");
static_assert(offsetof(SfbFaceAnalysis, mouth) + offsetof(SfbMouthContours, patchWidth) == 40, "saved layout");
static_assert(offsetof(SfbFaceAnalysis, mouth) + offsetof(SfbMouthContours, found) == 48, "saved layout");

constexpr uint32_t kLandmarkSavedBytes = kSfbLandmarkBytes - 4; // all but the fitted flag
static_assert(kLandmarkSavedBytes + kSfbPointBytes == kSfbSavedBufferBytes, "saved buffer size");
constexpr uint32_t kDigestBytes = 16;

// ---- MD5 ----

constexpr uint32_t kShift[64] = { 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 5, 9, 14, 20, 5, 9,
    14, 20, 5, 9, 14, 20, 5, 9, 14, 20, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 6, 10, 15, 21,
    6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21 };

constexpr uint32_t kSine[64] = { 0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a,
    0xa8304613, 0xfd469501, 0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e,
    0x49b40821, 0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a, 0xfffa3942,
    0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70, 0x289b7ec6, 0xeaa127fa,
    0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665, 0xf4292244, 0x432aff97, 0xab9423a7,
    0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1, 0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1,
    0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391 };

inline uint32_t rotl(uint32_t v, uint32_t s) { return (v << s) | (v >> (32 - s)); }

void md5Block(const uint8_t* p, uint32_t state[4])
{
    uint32_t m[16];
    for (int i = 0; i < 16; ++i)
        m[i] = uint32_t(p[4 * i]) | uint32_t(p[4 * i + 1]) << 8 | uint32_t(p[4 * i + 2]) << 16
            | uint32_t(p[4 * i + 3]) << 24;
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            g = (5 * i + 1) & 15;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) & 15;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) & 15;
        }
        const uint32_t t = d;
        d = c;
        c = b;
        b = b + rotl(a + f + kSine[i] + m[g], kShift[i]);
        a = t;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

// ---- little-endian fields ----

inline int32_t get32(const uint8_t* p)
{
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline uint64_t get64(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}
inline void put32(uint8_t* p, int32_t v) { std::memcpy(p, &v, 4); }
inline void put64(uint8_t* p, uint64_t v) { std::memcpy(p, &v, 8); }

bool hasBuffers(const SFB_FACE& f) { return f.points && f.landmarks; }

void writeFace(uint8_t* p, const SFB_FACE& f)
{
    const int32_t head[13] = { f.id, f.x, f.y, f.width, f.height, f.roll, f.detectorValue1, f.eye1X, f.eye1Y, f.eye2X,
        f.eye2Y, f.mouthX, f.mouthY };
    for (int i = 0; i < 13; ++i)
        put32(p + 4 * i, head[i]);
    // Pointer slots tell only whether the buffers follow.
    const uint64_t mark = hasBuffers(f) ? 1 : 0;
    put64(p + 56, mark);
    put32(p + 64, int32_t(f.pointCount));
    put32(p + 68, int32_t(f.featureMask));
    put32(p + 72, f.detectorValue2);
    put32(p + 76, f.detectorValue3);
    put64(p + 80, mark);
}

void readFace(const uint8_t* p, SFB_FACE* f)
{
    int32_t* head[13] = { &f->id, &f->x, &f->y, &f->width, &f->height, &f->roll, &f->detectorValue1, &f->eye1X,
        &f->eye1Y, &f->eye2X, &f->eye2Y, &f->mouthX, &f->mouthY };
    for (int i = 0; i < 13; ++i)
        *head[i] = get32(p + 4 * i);
    f->points = nullptr;
    f->pointCount = uint32_t(get32(p + 64));
    f->featureMask = uint32_t(get32(p + 68));
    f->detectorValue2 = get32(p + 72);
    f->detectorValue3 = get32(p + 76);
    f->landmarks = nullptr;
}

bool savedWithBuffers(const uint8_t* p) { return get64(p + 56) != 0 && get64(p + 80) != 0; }

// n of an analysis record that owns arrays, else 0; -1 for a negative n.
int64_t arrayLength(const SfbFaceAnalysis& a)
{
    if (a.mouth.found == 0)
        return 0;
    return a.mouth.patchWidth < 0 ? -1 : a.mouth.patchWidth;
}

int32_t scaled(int32_t v, double ratio)
{
    const double s = std::trunc(double(v) * ratio + 0.5);
    if (s >= double(INT32_MAX))
        return INT32_MAX;
    if (s <= double(INT32_MIN))
        return INT32_MIN;
    return int32_t(s);
}

void scaleFace(SFB_FACE* f, double ratio)
{
    int32_t* values[10] = { &f->x, &f->y, &f->width, &f->height, &f->eye1X, &f->eye1Y, &f->eye2X, &f->eye2Y,
        &f->mouthX, &f->mouthY };
    for (int32_t* v : values)
        *v = scaled(*v, ratio);
    const uint32_t n = 2 * f->pointCount; // pointCount checked against the 250 slots on loading
    for (int32_t* buffer : { f->points, f->landmarks }) {
        if (!buffer)
            continue;
        for (uint32_t i = 0; i < n; ++i)
            buffer[i] = scaled(buffer[i], ratio);
    }
}

void freeAnalyses(SfbAllocator* allocator, SfbFaceAnalysis* records, int count)
{
    if (!records)
        return;
    for (int i = 0; i < count; ++i) {
        SfbFree(allocator, records[i].mouth.curveA);
        SfbFree(allocator, records[i].mouth.curveB);
        SfbFree(allocator, records[i].mouth.curveC);
    }
    SfbFree(allocator, records);
}

void freeFaceList(SfbAllocator* allocator, SFB_FACE* list, int count)
{
    for (int i = 0; i < count; ++i) {
        SfbFree(allocator, list[i].points);
        SfbFree(allocator, list[i].landmarks);
    }
    SfbFree(allocator, list);
}

SfbResult loadFaces(SfbAllocator* allocator, const uint8_t* part, int32_t n, SFB_FACE** outFaces, int* outCount)
{
    const uint64_t bytes = uint64_t(n) * sizeof(SFB_FACE);
    auto* list = bytes <= UINT32_MAX ? static_cast<SFB_FACE*>(SfbAlloc(allocator, uint32_t(bytes))) : nullptr;
    if (!list)
        return SFB_ERR_OUT_OF_MEMORY;
    for (int32_t i = 0; i < n; ++i)
        readFace(part + 8 + uint64_t(kSfbSavedFaceBytes) * i, &list[i]);
    const uint8_t* buffers = part + 8 + uint64_t(kSfbSavedFaceBytes) * n;
    for (int32_t i = 0; i < n; ++i) {
        if (!savedWithBuffers(part + 8 + uint64_t(kSfbSavedFaceBytes) * i))
            continue;
        auto* landmarks = static_cast<int32_t*>(SfbAlloc(allocator, kSfbLandmarkBytes));
        list[i].landmarks = landmarks;
        auto* points = landmarks ? static_cast<int32_t*>(SfbAlloc(allocator, kSfbPointBytes)) : nullptr;
        list[i].points = points;
        if (!points) {
            freeFaceList(allocator, list, n);
            return SFB_ERR_OUT_OF_MEMORY;
        }
        std::memcpy(landmarks, buffers, kLandmarkSavedBytes);
        landmarks[kSfbFittedSlot] = list[i].pointCount > 0 ? 1 : 0;
        std::memcpy(points, buffers + kLandmarkSavedBytes, kSfbPointBytes);
        buffers += kSfbSavedBufferBytes;
    }
    *outFaces = list;
    *outCount = n;
    return SFB_OK;
}

SfbResult loadAnalyses(SfbCore* core, const uint8_t* part, int32_t m)
{
    SfbAllocator* allocator = core->allocator;
    const uint64_t bytes = uint64_t(m) * sizeof(SfbFaceAnalysis);
    auto* records
        = bytes <= UINT32_MAX ? static_cast<SfbFaceAnalysis*>(SfbAlloc(allocator, uint32_t(bytes))) : nullptr;
    if (!records)
        return SFB_ERR_OUT_OF_MEMORY;
    for (int32_t i = 0; i < m; ++i) {
        std::memcpy(&records[i], part + 8 + uint64_t(kSfbSavedAnalysisBytes) * i, sizeof(SfbFaceAnalysis));
        records[i].mouth.curveA = records[i].mouth.curveB = records[i].mouth.curveC = nullptr;
    }
    const uint8_t* arrays = part + 8 + uint64_t(kSfbSavedAnalysisBytes) * m;
    for (int32_t i = 0; i < m; ++i) {
        if (records[i].mouth.found == 0)
            continue;
        const uint32_t size = uint32_t(arrayLength(records[i])) * 4;
        int32_t** curves[3] = { &records[i].mouth.curveA, &records[i].mouth.curveB, &records[i].mouth.curveC };
        for (int32_t** curve : curves) {
            *curve = static_cast<int32_t*>(SfbAlloc(allocator, size));
            if (!*curve && size != 0) {
                freeAnalyses(allocator, records, m);
                return SFB_ERR_OUT_OF_MEMORY;
            }
            if (size != 0)
                std::memcpy(*curve, arrays, size);
            arrays += size;
        }
    }
    freeAnalyses(allocator, core->faceAnalyses, core->faceAnalysisCount);
    core->faceAnalyses = records;
    core->faceAnalysisCount = m;
    return SFB_OK;
}

// Checks the inner sizes of a block whose digest matched.
bool consistent(const uint8_t* b, uint32_t size)
{
    const uint64_t end = uint64_t(size) - kDigestBytes;
    if (uint32_t(get32(b)) != size)
        return false;
    uint64_t at = kSfbSavedHeaderBytes;
    if (at + 8 > end)
        return false;
    const int32_t d = get32(b + at);
    const int32_t n = get32(b + at + 4);
    if (d < 8 || n < 0 || at + uint64_t(d) > end)
        return false;
    const uint64_t records = 8 + uint64_t(kSfbSavedFaceBytes) * uint64_t(n);
    if (records > uint64_t(d))
        return false;
    uint64_t k = 0;
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t* face = b + at + 8 + uint64_t(kSfbSavedFaceBytes) * i;
        if (uint32_t(get32(face + 64)) > uint32_t(kSfbPointSlots))
            return false;
        k += savedWithBuffers(face) ? 1 : 0;
    }
    if (records + uint64_t(kSfbSavedBufferBytes) * k != uint64_t(d))
        return false;

    at += uint64_t(d);
    if (at + 8 > end)
        return false;
    const int32_t f = get32(b + at);
    const int32_t m = get32(b + at + 4);
    if (f < 8 || m < 0 || at + uint64_t(f) != end)
        return false;
    const uint64_t analyses = 8 + uint64_t(kSfbSavedAnalysisBytes) * uint64_t(m);
    if (analyses > uint64_t(f))
        return false;
    uint64_t s = 0;
    for (int32_t i = 0; i < m; ++i) {
        SfbFaceAnalysis a;
        std::memcpy(&a, b + at + 8 + uint64_t(kSfbSavedAnalysisBytes) * i, sizeof(a));
        const int64_t len = arrayLength(a);
        if (len < 0)
            return false;
        s += uint64_t(len);
    }
    return analyses + 12 * s == uint64_t(f);
}

} // namespace

void SfbMd5Init(SfbMd5Context* context)
{
    context->state[0] = 0x67452301;
    context->state[1] = 0xefcdab89;
    context->state[2] = 0x98badcfe;
    context->state[3] = 0x10325476;
    context->byteCount = 0;
}

void SfbMd5Transform(const void* data, uint64_t length, SfbMd5Context* context)
{
    const auto* p = static_cast<const uint8_t*>(data);
    for (uint64_t i = 0; i + 64 <= length; i += 64)
        md5Block(p + i, context->state);
    context->byteCount += length;
}

uint8_t* SfbMd5Digest(const void* data, uint64_t length, uint8_t* out)
{
    SfbMd5Context context;
    SfbMd5Init(&context);
    const uint64_t whole = length & ~uint64_t(63);
    SfbMd5Transform(data, whole, &context);
    uint8_t tail[128] = {};
    const uint64_t rest = length - whole;
    if (rest)
        std::memcpy(tail, static_cast<const uint8_t*>(data) + whole, rest);
    tail[rest] = 0x80;
    const uint64_t tailLength = rest < 56 ? 64 : 128;
    const uint64_t bits = length * 8;
    for (int i = 0; i < 8; ++i)
        tail[tailLength - 8 + i] = uint8_t(bits >> (8 * i));
    for (uint64_t i = 0; i < tailLength; i += 64)
        md5Block(tail + i, context.state);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out[4 * i + j] = uint8_t(context.state[i] >> (8 * j));
    return out;
}

SfbResult SfbEngineSaveState(
    SfbEngine* engine, int referenceSize, const SFB_FACE* faces, int count, void* block, uint32_t* blockSize)
{
    if (!engine)
        return SFB_OK;
    if (!blockSize)
        return SFB_ERR_INVALID_ARGUMENT;
    const int n = faces && count > 0 ? count : 0;
    uint64_t k = 0;
    for (int i = 0; i < n; ++i)
        k += hasBuffers(faces[i]) ? 1 : 0;
    const SfbCore* core = engine->core;
    const int m = core && core->faceAnalyses && core->faceAnalysisCount > 0 ? core->faceAnalysisCount : 0;
    uint64_t s = 0;
    for (int i = 0; i < m; ++i) {
        const int64_t len = arrayLength(core->faceAnalyses[i]);
        s += len > 0 ? uint64_t(len) : 0;
    }
    const uint64_t d = 8 + uint64_t(kSfbSavedFaceBytes) * uint64_t(n) + uint64_t(kSfbSavedBufferBytes) * k;
    const uint64_t f = 8 + uint64_t(kSfbSavedAnalysisBytes) * uint64_t(m) + 12 * s;
    const uint64_t needed = kSfbSavedHeaderBytes + d + f + kDigestBytes;
    if (needed > uint64_t(INT32_MAX)) {
        *blockSize = 0;
        return SFB_ERR_INVALID_ARGUMENT;
    }
    if (!block || *blockSize != uint32_t(needed)) {
        *blockSize = uint32_t(needed);
        return SFB_OK;
    }

    auto* b = static_cast<uint8_t*>(block);
    std::memset(b, 0, size_t(needed));
    put32(b, int32_t(needed));
    put32(b + 4, int32_t(engine->usage));
    put32(b + 8, int32_t(core ? core->usage : 0));
    put32(b + 12, referenceSize);

    uint8_t* p = b + kSfbSavedHeaderBytes;
    put32(p, int32_t(d));
    put32(p + 4, n);
    for (int i = 0; i < n; ++i)
        writeFace(p + 8 + size_t(kSfbSavedFaceBytes) * i, faces[i]);
    uint8_t* buffers = p + 8 + size_t(kSfbSavedFaceBytes) * n;
    for (int i = 0; i < n; ++i) {
        if (!hasBuffers(faces[i]))
            continue;
        std::memcpy(buffers, faces[i].landmarks, kLandmarkSavedBytes);
        std::memcpy(buffers + kLandmarkSavedBytes, faces[i].points, kSfbPointBytes);
        buffers += kSfbSavedBufferBytes;
    }

    p += d;
    put32(p, int32_t(f));
    put32(p + 4, m);
    for (int i = 0; i < m; ++i) {
        uint8_t* record = p + 8 + size_t(kSfbSavedAnalysisBytes) * i;
        std::memcpy(record, &core->faceAnalyses[i], sizeof(SfbFaceAnalysis));
        put64(record + 8, 0);
        put64(record + 16, 0);
        put64(record + 24, 0);
    }
    uint8_t* arrays = p + 8 + size_t(kSfbSavedAnalysisBytes) * m;
    for (int i = 0; i < m; ++i) {
        const SfbFaceAnalysis& a = core->faceAnalyses[i];
        const int64_t len = arrayLength(a);
        if (len <= 0)
            continue;
        for (const int32_t* curve : { a.mouth.curveA, a.mouth.curveB, a.mouth.curveC }) {
            if (curve)
                std::memcpy(arrays, curve, size_t(len) * 4);
            arrays += size_t(len) * 4;
        }
    }
    SfbMd5Digest(b, needed - kDigestBytes, b + needed - kDigestBytes);
    return SFB_OK;
}

SfbResult SfbEngineLoadState(
    SfbEngine* engine, const void* block, uint32_t blockSize, int referenceSize, SFB_FACE** faces, int* count)
{
    if (!engine)
        return SFB_OK;
    if (!block || blockSize < 21)
        return SFB_ERR_BAD_STATE;
    const auto* b = static_cast<const uint8_t*>(block);
    auto* digest = static_cast<uint8_t*>(SfbAlloc(engine->allocator, kDigestBytes));
    if (!digest)
        return SFB_ERR_BAD_STATE;
    SfbMd5Digest(b, blockSize - kDigestBytes, digest);
    const bool same = std::memcmp(digest, b + blockSize - kDigestBytes, kDigestBytes) == 0;
    SfbFree(engine->allocator, digest);
    if (!same || !consistent(b, blockSize))
        return SFB_ERR_BAD_STATE;

    engine->usage |= uint32_t(get32(b + 4));
    SfbCore* core = engine->core;
    if (core)
        core->usage |= uint32_t(get32(b + 8));
    const int32_t savedReference = get32(b + 12);

    const uint8_t* facePart = b + kSfbSavedHeaderBytes;
    const int32_t n = get32(facePart + 4);
    SfbResult faceResult = SFB_OK;
    SFB_FACE* list = nullptr;
    int listCount = 0;
    if (n >= 1) {
        faceResult = loadFaces(engine->allocator, facePart, n, &list, &listCount);
        if (faceResult == SFB_OK && faces && count) {
            *faces = list;
            *count = listCount;
        } else if (faceResult == SFB_OK) {
            // Nowhere to hand the list: nothing may stay allocated.
            freeFaceList(engine->allocator, list, listCount);
            list = nullptr;
        }
    }

    const uint8_t* analysisPart = facePart + uint32_t(get32(facePart));
    const int32_t m = get32(analysisPart + 4);
    SfbResult analysisResult = SFB_OK;
    if (m >= 1 && core)
        analysisResult = loadAnalyses(core, analysisPart, m);

    if (faceResult != SFB_OK || analysisResult != SFB_OK)
        return SFB_ERR_OUT_OF_MEMORY;
    if (list && referenceSize > 0 && savedReference > 0 && referenceSize != savedReference) {
        const double ratio = double(referenceSize) / double(savedReference);
        for (int i = 0; i < listCount; ++i)
            scaleFace(&list[i], ratio);
    }
    return SFB_OK;
}
