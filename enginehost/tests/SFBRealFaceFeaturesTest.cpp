// Mouth and eye features on faces that the glue detects and fits by itself
// (the kit of the bin folder), on the astronaut and grace_hopper, as they
// are and enlarged 12x: where each feature changes the photograph. With
// SFB_TEST_PICTURES set to a folder, before and after crops of each run are
// written there.

#include "SFB.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FacePhotos.h"
#include "PhotoIO.h"
#include "PrecalcParams.h"
#include "SfbEngine.h"
#include "SfbFaceKit.h"
#include "TestImages.h"
#include "TestPhotos.h"

// Declared here by hand with C linkage. SetUp passes the table it returns to SfbSetFaceKit.
extern "C" const LfKit* LibFaceGetKit();

namespace {

// A position in the photograph's pixels, as a continuous coordinate: the centre of pixel 10 lies
// at 10.5.
struct Pt {
    double x, y;
};

// Even-odd rule: a ray to the right flips the result at each edge it crosses. In a square from 0
// to 4, the point (1, 1) crosses only the right side and is inside, while (-1, 1) crosses two
// sides and is outside. The first condition also drops horizontal edges, so the division never has
// a zero divisor. The points have to follow the outline in order, and an empty polygon contains
// nothing.
bool inside(const std::vector<Pt>& polygon, double x, double y)
{
    bool in = false;
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Pt& a = polygon[i];
        const Pt& b = polygon[j];
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
            in = !in;
    }
    return in;
}

// A photograph run through the glue: its faces detected and analysed.
struct Glued {
    // The untouched photograph. Results are compared with it and the working image is restored
    // from it.
    vxmtest::Rgb8 photo;
    // The working copy, which the glue changes in place.
    TestImage image;
    // Carries the analysis from SFB_InitAnalyze to each later SFB_Process, and is freed by the
    // destructor.
    PrecalcParams pre{ nullptr };
    SFB_FACE* faces = nullptr;
    int count = 0;

    // Analyses the photograph once, so that several features can be tried on the same faces. The
    // checks are EXPECT because the fatal ones return from the function, which a constructor does
    // not allow. Tests therefore assert on count before they touch faces.
    explicit Glued(const vxmtest::Rgb8& rgb)
        : photo(rgb)
    {
        image.width = rgb.width;
        image.height = rgb.height;
        image.samples = 3;
        // The pixels have to be in place before descriptor() is called, since the analysis reads
        // the image through that descriptor.
        image.bytes = rgb.pixels;
        pre.sfbEnabled = true;
        VexmoorImageTransfer d = image.descriptor();
        EXPECT_TRUE(SFB_InitAnalyze(&d, nullptr, true, false, true, &pre, nullptr, 0));
        EXPECT_TRUE(SFB_GetFaceList(&pre, &faces, &count));
    }
    ~Glued() { SFB_Free(&pre); }

    // The photograph after one run with p (the image is put back after).
    vxmtest::Rgb8 retouched(const ParametersPC& p)
    {
        // SFB_Process writes its result into image.bytes. The result is copied out and the
        // original pixels are put back, so the next feature starts from the plain photograph and
        // not from the last retouch.
        VexmoorImageTransfer d = image.descriptor();
        EXPECT_TRUE(SFB_Process(p, &d, false, false, false, &pre));
        vxmtest::Rgb8 out = photo;
        out.pixels = image.bytes;
        image.bytes = photo.pixels;
        return out;
    }
};

// Change of a pixel: the sum of its three channel differences.
int changeAt(const vxmtest::Rgb8& a, const vxmtest::Rgb8& b, int x, int y)
{
    // Rows are packed at 3 bytes per pixel, and both images must have the same size. The index is
    // computed as size_t because the enlarged photographs are big. The bytes are subtracted as
    // int, so a darker result counts like a brighter one, and the sum runs from 0 to 765.
    const size_t i = 3 * (size_t(y) * a.width + x);
    return std::abs(a.pixels[i] - b.pixels[i]) + std::abs(a.pixels[i + 1] - b.pixels[i + 1])
        + std::abs(a.pixels[i + 2] - b.pixels[i + 2]);
}

