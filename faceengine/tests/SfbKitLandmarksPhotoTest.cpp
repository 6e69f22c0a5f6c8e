// The face kit's landmark fit on the astronaut photograph in several views,
// checked against the hand-measured face, the engine's 47-point template and
// the landmark shape checks. Built twice: with the 68-point model and with it
// hidden (the kit then places the template from the eye centres).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "CountingAllocator.h"
#include "FacePhotos.h"
#include "LibFaceRecords.h"
#include "SfbClassifier.h"
#include "SfbFaceShape.h"
#include "TestPhotos.h"

extern "C" const LfKit* LibFaceGetKit();

namespace {

struct Point {
    double x, y;
};

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

struct Grey {
    // Rows are packed without padding, so the width doubles as the stride wherever this image is
    // passed on.
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    uint8_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

struct View {
    const char* name;
    Grey image;
    // The map must mirror exactly how the view's pixels were made, since measured positions are
    // compared only after going through it.
    std::function<Point(Point)> map; // photograph pixels to the view's
    bool mirrored = false;
};

// The attribute is for the build with the model hidden, where the one remaining test works on the
// photograph itself and does not call this function.
[[maybe_unused]] std::vector<View> views(const Grey& a)
{
    const int W = a.width, H = a.height;
    std::vector<View> v;
    v.push_back({ "as it is", a, [](Point p) { return p; } });
    Grey m{ W, H, std::vector<uint8_t>(a.pixels.size()) };
    // The quarter turns swap width and height. Copying m.pixels merely gives the buffers their
    // size; the loop below overwrites each value.
    Grey r90{ H, W, m.pixels }, rm90{ H, W, m.pixels }, r180{ W, H, m.pixels };
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            m.pixels[size_t(y) * W + (W - 1 - x)] = a.at(x, y);
            // Photograph pixel (x, y) goes to column H - 1 - y of row x, so the top left corner
            // ends up at the top right. The map pushed for this view states the same rule for
            // points.
            r90.pixels[size_t(x) * H + (H - 1 - y)] = a.at(x, y);
            rm90.pixels[size_t(W - 1 - x) * H + y] = a.at(x, y);
            r180.pixels[size_t(H - 1 - y) * W + (W - 1 - x)] = a.at(x, y);
        }
    v.push_back({ "mirrored", m, [W](Point p) { return Point{ W - 1 - p.x, p.y }; }, true });
    v.push_back({ "turned 90", r90, [H](Point p) { return Point{ H - 1 - p.y, p.x }; } });
    v.push_back({ "turned -90", rm90, [W](Point p) { return Point{ p.y, W - 1 - p.x }; } });
    v.push_back({ "turned 180", r180, [W, H](Point p) { return Point{ W - 1 - p.x, H - 1 - p.y }; } });
    for (double degrees : { 30.0, -30.0 }) {
        const int side = 740;
        const double c = std::cos(degrees * M_PI / 180), s = std::sin(degrees * M_PI / 180);
        const double cx = (W - 1) / 2.0, cy = (H - 1) / 2.0, k = (side - 1) / 2.0;
        Grey t{ side, side, std::vector<uint8_t>(size_t(side) * side, 128) };
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                // The loop walks over the output and looks up the source for each pixel, so
                // rotation leaves no holes. Output pixels that fall outside the photograph keep
                // the grey value 128.
                const int sx = int(std::lround(cx + c * (x - k) + s * (y - k)));
                const int sy = int(std::lround(cy - s * (x - k) + c * (y - k)));
                if (sx >= 0 && sy >= 0 && sx < W && sy < H)
                    t.pixels[size_t(y) * side + x] = a.at(sx, sy);
            }
        v.push_back({ degrees > 0 ? "turned 30" : "turned -30", t, [=](Point p) {
                         // The inverse of the lookup above: at 30 degrees a point 100 pixels right
                         // of the photograph's centre moves to 86.6 right of and 50 below the
                         // view's centre. Capture is by value because the map is called after
                         // these locals are gone.
                         return Point{ k + c * (p.x - cx) - s * (p.y - cy), k + s * (p.x - cx) + c * (p.y - cy) };
                     } });
    }
    for (int side : { 2048, 256 }) {
        // One factor taken from the width serves both axes, so the photograph must be square to
        // fill the view undistorted.
        const double f = double(side) / W;
        Grey g{ side, side, std::vector<uint8_t>(size_t(side) * side) };
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                g.pixels[size_t(y) * side + x] = a.at(std::min(W - 1, int(x / f)), std::min(H - 1, int(y / f)));
        v.push_back({ side == 2048 ? "at 2048" : "at 256", g,
            [f](Point p) { return Point{ (p.x + 0.5) * f - 0.5, (p.y + 0.5) * f - 0.5 }; } });
    }
    return v;
}

