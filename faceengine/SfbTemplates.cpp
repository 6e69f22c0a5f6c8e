/*
 * Unpacks built-in grey masks from LZW streams and builds eye template records from them: a mask,
 * numbered control points and a triangle mesh. Each loader goes through beginLoad, which clears
 * the record, has SfbDecodeTemplate unpack the mask and allocates zeroed points. The loader then
 * writes the eye contour, samples lid points from it, places border points and copies the constant
 * number and triangle lists. The order matters: lid sampling reads the contour, and the border is
 * computed from the mask's size. A record's buffers come from the core's allocator and go back
 * through SfbImageFree.
 */
#include "SfbTemplates.h"

#include <cstring>

#include "SfbCore.h"
#include "SfbCurves.h"

namespace {

// Codes 0 to 255 stand for single bytes. The clear and end codes are commands and never name a
// string, so the first learnt string gets 258.
constexpr uint32_t kClear = 256;
constexpr uint32_t kEnd = 257;
constexpr uint32_t kFirstFree = 258;
// Ceiling of 1 GiB for decoded bytes, so sizes and the doubled capacity fit the allocator's 32-bit
// size.
constexpr uint32_t kMaxPayload = 1u << 30;

// Each string is a link to a shorter one: prefix is the code for all but its last byte, last is
// that byte. first and length save a walk down the chain to learn the opening byte and the size.
// At 8 bytes per code the table takes 512 KiB.
struct Dictionary {
    uint16_t prefix[65536];
    uint8_t last[65536];
    uint8_t first[65536];
    uint32_t length[65536];
};

// Growing output buffer. Whoever declares it frees bytes, also after a failed decode.
struct Payload {
    uint8_t* bytes = nullptr;
    uint32_t size = 0;
    uint32_t capacity = 0;
};

// Doubles the capacity from 4096 until need fits: 5000 bytes asked of an empty payload give 8192.
// On failure the old buffer and its contents stay in the payload, so the caller still has to free
// it.
bool reserve(SfbAllocator* a, Payload* p, uint64_t need)
{
    if (need <= p->capacity)
        return true;
    if (need > kMaxPayload)
        return false;
    uint64_t capacity = p->capacity ? p->capacity : 4096;
    while (capacity < need)
        capacity *= 2;
    if (capacity > kMaxPayload)
        capacity = kMaxPayload;
    auto* bytes = static_cast<uint8_t*>(SfbAlloc(a, uint32_t(capacity)));
    if (!bytes)
        return false;
    if (p->size)
        std::memcpy(bytes, p->bytes, p->size);
    if (p->bytes)
        SfbFree(a, p->bytes);
    p->bytes = bytes;
    p->capacity = uint32_t(capacity);
    return true;
}

// LZW, most significant bit first. The stream ends at the end code or
// fails; it never reads past codes[n - 1] nor writes past the payload.
bool decodeStream(SfbAllocator* a, const uint8_t* codes, uint32_t n, Payload* out)
{
    auto* d = static_cast<Dictionary*>(SfbAlloc(a, sizeof(Dictionary)));
    if (!d)
        return false;
    // The one-byte strings are set once and survive a clear code, which only moves next back.
    for (uint32_t i = 0; i < 256; ++i) {
        d->prefix[i] = 0;
        d->last[i] = d->first[i] = uint8_t(i);
        d->length[i] = 1;
    }
    // next is the entry that the coming code will open, and limit is 2^width, the entry count at
    // which codes get one bit longer.
    uint32_t width = 9, limit = 512, next = kFirstFree, pos = 0;
    uint64_t bits = 0;
    uint32_t held = 0;
    bool ok = false;
    for (;;) {
        while (held < width) {
            if (pos < n) {
                bits = (bits << 8) | codes[pos++];
                held += 8;
            } else {
                // The input ran out inside a code, so its low bits are filled with zeros. pos has
                // reached n, so the loop ends after this code whatever it is.
                bits <<= width - held;
                held = width;
            }
        }
        const uint32_t code = uint32_t(bits >> (held - width)) & ((1u << width) - 1);
        held -= width;
        // At most 7 bits are left over here, so the 64-bit buffer cannot overflow.
        bits &= (uint64_t(1) << held) - 1;
        if (code == kEnd) {
            ok = true;
            break;
        }
        if (code == kClear) {
            // Older strings stay in memory but are out of reach, because the code >= next test
            // rejects them until they are written again.
            width = 9;
            limit = 512;
            next = kFirstFree;
        } else {
            // With next at 65536 the table is full, and only a clear or end code is accepted.
            if (code >= next || next > 65535)
                break;
            // Opens entry next as this string plus one byte not known yet: the first byte of the
            // string that follows. The following code fills it in as last[next - 1], before its
            // own output, so it may name that very entry. Code 65 ('A') opens 258; if 258 comes
            // next, last[258] becomes 'A' and the output is "AA".
            d->prefix[next] = uint16_t(code);
            d->first[next] = d->first[code];
            d->length[next] = d->length[code] + 1;
            // Right after a clear, next - 1 is 257 and no entry waits for its last byte.
            if (next - 1 >= kFirstFree)
                d->last[next - 1] = d->first[code];
            const uint32_t length = d->length[code];
            if (!reserve(a, out, uint64_t(out->size) + length))
                break;
            uint32_t c = code;
            // The chain yields the bytes from last to first, so the string is written from its end
            // backwards.
            for (uint32_t i = length; i-- > 0;) {
                out->bytes[out->size + i] = d->last[c];
                c = d->prefix[c];
            }
            out->size += length;
            // Once entry 511 is open, the next code is read with 10 bits. Growth stops at 16 bits,
            // which address the whole table.
            if (++next == limit && width < 16) {
                ++width;
                limit *= 2;
            }
        }
        // All input is used and no end code was seen, so ok stays false.
        if (pos >= n)
            break;
    }
    SfbFree(a, d);
    return ok;
}

// memcpy allows an unaligned pointer; the bytes are taken in the machine's own order.
int32_t readInt(const uint8_t* p)
{
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// All five fields must be set; a partly filled record counts as empty.
bool holdsImage(const GT_IMAGE* image)
{
    return image->width && image->height && image->format && image->planes[0].plane && image->planes[0].stride;
}

// The image gets its own packed copy with stride equal to width, so the payload can be freed
// afterwards. On failure the record stays all zero.
SfbResult fillImage(SfbAllocator* a, GT_IMAGE* out, uint32_t width, uint32_t height, const uint8_t* pixels)
{
    std::memset(out, 0, sizeof(*out));
    if (!width || !height)
        return SFB_ERR_INVALID_ARGUMENT;
    auto* plane = static_cast<uint8_t*>(SfbAlloc(a, width * height));
    if (!plane)
        return SFB_ERR_OUT_OF_MEMORY;
    std::memcpy(plane, pixels, size_t(width) * height);
    out->format = GT_GREY8;
    out->width = width;
    out->height = height;
    out->planes[0] = { int32_t(width), plane };
    return SFB_OK;
}

// Swaps pixels from both ends towards the middle; the middle column of an odd width stays put. A
// mask left empty by a failed decode is skipped, which matters because beginLoad calls this before
// it looks at the result.
void mirrorRows(GT_IMAGE* mask)
{
    if (mask->format != GT_GREY8 || !mask->planes[0].plane || !mask->width)
        return;
    for (uint32_t y = 0; y < mask->height; ++y) {
        uint8_t* row = mask->planes[0].plane + size_t(y) * mask->planes[0].stride;
        for (uint32_t l = 0, r = mask->width - 1; l < r; ++l, --r) {
            const uint8_t t = row[l];
            row[l] = row[r];
            row[r] = t;
        }
    }
}

void setPoint(SfbTemplate* t, int n, int32_t x, int32_t y) { t->points[n] = { x, y }; }

// Points a to d control the curve and the samples go to slots from firstOut on. The contour must
// be set before, or the controls would still be (0, 0).
void sampleLid(SfbCore* core, SfbTemplate* t, int a, int b, int c, int d, int firstOut, int count)
{
    const SfbPoint control[4] = { t->points[a], t->points[b], t->points[c], t->points[d] };
    SfbSampleCurve(core, control, t->points + firstOut, count);
}

// Copied rather than pointed at, because SfbImageFree hands the array back to the allocator.
void setPointNumbers(SfbAllocator* a, SfbTemplate* t, const uint8_t* numbers, uint8_t count)
{
    t->pointNumbers = static_cast<uint8_t*>(SfbAlloc(a, count));
    t->pointNumberCount = t->pointNumbers ? count : 0;
    if (t->pointNumbers)
        std::memcpy(t->pointNumbers, numbers, count);
}

// Owned by the record like the point numbers. 25 triangles take 300 bytes.
void setTriangles(SfbAllocator* a, SfbTemplate* t, const int32_t (*triangles)[3], uint8_t count)
{
    t->triangles = static_cast<int32_t*>(SfbAlloc(a, uint32_t(count) * 3 * sizeof(int32_t)));
    t->triangleCount = t->triangles ? count : 0;
    if (t->triangles)
        std::memcpy(t->triangles, triangles, size_t(count) * 3 * sizeof(int32_t));
}

// Clears the record, decodes the mask (mirrored when asked) and allocates
// the zeroed point buffer. Returns the decoder's result; points stays null
// when the buffer was refused.
SfbResult beginLoad(SfbCore* core, SfbTemplate* t, const SfbTemplateEntry* set, uint32_t index, bool mirrored,
    uint32_t count = 12)
{
    // Without the clearing, holdsImage could be true for the mask and the decoder would leave it
    // alone.
    std::memset(t, 0, sizeof(*t));
    const SfbResult r = SfbDecodeTemplate(core, count, set, index, nullptr, &t->mask);
    if (mirrored)
        mirrorRows(&t->mask);
    if (r != SFB_OK)
        return r;
    const uint32_t bytes = kSfbTemplatePointSlots * sizeof(SfbPoint);
    t->points = static_cast<SfbPoint*>(SfbAlloc(core->allocator, bytes));
    if (t->points)
        std::memset(t->points, 0, bytes);
    return SFB_OK;
}

// Set A's frame: eleven border points from first on; the side point is at
// x = 0 or, mirrored, x = W.
void setABorder(SfbTemplate* t, int first, bool mirrored)
{
    // For a 150 x 102 mask W is 149 and H is 101. The inner points fall at x = 37, 75 (74.5 rounds
    // up) and 112, and the side point at y = 51.
    const int32_t W = int32_t(t->mask.width) - 1, H = int32_t(t->mask.height) - 1;
    const int32_t h = int32_t(t->mask.height);
    const int32_t q1 = SfbRoundQ16(16384 * W), q2 = SfbRoundQ16(32768 * W), q3 = SfbRoundQ16(49152 * W);
    setPoint(t, first + 0, 0, 0);
    setPoint(t, first + 1, q1, 0);
    setPoint(t, first + 2, q2, 0);
    setPoint(t, first + 3, q3, 0);
    setPoint(t, first + 4, W, 0);
    setPoint(t, first + 5, mirrored ? W : 0, h / 2);
    setPoint(t, first + 6, 0, H);
    setPoint(t, first + 7, q1, H);
    setPoint(t, first + 8, q2, H);
    setPoint(t, first + 9, q3, H);
    setPoint(t, first + 10, W, H);
}

// Eight points along the top, one at the side, eight along the bottom. 9362 is 65536 / 7 rounded,
// so the inner points sit at sevenths of the width: for 415 pixels, W is 414 and they run from x =
// 59 to 355.
void setBBorder(SfbTemplate* t, int first, bool mirrored)
{
    if (!t || !t->points)
        return;
    const int32_t W = int32_t(t->mask.width) - 1, H = int32_t(t->mask.height) - 1;
    const int32_t h = int32_t(t->mask.height);
    setPoint(t, first, 0, 0);
    for (int i = 0; i < 6; ++i) {
        const int32_t s = SfbRoundQ16(W * 9362 * (i + 1));
        setPoint(t, first + 1 + i, s, 0);
        setPoint(t, first + 10 + i, s, H);
    }
    setPoint(t, first + 7, W, 0);
    setPoint(t, first + 8, mirrored ? W : 0, h / 2);
    setPoint(t, first + 9, 0, H);
    setPoint(t, first + 16, W, H);
}

// Vertices are positions in kNumbersA, not landmark numbers: { 0, 5, 6 } joins points 106, 111 and
// 15. The last triangle closes the side that has no middle point, joining border corners 110 and
// 116 to eye corner 12. A change to the order of kNumbersA needs a matching change here.
const int32_t kMeshA[25][3] = { { 0, 5, 6 }, { 0, 6, 1 }, { 1, 6, 7 }, { 1, 7, 2 }, { 2, 7, 8 }, { 2, 8, 3 },
    { 3, 8, 9 }, { 3, 9, 4 }, { 4, 9, 10 }, { 6, 7, 11 }, { 7, 11, 8 }, { 8, 11, 12 }, { 8, 12, 9 },
    { 9, 12, 13 }, { 9, 10, 13 }, { 5, 6, 14 }, { 6, 14, 15 }, { 6, 11, 15 }, { 11, 15, 16 }, { 11, 12, 16 },
    { 12, 16, 17 }, { 12, 13, 17 }, { 13, 17, 10 }, { 10, 17, 18 }, { 4, 10, 18 } };
// The side point 161 is now at x = W, so { 4, 5, 10 } ties it to 160 and 21, while { 0, 6, 14 }
// closes the left side.
const int32_t kMeshAMirrored[25][3] = { { 0, 6, 7 }, { 0, 7, 1 }, { 1, 7, 8 }, { 1, 8, 2 }, { 2, 8, 9 },
    { 2, 9, 3 }, { 3, 9, 10 }, { 3, 10, 4 }, { 4, 5, 10 }, { 0, 6, 14 }, { 6, 7, 11 }, { 7, 11, 8 },
    { 8, 11, 12 }, { 8, 12, 9 }, { 9, 12, 13 }, { 9, 10, 13 }, { 6, 14, 15 }, { 6, 15, 11 }, { 11, 15, 12 },
    { 12, 15, 16 }, { 12, 16, 13 }, { 13, 16, 17 }, { 13, 10, 17 }, { 10, 17, 18 }, { 10, 5, 18 } };
// Positions in kNumbersB. No triangle joins positions 7, 16 and 30, as set A's { 4, 10, 18 } does:
// loadSetB puts eye corner 12 at x = 414, on the right edge of a 415-pixel mask, so no gap is left
// there.
const int32_t kMeshB[42][3] = { { 0, 8, 9 }, { 0, 9, 1 }, { 1, 9, 10 }, { 1, 10, 2 }, { 2, 10, 11 }, { 2, 11, 3 },
    { 3, 11, 12 }, { 3, 12, 4 }, { 4, 12, 13 }, { 4, 13, 5 }, { 5, 13, 14 }, { 5, 14, 6 }, { 6, 14, 15 },
    { 6, 15, 7 }, { 7, 15, 16 }, { 9, 10, 17 }, { 10, 17, 11 }, { 11, 17, 18 }, { 11, 18, 12 }, { 12, 18, 19 },
    { 12, 19, 13 }, { 13, 19, 20 }, { 13, 20, 14 }, { 14, 20, 21 }, { 14, 21, 15 }, { 15, 21, 22 },
    { 15, 16, 22 }, { 8, 9, 23 }, { 9, 23, 24 }, { 9, 17, 24 }, { 17, 24, 25 }, { 17, 18, 25 }, { 18, 25, 26 },
    { 18, 19, 26 }, { 19, 26, 27 }, { 19, 20, 27 }, { 20, 27, 28 }, { 20, 21, 28 }, { 21, 28, 29 },
    { 21, 22, 29 }, { 22, 29, 16 }, { 16, 29, 30 } };
// Eye corner 18 lies at x = 0 here, so it is the left edge that needs no closing triangle.
const int32_t kMeshBMirrored[42][3] = { { 0, 9, 10 }, { 0, 10, 1 }, { 1, 10, 11 }, { 1, 11, 2 }, { 2, 11, 12 },
    { 2, 12, 3 }, { 3, 12, 13 }, { 3, 13, 4 }, { 4, 13, 14 }, { 4, 14, 5 }, { 5, 14, 15 }, { 5, 15, 6 },
    { 6, 15, 16 }, { 6, 16, 7 }, { 7, 8, 16 }, { 9, 10, 17 }, { 10, 17, 11 }, { 11, 17, 18 }, { 11, 18, 12 },
    { 12, 18, 19 }, { 12, 19, 13 }, { 13, 19, 20 }, { 13, 20, 14 }, { 14, 20, 21 }, { 14, 21, 15 },
    { 15, 21, 22 }, { 15, 16, 22 }, { 9, 23, 24 }, { 9, 24, 17 }, { 17, 24, 18 }, { 18, 24, 25 },
    { 18, 25, 19 }, { 19, 25, 26 }, { 19, 26, 20 }, { 20, 26, 27 }, { 20, 27, 21 }, { 21, 27, 28 },
    { 21, 28, 22 }, { 22, 28, 29 }, { 22, 16, 29 }, { 16, 29, 30 }, { 16, 8, 30 } };

// Order: top border, side point, left eye corner, upper lid samples, right eye corner, lower lid
// samples, bottom border.
const uint8_t kNumbersA[19] = { 106, 107, 108, 109, 110, 111, 15, 100, 101, 102, 12, 103, 104, 105, 112, 113,
    114, 115, 116 };
const uint8_t kNumbersAMirrored[19] = { 156, 157, 158, 159, 160, 161, 18, 150, 151, 152, 21, 153, 154, 155, 162,
    163, 164, 165, 166 };
// Same order as kNumbersA, with six samples per lid and eight border points each at top and
// bottom.
const uint8_t kNumbersB[31] = { 112, 113, 114, 115, 116, 117, 118, 119, 120, 15, 100, 101, 102, 103, 104, 105,
    12, 106, 107, 108, 109, 110, 111, 121, 122, 123, 124, 125, 126, 127, 128 };
const uint8_t kNumbersBMirrored[31] = { 162, 163, 164, 165, 166, 167, 168, 169, 170, 18, 150, 151, 152, 153,
    154, 155, 21, 156, 157, 158, 159, 160, 161, 171, 172, 173, 174, 175, 176, 177, 178 };

// Eye contour points six in a row from first.
void setEye(SfbTemplate* t, int first, const int32_t (*xy)[2])
{
    for (int i = 0; i < 6; ++i)
        setPoint(t, first + i, xy[i][0], xy[i][1]);
}

} // namespace

// The payload is four int32 values (width, height and a flag for each image), then the pixels of
// the images present. The outputs receive copies, so the payload is freed on every path once
// decoding has begun.
SfbResult SfbDecodeTemplate(SfbCore* core, uint32_t count, const SfbTemplateEntry* set, uint32_t index,
    GT_IMAGE* first, GT_IMAGE* second)
{
    if (index >= count)
        return SFB_ERR_INVALID_ARGUMENT;
    if (!core || !core->allocator || !set || !set[index])
        return SFB_ERR_INVALID_ARGUMENT;
    SfbAllocator* a = core->allocator;
    const uint8_t* blob = set[index];
    const int32_t n = readInt(blob + 4);
    Payload p;
    // A payload under 16 bytes cannot hold its header. A failed decode may still have allocated
    // bytes, hence the free.
    if (n < 0 || !decodeStream(a, blob + 8, uint32_t(n), &p) || p.size < 16) {
        if (p.bytes)
            SfbFree(a, p.bytes);
        return SFB_ERR_OUT_OF_MEMORY;
    }
    const uint32_t width = uint32_t(readInt(p.bytes)), height = uint32_t(readInt(p.bytes + 4));
    const bool hasFirst = readInt(p.bytes + 8) != 0, hasSecond = readInt(p.bytes + 12) != 0;
    const uint64_t image = uint64_t(width) * height;
    // One 150 x 102 image needs 16 + 15300 = 15316 bytes; a longer payload is accepted.
    if (16 + image * (uint64_t(hasFirst) + hasSecond) > p.size) {
        SfbFree(a, p.bytes);
        return SFB_ERR_OUT_OF_MEMORY;
    }
    const uint8_t* pixels = p.bytes + 16;
    SfbResult result = SFB_NOTHING_TO_DO;
    if (first && !holdsImage(first)) {
        std::memset(first, 0, sizeof(*first));
        if (hasFirst)
            result = fillImage(a, first, width, height, pixels);
    }
    if (second && !holdsImage(second)) {
        std::memset(second, 0, sizeof(*second));
        if (hasSecond) {
            // With no first image, the second one's pixels start right after the header.
            const SfbResult r = fillImage(a, second, width, height, pixels + (hasFirst ? image : 0));
            // An error from the first image is kept over the second one's status.
            if (result == SFB_OK || result == SFB_NOTHING_TO_DO)
                result = r;
        }
    }
    SfbFree(a, p.bytes);
    return result;
}

// Point 12 is the right eye corner and 15 the left, with 16 and 17 above and 14 and 13 below. Both
// lids are sampled from 15 to 12, left to right, as kNumbersA expects. An index of 12 or more is
// not clamped and gives -4.
SfbResult SfbLoadTemplateA(SfbCore* core, SfbTemplate* t, uint32_t index)
{
    const SfbResult r = beginLoad(core, t, SfbEyeTemplateSetA, index, false);
    if (r != SFB_OK || !t->points)
        return r;
    static const int32_t eye[6][2] = { { 131, 68 }, { 104, 76 }, { 77, 80 }, { 52, 67 }, { 71, 51 }, { 108, 49 } };
    setEye(t, 12, eye);
    sampleLid(core, t, 15, 16, 17, 12, 100, 3);
    sampleLid(core, t, 15, 14, 13, 12, 103, 3);
    setABorder(t, 106, false);
    setPointNumbers(core->allocator, t, kNumbersA, 19);
    setTriangles(core->allocator, t, kMeshA, 25);
    return SFB_OK;
}

// Point 18 is the counterpart of 12, and 21 of 15. Starting the lids at 18 keeps their samples
// running left to right. Only the mask is flipped by code; the contour has its own table.
SfbResult SfbLoadTemplateAMirrored(SfbCore* core, SfbTemplate* t, uint32_t index)
{
    const SfbResult r = beginLoad(core, t, SfbEyeTemplateSetA, index, true);
    if (r != SFB_OK || !t->points)
        return r;
    static const int32_t eye[6][2] = { { 19, 68 }, { 42, 49 }, { 79, 51 }, { 98, 67 }, { 73, 80 }, { 46, 76 } };
    setEye(t, 18, eye);
    sampleLid(core, t, 18, 19, 20, 21, 150, 3);
    sampleLid(core, t, 18, 23, 22, 21, 153, 3);
    setABorder(t, 156, true);
    setPointNumbers(core->allocator, t, kNumbersAMirrored, 19);
    setTriangles(core->allocator, t, kMeshAMirrored, 25);
    return SFB_OK;
}

void SfbTemplateBInitPoints(SfbTemplate* t) { setBBorder(t, 112, false); }
void SfbTemplateBMirroredInitPoints(SfbTemplate* t) { setBBorder(t, 162, true); }

// Overwrites the triangle pointer without freeing it, so the record must not hold a mesh yet.
void SfbTemplateBMesh(SfbAllocator* allocator, SfbTemplate* t)
{
    if (allocator && t)
        setTriangles(allocator, t, kMeshB, 42);
}

void SfbTemplateBMirroredMesh(SfbAllocator* allocator, SfbTemplate* t)
{
    if (allocator && t)
        setTriangles(allocator, t, kMeshBMirrored, 42);
}

namespace {

// A set-B shaped template (415 x 310, 31 frame points, 42 triangles) from
// entry index of a set of count entries.
SfbResult loadSetB(SfbCore* core, SfbTemplate* t, const SfbTemplateEntry* set, uint32_t count, uint32_t index,
    bool mirrored)
{
    const SfbResult r = beginLoad(core, t, set, index, mirrored, count);
    if (r != SFB_OK || !t->points)
        return r;
    if (!mirrored) {
        static const int32_t eye[6][2] = { { 414, 215 }, { 289, 215 }, { 165, 213 }, { 71, 192 }, { 161, 149 },
            { 300, 151 } };
        setEye(t, 12, eye);
        sampleLid(core, t, 15, 16, 17, 12, 100, 6);
        sampleLid(core, t, 15, 14, 13, 12, 106, 6);
        SfbTemplateBInitPoints(t);
        setPointNumbers(core->allocator, t, kNumbersB, 31);
        SfbTemplateBMesh(core->allocator, t);
    } else {
        static const int32_t eye[6][2] = { { 0, 215 }, { 115, 151 }, { 253, 149 }, { 343, 192 }, { 249, 213 },
            { 125, 215 } };
        setEye(t, 18, eye);
        sampleLid(core, t, 18, 19, 20, 21, 150, 6);
        sampleLid(core, t, 18, 23, 22, 21, 156, 6);
        SfbTemplateBMirroredInitPoints(t);
        setPointNumbers(core->allocator, t, kNumbersBMirrored, 31);
        SfbTemplateBMirroredMesh(core->allocator, t);
    }
    return SFB_OK;
}

} // namespace

SfbResult SfbLoadTemplateB(SfbCore* core, SfbTemplate* t, uint32_t index)
{
    return loadSetB(core, t, SfbEyeTemplateSetB, 12, index < 11 ? index : 11, false);
}

SfbResult SfbLoadTemplateBMirrored(SfbCore* core, SfbTemplate* t, uint32_t index)
{
    return loadSetB(core, t, SfbEyeTemplateSetB, 12, index < 11 ? index : 11, true);
}

// The result is a constant table and must not be freed, unlike the copy in a record.
const uint8_t* SfbTemplateBPointNumbers(bool mirrored)
{
    return mirrored ? kNumbersBMirrored : kNumbersB;
}

SfbResult SfbLoadEyelinerTemplate(SfbCore* core, SfbTemplate* t, uint32_t index)
{
    return loadSetB(core, t, SfbEyelinerTemplateSet, 6, index, false);
}

SfbResult SfbLoadEyelinerTemplateMirrored(SfbCore* core, SfbTemplate* t, uint32_t index)
{
    return loadSetB(core, t, SfbEyelinerTemplateSet, 6, index, true);
}

// Each part is tested by itself, so a partly loaded record can be released too. Cleared image
// records and pointers make a second call do nothing.
void SfbImageFree(SfbCore* core, SfbTemplate* t)
{
    if (!core || !t)
        return;
    SfbAllocator* a = core->allocator;
    if (holdsImage(&t->image))
        SfbImageFree(a, &t->image);
    if (holdsImage(&t->mask))
        SfbImageFree(a, &t->mask);
    if (t->points)
        SfbFree(a, t->points);
    if (t->pointNumbers)
        SfbFree(a, t->pointNumbers);
    if (t->triangles)
        SfbFree(a, t->triangles);
    t->points = nullptr;
    t->pointNumbers = nullptr;
    t->triangles = nullptr;
}

void SfbTemplateRelease(SfbCore* core, SfbTemplate* t) { SfbImageFree(core, t); }
