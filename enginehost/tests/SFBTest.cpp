#include "SFB.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "PrecalcParams.h"
#include "SfbEngine.h"
#include "SfbFaceKit.h"
#include "TestImages.h"

namespace {

SFB_FACE eyes(int id, int x1, int y1, int x2, int y2)
{
    SFB_FACE f;
    // Zero marks a field as not given, so everything but the id and the eyes must be cleared
    // before the face is handed to the glue.
    std::memset(&f, 0, sizeof(f));
    f.id = id;
    f.eye1X = x1;
    f.eye1Y = y1;
    f.eye2X = x2;
    f.eye2Y = y2;
    return f;
}

// The parts of a stand-in face kit that hold nothing: a detector and a
// locator without state, and a fit that gives no points.
struct KitStubs {
    // The handle is the address of a static int: non-null, so it passes for a created detector,
    // and no stub reads through it. Nothing is allocated, which is why the release functions can
    // be empty.
    static int32_t create(SfbAllocator*, const LfDetectorParams*, LfDetector** out)
    {
        static int detector;
        *out = reinterpret_cast<LfDetector*>(&detector);
        return 0;
    }
    static void release(LfDetector*) { }
    static int32_t locator(SfbAllocator*, const LfLocatorParams*, LfLocator** out)
    {
        static int one;
        *out = reinterpret_cast<LfLocator*>(&one);
        return 0;
    }
    static int32_t add(LfLocator*, const LfLocatorFace*) { return 0; }
    // Reports success together with zero points. A face then stays in the list without landmarks,
    // as the "one face" case of the failed-search test relies on.
    static int32_t points(LfLocator*, int32_t, const int32_t** p, int32_t* n)
    {
        *p = nullptr;
        *n = 0;
        return 0;
    }
    static void locatorRelease(LfLocator*) { }
};

// A face kit that finds no face and fits no points, in place of the library.
struct NoFaceKit : KitStubs {
    static int32_t detect(LfDetector*, const LfDetectRequest*, void*, void*) { return 0; }
    static const LfFace* next(LfDetector*, const LfFace*) { return nullptr; }
    static int32_t run(LfLocator*, const GT_IMAGE*) { return 0; }
    // The table is filled by position, so the entries must keep the field order of LfKit; the
    // fourth slot stays null. Being static, it outlives the constructor that hands out its
    // address.
    static constexpr LfKit kTable
        = { create, detect, next, nullptr, release, locator, add, run, points, locatorRelease };
    NoFaceKit() { SfbSetFaceKit(&kTable); }
    // Uninstalls the table, so that a later test does not run with this kit by accident.
    ~NoFaceKit() { SfbSetFaceKit(nullptr); }
};

// One face, with detection and the landmark fit answering the codes given.
struct CodedKit : KitStubs {
    // The codes are static because the kit consists of plain function pointers, which have no
    // object to look in. They keep their values after a CodedKit is gone, so a test must set all
    // three before each analysis.
    static inline int32_t detectCode = 0, runCode = 0;
    static inline bool oneFace = true;
    static int32_t detect(LfDetector*, const LfDetectRequest*, void*, void*) { return detectCode; }
    static const LfFace* next(LfDetector*, const LfFace* previous)
    {
        // Static, because the caller receives a pointer to the face and uses it after this
        // function has returned.
        static const LfFace face = [] {
            LfFace f{};
            f.x = 30, f.y = 20, f.width = 50, f.height = 50;
            f.eye1[0] = 38, f.eye1[1] = 32, f.eye1[2] = 10, f.eye1[3] = 10;
            f.eye2[0] = 62, f.eye2[1] = 32, f.eye2[2] = 10, f.eye2[3] = 10;
            return f;
        }();
        // The walk starts with a null previous face and gets the one face; the next call passes
        // that face back and gets null, which ends the walk. A failing detect code also yields no
        // face.
        return oneFace && detectCode == 0 && !previous ? &face : nullptr;
    }
    static int32_t run(LfLocator*, const GT_IMAGE*) { return runCode; }
    static constexpr LfKit kTable
        = { create, detect, next, nullptr, release, locator, add, run, points, locatorRelease };
    CodedKit() { SfbSetFaceKit(&kTable); }
    ~CodedKit() { SfbSetFaceKit(nullptr); }
};

// A PrecalcParams that asked for face beautification, as an analysis does.
struct FaceAnalysis {
    FaceAnalysis() { pre.sfbEnabled = true; }
    PrecalcParams pre { nullptr };
};

// The smallest request that makes SFB_Process do real work: one feature switched on with a
// strength, plus the overall switch. A default ParametersPC asks for nothing.
ParametersPC smoothing()
{
    ParametersPC p;
    p.fbSmoothOn = true;
    p.iFlawraSmooth = 50;
    p.setDoFB(true);
    return p;
}

} // namespace