GT_IMAGE greyImage(const Grey& g)
{
    GT_IMAGE image{};
    image.format = GT_GREY8;
    image.width = uint32_t(g.width);
    image.height = uint32_t(g.height);
    image.planes[0].stride = uint32_t(g.width);
    // The image borrows the pixels of g, so g has to outlive it and the plane must not be passed
    // to SfbImageFree. The cast only bridges the plane's non-const type.
    image.planes[0].plane = const_cast<uint8_t*>(g.pixels.data());
    return image;
}

struct Found {
    LfFace face{};
    // The length follows the count the kit reports: 124 values with the model hidden, 136 with it,
    // when six inner lip points come after the 62.
    std::vector<int32_t> points; // 62 (x, y)
    // Stays at -1 until the locator has been asked, so a face without an answer cannot pass for a
    // success, which is 0.
    int32_t answer = -1;
};

// The kit's faces in g and each one's landmark answer.
std::vector<Found> detectAndFit(const Grey& g, CountingAllocator& allocator)
{
    const LfKit* kit = LibFaceGetKit();
    // The list has no separate length and ends with kLfAngleListEnd. The detector gets only its
    // address, and static storage keeps it valid throughout.
    static const int16_t angles[] = { 0, 90, -90, 30, -30, 60, -60, 45, -45, 135, -135, 180, kLfAngleListEnd };
    LfDetectorParams params;
    std::memset(&params, 0, sizeof(params));
    params.size = sizeof(params);
    params.rollAngles = angles;
    LfDetector* d = nullptr;
    EXPECT_EQ(kit->DetectorCreate(allocator.get(), &params, &d), 0);
    LfDetectRequest r;
    std::memset(&r, 0, sizeof(r));
    r.size = sizeof(r);
    r.width = g.width;
    r.height = g.height;
    r.stride = g.width;
    r.format = LF_FORMAT_GREY8;
    r.pixels = g.pixels.data();
    r.planes[0].stride = g.width;
    r.planes[0].plane = g.pixels.data();
    EXPECT_EQ(kit->Detect(d, &r, nullptr, nullptr), 0);
    std::vector<Found> out;
    // A null face starts the walk and a null result ends it. Each face is copied by value because
    // the detector is released before the faces are used again.
    for (const LfFace* f = kit->NextFace(d, nullptr); f; f = kit->NextFace(d, f))
        out.push_back({ *f, {}, -1 });
    kit->DetectorRelease(d);

    const LfLocatorParams lp = { int32_t(sizeof(LfLocatorParams)), 0, 0 };
    LfLocator* l = nullptr;
    EXPECT_EQ(kit->LocatorCreate(allocator.get(), &lp, &l), 0);
    for (const Found& f : out) {
        LfLocatorFace lf;
        std::memset(&lf, 0, sizeof(lf));
        lf.size = sizeof(lf);
        lf.x = f.face.x;
        lf.y = f.face.y;
        lf.width = f.face.width;
        lf.height = f.face.height;
        // Each eye is given to the locator as the centre of its detected box: a box at x = 100
        // with width 31 gives 100 + 15 = 115.
        lf.eye1X = f.face.eye1[0] + f.face.eye1[2] / 2;
        lf.eye1Y = f.face.eye1[1] + f.face.eye1[3] / 2;
        lf.eye2X = f.face.eye2[0] + f.face.eye2[2] / 2;
        lf.eye2Y = f.face.eye2[1] + f.face.eye2[3] / 2;
        EXPECT_EQ(kit->LocatorAddFace(l, &lf), 0);
    }
    const GT_IMAGE image = greyImage(g);
    EXPECT_EQ(kit->LocatorRun(l, &image), 0);
    // Faces were added in the order of out, so index i means the same face on both sides. The
    // points are copied here because the locator is released right after the loop.
    for (size_t i = 0; i < out.size(); ++i) {
        const int32_t* p = nullptr;
        int32_t n = 0;
        out[i].answer = kit->LocatorGetLandmarks(l, int32_t(i), &p, &n);
        if (p && n > 0)
            out[i].points.assign(p, p + 2 * n);
    }
    kit->LocatorRelease(l);
    return out;
}

