// Catchlight, dark-circle reduction, eye enlargement and face slimming on
// the astronaut photograph through the core's run, in every run format.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "AstronautTest.h"
#include "CountingAllocator.h"
#include "FacePhotos.h"
#include "PhotoIO.h"
#include "SfbCore.h"
#include "TestPhotos.h"

namespace {

// Runs one feature at a time through a core's Process on the astronaut photograph and checks which
// pixels moved, for each layout and scale in kFormats. run() converts the photograph, takes a
// split() copy before and after Process, and returns both with the feature's status and the face
// measured at the same scale. As split() gives luma the same shape for packed, two-plane and
// three-plane images, one pixel loop per test serves them all. Chroma keeps its layout's own order
// and is compared as a whole, except where the slimming test indexes it as planar 4:2:0.
struct Planes {
    int w = 0, h = 0;
    std::vector<uint8_t> y, chroma;
};

// Luma as a w x h plane and every chroma byte, whatever the layout.
Planes split(const sfbtest::OwnedImage& img)
{
    Planes p;
    p.w = int(img.image.width);
    p.h = int(img.image.height);
    const uint32_t f = img.image.format;
    if (f == GT_YUYV || f == GT_UYVY) {
        // In packed 4:2:2 luma is every second byte: bytes 0, 2, 4 in YUYV and 1, 3, 5 in UYVY.
        // The bytes in between go to chroma in the order they come.
        const int luma = f == GT_UYVY ? 1 : 0;
        for (size_t i = 0; i < img.planes[0].size(); ++i)
            (int(i % 2) == luma ? p.y : p.chroma).push_back(img.planes[0][i]);
    } else {
        p.y = img.planes[0];
        // The third plane is appended to the second, an order the slimming test relies on to find
        // the red-difference samples. If the third plane is empty, the insert adds nothing.
        p.chroma = img.planes[1];
        p.chroma.insert(p.chroma.end(), img.planes[2].begin(), img.planes[2].end());
    }
    return p;
}

// Luma level at a given rank inside a box, which must be non-empty and inside the image. With 200
// pixels and 96 percent it is the value at sorted index 192.
int percentile(const Planes& p, const SfbBox& b, int percent)
{
    std::vector<uint8_t> v;
    for (int y = b.y; y < b.y + b.height; ++y)
        for (int x = b.x; x < b.x + b.width; ++x)
            v.push_back(p.y[size_t(y) * p.w + x]);
    std::sort(v.begin(), v.end());
    // The clamp keeps 100 percent on the last element instead of one past it.
    return v[std::min(v.size() - 1, v.size() * size_t(percent) / 100)];
}

// Both comparisons are strict, so a pixel equal to the level counts neither as above nor as below.
int countIf(const Planes& p, const SfbBox& b, bool above, int level)
{
    int n = 0;
    for (int y = b.y; y < b.y + b.height; ++y)
        for (int x = b.x; x < b.x + b.width; ++x) {
            const int v = p.y[size_t(y) * p.w + x];
            n += above ? v > level : v < level;
        }
    return n;
}

class AstronautEyePositions : public sfbtest::AstronautTest {
protected:
    struct Run {
        Planes before, after;
        sfbtest::MeasuredFace face;
        int32_t status = -1000;
    };
    // One run of a fresh core with one feature at strength.
    Run run(uint32_t format, int scale, int32_t SfbCore::*strength, int bit, int32_t value)
    {
        Run r;
        // Photograph and measured face have to be enlarged by the same factor, or the boxes would
        // no longer lie on the eyes.
        const vxmtest::Rgb8 source = scale == 1 ? photo : sfbtest::enlarged(photo, scale);
        r.face = scale == 1 ? measured : sfbtest::enlarged(measured, scale);
        sfbtest::OwnedImage image = sfbtest::toEngine(source, format);
        // Taken now because Process works in place on the image.
        r.before = split(image);
        SfbCore* core = nullptr;
        EXPECT_EQ(SfbCoreCreate(allocator.get(), &core), SFB_OK);
        core->settings.runFlags = 3;
        core->settings.catchlightMode = 1;
        // The pointer to member picks which strength field is set, so one method serves the four
        // features. The other strengths stay as SfbCoreCreate left them.
        core->*strength = value;
        SfbCoreFace f = r.face.coreFace();
        SfbProcessReport* report = nullptr;
        // A result of zero or more is enough here: a feature may refuse a format, as slimming does
        // 4:4:4, without failing the run. The feature's own outcome is the status read next.
        EXPECT_GE(core->ops->Process(core, &image.image, &f, 1, &report, nullptr, nullptr), 0);
        // Despite its name, bit is used as an index into statuses. The tests pass 7 for
        // catchlight, 15 for dark circles, 4 for enlargement and 6 for slimming.
        r.status = report ? report->statuses[bit] : -1000;
        if (report)
            report->ops->Release(report);
        core->ops->Release(core);
        r.after = split(image);
        return r;
    }
};

struct Format {
    uint32_t format;
    int scale;
};
const Format kFormats[] = { { GT_YUV420_P3, 1 }, { GT_YUV420_P3, 3 }, { GT_YUV420_P2, 1 }, { GT_YVU420_P2, 1 },
    { GT_YUYV, 1 }, { GT_UYVY, 1 }, { GT_YUV422_P3, 1 }, { GT_YUV444_P3, 1 } };


TEST_F(AstronautEyePositions, CatchlightBrightensTheIrisesOnly)
{
    for (const Format& f : kFormats) {
        SCOPED_TRACE(testing::Message() << std::hex << f.format << std::dec << " x" << f.scale);
        const Run r = run(f.format, f.scale, &SfbCore::catchlightStrength, 7, 255);
        EXPECT_EQ(r.status, SFB_OK);
        EXPECT_EQ(r.after.chroma, r.before.chroma);
        int darker = 0, outside = 0;
        for (int y = 0; y < r.after.h; ++y)
            for (int x = 0; x < r.after.w; ++x) {
                const size_t at = size_t(y) * r.after.w + x;
                darker += r.after.y[at] < r.before.y[at];
                bool near = false;
                // The eye box widened by its own height on each side.
                for (const SfbBox& e : { r.face.eye1, r.face.eye2 })
                    near = near || (x >= e.x - e.height && x < e.x + e.width + e.height && y >= e.y - e.height
                                       && y < e.y + 2 * e.height);
                outside += !near && r.after.y[at] != r.before.y[at];
            }
        EXPECT_EQ(darker, 0);
        EXPECT_EQ(outside, 0);
        for (const SfbPoint& c : { r.face.iris1, r.face.iris2 }) {
            // The first eye's height sizes the square for both irises: a height of 24 gives 24 x
            // 24 pixels around each centre.
            const int h = r.face.eye1.height / 2;
            const SfbBox iris{ c.x - h, c.y - h, 2 * h, 2 * h };
            // The threshold comes from the picture before the run and is used for both counts, so
            // brightening cannot move it.
            const int level = percentile(r.before, iris, 96);
            EXPECT_GE(countIf(r.after, iris, true, level), countIf(r.before, iris, true, level));
            // The count at the high level alone may stand still, so the sum with the count at half
            // of it has to grow. At level 200, a pixel going from 90 to 120 adds one and a pixel
            // going from 90 to 210 adds two.
            EXPECT_GT(countIf(r.after, iris, true, level) + countIf(r.after, iris, true, level / 2),
                countIf(r.before, iris, true, level) + countIf(r.before, iris, true, level / 2));
        }
    }
}

TEST_F(AstronautEyePositions, EyeCircleReductionLiftsUnderTheEyesOnly)
{
    for (const Format& f : kFormats) {
        SCOPED_TRACE(testing::Message() << std::hex << f.format << std::dec << " x" << f.scale);
        const Run r = run(f.format, f.scale, &SfbCore::eyeCircleStrength, 15, 255);
        EXPECT_EQ(r.status, SFB_OK);
        EXPECT_EQ(r.after.chroma, r.before.chroma);
        // The higher of the two iris centres. Rows above it must stay as they were.
        const int top = std::min(r.face.iris1.y, r.face.iris2.y);
        int darker = 0, above = 0;
        for (int y = 0; y < r.after.h; ++y)
            for (int x = 0; x < r.after.w; ++x) {
                const size_t at = size_t(y) * r.after.w + x;
                darker += r.after.y[at] < r.before.y[at];
                above += y < top && r.after.y[at] != r.before.y[at];
            }
        EXPECT_EQ(darker, 0);
        EXPECT_EQ(above, 0);
        for (const SfbBox& e : { r.face.eye1, r.face.eye2 }) {
            // Where the under-eye weight is strongest: from a quarter of the
            // eye's height above its bottom, half its height down.
            const SfbBox under{ e.x, e.y + 3 * e.height / 4, e.width, e.height / 2 };
            double b = 0, a = 0;
            for (int y = under.y; y < under.y + under.height; ++y)
                for (int x = under.x; x < under.x + under.width; ++x) {
                    b += r.before.y[size_t(y) * r.after.w + x];
                    a += r.after.y[size_t(y) * r.after.w + x];
                }
            EXPECT_GE((a - b) / (under.width * under.height), 2.0);
        }
    }
}

TEST_F(AstronautEyePositions, EyeEnlargementGrowsTheIrisesInsideTheirDiscs)
{
    for (const Format& f : kFormats) {
        SCOPED_TRACE(testing::Message() << std::hex << f.format << std::dec << " x" << f.scale);
        // Strong and barely visible: the first must enlarge clearly, the second must leave the
        // dark area nearly as it was.
        for (int32_t strength : { 255, 5 }) {
            const Run r = run(f.format, f.scale, &SfbCore::eyeEnlargementStrength, 4, strength);
            EXPECT_EQ(r.status, SFB_OK);
            for (const SfbBox& e : { r.face.eye1, r.face.eye2 }) {
                // The box's dark quarter is iris and lashes; only the iris grows.
                const int level = percentile(r.before, e, 25);
                // Ratio of pixels darker than the level fixed before the run: 200 pixels growing
                // to 260 give 1.3.
                const double grown = double(countIf(r.after, e, false, level)) / countIf(r.before, e, false, level);
                if (strength == 255) {
                    EXPECT_GE(grown, 1.15);
                    EXPECT_LE(grown, 2.2);
                } else {
                    EXPECT_LT(std::abs(grown - 1.0), 0.1);
                }
            }
            int outside = 0;
            for (int y = 0; y < r.after.h; ++y)
                for (int x = 0; x < r.after.w; ++x) {
                    bool near = false;
                    for (const SfbPoint& c : { r.face.iris1, r.face.iris2 })
                        near = near || std::hypot(x - c.x, y - c.y) <= 3.1 * r.face.eye1.height / 2.0 + 3 * f.scale;
                    outside += !near && r.after.y[size_t(y) * r.after.w + x] != r.before.y[size_t(y) * r.after.w + x];
                }
            EXPECT_EQ(outside, 0);
        }
    }
}

TEST_F(AstronautEyePositions, FaceSlimmingNarrowsTheFaceNearItsCentreOnly)
{
    for (const Format& f : kFormats) {
        SCOPED_TRACE(testing::Message() << std::hex << f.format << std::dec << " x" << f.scale);
        const Run r = run(f.format, f.scale, &SfbCore::faceSlimmingStrength, 6, 255);
        const SfbBox& face = r.face.face;
        const double cx = face.x + face.width / 2.0, cy = face.y + face.height / 2.0;
        // The diagonal of the face box, so a box of 160 x 160 allows changes up to about 226
        // pixels from its centre.
        const double reach = std::hypot(face.width, face.height);
        int far = 0, changed = 0;
        for (int y = 0; y < r.after.h; ++y)
            for (int x = 0; x < r.after.w; ++x) {
                const bool d = r.after.y[size_t(y) * r.after.w + x] != r.before.y[size_t(y) * r.after.w + x];
                changed += d;
                far += d && std::hypot(x - cx, y - cy) > reach;
            }
        if (f.format == GT_YUV444_P3) { // the warp's band routines do not serve it
            EXPECT_EQ(r.status, SFB_ERR_INVALID_ARGUMENT);
            EXPECT_EQ(changed, 0);
            // The refused format must leave luma untouched, so the checks for a visible change
            // below do not apply to it.
            continue;
        }
        EXPECT_EQ(r.status, SFB_OK);
        EXPECT_GT(changed, 0);
        EXPECT_EQ(far, 0);
        if (f.format == GT_YUV420_P3 && f.scale == 1) {
            // Skin samples (red-difference well above blue-difference) on the
            // chroma row through the mouth corners.
            const int cw = r.after.w / 2, ch = r.after.h / 2, row = r.face.y(32) / 2;
            const auto span = [&](const Planes& p) {
                int n = 0;
                // Looks a quarter of the face's width past both sides, in chroma columns. A face
                // at x 100 and 160 wide is scanned over columns 30 to 149.
                for (int x = (face.x - face.width / 4) / 2; x < (face.x + face.width + face.width / 4) / 2; ++x) {
                    // The red-difference plane starts after the cw * ch samples of the
                    // blue-difference plane.
                    const int cb = p.chroma[size_t(row) * cw + x], cr = p.chroma[size_t(cw) * ch + size_t(row) * cw + x];
                    n += cr - cb > 20;
                }
                return n;
            };
            // The skin run must shrink by at least one percent: from 100 samples to 99 or fewer.
            EXPECT_LE(span(r.after), 0.99 * span(r.before)) << span(r.before) << " " << span(r.after);
        }
    }
}

} // namespace
