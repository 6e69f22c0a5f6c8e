// The shine and spot stages called directly on the astronaut photograph
// and on drawn images: what they return in each situation, whether the
// image changed, refused allocations, and one run of each through the
// core's Process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "AstronautTest.h"
#include "FacePhotos.h"
#include "GuardedImage.h"
#include "PhotoIO.h"
#include "SfbBlemish.h"
#include "SfbDeflash.h"
#include "SfbSkinBoxes.h"
#include "StageCore.h"
#include "TestPhotos.h"

namespace {

using sfbtest::OwnedImage;

// Every request's size, in order, over a counting allocator.
struct SizeLog {
    // Must stay the first member: self turns the address of base back into a SizeLog pointer,
    // which holds only while both start at the same address.
    SfbAllocator base;
    // Does the real allocating, and carries the refusal setting (refuseAt) and the counters (live,
    // damaged) that the tests read.
    CountingAllocator inner;
    // Entry i belongs to request number i + 1, the numbering refuseAt uses; a size found at index
    // 4 is refused again with refuseAt = 5.
    std::vector<uint32_t> sizes;

    SizeLog()
        : base{ &kOps }
    {
    }
    static SizeLog* self(SfbAllocator* a) { return reinterpret_cast<SizeLog*>(a); }
    // Does nothing, because the log is a local variable of the test and has to outlive the core so
    // that its counters can be read afterwards.
    static void release(SfbAllocator*) { }
    static void* alloc(SfbAllocator* a, uint32_t size)
    {
        // Logged before the inner allocator decides, so a refused request takes its place in the
        // list too and the positions stay in step with the inner count.
        self(a)->sizes.push_back(size);
        return CountingAllocator::alloc(self(a)->inner.get(), size);
    }
    static void free(SfbAllocator* a, void* block) { CountingAllocator::free(self(a)->inner.get(), block); }
    static constexpr SfbAllocatorOps kOps = { release, alloc, free };
};

// An image's samples, for telling whether a stage changed it.
std::vector<uint8_t> bytesOf(const GT_IMAGE& im)
{
    // Comparing two results is only meaningful for images of the same format, height and strides,
    // since the planes are joined without any header or separator.
    std::vector<uint8_t> out;
    const uint32_t f = im.format;
    // A format not named here contributes its first plane alone, which is the whole image for the
    // packed and grey ones.
    const int planes = (f == GT_YUV420_P2) ? 2 : (f == GT_YUV444_P3 || f == GT_YUV422_P3 || f == GT_YUV420_P3) ? 3 : 1;
    for (int p = 0; p < planes; ++p) {
        const GT_PLANE& pl = im.planes[p];
        // Planes after the first are read at half height when the format's top four bits are 3,
        // and at full height otherwise; reading too many rows would run past the end of the plane.
        const size_t rows = (p && (f >> 28) == 3) ? im.height / 2 : im.height;
        // Whole strides are copied, so a stage that wrote into the padding at the end of a row
        // would also count as having changed the image.
        out.insert(out.end(), pl.plane, pl.plane + size_t(pl.stride) * rows);
    }
    return out;
}

// Copying an OwnedImage copies its plane pointers as they are, still aimed at the source's
// buffers. They are set to the copy's own vectors here, or a stage run on the copy would write
// into the source. Null planes stay null. This needs plane p to start at the beginning of vector
// p, so it does not suit an image with two planes in one vector.
OwnedImage copyOf(const OwnedImage& o)
{
    OwnedImage c = o;
    for (int p = 0; p < 3; ++p)
        if (o.image.planes[p].plane)
            c.image.planes[p].plane = c.planes[p].data();
    return c;
}

// Scales position and size alike, to match a photograph enlarged k times: { 380, 380, 100, 100 }
// at k = 2 becomes { 760, 760, 200, 200 }.
SfbBox times(const SfbBox& b, int k)
{
    return { b.x * k, b.y * k, b.width * k, b.height * k };
}

// The photograph twice its size, cut to 1004 pixels: the deflash stage's
// eighth images (125 x 125) then differ in size from the skin mask
// (126 x 126), so their requests can be found by size.
OwnedImage eighthSizedFace(const vxmtest::Rgb8& photo)
{
    // The enlarged photograph is 1024 pixels wide. Only columns and rows at the right and bottom
    // are cut off, so face coordinates times 2 still fit the result. 1004 / 8 is 125.5, which
    // gives 125 rounded down and 126 rounded up: 15625 bytes against 15876.
    const vxmtest::Rgb8 big = sfbtest::enlarged(photo, 2);
    vxmtest::Rgb8 cut;
    cut.width = cut.height = 1004;
    cut.pixels.resize(size_t(3) * 1004 * 1004);
    // Source rows advance by the big image's width and target rows by 1004, while 3012 bytes are
    // copied from each.
    for (int y = 0; y < 1004; ++y)
        std::memcpy(&cut.pixels[size_t(3) * y * 1004], &big.pixels[size_t(3) * y * big.width], 3 * 1004);
    return sfbtest::toEngine(cut, GT_YUV420_P3);
}

class ShineSpotStage : public sfbtest::AstronautTest {
protected:
    // k has to equal the enlargement of the image given to prepare. The returned record lets a
    // test alter the validity, the eye boxes or the flags before it calls the stage.
    SfbFaceRegions& addMeasured(StageCore& run, int k = 1)
    {
        return run.add(times(measured.face, k), times(measured.eye1, k), times(measured.eye2, k), measured.roll);
    }
};

// Each case builds its image and records anew, then checks the return value and, separately,
// whether any byte changed. Strength 0 shows why both are needed: it returns SFB_OK with the image
// untouched. The two-face cases show that one face without skin makes the whole call return
// SFB_NOTHING_TO_DO, even beside the good measured face.
TEST_F(ShineSpotStage, DeflashSituations)
{
    // A square of luma 250 (never skin), or of luma 15 (at or below the
    // luma floor), with a face record of its own.
    const SfbBox white = { 380, 380, 100, 100 };
    struct Case {
        const char* name;
        uint32_t format;
        int faces; // 0 none, 1 measured, 2 measured + the white square, 3 + the dark square
        bool eyes; // both eye boxes
        // Copied into the measured record. It decides which error an unsupported format gives: -8
        // with a valid record, SFB_ERR_UNSUPPORTED with an invalid one.
        int valid;
        int32_t strength;
        SfbResult result;
        bool changes;
    } cases[] = {
        { "no records", GT_YUV420_P3, 0, true, 1, 255, SFB_NOTHING_TO_DO, false },
        { "no eye boxes", GT_YUV420_P3, 1, false, 1, 255, SFB_NOTHING_TO_DO, false },
        { "a second face too bright for skin", GT_YUV420_P3, 2, true, 1, 255, SFB_NOTHING_TO_DO, false },
        { "a second face too dark for skin", GT_YUV420_P3, 3, true, 1, 255, SFB_NOTHING_TO_DO, false },
        { "strength 0", GT_YUV420_P3, 1, true, 1, 0, SFB_OK, false },
        { "strength 255", GT_YUV420_P3, 1, true, 1, 255, SFB_OK, true },
        { "packed 4:2:2", GT_UYVY, 1, true, 1, 255, SFB_OK, true },
        { "grey", GT_GREY8, 1, true, 1, 255, SfbResult(-8), false },
        { "packed RGB", GT_PACKED24, 1, true, 1, 255, SfbResult(-8), false },
        { "grey, invalid records", GT_GREY8, 1, true, 0, 255, SFB_ERR_UNSUPPORTED, false },
        { "packed RGB, invalid records", GT_PACKED24, 1, true, 0, 255, SFB_ERR_UNSUPPORTED, false },
    };
    const vxmtest::Rgb8 big = sfbtest::enlarged(photo, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Grey and packed RGB are not requested from toEngine; a planar 4:2:0 image is made first
        // and then rebuilt and relabelled below.
        const bool yuv = c.format != GT_GREY8 && c.format != GT_PACKED24;
        OwnedImage image = sfbtest::toEngine(big, yuv ? c.format : GT_YUV420_P3);
        if (!yuv) {
            // Grey: the luma plane alone; packed RGB: three bytes per pixel.
            const size_t n = size_t(image.image.width) * image.image.height;
            if (c.format == GT_PACKED24) {
                image.planes[1].assign(3 * n, 0);
                for (size_t i = 0; i < n; ++i)
                    std::memcpy(&image.planes[1][3 * i], &big.pixels[3 * i], 3);
                // After the swap the RGB bytes belong to planes[0], so the plane pointer and the
                // stride of three bytes per pixel have to be set again on the next line.
                image.planes[0].swap(image.planes[1]);
                image.image.planes[0] = { int32_t(3 * image.image.width), image.planes[0].data() };
            }
            image.image.format = c.format;
            // Drops the chroma pointers left from the 4:2:0 image; for packed RGB the buffer
            // behind the second one has just been replaced.
            image.image.planes[1] = image.image.planes[2] = {};
        }
        // Paints the luma of rows and columns 760 to 959 of the 1024-pixel image. The snapshot is
        // taken after this, so the square itself does not count as a change made by the stage.
        if (c.faces >= 2)
            for (int y = white.y * 2; y < (white.y + white.height) * 2; ++y)
                std::memset(image.image.planes[0].plane + size_t(y) * image.image.planes[0].stride + white.x * 2,
                    c.faces == 2 ? 250 : 15, size_t(white.width) * 2);
        const std::vector<uint8_t> before = bytesOf(image.image);
        StageCore run(&allocator);
        ASSERT_EQ(run.prepare(&image.image), SFB_OK);
        run.core->deflashStrength = c.strength;
        if (c.faces >= 1) {
            SfbFaceRegions& r = addMeasured(run, 2);
            r.valid = c.valid;
            // Set beforehand so that the check after the call proves something: without eye boxes
            // the stage must clear the flag itself.
            r.shineFound = 1;
            if (!c.eyes)
                r.coreFace.eyeBox1 = r.coreFace.eyeBox2 = {};
        }
        // The square's record gets two non-empty eye boxes inside it, at x 780 and 880, so a lack
        // of eyes cannot be what causes the result; only the luma can.
        if (c.faces >= 2)
            run.add(times(white, 2), { white.x * 2 + 20, white.y * 2 + 40, 40, 30 },
                { white.x * 2 + 120, white.y * 2 + 40, 40, 30 });
        EXPECT_EQ(SfbDeflashStage(run.core), c.result);
        EXPECT_EQ(bytesOf(image.image) != before, c.changes);
        if (!c.eyes)
            EXPECT_EQ(run.regions[0].shineFound, 0);
        EXPECT_TRUE(run.slotsEmpty());
    }
}

// Runs the stage on fresh copies with one and then two identical records and compares the bytes. A
// second correction would act on skin already corrected and show up as a difference.
TEST_F(ShineSpotStage, DeflashCorrectsOverlappingFacesOnce)
{
    // The same face listed twice is merged into one correction.
    const OwnedImage source = sfbtest::toEngine(sfbtest::enlarged(photo, 2), GT_YUV420_P3);
    std::vector<uint8_t> results[2];
    for (int faces = 1; faces <= 2; ++faces) {
        OwnedImage image = copyOf(source);
        StageCore run(&allocator);
        ASSERT_EQ(run.prepare(&image.image), SFB_OK);
        run.core->deflashStrength = 255;
        for (int i = 0; i < faces; ++i)
            addMeasured(run, 2);
        ASSERT_EQ(SfbDeflashStage(run.core), SFB_OK);
        // Although the correction is shared, each record has to receive its own findings.
        for (const SfbFaceRegions& r : run.regions) {
            EXPECT_EQ(r.shineFound, 1);
            EXPECT_GT(r.skinMeanY, 0);
        }
        results[faces - 1] = bytesOf(image.image);
    }
    // Without this check, two runs that both did nothing would also pass the comparison that
    // follows.
    EXPECT_NE(results[0], bytesOf(source.image));
    EXPECT_EQ(results[0], results[1]);
}

// A first run without refusals records the requests; later runs repeat it with one request refused
// at a time. That works because the same image and face lead to the same requests up to the
// refused one.
TEST_F(ShineSpotStage, DeflashRefusalsLeaveNothingBehind)
{
    const OwnedImage source = eighthSizedFace(photo);
    const std::vector<uint8_t> original = bytesOf(source.image);

    struct Run {
        SfbResult result;
        bool changed;
        // How the luma of the eye and mouth boxes (in image pixels) changed.
        std::vector<uint8_t> eyesAndMouth;
    };
    // Creates the core through the given allocator, so the core's block and the stage's requests
    // are all counted there. The StageCore uses the fixture's allocator instead and only lends its
    // face records and slot check, which keeps its own requests out of the log.
    const auto runWith = [&](SfbAllocator* a) {
        OwnedImage image = copyOf(source);
        SfbCore* core = nullptr;
        EXPECT_EQ(SfbCoreCreate(a, &core), SFB_OK);
        EXPECT_EQ(SfbCorePrepareRun(core, &image.image, nullptr, nullptr), SFB_OK);
        core->deflashStrength = 255;
        StageCore shape(&allocator);
        shape.core = core;
        const SfbFaceRegions& face = addMeasured(shape, 2);
        // The stage runs inside this initialiser; the slot check and the image comparison below
        // therefore see its outcome.
        Run run { SfbDeflashStage(core), false, {} };
        EXPECT_TRUE(shape.slotsEmpty());
        run.changed = bytesOf(image.image) != original;
        SfbBox mouth {};
        SfbMouthBoxFromEyes(core, &face.coreFace.eyeBox1, &face.coreFace.eyeBox2, face.coreFace.rollAngle, &mouth);
        const GT_PLANE& after = image.image.planes[0];
        const GT_PLANE& before = source.image.planes[0];
        for (const SfbBox& b : { face.coreFace.eyeBox1, face.coreFace.eyeBox2, mouth }) {
            // An empty box would add no samples and let the later check for unchanged eyes and
            // mouth pass without testing anything.
            EXPECT_GT(b.width, 0);
            // The boxes are in work-image coordinates and the scales in 1024ths: with a scale of
            // 2048, x = 100 becomes pixel 200. The far edges are limited to the image size before
            // the loops read samples.
            const int32_t sx = core->workToImageScaleX, sy = core->workToImageScaleY;
            const int x1 = std::min<int>((b.x + b.width) * sx / 1024, image.image.width);
            const int y1 = std::min<int>((b.y + b.height) * sy / 1024, image.image.height);
            for (int y = b.y * sy / 1024; y < y1; ++y)
                for (int x = b.x * sx / 1024; x < x1; ++x) {
                    const size_t at = size_t(y) * after.stride + x;
                    // The difference wraps to a byte, so a fall of 3 is stored as 253; zero still
                    // means exactly that the sample is unchanged. The copy has the source's
                    // stride, so one offset serves both images.
                    run.eyesAndMouth.push_back(uint8_t(after.plane[at] - before.plane[at]));
                }
        }
        // The core was created in this function and is released here, so it is first detached from
        // the StageCore and from the face records.
        shape.core = nullptr;
        core->faceRegions = nullptr;
        core->faceRegionCount = 0;
        core->ops->Release(core);
        return run;
    };
    SizeLog log;
    const Run full = runWith(&log.base);
    ASSERT_EQ(full.result, SFB_OK);
    ASSERT_TRUE(full.changed);
    // The core's own block comes first.
    std::vector<int> eighth;
    // Finds the requests by their exact size and turns the index into a request number counted
    // from 1.
    for (size_t i = 0; i < log.sizes.size(); ++i)
        if (log.sizes[i] == 125u * 125u)
            eighth.push_back(int(i) + 1);
    // If the stage asked for another number of blocks of this size, the refusals below would no
    // longer be known to hit the eighth images, so the test stops here.
    ASSERT_EQ(eighth.size(), 2u);
    // Without an eighth image the weight map keeps the shine marks, the eyes
    // and mouth cleared from it, and the correction still runs on it.
    for (int n : eighth) {
        SizeLog refuse;
        refuse.inner.refuseAt = n;
        const Run run = runWith(&refuse.base);
        EXPECT_EQ(run.result, SFB_OK) << n;
        EXPECT_TRUE(run.changed) << n;
        // The full run's list supplies the length, as the boxes are the same in each run; every
        // difference has to be zero, while the image as a whole did change.
        EXPECT_EQ(run.eyesAndMouth, std::vector<uint8_t>(full.eyesAndMouth.size(), 0)) << n;
        EXPECT_EQ(refuse.inner.live.load(), 0);
    }
    // Every request in turn: -3 with the image unchanged, or success when
    // only a component labelling, its lists or an eighth image was refused.
    for (int n = 2; n <= int(log.sizes.size()); ++n) {
        // Starts at 2 because request 1 is the core's own block, and runWith uses the core without
        // checking that it was created.
        SizeLog refuse;
        refuse.inner.refuseAt = n;
        const Run run = runWith(&refuse.base);
        EXPECT_EQ(refuse.inner.live.load(), 0) << n;
        EXPECT_EQ(refuse.inner.damaged.load(), 0) << n;
        if (run.result == SFB_OK)
            EXPECT_TRUE(run.changed) << n;
        else
            EXPECT_EQ(std::make_pair(run.result, run.changed), std::make_pair(SFB_ERR_OUT_OF_MEMORY, false)) << n;
    }
}

// A drawn skin image: luma rising to the right, chroma changing by a few
// levels over the whole image, no spot.
OwnedImage smoothSkin(uint32_t format)
{
    // Red runs from 200 to 212, green from 150 to 165 and blue from 120 to 132 (511 / 40 is 12 and
    // 511 / 32 is 15), so nothing overflows a byte and neighbouring pixels differ by at most one
    // level per channel.
    vxmtest::Rgb8 rgb;
    rgb.width = rgb.height = 512;
    rgb.pixels.resize(size_t(3) * 512 * 512);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
            uint8_t* p = &rgb.pixels[size_t(3) * (y * 512 + x)];
            p[0] = uint8_t(200 + x / 40);
            p[1] = uint8_t(150 + x / 32);
            p[2] = uint8_t(120 + y / 40);
        }
    return sfbtest::toEngine(rgb, format);
}