// Share of the whole change that lies inside the polygon (0 when nothing
// changed), and the whole change.
std::pair<double, double> shareInside(const vxmtest::Rgb8& before, const vxmtest::Rgb8& after,
    const std::vector<Pt>& polygon)
{
    double in = 0, all = 0;
    for (int y = 0; y < before.height; ++y)
        for (int x = 0; x < before.width; ++x) {
            const int c = changeAt(before, after, x, y);
            if (!c)
                continue;
            all += c;
            // The polygon is tested at the centre of the pixel, to match outlines whose points are
            // pixel centres.
            if (inside(polygon, x + 0.5, y + 0.5))
                in += c;
        }
    // The second value is a sum of whole numbers, so an unchanged picture gives exactly 0, which
    // the closed mouth test compares with.
    return { all > 0 ? in / all : 0.0, all };
}

// Before and after of a box (in the photograph's pixels) side by side,
// enlarged to about 400 pixels wide, into SFB_TEST_PICTURES.
void savePicture(const vxmtest::Rgb8& before, const vxmtest::Rgb8& after, int x0, int y0, int w, int h,
    const std::string& name)
{
    const char* folder = std::getenv("SFB_TEST_PICTURES");
    if (!folder)
        return;
    // Whole-number enlargement: a box 50 wide is enlarged 8 times to 400, and one 1200 wide keeps
    // its size because 400 / 1200 rounds down to 0 and is raised to 1.
    const int k = std::max(1, 400 / std::max(1, w));
    const auto crop = [&](const vxmtest::Rgb8& from) {
        vxmtest::Rgb8 out;
        out.width = w * k;
        out.height = h * k;
        out.pixels.resize(size_t(3) * out.width * out.height);
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x) {
                // The box may reach over the edge of the photograph, in which case the edge pixels
                // are repeated. x / k repeats each source pixel k times without smoothing, so
                // single changed pixels stay visible.
                const int sx = std::clamp(x0 + x / k, 0, from.width - 1), sy = std::clamp(y0 + y / k, 0, from.height - 1);
                for (int c = 0; c < 3; ++c)
                    out.pixels[3 * (size_t(y) * out.width + x) + c] = from.pixels[3 * (size_t(sy) * from.width + sx) + c];
            }
        return out;
    };
    const vxmtest::Rgb8 a = crop(before), b = crop(after);
    vxmtest::savePng(std::string(folder) + "/" + name + ".png", vxmtest::sideBySide({ &a, &b }));
}

enum class Feature { Teeth, LipColour, Catchlight, EyeEnhancement };

// Parameters with one face feature on at full strength.
ParametersPC fullStrength(Feature feature)
{
    // Each feature has a switch and an amount of its own, and setDoFB is turned on for all of them
    // after the switch.
    ParametersPC p;
    switch (feature) {
    case Feature::Teeth:
        p.fbTeethOn = true;
        p.iTeeth = 100;
        break;
    case Feature::LipColour:
        p.bLipstick = true;
        p.iLipstick = 100;
        p.colorLipstick = 0xC02050;
        break;
    case Feature::Catchlight:
        p.fbCatchlightOn = true;
        p.iCatchlight = 100;
        break;
    case Feature::EyeEnhancement:
        p.fbEyeEnhanceOn = true;
        p.iEyeenh = 100;
        break;
    }
    p.setDoFB(true);
    return p;
}