TEST(SFBGlue, FaceBoxFromTheEyes)
{
    // The side is 2.2 times the eye distance, and the box centre lies half that distance from the
    // midpoint of the eyes, at right angles to the eye line. First case: distance 40, side 88,
    // centre (120, 120), so the corner is 120 - 44 = 76. In the second the face lies on its side
    // and the shift goes left, to centre (80, 120). In the third the distance is 56.57 and the
    // side 124.45, cut to 124.
    struct Case {
        int x1, y1, x2, y2;
        int roll, x, y, side;
    } cases[] = {
        { 100, 100, 140, 100, 0, 76, 76, 88 },
        { 100, 100, 100, 140, 90, 36, 76, 88 },
        { 100, 100, 140, 60, -45, 77, 37, 124 },
    };
    for (const Case& c : cases) {
        SFB_FACE f = eyes(3, c.x1, c.y1, c.x2, c.y2);
        f.mouthX = 7;
        // Left uninitialised on purpose: the call has to set each field itself, including those it
        // only clears.
        SFB_FACE g;
        SFB_InitFaceWithIdAndEyeCenters(&g, &f);
        EXPECT_EQ(g.roll, c.roll) << c.x2 << "," << c.y2;
        EXPECT_EQ(g.x, c.x) << c.x2 << "," << c.y2;
        EXPECT_EQ(g.y, c.y) << c.x2 << "," << c.y2;
        EXPECT_EQ(g.width, c.side);
        EXPECT_EQ(g.height, c.side);
        EXPECT_EQ(g.id, 3);
        EXPECT_EQ(g.mouthX, 0) << "everything but the id and the eyes is cleared";
    }
}

TEST(SFBGlue, ThreePlaneConversion)
{
    for (bool is16 : { false, true }) {
        TestImage img = makeTestImage(5, 3, is16, 4);
        // 257 spreads an 8-bit value over 16 bits, as 255 * 257 = 65535, so both depths must give
        // the same bytes in the planes.
        const int hi = is16 ? 257 : 1;
        // The pattern follows (x + y) % 4, so row 0 reads white, black, red, blue, white, and both
        // (2, 0) and (0, 2) are red.
        const int colours[4][3] = { { 255, 255, 255 }, { 0, 0, 0 }, { 255, 0, 0 }, { 0, 0, 255 } };
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                for (int c = 0; c < 3; ++c)
                    img.set(x, y, c, colours[(x + y) % 4][c] * hi);
        VexmoorImageTransfer d = img.descriptor();
        // One luma byte per pixel, then two chroma planes whose sides are rounded up: 5 by 3 gives
        // 3 by 2, so 15 + 6 + 6 = 27 bytes.
        std::vector<uint8_t> yuv(size_t(5 * 3 + 2 * SFB_GetChromaSize420(5, 3)));
        ASSERT_EQ(SFB_GetChromaSize420(5, 3), 6);
        SFB_RGB888toUYVY_420_P3(&d, yuv.data(), false);
        EXPECT_EQ(yuv[0], 235) << "white";
        EXPECT_EQ(yuv[1], 16) << "black";
        EXPECT_EQ(yuv[2], 82) << "red";
        EXPECT_EQ(yuv[3], 41) << "blue";
        // Chroma comes from the pixel at even row and column, not averaged.
        const uint8_t* u = yuv.data() + 15;
        const uint8_t* v = u + 6;
        EXPECT_EQ(u[0], 128);
        EXPECT_EQ(v[0], 128);
        // Chroma column 1 stands for pixel column 2. An average with its blue neighbour at (3, 0)
        // would not give the pure red value.
        EXPECT_EQ(u[1], 90) << "red at (2, 0)";
        EXPECT_EQ(v[1], 240);
        EXPECT_EQ(u[3], 90) << "red at (0, 2)";
        // With blue first, red and blue trade places.
        SFB_RGB888toUYVY_420_P3(&d, yuv.data(), true);
        EXPECT_EQ(yuv[2], 41);
        EXPECT_EQ(yuv[3], 82);
    }
}

