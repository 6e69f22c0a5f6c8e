// Corrections through the engine host object with the test double of the
// core: repeated requests, progress of the apply queue, cancellation, the
// background mask of the loaded image and the looks of the user's folder.
#include "IVXMPlatform.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QDir>

#include "BGMaskManager.h"
#include "EngineHostTesting.h"
#include "MD5.h"
#include "ParametersPC.h"
#include "TestFiles.h"
#include "VXMPlatformImpl.h"
#include "VXMPlatformMac.h"

using namespace testing_support;

namespace {

using Calls = std::vector<std::pair<int, int>>;

// Records reports; can hold the reporting thread at one report until
// released, and ask to stop at another.
struct Progress {
    // Guards the fields below, which the reporting thread and the test both use.
    std::mutex mutex;
    std::condition_variable changed;
    Calls calls;
    // No report counts below 0, so -1 means never; the same holds for stopAt.
    int holdAt = -1;
    bool released = false;
    int stopAt = -1;

    // A static function, as the platform takes a plain pointer and hands the object back as
    // context. Returning true asks the correction to stop.
    static bool callback(int done, int total, void* context)
    {
        auto* p = static_cast<Progress*>(context);
        std::unique_lock<std::mutex> lock(p->mutex);
        p->calls.emplace_back(done, total);
        p->changed.notify_all();
        if (done == p->holdAt) {
            // Cleared before waiting, so that only one report is held and a following run passes
            // the same step freely.
            p->holdAt = -1;
            // Waiting gives up the mutex, so the test can look at the calls and release the thread
            // meanwhile.
            p->changed.wait(lock, [p] { return p->released; });
        }
        return done == p->stopAt;
    }
    // Counts the reports since the last taken(), and gives up after five seconds so that a lost
    // report fails the test instead of hanging it.
    bool waitFor(const std::pair<int, int>& call, int count = 1)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(5),
            [&] { return std::count(calls.begin(), calls.end(), call) >= count; });
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        changed.notify_all();
    }
    // Empties the list as well, so that the next comparison sees only the reports of the next run.
    Calls taken()
    {
        std::lock_guard<std::mutex> lock(mutex);
        Calls c;
        c.swap(calls);
        return c;
    }
};

// The reports of one complete correction. Steps 2, 3, 9 and 10 are not reported separately, so
// eight calls lead from 0 to 11.
const Calls kFullRun = { { 0, 11 }, { 1, 11 }, { 4, 11 }, { 5, 11 }, { 6, 11 }, { 7, 11 }, { 8, 11 }, { 11, 11 } };

class HostCorrection : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetFakes();
        looks = m_dir.filePath("looks").toStdString();
        platform = VxmPlatformCreate("Lumvane", fakeBin("full").c_str(), m_dir.path().toUtf8().constData(),
            looks.c_str(), true, false, 0);
        file = tempPath(m_dir, "photo.jpg");
        // An even mid grey of 0x64, or 100, in every channel: small offsets can be added without
        // reaching 255, and any pixel can stand for the whole image.
        ASSERT_TRUE(testimages::writeJpeg(file, 320, 200, [](int, int) { return 0x646464u; }));
        ASSERT_EQ(platform->LoadImageFromPath(file.c_str(), nullptr, 160, nullptr, nullptr, nullptr, nullptr), 0);
        std::memset(&detector, 0, sizeof(detector));
        // CallerStack switches on several groups for every entry, but not this one.
        s.params[0].bGroupQuickCorrect = true;
    }
    void TearDown() override { platform->Release(); }

    VXMImageTransfer image(bool original, bool full)
    {
        VXMImageTransfer t;
        std::memset(&t, 0, sizeof(t));
        platform->GetImage(&t, original, full);
        return t;
    }
    // Reads the red byte of the eleventh pixel in the first row, at four bytes a pixel.
    int red(bool full) { return image(false, full).data[4 * 10 + 0]; }

    QTemporaryDir m_dir;
    std::string looks;
    std::string file;
    IVXMPlatform* platform = nullptr;
    CallerStack s;
    VXMDetector detector;
};

} // namespace

