/*
 * Drives the classifier through its function tables with pictures computed from small formulas,
 * then checks result codes, classes, percentages and some internal state. A standard face places
 * the eyes so that the patch is cut at the picture's own scale, and tests alter that face only
 * where they need to. Similarity fitting and patch warping are also tested alone, in 1/1024-pixel
 * units, whereas faces given to Classify carry whole pixels. With history switched on, a result
 * depends on earlier calls with the same face id, so the order of calls matters there.
 */
#include "SfbClassifier.h"

#include "CountingAllocator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// image points into this object's own pixels. Copying the whole struct would leave the copy's
// image on the first object's buffer; copying just image shares the bytes and holds only while the
// original lives.
struct GreyImage {
    std::vector<uint8_t> pixels;
    GT_IMAGE image = {};
    GreyImage(int w, int h, const std::function<uint8_t(int, int)>& f)
        : pixels(size_t(w) * size_t(h))
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels[size_t(y * w + x)] = f(x, y);
        image.format = GT_GREY8;
        image.width = uint32_t(w);
        image.height = uint32_t(h);
        image.planes[0] = { w, pixels.data() };
    }
};

// networks is a bit set in which 1 selects net1 and 2 selects net2; options 1 turns the history
// on. The check inside is non-fatal because gtest's fatal assertions need a function returning
// void. The caller releases the classifier.
SfbClassifier* create(int networks, int options, SfbAllocator* a = SfbDefaultAllocator())
{
    const SfbClassifierConfig config = { 12, networks, options };
    SfbClassifier* cl = nullptr;
    EXPECT_EQ(SfbClassifierGetModule()->ops->Create(SfbClassifierGetModule(), a, &config, &cl), SFB_OK);
    return cl;
}

// A face whose eyes sit 27 pixels apart at (30, 40) and (57, 40): the
// patch then samples the image at its own scale.
SfbClassifierFace eyeFace(int id = 0)
{
    // The patch wants the eyes at columns 10 and 37 of row 8.5, so patch column p reads image
    // column p + 20 and patch row q reads q + 31.5. The 48 x 48 patch then covers columns 20 to 67
    // and rows 31.5 to 78.5, inside the 100 x 100 pictures.
    SfbClassifierFace f = {};
    f.size = 64;
    f.x = 20;
    f.y = 30;
    f.width = f.height = 48;
    f.eye1X = 30;
    f.eye1Y = 40;
    f.eye2X = 57;
    f.eye2Y = 40;
    f.faceId = id;
    return f;
}

// A hash of the position and not a random generator, so a pixel has the same value in each picture
// and run. The multiplications rely on unsigned arithmetic wrapping.
uint32_t noise(int x, int y)
{
    uint32_t v = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u;
    v ^= v >> 13;
    v *= 0x5bd1e995u;
    return v ^ (v >> 15);
}

// What the face's attribute becomes from the two classes.
int attributeOf(int32_t exposure, int32_t contrast)
{
    // Exposure is decided first and hides contrast: a dark picture gives 4 whether it is flat or
    // textured.
    if (exposure != SFB_EXPOSURE_GOOD)
        return 4;
    return contrast == SFB_CONTRAST_FLAT ? 1 : 2;
}

} // namespace