TEST(SFBGlue, WriteBackTouchesOnlyChangedPixelsBelowTheTopRows)
{
    // The write-back compares the edited planes with the planes taken before the edit. That is why
    // the same buffer is filled once, copied and then passed as the last argument.
    for (bool is16 : { false, true }) {
        TestImage img = makeTestImage(6, 10, is16, 4);
        const TestImage original = img;
        VexmoorImageTransfer d = img.descriptor();
        const size_t bytes = size_t(6 * 10 + 2 * SFB_GetChromaSize420(6, 10));
        std::vector<uint8_t> before(bytes), after;
        SFB_RGB888toUYVY_420_P3(&d, before.data(), false);
        after = before;
        SFB_UYVY_420_P3toRGB888(&d, after.data(), false, before.data());
        EXPECT_EQ(img.bytes, original.bytes) << "nothing changed, so nothing is converted back";

        // This change lies in the top rows, which are left alone, so the loop below must find row
        // 0 as it was.
        after[0] = 200; // row 0
        after[size_t(8 * 6 + 3)] = 235; // luma of (3, 8): white
        SFB_UYVY_420_P3toRGB888(&d, after.data(), false, before.data());
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 6; ++x) {
                if (y == 8 && x == 3)
                    continue;
                for (int c = 0; c < 4; ++c)
                    ASSERT_EQ(img.sample(x, y, c), original.sample(x, y, c)) << x << "," << y;
            }
        // The V plane starts at 60 + 15, and pixel (3, 8) falls on chroma row 4, column 1 of a
        // plane 3 wide, so the index is 88.
        const int v = before[size_t(60 + 15 + 4 * 3 + 1)];
        // Fixed-point conversion in 256ths: 4640 is 298 * 16 less 128, which removes the black
        // level of 16 and rounds. For luma 235 this gives 65390, or 255 after the shift when V is
        // neutral.
        const int c = 298 * 235 - 4640;
        const int r = std::min(255, std::max(0, (c + 409 * (v - 128)) >> 8));
        // A rewritten 16-bit sample carries the 8-bit result in its high byte and zero in the low
        // one.
        EXPECT_EQ(img.sample(3, 8, 0), is16 ? r << 8 : r);
        EXPECT_EQ(img.sample(3, 8, 3), original.sample(3, 8, 3)) << "the fourth sample stays";
    }

    // Images of six rows or fewer are never written back.
    TestImage low = makeTestImage(4, 6, false, 3);
    const TestImage unchanged = low;
    VexmoorImageTransfer d = low.descriptor();
    // The two buffers differ in every byte, so only the row limit can keep the image unchanged.
    std::vector<uint8_t> before(size_t(24 + 2 * SFB_GetChromaSize420(4, 6)), 0), after(before.size(), 99);
    SFB_UYVY_420_P3toRGB888(&d, after.data(), false, before.data());
    EXPECT_EQ(low.bytes, unchanged.bytes);
}