TEST_F(HostCorrection, RepeatedRequestsFindNothingToDo)
{
    // Measured and not taken as 100, since JPEG coding may shift the value.
    const int before = red(false);
    s.params[0].iDeltaR = 9;
    EXPECT_EQ(platform->ApplyCorrection(&s.stack, &detector, false), 0);
    EXPECT_EQ(red(false), before + 9);
    VXMImageTransfer corrected = image(false, false);
    // The pixels are copied out, because the transfer record only points at them and the next
    // request could change what it points at.
    std::vector<uint8_t> pixels(corrected.data, corrected.data + size_t(corrected.stride) * corrected.height);
    // -1 says here that nothing had to be done, not that something failed; the pixels stay as they
    // are.
    EXPECT_EQ(platform->ApplyCorrection(&s.stack, &detector, false), -1);
    corrected = image(false, false);
    EXPECT_EQ(std::memcmp(corrected.data, pixels.data(), pixels.size()), 0);
    EXPECT_TRUE(detector.bDone);

    // The queued full-size correction reports every step, then finds the
    // same request already applied.
    Progress progress;
    platform->ApplyCorrectionFullAsync(&s.stack, Progress::callback, &progress, nullptr);
    ASSERT_TRUE(progress.waitFor({ 11, 11 }));
    EXPECT_EQ(progress.taken(), kFullRun);
    EXPECT_EQ(red(true), before + 9);
    platform->ApplyCorrectionFullAsync(&s.stack, Progress::callback, &progress, nullptr);
    // A count beyond the total, 12 of 11, marks a request found already applied. Nothing is
    // reported between it and the start.
    ASSERT_TRUE(progress.waitFor({ 12, 11 }));
    EXPECT_EQ(progress.taken(), (Calls { { 0, 11 }, { 12, 11 } }));

    // A changed stack runs again from the original pixels.
    s.params[0].iDeltaR = 4;
    EXPECT_EQ(platform->ApplyCorrection(&s.stack, &detector, false), 0);
    // The result is 4 above the original. Working on the corrected pixels would have given 13.
    EXPECT_EQ(red(false), before + 4);
}

// The fingerprint and the correction's first stages need only the core's
// analysis; the red-eye correction waits for the search still running.
TEST_F(HostCorrection, ACorrectionStartsWhileTheRedEyesAreStillSearched)
{
    FakePupiloState* pupilo = fakePupilo();
    ASSERT_TRUE(pupilo);
    static_cast<VXMPlatformImpl*>(platform)->imageState()->getPrecalcParams(); // the first load's analysis
    pupilo->detectResult = 0;
    pupilo->detectRegions = 1;
    pupilo->detectDelayMs = 250;
    // Taken after the first load's analysis is complete, so the differences below count only the
    // searches of the second load.
    const int before = pupilo->detectCalls;
    int argc = 1;
    char name[] = "test";
    char* argv[] = { name, nullptr };
    QCoreApplication app(argc, argv); // a load on the main thread queues its analysis
    ASSERT_EQ(platform->LoadImageFromPath(file.c_str(), nullptr, 160, nullptr, nullptr, nullptr, nullptr), 0);
    const int unchanged[2] = { red(false), red(true) };
    std::string fingerprint;
    platform->GetImageFingerprint(&fingerprint);
    EXPECT_EQ(fingerprint.size(), 32u);
    // The counter is raised on another thread, hence the atomic read. The load makes two searches,
    // so fewer than two means that the fingerprint came back before they were through.
    EXPECT_LT(__atomic_load_n(&pupilo->detectCalls, __ATOMIC_SEQ_CST) - before, 2)
        << "the fingerprint waited for the red-eye search";

    s.params[0].redeye = 1;
    s.params[0].iDeltaR = 9;
    for (const bool full : { false, true }) {
        EXPECT_EQ(platform->ApplyCorrection(&s.stack, &detector, full), 0);
        // The preview comes first and makes one call, the full size brings the count to 2.
        EXPECT_EQ(pupilo->correctCalls, full ? 2 : 1);
        EXPECT_EQ(red(full), unchanged[full] + 9);
    }
    EXPECT_EQ(pupilo->detectCallsAtFirstCorrect - before, 2) << "the red eyes were corrected before they were found";
    pupilo->detectDelayMs = 0;
}

