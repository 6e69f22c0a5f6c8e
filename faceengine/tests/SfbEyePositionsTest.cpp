// Catchlight, dark-circle reduction, eye enlargement and face slimming over
// hand-made cores: regions, analysis records and drawn eyes.
#include <gtest/gtest.h>

#include <dirent.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include "CountingAllocator.h"
#include "EyeTestImage.h"
#include "SfbCatchlight.h"
#include "SfbCore.h"
#include "SfbEyeCircleReduction.h"
#include "SfbEyeEnlargement.h"
#include "SfbEyeJobs.h"
#include "SfbFaceSlimming.h"
#include "SfbThreads.h"

namespace {

// Calls the catchlight, dark-circle, enlargement and slimming passes directly on drawn scenes of
// 512 x 384, and goes through Process where a report's statuses matter. A Scene owns the
// allocator, the core, the image and the lists of regions, analyses and faces. A test adds faces,
// may alter their records, calls install() to lend the lists to the core, then runs a pass and
// compares luma before and after. The core holds bare pointers into the vectors, so add() must not
// follow install(). The Scene's destructor also checks memory and image after the test's own
// checks.
constexpr int32_t kW = 512, kH = 384;

// Counts the entries of /proc/self/task, where Linux lists one directory per thread of the
// process. Gives 0 if the directory cannot be opened.
int threadCount()
{
    int n = 0;
    if (DIR* d = opendir("/proc/self/task")) {
        // Thread directories are named by number, so the test on the first character drops just
        // the "." and ".." entries.
        while (const dirent* e = readdir(d))
            n += e->d_name[0] != '.';
        closedir(d);
    }
    return n;
}

// A joined thread can stay listed for a moment after its join returns,
// until the kernel has reaped it; a thread left running stays.
int threadCountOnceJoinedAreGone(int expected)
{
    // Polls for at most 400 x 5 ms, about two seconds, and stops as soon as the count is down to
    // the expected one. The last count is returned, so a thread still running shows up in the
    // caller's check.
    int n = threadCount();
    for (int i = 0; i < 400 && n > expected; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        n = threadCount();
    }
    return n;
}

// A face at (x, y) of side 160 with two eyes whose irises (radius 8) sit
// at (50, 52) and (110, 52) of the face; dark irises, a darker band below.
struct FaceSpec {
    // May lie partly outside the image, even negative: add() clips what it draws.
    int32_t x, y;
    int32_t irisRadius = 8;
};

struct Scene {
    CountingAllocator allocator;
    SfbCore* core = nullptr;
    EyeTestImage img;
    // The three lists run in parallel, one entry per face. The id links a region to its analysis,
    // so changing an analysis's id detaches it from its face.
    std::vector<SfbFaceRegions> regions;
    std::vector<SfbFaceAnalysis> analyses;
    std::vector<SfbCoreFace> faces;

