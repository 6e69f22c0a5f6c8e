/*
 * Checks rounding tables, angle functions, box tests, crop copies, quad mapping and rotated patch
 * extraction against results worked out separately in the tests. The image tests fill a source so
 * that a byte's value follows from its plane and position, run the operation, then compute from
 * the coordinates which value must arrive, so a wrong offset, stride or plane shows up as a wrong
 * byte. The fill and the expectation helper must agree on how pixels share chroma, so a format
 * added to the patch list has to be handled by both. Allocating calls go through a counting
 * allocator whose live count must be back at zero after frees and after failed calls.
 */
#include "SfbCurves.h"
#include "SfbEngine.h"
#include "SfbRegionGeometry.h"
#include "SfbRotatedPatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "CountingAllocator.h"
#include "GuardedImage.h"

namespace {

const uint32_t kPatchFormats[] = { 0x20000001u, 0x20000002u, 0x10200001u, 0x20200001u, 0x30100001u, 0x30100002u,
    0x30200001u, 0x40000001u };

// Sample values that name their plane and position.
uint8_t code(int plane, int x, int y) { return uint8_t(plane * 80 + x * 7 + y * 13); }

// Fills every plane of img with code(plane, sample x, sample y); packed
// pairs hold Y at their pixel's x and chroma at the pair's first x.
void fillCoded(GuardedImage& img)
{
    const uint32_t f = img.image.format;
    const int w = int(img.image.width), h = int(img.image.height);
    if (f == 0x20000001u || f == 0x20000002u) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; x += 2) {
                uint8_t* p = img.row(0, y) + 2 * x;
                // Both chroma values use the pair's even x. For the pair at x = 2, y = 1 the
                // samples are y0 = 14 + 13 = 27, y1 = 34, u = 80 + 27 = 107 and v = 160 + 27 =
                // 187. The two packed formats differ only in the byte order these are stored in.
                const uint8_t y0 = code(0, x, y), y1 = code(0, x + 1, y), u = code(1, x, y), v = code(2, x, y);
                if (f == 0x20000001u) {
                    p[0] = y0, p[1] = u, p[2] = y1, p[3] = v;
                } else {
                    p[0] = u, p[1] = y0, p[2] = v, p[3] = y1;
                }
            }
        }
        return;
    }
    // Here x counts bytes within a plane, which equals the sample column for planes that hold one
    // component each. Larger sums wrap modulo 256, in the fill and in the expectation alike.
    for (int p = 0; p < 3; ++p) {
        const GuardedImage::Plane& pl = img.planes[p];
        for (size_t y = 0; y < pl.rows; ++y) {
            for (size_t x = 0; x < pl.rowBytes; ++x)
                img.at(p, x, y) = code(p, int(x), int(y));
        }
    }
    // The byte-wise fill above is wrong for a plane that mixes two components, so this pass must
    // come after it and overwrite plane 1. In format 0x30100001, bytes 6 and 7 of row 2 belong to
    // column 3 and become code(1, 3, 2) = 127 and code(2, 3, 2) = 207; format 0x30100002 stores
    // the two swapped.
    if (f == 0x30100001u || f == 0x30100002u) { // interleaved pairs: code of the pair's column
        for (size_t y = 0; y < img.planes[1].rows; ++y) {
            for (size_t x = 0; x < img.planes[1].rowBytes; x += 2) {
                const bool cbFirst = f == 0x30100001u;
                img.at(1, x, y) = code(cbFirst ? 1 : 2, int(x / 2), int(y));
                img.at(1, x + 1, y) = code(cbFirst ? 2 : 1, int(x / 2), int(y));
            }
        }
    }
}