TEST_F(HostCorrection, AStoppedCorrectionDoesNotCountAsApplied)
{
    const int before = red(true);
    s.params[0].iDeltaR = 9;
    Progress progress;
    // Step 5 lies before the offsets are added, which is why the red value is unchanged after the
    // stop.
    progress.stopAt = 5;
    platform->ApplyCorrectionFullAsync(&s.stack, Progress::callback, &progress, nullptr);
    ASSERT_TRUE(progress.waitFor({ 11, 11 }));
    EXPECT_EQ(progress.taken(), kFullRun) << "a stop still makes the remaining reports";
    EXPECT_EQ(red(true), before) << "the offsets after the stop did not run";

    progress.stopAt = -1;
    platform->ApplyCorrectionFullAsync(&s.stack, Progress::callback, &progress, nullptr);
    ASSERT_TRUE(progress.waitFor({ 11, 11 }));
    // Had the stopped run been remembered as applied, the reports would be just 0 and 12.
    EXPECT_EQ(progress.taken(), kFullRun) << "the same request runs in full";
    EXPECT_EQ(red(true), before + 9);
}

TEST_F(HostCorrection, ANewerRequestCancelsTheRunningOne)
{
    const int before = red(true);
    Progress progress;
    // Holds the first run at step 4, so that it is certainly still running when the second request
    // arrives.
    progress.holdAt = 4;
    s.params[0].iDeltaR = 9;
    platform->ApplyCorrectionFullAsync(&s.stack, Progress::callback, &progress, nullptr);
    ASSERT_TRUE(progress.waitFor({ 4, 11 }));
    s.params[0].iDeltaR = 3;
    platform->ApplyCorrectionFullAsync(&s.stack, Progress::callback, &progress, nullptr);
    progress.release();
    // Both runs report their end, so the second 11 of 11 has to be awaited before the pixels are
    // read.
    ASSERT_TRUE(progress.waitFor({ 11, 11 }, 2));
    const Calls calls = progress.taken();
    // The first request stops at its next report and still reports its end.
    const Calls first(calls.begin(), calls.begin() + 8);
    EXPECT_EQ(first, kFullRun);
    EXPECT_EQ(Calls(calls.begin() + 8, calls.end()), kFullRun);
    // Only the newer offset shows: 9 would mean that the first run won, 12 that both were added.
    EXPECT_EQ(red(true), before + 3);

    // Cancelled operations without user data are stopped as well.
    platform->ApplyCorrectionFullAsync(&s.stack, Progress::callback, nullptr, nullptr);
    platform->toLowRes(); // waits for the apply queue
}

TEST_F(HostCorrection, BackgroundBalancingUsesTheMaskOfTheLoadedImage)
{
    // A value that can be recognised further on, where it proves that the core was given this very
    // mask.
    fakeCore()->fillBGMaskValue = 180;
    VXMParams& p = s.params[0];
    p.bgm_bApply = true;
    p.bgm_rgbTarget = 0x808080;
    p.bgm_iMaskParamA = 32;
    p.bgm_iMaskParamB = 100;
    EXPECT_EQ(platform->ApplyCorrection(&s.stack, &detector, false), 0);
    EXPECT_EQ(fakeCore()->fillBGMaskCalls, 1) << "one mask at full size, scaled for the preview";
    EXPECT_EQ(fakeCore()->bgSyncApplyCalls, 1);
    EXPECT_EQ(fakeCore()->lastBGMaskFirst, 180);
    EXPECT_EQ(platform->ApplyCorrection(&s.stack, &detector, true), 0);
    EXPECT_EQ(fakeCore()->fillBGMaskCalls, 1) << "the full-size correction takes the same mask";
    EXPECT_EQ(fakeCore()->bgSyncApplyCalls, 2);

    // Other mask inputs make a new mask; other balancing values do not.
    p.bgm_iTolerance = 20;
    EXPECT_EQ(platform->ApplyCorrection(&s.stack, &detector, false), 0);
    EXPECT_EQ(fakeCore()->fillBGMaskCalls, 1);
    p.bgm_iMaskParamB = 50;
    EXPECT_EQ(platform->ApplyCorrection(&s.stack, &detector, false), 0);
    // The second mask parameter went from 100 to 50, so the stored mask no longer fits and is made
    // anew.
    EXPECT_EQ(fakeCore()->fillBGMaskCalls, 2);
    // The changed tolerance reaches the core although it never caused a new mask.
    EXPECT_EQ(fakeCore()->lastBGShares[1], 20);
}