    uint32_t runFormat;
    // Y and interleaved 4:2:2 is drawn as two-plane 4:2:0 and relabelled
    // by install().
    explicit Scene(uint32_t format = 0x30200001u)
        : img(format == 0x20100001u ? 0x30100001u : format, kW, kH)
        , runFormat(format)
    {
        // The luma ripples between 150 and 158, so that a warp which merely shifts pixels still
        // changes values; pixel (10, 20) gets 150 + 110 % 9 = 152. Chroma is the same everywhere.
        img.paint([](int32_t x, int32_t y, uint8_t* v) {
            v[0] = uint8_t(150 + (x * 5 + y * 3) % 9);
            v[1] = 116;
            v[2] = 146;
        });
        EXPECT_EQ(SfbCoreCreate(allocator.get(), &core), SFB_OK);
        // If the core refuses to prepare this image, its image and sizes are filled in by hand.
        // The pass under test can then still be called and answer with its own status.
        if (SfbCorePrepareRun(core, &img.image, nullptr, nullptr) != SFB_OK) {
            core->image = img.image;
            core->workWidth = kW;
            core->workHeight = kH;
            core->sourceWidth = kW;
            core->sourceHeight = kH;
        }
        // Tells the passes that the face and eye boxes are at full image scale. The dark-circle
        // test clears it to try boxes at working scale.
        core->noWorkingImage = 1;
    }
    ~Scene()
    {
        // The lists belong to this scene's vectors, so the core must let go of them before it is
        // released.
        core->faceRegions = nullptr;
        core->faceRegionCount = 0;
        core->faceAnalyses = nullptr;
        core->faceAnalysisCount = 0;
        core->runFaces = nullptr;
        core->ops->Release(core);
        // Checked after the release, since the core's own blocks count as live until then.
        EXPECT_EQ(allocator.live.load(), 0);
        EXPECT_EQ(allocator.damaged.load(), 0);
        EXPECT_TRUE(img.intact());
    }
    void add(const FaceSpec& f)
    {
        // Ids start at 1: the first face added is 1, the second 2.
        const int32_t id = int32_t(regions.size()) + 1;
        SfbFaceRegions r{};
        r.coreFace.sizeTag = 104;
        r.coreFace.faceId = id;
        // Region boxes are in image coordinates, while the measures further down are relative to
        // the face box. For a face at x 40, iris position 50 is image column 90.
        r.coreFace.faceBox = { f.x, f.y, 160, 160 };
        r.coreFace.eyeBox1 = { f.x + 30, f.y + 40, 40, 24 };
        r.coreFace.eyeBox2 = { f.x + 90, f.y + 40, 40, 24 };
        r.valid = 1;
        regions.push_back(r);
        faces.push_back(r.coreFace);
        SfbFaceAnalysis a{};
        a.faceId = uint32_t(id);
        const int32_t ix[2] = { 50, 110 };
        SfbEyeMeasure* m[2] = { &a.eyeMeasure1, &a.eyeMeasure2 };
        // Each measured eye box is centred on its iris across: 50 - 20 = 30 matches the first
        // region box's offset from the face. The lids sit 7 rows above and 6 rows below the iris
        // centre, at 45 and 58.
        for (int e = 0; e < 2; ++e) {
            *m[e] = SfbEyeMeasure{ { ix[e] - 20, 40, 40, 24 }, 1, ix[e], 52, f.irisRadius, 52 - 7, 52 + 6 };
        }
        a.eyesFound = 1;
        a.eyesFaceWidth = 160;
        // Catchlight has its own copies of the measures, so tests can move or close those eyes
        // without touching the ones enlargement reads.
        a.catchlightEye1 = a.eyeMeasure1;
        a.catchlightEye2 = a.eyeMeasure2;
        a.catchlightFaceWidth = 160;
        a.catchlightDone = 1;
        a.catchlightAligned = 1;
        // Corners are relative to the face. Their longest distance, from (20, 30) to (130, 150),
        // is about 162.8 and sets the slimming radius checked below.
        a.slimQuad = SfbFaceQuad{ 0, 0, 160, 160, 80, 80, { { 20, 30 }, { 140, 30 }, { 130, 150 }, { 30, 150 } }, 1, 0 };
        analyses.push_back(a);
        for (int e = 0; e < 2; ++e)
            for (int32_t y = f.y; y < f.y + 160 && y < kH; ++y)
                for (int32_t x = f.x; x < f.x + 160 && x < kW; ++x) {
                    // The loop conditions clip at the right and bottom edges, and this test at the
                    // left and top.
                    if (x < 0 || y < 0)
                        continue;
                    // Offsets from the iris centre. The disc is tested first, so a large iris wins
                    // where it overlaps the band, which covers rows 15 to 33 below the centre and
                    // 21 columns to either side.
                    const int32_t dx = x - (f.x + ix[e]), dy = y - (f.y + 52);
                    if (dx * dx + dy * dy <= f.irisRadius * f.irisRadius)
                        img.luma(x, y) = 50;
                    else if (dy > 14 && dy < 34 && dx > -22 && dx < 22)
                        img.luma(x, y) = 115;
                }
    }
    void install()
    {
        // The label changes just for the scene drawn in one layout and run as another; otherwise
        // the two formats are already equal.
        img.image.format = runFormat;
        core->image.format = runFormat;
        // Entries altered in place after this are still seen by the core, which the slimming tests
        // use.
        core->faceRegions = regions.data();
        core->faceRegionCount = int32_t(regions.size());
        core->faceAnalyses = analyses.data();
        core->faceAnalysisCount = int32_t(analyses.size());
        core->runFaces = faces.data();
        core->faceCount = int32_t(faces.size());
    }
    std::vector<uint8_t> luma()
    {
        // Builds a packed kW x kH plane, so callers can index it with y * kW + x whatever the
        // image's layout or stride.
        std::vector<uint8_t> out;
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x)
                out.push_back(img.luma(x, y));
        return out;
    }
    bool faceChanged(const std::vector<uint8_t>& before, int32_t x0, int32_t y0) const
    {
        // Looks at the 160 x 160 square of a face, clipped to the image, and stops at the first
        // difference. The cast is needed because luma() hands out a writable reference.
        for (int32_t y = std::max(0, y0); y < std::min(kH, y0 + 160); ++y)
            for (int32_t x = std::max(0, x0); x < std::min(kW, x0 + 160); ++x)
                if (before[size_t(y) * kW + x] != const_cast<Scene*>(this)->img.luma(x, y))
                    return true;
        return false;
    }
};

