// Teeth whitening on the astronaut photograph, through the core's run with
// its report: every engine format, an enlarged copy, strength 0, and two
// engines at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "AstronautTest.h"
#include "CountingAllocator.h"
#include "FacePhotos.h"
#include "PhotoIO.h"
#include "SfbCore.h"
#include "TestPhotos.h"

namespace {

// Differences are after minus before, so a positive luma value means brighter and a positive Cb
// value means bluer, that is less yellow. The lip figure is a mean of absolute differences and has
// no direction.
struct MouthStats {
    double teethY = 0, teethCb = 0, lipChange = 0;
    double changedY = 0, changedCb = 0; // mean change over the changed pixels
    int64_t changed = 0;
    // Changed pixels outside the mouth's landmark box grown by the margin.
    int64_t changedOutside = 0;
};

double luma(const uint8_t* p)
{
    return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
}
// The three weights add up to 0, so a grey pixel gives 128 whatever its brightness; yellow lies
// below that and blue above.
double cb(const uint8_t* p)
{
    return 128 - 0.168736 * p[0] - 0.331264 * p[1] + 0.5 * p[2];
}

class AstronautTeeth : public sfbtest::AstronautTest {
protected:
    // One run of a fresh core with teeth whitening at strength; the teeth
    // status in *status.
    SfbResult whiten(GT_IMAGE* image, sfbtest::MeasuredFace face, int32_t strength, int32_t* status)
    {
        // Each call builds and releases its own core, so nothing carries over between runs. The
        // allocator is the fixture's and is shared by calls made at the same time.
        SfbCore* core = nullptr;
        EXPECT_EQ(SfbCoreCreate(allocator.get(), &core), SFB_OK);
        core->settings.runFlags = 3;
        core->teethWhiteningStrength = strength;
        SfbCoreFace f = face.coreFace();
        SfbProcessReport* report = nullptr;
        const SfbResult r = core->ops->Process(core, image, &f, 1, &report, nullptr, nullptr);
        *status = report ? report->statuses[2] : -1000;
        // The teeth have entry 2 of the statuses. The entry is copied out before the report is
        // released, and -1000 stands for no report at all.
        if (report)
            report->ops->Release(report);
        core->ops->Release(core);
        return r;
    }