// What component c of pixel (x, y) is in a coded image of format f.
uint8_t expectedSample(uint32_t f, int c, int x, int y)
{
    // Component 0 has full resolution in each format used here, so the pixel position needs no
    // reduction.
    if (c == 0)
        return code(0, x, y);
    switch (f) {
    case 0x20000001u: case 0x20000002u:
        // Packed chroma is coded with the pixel column of its pair, not with a chroma column:
        // pixels 4 and 5 both expect x = 4. Halving x here would disagree with fillCoded.
        return code(c, x & ~1, y);
    case 0x10200001u:
        return code(c, x, y);
    case 0x20200001u:
        // A separate half-width plane is coded by its own columns, so pixels 4 and 5 both expect
        // column 2, while rows stay at full resolution.
        return code(c, x / 2, y);
    case 0x30100001u: case 0x30100002u: case 0x30200001u:
        // Chroma is halved both ways, so the four pixels of a 2 by 2 block share one value. The
        // interleaved formats fit this rule too because fillCoded codes a pair by x / 2.
        return code(c, x / 2, y / 2);
    default:
        return 0;
    }
}

} // namespace

TEST(SfbTables, NegativeFiveDegreeEntriesHoldTheRoundedValuePlusOne)
{
    // Degrees at which the 16-bit cosine entry is one above the nearest integer. Not every angle
    // with a negative cosine is listed: 120 is, so its entry is -32768 + 1 = -32767, but 240 is
    // not and keeps -32768. The list therefore cannot be replaced by a test on the sign.
    const std::set<int> cosPlusOne = { 95, 105, 110, 115, 120, 125, 130, 135, 145, 150, 155, 160, 165, 175, 185, 195,
        200, 205, 210, 215, 225, 230, 235, 245, 250, 255, 265 };
    const std::set<int> sinPlusOne = { 185, 195, 200, 205, 215, 220, 225, 235, 240, 245, 250, 255, 265, 275, 285, 290,
        295, 300, 305, 315, 320, 325, 335, 340, 345, 355 };
    // Index k stands for 5 * k degrees, and both 0 and 360 have an entry, which makes 73. The
    // percent tables take plain rounding with no plus one: at k = 24 the cosine entry is -50.
    for (int k = 0; k <= 72; ++k) {
        const double r = 5 * k * M_PI / 180;
        const int32_t c = int32_t(std::lround(65536 * std::cos(r))) + (cosPlusOne.count(5 * k) ? 1 : 0);
        const int32_t s = int32_t(std::lround(65536 * std::sin(r))) + (sinPlusOne.count(5 * k) ? 1 : 0);
        EXPECT_EQ(SfbCos16[k], c) << 5 * k;
        EXPECT_EQ(SfbSin16[k], s) << 5 * k;
        EXPECT_EQ(SfbCosPercent[k], int32_t(std::lround(100 * std::cos(r)))) << 5 * k;
        EXPECT_EQ(SfbSinPercent[k], int32_t(std::lround(100 * std::sin(r)))) << 5 * k;
    }
}

TEST(SfbTables, RoundQ10AndQ16)
{
    // Halves round away from zero on both sides: 1536 / 1024 = 1.5 gives 2 and -1.5 gives -2. A
    // plain add-half-and-shift would turn -1.5 into -1. The value 1535 lies just below the half
    // and gives 1.
    EXPECT_EQ(SfbRoundQ10(1536), 2);
    EXPECT_EQ(SfbRoundQ10(-1536), -2);
    EXPECT_EQ(SfbRoundQ10(1535), 1);
    EXPECT_EQ(SfbRoundQ16(3 << 15), 2);
    EXPECT_EQ(SfbRoundQ16(-(3 << 15)), -2);
    // Just under half in magnitude, so the result is 0 and not -1.
    EXPECT_EQ(SfbRoundQ16(-32767), 0);
}