// Mean distance, in patch pixels, of the first 47 points from the template
// placed on them by the best similarity.
double templateResidual(const std::vector<int32_t>& points)
{
    std::vector<int32_t> fine(2 * kSfbTemplatePoints);
    // The fit works in 1/1024 units on both sides, so whole image pixels are scaled up to match
    // the template. The caller must supply at least kSfbTemplatePoints points.
    for (int i = 0; i < 2 * kSfbTemplatePoints; ++i)
        fine[size_t(i)] = points[size_t(i)] * 1024;
    int32_t t[6];
    EXPECT_EQ(SfbFitSimilarity(kSfbTemplatePoints, SfbClassifierTemplate, fine.data(), t), SFB_OK);
    // t[0] and t[3] form the first column of the transform, whose length is the scale times 1024.
    // Dividing each miss by the scale makes the result independent of the view's size: at scale 2,
    // a miss of 3 image pixels counts as 1.5.
    const double scale = std::hypot(t[0], t[3]) / 1024; // image pixels per patch pixel
    double sum = 0;
    for (int i = 0; i < kSfbTemplatePoints; ++i) {
        const double u = SfbClassifierTemplate[2 * i] / 1024.0, v = SfbClassifierTemplate[2 * i + 1] / 1024.0;
        const double x = (t[2] + t[0] * u + t[1] * v) / 1024, y = (t[5] + t[3] * u + t[4] * v) / 1024;
        sum += std::hypot(x - points[size_t(2 * i)], y - points[size_t(2 * i + 1)]) / scale;
    }
    return sum / kSfbTemplatePoints;
}

SfbBox box(const int32_t b[4]) { return SfbBox{ b[0], b[1], b[2], b[3] }; }

class KitLandmarks : public ::testing::Test {
protected:
    void SetUp() override
    {
#ifdef HIDE_LANDMARK_MODEL
        setenv("LIBFACE_LANDMARK_MODEL", "", 1);
#endif
        std::string why;
        folder = vxmtest::testPhotoFolder(&why);
        VXM_NEED_TEST_PHOTOS(folder, why);
        ASSERT_TRUE(sfbtest::astronautFace(&measured, &why)) << why;
        vxmtest::Rgb8 rgb;
        ASSERT_TRUE(vxmtest::loadPhoto(folder + "/astronaut.png", &rgb));
        astronaut = { rgb.width, rgb.height, std::vector<uint8_t>(size_t(rgb.width) * rgb.height) };
        for (size_t i = 0; i < astronaut.pixels.size(); ++i)
            astronaut.pixels[i] = uint8_t(
                (77 * rgb.pixels[3 * i] + 150 * rgb.pixels[3 * i + 1] + 29 * rgb.pixels[3 * i + 2] + 128) >> 8);
    }
    Point ref(int i) const { return { double(measured.x(i)), double(measured.y(i)) }; }
    std::string folder;
    sfbtest::MeasuredFace measured;
    Grey astronaut;
};