    // Both pictures must have the same size, as one index serves for both. The landmarks are in
    // pixels of that size, and scale stretches the fixed distances with it.
    static MouthStats compare(const vxmtest::Rgb8& before, const vxmtest::Rgb8& after,
        const sfbtest::MeasuredFace& face, int scale)
    {
        MouthStats s;
        // Between the inner lip lines: the teeth; under the lower one: the lip.
        const int tx0 = face.x(62), tx1 = face.x(64), ty0 = face.y(63), ty1 = face.y(66) - scale;
        const int lx0 = face.x(62), lx1 = face.x(64), ly0 = face.y(66) + 2 * scale, ly1 = face.y(41) - scale;
        int mx0 = face.x(32), mx1 = face.x(38), my0 = face.y(35), my1 = face.y(41);
        // The margin is 24 pixels at 1x and 72 at 3x, so the same part of the face is allowed to
        // change at either size.
        const int margin = 24 * scale;
        mx0 -= margin, mx1 += margin, my0 -= margin, my1 += margin;
        double sumY = 0, sumCb = 0, lip = 0;
        int n = 0, ln = 0;
        double meanY = 0;
        int all = 0;
        for (int y = ty0; y <= ty1; ++y)
            for (int x = tx0; x <= tx1; ++x, ++all)
                meanY += luma(&before.pixels[size_t(3 * (y * before.width + x))]);
        // The mean comes from the picture before whitening, in a pass of its own, because the next
        // loop needs it to choose pixels. The lower limit of 1 avoids dividing by zero when the
        // box is empty.
        meanY /= std::max(all, 1);
        for (int y = 0; y < before.height; ++y)
            for (int x = 0; x < before.width; ++x) {
                const size_t i = size_t(3 * (y * before.width + x));
                const uint8_t* b = &before.pixels[i];
                const uint8_t* a = &after.pixels[i];
                const bool changed = b[0] != a[0] || b[1] != a[1] || b[2] != a[2];
                if (changed && (x < mx0 || x > mx1 || y < my0 || y > my1))
                    ++s.changedOutside;
                if (changed) {
                    ++s.changed;
                    s.changedY += luma(a) - luma(b);
                    s.changedCb += cb(a) - cb(b);
                }
                // Only the brighter part of the box counts as teeth, which leaves its darker
                // pixels out. The choice rests on the old luma, so whitening cannot alter which
                // pixels are judged.
                if (x >= tx0 && x <= tx1 && y >= ty0 && y <= ty1 && luma(b) >= meanY) {
                    sumY += luma(a) - luma(b);
                    sumCb += cb(a) - cb(b);
                    ++n;
                }
                if (x >= lx0 && x <= lx1 && y >= ly0 && y <= ly1) {
                    // Absolute values, so that brightened and darkened lip pixels cannot cancel
                    // out and hide a change.
                    lip += std::abs(luma(a) - luma(b));
                    ++ln;
                }
            }
        // The sums become means here; if no pixel changed they stay 0 and nothing is divided by
        // zero.
        if (s.changed) {
            s.changedY /= double(s.changed);
            s.changedCb /= double(s.changed);
        }
        s.teethY = n ? sumY / n : 0;
        s.teethCb = n ? sumCb / n : 0;
        s.lipChange = ln ? lip / ln : 0;
        return s;
    }
};

TEST_F(AstronautTeeth, EveryFormatWhitensTheTeethAndNothingElse)
{
    // At 1x the mouth trace of the region analysis places the teeth columns
    // left of and below the measured teeth, so there only the whitened
    // pixels themselves are judged; at 3x the measured teeth are.
    struct Case {
        uint32_t format;
        int scale;
    } cases[] = { { GT_YUV420_P3, 1 }, { GT_YUYV, 1 }, { GT_YUV420_P3, 3 }, { GT_YUV420_P2, 3 },
        { GT_YVU420_P2, 3 }, { GT_YUYV, 3 }, { GT_UYVY, 3 }, { GT_YUV422_P3, 3 }, { GT_YUV444_P3, 3 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.format << std::dec << " x" << c.scale);
        const vxmtest::Rgb8 source = c.scale == 1 ? photo : sfbtest::enlarged(photo, c.scale);
        const sfbtest::MeasuredFace face = c.scale == 1 ? measured : sfbtest::enlarged(measured, c.scale);
        sfbtest::OwnedImage image = sfbtest::toEngine(source, c.format);
        // Taken from the converted engine image, not from the photograph, so the loss of the
        // conversion is in both pictures and does not count as a change.
        const vxmtest::Rgb8 before = sfbtest::toRgb(image.image);
        int32_t status = 0;
        EXPECT_EQ(whiten(&image.image, face, 200, &status), SFB_OK);
        EXPECT_EQ(status, SFB_OK);
        EXPECT_EQ(image.image.format, c.format);
        const MouthStats s = compare(before, sfbtest::toRgb(image.image), face, c.scale);
        // A minimum count, because a mean over a few stray pixels would say little.
        EXPECT_GT(s.changed, 100);
        EXPECT_GE(s.changedY, 5.0);
        EXPECT_GT(s.changedCb, 0.0);
        EXPECT_EQ(s.changedOutside, 0);
        if (c.scale == 3) {
            EXPECT_GE(s.teethY, 5.0);
            EXPECT_GT(s.teethCb, 0.0);
            // The lip may change a little, but by less than the teeth gain.
            EXPECT_LT(s.lipChange, s.teethY);
        }
    }
}

// Two faces in one run: the enlarged photograph twice side by side
// (3072 x 1536, sampling step 2).
TEST_F(AstronautTeeth, EachFaceOfAGroupIsWhitenedAsIfAlone)
{
    const vxmtest::Rgb8 one = sfbtest::enlarged(photo, 3);
    vxmtest::Rgb8 two;
    two.width = 2 * one.width;
    two.height = one.height;
    two.pixels.resize(size_t(3 * two.width * two.height));
    // Each source row is written twice, at byte offset 3 * (y * 3072) and again 1536 pixels
    // farther on, so the halves are equal pixel for pixel.
    for (int y = 0; y < one.height; ++y)
        for (int half = 0; half < 2; ++half)
            std::copy_n(&one.pixels[size_t(3 * y * one.width)], size_t(3 * one.width),
                &two.pixels[size_t(3 * (y * two.width + half * one.width))]);
    sfbtest::MeasuredFace left = sfbtest::enlarged(measured, 3);
    sfbtest::MeasuredFace right = left;
    const auto shift = [&](SfbBox& b) { b.x += one.width; };
    shift(right.face), shift(right.eye1), shift(right.eye2);
    // Coordinates are stored as x, y pairs, so 2 * i is the x of point i. A point at (0, 0) stays
    // there; shifted, it would turn into a real-looking point at (1536, 0).
    for (int i = 0; i < 68; ++i)
        if (right.x(i) || right.y(i))
            right.points[size_t(2 * i)] += one.width;

    struct Case {
        const char* name;
        bool spoilRight; // the right face's eyes too small: cleared by the driver
        bool coincideRight; // both eye boxes of the right face in one place
        int32_t status;
    } cases[] = {
        { "both faces", false, false, SFB_OK },
        { "second face with cleared eye boxes", true, false, SFB_OK },
        { "second face with coincident eyes", false, true, SFB_OK },
    };
    // Gives back the teeth status only. The result of Process is merely required not to be
    // negative.
    const auto run = [&](GT_IMAGE* image, std::vector<SfbCoreFace> faces) {
        SfbCore* core = nullptr;
        EXPECT_EQ(SfbCoreCreate(allocator.get(), &core), SFB_OK);
        core->settings.runFlags = 3;
        core->teethWhiteningStrength = 200;
        SfbProcessReport* report = nullptr;
        EXPECT_GE(core->ops->Process(core, image, faces.data(), int(faces.size()), &report, nullptr, nullptr), 0);
        const int32_t status = report ? report->statuses[2] : -1000;
        if (report)
            report->ops->Release(report);
        core->ops->Release(core);
        return status;
    };
    // The references are made on the full double picture with one face each, so they meet the same
    // image size as the group run does.
    sfbtest::OwnedImage aloneLeft = sfbtest::toEngine(two, GT_YUV420_P3);
    sfbtest::OwnedImage aloneRight = sfbtest::toEngine(two, GT_YUV420_P3);
    EXPECT_EQ(run(&aloneLeft.image, { left.coreFace(1) }), SFB_OK);
    EXPECT_EQ(run(&aloneRight.image, { right.coreFace(1) }), SFB_OK);
    const sfbtest::OwnedImage original = sfbtest::toEngine(two, GT_YUV420_P3);
    // Shows that the right face alone really is whitened. Without this, a run that did nothing
    // would pass the row comparison below.
    ASSERT_NE(aloneRight.planes[0], original.planes[0]);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sfbtest::OwnedImage image = sfbtest::toEngine(two, GT_YUV420_P3);
        SfbCoreFace faces[2] = { left.coreFace(1), right.coreFace(2) };
        // Only the second face is altered, so the left half must match its reference in each case,
        // and the status stays SFB_OK although one face was skipped.
        if (c.spoilRight)
            faces[1].eyeBox1.width = 12;
        if (c.coincideRight)
            faces[1].eyeBox2 = faces[1].eyeBox1;
        EXPECT_EQ(run(&image.image, { faces[0], faces[1] }), c.status);
        // Each half as its face alone made it, or untouched when that face
        // was skipped.
        const bool rightWhitened = !c.spoilRight && !c.coincideRight;
        const int32_t stride = image.image.planes[0].stride;
        for (int row = 0; row < int(image.image.height); ++row) {
            const size_t at = size_t(row) * size_t(stride);
            const uint8_t* r = image.planes[0].data() + at;
            const uint8_t* l = aloneLeft.planes[0].data() + at;
            // Points at the start of the full row in the chosen reference; the offset of one.width
            // in the comparison below moves it to the right half.
            const uint8_t* q = (rightWhitened ? aloneRight : original).planes[0].data() + at;
            // Compares picture columns only, 0 to 1535 here and 1536 to 3071 next, so padding at
            // the end of a wider stride plays no part.
            ASSERT_TRUE(std::equal(r, r + one.width, l)) << row;
            ASSERT_TRUE(std::equal(r + one.width, r + 2 * one.width, q + one.width)) << row;
        }
    }
}