// Both angle functions against atan2 on a sweep of directions and
// distances, far enough for squared offsets beyond 32 bits.
TEST(SfbAngles, SweepStaysWithinOneDegreeOfAtan2)
{
    for (int distance : { 10, 300, 3000 }) {
        for (double deg = -180; deg <= 180; deg += 0.37) {
            // The offsets are rounded to whole pixels first, and the true angle is later taken
            // from these rounded offsets instead of from deg. Otherwise the rounding at distance
            // 10 would use up much of the one degree tolerance.
            const int dx = int(std::lround(distance * std::cos(deg * M_PI / 180)));
            const int dy = int(std::lround(distance * std::sin(deg * M_PI / 180)));
            if (dx == 0 && dy == 0)
                continue;
            const double truth = std::atan2(double(dy), double(dx)) * 180 / M_PI;
            // Measures the gap around the circle, since the same direction can be reported as 180
            // or -180. For those two d is 360 and 360 - d is 0, so they count as equal.
            auto off = [&](int32_t a) {
                double d = std::fabs(a - truth);
                return std::min(d, 360 - d);
            };
            int32_t pa = 999;
            SfbPointAngle({ 5000, 5000 }, { 5000 + dx, 5000 + dy }, &pa);
            EXPECT_LE(off(pa), 1.0) << distance << " " << deg << " got " << pa;
            // Both boxes have the same size, so their centres differ by exactly (dx, dy) and the
            // result can be held to the same truth as the point version.
            const SfbBox a = { 6000, 6000, 2, 2 }, b = { 6000 + dx, 6000 + dy, 2, 2 };
            int32_t ba = 999, bd = -1;
            SfbBoxAngle(&a, &b, 77, &ba, &bd);
            EXPECT_LE(off(ba), 1.0) << distance << " " << deg << " got " << ba;
            EXPECT_NEAR(bd, std::hypot(dx, dy), 1.0);
        }
    }
    // The axis and diagonal directions must come out exactly, without the tolerance of the sweep.
    // Straight left has to be 180 and not -180, which the sweep would accept. Positive dy gives
    // positive angles.
    struct Axis {
        int dx, dy, angle;
    } axes[] = { { 10, 0, 0 }, { 0, 10, 90 }, { -10, 0, 180 }, { 0, -10, -90 }, { 10, 10, 45 }, { -10, -10, -135 },
        { 3000, 0, 0 }, { 0, 3000, 90 }, { -3000, 0, 180 }, { 0, -3000, -90 } };
    for (const Axis& c : axes) {
        int32_t pa = 999;
        SfbPointAngle({ 0, 0 }, { c.dx, c.dy }, &pa);
        EXPECT_EQ(pa, c.angle) << c.dx << "," << c.dy;
        const SfbBox a = { 4000, 4000, 4, 4 }, b = { 4000 + c.dx, 4000 + c.dy, 4, 4 };
        int32_t ba = 999, bd = -1;
        SfbBoxAngle(&a, &b, 0, &ba, &bd);
        EXPECT_EQ(ba, c.angle) << c.dx << "," << c.dy;
    }
    // Two equal points have no direction and must give 0; starting from 5 shows that the function
    // really writes it.
    int32_t pa = 5;
    SfbPointAngle({ 3, 4 }, { 3, 4 }, &pa);
    EXPECT_EQ(pa, 0);
    // The third argument of SfbBoxAngle is the angle reported when none can be measured. That
    // covers coinciding centres and also a box of zero width, where the distance is 0 even though
    // the boxes lie 20 pixels apart.
    const SfbBox same = { 10, 10, 4, 4 }, narrow = { 30, 10, 0, 4 };
    int32_t ba = 0, bd = 9;
    SfbBoxAngle(&same, &same, 33, &ba, &bd);
    EXPECT_EQ(ba, 33);
    EXPECT_EQ(bd, 0);
    SfbBoxAngle(&same, &narrow, 34, &ba, &bd);
    EXPECT_EQ(ba, 34);
    EXPECT_EQ(bd, 0);
}

