// The skin smoothing stage on a drawn face with textured skin: a table of
// situations (faces or none, run flags, modes, strengths, formats, types),
// progress and cancellation at every callback, chroma left alone, two
// engines smoothing at once, and one run through the core's Process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "CountingAllocator.h"
#include "GuardedImage.h"
#include "SfbCore.h"
#include "SfbSmoothSkin.h"
#include "SyntheticFace.h"

namespace {

// A drawn face whose luma carries a fixed pseudo-random texture of +-12
// everywhere, so no window is flat. darkSkin lowers the skin to about 55.
struct TexturedFace {
    // The picture is reproducible: the generator starts from the same seed for each object, so two
    // scenes built with the same arguments hold equal luma. The tests lean on this when they
    // compare a smoothed scene with another one that was never run.
    SyntheticFace face;
    explicit TexturedFace(int32_t shiftX = 0, bool darkSkin = false, bool grey = false)
        : face(0, shiftX)
    {
        uint32_t h = 12345;
        for (int32_t y = 0; y < SyntheticFace::kSize; ++y)
            for (int32_t x = 0; x < SyntheticFace::kSize; ++x) {
                // The high bits of the state give 0 to 24, and minus 12 that is -12 to 12. The
                // clamp to 5..250 keeps the sum inside a byte: a base of 0 with -12 becomes 5
                // rather than wrapping round to 244.
                h = h * 1103515245u + 12345u;
                uint8_t& v = face.y[size_t(y) * SyntheticFace::kSize + size_t(x)];
                // Skin is recognised by the drawn face's Cb value of 110. Chroma has half the
                // resolution, so luma pixel (7, 4) looks at chroma sample (3, 2).
                const bool skin = face.cb[size_t(y / 2) * (SyntheticFace::kSize / 2) + size_t(x / 2)] == 110;
                int base = v;
                if (skin && darkSkin)
                    base = 55;
                v = uint8_t(std::min(250, std::max(5, base + int((h >> 16) % 25) - 12)));
            }
        if (grey) {
            // Chroma is greyed only after the texture loop, because the loop finds the skin by its
            // Cb. Filled earlier, darkSkin would match no pixel.
            std::fill(face.cb.begin(), face.cb.end(), 128);
            std::fill(face.cr.begin(), face.cr.end(), 128);
        }
    }
    GT_IMAGE* image() { return &face.image; }
};

// Records the progress reports of a run and can ask for a stop at a chosen one. The object is the
// callback's user pointer, so it must outlive the run.
struct Calls {
    std::vector<std::pair<int, int>> seen;
    int stopAt = 0; // 1-based call that asks to stop; 0 never
    static int32_t call(void* user, int32_t phase, int32_t value)
    {
        auto* c = static_cast<Calls*>(user);
        // The report is stored before the count is compared, which makes stopAt 1-based: with
        // stopAt 1 the first call already returns 1.
        c->seen.emplace_back(phase, value);
        return c->stopAt && int(c->seen.size()) == c->stopAt ? 1 : 0;
    }
};

// The tests fill this by position, so the order of the fields is part of its contract. A field
// moved or inserted in the middle would shift the values in their rows without a compile error.
struct StageSetup {
    int faces = 1; // face records given (copies of the drawn face)
    uint32_t flags = 0; // coreFlags
    int32_t mode = 1, type = 2, level = 3, strength = 255;
    uint32_t format = 0; // a different format code for the image (0: keep)
};

// One stage call on a fresh core over image, records built as the pipeline
// builds them; the allocator must be empty afterwards.
struct StageRun {
    // Kept as a member so that a test can still read the number of requests after the constructor
    // has released the core.
    CountingAllocator allocator;
    SfbCore* core = nullptr;
    SfbResult result = SFB_OK;
    int32_t regionsBefore = 0, regionsAfter = 0;
    std::vector<SfbFaceRegions> appended;

