// Eye enhancement and dark circles on the astronaut photograph.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "AstronautTest.h"
#include "CountingAllocator.h"
#include "FacePhotos.h"
#include "PhotoIO.h"
#include "SfbCore.h"
#include "SfbEyeJobs.h"
#include "SfbTemplates.h"
#include "SfbThreads.h"
#include "TestPhotos.h"

namespace {

// Runs eye enhancement and dark-circle reduction on the astronaut photograph in engine format and
// compares the result, pixel by pixel, with an unprocessed copy. Enhancement goes through a core's
// Process by way of enhance(), while the dark-circle test works one level lower: it prepares a
// core itself and runs one SfbReduceEyeCirclesJob per eye, in turn or on two workers. Both tests
// take the eye boxes from the fixture's measured face. clone() gives runs separate pixels, so that
// one original can serve several of them.
class AstronautEyes : public sfbtest::AstronautTest {
protected:
    // One run with eye enhancement at strength; its status.
    int32_t enhance(GT_IMAGE* image, int32_t strength)
    {
        SfbCore* core = nullptr;
        // EXPECT and not ASSERT, because gtest's fatal assertions need a function returning void
        // and this one returns a status.
        EXPECT_EQ(SfbCoreCreate(allocator.get(), &core), SFB_OK);
        core->settings.runFlags = 3;
        core->eyeEnhancementStrength = strength;
        SfbCoreFace f = measured.coreFace();
        SfbProcessReport* report = nullptr;
        EXPECT_EQ(core->ops->Process(core, image, &f, 1, &report, nullptr, nullptr), SFB_OK);
        // Entry 1 is the position read for eye enhancement. -1000 marks a run that produced no
        // report.
        const int32_t status = report ? report->statuses[1] : -1000;
        if (report)
            report->ops->Release(report);
        core->ops->Release(core);
        return status;
    }
};

// A copy whose descriptor points at its own planes.
sfbtest::OwnedImage clone(const sfbtest::OwnedImage& source)
{
    // The plain copy duplicates the plane vectors but also the raw pointers, which still lead to
    // the source's pixels. Without the loop below, a run on the copy would write into the original
    // it is later compared with.
    sfbtest::OwnedImage copy = source;
    for (int p = 0; p < 3; ++p)
        if (copy.image.planes[p].plane)
            copy.image.planes[p].plane = copy.planes[p].data();
    // The pointers stay right on return because an elided or moved vector keeps its buffer.
    return copy;
}

// Contrast as the standard deviation of luma, and colour as the mean distance of the chroma pair
// from neutral 128.
struct BoxStats {
    double lumaSd = 0, chroma = 0;
};

// Expects three planes with chroma halved both ways, and a non-empty box inside the image, since
// the sums are divided by the pixel count.
BoxStats stats(const sfbtest::OwnedImage& img, const SfbBox& b)
{
    const GT_IMAGE& g = img.image;
    double sum = 0, sum2 = 0, chroma = 0;
    int n = 0;
    for (int y = b.y; y < b.y + b.height; ++y)
        for (int x = b.x; x < b.x + b.width; ++x, ++n) {
            const double v = g.planes[0].plane[y * g.planes[0].stride + x];
            sum += v;
            sum2 += v * v;
            // Four luma pixels share one chroma sample: luma (7, 5) reads column 3, row 2.
            const int cu = g.planes[1].plane[(y / 2) * g.planes[1].stride + x / 2] - 128;
            const int cv = g.planes[2].plane[(y / 2) * g.planes[2].stride + x / 2] - 128;
            chroma += std::hypot(cu, cv);
        }
    const double mean = sum / n;
    // Variance is the mean of the squares less the square of the mean: lumas 100 and 140 give
    // 14800 - 14400 = 400, a deviation of 20.
    return { std::sqrt(sum2 / n - mean * mean), chroma / n };
}

TEST_F(AstronautEyes, EnhancementClearsAndColoursTheEyesOnly)
{
    const sfbtest::OwnedImage original = sfbtest::toEngine(photo, GT_YUV420_P3);
    sfbtest::OwnedImage weak = clone(original), strong = clone(original);
    EXPECT_EQ(enhance(&weak.image, 64), SFB_OK);
    EXPECT_EQ(enhance(&strong.image, 255), SFB_OK);
    for (const SfbBox& eye : { measured.eye1, measured.eye2 }) {
        // Both measures have to rise strictly from the original to strength 64 and again to 255,
        // in each eye by itself.
        const BoxStats b = stats(original, eye), w = stats(weak, eye), s = stats(strong, eye);
        EXPECT_GT(s.lumaSd, w.lumaSd);
        EXPECT_GT(w.lumaSd, b.lumaSd);
        EXPECT_GT(s.chroma, w.chroma);
        EXPECT_GT(w.chroma, b.chroma);
    }
    // Nothing changes more than half the larger eye side outside both boxes.
    const auto far = [&](int x, int y) {
        for (const SfbBox& e : { measured.eye1, measured.eye2 }) {
            // An eye of 40 x 24 gives a margin of 20 pixels on each of its four sides.
            const int m = std::max(e.width, e.height) / 2;
            if (x >= e.x - m && x < e.x + e.width + m && y >= e.y - m && y < e.y + e.height + m)
                return false;
        }
        return true;
    };
    int changedFar = 0;
    for (int y = 0; y < int(original.image.height); ++y)
        for (int x = 0; x < int(original.image.width); ++x) {
            // Rows are indexed by width, so the plane vectors must hold no padding. At width 512,
            // pixel (7, 5) has luma index 2567 and chroma index 515.
            const size_t at = size_t(y) * original.image.width + x, c = size_t(y / 2) * (original.image.width / 2) + x / 2;
            if (far(x, y)
                && (strong.planes[0][at] != original.planes[0][at] || strong.planes[1][c] != original.planes[1][c]
                    || strong.planes[2][c] != original.planes[2][c]))
                ++changedFar;
        }
    EXPECT_EQ(changedFar, 0);
    // Two-plane 4:2:0 gives the same picture.
    sfbtest::OwnedImage twoPlane = sfbtest::toEngine(photo, GT_YUV420_P2);
    EXPECT_EQ(enhance(&twoPlane.image, 255), SFB_OK);
    EXPECT_EQ(twoPlane.planes[0], strong.planes[0]);
    // Fatal on purpose: the loop below indexes the interleaved plane by twice the planar size and
    // would run past a shorter one.
    ASSERT_EQ(twoPlane.planes[1].size(), 2 * strong.planes[1].size());
    // Sample i of the two chroma planes sits at bytes 2i and 2i + 1 of the interleaved plane, so
    // sample 3 is bytes 6 and 7.
    for (size_t i = 0; i < strong.planes[1].size(); ++i)
        ASSERT_TRUE(twoPlane.planes[1][2 * i] == strong.planes[1][i] && twoPlane.planes[1][2 * i + 1] == strong.planes[2][i])
            << i;
}

TEST_F(AstronautEyes, DarkCirclesLiftUnderEachEyeAndTwoWorkersMatchOneThread)
{
    const sfbtest::OwnedImage original = sfbtest::toEngine(photo, GT_YUV420_P3);
    // Treats both eyes of a fresh copy with a fresh core and returns the picture. The flag changes
    // just who calls the two jobs, so a difference between the results comes from the threading.
    const auto lift = [&](const char* label, bool parallel) {
        SCOPED_TRACE(label);
        sfbtest::OwnedImage img = clone(original);
        SfbCore* core = nullptr;
        EXPECT_EQ(SfbCoreCreate(allocator.get(), &core), SFB_OK);
        // Process is not called here, so the core has to be given its image before the jobs use
        // it.
        EXPECT_EQ(SfbCorePrepareRun(core, &img.image, nullptr, nullptr), SFB_OK);
        core->eyeCircleStrength = 255;
        GT_IMAGE mask{};
        EXPECT_EQ(SfbDecodeTemplate(core, 1, SfbEyeCircleTemplateSet, 0, nullptr, &mask), SFB_OK);
        // Both jobs point at the same core and mask, and at locals of this call, so those must
        // outlive the two jobs.
        SfbEyeCircleJob jobs[2] = { { 96, 0, core, measured.roll, &mask, &measured.eye1 },
            { 96, 1, core, measured.roll, &mask, &measured.eye2 } };
        if (parallel) {
            SfbWorker* w[2] = {};
            EXPECT_EQ(SfbWorkerCreate(&w[0]), SFB_OK);
            EXPECT_EQ(SfbWorkerCreate(&w[1]), SFB_OK);
            // Both jobs are posted before the first wait, which lets them overlap in time.
            SfbWorkerPost(w[0], SfbReduceEyeCirclesJob, &jobs[0]);
            SfbWorkerPost(w[1], SfbReduceEyeCirclesJob, &jobs[1]);
            SfbWorkerWait(w[0]);
            SfbWorkerWait(w[1]);
            SfbWorkerDestroy(w[0]);
            SfbWorkerDestroy(w[1]);
        } else {
            SfbReduceEyeCirclesJob(&jobs[0]);
            SfbReduceEyeCirclesJob(&jobs[1]);
        }
        EXPECT_EQ(jobs[0].status, 0);
        EXPECT_EQ(jobs[1].status, 0);
        // The mask can go now because both jobs have finished, on the workers' path thanks to the
        // waits above.
        SfbImageFree(allocator.get(), &mask);
        core->ops->Release(core);
        return img;
    };
    const sfbtest::OwnedImage one = lift("one thread", false), two = lift("two workers", true);
    EXPECT_EQ(one.planes[0], two.planes[0]);
    EXPECT_EQ(one.planes[1], original.planes[1]);
    EXPECT_EQ(one.planes[2], original.planes[2]);
    const int W = int(original.image.width);
    // Under each eye: from a quarter of its height above its bottom, half
    // its height down, where the under-eye weight is strongest.
    for (const SfbBox& e : { measured.eye1, measured.eye2 }) {
        double before = 0, after = 0;
        int n = 0;
        // For an eye 40 high these are the rows 30 to 49 below the box's top.
        for (int y = e.y + 3 * e.height / 4; y < e.y + 5 * e.height / 4; ++y)
            for (int x = e.x; x < e.x + e.width; ++x, ++n) {
                before += original.planes[0][size_t(y) * W + x];
                after += one.planes[0][size_t(y) * W + x];
            }
        EXPECT_GT(after / n, before / n + 2.0);
    }
    int lowered = 0, outside = 0;
    for (int y = 0; y < int(original.image.height); ++y)
        for (int x = 0; x < W; ++x) {
            const size_t at = size_t(y) * W + x;
            lowered += one.planes[0][at] < original.planes[0][at];
            bool near = false;
            // The allowed area is three eye boxes wide and three high, with the eye in the middle.
            for (const SfbBox& e : { measured.eye1, measured.eye2 })
                near = near
                    || (x >= e.x - e.width && x < e.x + 2 * e.width && y >= e.y - e.height && y < e.y + 2 * e.height);
            outside += !near && one.planes[0][at] != original.planes[0][at];
        }
    EXPECT_EQ(lowered, 0);
    EXPECT_EQ(outside, 0);
}

} // namespace