TEST(SfbRegionGeometry, RectsOverlapInImage)
{
    const SfbBox none = { 0, 0, 0, 0 };
    // The boxes are checked against an image of 100 by 80. A box may end exactly on the border, as
    // 90 + 10 = 100 does, but not beyond it. An eye with a zero side counts as absent, whereas a
    // negative side makes the call return 0.
    struct Case {
        SfbBox face, eye1, eye2;
        int expected;
    } cases[] = {
        { { 10, 10, 50, 50 }, none, none, 1 },
        { { 10, 10, 50, 50 }, { 0, 20, 0, 8 }, { 20, 20, 10, 0 }, 1 }, // zero-width eyes ignored
        { { 10, 10, 50, 50 }, { 20, 20, 10, 10 }, { 40, 20, 10, 10 }, 1 },
        { { 10, 10, 50, 50 }, { 60, 20, 10, 10 }, none, 1 }, // touches the right edge
        { { 10, 10, 50, 50 }, { 61, 20, 10, 10 }, none, 0 }, // one pixel off the face
        { { 10, 10, 50, 50 }, { 91, 20, 10, 10 }, none, 0 }, // ends one beyond the image
        { { 10, 10, 50, 50 }, { 90, 20, 10, 10 }, none, 0 }, // inside the image, far from the face
        { { 0, 0, 100, 80 }, { 90, 70, 10, 10 }, none, 1 },
        { { 0, 0, 0, 0 }, none, none, 1 }, // an empty face box passes
        { { -1, 10, 20, 20 }, none, none, 0 },
        { { 10, 10, 91, 20 }, none, none, 0 },
        { { 10, 80, 10, 1 }, none, none, 0 },
        { { 10, 10, -2, 20 }, none, none, 0 },
        { { 10, 10, 50, 50 }, { -1, 20, 10, 10 }, none, 0 },
        { { 10, 10, 50, 50 }, { 20, 20, -3, 10 }, none, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SfbRectsOverlapInImage(&c.face, &c.eye1, &c.eye2, 100, 80), c.expected)
            << c.face.x << "," << c.face.y << " " << c.eye1.x << "," << c.eye1.width;
    // A null eye pointer is not the same as an absent eye: the face is the one that passes in the
    // first case, yet the result is 0.
    EXPECT_EQ(SfbRectsOverlapInImage(&cases[0].face, nullptr, &none, 100, 80), 0);
}

TEST(SfbRegionGeometry, CropCopyEveryFormat)
{
    struct Case {
        uint32_t format;
        // Formats that share chroma between two columns round x and width down to even, so x 3
        // becomes 2 and width 7 becomes 6. Formats that also share it between rows do the same to
        // y and height, 5 to 4 and 9 to 8.
        SfbBox expected; // the box after making it even
    } cases[] = {
        { 0x10000001u, { 3, 5, 7, 9 } }, { 0x50000001u, { 3, 5, 7, 9 } }, { 0x20000001u, { 2, 5, 6, 9 } },
        { 0x20000002u, { 2, 5, 6, 9 } }, { 0x20000003u, { 2, 5, 6, 9 } }, { 0x10200001u, { 3, 5, 7, 9 } },
        { 0x20200001u, { 2, 5, 6, 9 } }, { 0x30100001u, { 2, 4, 6, 8 } }, { 0x30200001u, { 2, 4, 6, 8 } },
        { 0x40000001u, { 3, 5, 7, 9 } },
    };
    const SfbBox box = { 3, 5, 7, 9 };
    for (const Case& c : cases) {
        CountingAllocator alloc;
        GuardedImage src(c.format, 20, 16);
        // Every byte is coded by its byte position, without fillCoded's treatment of pairs,
        // because a crop only moves bytes and the checks below compare bytes.
        for (int p = 0; p < 3; ++p) {
            for (size_t y = 0; y < src.planes[p].rows; ++y) {
                for (size_t x = 0; x < src.planes[p].rowBytes; ++x)
                    src.at(p, x, y) = code(p, int(x), int(y));
            }
        }
        GT_IMAGE dst{};
        ASSERT_EQ(SfbImageCropCopy(alloc.get(), &box, &src.image, &dst), SFB_OK) << std::hex << c.format;
        EXPECT_EQ(dst.width, uint32_t(c.expected.width));
        EXPECT_EQ(dst.height, uint32_t(c.expected.height));
        EXPECT_EQ(dst.format, c.format);
        const int bpp = int(SfbFormatBytesPerPixel(c.format));
        for (int y = 0; y < c.expected.height; ++y) {
            // Columns are counted in bytes here, so the box's x and width are both multiplied by
            // the bytes per pixel.
            for (int x = 0; x < c.expected.width * bpp; ++x)
                ASSERT_EQ(dst.planes[0].plane[y * dst.planes[0].stride + x],
                    code(0, c.expected.x * bpp + x, c.expected.y + y))
                    << std::hex << c.format << std::dec << " " << x << "," << y;
        }
        for (int p = 1; p < 3; ++p) {
            if (!dst.planes[p].plane)
                continue;
            // The interleaved format 0x30100001 is left out on purpose: two chroma bytes serve two
            // pixels, so its row has as many bytes as the box is wide. With the expected box it
            // starts at byte 2 and runs for 6 bytes, over 8 / 2 = 4 rows.
            const bool halfX = c.format == 0x20200001u || c.format == 0x30200001u;
            const bool halfY = (c.format >> 28) == 3;
            const int x0 = halfX ? c.expected.x / 2 : c.expected.x, y0 = halfY ? c.expected.y / 2 : c.expected.y;
            const int rows = halfY ? c.expected.height / 2 : c.expected.height;
            const int bytes = halfX ? c.expected.width / 2 : c.expected.width;
            for (int y = 0; y < rows; ++y) {
                for (int x = 0; x < bytes; ++x)
                    ASSERT_EQ(dst.planes[p].plane[y * dst.planes[p].stride + x], code(p, x0 + x, y0 + y))
                        << std::hex << c.format << " plane " << p;
            }
        }
        SfbImageFree(alloc.get(), &dst);
        EXPECT_EQ(alloc.live, 0);
        EXPECT_EQ(alloc.damaged, 0);
        EXPECT_TRUE(src.intact());
    }

    CountingAllocator alloc;
    GuardedImage src(0x30200001u, 20, 16);
    // Two boxes overrun the 20 by 16 source by one pixel, 17 + 4 = 21 and 13 + 4 = 17. The last
    // one lies inside the image, but its size of 1 becomes 0 once it is made even, so it is
    // refused as empty.
    const SfbBox bad[] = { { -1, 0, 4, 4 }, { 0, -1, 4, 4 }, { 0, 0, 0, 4 }, { 0, 0, 4, 0 }, { 17, 0, 4, 4 },
        { 0, 13, 4, 4 }, { 1, 1, 1, 1 } };
    for (const SfbBox& b : bad) {
        GT_IMAGE dst{};
        EXPECT_EQ(SfbImageCropCopy(alloc.get(), &b, &src.image, &dst), SFB_ERR_INVALID_ARGUMENT) << b.x << "," << b.y;
        EXPECT_EQ(dst.planes[0].plane, nullptr);
    }
    GT_IMAGE dst{};
    EXPECT_EQ(SfbImageCropCopy(alloc.get(), nullptr, &src.image, &dst), SFB_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(SfbImageCropCopy(alloc.get(), &box, nullptr, &dst), SFB_ERR_INVALID_ARGUMENT);
    GT_IMAGE planeless = src.image;
    for (GT_PLANE& p : planeless.planes)
        p = { 0, nullptr };
    EXPECT_EQ(SfbImageCropCopy(alloc.get(), &box, &planeless, &dst), SFB_ERR_INVALID_ARGUMENT);
    GuardedImage other(0x30100002u, 20, 16);
    EXPECT_EQ(SfbImageCropCopy(alloc.get(), &box, &other.image, &dst), SFB_ERR_UNSUPPORTED);
    // The same box and format succeed in the loop above, so the refused allocation alone turns the
    // result into out of memory.
    alloc.refuseAt = 1;
    EXPECT_EQ(SfbImageCropCopy(alloc.get(), &box, &src.image, &dst), SFB_ERR_OUT_OF_MEMORY);
    EXPECT_EQ(alloc.live, 0);
}

TEST(SfbRegionGeometry, ScaleAndMapFaceQuad)
{
    SfbFaceQuad stored{};
    stored.extentX = 30;
    stored.extentY = -15;
    stored.referenceWidth = 100;
    stored.referenceHeight = 200;
    stored.centreX = 50;
    stored.centreY = 100;
    const int32_t corners[4][2] = { { 10, 20 }, { 90, 21 }, { 85, 180 }, { 15, 181 } };
    std::memcpy(stored.corners, corners, sizeof(corners));
    stored.valid = 1;
    stored.validExtra = 7;

    SfbFaceQuad half{};
    // The target's reference size and centre are inputs that must be set before the call; the rest
    // of the quad is filled from the stored one. Here the scale is 0.5 on both axes.
    half.referenceWidth = 50;
    half.referenceHeight = 100;
    half.centreX = 1000;
    half.centreY = 2000;
    SfbScaleQuad(&stored, &half);
    EXPECT_EQ(half.valid, 1);
    EXPECT_EQ(half.validExtra, 7);
    EXPECT_EQ(half.extentX, 15);
    EXPECT_EQ(half.extentY, -8) << "halves round away from zero";
    // Each corner's offset from the stored centre is scaled and rounded before the new centre is
    // added. For y = 21 this gives (21 - 100) * 0.5 = -39.5, rounded to -40, hence 1960; rounding
    // the sum 1960.5 instead would give 1961.
    const int32_t mapped[4][2] = { { 980, 1960 }, { 1020, 1960 }, { 1018, 2040 }, { 982, 2041 } };
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(half.corners[c][0], mapped[c][0]) << c;
        EXPECT_EQ(half.corners[c][1], mapped[c][1]) << c;
    }
    SfbFaceQuad zero{};
    SfbScaleQuad(&zero, &half);
    EXPECT_EQ(half.extentX, 0) << "a zero reference size scales by 0";

    SfbFaceAnalysis records[2]{};
    records[0].faceId = 3;
    records[1].faceId = 8;
    records[1].slimQuad = stored;
    SfbCore core{};
    core.faceAnalyses = records;
    core.faceAnalysisCount = 2;
    core.sourceWidth = 140;
    core.sourceHeight = 400;
    // The face box equals the quad's reference size in these cases, so the scale is 1. Corners
    // span x 10 to 90 and y 20 to 181, and both ends count, giving 81 by 162. Alignment moves the
    // start down and the last pixel up: with 8 pixels, 30 to 110 becomes 24 to 112, which is 89
    // wide.
    struct Case {
        int32_t id;
        SfbBox faceBox;
        int32_t alignX, alignY;
        SfbBox expected;
    } cases[] = {
        { 8, { 0, 0, 100, 200 }, 0, 0, { 10, 20, 81, 162 } },
        { 8, { 20, 30, 100, 200 }, 0, 0, { 30, 50, 81, 162 } },
        { 8, { 20, 30, 100, 200 }, 2048, 0, { 24, 50, 89, 162 } }, // x aligned to 8 pixels
        { 8, { 20, 30, 100, 200 }, 0, 1024, { 30, 48, 81, 165 } }, // y aligned to 4 pixels
        { 8, { 80, 300, 100, 200 }, 0, 0, { 90, 320, 50, 80 } }, // clipped to the source size
        { 8, { -40, 0, 100, 200 }, 0, 0, { 0, 20, 51, 162 } },
        { 3, { 0, 0, 100, 200 }, 0, 0, { 0, 0, 0, 0 } }, // quad not valid
        { 5, { 0, 0, 100, 200 }, 0, 0, { 0, 0, 0, 0 } }, // no record
    };
    for (const Case& c : cases) {
        SfbCoreFace face{};
        face.faceId = c.id;
        face.faceBox = c.faceBox;
        // Starts with non-zero values so that the cases without a usable quad prove that an empty
        // box is written.
        SfbBox out = { 9, 9, 9, 9 };
        SfbMapFaceQuad(&core, c.alignX, c.alignY, &face, &out);
        EXPECT_EQ(out.x, c.expected.x) << c.id << " " << c.faceBox.x << " " << c.alignX;
        EXPECT_EQ(out.y, c.expected.y) << c.id << " " << c.faceBox.y << " " << c.alignY;
        EXPECT_EQ(out.width, c.expected.width) << c.id << " " << c.faceBox.x << " " << c.alignX;
        EXPECT_EQ(out.height, c.expected.height) << c.id << " " << c.faceBox.y << " " << c.alignY;
    }
    SfbCore empty{};
    SfbCoreFace face{};
    face.faceId = 8;
    SfbBox out = { 1, 1, 1, 1 };
    SfbMapFaceQuad(&empty, 0, 0, &face, &out);
    EXPECT_EQ(out.width, 0);
}

TEST(SfbRotatedPatch, ReproducesTurnsAndFills)
{
    for (uint32_t f : kPatchFormats) {
        const int w = 24, h = 16;
        GuardedImage src(f, w, h);
        fillCoded(src);
        // Format 0x40000001 is read for component 0 only and goes through the planar entry point;
        // the other formats are tested for all three components.
        const int components = f == 0x40000001u ? 1 : 3;
        for (int c = 0; c < components; ++c) {
            CountingAllocator alloc;
            const auto extract = f == 0x40000001u ? SfbExtractRotatedPatchPlanar : SfbExtractRotatedPatch;
            uint8_t* patch = nullptr;
            // Angle 0 and angle 2 (which rounds to 0) copy the source.
            for (int angle : { 0, 2 }) {
                // With the patch as large as the image and centred on it, patch pixel (x, y) falls
                // on source pixel (x, y), so the loop below can compare them directly.
                ASSERT_EQ(extract(c, alloc.get(), &src.image, { w / 2, h / 2 }, { w, h }, angle, 1, &patch), SFB_OK)
                    << std::hex << f << " " << c;
                for (int y = 0; y < h; ++y) {
                    for (int x = 0; x < w; ++x)
                        ASSERT_EQ(patch[y * w + x], expectedSample(f, c, x, y))
                            << std::hex << f << std::dec << " component " << c << " at " << x << "," << y;
                }
                SfbFree(alloc.get(), patch);
            }
            // 90 degrees: patch (j, i) reads source (cx - (i - n/2), cy + (j - n/2)).
            const int n = 8, cx = 12, cy = 8;
            ASSERT_EQ(extract(c, alloc.get(), &src.image, { cx, cy }, { n, n }, 90, 1, &patch), SFB_OK);
            for (int i = 0; i < n; ++i) {
                for (int j = 0; j < n; ++j)
                    ASSERT_EQ(patch[i * n + j], expectedSample(f, c, cx - (i - n / 2), cy + (j - n / 2)))
                        << std::hex << f << std::dec << " " << j << "," << i;
            }
            SfbFree(alloc.get(), patch);
            // Angle 3 rounds to a turn of 355 degrees, the same as 5.
            uint8_t* three = nullptr;
            uint8_t* five = nullptr;
            ASSERT_EQ(extract(c, alloc.get(), &src.image, { 12, 8 }, { 12, 10 }, 3, 1, &three), SFB_OK);
            ASSERT_EQ(extract(c, alloc.get(), &src.image, { 12, 8 }, { 12, 10 }, 5, 1, &five), SFB_OK);
            ASSERT_EQ(extract(c, alloc.get(), &src.image, { 12, 8 }, { 12, 10 }, 0, 1, &patch), SFB_OK);
            // The patches hold 12 * 10 = 120 bytes. The second comparison, against the unturned
            // patch, rules out that angle 3 was rounded to 0.
            EXPECT_EQ(std::memcmp(three, five, 120), 0);
            EXPECT_NE(std::memcmp(three, patch, 120), 0);
            SfbFree(alloc.get(), three);
            SfbFree(alloc.get(), five);
            SfbFree(alloc.get(), patch);
            // A centre outside the image gives the fill value everywhere.
            ASSERT_EQ(extract(c, alloc.get(), &src.image, { 200, -50 }, { 6, 6 }, 40, 1, &patch), SFB_OK);
            // The fill value is 128 for component 0 as well, not just for chroma; only format
            // 0x40000001 fills with 0.
            for (int k = 0; k < 36; ++k)
                ASSERT_EQ(patch[k], f == 0x40000001u ? 0 : 128);
            SfbFree(alloc.get(), patch);
            // A decimating step reads every step-th source pixel.
            ASSERT_EQ(extract(c, alloc.get(), &src.image, { 6, 4 }, { 12, 8 }, 0, 2, &patch), SFB_OK);
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 12; ++x)
                    ASSERT_EQ(patch[y * 12 + x], expectedSample(f, c, 2 * x, 2 * y));
            }
            SfbFree(alloc.get(), patch);
            // Refusal leaves nothing behind and out unset.
            alloc.refuseAt = alloc.requests + 1;
            patch = reinterpret_cast<uint8_t*>(&alloc);
            EXPECT_EQ(extract(c, alloc.get(), &src.image, { 6, 4 }, { 12, 8 }, 0, 1, &patch), SFB_ERR_OUT_OF_MEMORY);
            EXPECT_EQ(alloc.live, 0);
            EXPECT_EQ(alloc.damaged, 0);
        }
        EXPECT_TRUE(src.intact());
    }
}