TEST(SfbClassifier, CreateFlagsAndRelease)
{
    const SfbClassifierModule* m = SfbClassifierGetModule();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->ops->Info(m)->size, 32);
    // Starting from a non-null value shows that the refused call itself writes null.
    void* other = reinterpret_cast<void*>(1);
    EXPECT_EQ(m->ops->Unsupported(m, nullptr, nullptr, &other), SFB_ERR_UNSUPPORTED);
    EXPECT_EQ(other, nullptr);

    // Networks 5 is refused although its bit 1 is usable, so one unsupported bit spoils the whole
    // request. The size is a minimum: 11 is refused, while 12 and 16 pass.
    struct Case {
        int32_t size, networks;
        bool allocator;
        SfbResult expected;
        bool net1, net2;
    } cases[] = {
        { 12, 0, true, SFB_ERR_INVALID_ARGUMENT, false, false },
        { 11, 3, true, SFB_ERR_INVALID_ARGUMENT, false, false },
        { 12, 4, true, SFB_ERR_UNSUPPORTED, false, false },
        { 12, 8, true, SFB_ERR_UNSUPPORTED, false, false },
        { 12, 5, true, SFB_ERR_UNSUPPORTED, false, false },
        { 12, 3, false, SFB_ERR_UNSUPPORTED, false, false },
        { 12, 3, true, SFB_OK, true, true },
        { 12, 1, true, SFB_OK, true, false },
        { 16, 2, true, SFB_OK, false, true },
    };
    for (const Case& c : cases) {
        CountingAllocator alloc;
        const SfbClassifierConfig config = { c.size, c.networks, 0 };
        SfbClassifier* cl = nullptr;
        EXPECT_EQ(m->ops->Create(m, c.allocator ? alloc.get() : nullptr, &config, &cl), c.expected) << c.networks;
        if (c.expected != SFB_OK) {
            EXPECT_EQ(cl, nullptr);
            continue;
        }
        ASSERT_NE(cl, nullptr);
        EXPECT_EQ(cl->net1 != nullptr, c.net1);
        EXPECT_EQ(cl->net2 != nullptr, c.net2);
        EXPECT_EQ(cl->ops->Release(cl), SFB_OK);
        EXPECT_EQ(alloc.live, 0);
    }
    const SfbClassifierConfig config = { 12, 3, 0 };
    SfbClassifier* cl = nullptr;
    EXPECT_EQ(m->ops->Create(m, SfbDefaultAllocator(), nullptr, &cl), SFB_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(m->ops->Create(m, SfbDefaultAllocator(), &config, nullptr), SFB_ERR_INVALID_ARGUMENT);

    // Every refused allocation: -3 and nothing left.
    CountingAllocator probe;
    // One successful creation counts the requests, and the loop then repeats creation with the nth
    // refused. An allocation added to Create is covered without editing this test.
    cl = create(3, 0, probe.get());
    const int needed = probe.requests;
    cl->ops->Release(cl);
    for (int n = 1; n <= needed; ++n) {
        CountingAllocator alloc;
        alloc.refuseAt = n;
        // The non-null start makes the null check below prove that a failed Create clears its
        // output.
        cl = reinterpret_cast<SfbClassifier*>(1);
        EXPECT_EQ(m->ops->Create(m, alloc.get(), &config, &cl), SFB_ERR_OUT_OF_MEMORY) << n;
        EXPECT_EQ(cl, nullptr);
        EXPECT_EQ(alloc.live, 0) << n;
    }
}