TEST(CatchlightPosition, ModesGeometryAndStatus)
{
    {
        Scene s;
        s.add({ 40, 100 });
        s.install();
        s.core->catchlightStrength = 255;
        // One past the last mode that the loop below runs successfully.
        s.core->settings.catchlightMode = 6;
        // An unchanged count shows that the mode is refused before any memory is asked for.
        const int requests = s.allocator.requests.load();
        EXPECT_EQ(SfbCatchlightPass(s.core), SFB_ERR_INVALID_ARGUMENT);
        EXPECT_EQ(s.allocator.requests.load(), requests); // no template decoded
    }
    struct Case {
        const char* name;
        int32_t aligned;
        SfbResult status;
        bool changes;
    } cases[] = { { "aligned", 1, SFB_OK, true }, { "no catchlight geometry", 0, SFB_OK, false } };
    for (const Case& c : cases)
        for (int32_t mode = 1; mode <= 5; ++mode) {
            SCOPED_TRACE(testing::Message() << c.name << " mode " << mode);
            Scene s;
            s.add({ 40, 100 });
            // Without alignment the pass still succeeds but must leave the face as it was.
            s.analyses[0].catchlightAligned = c.aligned;
            s.install();
            s.core->catchlightStrength = 255;
            s.core->settings.catchlightMode = mode;
            const std::vector<uint8_t> before = s.luma();
            EXPECT_EQ(SfbCatchlightPass(s.core), c.status);
            EXPECT_EQ(s.faceChanged(before, 40, 100), c.changes);
            const std::vector<uint8_t> after = s.luma();
            for (size_t i = 0; i < before.size(); ++i)
                ASSERT_GE(after[i], before[i]) << i; // never darker
        }
    // Nothing to do without regions.
    Scene s;
    // This scene has no face and never calls install(), so the core has no regions.
    s.core->catchlightStrength = 255;
    s.core->settings.catchlightMode = 1;
    EXPECT_EQ(SfbCatchlightPass(s.core), SFB_NOTHING_TO_DO);
}