class DetectedFaces : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        const std::string folder = vxmtest::testPhotoFolder(&why);
        VXM_NEED_TEST_PHOTOS(folder, why);
        ASSERT_TRUE(vxmtest::loadPhoto(folder + "/astronaut.png", &astronaut));
        ASSERT_TRUE(sfbtest::astronautFace(&measured, &why)) << why;
        const std::string wider = vxmtest::widerPhotoFolder(&why);
        VXM_NEED_TEST_PHOTOS(wider, why);
        ASSERT_TRUE(vxmtest::loadPhoto(wider + "/Officer.jpg", &grace)); // matplotlib's grace_hopper.jpg
        // Test programs live outside the bin folder: the kit's table is
        // handed over directly.
        SfbSetFaceKit(LibFaceGetKit());
    }
    // The kit is held outside the fixture, so it is taken back after each test and later tests do
    // not find it still set.
    void TearDown() override { SfbSetFaceKit(nullptr); }

    vxmtest::Rgb8 astronaut, grace;
    // Landmarks of the astronaut in pixels of the photograph as it is. Anything compared with an
    // enlarged copy has to be multiplied by the factor first.
    sfbtest::MeasuredFace measured;
};

// The teeth outline (the inner lips, points 62-67) and the outer lip
// contour (32-43) of the measured astronaut, scaled.
std::vector<Pt> outline(const sfbtest::MeasuredFace& m, std::initializer_list<int> points, int factor)
{
    // The half pixel is added before scaling. Landmark 10 at 12x becomes 126, the middle of the
    // block from 120 to 132 that the pixel turned into. The order of the points is the order of
    // the polygon's corners.
    std::vector<Pt> out;
    for (int i : points)
        out.push_back({ (m.x(i) + 0.5) * factor, (m.y(i) + 0.5) * factor });
    return out;
}

// Pixels of the photograph that are teeth: inside the outline and pale
// (lip rows that the hand-drawn outline takes in are red).
bool tooth(const vxmtest::Rgb8& photo, const std::vector<Pt>& outline, int x, int y)
{
    if (!inside(outline, x + 0.5, y + 0.5))
        return false;
    const uint8_t* p = &photo.pixels[3 * (size_t(y) * photo.width + x)];
    // Brightness and the red difference of YCbCr, where 128 is neutral and lips lie higher. A
    // pixel of 220, 200, 190 has a Y of 205 and a Cr of 139 and counts as tooth. One of 200, 120,
    // 120 has a Y of 144 and does not.
    const double Y = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
    const double Cr = 128 + 0.5 * p[0] - 0.4187 * p[1] - 0.0813 * p[2];
    return Y >= 190 && Cr <= 146;
}

// Like shareInside, but only pale pixels within the outline count as inside. They are judged on
// the picture before the change, because lip colour on a tooth would otherwise turn it into
// something that no longer counts as tooth.
double shareOnTeeth(const vxmtest::Rgb8& before, const vxmtest::Rgb8& after, const std::vector<Pt>& outline)
{
    double on = 0, all = 0;
    for (int y = 0; y < before.height; ++y)
        for (int x = 0; x < before.width; ++x)
            if (const int c = changeAt(before, after, x, y)) {
                all += c;
                on += tooth(before, outline, x, y) ? c : 0;
            }
    return all > 0 ? on / all : 0.0;
}