TEST(SfbClassifier, ClassifyArguments)
{
    SfbClassifier* cl = create(3, 0);
    GreyImage grey(100, 100, [](int, int) { return uint8_t(128); });
    // The buffer holds one byte per pixel whatever the format says, so the classifier has to
    // refuse by format before reading it as three bytes per pixel.
    GreyImage rgb(100, 100, [](int, int) { return uint8_t(128); });
    rgb.image.format = GT_RGB24;
    GT_IMAGE noPlane = grey.image;
    noPlane.planes[0].plane = nullptr;

    // Holds x, y pairs for 47 points, all at the origin except point 21. With 47 points the
    // landmarks override eye fields that are 27 apart, hence the rejection; with 46 the eye fields
    // count again. The lambdas below refer to this buffer, so it must outlive the loop.
    std::vector<int32_t> landmarks(2 * 47, 0);
    landmarks[2 * 21] = 9; // points 12 and 21 are 9 pixels apart

    struct Case {
        const char* what;
        // Edits a fresh standard face, so each row states only its difference. Eye distance is
        // Euclidean: an offset of 6, 8 makes 10 and passes, while 9 is rejected. Eyes count as
        // absent when all four coordinates are 0; with eye2X = 40 alone they are still a pair, 40
        // apart.
        std::function<void(SfbClassifierFace&)> change;
        const GT_IMAGE* image;
        SfbResult expected;
    } cases[] = {
        { "eyes 9 apart", [](SfbClassifierFace& f) { f.eye2X = f.eye1X + 9; }, &grey.image, SFB_ERR_CLASSIFIER_REJECTED },
        { "eyes 10 apart", [](SfbClassifierFace& f) { f.eye2X = f.eye1X + 10; }, &grey.image, SFB_OK },
        { "eyes 6, 8 apart", [](SfbClassifierFace& f) { f.eye2X = f.eye1X + 6; f.eye2Y = f.eye1Y + 8; }, &grey.image, SFB_OK },
        { "no eyes, 30 box", [](SfbClassifierFace& f) { f.eye1X = f.eye1Y = f.eye2X = f.eye2Y = 0; f.width = f.height = 30; },
            &grey.image, SFB_ERR_FAILED },
        { "no eyes, 19 box", [](SfbClassifierFace& f) { f.eye1X = f.eye1Y = f.eye2X = f.eye2Y = 0; f.width = 19; f.height = 30; },
            &grey.image, SFB_ERR_CLASSIFIER_REJECTED },
        { "no eyes, roll 181", [](SfbClassifierFace& f) { f.eye1X = f.eye1Y = f.eye2X = f.eye2Y = 0; f.roll = 181; },
            &grey.image, SFB_ERR_INVALID_ARGUMENT },
        { "no eyes, roll -180", [](SfbClassifierFace& f) { f.eye1X = f.eye1Y = f.eye2X = f.eye2Y = 0; f.roll = -180; },
            &grey.image, SFB_ERR_INVALID_ARGUMENT },
        { "one eye coordinate set", [](SfbClassifierFace& f) { f.eye1X = f.eye1Y = f.eye2Y = 0; f.eye2X = 40; },
            &grey.image, SFB_OK },
        { "landmark eyes 9 apart", [&](SfbClassifierFace& f) { f.points = landmarks.data(); f.pointCount = 47; },
            &grey.image, SFB_ERR_CLASSIFIER_REJECTED },
        { "46 landmarks use the eyes", [&](SfbClassifierFace& f) { f.points = landmarks.data(); f.pointCount = 46; },
            &grey.image, SFB_OK },
        { "not grey", [](SfbClassifierFace&) {}, &rgb.image, SFB_ERR_UNSUPPORTED },
        { "no plane", [](SfbClassifierFace&) {}, &noPlane, SFB_ERR_INVALID_ARGUMENT },
        { "no image", [](SfbClassifierFace&) {}, nullptr, SFB_ERR_INVALID_ARGUMENT },
        { "size 63", [](SfbClassifierFace& f) { f.size = 63; }, &grey.image, SFB_ERR_INVALID_ARGUMENT },
    };
    for (const Case& c : cases) {
        SfbClassifierFace face = eyeFace();
        c.change(face);
        // A failed call has to replace this made-up pointer with null, which the second check in
        // the loop looks for.
        const SfbClassifierResult* result = reinterpret_cast<const SfbClassifierResult*>(1);
        EXPECT_EQ(cl->ops->Classify(cl, &face, c.image, &result), c.expected) << c.what;
        EXPECT_EQ(result != nullptr, c.expected == SFB_OK) << c.what;
    }
    EXPECT_EQ(cl->ops->Release(cl), SFB_OK);
    EXPECT_EQ(SfbClassifierGetModule()->ops->Info(SfbClassifierGetModule())->size, 32);
}