TEST(CatchlightPosition, IrisesAtTheImageEdgesStayInsideTheirLightBoxes)
{
    // The face at the top or left edge, its irises 3 pixels from it.
    struct Case {
        const char* name;
        FaceSpec face;
        // Added to the iris position inside the face: 52 - 49 = 3 rows from the top, 50 - 47 = 3
        // columns from the left. With -80 the centre falls at row -28, outside the image.
        int32_t irisDy, irisDx;
        uint32_t format;
        SfbResult status;
    } cases[] = {
        { "top edge", { 40, 0 }, -49, 0, 0x30200001u, SFB_OK },
        { "left edge", { 0, 100 }, 0, -47, 0x30200001u, SFB_OK },
        { "top edge, packed", { 40, 0 }, -49, 0, 0x20000001u, SFB_OK },
        { "iris above the image", { 40, 0 }, -80, 0, 0x30200001u, SFB_ERR_INVALID_ARGUMENT },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s(c.format);
        s.add(c.face);
        for (SfbEyeMeasure* m : { &s.analyses[0].catchlightEye1, &s.analyses[0].catchlightEye2 }) {
            // The lids move along with the iris, so the eye stays equally open and just its place
            // changes.
            m->irisY += c.irisDy;
            m->upperLid += c.irisDy;
            m->lowerLid += c.irisDy;
        }
        // Sideways just the first eye moves, since it is the one next to the left edge.
        s.analyses[0].catchlightEye1.irisX += c.irisDx;
        s.install();
        s.core->catchlightStrength = 255;
        s.core->settings.catchlightMode = 3;
        // Both start empty, so if the call below fills in nothing, any changed pixel counts as
        // outside.
        SfbBox boxes[2] = {};
        const SfbResult boxResult = SfbCatchlightBoxes(s.core, s.analyses[0], s.regions[0].coreFace.faceBox, &boxes[0], &boxes[1]);
        const std::vector<uint8_t> before = s.luma();
        EXPECT_EQ(SfbCatchlightPass(s.core), c.status);
        EXPECT_TRUE(s.img.intact());
        int outside = 0, changed = 0;
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x) {
                if (before[size_t(y) * kW + x] == s.img.luma(x, y))
                    continue;
                ++changed;
                bool in = false;
                for (const SfbBox& b : boxes)
                    in = in || (x >= b.x && x < b.x + b.width && y >= b.y && y < b.y + b.height);
                outside += !in;
            }
        EXPECT_EQ(outside, 0);
        // Pixels must change exactly when the case expects success. A refused face has to stay
        // untouched.
        EXPECT_EQ(changed > 0, c.status == SFB_OK);
        // Even positions and sizes are asked for in the default format alone, and just when boxes
        // could be worked out.
        if (boxResult == SFB_OK && c.format == 0x30200001u) {
            for (const SfbBox& b : boxes)
                EXPECT_TRUE(b.x % 2 == 0 && b.y % 2 == 0 && b.width % 2 == 0 && b.height % 2 == 0);
        }
    }
}

TEST(CatchlightPosition, AHalfClosedEyeCutsTheLightAtTheLids)
{
    // Draws an eye whose lids are the given distances from the iris centre and returns how many
    // rows the light covers, from the first lit row to the last.
    const auto rowsLit = [](int32_t upper, int32_t lower) {
        Scene s;
        // An iris radius of 12 makes lids at 12 and 12 just touch the iris, the fully open case.
        s.add({ 40, 100, 12 });
        for (SfbEyeMeasure* m : { &s.analyses[0].catchlightEye1, &s.analyses[0].catchlightEye2 }) {
            m->upperLid = 52 - upper;
            m->lowerLid = 52 + lower;
        }
        s.install();
        s.core->catchlightStrength = 255;
        s.core->settings.catchlightMode = 2;
        const std::vector<uint8_t> before = s.luma();
        EXPECT_EQ(SfbCatchlightPass(s.core), SFB_OK);
        // The rows where the light shows: a change of at least a quarter
        // of the strongest (the band's soft edges brighten a little more).
        int strongest = 0;
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x)
                strongest = std::max(strongest, s.img.luma(x, y) - before[size_t(y) * kW + x]);
        EXPECT_GT(strongest, 0);
        // Starting values for an empty range. If no pixel brightens they stay as they are, and the
        // check on the strongest change above has already failed the test.
        int32_t top = kH, bottom = -1;
        // Multiplying by 4 avoids a rounded division: with a strongest change of 40, a change of
        // 10 counts and one of 9 does not.
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x)
                if (4 * (s.img.luma(x, y) - before[size_t(y) * kW + x]) >= strongest && strongest > 0)
                    top = std::min(top, y), bottom = std::max(bottom, y);
        std::printf("lids %d above, %d below: %d rows lit\n", upper, lower, bottom - top + 1);
        return bottom - top + 1;
    };
    // An opening of 3 + 2 around the centre has to show fewer lit rows than one of 12 + 12.
    EXPECT_LT(rowsLit(3, 2), rowsLit(12, 12));
}