TEST(SFBGlue, EmptyEyeCentresAreFilledInsideTheBox)
{
    // 250 points stored as x, y pairs. Points 12 to 17 get x from 152 to 157, whose mean 154.5 is
    // cut to 154.
    std::vector<int32_t> points(500, 0);
    for (int i = 12; i <= 17; ++i) {
        points[size_t(2 * i)] = 140 + i;
        points[size_t(2 * i + 1)] = 150;
    }
    SFB_FACE faces[4];
    std::memset(faces, 0, sizeof(faces));
    for (SFB_FACE& f : faces) {
        f.x = f.y = 100;
        f.width = f.height = 200;
    }
    // With one eye known, the other is placed width / 2.2 away, the reverse of the box rule: 200 /
    // 2.2 is about 91, and 250 - 91 = 159.
    faces[1].eye2X = 250;
    faces[1].eye2Y = 150;
    faces[2].points = points.data();
    faces[2].pointCount = 250;
    faces[3].eye2X = 110; // eye 1 would fall left of the box
    faces[3].eye2Y = 150;
    SFB_FACE* list = faces;
    int count = 4;
    SFB_FillEmptyEyeCenters(nullptr, &list, &count);
    // With neither eye nor points, the eyes go to 30 and 70 percent of the width and 30 percent of
    // the height: 100 + 60 and 100 + 140.
    EXPECT_EQ(faces[0].eye1X, 160);
    EXPECT_EQ(faces[0].eye1Y, 160);
    EXPECT_EQ(faces[0].eye2X, 240);
    EXPECT_EQ(faces[0].eye2Y, 160);
    EXPECT_EQ(faces[1].eye1X, 159);
    EXPECT_EQ(faces[1].eye1Y, 150);
    EXPECT_EQ(faces[2].eye1X, 154) << "mean of points 12 to 17";
    EXPECT_EQ(faces[2].eye1Y, 150);
    // 110 - 91 = 19 lies outside a box that starts at 100, so the eye stays empty instead of
    // getting a bad position.
    EXPECT_EQ(faces[3].eye1X, 0);
    EXPECT_EQ(faces[3].eye1Y, 0);
}

TEST(SFBGlue, SettingsFromParameters)
{
    ParametersPC p;
    p.fbSmoothOn = true;
    p.iFlawraSmooth = 50;
    p.fbSmoothMode = -3;
    p.fbSmoothType = 1;
    p.fbTeethOn = false;
    p.iTeeth = 80;
    p.fbSkinToningOn = true;
    p.iSkinToning = 100;
    p.fbSkinToningMode = 5;
    p.fbSkinToningType = 9;
    p.colorSkinToning = 0xFF102030u;
    p.fbLipSharpType = 7;
    p.fbBlushOn = true;
    p.iBlush = 40;
    p.colorBlush = 0xFFAABBCCu;
    p.bMascara = true;
    p.iMascara = 100;
    p.iMascaraStyle = 4;
    _SFB_ENGINE_CFG c = SFB_SettingsFromParams(p, true);
    // Percentages are scaled to 0..255 and cut, not rounded: 50 gives 127.5 and so 127, and 40
    // gives 102.
    EXPECT_EQ(c.smoothStrength, 127);
    // Modes and types out of range are pulled to the nearest allowed value: -3 becomes 1 here, and
    // below a toning mode of 5 becomes 2 and a toning type of 9 becomes 5.
    EXPECT_EQ(c.smoothMode, 1);
    // The smoothing type is renumbered rather than copied: 1 arrives as 3, while 2 stays 2 further
    // down.
    EXPECT_EQ(c.smoothType, 3);
    EXPECT_EQ(c.teethWhitenStrength, 0) << "switched off";
    EXPECT_EQ(c.skinToningStrength, 255);
    EXPECT_EQ(c.skinToningMode, 2);
    EXPECT_EQ(c.skinToningType, 5);
    EXPECT_EQ(c.skinToningColour[0], 0x10);
    EXPECT_EQ(c.skinToningColour[2], 0x30);
    EXPECT_EQ(c.lipSharpenType, 3);
    EXPECT_EQ(c.blushStrength, 102);
    EXPECT_EQ(c.blushColour[1], 0xBB);
    EXPECT_EQ(c.mascaraStrength, 255);
    EXPECT_EQ(c.mascaraStyle1, 4);
    p.fbSmoothType = 2;
    c = SFB_SettingsFromParams(p, false);
    EXPECT_EQ(c.smoothType, 2);
    EXPECT_EQ(c.blushStrength, 0) << "no make-up";
    EXPECT_EQ(c.mascaraStrength, 0);
    EXPECT_EQ(c.skinToningColour[0], 0) << "no colours";
    EXPECT_EQ(c.skinToningStrength, 255);

    // 128 is the neutral setting and returns the automatic strength itself. Below it the result
    // falls in proportion to 0: 90 * 127 / 128 is cut to 89. Above it the rest up to 255 is shared
    // out: 90 + 165 * 72 / 128 gives 182 for a setting of 200.
    EXPECT_EQ(SFB_RelativeStrength(128, 90), 90);
    EXPECT_EQ(SFB_RelativeStrength(127, 90), 89);
    EXPECT_EQ(SFB_RelativeStrength(0, 90), 0);
    EXPECT_EQ(SFB_RelativeStrength(255, 90), 253);
    EXPECT_EQ(SFB_RelativeStrength(200, 90), 182);
}