TEST(SfbClassifier, FitRecoversASimilarity)
{
    struct Case {
        double scale, degrees, tx, ty;
    } cases[] = { { 1, 0, 0, 0 }, { 1.7, 30, 120.25, 80.5 }, { 4.2, -20, 300, 410 }, { 0.6, 170, 40, 35 } };
    for (const Case& c : cases) {
        // A similarity needs only these two numbers for turn and scale. At scale 1.7 and 30
        // degrees, a is about 1.472 and b is 0.85, so t[0] should be near 1508 and t[3] near 870.
        const double a = c.scale * std::cos(c.degrees * M_PI / 180), b = c.scale * std::sin(c.degrees * M_PI / 180);
        std::vector<int32_t> image(2 * 47);
        for (int i = 0; i < 47; ++i) {
            const double x = SfbClassifierTemplate[2 * i] / 1024.0, y = SfbClassifierTemplate[2 * i + 1] / 1024.0;
            image[size_t(2 * i)] = int32_t(std::lround((a * x - b * y + c.tx) * 1024));
            image[size_t(2 * i + 1)] = int32_t(std::lround((b * x + a * y + c.ty) * 1024));
        }
        // Two rows of three in 1/1024 units: a, -b, x shift, then b, a, y shift.
        int32_t t[6];
        ASSERT_EQ(SfbFitSimilarity(47, SfbClassifierTemplate, image.data(), t), SFB_OK);
        EXPECT_NEAR(t[0], a * 1024, 1.5) << c.scale;
        EXPECT_NEAR(t[1], -b * 1024, 1.5);
        EXPECT_NEAR(t[3], b * 1024, 1.5);
        EXPECT_NEAR(t[4], a * 1024, 1.5);
        // Translations within 1/16 pixel.
        EXPECT_NEAR(t[2], c.tx * 1024, 64) << c.scale;
        EXPECT_NEAR(t[5], c.ty * 1024, 64) << c.scale;
    }
    int32_t t[6];
    // One point gives two equations for the four unknowns of a similarity, so two points are the
    // least that can be fitted.
    EXPECT_EQ(SfbFitSimilarity(1, SfbClassifierTemplate, SfbClassifierTemplate, t), SFB_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(SfbFitSimilarity(2, nullptr, SfbClassifierTemplate, t), SFB_ERR_INVALID_ARGUMENT);
}

TEST(SfbClassifier, EyesLandWhereThePatchWantsThem)
{
    // Dark dots at the eye positions of a patch turned by 20 degrees and
    // scaled by 2.5 (and others) about the image point (210, 200).
    struct Case {
        double degrees, scale;
    } cases[] = { { 20, 2.5 }, { -20, 1.5 }, { 0, 1 }, { 20, 6 } };
    for (const Case& c : cases) {
        const double ca = std::cos(c.degrees * M_PI / 180) * c.scale, sa = std::sin(c.degrees * M_PI / 180) * c.scale;
        // Maps a patch position to the image by turning and scaling about the patch centre (23.5,
        // 23.5). Even at scale 6 and 20 degrees the patch reaches only about 181 pixels from (210,
        // 200) along each axis, so it stays inside the 420 x 420 picture.
        auto toImage = [&](double px, double py, double& x, double& y) {
            x = 210 + ca * (px - 23.5) - sa * (py - 23.5);
            y = 200 + sa * (px - 23.5) + ca * (py - 23.5);
        };
        double e1x, e1y, e2x, e2y;
        toImage(10, 8.5, e1x, e1y);
        toImage(37, 8.5, e2x, e2y);
        // The radius grows with the scale, so a dot covers about the same area of the patch in
        // each case.
        const double radius = 1.2 * c.scale;
        GreyImage img(420, 420, [&](int x, int y) {
            const bool dot = std::hypot(x - e1x, y - e1y) <= radius || std::hypot(x - e2x, y - e2y) <= radius;
            return uint8_t(dot ? 0 : 220);
        });
        SfbClassifier* cl = create(3, 0);
        SfbClassifierFace face = eyeFace();
        face.eye1X = int32_t(std::lround(e1x));
        face.eye1Y = int32_t(std::lround(e1y));
        face.eye2X = int32_t(std::lround(e2x));
        face.eye2Y = int32_t(std::lround(e2y));
        // The template's eye outlines (points 12 to 23) centre on the same
        // patch positions, so landmarks placed by the same turn and scale
        // align the patch alike.
        std::vector<int32_t> landmarks(2 * 47);
        for (int i = 0; i < 47; ++i) {
            double x, y;
            toImage(SfbClassifierTemplate[2 * i] / 1024.0, SfbClassifierTemplate[2 * i + 1] / 1024.0, x, y);
            // Rounded to whole image pixels, the unit Classify takes, unlike the 1/1024 units used
            // when fitting is tested directly.
            landmarks[size_t(2 * i)] = int32_t(std::lround(x));
            landmarks[size_t(2 * i + 1)] = int32_t(std::lround(y));
        }
        // The eye fields stay set in the second round; passing 47 points is what makes the
        // landmarks take over.
        for (bool byLandmarks : { false, true }) {
            face.points = byLandmarks ? landmarks.data() : nullptr;
            face.pointCount = byLandmarks ? 47 : 0;
            const SfbClassifierResult* r = nullptr;
            ASSERT_EQ(cl->ops->Classify(cl, &face, &img.image, &r), SFB_OK);
            for (double ex : { 10.0, 37.0 }) {
                double sx = 0, sy = 0, sw = 0;
                for (int y = 0; y < 20; ++y) {
                    // The 17 columns around each eye, 2 to 18 and 29 to 45, do not overlap, so
                    // each centroid sees just its own dot.
                    for (int x = int(ex) - 8; x <= int(ex) + 8; ++x) {
                        // Darkness below the 220 background is the weight, so sx / sw and sy / sw
                        // give the dot's centre. Clamping at 0 stops brighter pixels from pulling
                        // the other way.
                        const double w = std::max(0, 220 - int(cl->patch8[y * 48 + x]));
                        sx += w * x;
                        sy += w * y;
                        sw += w;
                    }
                }
                // Without any dark pixel the divisions below would be 0 / 0, so the test stops
                // here.
                ASSERT_GT(sw, 0);
                EXPECT_NEAR(sx / sw, ex, 1.0) << c.degrees << " " << c.scale;
                EXPECT_NEAR(sy / sw, 8.5, 1.0) << c.degrees << " " << c.scale << " " << byLandmarks;
            }
        }
        cl->ops->Release(cl);
    }
}

TEST(SfbClassifier, ConstructedClassesRateExposureAndContrast)
{
    // Only columns 20 to 67 reach the patch, so the gentle gradient runs just from 105 to 116 and
    // is expected to count as flat. The checks hold nothing but 0 and 255, yet average near
    // mid-grey, so their exposure is expected to be good.
    struct Case {
        const char* what;
        std::function<uint8_t(int, int)> pixel;
        int32_t exposure, contrast;
        int attribute;
    } cases[] = {
        { "dark flat", [](int, int) { return uint8_t(30); }, SFB_EXPOSURE_DARK, SFB_CONTRAST_FLAT, 4 },
        { "mid flat", [](int, int) { return uint8_t(128); }, SFB_EXPOSURE_GOOD, SFB_CONTRAST_FLAT, 1 },
        { "bright flat", [](int, int) { return uint8_t(225); }, SFB_EXPOSURE_BRIGHT, SFB_CONTRAST_FLAT, 4 },
        { "mid textured", [](int x, int y) { return uint8_t(110 + noise(x, y) % 40); }, SFB_EXPOSURE_GOOD,
            SFB_CONTRAST_NORMAL, 2 },
        { "mid gentle gradient", [](int x, int) { return uint8_t(100 + x / 4); }, SFB_EXPOSURE_GOOD, SFB_CONTRAST_FLAT, 1 },
        { "full-contrast 2 x 2 checks", [](int x, int y) { return uint8_t(((x / 2 + y / 2) & 1) ? 255 : 0); },
            SFB_EXPOSURE_GOOD, SFB_CONTRAST_NORMAL, 2 },
        { "dark textured", [](int x, int y) { return uint8_t(10 + noise(x, y) % 30); }, SFB_EXPOSURE_DARK,
            SFB_CONTRAST_NORMAL, 4 },
    };
    // One classifier serves all the cases; with options 0 there is no history to carry over
    // between them.
    SfbClassifier* cl = create(3, 0);
    for (const Case& c : cases) {
        GreyImage img(100, 100, c.pixel);
        SfbClassifierFace face = eyeFace();
        const SfbClassifierResult* r = nullptr;
        ASSERT_EQ(cl->ops->Classify(cl, &face, &img.image, &r), SFB_OK) << c.what;
        EXPECT_EQ(r->class1, c.exposure) << c.what << " " << int(r->percent1[0]) << "/" << int(r->percent1[1]) << "/"
                                         << int(r->percent1[2]);
        EXPECT_EQ(r->class2, c.contrast) << c.what << " " << int(r->percent2[0]) << "/" << int(r->percent2[1]);
        EXPECT_EQ(attributeOf(r->class1, r->class2), c.attribute) << c.what;
        EXPECT_EQ(r->class3, SFB_CLASS_NONE);
        EXPECT_EQ(r->percent3, nullptr);
        EXPECT_EQ(r->size, 48);
    }
    cl->ops->Release(cl);
}

namespace {

// Holds the classes and percentages by value, because the history test still uses them after later
// calls and after the classifier is released.
struct Raw {
    int32_t class1, class2;
    uint8_t p1[3], p2[2];
};

Raw classifyOnce(SfbClassifier* cl, const GT_IMAGE& image, int id)
{
    SfbClassifierFace face = eyeFace(id);
    const SfbClassifierResult* r = nullptr;
    EXPECT_EQ(cl->ops->Classify(cl, &face, &image, &r), SFB_OK);
    // The percentages start at 0 and stay so when a network was not built, since its pointer is
    // then null.
    Raw raw = { r->class1, r->class2, {}, {} };
    if (r->percent1)
        std::memcpy(raw.p1, r->percent1, 3);
    if (r->percent2)
        std::memcpy(raw.p2, r->percent2, 2);
    return raw;
}

} // namespace

TEST(SfbClassifier, HistorySmoothsByConfidence)
{
    GreyImage first(100, 100, [](int, int) { return uint8_t(90); });
    GreyImage second(100, 100, [](int x, int y) { return uint8_t(40 + noise(x, y) % 12); });

    SfbClassifier* plain = create(3, 0);
    const Raw a = classifyOnce(plain, first.image, 7);
    const Raw b = classifyOnce(plain, second.image, 7);
    plain->ops->Release(plain);
    // If both pictures gave the same class and percentages, smoothing could not be told from a raw
    // result, so the test requires them to differ first.
    ASSERT_NE(a.class1, b.class1); // the two calls disagree
    ASSERT_NE(a.p2[0], b.p2[0]);

    SfbClassifier* cl = create(3, 1);
    const Raw firstCall = classifyOnce(cl, first.image, 7);
    EXPECT_EQ(firstCall.class1, a.class1);
    EXPECT_EQ(std::memcmp(firstCall.p1, a.p1, 3), 0);
    const Raw smoothed = classifyOnce(cl, second.image, 7);

    // Confidence weights and their means, as doubles.
    auto w1 = [](const Raw& r) { return (3.0 * r.p1[r.class1] - r.p1[0] - r.p1[1] - r.p1[2]) / 200; };
    auto w2 = [](const Raw& r) { return (2.0 * r.p2[r.class2] - r.p2[0] - r.p2[1]) / 100; };
    // Percentages are replaced in index order, each compared with the
    // current class's, raw until replaced.
    int32_t c1 = b.class1, c2 = b.class2;
    uint8_t p1[3] = { b.p1[0], b.p1[1], b.p1[2] }, p2[2] = { b.p2[0], b.p2[1] };
    // Order decides the class. Take an earlier 80, 15, 5 (weight 0.7) and a new 20, 70, 10 (weight
    // 0.55), whose class is 1. Index 0 becomes 53 but is compared with the raw 70, so class 1
    // stays; index 1 then drops to 39, and index 2 becomes 7. The class ends as 1 although 53 is
    // the largest value.
    for (int i = 0; i < 3; ++i) {
        p1[i] = uint8_t(int((w1(a) * a.p1[i] + w1(b) * b.p1[i]) / (w1(a) + w1(b))));
        if (p1[i] > p1[c1])
            c1 = i;
    }
    for (int i = 0; i < 2; ++i) {
        p2[i] = uint8_t(int((w2(a) * a.p2[i] + w2(b) * b.p2[i]) / (w2(a) + w2(b))));
        if (p2[i] > p2[c2])
            c2 = i;
    }
    EXPECT_EQ(smoothed.class1, c1);
    EXPECT_EQ(smoothed.class2, c2);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(smoothed.p1[i], p1[i]) << i;
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(smoothed.p2[i], p2[i]) << i;
    EXPECT_EQ(cl->historyIndex, 2);
    EXPECT_EQ(cl->accumulators[1].count, 2);

    // Another face in between does not mix with face 7.
    const Raw other = classifyOnce(cl, first.image, 9);
    EXPECT_EQ(std::memcmp(other.p1, a.p1, 3), 0);

    // Face id 0 keeps its raw result and leaves the history alone.
    const Raw none = classifyOnce(cl, second.image, 0);
    EXPECT_EQ(std::memcmp(none.p1, b.p1, 3), 0);
    // Three calls are recorded by now: two for face 7 and one for face 9.
    EXPECT_EQ(cl->historyIndex, 3);

    // Reset, then the same call as a new classifier's first.
    EXPECT_EQ(cl->ops->Reset(cl), SFB_OK);
    EXPECT_EQ(cl->historyIndex, 0);
    EXPECT_EQ(cl->history[0].valid, 0);
    const Raw afterReset = classifyOnce(cl, second.image, 7);
    // A new classifier with the same options supplies the expected result, so anything Reset left
    // behind for face 7 would show as a difference.
    SfbClassifier* fresh = create(3, 1);
    const Raw freshFirst = classifyOnce(fresh, second.image, 7);
    EXPECT_EQ(afterReset.class1, freshFirst.class1);
    EXPECT_EQ(afterReset.class2, freshFirst.class2);
    EXPECT_EQ(std::memcmp(afterReset.p1, freshFirst.p1, 3), 0);
    EXPECT_EQ(std::memcmp(afterReset.p2, freshFirst.p2, 2), 0);
    EXPECT_EQ(cl->ops->Reset(nullptr), SFB_ERR_INVALID_ARGUMENT);
    fresh->ops->Release(fresh);
    cl->ops->Release(cl);

    // A network that was not built keeps no class and no percentages.
    SfbClassifier* one = create(1, 1);
    // The result is dropped on purpose; the call only puts the first picture into the history for
    // the next one to be smoothed with.
    classifyOnce(one, first.image, 7);
    SfbClassifierFace face = eyeFace(7);
    const SfbClassifierResult* r = nullptr;
    ASSERT_EQ(one->ops->Classify(one, &face, &second.image, &r), SFB_OK);
    EXPECT_EQ(r->class2, SFB_CLASS_NONE);
    EXPECT_EQ(r->percent2, nullptr);
    // c1 and p1 come from the two-network run above, so this also checks that the first network's
    // smoothing does not depend on the second being present.
    EXPECT_EQ(r->class1, c1);
    EXPECT_EQ(std::memcmp(r->percent1, p1, 3), 0);
    one->ops->Release(one);
}

TEST(SfbClassifier, WarpAtLargeScalesAveragesNearItsPosition)
{
    // Eyes 2,430 pixels apart: a scale of 90 image pixels per patch pixel,
    // whose squared distances pass 2^32 in 1/1024-pixel units.
    const int size = 4400;
    // A horizontal ramp that rises one grey level about every 17 pixels, so a patch value tells
    // which image column it was averaged around.
    GreyImage img(size, 600, [](int x, int) { return uint8_t(x * 255 / 4399); });
    int32_t t[6];
    // The eyes are 3415 - 985 = 2430 pixels apart against 27 in the patch, hence the scale of 90.
    // Patch column 0 lands at 985 - 900 = 85 and column 47 at 4315, both inside the picture.
    const int32_t eyes[4] = { 985 * 1024, 300 * 1024, 3415 * 1024, 300 * 1024 };
    const int32_t eyeTemplate[4] = { 10 * 1024, 8704, 37 * 1024, 8704 };
    ASSERT_EQ(SfbFitSimilarity(2, eyeTemplate, eyes, t), SFB_OK);
    EXPECT_NEAR(t[0], 90 * 1024, 2);
    std::vector<uint8_t> patch(48 * 48);
    ASSERT_EQ(SfbWarpPatch(&img.image, t, patch.data()), SFB_OK);
    // Only row 8 is checked. The patch runs from image row -465 in steps of 90, so just patch rows
    // 6 to 11 have their centres within the 600 rows.
    for (int i = 4; i < 44; ++i) {
        const double x = (t[2] + double(t[0]) * i + double(t[1]) * 8) / 1024;
        // A tolerance of 2 grey levels is about 35 image pixels, less than half of one patch
        // pixel's 90.
        EXPECT_NEAR(patch[size_t(8 * 48 + i)], x * 255 / 4399, 2.0) << i;
    }
    // Writing the patch over the image's own pixels is refused, since the warp would overwrite its
    // source while reading it.
    EXPECT_EQ(SfbWarpPatch(&img.image, t, img.pixels.data()), SFB_ERR_FAILED);
    EXPECT_EQ(SfbWarpPatch(nullptr, t, patch.data()), SFB_ERR_FAILED);
}