TEST_F(AstronautTeeth, StrengthZeroLeavesTheImageAndTheStatus)
{
    sfbtest::OwnedImage image = sfbtest::toEngine(photo, GT_YUV420_P3);
    // Copied before the run, since whitening works on the image's own planes.
    const sfbtest::OwnedImage copy = image;
    int32_t status = 0;
    EXPECT_EQ(whiten(&image.image, measured, 0, &status), SFB_OK);
    // The run as a whole succeeds, and only the report's entry tells that the teeth step was left
    // out.
    EXPECT_EQ(status, SFB_STATUS_NOT_RUN);
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(image.planes[p], copy.planes[p]);
}

TEST_F(AstronautTeeth, TwoEnginesAtOnceMatchOneAfterTheOther)
{
    sfbtest::OwnedImage serial = sfbtest::toEngine(photo, GT_YUV420_P3);
    int32_t status = 0;
    ASSERT_EQ(whiten(&serial.image, measured, 200, &status), SFB_OK);
    sfbtest::OwnedImage a = sfbtest::toEngine(photo, GT_YUV420_P3), b = sfbtest::toEngine(photo, GT_YUV420_P3);
    int32_t sa = 0, sb = 0;
    // Both start as a failure, so a result that was not written by its thread cannot pass for
    // success.
    SfbResult ra = SFB_ERR_FAILED, rb = SFB_ERR_FAILED;
    std::thread ta([&] { ra = whiten(&a.image, measured, 200, &sa); });
    std::thread tb([&] { rb = whiten(&b.image, measured, 200, &sb); });
    // The results, statuses and planes are written by the threads and may be read only after both
    // joins.
    ta.join();
    tb.join();
    EXPECT_EQ(ra, SFB_OK);
    EXPECT_EQ(rb, SFB_OK);
    // Whitening changes luma and Cb, so all three planes are compared and not just the first.
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(a.planes[p], serial.planes[p]);
        EXPECT_EQ(b.planes[p], serial.planes[p]);
    }
}

} // namespace