#ifndef HIDE_LANDMARK_MODEL
TEST_F(KitLandmarks, FitMatchesTheMeasuredFaceInEveryView)
{
    for (const View& v : views(astronaut)) {
        SCOPED_TRACE(v.name);
        CountingAllocator allocator;
        const std::vector<Found> found = detectAndFit(v.image, allocator);
        ASSERT_EQ(found.size(), 1u);
        ASSERT_EQ(found[0].answer, 0);
        ASSERT_EQ(found[0].points.size(), 136u) << "62 points and the six inner lip points";
        const std::vector<int32_t>& p = found[0].points;
        const auto at = [&](int i) { return Point{ double(p[size_t(2 * i)]), double(p[size_t(2 * i + 1)]) }; };

        // Eye and mouth corners; the mirror swaps the two eyes and mouth
        // corners. The measured outer eye corners are where the lid lines
        // meet, a few pixels beyond where the fit ends the eye's white.
        const double eyes = distance(v.map({ double(measured.iris1.x), double(measured.iris1.y) }),
            v.map({ double(measured.iris2.x), double(measured.iris2.y) }));
        const struct {
            // In the mirrored view the kit still numbers points by their place in the image, so
            // its point 12 is compared with measured point 18, and 18 with 12.
            int point, mirror;
            double within; // eye distances
        } corners[] = { { 12, 18, 0.12 }, { 15, 21, 0.14 }, { 18, 12, 0.12 }, { 21, 15, 0.14 }, { 32, 38, 0.12 },
            { 38, 32, 0.12 } };
        for (const auto& c : corners)
            EXPECT_LT(distance(at(c.point), v.map(ref(v.mirrored ? c.mirror : c.point))), c.within * eyes)
                << "point " << c.point;
        // The inner lips along the teeth, the upper line above the lower
        // (the mirror swaps the mouth's left and right).
        const int mirrorOf[6] = { 64, 63, 62, 67, 66, 65 };
        // The table is indexed by i - 62. It swaps 62 with 64 and 65 with 67, while the middle
        // points 63 and 66 map to themselves.
        for (int i = 62; i <= 67; ++i)
            EXPECT_LT(distance(at(i), v.map(ref(v.mirrored ? mirrorOf[i - 62] : i))), 0.12 * eyes) << "point " << i;

        // The smiling mouth is wider and the brows longer than the
        // template's: their corners lie 3 to 6 patch pixels off it.
        EXPECT_LT(templateResidual(p), 1.75);

        // Room for 251 points, one more than the capacity declared below. The entries after the
        // fitted points remain zero.
        std::vector<int32_t> slots(2 * 251, 0);
        std::copy(p.begin(), p.end(), slots.begin());
        SfbCoreFace face{};
        face.faceBox = { found[0].face.x, found[0].face.y, found[0].face.width, found[0].face.height };
        face.rollAngle = found[0].face.roll;
        face.eyeBox1 = box(found[0].face.eye1);
        face.eyeBox2 = box(found[0].face.eye2);
        face.landmarks = slots.data();
        face.landmarkCapacity = 250;
        int32_t* upright = nullptr;
        ASSERT_EQ(SfbLandmarksToUpright(allocator.get(), face.faceBox.width, &face, &upright), SFB_OK);
        EXPECT_EQ(SfbShapeOrderOk(upright), 1);
        EXPECT_EQ(SfbShapeHeightsOk(upright), 1);
        SfbFree(allocator.get(), upright);
        // Checked after the upright copy is freed, so it covers that block together with
        // everything the detector and the locator took from the same allocator.
        EXPECT_EQ(allocator.live, 0);
    }
}
#else
TEST_F(KitLandmarks, TemplateFromTheEyesWithoutTheModel)
{
    CountingAllocator allocator;
    const std::vector<Found> found = detectAndFit(astronaut, allocator);
    ASSERT_EQ(found.size(), 1u);
    ASSERT_EQ(found[0].answer, 0);
    ASSERT_EQ(found[0].points.size(), 124u);
    const std::vector<int32_t>& p = found[0].points;
    // Coarse, but placed on the eyes: each eye contour around its iris.
    const double eyes = distance({ double(measured.iris1.x), double(measured.iris1.y) },
        { double(measured.iris2.x), double(measured.iris2.y) });
    for (int first : { 12, 18 }) {
        // The mean of the six contour points stands for the eye's centre. A wide limit of 0.3 eye
        // distances is used because the template is placed without looking at the lids.
        double x = 0, y = 0;
        for (int i = first; i < first + 6; ++i) {
            x += p[size_t(2 * i)] / 6.0;
            y += p[size_t(2 * i + 1)] / 6.0;
        }
        const SfbPoint iris = first == 12 ? measured.iris1 : measured.iris2;
        EXPECT_LT(distance({ x, y }, { double(iris.x), double(iris.y) }), 0.3 * eyes) << first;
    }
    // The limit is much tighter than the fitted model's 1.75, because these points should be a
    // placed template already. They are whole pixels, so a small residual is left even for an
    // exact placement.
    EXPECT_LT(templateResidual(p), 0.5) << "the template itself";
    std::vector<int32_t> slots(2 * 251, 0);
    std::copy(p.begin(), p.end(), slots.begin());
    SfbCoreFace face{};
    face.faceBox = { found[0].face.x, found[0].face.y, found[0].face.width, found[0].face.height };
    face.rollAngle = found[0].face.roll;
    face.eyeBox1 = box(found[0].face.eye1);
    face.eyeBox2 = box(found[0].face.eye2);
    face.landmarks = slots.data();
    face.landmarkCapacity = 250;
    int32_t* upright = nullptr;
    ASSERT_EQ(SfbLandmarksToUpright(allocator.get(), face.faceBox.width, &face, &upright), SFB_OK);
    EXPECT_EQ(SfbShapeOrderOk(upright), 1);
    EXPECT_EQ(SfbShapeHeightsOk(upright), 1);
    SfbFree(allocator.get(), upright);
    EXPECT_EQ(allocator.live, 0);
}
#endif

} // namespace