TEST_F(HostCorrection, UserLooksAreFoundByTheirPath)
{
    QDir().mkpath(QString::fromStdString(looks + "/Output/Warm"));
    {
        // The inner block closes the stream, so the table is complete on disk before the platform
        // looks for it.
        std::ofstream cube(looks + "/Output/Warm/red.cube");
        cube << "LUT_3D_SIZE 2\n";
        // Two steps for each of three channels make eight entries. Red is 1 in all of them, so the
        // look drives red to 255 whatever the input.
        for (int i = 0; i < 8; ++i)
            cube << "1 " << ((i >> 1) & 1) << ' ' << ((i >> 2) & 1) << '\n';
    }
    // The identifier is the MD5 of the path relative to the looks folder, so moving or renaming
    // the file gives the look another one.
    const std::string id = md5("Output/Warm/red.cube");
    EXPECT_EQ(platform->GetListOfLuts(), std::vector<std::string> { id });
    s.params[0].bGroupLooks = true;
    s.params[0].boutLUT = true;
    s.params[0].outLUT = ParametersPC::guidFromString(id);
    s.params[0].iOutLUTstrength = 100;
    EXPECT_EQ(platform->ApplyCorrection(&s.stack, &detector, false), 0);
    EXPECT_EQ(red(false), 255);
}

TEST(BGMaskManager, NearestNeighbourScaling)
{
    const uint8_t source[6] = { 1, 2, 3, 4, 5, 6 }; // 3 x 2
    uint8_t same[6];
    BGMaskManager::resizeGreyMask(same, source, 3, 2, 3, 2);
    EXPECT_EQ(std::vector<uint8_t>(same, same + 6), std::vector<uint8_t>(source, source + 6));
    uint8_t up[6 * 4];
    BGMaskManager::resizeGreyMask(up, source, 6, 4, 3, 2);
    EXPECT_EQ(up[0], 1);
    EXPECT_EQ(up[1], 1);
    // Column 5 of 6 maps to 5 * 3 / 6 = 2, the last source column. In the next check row 3 maps to
    // 3 * 2 / 4 = 1 and column 2 to 1, which holds 5.
    EXPECT_EQ(up[5], 3);
    EXPECT_EQ(up[6 * 3 + 2], 5);
    uint8_t down[2];
    BGMaskManager::resizeGreyMask(down, source, 2, 1, 3, 2);
    EXPECT_EQ(down[0], 1);
    // Column 1 of 2 maps to 1 * 3 / 2, cut down to 1, so the value is 2 and the third column is
    // skipped.
    EXPECT_EQ(down[1], 2);
}

TEST(BGMaskManager, KeyAndInputs)
{
    resetFakes();
    QTemporaryDir dir;
    IVXMPlatform* p = VxmPlatformCreate("Lumvane", fakeBin("full").c_str(), dir.path().toUtf8().constData(),
        dir.path().toUtf8().constData(), true, true, 1);
    auto* impl = static_cast<VXMPlatformImpl*>(p);
    {
        // The manager is given the platform's implementation, so the block ends its life before
        // the platform is released.
        BGMaskManager manager(impl, nullptr);
        VXMParams a;
        std::memset(&a, 0, sizeof(a));
        a.bgm_iMaskParamA = 5;
        EXPECT_EQ(manager.getBGMask(&a, true), nullptr) << "no image loaded and no copy";

        // 16-bit pixels are reduced to 8-bit red, green, blue for the core.
        std::vector<uint16_t> pixels(4 * 4 * 4, 0x4000);
        fakeCore()->fillBGMaskValue = 9;
        ASSERT_TRUE(manager.calcBGMaskFull(&a, reinterpret_cast<uint8_t*>(pixels.data()), 4, 4, 32, true, true, true));
        EXPECT_EQ(fakeCore()->lastFillBGMaskFormat, VXM_FMT_RGB8);
        EXPECT_NE(manager.getBGMask(&a, true), nullptr);
        VXMParams b = a;
        b.bgm_iTolerance = 50; // not a mask input
        EXPECT_TRUE(manager.maskParamsAreCurrent(&b));
        EXPECT_EQ(manager.getBGMask(&b, true)[0], 9);
        // Still one call: the mask was served from the stored copy despite the other tolerance.
        EXPECT_EQ(fakeCore()->fillBGMaskCalls, 1);
        EXPECT_NE(manager.currentMask(&b, 4, 4), nullptr);
        EXPECT_EQ(manager.currentMask(&b, 5, 4), nullptr) << "a mask serves only its own size";
        b.bgm_iMaskParamB = 1;
        EXPECT_FALSE(manager.maskParamsAreCurrent(&b));
        EXPECT_EQ(manager.currentMask(&b, 4, 4), nullptr);
        // Without pixels there is nothing to compute from, and the call reports failure.
        EXPECT_FALSE(manager.calcBGMaskFull(&b, nullptr, 4, 4, 32, true, true, true));
    }
    p->Release();
}