// The orientation in degrees (y down) of the brightened pixels near (x, y).
double lightOrientation(Scene& s, const std::vector<uint8_t>& before, int32_t cx, int32_t cy, int32_t reach)
{
    // Sums for the weighted centre and spread of the light, with each pixel's brightening as its
    // weight.
    double n = 0, mx = 0, my = 0, xx = 0, yy = 0, xy = 0;
    for (int32_t y = cy - reach; y <= cy + reach; ++y)
        for (int32_t x = cx - reach; x <= cx + reach; ++x) {
            const double w = s.img.luma(x, y) - before[size_t(y) * kW + x];
            // Leaves out faint changes and darker pixels, whose negative weights would spoil the
            // sums.
            if (w <= 8)
                continue;
            n += w, mx += w * x, my += w * y;
            xx += w * x * x, yy += w * y * y, xy += w * x * y;
        }
    // Needs at least one pixel brightened by more than 8, because n is the divisor.
    mx /= n, my /= n;
    const double cxx = xx / n - mx * mx, cyy = yy / n - my * my, cxy = xy / n - mx * my;
    // Half the angle of the covariance terms is the direction of the long axis. Light along a
    // falling diagonal has cxx equal to cyy and cxy positive, which gives 90 / 2 = 45 degrees. A
    // level bar gives 0.
    return 0.5 * std::atan2(2 * cxy, cxx - cyy) * 180 / M_PI;
}

TEST(CatchlightPosition, TheLightTurnsWithTheEyeLine)
{
    double orientation[2] = {};
    const int32_t drop[2] = { 0, 22 }; // the second eye lower: tan 20 deg x 60
    for (int k = 0; k < 2; ++k) {
        Scene s;
        s.add({ 40, 100, 20 });
        // The box is held both in the region and in the face list, so both copies move together.
        s.regions[0].coreFace.eyeBox2.y += drop[k];
        s.faces[0].eyeBox2.y += drop[k];
        SfbEyeMeasure* m[2] = { &s.analyses[0].catchlightEye1, &s.analyses[0].catchlightEye2 };
        for (SfbEyeMeasure* e : m) {
            // Lids 25 rows from the centre lie beyond the iris radius of 20, which keeps them from
            // cutting the bar and bending the measured angle.
            e->upperLid = e->irisY - 25;
            e->lowerLid = e->irisY + 25;
        }
        // The second eye's measure drops by the same amount as its box, so the two stay in
        // agreement.
        m[1]->irisY += drop[k];
        m[1]->upperLid += drop[k];
        m[1]->lowerLid += drop[k];
        s.install();
        s.core->catchlightStrength = 255;
        s.core->settings.catchlightMode = 3; // a wide window: a bar
        const std::vector<uint8_t> before = s.luma();
        ASSERT_EQ(SfbCatchlightPass(s.core), SFB_OK);
        // Measured around the first eye, at (90, 152). That eye is not moved, so a tilt there
        // comes from the line between the eyes.
        orientation[k] = lightOrientation(s, before, 40 + 50, 100 + 52, 22);
    }
    EXPECT_NEAR(orientation[0], 0.0, 4.0);
    EXPECT_NEAR(orientation[1], 20.0, 6.0);
}

