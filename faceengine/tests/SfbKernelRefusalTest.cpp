/*
 * Runs kernels that allocate memory once to count their requests, then once more for each request
 * with that one refused. Each table entry wraps a kernel in a lambda that takes an SfbCore, turns
 * the outcome into an SfbResult and releases whatever the kernel handed out, so the allocator's
 * live count must be zero after each run. The lambdas share two guarded source images, whose guard
 * bytes are checked once at the end.
 */
#include "SfbBoxBlur.h"
#include "SfbColourStatistics.h"
#include "SfbComponents.h"
#include "SfbCurves.h"
#include "SfbEngine.h"
#include "SfbMaskKernels.h"
#include "SfbRegionGeometry.h"
#include "SfbRotatedPatch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "CountingAllocator.h"
#include "GuardedImage.h"

// Every allocating kernel, with its n-th request refused for each n it
// makes: the refusal is reported as -3 (or, for kernels without a status,
// nothing is written) and no block stays live.
TEST(SfbKernelRefusal, EveryRequestInTurn)
{
    GuardedImage planar(0x30200001u, 32, 24), grey(GT_GREY8, 32, 24, false);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x) {
            planar.at(0, size_t(x), size_t(y)) = uint8_t(x * 5 + y * 3);
            // Blocks of 4 x 3 pixels alternate between 0 and 1, which gives the mask and component
            // kernels both values to work on. Pixel (5, 5) falls in a block of zeros and is raised
            // to 250 below as a single bright spot.
            grey.at(0, size_t(x), size_t(y)) = uint8_t((x / 4 + y / 3) & 1);
        }
    for (size_t y = 0; y < planar.planes[1].rows; ++y)
        for (size_t x = 0; x < planar.planes[1].rowBytes; ++x)
            planar.at(1, x, y) = uint8_t(100 + x), planar.at(2, x, y) = uint8_t(150 - y);
    grey.at(0, 5, 5) = 250;

    using Run = std::function<SfbResult(SfbCore&)>;
    struct Kernel {
        const char* name;
        Run run;
    } kernels[] = {
        { "crop copy", [&](SfbCore& c) {
             GT_IMAGE out{};
             const SfbBox box = { 2, 2, 10, 8 };
             const SfbResult r = SfbImageCropCopy(c.allocator, &box, &planar.image, &out);
             // The release runs after a refusal as well, so a failed crop must leave out in a
             // state that can be freed.
             SfbImageFree(c.allocator, &out);
             return r;
         } },
        { "rotated patch", [&](SfbCore& c) {
             uint8_t* out = nullptr;
             const SfbResult r = SfbExtractRotatedPatch(1, c.allocator, &planar.image, { 8, 6 }, { 9, 7 }, 20, 2, &out);
             SfbFree(c.allocator, out);
             return r;
         } },
        { "spline", [&](SfbCore& c) {
             const int64_t xs[] = { 0, 0, 4, 9, 15 }, ys[] = { 0, 3, 7, 2, 5 };
             int64_t y2[5] = {};
             return SfbSplineSetup(&c, xs, ys, 4, y2);
         } },
        { "curve", [&](SfbCore& c) {
             const SfbPoint pts[4] = { { 0, 0 }, { 9, 4 }, { 20, 3 }, { 30, 9 } };
             // This kernel returns no status, so an output still holding -1 is read as a refusal.
             // The curve's own coordinates start at 0, which keeps -1 free to serve as the marker.
             SfbPoint out[4] = { { -1, -1 }, { -1, -1 }, { -1, -1 }, { -1, -1 } };
             SfbSampleCurve(&c, pts, out, 4);
             return out[0].x == -1 ? SFB_ERR_OUT_OF_MEMORY : SFB_OK;
         } },
        { "axis percentile", [&](SfbCore& c) {
             const int32_t axes[9] = { 128, 0, 0, 0, 128, 0, 0, 0, 128 }, mean[3] = { 0, 0, 0 };
             const SfbBox box = { 0, 0, 16, 12 };
             int32_t bound = 0;
             return SfbColourAxisPercentile(&c, &box, &bound, axes, mean, 0);
         } },
        { "box blur", [&](SfbCore& c) {
             // The kernel gets its image without const, so each run blurs a new one and the shared
             // grey image keeps its pattern for the other kernels.
             GuardedImage copy(GT_GREY8, 32, 24, false);
             return SfbBoxBlur(&c, &copy.image, nullptr, 5, 3);
         } },
        { "histogram", [&](SfbCore& c) {
             const SfbBox box = { 0, 0, 20, 20 };
             // Two kernels without a status share this entry, and their requests are counted
             // together. A refused request belongs to one of them, so a single untouched -9 is
             // enough to report it.
             int32_t a = -9, b = -9;
             SfbRegionHistogram(&c, &planar.image, &box, &a);
             SfbRegionDarkPercentile(&c, &planar.image, &box, 30, &b);
             return a == -9 || b == -9 ? SFB_ERR_OUT_OF_MEMORY : SFB_OK;
         } },
        { "rotate mask", [&](SfbCore& c) {
             uint8_t* out = nullptr;
             int32_t w = 0, h = 0;
             // The kernel takes a bare pixel pointer, so the guard bytes in front of the first row
             // have to be skipped by hand.
             const SfbResult r = SfbRotateMask(c.allocator, grey.planes[0].bytes.data() + GuardedImage::kGuardBytes, 32,
                 24, 35, &out, &w, &h);
             SfbFree(c.allocator, out);
             return r;
         } },
        { "components", [&](SfbCore& c) {
             SfbLabelling state{};
             // Finishing requires a successful labelling, but the state is freed on each path,
             // including after a labelling that stopped halfway.
             SfbResult r = SfbLabelComponents(&c, &grey.image, &state, nullptr, 1);
             if (r == SFB_OK)
                 r = SfbFinishComponents(&state, -1);
             SfbFreeComponents(&state);
             return r;
         } },
        { "bright spot", [&](SfbCore& c) {
             const SfbBox box = { 0, 0, 16, 16 };
             SfbPoint p{};
             return SfbFindBrightSpot(&c, &grey.image, &box, &p);
         } },
        { "dilate", [&](SfbCore& c) {
             std::vector<uint8_t> out(32 * 24);
             return SfbDilateValue(c.allocator, grey.planes[0].bytes.data() + GuardedImage::kGuardBytes, 32, 24,
                 out.data(), 2, 1, 0);
         } },
    };
    for (const Kernel& k : kernels) {
        CountingAllocator probe;
        SfbCore core{};
        core.allocator = probe.get();
        // Kernels that receive no image argument, such as the axis percentile, have this as their
        // image. It stays in place for the refusing runs below, where the allocator alone is
        // replaced.
        core.workImage = planar.image;
        ASSERT_EQ(k.run(core), SFB_OK) << k.name;
        const int requests = probe.requests;
        // With a count of zero the refusal loop would not run and the kernel would pass without
        // having been tested.
        ASSERT_GT(requests, 0) << k.name;
        EXPECT_EQ(probe.live, 0) << k.name;
        for (int refuse = 1; refuse <= requests; ++refuse) {
            CountingAllocator alloc;
            alloc.refuseAt = refuse;
            core.allocator = alloc.get();
            EXPECT_EQ(k.run(core), SFB_ERR_OUT_OF_MEMORY) << k.name << " refusing request " << refuse;
            EXPECT_EQ(alloc.live, 0) << k.name << " refusing request " << refuse;
            EXPECT_EQ(alloc.damaged, 0) << k.name;
        }
    }
    EXPECT_TRUE(planar.intact());
    EXPECT_TRUE(grey.intact());
}