TEST(SFBGlue, WholeImageModesRunWithTheFirstFaceOnly)
{
    _SFB_ENGINE_CFG user;
    std::memset(&user, 0, sizeof(user));
    user.smoothStrength = 200;
    user.skinToningStrength = 150;
    user.teethWhitenStrength = 100;
    struct Case {
        int smoothMode, toningMode, face;
        int smooth, toning;
    } cases[] = {
        { 2, 2, 0, 200, 150 },
        { 2, 2, 1, 0, 0 },
        { 1, 2, 2, 200, 0 },
        { 2, 1, 1, 0, 150 },
        { 1, 1, 3, 200, 150 },
    };
    // Mode 2 treats the whole image, so running it again for each face would apply it repeatedly.
    // For a face index other than 0 its strength becomes 0; mode 1 keeps it.
    for (const Case& c : cases) {
        user.smoothMode = c.smoothMode;
        user.skinToningMode = c.toningMode;
        const _SFB_ENGINE_CFG cfg = SFB_FaceSettings(user, nullptr, c.face);
        EXPECT_EQ(cfg.smoothStrength, c.smooth) << c.face;
        EXPECT_EQ(cfg.skinToningStrength, c.toning) << c.face;
        EXPECT_EQ(cfg.teethWhitenStrength, 100) << "per-face features stay with every face";
    }
    // Relative strengths are taken before the rule.
    _SFB_ENGINE_CFG automatic = user;
    automatic.smoothStrength = 90;
    // Mode 1, so that the whole-image rule does not zero the strength of face 1 and hide the
    // relative value of 182.
    user.smoothMode = 1;
    EXPECT_EQ(SFB_FaceSettings(user, &automatic, 1).smoothStrength, SFB_RelativeStrength(200, 90));
}

// A failed search is told apart from a photograph without faces: kept as
// the search's state with the engine's code, and no face list is handed
// out (a list of none would read as "no faces").
TEST(SFBGlue, FailedSearchesAreNotNoFaces)
{
    // A table with all entries null: a kit is installed, but it has no functions to call.
    static const LfKit kNoKit = {};
    struct Case {
        const char* name;
        bool kit;
        int32_t detect, run;
        bool oneFace;
        SfbFaceSearch search;
        int32_t code;
        // The expected number of faces; -1 means that the analysis returns false and no list is
        // handed out.
        int faces;
    } const cases[] = {
        { "kit missing", false, 0, 0, true, SFB_SEARCH_FAILED, SFB_ERR_FAILED, -1 },
        { "detector fails", true, -2, 0, true, SFB_SEARCH_FAILED, -2, -1 },
        { "landmark model unreadable", true, 0, LF_LANDMARK_MODEL_UNUSABLE, true, SFB_SEARCH_FAILED,
            LF_LANDMARK_MODEL_UNUSABLE, -1 },
        { "no face in the photograph", true, 0, 0, false, SFB_SEARCH_NO_FACE, 0, 0 },
        { "one face", true, 0, 0, true, SFB_SEARCH_FOUND, 0, 1 },
    };
    TestImage img = makeTestImage(120, 90, false, 4);
    VexmoorImageTransfer d = img.descriptor();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CodedKit kit;
        CodedKit::detectCode = c.detect;
        CodedKit::runCode = c.run;
        CodedKit::oneFace = c.oneFace;
        // Must come after the CodedKit was built, since its constructor installs its own table.
        if (!c.kit)
            SfbSetFaceKit(&kNoKit);
        FaceAnalysis a;
        EXPECT_EQ(SFB_GetFaceSearch(&a.pre), SFB_SEARCH_NOT_RUN);
        EXPECT_EQ(SFB_InitAnalyze(&d, nullptr, true, false, true, &a.pre, nullptr, 0), c.faces >= 0);
        // Values the calls have to overwrite, so that an untouched output cannot pass for a
        // result.
        int32_t code = 12345;
        const char* why = nullptr;
        EXPECT_EQ(SFB_GetFaceSearch(&a.pre, &code, &why), c.search);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(why != nullptr, c.search == SFB_SEARCH_FAILED);
        SFB_FACE* list = nullptr;
        int count = -1;
        EXPECT_EQ(SFB_GetFaceList(&a.pre, &list, &count), c.faces >= 0);
        if (c.faces >= 0)
            EXPECT_EQ(count, c.faces);
        // Called after failed searches too, because the state and code of the failure are kept in
        // the parameters until then.
        SFB_Free(&a.pre);
        EXPECT_EQ(SFB_GetFaceSearch(&a.pre), SFB_SEARCH_NOT_RUN) << "a new image starts afresh";
    }
    EXPECT_STREQ(SFB_FaceSearchFailure(LF_LANDMARK_MODEL_UNUSABLE), "the face landmark model is missing or unreadable");
}