TEST(EyeCirclePosition, FacesWorkersAndScale)
{
    struct Case {
        const char* name;
        // Counts from the arming call below: 1 refuses the first worker of the pass, 2 the second.
        int failStart; // the thread start that fails, 0 none
        bool dropEye; // eye box 2 of width 0
        SfbResult status;
        bool changes;
    } cases[] = {
        { "both eyes", 0, false, SFB_OK, true },
        { "one eye box empty", 0, true, SFB_OK, false },
        { "first worker refused", 1, false, SFB_ERR_FAILED, false },
        { "second worker refused", 2, false, SFB_ERR_FAILED, false },
    };
    {
        // One thread start first, so that helper threads a runtime starts
        // with the first thread (a sanitizer's) are in the baseline.
        SfbWorker* w = nullptr;
        ASSERT_EQ(SfbWorkerCreate(&w), SFB_OK);
        SfbWorkerDestroy(w);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken before the pass, so a worker left running after a refused start shows as one
        // thread too many.
        const int threads = threadCount();
        Scene s;
        s.add({ 40, 100 });
        // The box is emptied in the run's face list and not in the regions, because that list is
        // what this pass reads.
        if (c.dropEye)
            s.faces[0].eyeBox2.width = 0;
        s.install();
        s.core->eyeCircleStrength = 255;
        const std::vector<uint8_t> before = s.luma();
        // Armed right before the pass and cleared right after it, so that no other thread start is
        // refused.
        SfbFailThreadStartForTesting(c.failStart);
        EXPECT_EQ(SfbEyeCircleReductionPass(s.core), c.status);
        SfbFailThreadStartForTesting(0);
        // With one empty eye box, or with either worker refused, neither eye may change.
        EXPECT_EQ(s.faceChanged(before, 40, 100), c.changes);
        EXPECT_LE(threadCountOnceJoinedAreGone(threads), threads);
    }
    // Eye boxes at working scale (no-working-image flag 0) land where the
    // full-scale boxes do.
    Scene full, working;
    full.add({ 40, 100 });
    working.add({ 40, 100 });
    full.install();
    working.install();
    // The boxes are halved without loss: (70, 140, 40, 24) becomes (35, 70, 20, 12). Doubling
    // gives back the same box, so the two pictures can be compared byte for byte.
    for (SfbBox* b : { &working.faces[0].eyeBox1, &working.faces[0].eyeBox2 })
        *b = SfbBox{ b->x / 2, b->y / 2, b->width / 2, b->height / 2 };
    working.core->workWidth = kW / 2;
    working.core->workHeight = kH / 2;
    // With the flag cleared, the pass has to scale the boxes up from the working size set above.
    working.core->noWorkingImage = 0;
    full.core->eyeCircleStrength = working.core->eyeCircleStrength = 255;
    EXPECT_EQ(SfbEyeCircleReductionPass(full.core), SFB_OK);
    EXPECT_EQ(SfbEyeCircleReductionPass(working.core), SFB_OK);
    EXPECT_EQ(working.luma(), full.luma());
}

TEST(EyeCirclePosition, SmallFacesStillCountAndNoFacesGiveNothingToDo)
{
    Scene s;
    s.add({ 40, 100 });
    s.add({ 330, 150 });
    // The second face is small: kept out of the regions without bit 1.
    s.faces[1].faceBox = { 355, 185, 100, 60 };
    // Leaves bit 1 clear, unlike the runs that use 3, so the small face is dropped from the
    // regions. The pass must still treat it.
    s.core->settings.runFlags = 1;
    s.core->eyeCircleStrength = 255;
    const std::vector<uint8_t> before = s.luma();
    SfbProcessReport* report = nullptr;
    // install() is not used here: Process is given the face list directly.
    EXPECT_EQ(s.core->ops->Process(s.core, &s.img.image, s.faces.data(), 2, &report, nullptr, nullptr), SFB_OK);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->statuses[15], SFB_OK);
    report->ops->Release(report);
    EXPECT_TRUE(s.faceChanged(before, 40, 100));
    EXPECT_TRUE(s.faceChanged(before, 330, 150));
    // With no faces the run as a whole answers partial, while the dark-circle position reports
    // that it had nothing to do. The pointer can be reused because the first report was released.
    EXPECT_EQ(s.core->ops->Process(s.core, &s.img.image, nullptr, 0, &report, nullptr, nullptr), SFB_PARTIAL);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->statuses[15], SFB_NOTHING_TO_DO);
    report->ops->Release(report);
}