TEST_F(DetectedFaces, TeethWhiteningOnTheTeethAndLipColourOffThem)
{
    for (int factor : { 1, 12 }) {
        SCOPED_TRACE(testing::Message() << "astronaut " << factor << "x");
        Glued g(factor == 1 ? astronaut : sfbtest::enlarged(astronaut, factor));
        ASSERT_EQ(g.count, 1) << "faces found of 1";
        // The points run from one corner of the mouth, 32, along one inner lip to the other
        // corner, 38, and back along the other lip. That is why 67, 66, 65 are listed backwards:
        // in rising order the outline would cross itself.
        const std::vector<Pt> teethOutline = outline(measured, { 32, 62, 63, 64, 38, 67, 66, 65 }, factor);
        const vxmtest::Rgb8 whitened = g.retouched(fullStrength(Feature::Teeth));
        const auto t = shareInside(g.photo, whitened, teethOutline);
        const vxmtest::Rgb8 coloured = g.retouched(fullStrength(Feature::LipColour));
        const auto l = shareInside(g.photo, coloured, teethOutline);
        const double onTeeth = shareOnTeeth(g.photo, coloured, teethOutline);
        // The lips: inside the outer contour, off the teeth.
        const auto onMouth = shareInside(g.photo, coloured, outline(measured, { 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43 }, factor));
        // Both shares are parts of the same total change, so they can be subtracted. With 0.80
        // inside the outer contour and 0.03 on the teeth, 0.77 is left for the lips.
        const double onLips = onMouth.first - onTeeth;
        std::printf("astronaut %dx: teeth whitening %.1f %% inside the teeth outline; lip colour %.1f %% inside it, "
                    "%.1f %% on its pale teeth pixels, %.1f %% on the lips (change %.0f)\n",
            factor, 100 * t.first, 100 * l.first, 100 * onTeeth, 100 * onLips, l.second);
        EXPECT_GT(t.second, 0.0);
        EXPECT_GE(t.first, 0.90);
        // A picture without any change yields shares of 0, which would pass the limit for the
        // teeth below. This check tells that case apart from colour that went to the right place.
        EXPECT_GT(l.second, 0.0);
        EXPECT_LT(onTeeth, 0.05) << "lip colour on the teeth";
        EXPECT_GE(onLips, 0.65) << "lip colour on the lips";
        // The crop is the mouth with a margin of 12 unenlarged pixels on each side, hence the 24
        // added to width and height.
        const int x0 = (measured.x(32) - 12) * factor, y0 = (measured.y(35) - 12) * factor;
        const int w = (measured.x(38) - measured.x(32) + 24) * factor, h = (measured.y(41) - measured.y(35) + 24) * factor;
        savePicture(g.photo, whitened, x0, y0, w, h, "astronaut-" + std::to_string(factor) + "x-teeth");
        savePicture(g.photo, coloured, x0, y0, w, h, "astronaut-" + std::to_string(factor) + "x-lip-colour");
    }
    // grace_hopper, mouth closed: no teeth to whiten; lip colour paints the
    // mouth the fit found (outer lips).
    for (int factor : { 1, 12 }) {
        SCOPED_TRACE(testing::Message() << "grace_hopper " << factor << "x");
        Glued g(factor == 1 ? grace : sfbtest::enlarged(grace, factor));
        ASSERT_EQ(g.count, 1) << "faces found of 1";
        // No measured landmarks are used for this face, so the outline comes from the fit itself.
        // The coordinates alternate x and y, so point 32 is at 64 and 65. They already belong to
        // the picture that was analysed and need no factor.
        std::vector<Pt> mouth;
        for (int i = 32; i <= 43; ++i)
            mouth.push_back({ double(g.faces[0].landmarks[2 * i]), double(g.faces[0].landmarks[2 * i + 1]) });
        const vxmtest::Rgb8 whitened = g.retouched(fullStrength(Feature::Teeth));
        const auto t = shareInside(g.photo, whitened, mouth);
        const vxmtest::Rgb8 coloured = g.retouched(fullStrength(Feature::LipColour));
        const auto l = shareInside(g.photo, coloured, mouth);
        std::printf("grace_hopper %dx: teeth whitening %.1f %% inside the mouth (change %.0f); lip colour %.1f %% "
                    "inside it\n",
            factor, 100 * t.first, t.second, 100 * l.first);
        EXPECT_EQ(t.second, 0.0) << "no whitening of a closed mouth";
        EXPECT_GE(l.first, 0.80);
        // Bounds of the fitted mouth, started at opposite extremes so that the first point
        // replaces all four.
        double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
        for (const Pt& p : mouth) {
            left = std::min(left, p.x), right = std::max(right, p.x);
            top = std::min(top, p.y), bottom = std::max(bottom, p.y);
        }
        // A margin of a quarter of the mouth's width: a mouth 40 wide gets 10 on each side and a
        // crop of 60.
        const int m = int((right - left) / 4);
        savePicture(g.photo, whitened, int(left) - m, int(top) - m, int(right - left) + 2 * m, int(bottom - top) + 2 * m,
            "grace-" + std::to_string(factor) + "x-teeth");
        savePicture(g.photo, coloured, int(left) - m, int(top) - m, int(right - left) + 2 * m, int(bottom - top) + 2 * m,
            "grace-" + std::to_string(factor) + "x-lip-colour");
    }
}