    StageRun(GT_IMAGE* image, const SfbCoreFace& face, const StageSetup& s, Calls* calls = nullptr)
    {
        EXPECT_EQ(SfbCoreCreate(allocator.get(), &core), SFB_OK);
        // Calls::call casts the user pointer back to Calls, so callback and pointer are passed
        // together, or both as null.
        EXPECT_EQ(SfbCorePrepareRun(core, image, calls ? Calls::call : nullptr, calls), SFB_OK);
        // The code is swapped after SfbCorePrepareRun has seen the image's real format, so a
        // refusal of the odd format has to come from the stage. The planes themselves keep their
        // layout.
        if (s.format)
            core->image.format = s.format;
        core->coreFlags = s.flags;
        core->smoothingMode = s.mode;
        core->smoothingType = s.type;
        core->smoothingBlendLevel = s.level;
        core->smoothingStrength = s.strength;
        core->skinBrightnessGuard = 1;
        // With no faces nothing is allocated here, and the record pointer, capacity and count stay
        // as SfbCorePrepareRun left them.
        if (s.faces > 0) {
            // The 100 spare records leave room for regions the stage appends. With 100 faces the
            // capacity is 200, so the refusal expected for that case is not caused by a full
            // array.
            const int capacity = s.faces + 100;
            core->faceRegions
                = static_cast<SfbFaceRegions*>(SfbAlloc(core->allocator, uint32_t(capacity * sizeof(SfbFaceRegions))));
            // Zeroed first because the loop below sets only some of the fields, and the spare
            // records would otherwise hold whatever the allocator returned.
            std::memset(core->faceRegions, 0, capacity * sizeof(SfbFaceRegions));
            core->faceRegionCapacity = capacity;
            // Scale from work frame to analysis frame with 10 fraction bits. If the analysis image
            // is half as wide, fx is 512 and a box at x 80 lands on 80 * 512 >> 10 = 40.
            const int64_t fx = (1024LL * core->analysisWidth) / core->workWidth;
            const int64_t fy = (1024LL * core->analysisHeight) / core->workHeight;
            for (int i = 0; i < s.faces; ++i) {
                SfbFaceRegions& r = core->faceRegions[i];
                r.coreFace = face;
                // The record is given no landmarks, and pointer and capacity are cleared together
                // so that they agree.
                r.coreFace.landmarks = nullptr;
                r.coreFace.landmarkCapacity = 0;
                r.valid = 1;
                r.workFaceBox = face.faceBox;
                const SfbBox& b = face.faceBox;
                r.smallFaceBox = { int32_t(b.x * fx >> 10), int32_t(b.y * fy >> 10), int32_t(b.width * fx >> 10),
                    int32_t(b.height * fy >> 10) };
            }
            core->faceRegionCount = s.faces;
        }
        regionsBefore = core->faceRegionCount;
        result = SfbSmoothSkinStage(core);
        regionsAfter = core->faceRegionCount;
        // Records past the old count are the ones the stage added. They are copied out now because
        // the core that holds them is released a few lines below.
        for (int i = regionsBefore; i < regionsAfter; ++i)
            appended.push_back(core->faceRegions[i]);
        // Checked before SfbCoreReleaseWorkImages, so it is the stage itself that must have let go
        // of these images, also when it failed or was cancelled.
        EXPECT_EQ(core->workImage.planes[0].plane, nullptr);
        EXPECT_EQ(core->analysisGrey.planes[0].plane, nullptr);
        EXPECT_EQ(core->smoothMean.planes[0].plane, nullptr);
        SfbCoreReleaseWorkImages(core);
        core->ops->Release(core);
        // Read only after Release, when the core, its records and its images must all have gone
        // back to the allocator.
        EXPECT_EQ(allocator.live.load(), 0);
        EXPECT_EQ(allocator.damaged.load(), 0);
    }
};

// RMS of luma minus its 5 x 5 mean over a box.
double detail(const std::vector<uint8_t>& y, int stride, const SfbBox& b)
{
    // Centres stay 2 pixels inside the box, so the 5 x 5 windows reach its edge and no farther;
    // the caller only has to keep the box inside the image. A 30 x 30 box gives 26 x 26 = 676
    // samples, and one under 5 pixels wide or high gives none and returns 0.
    double sum = 0;
    int n = 0;
    for (int yy = b.y + 2; yy < b.y + b.height - 2; ++yy)
        for (int x = b.x + 2; x < b.x + b.width - 2; ++x) {
            int s = 0;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    s += y[size_t((yy + dy) * stride + x + dx)];
            const double d = y[size_t(yy * stride + x)] - s / 25.0;
            sum += d * d;
            ++n;
        }
    return n ? std::sqrt(sum / n) : 0;
}

TEST(SfbSmoothSkinStage, Situations)
{
    struct Case {
        const char* what;
        // The columns are faces, flags, mode, type, level, strength and, where given, format. So {
        // 1, 0, 2, 3, 2, 200 } is one face, flags 0, mode 2, type 3, level 2 and strength 200.
        StageSetup setup;
        bool dark, grey;
        SfbResult expected;
        // Kept apart from the result because SFB_OK does not imply a changed picture: strengths 1
        // and 4 map to 0 in kSmoothStrengthTable, so the stage succeeds and the luma stays as it
        // was.
        bool changes;
    } cases[] = {
        { "face, mode 1, type 2", { 1, 0, 1, 2, 3, 255 }, false, false, SFB_OK, true },
        { "face, type 1, level 1", { 1, 0, 1, 1, 1, 255 }, false, false, SFB_OK, true },
        { "face, type 3, level 2, mode 2", { 1, 0, 2, 3, 2, 200 }, false, false, SFB_OK, true },
        { "no faces, run flag clear", { 0, 0, 1, 2, 3, 255 }, false, false, SFB_NOTHING_TO_DO, false },
        { "no faces, run flag set, mode 1", { 0, 1, 1, 2, 3, 255 }, false, false, SFB_OK, true },
        { "no faces, run flag set, mode 2, light skin", { 0, 1, 2, 2, 3, 255 }, false, false, SFB_OK, true },
        { "no faces, run flag set, mode 2, dark skin", { 0, 1, 2, 2, 3, 255 }, true, false, SFB_NOTHING_TO_DO,
            false },
        { "grey image", { 1, 0, 1, 2, 3, 255 }, false, true, SFB_NOTHING_TO_DO, false },
        { "strength 1", { 1, 0, 1, 2, 3, 1 }, false, false, SFB_OK, false },
        { "strength 4, type 1", { 1, 0, 1, 1, 3, 4 }, false, false, SFB_OK, false },
        { "100 records already", { 100, 0, 1, 2, 3, 255 }, false, false, SFB_NOTHING_TO_DO, false },
        { "face, packed 4:4:4", { 1, 0, 1, 2, 3, 255, 0x10000001u }, false, false, SFB_ERR_UNSUPPORTED, false },
        { "no faces, 4:2:2 YVYU", { 0, 1, 1, 2, 3, 255, 0x20000003u }, false, false, SFB_ERR_INVALID_ARGUMENT,
            false },
        { "no faces, packed 4:4:4", { 0, 1, 1, 2, 3, 255, 0x10000001u }, false, false, SFB_ERR_INVALID_ARGUMENT,
            false },
        { "type 0", { 1, 0, 1, 0, 3, 255 }, false, false, SFB_ERR_INVALID_ARGUMENT, false },
        { "type 4", { 1, 0, 1, 4, 3, 255 }, false, false, SFB_ERR_INVALID_ARGUMENT, false },
        { "level 0", { 1, 0, 1, 2, 0, 255 }, false, false, SFB_ERR_INVALID_ARGUMENT, false },
        { "level 4", { 1, 0, 1, 2, 4, 255 }, false, false, SFB_ERR_INVALID_ARGUMENT, false },
    };
    for (const Case& c : cases) {
        TexturedFace scene(0, c.dark, c.grey);
        // The stage writes into the scene's own planes, so the copies must be taken before the
        // run.
        const std::vector<uint8_t> y = scene.face.y, cb = scene.face.cb, cr = scene.face.cr;
        StageRun run(scene.image(), scene.face.face(), c.setup);
        EXPECT_EQ(run.result, c.expected) << c.what;
        EXPECT_EQ(scene.face.y != y, c.changes) << c.what;
        EXPECT_EQ(scene.face.cb, cb) << c.what;
        EXPECT_EQ(scene.face.cr, cr) << c.what;
        // The count must still be 100: the stage may not append a record before it gives up.
        if (c.setup.faces == 100) {
            EXPECT_EQ(run.regionsAfter, 100) << c.what;
        }
        // Only the plain faceless run is inspected here. Its records are marked apart from those
        // StageRun builds for a face, which carry valid 1.
        if (c.setup.faces == 0 && c.setup.flags == 1 && c.setup.mode == 1 && !c.setup.format) {
            ASSERT_FALSE(run.appended.empty()) << c.what;
            for (const SfbFaceRegions& r : run.appended) {
                EXPECT_EQ(r.coreFace.sizeTag, 520);
                EXPECT_EQ(r.valid, 0);
                EXPECT_EQ(r.faceSkinRegion, 1);
            }
        }
        // Only runs with one face are measured. The limit of 0.67 leaves room around the measured
        // values: 7.0 * 0.67 is about 4.7, and the weakest smoothing gives 3.2.
        if (c.expected == SFB_OK && c.changes && c.setup.faces == 1) {
            // The cheeks lose texture: measured 7.0 before, 0.2 after type 2,
            // 3.2 after type 1 at level 1 and 3.0 after type 3.
            const SfbBox cheek{ 80, 130, 30, 30 };
            EXPECT_LT(detail(scene.face.y, SyntheticFace::kSize, cheek),
                0.67 * detail(y, SyntheticFace::kSize, cheek))
                << c.what;
        }
    }
}

TEST(SfbSmoothSkinStage, SmallMapTypeThreeIsNotFeathered)
{
    // A 9 x 9 skin patch on grey ground, without faces: its map is under
    // 51 x 51, so the border fade (which would clear every weight) is skipped.
    std::vector<uint8_t> y(256 * 256), cb(128 * 128, 128), cr(128 * 128, 128);
    uint32_t h = 99;
    for (int py = 0; py < 256; ++py)
        for (int px = 0; px < 256; ++px) {
            h = h * 1103515245u + 12345u;
            const bool patch = px >= 120 && px < 130 && py >= 120 && py < 130;
            // The patch ranges over 138 to 162 and the ground over 48 to 72, so the sum needs no
            // clamp and the two never overlap in brightness.
            y[size_t(py * 256 + px)] = uint8_t((patch ? 150 : 60) + int((h >> 16) % 25) - 12);
            // Luma columns and rows 120 to 129 fall on chroma samples 60 to 64. Each of those
            // samples is written four times with the same value.
            if (patch)
                cb[size_t(py / 2 * 128 + px / 2)] = 110, cr[size_t(py / 2 * 128 + px / 2)] = 150;
        }
    // The image only points into the three vectors, which must therefore stay alive and keep their
    // size until the run is over.
    GT_IMAGE image{ GT_YUV420_P3, 256, 256, { { 256, y.data() }, { 128, cb.data() }, { 128, cr.data() }, {} } };
    const std::vector<uint8_t> before = y;
    // The empty face is a placeholder: with 0 faces StageRun copies it into no record. The setup
    // reads flags 1, mode 1, type 3, level 3, strength 255.
    StageRun run(&image, SfbCoreFace{}, StageSetup{ 0, 1, 1, 3, 3, 255 });
    EXPECT_EQ(run.result, SFB_OK);
    EXPECT_NE(y, before);
}

TEST(SfbSmoothSkinStage, ProgressAndCancellation)
{
    // Never passed to a run. As the texture is the same each time, it stands for what every scene
    // below looked like beforehand.
    TexturedFace pristine;
    Calls all;
    {
        TexturedFace scene;
        // This full run only collects reports, with stopAt left at 0. Their number sets the range
        // of the cancellation loop below.
        StageRun run(scene.image(), scene.face.face(), StageSetup{}, &all);
        ASSERT_EQ(run.result, SFB_OK);
    }
    ASSERT_GE(all.seen.size(), 3u);
    EXPECT_EQ(all.seen.front(), std::make_pair(1, 10));
    for (size_t i = 0; i < all.seen.size(); ++i) {
        EXPECT_EQ(all.seen[i].first, 1);
        EXPECT_LE(all.seen[i].second, 100);
        // Values may repeat but not fall, so a progress bar driven by them would not jump back.
        if (i) {
            EXPECT_GE(all.seen[i].second, all.seen[i - 1].second) << "call " << i;
        }
    }
    // One region: every stop before its blend's closing report leaves the
    // image as it was.
    for (int k = 1; k <= int(all.seen.size()); ++k) {
        TexturedFace scene;
        Calls stop;
        stop.stopAt = k;
        StageRun run(scene.image(), scene.face.face(), StageSetup{}, &stop);
        EXPECT_EQ(run.result, SFB_CANCELLED) << "stop at call " << k;
        // Exactly k reports means that the stage asks nothing more once it has been told to stop.
        EXPECT_EQ(int(stop.seen.size()), k);
        if (k < int(all.seen.size())) {
            EXPECT_EQ(scene.face.y, pristine.face.y) << "stop at call " << k;
        } else {
            // A stop at the last report comes after the pixels were written, so the run counts as
            // cancelled although the image has changed.
            EXPECT_NE(scene.face.y, pristine.face.y);
        }
    }
}

TEST(SfbSmoothSkinStage, AllocationFailuresLeaveNothingLive)
{
    // Count the requests of a full run, then refuse each one in turn.
    int requests = 0;
    {
        TexturedFace scene;
        StageRun run(scene.image(), scene.face.face(), StageSetup{});
        ASSERT_EQ(run.result, SFB_OK);
        requests = run.allocator.requests.load();
    }
    // Up to 79 requests the step is 1; beyond that it grows to keep the number of runs near 40.
    // With 200 requests it is 5, giving n = 3, 8, 13 and so on.
    for (int n = 3; n <= requests; n += std::max(1, requests / 40)) {
        TexturedFace scene;
        CountingAllocator allocator;
        SfbCore* core = nullptr;
        ASSERT_EQ(SfbCoreCreate(allocator.get(), &core), SFB_OK);
        ASSERT_EQ(SfbCorePrepareRun(core, scene.image(), nullptr, nullptr), SFB_OK);
        core->smoothingMode = 1, core->smoothingType = 2, core->smoothingBlendLevel = 3;
        core->smoothingStrength = 255;
        // One record in use and 100 spare, the same room StageRun provides for a single face.
        core->faceRegions = static_cast<SfbFaceRegions*>(SfbAlloc(core->allocator, 101 * sizeof(SfbFaceRegions)));
        std::memset(core->faceRegions, 0, 101 * sizeof(SfbFaceRegions));
        core->faceRegionCapacity = 101;
        core->faceRegionCount = 1;
        core->faceRegions[0].coreFace = scene.face.face();
        core->faceRegions[0].valid = 1;
        core->faceRegions[0].smallFaceBox = scene.face.face().faceBox;
        // Armed only now, so creating the core, preparing the run and allocating the records
        // cannot be the request that fails.
        allocator.refuseAt = n;
        const SfbResult r = SfbSmoothSkinStage(core);
        // The outcome depends on which request was refused, so three results are accepted. What
        // must hold for each n is the clean-up checked below.
        EXPECT_TRUE(r == SFB_OK || r == SFB_ERR_OUT_OF_MEMORY || r == SFB_NOTHING_TO_DO) << n << ": " << r;
        allocator.refuseAt = 0;
        SfbCoreReleaseWorkImages(core);
        core->ops->Release(core);
        EXPECT_EQ(allocator.live.load(), 0) << "refused request " << n;
        EXPECT_EQ(allocator.damaged.load(), 0);
    }
}

// One run of a fresh core through Process with smoothing at strength 255.
SfbResult processRun(GT_IMAGE* image, SfbCoreFace face, int32_t* status)
{
    // The allocator is local, so two threads in this function share neither it nor a core, and a
    // leak is charged to the run that caused it.
    CountingAllocator allocator;
    SfbCore* core = nullptr;
    EXPECT_EQ(SfbCoreCreate(allocator.get(), &core), SFB_OK);
    core->settings.runFlags = 3;
    // Type, mode and level go in through the settings here, where StageRun writes the core's own
    // fields. This also covers their way from the settings to the stage.
    core->settings.smoothType = 2;
    core->settings.smoothMode = 1;
    core->settings.smoothLevel = 3;
    core->smoothingStrength = 255;
    // Stays null if Process gives no report; the status then becomes -1000, so the caller's
    // comparison with SFB_OK fails instead of reading a null pointer.
    SfbProcessReport* report = nullptr;
    const SfbResult r = core->ops->Process(core, image, &face, 1, &report, nullptr, nullptr);
    *status = report ? report->statuses[0] : -1000;
    if (report)
        report->ops->Release(report);
    core->ops->Release(core);
    EXPECT_EQ(allocator.live.load(), 0);
    return r;
}

TEST(SfbSmoothSkinStage, ThroughProcess)
{
    TexturedFace scene;
    const std::vector<uint8_t> before = scene.face.y, cb = scene.face.cb;
    int32_t status = 0;
    EXPECT_EQ(processRun(scene.image(), scene.face.face(), &status), SFB_OK);
    EXPECT_EQ(status, SFB_OK);
    EXPECT_NE(scene.face.y, before);
    // Cb is compared as well, because the whole run, and not just the stage alone, has to leave
    // chroma untouched.
    EXPECT_EQ(scene.face.cb, cb);
    const SfbBox cheek{ 80, 130, 30, 30 };
    EXPECT_LT(detail(scene.face.y, SyntheticFace::kSize, cheek), 0.67 * detail(before, SyntheticFace::kSize, cheek));
}

TEST(SfbSmoothSkinStage, AFacelessRunAfterOneWithFacesStillFindsSkin)
{
    // The same core: a run with the face, then one without faces (run flag
    // 1), which must build its regions from the skin alone.
    CountingAllocator allocator;
    SfbCore* core = nullptr;
    ASSERT_EQ(SfbCoreCreate(allocator.get(), &core), SFB_OK);
    core->settings.runFlags = 3;
    core->settings.smoothType = 2;
    core->settings.smoothMode = 1;
    core->settings.smoothLevel = 3;
    core->smoothingStrength = 255;
    // The order matters: the run with a face comes first, so anything it left in the core would be
    // there to disturb the faceless one.
    for (int faces : { 1, 0 }) {
        // A new scene for each pass, so the change seen in the second pass cannot be left over
        // from the first.
        TexturedFace scene;
        const std::vector<uint8_t> before = scene.face.y;
        SfbCoreFace face = scene.face.face();
        SfbProcessReport* report = nullptr;
        // The face pointer is passed both times; in the second pass only the count of 0 says that
        // there is no face.
        EXPECT_EQ(core->ops->Process(core, scene.image(), &face, faces, &report, nullptr, nullptr), SFB_OK);
        ASSERT_NE(report, nullptr);
        EXPECT_EQ(report->statuses[0], SFB_OK) << faces << " faces";
        report->ops->Release(report);
        EXPECT_NE(scene.face.y, before) << faces << " faces";
    }
    core->ops->Release(core);
    EXPECT_EQ(allocator.live.load(), 0);
}

TEST(SfbSmoothSkinStage, TwoEnginesAtOnceMatchOneAfterTheOther)
{
    // Two different pictures (the face drawn at two places); each run alone
    // first, then both at once, several times.
    TexturedFace a0(0), b0(30);
    TexturedFace a1(0), b1(30);
    int32_t status = 0;
    ASSERT_EQ(processRun(a1.image(), a1.face.face(), &status), SFB_OK);
    ASSERT_EQ(processRun(b1.image(), b1.face.face(), &status), SFB_OK);
    // The two results must differ, otherwise a mix-up between the engines could go unseen in the
    // comparisons below.
    ASSERT_NE(a1.face.y, b1.face.y);
    for (int round = 0; round < 6; ++round) {
        TexturedFace a(0), b(30);
        // processRun writes its status through the pointer, so each thread gets a variable of its
        // own.
        int32_t sa = 0, sb = 0;
        std::thread ta([&] { processRun(a.image(), a.face.face(), &sa); });
        std::thread tb([&] { processRun(b.image(), b.face.face(), &sb); });
        // Both threads must have ended before the pixels they write are compared.
        ta.join();
        tb.join();
        EXPECT_EQ(a.face.y, a1.face.y) << "round " << round;
        EXPECT_EQ(b.face.y, b1.face.y) << "round " << round;
    }
}

TEST(SfbSmoothSkinStage, AttenuationUsesTheBoxesFrame)
{
    // A grid twice the frame: grid position (200, 100) is frame (100, 50).
    SfbCore core{};
    core.workWidth = 300, core.workHeight = 200;
    core.smoothWidth = 600, core.smoothHeight = 400;
    SfbFaceRegions r{};
    // Covers frame x 90 to 109 and y 40 to 59. Taken as frame coordinates without halving, grid
    // position (200, 100) would lie far outside it and the weight would stay 128.
    r.coreFace.eyeBox1 = { 90, 40, 20, 20 };
    struct Case {
        int32_t x, y;
        uint8_t weight, expected;
    } cases[] = {
        { 200, 100, 128, 128 - 13 }, // inside
        { 200, 100, 40, 40 - 5 }, // inside, weight / 8
        { 176, 100, 128, 128 - 6 }, // frame x 88: within 3 before
        { 230, 100, 128, 128 - 6 }, // frame x 115: within 5 past the end
        { 170, 100, 128, 128 }, // frame x 85: outside the margin
        { 400, 300, 128, 128 }, // far away
    };
    for (const Case& c : cases) {
        // The weight is changed in place through the pointer, so the call works on a copy and the
        // table row stays as written.
        uint8_t w = c.weight;
        SfbAttenuateNearFeatures(&core, c.x, c.y, &r, &w);
        EXPECT_EQ(w, c.expected) << c.x << ", " << c.y;
    }
}

TEST(SfbSmoothSkinStage, StrengthTable)
{
    const int rows[][2] = { { 0, 0 }, { 4, 0 }, { 5, 1 }, { 8, 3 }, { 16, 8 }, { 32, 32 }, { 48, 73 }, { 64, 129 },
        { 96, 291 }, { 128, 516 }, { 160, 806 }, { 192, 1161 }, { 224, 1581 }, { 255, 2048 } };
    for (const auto& r : rows)
        EXPECT_EQ(kSmoothStrengthTable[r[0]], r[1]) << r[0];
    for (int s = 1; s < 256; ++s) {
        EXPECT_GE(kSmoothStrengthTable[s], kSmoothStrengthTable[s - 1]);
        // The curve is 2048 * (s / 255) squared. At 8 it gives 2.02 where the table holds 3, a
        // difference of 0.98, which is why the tolerance is a little over 1.
        EXPECT_LE(std::fabs(kSmoothStrengthTable[s] - 2048.0 * s * s / 65025), 1.05) << s;
    }
}

TEST(SfbSmoothSkinStage, BoxMeanAndFrameHelpers)
{
    CountingAllocator allocator;
    SfbCore* core = nullptr;
    ASSERT_EQ(SfbCoreCreate(allocator.get(), &core), SFB_OK);
    // This core does not go through SfbCorePrepareRun, so the callback and the face count are set
    // by hand.
    core->progressCallback = SfbDefaultProgress;
    core->faceRegionCount = 1;
    GT_IMAGE grey{};
    ASSERT_EQ(SfbImageAlloc(allocator.get(), &grey, 40, 30, GT_GREY8), SFB_OK);
    uint8_t* p = grey.planes[0].plane;
    for (int i = 0; i < 40 * 30; ++i)
        p[i] = uint8_t((i * 37) % 251);
    // The filter works in place, so the expected means need the old values; a filter that read
    // pixels it had already replaced would differ from them.
    std::vector<uint8_t> before(p, p + 40 * 30);
    ASSERT_EQ(SfbBoxMean4InPlace(core, &grey), SFB_OK);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            int want = before[size_t(y * 40 + x)];
            // Only columns 9 to 30 and rows 9 to 21 are averaged; pixels nearer the border must
            // keep their value.
            if (y >= 9 && y <= 21 && x >= 9 && x <= 30) {
                int s = 0;
                // The window reaches 2 back and 1 forward, 16 samples, so the mean is a shift by 4
                // that drops the fraction: a sum of 1999 gives 124.
                for (int dy = -2; dy <= 1; ++dy)
                    for (int dx = -2; dx <= 1; ++dx)
                        s += before[size_t((y + dy) * 40 + x + dx)];
                want = s >> 4;
            }
            ASSERT_EQ(p[y * 40 + x], want) << x << ", " << y;
        }
    // A flat field, so that each difference found afterwards comes from the cleared frame and its
    // blur.
    std::memset(p, 200, 40 * 30);
    // A 3-pixel frame cleared, then blurred over: the corner keeps little.
    ASSERT_EQ(SfbClearFrameAndBlur(core, &grey, 6), SFB_OK);
    EXPECT_LT(p[0], 40);
    // Row 15, column 20 is far enough from the frame to stay exactly 200, while column 3, the
    // first one inside it, must be pulled down.
    EXPECT_EQ(p[15 * 40 + 20], 200);
    EXPECT_LT(p[15 * 40 + 3], 200);
    SfbImageFree(allocator.get(), &grey);
    // The count of 1 had no records behind it, so it returns to 0 before the core is released.
    core->faceRegionCount = 0;
    core->ops->Release(core);
    EXPECT_EQ(allocator.live.load(), 0);
}

} // namespace