TEST(SFBGlue, EngineStateOfAnImage)
{
    // Declared first and so destroyed last: the kit is still installed when the parameters below
    // are destroyed.
    NoFaceKit kit;
    TestImage img = makeTestImage(120, 90, false, 4);
    VexmoorImageTransfer d = img.descriptor();
    {
        PrecalcParams notAsked(nullptr);
        EXPECT_FALSE(SFB_InitAnalyze(&d, nullptr, true, false, true, &notAsked, nullptr, 0));
        EXPECT_EQ(notAsked.sfbEngine, nullptr);
    }

    FaceAnalysis a;
    PrecalcParams* pre = &a.pre;
    ASSERT_TRUE(SFB_InitAnalyze(&d, nullptr, true, false, true, pre, nullptr, 0)) << "nothing found is no failure";
    ASSERT_NE(pre->sfbEngine, nullptr);
    ASSERT_NE(pre->fullYUV, nullptr);
    EXPECT_EQ(pre->fullYUV->format, GT_YUV420_P3);
    // Chroma is half as wide as the image: 120 / 2 = 60.
    EXPECT_EQ(pre->fullYUV->planes[1].stride, 60);
    EXPECT_EQ(pre->sfbAnalysedSide, 120);
    EXPECT_EQ(pre->sfbFaceCount, 0);

    const SFB_FACE placed[2] = { eyes(5, 30, 40, 50, 40), eyes(9, 80, 40, 100, 40) };
    ASSERT_TRUE(SFB_AddFaces(pre, placed, 2));
    // The list belongs to the parameters, so it is fetched again after each edit instead of
    // reusing the old pointer.
    SFB_FACE* list = nullptr;
    int count = 0;
    ASSERT_TRUE(SFB_GetFaceList(pre, &list, &count));
    ASSERT_EQ(count, 2);
    EXPECT_EQ(list[0].id, 1) << "the engine numbers added faces";
    EXPECT_EQ(list[1].id, 2);
    // The added faces carry only eyes; the box is worked out from them: distance 20 times 2.2 is
    // 44.
    EXPECT_EQ(list[1].width, 44);
    ASSERT_TRUE(SFB_AnalyzeFaces(pre, true, &d, false));
    ASSERT_NE(pre->sfbAutoSettings, nullptr);

    // The id picks the face to replace, here the number given by the engine and not the 9 it was
    // added with.
    SFB_FACE moved = eyes(2, 70, 50, 110, 50);
    ASSERT_TRUE(SFB_ReplaceFace(pre, &moved));
    ASSERT_TRUE(SFB_GetFaceList(pre, &list, &count));
    ASSERT_EQ(count, 2);
    EXPECT_EQ(list[1].eye1X, 70);
    EXPECT_EQ(list[1].width, 88);
    EXPECT_EQ(list[0].eye1X, 30);
    EXPECT_EQ(pre->sfbAutoSettings, nullptr) << "analysis must run again";

    // Smoothing may change the noise image's skin-coloured pixels, but the
    // glue writes back nothing above row 6.
    const std::vector<uint8_t> before = img.bytes;
    EXPECT_TRUE(SFB_Process(smoothing(), &d, false, true, true, pre));
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + 6 * d.stride, img.bytes.begin()));
    VexmoorImageTransfer odd = d;
    // A depth that processing refuses. The same descriptor is accepted below when no feature is
    // on, so the request is looked at before the image.
    odd.depth = 2;
    EXPECT_FALSE(SFB_Process(smoothing(), &odd, false, true, true, pre));
    EXPECT_TRUE(SFB_Process(ParametersPC(), &odd, false, true, true, pre)) << "nothing asked: nothing checked";

    SFB_DestroyFaceSet(pre);
    EXPECT_EQ(pre->sfbFaces, nullptr);
    EXPECT_EQ(pre->sfbFaceCount, 0);
    SFB_Free(pre);
    EXPECT_EQ(pre->sfbEngine, nullptr);
    EXPECT_EQ(pre->fullYUV, nullptr);
    EXPECT_FALSE(SFB_GetFaceList(pre, &list, &count));

    // The user's faces take the place of detection.
    ASSERT_TRUE(SFB_InitAnalyze(&d, nullptr, true, false, true, pre, placed, 2));
    EXPECT_EQ(pre->sfbFaceCount, 2);

    // Extreme aspect ratios get no face engine.
    TestImage strip = makeTestImage(420, 20, false, 3);
    VexmoorImageTransfer s = strip.descriptor();
    // The strip is 21 times as wide as it is high.
    EXPECT_FALSE(SFB_InitAnalyze(&s, nullptr, true, false, true, pre, nullptr, 0));
}