// The records are added in the order listed, which matters for the mixed cases: a near-grey face
// neither stops the measured face after it nor replaces the SFB_OK of the one before it.
TEST_F(ShineSpotStage, BlemishSituations)
{
    // A near-grey corner of the photograph and a face record inside it
    // whose region stays in the corner.
    const SfbBox grey = { 350, 350, 100, 100 };
    struct Case {
        const char* name;
        uint32_t format;
        int32_t strength;
        bool zeroWidth;
        std::vector<int> faces; // 1 measured face, 2 grey square, -1 measured but invalid
        SfbResult result;
        bool changes;
    } cases[] = {
        { "strength 0", GT_YUV420_P3, 0, false, { 1 }, SFB_NOTHING_TO_DO, false },
        { "zero width", GT_YUV420_P3, 255, true, { 1 }, SFB_NOTHING_TO_DO, false },
        { "no records", GT_YUV420_P3, 255, false, {}, SFB_NOTHING_TO_DO, false },
        { "invalid records", GT_YUV420_P3, 255, false, { -1, -1 }, SFB_NOTHING_TO_DO, false },
        { "a near-grey face", GT_YUV420_P3, 255, false, { 2 }, SFB_NOTHING_TO_DO, false },
        { "a near-grey face, then the face", GT_YUV420_P3, 255, false, { 2, 1 }, SFB_OK, true },
        { "the face, then a near-grey face", GT_YUV420_P3, 255, false, { 1, 2 }, SFB_OK, true },
        { "YUYV", GT_YUYV, 255, false, { 1 }, SFB_OK, true },
        { "4:4:4", GT_YUV444_P3, 255, false, { 1 }, SFB_OK, true },
        { "4:2:2", GT_YUV422_P3, 255, false, { 1 }, SFB_OK, true },
        { "grey", GT_GREY8, 255, false, { 1, 1 }, SFB_ERR_UNSUPPORTED, false },
        { "packed RGB", GT_PACKED24, 255, false, { 1, 1 }, SFB_ERR_UNSUPPORTED, false },
        { "two-plane 4:2:2", GT_YUV422_P2, 255, false, { 1, 1 }, SFB_ERR_UNSUPPORTED, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The three remaining formats start as planar 4:2:2 and are rearranged by hand; the new
        // format is written only once the planes are in place.
        const bool engine = c.format != GT_GREY8 && c.format != GT_PACKED24 && c.format != GT_YUV422_P2;
        OwnedImage image = sfbtest::toEngine(photo, engine ? c.format : GT_YUV422_P3);
        if (c.format == GT_GREY8) {
            image.image.planes[1] = image.image.planes[2] = {};
        } else if (c.format == GT_PACKED24) {
            // The RGB bytes are stored in the second vector and plane 0 is pointed at them, with a
            // stride of 1536. The old chroma pointers are then cleared, since assign may have
            // moved the buffer.
            image.planes[1].assign(photo.pixels.begin(), photo.pixels.end());
            image.image.planes[0] = { 3 * 512, image.planes[1].data() };
            image.image.planes[1] = image.image.planes[2] = {};
        } else if (c.format == GT_YUV422_P2) {
            // Y plane and interleaved chroma rows of the planar copy.
            image.planes[0].resize(size_t(512) * 512 * 2);
            // resize may have moved the buffer, so the luma pointer is taken again. The second
            // plane starts 262144 bytes in, in the half that resize added.
            image.image.planes[0].plane = image.planes[0].data();
            image.image.planes[1] = { 512, image.planes[0].data() + 512 * 512 };
            image.image.planes[2] = {};
        }
        image.image.format = c.format;
        if (std::find(c.faces.begin(), c.faces.end(), 2) != c.faces.end())
            for (int y = 300; y < 512; ++y)
                for (int x = 300; x < 512; x += 2) {
                    // The painted corner starts at 300 and the face box covers 350 to 449, leaving
                    // 50 painted pixels to the left and above and 62 to the right and below for
                    // the region around the face.
                    image.image.planes[0].plane[size_t(y) * image.image.planes[0].stride + x] = uint8_t(100 + (x + y) % 50);
                    // Halving both x and y fits planar 4:2:0 only, which is the format of each
                    // case that lists a 2.
                    image.image.planes[1].plane[size_t(y / 2) * image.image.planes[1].stride + x / 2] = 128;
                    image.image.planes[2].plane[size_t(y / 2) * image.image.planes[2].stride + x / 2] = 130;
                }
        const std::vector<uint8_t> before = bytesOf(image.image);
        StageCore run(&allocator);
        ASSERT_EQ(run.prepare(&image.image), SFB_OK);
        run.core->blemishStrength = c.strength;
        for (int f : c.faces) {
            SfbFaceRegions& r = f == 2 ? run.add(grey, {}, {}) : addMeasured(run);
            r.valid = f > 0;
        }
        // Done after prepare and after the records are added, so it is the stage itself that meets
        // the zero width.
        if (c.zeroWidth)
            run.core->image.width = 0;
        EXPECT_EQ(SfbBlemishStage(run.core), c.result);
        EXPECT_EQ(bytesOf(image.image) != before, c.changes);
        EXPECT_TRUE(run.slotsEmpty());
    }

    // A face without a red spot: 0 and nothing changed.
    OwnedImage smooth = smoothSkin(GT_YUV420_P3);
    // Here a face was examined and simply had no spot, which gives SFB_OK; SFB_NOTHING_TO_DO is
    // what the cases without a usable face return. The empty eye boxes do not prevent success.
    const std::vector<uint8_t> before = bytesOf(smooth.image);
    StageCore run(&allocator);
    ASSERT_EQ(run.prepare(&smooth.image), SFB_OK);
    run.core->blemishStrength = 255;
    run.add({ 150, 140, 200, 240 }, {}, {});
    EXPECT_EQ(SfbBlemishStage(run.core), SFB_OK);
    EXPECT_EQ(bytesOf(smooth.image), before);
}

TEST_F(ShineSpotStage, BlemishResultFollowsTheFaces)
{
    const OwnedImage source = sfbtest::toEngine(photo, GT_YUV420_P3);
    // refuseAt counts from the stage's first request, with 0 for no refusal. The result is paired
    // with whether the image changed, so that both are compared at once.
    const auto runWith = [&](int faces, int refuseAt, int* requests) {
        OwnedImage image = copyOf(source);
        StageCore run(&allocator);
        EXPECT_EQ(run.prepare(&image.image), SFB_OK);
        run.core->blemishStrength = 255;
        for (int i = 0; i < faces; ++i)
            addMeasured(run);
        // The fixture's allocator has already served other requests, so the refusal is placed
        // relative to its present count: with 7 made so far, refuseAt 1 refuses the eighth.
        const int start = allocator.requests.load();
        allocator.refuseAt = refuseAt ? start + refuseAt : 0;
        const SfbResult r = SfbBlemishStage(run.core);
        // Lifted at once so that the refusal cannot reach a request made after the stage.
        allocator.refuseAt = 0;
        if (requests)
            *requests = allocator.requests.load() - start;
        EXPECT_TRUE(run.slotsEmpty());
        return std::make_pair(r, bytesOf(image.image) != bytesOf(source.image));
    };
    int one = 0;
    ASSERT_EQ(runWith(1, 0, &one), std::make_pair(SFB_OK, true));
    // Every request of a single face refused in turn: -3, image unchanged.
    for (int n = 1; n <= one; ++n)
        EXPECT_EQ(runWith(1, n, nullptr), std::make_pair(SFB_ERR_OUT_OF_MEMORY, false)) << n;
    // A failure, then a success: 0; a success, then a failure: the failure.
    EXPECT_EQ(runWith(2, 1, nullptr), std::make_pair(SFB_OK, true));
    // Request one + 1 is the first one made for the second face. The first face's correction is
    // already in the image and stays there, hence the change alongside the error.
    EXPECT_EQ(runWith(2, one + 1, nullptr), std::make_pair(SFB_ERR_OUT_OF_MEMORY, true));
}

TEST_F(ShineSpotStage, BlemishFaceAtTheBorderStaysInsideTheImage)
{
    // The photograph moved left so that the face box starts 12 pixels
    // outside the image; guard bytes around every row.
    const int shift = measured.face.x + 12;
    const OwnedImage moved = [&] {
        vxmtest::Rgb8 rgb = photo;
        for (int y = 0; y < 512; ++y)
            for (int x = 0; x < 512; ++x)
                std::memcpy(&rgb.pixels[size_t(3) * (y * 512 + x)],
                    &photo.pixels[size_t(3) * (y * 512 + std::min(511, x + shift))], 3);
        return sfbtest::toEngine(rgb, GT_YUV420_P3);
    }();
    for (uint32_t format : { GT_YUV420_P3, GT_YUYV }) {
        SCOPED_TRACE(format);
        const OwnedImage src = format == GT_YUV420_P3 ? moved : sfbtest::toEngine(sfbtest::toRgb(moved.image), format);
        GuardedImage image(format, 512, 512);
        const int planes = format == GT_YUYV ? 1 : 3;
        // Copies only the rowBytes of each row and leaves the guard bytes around it as they were,
        // so intact can later tell whether the stage wrote outside.
        for (int p = 0; p < planes; ++p)
            for (size_t r = 0; r < image.planes[p].rows; ++r)
                std::memcpy(image.row(p, r), src.image.planes[p].plane + r * size_t(src.image.planes[p].stride),
                    image.planes[p].rowBytes);
        StageCore run(&allocator);
        ASSERT_EQ(run.prepare(&image.image), SFB_OK);
        run.core->blemishStrength = 255;
        const auto left = [&](SfbBox b) {
            b.x -= shift;
            return b;
        };
        SfbBox face = left(measured.face);
        // The width has to be cut before x is set to 0: with x = -12, a box 90 wide becomes 78
        // wide and its right edge stays where it was. The eye boxes are moved but not clipped.
        face.width += face.x;
        face.x = 0;
        run.add(face, left(measured.eye1), left(measured.eye2), measured.roll);
        EXPECT_EQ(SfbBlemishStage(run.core), SFB_OK);
        EXPECT_TRUE(image.intact());
    }
}

// Process takes the face as a caller would give it, without the StageCore used elsewhere, and has
// to reach the stage by itself.
TEST_F(ShineSpotStage, BothStagesRunThroughProcess)
{
    struct Case {
        // A member pointer lets one loop switch on either stage; each case sets just this strength
        // on a new core.
        int32_t SfbCore::*strength;
        // Index of the stage's entry in the report's statuses.
        int bit;
    } cases[] = { { &SfbCore::deflashStrength, 5 }, { &SfbCore::blemishStrength, 16 } };
    const OwnedImage source = sfbtest::toEngine(sfbtest::enlarged(photo, 2), GT_YUV420_P3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bit);
        OwnedImage image = copyOf(source);
        SfbCore* core = nullptr;
        ASSERT_EQ(SfbCoreCreate(allocator.get(), &core), SFB_OK);
        core->settings.runFlags = 3;
        core->*(c.strength) = 255;
        sfbtest::MeasuredFace face = sfbtest::enlarged(measured, 2);
        SfbCoreFace f = face.coreFace();
        SfbProcessReport* report = nullptr;
        EXPECT_GE(core->ops->Process(core, &image.image, &f, 1, &report, nullptr, nullptr), 0);
        ASSERT_NE(report, nullptr);
        // Process returning a non-negative value does not show that this stage succeeded, so its
        // own status is read too, before the report is released.
        EXPECT_EQ(report->statuses[c.bit], SFB_OK);
        report->ops->Release(report);
        core->ops->Release(core);
        EXPECT_NE(bytesOf(image.image), bytesOf(source.image));
    }
}

} // namespace