TEST(EyeEnlargementPosition, FacesBordersAndWarpResults)
{
    struct Case {
        const char* name;
        std::vector<FaceSpec> faces;
        bool secondWithoutAnalysis;
        uint32_t format;
        SfbResult status;
        // One entry per face. In the border case the second face must stay unchanged too, although
        // its own eyes are clear of the edge.
        std::vector<bool> changed;
    } cases[] = {
        { "two faces", { { 40, 100 }, { 300, 100 } }, false, 0x30200001u, SFB_OK, { true, true } },
        { "second face skipped", { { 40, 100 }, { 300, 100 } }, true, 0x30200001u, SFB_OK, { true, false } },
        { "first face at the border", { { -45, 100 }, { 300, 100 } }, false, 0x30200001u, SFB_ERR_FAILED,
            { false, false } },
        { "Y and interleaved 4:2:2", { { 40, 100 } }, false, 0x20100001u, SFB_ERR_UNSUPPORTED, { false } },
        { "packed", { { 40, 100 }, { 300, 100 } }, false, 0x20000002u, SFB_OK, { true, true } },
        { "two planes", { { 40, 100 }, { 300, 100 } }, false, 0x30100001u, SFB_OK, { true, true } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s(c.format);
        for (const FaceSpec& f : c.faces)
            s.add(f);
        // The region is moved inside the image but the iris is put 8 pixels from the left edge. At
        // strength 255 its warp radius is 24, so the disc would reach column -16.
        if (c.faces[0].x < 0) { // the face box inside, the iris near the edge
            s.regions[0].coreFace.faceBox.x = 0;
            s.regions[0].coreFace.eyeBox1.x = 0;
            s.analyses[0].eyeMeasure1.irisX = 8;
        }
        // No region has id 99, so the second face finds no analysis and is skipped without failing
        // the pass.
        if (c.secondWithoutAnalysis)
            s.analyses[1].faceId = 99;
        s.install();
        s.core->eyeEnlargementStrength = 255;
        const std::vector<uint8_t> before = s.luma();
        EXPECT_EQ(SfbEyeEnlargementPass(s.core), c.status);
        for (size_t i = 0; i < c.changed.size(); ++i)
            EXPECT_EQ(s.faceChanged(before, std::max(0, c.faces[i].x), c.faces[i].y), c.changed[i]) << i;
    }
}

int gCalls = 0;
SfbResult nothingFirst(SfbAllocator* a, GT_IMAGE* image, const SfbEyeMeasure* eye, int32_t s)
{
    // The first call reports nothing to do without touching the image; later calls run the
    // three-plane warp.
    return ++gCalls == 1 ? SFB_NOTHING_TO_DO : SfbEnlargeEyesThreePlane(a, image, eye, s);
}

TEST(EyeEnlargementPosition, AFirstEyeWithNothingToDoLeavesTheSecondAlone)
{
    for (int faces : { 1, 2 }) {
        Scene s;
        s.add({ 40, 100 });
        if (faces == 2)
            s.add({ 300, 100 });
        s.install();
        s.core->eyeEnlargementStrength = 200;
        const std::vector<uint8_t> before = s.luma();
        gCalls = 0;
        EXPECT_EQ(SfbEyeEnlargementWith(s.core, nothingFirst), faces == 1 ? SFB_NOTHING_TO_DO : SFB_OK);
        // One face takes a single call, as its second eye is then not tried. With two faces the
        // second adds both of its eyes: 1 + 2 = 3.
        EXPECT_EQ(gCalls, faces == 1 ? 1 : 3);
        EXPECT_FALSE(s.faceChanged(before, 40, 100));
        if (faces == 2) {
            EXPECT_TRUE(s.faceChanged(before, 300, 100));
        }
    }
    // Full strength triples an iris radius of 8, and the weakest strength still adds one pixel to
    // a radius of 7.
    EXPECT_EQ(SfbEyeWarpRadius(8, 255), 24);
    EXPECT_EQ(SfbEyeWarpRadius(7, 1), 8);
}

TEST(FaceSlimmingPosition, GridDensityElementsAndStatus)
{
    struct Density {
        int32_t side;
        int32_t n;
    } densities[] = { { kH, 20 }, { kH / 2, 34 }, { kH / 4, 50 } };
    // The smaller the face against the image's shorter side, the finer the grid: a side of 384
    // gives 20, 192 gives 34 and 96 gives 50.
    for (const Density& d : densities) {
        Scene s;
        s.add({ 40, 100 });
        s.regions[0].coreFace.faceBox = { 0, 0, d.side, d.side };
        s.install();
        EXPECT_EQ(SfbSlimGridDensity(s.core), d.n) << d.side;
    }
    int32_t columns = 0, rows = 0;
    // The longer side gets the full density and the shorter its share, rounded down: 50 * 3000 /
    // 4000 = 37.5 becomes 37. Swapping width and height swaps the results.
    SfbSlimGridSize(4000, 3000, 50, &columns, &rows);
    EXPECT_EQ(columns, 50);
    EXPECT_EQ(rows, 37);
    SfbSlimGridSize(3000, 4000, 50, &columns, &rows);
    EXPECT_EQ(columns, 37);
    EXPECT_EQ(rows, 50);

    Scene s;
    s.add({ 40, 100 });
    s.install();
    s.core->faceSlimmingStrength = 255;
    SfbWarpElementDesc e{};
    ASSERT_TRUE(SfbSlimElement(s.core, s.regions[0], &e));
    EXPECT_EQ(e.type, 3);
    // The middle of the face in image coordinates, (120, 180), made from the face's position plus
    // 80.
    EXPECT_EQ(e.centreX, 40 + 80);
    EXPECT_EQ(e.centreY, 100 + 80);
    EXPECT_EQ(e.extra, -45);
    EXPECT_EQ(e.radius, 162 / 2 + 1); // the longest corner distance, (20, 30) to (130, 150)
    // With the four corners on one point the longest distance is 0, and the added 1 keeps the
    // radius from being zero.
    for (auto& p : s.analyses[0].slimQuad.corners)
        p[0] = 80, p[1] = 80;
    ASSERT_TRUE(SfbSlimElement(s.core, s.regions[0], &e));
    EXPECT_EQ(e.radius, 1);
    // One empty eye box is enough to give no element, and as this is the sole face the pass is
    // left without work.
    s.regions[0].coreFace.eyeBox2.width = 0;
    EXPECT_FALSE(SfbSlimElement(s.core, s.regions[0], &e));
    EXPECT_EQ(SfbFaceSlimmingPass(s.core), SFB_NOTHING_TO_DO);
}

TEST(FaceSlimmingPosition, ARefusedWarpReportsItsOwnCode)
{
    int requests = 0;
    {
        Scene s;
        s.add({ 40, 100 });
        s.install();
        s.core->faceSlimmingStrength = 255;
        // Requests made while building the scene are subtracted, which leaves those of the pass
        // itself.
        const int first = s.allocator.requests.load();
        EXPECT_EQ(SfbFaceSlimmingPass(s.core), SFB_OK);
        requests = s.allocator.requests.load() - first;
    }
    int outOfMemory = 0;
    // Refuses one request of the pass at a time, each in a fresh scene, whose destructor also
    // checks that the failed pass leaked nothing.
    for (int refuse = 1; refuse <= requests; ++refuse) {
        Scene s;
        s.add({ 40, 100 });
        s.install();
        s.core->faceSlimmingStrength = 255;
        // refuseAt counts from the allocator's first request, so those already made are added:
        // after 20 requests, refuse 4 hits the 24th.
        s.allocator.refuseAt = s.allocator.requests.load() + refuse;
        const SfbResult r = SfbFaceSlimmingPass(s.core);
        // Only a refused element leaves nothing to warp; a warp whose own
        // memory is refused reports -3 (or copes), never "nothing to do".
        EXPECT_TRUE(r != SFB_NOTHING_TO_DO || refuse == 4) << refuse;
        if (refuse <= 3) {
            EXPECT_EQ(r, SFB_ERR_FAILED) << refuse; // the filter itself
        }
        outOfMemory += r == SFB_ERR_OUT_OF_MEMORY;
    }
    // At least one refusal has to come through as out of memory, which shows the warp's own code
    // is passed on.
    EXPECT_GT(outOfMemory, 0);
    // Strength 0: the position keeps 96 and the run succeeds.
    Scene s;
    s.add({ 40, 100 });
    s.core->settings.runFlags = 3;
    SfbProcessReport* report = nullptr;
    // The strength is left alone and the faces go straight to Process, so the slimming position
    // must read as not run.
    EXPECT_EQ(s.core->ops->Process(s.core, &s.img.image, s.faces.data(), 1, &report, nullptr, nullptr), SFB_OK);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->statuses[6], SFB_STATUS_NOT_RUN);
    report->ops->Release(report);
}

} // namespace