// Each case runs two features on one analysis. The catchlight is judged against the iris circles
// that the analysis reports and against irises measured by hand, so a wrong iris position cannot
// confirm itself. The eye enhancement is judged by brightness, on the iris and on the lid above
// it.
TEST_F(DetectedFaces, CatchlightsInTheIrisesAndEyesEnhancedWithoutDarkIrises)
{
    struct Case {
        const char* name;
        // Points to a member of the fixture. The comparisons with &astronaut and &grace below tell
        // by this address which photograph is in use.
        const vxmtest::Rgb8* photo;
        int factor;
    } const cases[] = { { "astronaut", &astronaut, 1 }, { "astronaut", &astronaut, 12 }, { "grace_hopper", &grace, 1 },
        { "grace_hopper", &grace, 12 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.factor << "x");
        Glued g(c.factor == 1 ? *c.photo : sfbtest::enlarged(*c.photo, c.factor));
        ASSERT_EQ(g.count, 1) << "faces found of 1";
        const SFB_FACE& f = g.faces[0];
        const vxmtest::Rgb8 lit = g.retouched(fullStrength(Feature::Catchlight));
        const SfbCore* core = g.pre.sfbEngine->core;
        ASSERT_NE(core->faceAnalyses, nullptr);
        // Read after the catchlight run and before the eye enhancement runs on the same analysis.
        // The reference stays tied to g, so it must not be used beyond this pass of the loop.
        const SfbFaceAnalysis& a = core->faceAnalyses[0];
        std::printf("%s %dx: face %d %d %d eyes found %d fw %d; catchlight fw %d done %d aligned %d\n", c.name,
            c.factor, f.x, f.y, f.width, a.eyesFound, a.eyesFaceWidth, a.catchlightFaceWidth, a.catchlightDone,
            a.catchlightAligned);
        for (const SfbEyeMeasure* e : { &a.eyeMeasure1, &a.eyeMeasure2, &a.catchlightEye1, &a.catchlightEye2 })
            std::printf("   box %d %d %d %d found %d iris %d %d r %d lids %d %d\n", e->box.x, e->box.y, e->box.width,
                e->box.height, e->found, e->irisX, e->irisY, e->irisRadius, e->upperLid, e->lowerLid);
        // The iris circles the analysis reports, in the photograph's pixels.
        double all = 0, inIris = 0;
        // The analysis measures irises on a face of its own width, and k brings them back to the
        // photograph. For a face 600 wide analysed at 200, k is 3 and an iris at 50 lies 150
        // pixels right of f.x. Without an analysed width k is 0, which avoids the division.
        const double k = a.catchlightFaceWidth ? double(f.width) / a.catchlightFaceWidth : 0;
        for (int y = 0; y < lit.height; ++y)
            for (int x = 0; x < lit.width; ++x)
                if (const int c = changeAt(g.photo, lit, x, y)) {
                    all += c;
                    for (const SfbEyeMeasure* e : { &a.catchlightEye1, &a.catchlightEye2 })
                        if (std::hypot(x + 0.5 - (f.x + k * e->irisX), y + 0.5 - (f.y + k * e->irisY))
                            <= k * e->irisRadius + 1)
                            inIris += c;
                }
        std::printf("   catchlight: %.1f %% of the change (%.0f) inside the iris circles\n",
            all > 0 ? 100 * inIris / all : 0.0, all);
        // grace_hopper's irises (about 8 pixels against an eye distance of
        // 90) are measured small enough for the pair check at 1x.
        if (c.photo == &grace && c.factor == 1) {
            // Pinned down here so that this case has to take the strict branch below and cannot
            // pass by lighting nothing.
            EXPECT_EQ(a.eyesFound, 1);
            EXPECT_EQ(a.catchlightAligned, 1);
        }
        // The irises measured by hand: the light goes inside them as a
        // small highlight, nothing on the whites or the lids around.
        const bool astro = c.photo == &astronaut;
        // Centres and radii in pixels of the unenlarged photographs, scaled by the factor where
        // they are used.
        const struct {
            double x, y, r;
        } measuredIrises[2] = { { astro ? 204.0 : 222.0, astro ? 102.0 : 190.0, astro ? 5.0 : 7.0 },
            { astro ? 246.0 : 305.0, astro ? 103.0 : 187.0, astro ? 5.0 : 8.0 } };
        double inMeasured = 0;
        int brightened[2] = { 0, 0 }, litOutside = 0;
        for (int y = 0; y < lit.height; ++y)
            for (int x = 0; x < lit.width; ++x)
                if (const int d = changeAt(g.photo, lit, x, y)) {
                    bool in = false;
                    for (int e = 0; e < 2; ++e) {
                        const auto& m = measuredIrises[e];
                        // One unenlarged pixel of tolerance is added to the radius. At 12x the
                        // iris at 204 with radius 5 has its centre at 2454 and a reach of 72.
                        if (std::hypot(x + 0.5 - (m.x + 0.5) * c.factor, y + 0.5 - (m.y + 0.5) * c.factor)
                            <= (m.r + 1) * c.factor) {
                            in = true;
                            // Only a clear change counts towards the size of the highlight, in
                            // whichever direction it goes. Fainter ones still count in inMeasured.
                            brightened[e] += d > 6;
                        }
                    }
                    inMeasured += in ? d : 0;
                    // Outside the irises even the faintest change counts.
                    litOutside += !in;
                }
        // The highlight's pixels as a share of the iris area. A radius of 5 gives an area of 78.5,
        // so the limit of 0.2 below allows at most 15 pixels at 1x.
        double share[2];
        for (int e = 0; e < 2; ++e)
            share[e] = brightened[e] / (M_PI * std::pow(measuredIrises[e].r * c.factor, 2));
        std::printf("   catchlight: %.1f %% of the change inside the measured irises; it brightens %.1f %% and "
                    "%.1f %% of them; %d pixels changed outside them\n",
            all > 0 ? 100 * inMeasured / all : 0.0, 100 * share[0], 100 * share[1], litOutside);
        // The box is 4 radii wide and 3 high and starts 2 radii left of the centre and 1.5 above
        // it, so the iris sits in its middle.
        savePicture(g.photo, lit, int((measuredIrises[0].x - 2 * measuredIrises[0].r) * c.factor),
            int((measuredIrises[0].y - 1.5 * measuredIrises[0].r) * c.factor), int(4 * measuredIrises[0].r * c.factor),
            int(3 * measuredIrises[0].r * c.factor), std::string(c.name) + "-" + std::to_string(c.factor) + "x-iris1");
        savePicture(g.photo, lit, int((measuredIrises[1].x - 2 * measuredIrises[1].r) * c.factor),
            int((measuredIrises[1].y - 1.5 * measuredIrises[1].r) * c.factor), int(4 * measuredIrises[1].r * c.factor),
            int(3 * measuredIrises[1].r * c.factor), std::string(c.name) + "-" + std::to_string(c.factor) + "x-iris2");
        // The analysis decides which expectation holds: either a highlight strictly within both
        // irises, or no change anywhere in the picture.
        if (a.eyesFound == 1 && a.catchlightAligned == 1) {
            EXPECT_GT(all, 0.0) << "a catchlight is added";
            EXPECT_GE(inIris, 0.95 * all);
            EXPECT_EQ(litOutside, 0) << "nothing on the whites or the lids";
            for (int e = 0; e < 2; ++e) {
                EXPECT_GT(brightened[e], 0) << "eye " << e + 1 << " gets a highlight";
                EXPECT_LT(share[e], 0.2) << "a small highlight, not a dome over the iris";
            }
        } else {
            // No iris pair, or irises that do not mirror each other well
            // enough to place a catchlight in: nothing is lit.
            EXPECT_EQ(all, 0.0);
        }
        const vxmtest::Rgb8 enhanced = g.retouched(fullStrength(Feature::EyeEnhancement));
        // At full strength the irises keep their shade (no black discs) and
        // the lids above them no bright halo.
        const double r = (c.photo == &astronaut ? 5.0 : 8.0) * c.factor;
        // For grace_hopper these centres and the radius are other numbers than in measuredIrises
        // above, so a change to one table does not carry over to the other.
        const double irises[2][2] = { { c.photo == &astronaut ? 204.0 : 225.0, c.photo == &astronaut ? 102.0 : 195.0 },
            { c.photo == &astronaut ? 246.0 : 309.0, c.photo == &astronaut ? 103.0 : 191.0 } };
        const auto luma = [](const vxmtest::Rgb8& im, int x, int y) {
            const uint8_t* p = &im.pixels[3 * (size_t(y) * im.width + x)];
            return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
        };
        for (const auto& iris : irises) {
            const double cx = (iris[0] + 0.5) * c.factor, cy = (iris[1] + 0.5) * c.factor;
            double before = 0, after = 0, lidShift = 0;
            int n = 0, m = 0, blackBefore = 0, blackAfter = 0;
            // The box reaches 3 radii up but only 1 down, because the lid is looked at only above
            // the eye. For the astronaut's first eye at 1x that is rows 87 to 107. Pixels are read
            // without clamping, so the box must lie within the photograph.
            for (int y = int(cy - 3 * r); y <= int(cy + r); ++y)
                for (int x = int(cx - 2 * r); x <= int(cx + 2 * r); ++x) {
                    if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= r) {
                        before += luma(g.photo, x, y), after += luma(enhanced, x, y), ++n;
                        blackBefore += luma(g.photo, x, y) < 40;
                        blackAfter += luma(enhanced, x, y) < 40;
                    } else if (y < cy - 1.8 * r) {
                        // Only rows more than 1.8 radii above the centre count as lid, here 87 to
                        // 93. The ring between iris and lid is left out of both sums. The shift
                        // keeps its sign, so lighter and darker pixels cancel out.
                        lidShift += luma(enhanced, x, y) - luma(g.photo, x, y), ++m;
                    }
                }
            std::printf("   eye enhancement: iris luma %.0f -> %.0f, black %.0f %% -> %.0f %%, lid above %+.1f\n",
                before / n, after / n, 100.0 * blackBefore / n, 100.0 * blackAfter / n, lidShift / std::max(1, m));
            // Measured against the photograph, since a dark iris may hold black pixels from the
            // start. Up to a fifth of the iris may turn black in addition: 15 pixels when n is 78.
            EXPECT_LE(blackAfter, blackBefore + n / 5) << "no black iris";
            // An iris with a mean brightness of 50 has to keep at least 30.
            EXPECT_GE(after / n, 0.6 * before / n) << "the iris keeps its shade";
            EXPECT_LT(lidShift / std::max(1, m), 12.0) << "no bright halo on the lid";
        }
        const int e1x = f.eye1X, e1y = f.eye1Y, e2x = f.eye2X;
        // The distance between the detected eyes sets the crop. It is 2 d wide and starts d / 2
        // left of the first eye, so the eyes fall at a quarter and three quarters of its width.
        // The lower bound of 1 keeps the distance positive.
        const int d = std::max(1, e2x - e1x);
        const std::string stem = std::string(c.name) + "-" + std::to_string(c.factor) + "x";
        savePicture(g.photo, lit, e1x - d / 2, e1y - d / 3, 2 * d, 2 * d / 3, stem + "-catchlight");
        savePicture(g.photo, enhanced, e1x - d / 2, e1y - d / 3, 2 * d, 2 * d / 3, stem + "-eye-enhancement");
    }
}

} // namespace