TEST(SFBGlue, PackedHelpers)
{
    // U, Y0, V, Y1 in place; the last pixel of an odd row pairs with itself.
    std::vector<uint8_t> rgb = { 255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0 };
    // Three pixels make two pairs of four bytes, so the packed row takes 8 bytes and fits in place
    // of the 9 RGB bytes.
    SFB_RGB888toUYVY_422(rgb.data(), 3, 1, 15, false, false);
    const std::vector<uint8_t> packed = { 128, 235, 128, 16, 90, 82, 240, 82 };
    EXPECT_EQ(std::vector<uint8_t>(rgb.begin(), rgb.begin() + 8), packed);
    SFB_UYVY_422toRGB888(rgb.data(), 3, 1, 15, false, false, nullptr);
    EXPECT_EQ(rgb[0], 255);
    EXPECT_EQ(rgb[6], 255);
    // Integer rounding on the way back may leave pure red with a green of 1.
    EXPECT_LE(rgb[7], 1);

    std::vector<uint16_t> wide = { 0x1234, 0xFF00, 0x0101, 0xAAAA, 0xBBBB, 0xCCCC };
    std::vector<uint8_t> narrow(6);
    // Keeps the high byte of each sample, so 0x1234 becomes 0x12. The last two arguments are row
    // lengths in bytes, 6 for the narrow buffer and 12 for the wide one.
    get8From16(wide.data(), narrow.data(), 2, 1, 6, 12);
    EXPECT_EQ(narrow, (std::vector<uint8_t> { 0x12, 0xFF, 0x01, 0xAA, 0xBB, 0xCC }));
    narrow[1] = 0x10;
    // Each narrow byte is compared with the high byte of its wide sample, and only a difference
    // causes a write: 0x10 against 0xFF does, 0x12 against 0x12 does not.
    blend8on16ifChanged(wide.data(), narrow.data(), 2, 1, 6, 12);
    EXPECT_EQ(wide[0], 0x1234) << "unchanged high byte keeps the low byte";
    EXPECT_EQ(wide[1], 0x1000);
}