TEST(SfbRotatedPatch, ArgumentsAndFormats)
{
    CountingAllocator alloc;
    GuardedImage yuyv(0x20000001u, 8, 4), planar(0x30200001u, 8, 4), rgb(0x50000001u, 8, 4);
    uint8_t* patch = nullptr;
    struct Case {
        // The three entry points share this signature, which lets one table drive them all.
        SfbResult (*fn)(int, SfbAllocator*, const GT_IMAGE*, SfbPoint, SfbPoint, int32_t, int32_t, uint8_t**);
        int component;
        const GT_IMAGE* image;
        SfbPoint size;
        int32_t step;
        bool out;
        SfbResult expected;
    } cases[] = {
        { SfbExtractRotatedPatch, 3, &yuyv.image, { 4, 4 }, 1, true, SFB_ERR_UNSUPPORTED },
        { SfbExtractRotatedPatch, 0, &yuyv.image, { 4, 4 }, 1, false, SFB_ERR_INVALID_ARGUMENT },
        { SfbExtractRotatedPatch, 0, &rgb.image, { 4, 4 }, 1, true, SFB_ERR_UNSUPPORTED },
        { SfbExtractRotatedPatch, 0, &planar.image, { 0, 4 }, 1, true, SFB_ERR_INVALID_ARGUMENT },
        { SfbExtractRotatedPatch, 0, &planar.image, { 4, 4 }, 0, true, SFB_ERR_INVALID_ARGUMENT },
        { SfbExtractRotatedPatchPlanar, 1, &yuyv.image, { 4, 4 }, 1, true, SFB_ERR_UNSUPPORTED },
        { SfbExtractRotatedPatchPlanar, 0, &planar.image, { 4, 4 }, 1, false, SFB_ERR_INVALID_ARGUMENT },
        { SfbExtractRotatedPatchPacked, 1, &planar.image, { 4, 4 }, 1, true, SFB_ERR_INVALID_ARGUMENT },
        { SfbExtractRotatedPatchPacked, 0, &yuyv.image, { 4, 4 }, 1, true, SFB_ERR_INVALID_ARGUMENT },
        { SfbExtractRotatedPatchPacked, 2, &yuyv.image, { 4, 4 }, 1, false, SFB_ERR_INVALID_ARGUMENT },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.fn(c.component, alloc.get(), c.image, { 2, 2 }, c.size, 0, c.step, c.out ? &patch : nullptr),
            c.expected)
            << c.component << " " << std::hex << c.image->format;
    }
    EXPECT_EQ(alloc.live, 0);
}
