/*
 * Runs the face region analysis, the inner lip measurement and the lip mask on one photograph and
 * compares the results with the face measured in it. A test scales or turns photograph and face
 * alike, converts the picture to an engine format and hands both to analyse, which prepares the
 * core and leaves its result in the core's single analysis record. remeasureInnerLips works from
 * that record, so it has to follow analyse. Pictures are written only when an environment variable
 * names a folder.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CountingAllocator.h"
#include "FacePhotos.h"
#include "PhotoIO.h"
#include "SfbCore.h"
#include "SfbFaceRegionParts.h"
#include "SfbFaceShape.h"
#include "SfbImage.h"
#include "SfbMouthMask.h"
#include "SfbRegionAnalysis.h"
#include "SfbRegionMeasure.h"
#include "TestPhotos.h"

namespace {

// With SFB_TEST_PICTURES set to a folder, the measures drawn over the
// photograph are written there for a person to look at.
void drawMeasures(const vxmtest::Rgb8& photo, const SfbCoreFace& face, const SfbFaceAnalysis& a,
    const std::vector<SfbPoint>& innerLips, const char* name)
{
    const char* folder = std::getenv("SFB_TEST_PICTURES");
    if (!folder)
        return;
    vxmtest::Rgb8 out = photo;
    // Marks may run past the edge of the picture, so clipping is done here, dot by dot.
    const auto dot = [&](int32_t x, int32_t y, uint8_t r, uint8_t g, uint8_t b) {
        if (x < 0 || y < 0 || x >= out.width || y >= out.height)
            return;
        uint8_t* p = &out.pixels[(size_t(y) * out.width + x) * 3];
        p[0] = r, p[1] = g, p[2] = b;
    };
    const auto box = [&](const SfbBox& bx, uint8_t r, uint8_t g, uint8_t b) {
        for (int32_t x = bx.x; x < bx.x + bx.width; ++x)
            dot(x, bx.y, r, g, b), dot(x, bx.y + bx.height - 1, r, g, b);
        for (int32_t y = bx.y; y < bx.y + bx.height; ++y)
            dot(bx.x, y, r, g, b), dot(bx.x + bx.width - 1, y, r, g, b);
    };
    // Eye measures and quad corners are relative to the face box and need its origin added. Cheek
    // boxes and inner lip points are image coordinates already and are drawn as they stand.
    const int32_t fx = face.faceBox.x, fy = face.faceBox.y;
    for (const SfbEyeMeasure* e : { &a.eyeMeasure1, &a.eyeMeasure2 }) {
        for (int32_t d = -e->irisRadius; d <= e->irisRadius; ++d) {
            dot(fx + e->irisX + d, fy + e->irisY, 0, 255, 255);
            dot(fx + e->irisX, fy + e->irisY + d, 0, 255, 255);
        }
        for (int32_t d = -6; d <= 6; ++d) {
            dot(fx + e->irisX + d, fy + e->upperLid, 255, 255, 0);
            dot(fx + e->irisX + d, fy + e->lowerLid, 255, 255, 0);
        }
    }
    box(a.cheek1, 0, 255, 0);
    box(a.cheek2, 0, 255, 0);
    // The index wraps with % 4, so corner 3 is joined to corner 0. An edge gets 65 dots whatever
    // its length, so a long one comes out dotted.
    for (int c = 0; c < 4; ++c) {
        const auto& p = a.slimQuad.corners[c];
        const auto& q = a.slimQuad.corners[(c + 1) % 4];
        for (int t = 0; t <= 64; ++t)
            dot(fx + p[0] + (q[0] - p[0]) * t / 64, fy + p[1] + (q[1] - p[1]) * t / 64, 255, 0, 255);
    }
    for (const SfbPoint& p : innerLips)
        for (int32_t d = -1; d <= 1; ++d)
            dot(p.x + d, p.y, 255, 64, 0), dot(p.x, p.y + d, 255, 64, 0);
    vxmtest::savePng(std::string(folder) + "/" + name, vxmtest::reduced(out, 1024));
}

class AstronautRegions : public ::testing::Test {
protected:
    CountingAllocator allocator;
    SfbCore* core = nullptr;
    vxmtest::Rgb8 photo;
    sfbtest::MeasuredFace measured;

    void SetUp() override
    {
        std::string why;
        const std::string folder = vxmtest::testPhotoFolder(&why);
        VXM_NEED_TEST_PHOTOS(folder, why);
        ASSERT_TRUE(vxmtest::loadPhoto(folder + "/astronaut.png", &photo));
        ASSERT_TRUE(sfbtest::astronautFace(&measured, &why)) << why;
        ASSERT_EQ(SfbCoreCreate(allocator.get(), &core), SFB_OK);
    }
    void TearDown() override
    {
        // SetUp may stop before the core exists, and TearDown runs all the same.
        if (core)
            core->ops->Release(core);
        EXPECT_EQ(allocator.damaged.load(), 0);
        // Releasing the core has to give back the analysis record and the mouth curves too, since
        // analyse stores them in the core.
        EXPECT_EQ(allocator.live.load(), 0);
    }
    // Prepares the core for image and analyses face into a fresh record.
    // (The preparation turns a VU image into a UV one in place.)
    const SfbFaceAnalysis& analyse(const GT_IMAGE& image, SfbCoreFace& face)
    {
        // The reference returned at the end is to the core's one record: the next call frees its
        // curves and overwrites it. A caller that compares two results has to copy the first,
        // curves included.
        EXPECT_EQ(SfbCorePrepareRun(core, &image, nullptr, nullptr), SFB_OK);
        // The record is allocated once, from the core's own allocator because the core's release
        // frees it, and zeroed so that the curve pointers start out null.
        if (!core->faceAnalyses) {
            core->faceAnalyses = static_cast<SfbFaceAnalysis*>(SfbAlloc(allocator.get(), sizeof(SfbFaceAnalysis)));
            std::memset(core->faceAnalyses, 0, sizeof(SfbFaceAnalysis));
            core->faceAnalysisCount = 1;
        }
        SfbFaceAnalysis& a = core->faceAnalyses[0];
        // The record owns its curves. Freeing them has to come before the memset, which would wipe
        // the only pointers to them.
        SfbFree(allocator.get(), a.mouth.curveA);
        SfbFree(allocator.get(), a.mouth.curveB);
        SfbFree(allocator.get(), a.mouth.curveC);
        std::memset(&a, 0, sizeof(a));
        EXPECT_EQ(SfbAnalyzeFaceRegions(core, &core->image, &face, 1, 1), SFB_OK);
        return a;
    }
    // Clears the inner lip points (62-67) of m and measures the regions of
    // face again, which places them anew.
    void remeasureInnerLips(sfbtest::MeasuredFace& m, const SfbCoreFace& face)
    {
        // The measurement leaves a record alone when inner lip points are already set, so the old
        // ones must go first. The new ones reach m only if the landmarks of face refer to m's
        // points, so face has to be made from the same m.
        for (int i = 62; i <= 67; ++i)
            m.points[size_t(2 * i)] = m.points[size_t(2 * i + 1)] = 0;
        SfbFaceRegions record{};
        record.coreFace = face;
        record.valid = 1;
        record.shapeOk = 1;
        SfbMeasureFaceRegions(core, &record, 1, 1024, 1024);
    }
};

TEST_F(AstronautRegions, EyesMouthCheeksAndQuadAtTwoSizes)
{
    // Distances in pixels grow with the enlargement, so the limits are multiplied by factor: an
    // iris may be off by 3 pixels at 1x and by 12 at 4x, and its radius runs from 2 to 8 or from 8
    // to 32.
    for (int factor : { 1, 4 }) {
        SCOPED_TRACE(factor);
        sfbtest::MeasuredFace m = sfbtest::enlarged(measured, factor);
        sfbtest::OwnedImage image = sfbtest::toEngine(sfbtest::enlarged(photo, factor), GT_YUV420_P3);
        SfbCoreFace face = m.coreFace();
        const SfbFaceAnalysis& a = analyse(image.image, face);
        const SfbBox& box = face.faceBox;

        ASSERT_EQ(a.eyesFound, 1);
        const SfbEyeMeasure* eyes[2] = { &a.eyeMeasure1, &a.eyeMeasure2 };
        const SfbPoint irises[2] = { m.iris1, m.iris2 };
        for (int e = 0; e < 2; ++e) {
            // irisX and irisY count from the face box, the measured irises from the image corner.
            EXPECT_NEAR(eyes[e]->irisX + box.x, irises[e].x, 3 * factor) << "eye " << e;
            EXPECT_NEAR(eyes[e]->irisY + box.y, irises[e].y, 3 * factor) << "eye " << e;
            EXPECT_GE(eyes[e]->irisRadius, 2 * factor) << "eye " << e;
            EXPECT_LE(eyes[e]->irisRadius, 8 * factor) << "eye " << e;
            EXPECT_LT(eyes[e]->upperLid, eyes[e]->irisY) << "eye " << e;
            EXPECT_GT(eyes[e]->lowerLid, eyes[e]->irisY) << "eye " << e;
        }

        ASSERT_EQ(a.mouth.found, 1);
        EXPECT_NE(a.featureMask & 0x4u, 0u);
        // Rows grow downwards, so curveA is the top line, curveC the middle and curveB the bottom
        // one. The first and last column of the span are not checked.
        for (int32_t c = a.mouth.startColumn + 1; c < a.mouth.endColumn; ++c) {
            EXPECT_LT(a.mouth.curveA[c], a.mouth.curveC[c]) << c;
            EXPECT_LT(a.mouth.curveC[c], a.mouth.curveB[c]) << c;
        }
        if (factor > 1) // in the small copy the teeth leave a short span only
            EXPECT_GT(a.mouth.endColumn - a.mouth.startColumn, a.mouth.patchWidth / 2) << "the smile spans the mouth";

        // Cheeks about 0.6 of the eye distance below the eyes.
        ASSERT_EQ(a.cheeksFound, 1);
        const int32_t d = m.iris2.x - m.iris1.x;
        const SfbBox* cheeks[2] = { &a.cheek1, &a.cheek2 };
        const SfbBox* eyeBoxes[2] = { &face.eyeBox1, &face.eyeBox2 };
        for (int e = 0; e < 2; ++e) {
            // Measured from centre to centre, eye box down to cheek box. An eye distance of 50
            // would call for 50 * 6 / 10 = 30 pixels, give or take 3 at 1x.
            const int32_t down = (cheeks[e]->y + cheeks[e]->height / 2) - (eyeBoxes[e]->y + eyeBoxes[e]->height / 2);
            EXPECT_NEAR(down, d * 6 / 10, 3 * factor) << "cheek " << e;
        }

        // The slimming quad covers the lower face, inside the face box grown by half.
        ASSERT_EQ(a.slimQuad.valid, 1);
        EXPECT_NE(a.featureMask & 0x40u, 0u);
        // Corners are relative to the face box. A quarter of its size is allowed on either side
        // and below; for the eye check box.y is added, because the measured eye is an image row.
        for (const auto& corner : a.slimQuad.corners) {
            EXPECT_GE(corner[0], -box.width / 4);
            EXPECT_LE(corner[0], box.width + box.width / 4);
            EXPECT_GE(corner[1] + box.y, m.eye1.y) << "not above the eyes";
            EXPECT_LE(corner[1], box.height + box.height / 4);
        }
        // Corner 2 must lie below corner 0 by more than a third of the box, so a quad squeezed
        // flat fails.
        EXPECT_GT(a.slimQuad.corners[2][1] - a.slimQuad.corners[0][1], box.height / 3);
        // photo is the unscaled picture, so only the measures taken at 1x fit on it.
        if (factor == 1)
            drawMeasures(photo, face, a, {}, "astronaut-regions.png");
    }
}

TEST_F(AstronautRegions, TurnedPhotographGivesTurnedMeasures)
{
    for (int degrees : { 90, -90, 180 }) {
        SCOPED_TRACE(degrees);
        // Face and picture turn by the same angle. The points also need the size of the unturned
        // picture to land in the right place in the turned one.
        sfbtest::MeasuredFace m = sfbtest::turned(measured, degrees, photo.width, photo.height);
        sfbtest::OwnedImage image = sfbtest::toEngine(sfbtest::turned(photo, degrees), GT_YUV420_P3);
        SfbCoreFace face = m.coreFace();
        const SfbFaceAnalysis& a = analyse(image.image, face);
        EXPECT_EQ(a.eyesFound, 1) << a.eyeMeasure1.irisRadius << " " << a.eyeMeasure2.irisRadius << " "
                                  << a.eyeMeasure1.found << a.eyeMeasure2.found;
        EXPECT_NEAR(a.eyeMeasure1.irisX + face.faceBox.x, m.iris1.x, 3);
        EXPECT_NEAR(a.eyeMeasure1.irisY + face.faceBox.y, m.iris1.y, 3);
        EXPECT_NEAR(a.eyeMeasure2.irisX + face.faceBox.x, m.iris2.x, 3);
        EXPECT_NEAR(a.eyeMeasure2.irisY + face.faceBox.y, m.iris2.y, 3);
        EXPECT_EQ(a.mouth.found, 1);
    }
}

TEST_F(AstronautRegions, ChromaLayoutsGiveTheSameRecord)
{
    SfbCoreFace face = measured.coreFace();
    sfbtest::OwnedImage three = sfbtest::toEngine(photo, GT_YUV420_P3);
    // Held by value, because the analyses in the loop below reuse the same record in the core.
    const SfbFaceAnalysis reference = analyse(three.image, face);
    // The copy shares its curve pointers with the core's record, and the next analyse frees them.
    // The curves are therefore copied into vectors while they still exist.
    const std::vector<int32_t> traces[3] = {
        std::vector<int32_t>(reference.mouth.curveA, reference.mouth.curveA + reference.mouth.patchWidth),
        std::vector<int32_t>(reference.mouth.curveB, reference.mouth.curveB + reference.mouth.patchWidth),
        std::vector<int32_t>(reference.mouth.curveC, reference.mouth.curveC + reference.mouth.patchWidth),
    };
    for (uint32_t format : { GT_YUV420_P2, GT_YVU420_P2 }) {
        SCOPED_TRACE(format);
        // A fresh picture for each format, as the preparation can rewrite the chroma in place.
        sfbtest::OwnedImage two = sfbtest::toEngine(photo, format);
        const SfbFaceAnalysis& a = analyse(two.image, face);
        EXPECT_EQ(a.featureMask, reference.featureMask);
        EXPECT_EQ(std::memcmp(&a.eyeMeasure1, &reference.eyeMeasure1, sizeof(SfbEyeMeasure)), 0);
        EXPECT_EQ(std::memcmp(&a.eyeMeasure2, &reference.eyeMeasure2, sizeof(SfbEyeMeasure)), 0);
        EXPECT_EQ(std::memcmp(&a.slimQuad, &reference.slimQuad, sizeof(SfbFaceQuad)), 0);
        EXPECT_EQ(std::memcmp(&a.cheek1, &reference.cheek1, sizeof(SfbBox)), 0);
        EXPECT_EQ(a.mouth.startColumn, reference.mouth.startColumn);
        EXPECT_EQ(a.mouth.endColumn, reference.mouth.endColumn);
        // patchWidth is the length of the arrays read below, so the widths have to agree before
        // the curves can be compared.
        ASSERT_EQ(a.mouth.patchWidth, reference.mouth.patchWidth);
        EXPECT_EQ(std::vector<int32_t>(a.mouth.curveA, a.mouth.curveA + a.mouth.patchWidth), traces[0]);
        EXPECT_EQ(std::vector<int32_t>(a.mouth.curveB, a.mouth.curveB + a.mouth.patchWidth), traces[1]);
        EXPECT_EQ(std::vector<int32_t>(a.mouth.curveC, a.mouth.curveC + a.mouth.patchWidth), traces[2]);
    }
}

TEST_F(AstronautRegions, EveryEngineFormatFindsTheFace)
{
    struct Case {
        uint32_t format;
        const char* name;
    } cases[] = { { GT_YUV420_P3, "three-plane 4:2:0" }, { GT_YUV420_P2, "two-plane 4:2:0" },
        { GT_YVU420_P2, "two-plane 4:2:0, VU" }, { GT_YUYV, "YUYV" }, { GT_UYVY, "UYVY" },
        { GT_YUV422_P3, "three-plane 4:2:2" }, { GT_YUV444_P3, "three-plane 4:4:4" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sfbtest::OwnedImage image = sfbtest::toEngine(photo, c.format);
        ASSERT_EQ(image.image.format, c.format);
        // The way back stays near the photograph.
        const vxmtest::Rgb8 back = sfbtest::toRgb(image.image);
        ASSERT_EQ(back.pixels.size(), photo.pixels.size());
        // Sums the absolute difference over the colour bytes. The division below truncates, so a
        // mean of 5.9 passes and 6.0 fails.
        int64_t error = 0;
        for (size_t i = 0; i < back.pixels.size(); ++i)
            error += std::abs(int(back.pixels[i]) - int(photo.pixels[i]));
        EXPECT_LT(error / int64_t(back.pixels.size()), 6);

        SfbCoreFace face = measured.coreFace();
        const SfbFaceAnalysis& a = analyse(image.image, face);
        EXPECT_EQ(a.eyesFound, 1);
        EXPECT_NEAR(a.eyeMeasure1.irisX + face.faceBox.x, measured.iris1.x, 3);
        EXPECT_NEAR(a.eyeMeasure2.irisX + face.faceBox.x, measured.iris2.x, 3);
        EXPECT_EQ(a.mouth.found, 1);
        EXPECT_EQ(a.slimQuad.valid, 1);
    }
}

TEST_F(AstronautRegions, ShapeCheckAndInnerLips)
{
    // The mouth of the enlarged copy: in the small one the bright teeth leave
    // too short an opening for the inner lines.
    sfbtest::MeasuredFace m = sfbtest::enlarged(measured, 4);
    sfbtest::OwnedImage image = sfbtest::toEngine(sfbtest::enlarged(photo, 4), GT_YUV420_P3);
    SfbCoreFace face = m.coreFace();
    // Leaves the mouth trace in the core for remeasureInnerLips; the returned record itself is not
    // needed here.
    analyse(image.image, face);
    EXPECT_EQ(SfbCheckFaceShape(core, &image.image, &face), 1);
    remeasureInnerLips(m, face);
    const int pairs[3][2] = { { 33, 42 }, { 35, 41 }, { 37, 40 } };
    for (int j = 0; j < 3; ++j) {
        const int up = 62 + j, low = 65 + j;
        // x is the midpoint of the outer pair. Going down, the order must be outer upper lip,
        // upper inner point, lower inner point, outer lower lip, with no two on the same row.
        EXPECT_NEAR(m.x(up), (m.x(pairs[j][0]) + m.x(pairs[j][1])) / 2, 1) << up;
        EXPECT_LT(m.y(up), m.y(low)) << "open smile at " << up;
        EXPECT_GT(m.y(up), m.y(pairs[j][0])) << up;
        EXPECT_LT(m.y(low), m.y(pairs[j][1])) << low;
    }
    std::vector<SfbPoint> lips;
    for (int i = 62; i <= 67; ++i)
        lips.push_back({ m.x(i) / 4, m.y(i) / 4 });
    // The empty analysis has nothing to show: its boxes draw no dots and its other marks collapse
    // into a bar 13 pixels wide at the face box corner. What remains visible is the lip points,
    // divided by 4 above to fit the unscaled photograph.
    drawMeasures(photo, measured.coreFace(), SfbFaceAnalysis{}, lips, "astronaut-inner-lips.png");
}

TEST_F(AstronautRegions, LipMaskOfTheEnlargedPhotograph)
{
    const int factor = 4;
    sfbtest::MeasuredFace m = sfbtest::enlarged(measured, factor);
    sfbtest::OwnedImage image = sfbtest::toEngine(sfbtest::enlarged(photo, factor), GT_YUV420_P3);
    // A prepared core is enough for the mask. No analysis is run, as the inner lip points come
    // with the measured face.
    ASSERT_EQ(SfbCorePrepareRun(core, &image.image, nullptr, nullptr), SFB_OK);
    SfbFaceRegions record{};
    record.coreFace = m.coreFace();
    const uint8_t mouth[12] = { 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43 };
    GT_IMAGE mask{};
    ASSERT_EQ(SfbBuildMouthMask(core, &record, mouth, 12, &mask), SFB_OK);
    const int f = 2; // 2048 x 2048 fits; a mouth over 100 pixels halves
    ASSERT_EQ(mask.width, 2048u / f);
    // Takes coordinates of the enlarged picture and divides them by f, so x = 801 reads mask
    // column 400.
    const auto at = [&](int32_t x, int32_t y) { return mask.planes[0].plane[size_t(y / f) * mask.width + size_t(x / f)]; };
    const int32_t x = m.x(35);
    // The samples lie on the column of point 35. Midway between outer and inner line the mask must
    // be nearly full on both lips; midway between the two inner lines it must be 0.
    const int32_t upperLip = (m.y(35) + m.y(63)) / 2, lowerLip = (m.y(66) + m.y(41)) / 2;
    EXPECT_GE(at(x, upperLip), 250);
    EXPECT_GE(at(x, lowerLip), 250);
    EXPECT_EQ(at(x, (m.y(63) + m.y(66)) / 2), 0) << "the opening";
    EXPECT_EQ(at(x, m.y(35) - 40), 0) << "beyond the blur";
    EXPECT_EQ(at(x, m.y(41) + 40), 0) << "beyond the blur";
    if (const char* folder = std::getenv("SFB_TEST_PICTURES")) {
        // The mouth of the enlarged photograph with the mask laid over in red.
        const SfbBox crop = { m.x(32) - 60, m.y(35) - 60, m.x(38) - m.x(32) + 120, m.y(41) - m.y(35) + 120 };
        const vxmtest::Rgb8 big = sfbtest::enlarged(photo, factor);
        vxmtest::Rgb8 out;
        out.width = crop.width;
        out.height = crop.height;
        out.pixels.resize(size_t(out.width) * out.height * 3);
        for (int32_t y = 0; y < crop.height; ++y)
            for (int32_t x = 0; x < crop.width; ++x) {
                const uint8_t* p = &big.pixels[(size_t(crop.y + y) * big.width + crop.x + x) * 3];
                uint8_t* o = &out.pixels[(size_t(y) * out.width + x) * 3];
                const int v = at(crop.x + x, crop.y + y);
                // Blends towards pure red by the mask value v: 0 keeps the photograph, 255 gives
                // 255, 0, 0. A red of 100 with v = 128 gives 45340 / 255 = 177.
                o[0] = uint8_t((p[0] * (255 - v) + 255 * v) / 255);
                o[1] = uint8_t(p[1] * (255 - v) / 255);
                o[2] = uint8_t(p[2] * (255 - v) / 255);
            }
        vxmtest::savePng(std::string(folder) + "/astronaut-lip-mask.png", out);
    }
    // The mask belongs to the caller, and TearDown expects no allocation to be left.
    SfbImageFree(allocator.get(), &mask);
}

} // namespace
namespace {
// Inner lips found in the photograph when the landmarks bring none: every
// upper point above its lower one at each size, at 1x (where the mouth trace
// follows the lower lip) within two pixels of the measured lines and when
// enlarged within one and a half (scaled).
TEST_F(AstronautRegions, InnerLipsFromThePhotographInOrderAndNearTheMeasuredOnes)
{
    // Both the picture and the face are enlarged by factor, so a row in m divided by factor is a
    // row of the photograph.
    for (int factor : { 1, 2, 4, 12 }) {
        SCOPED_TRACE(testing::Message() << factor << "x");
        sfbtest::MeasuredFace m = sfbtest::enlarged(measured, factor);
        sfbtest::OwnedImage image = sfbtest::toEngine(sfbtest::enlarged(photo, factor), GT_YUV420_P3);
        SfbCoreFace face = m.coreFace();
        const SfbFaceAnalysis& a = analyse(image.image, face);
        ASSERT_EQ(a.mouth.found, 1);
        // Keeps the measured inner lips, because remeasureInnerLips sets those in m to 0 and has
        // the new ones put there.
        const sfbtest::MeasuredFace ref = m;
        remeasureInnerLips(m, face);
        for (int j = 0; j < 3; ++j) {
            const int up = 62 + j, low = 65 + j;
            // Rows are printed in photograph pixels, so the numbers of the four sizes can be
            // compared directly.
            std::printf("%dx: %d at %.1f (measured %.1f), %d at %.1f (measured %.1f)\n", factor, up,
                m.y(up) / double(factor), ref.y(up) / double(factor), low, m.y(low) / double(factor),
                ref.y(low) / double(factor));
            EXPECT_LT(m.y(up), m.y(low)) << up;
            // At 1x the limit is a flat 2 pixels. The other branch allows 3 pixels at 2x, 6 at 4x
            // and 18 at 12x.
            if (factor == 1) {
                EXPECT_NEAR(m.y(up), ref.y(up), 2) << up;
                EXPECT_NEAR(m.y(low), ref.y(low), 2) << low;
            } else {
                // Larger, where the trace follows the analysis's mouth lines
                // and those can end inside the teeth: the teeth's edges.
                EXPECT_NEAR(m.y(up), ref.y(up), 1.5 * factor) << up;
                EXPECT_NEAR(m.y(low), ref.y(low), 1.5 * factor) << low;
            }
        }
    }
}
} // namespace
