/*
 * Checks the analysis that comes before a correction, with fakes in place of the core and the
 * red-eye library. The fixture resets the fakes and creates a platform; a test then sets what the
 * fakes should answer, runs precalculateParams on a generated image and compares the calls they
 * logged with the state left in PrecalcParams. Two tests use threads to pin down which results are
 * ready at which stage: first the core's findings, then the red-eye lists, last the dynamic
 * models. The fingerprint tests need no platform and pass null. Elsewhere each PrecalcParams must
 * be gone before TearDown releases the platform.
 */
#include "PrecalcParams.h"
#include "SFB.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "EngineHostTesting.h"
#include "VXMPlatformImpl.h"

using namespace testing_support;

namespace {

// An 8-bit RGBA buffer with its descriptor.
struct Image {
    // The descriptor points into the object's own pixel vector. A copied Image would still point
    // at the pixels of the source, so pass it by reference.
    Image(int w, int h)
        : pixels(size_t(w) * size_t(h) * 4)
    {
        std::memset(&desc, 0, sizeof(desc));
        desc.width = w;
        desc.height = h;
        desc.stride = w * 4;
        desc.bytesPerPixel = 4;
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = uint8_t((i * 37) ^ (i >> 5));
        desc.data = pixels.data();
        desc.data2 = desc.data + 1;
        desc.data3 = desc.data + 2;
    }
    std::vector<uint8_t> pixels;
    VexmoorImageTransfer desc;
};

class PrecalcParamsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetFakes();
        m_platform = static_cast<VXMPlatformImpl*>(
            VxmPlatformCreate("Lumvane", fakeBin("full").c_str(), "", "", true, false, 0));
        ASSERT_TRUE(m_platform);
        ASSERT_TRUE(fakeCore());
    }
    void TearDown() override { m_platform->Release(); }

    // The same image serves as full image and as preview; a test that must tell them apart calls
    // precalculateParams directly.
    int analyse(PrecalcParams& pre, Image& img, bool noise = true, bool redEye = true, bool flashNotFired = false)
    {
        return pre.precalculateParams(&img.desc, &img.desc, nullptr, 800, "Acme Z", flashNotFired, nullptr, true,
            noise, redEye, true, false, false, false, 0, nullptr, 0, nullptr, nullptr);
    }

    VXMPlatformImpl* m_platform = nullptr;
};

} // namespace

TEST_F(PrecalcParamsTest, SizeAndAspectRules)
{
    // A side below 32 fails before the core is called. The ratio is cut to an integer: 641 / 32 is
    // 20.03 and counts as 20, still normal, while 700 / 32 is 21.9 and counts as 21. Between the
    // rows, asking for noise adds 0x2 to the features and an extreme ratio adds 0x20, in either
    // orientation.
    const struct {
        int w, h;
        bool noise;
        int result;
        uint32_t features;
        bool redEyeSearched;
    } cases[] = {
        { 31, 1000, true, -1, 0, false },
        { 1000, 31, true, -1, 0, false },
        { 32, 641, true, 0, 0x1083, true },
        { 32, 641, false, 0, 0x1081, true },
        { 32, 700, false, 0, 0x10A1, false }, // ratio 21: extreme
        { 700, 32, true, 0, 0x10A3, false },
    };
    for (const auto& c : cases) {
        resetFakes();
        Image img(c.w, c.h);
        PrecalcParams pre(m_platform);
        EXPECT_EQ(analyse(pre, img, c.noise), c.result) << c.w << "x" << c.h;
        EXPECT_EQ(fakeCore()->calcCalls, c.result == 0 ? 1 : 0);
        if (c.result == 0) {
            EXPECT_EQ(fakeCore()->lastFeatures, c.features) << c.w << "x" << c.h;
            EXPECT_EQ(fakeCore()->lastIso, 800);
            EXPECT_STREQ(fakeCore()->lastCameraModel, "Acme Z");
            EXPECT_EQ(fakeCore()->lastFormat, VXM_FMT_RGBA8);
        }
        EXPECT_EQ(fakePupilo()->detectCalls, c.redEyeSearched ? 2 : 0) << c.w << "x" << c.h;
        // An extreme ratio or a rejected size also clears the red-eye request, although the caller
        // asked for the search.
        EXPECT_EQ(pre.IsPupiloEnabled(), c.redEyeSearched);
    }
}

TEST_F(PrecalcParamsTest, RedEyeSearchesThePreviewWithTheFullImageAsExtraView)
{
    Image full(400, 300);
    Image preview(200, 150);
    PrecalcParams pre(m_platform);
    // With a result of 0 the fake reports a successful detection, which is what makes
    // redeyeDetected true below.
    fakePupilo()->detectResult = 0;
    ASSERT_EQ(pre.precalculateParams(&full.desc, &preview.desc, nullptr, -1, "", false, nullptr, true, false, true,
                  false, false, false, false, 0, nullptr, 0, nullptr, nullptr),
        0);
    EXPECT_EQ(fakePupilo()->detectCalls, 2);
    EXPECT_EQ(fakePupilo()->lastImageWidth, 200);
    EXPECT_EQ(fakePupilo()->lastExtraImageWidth, 400);
    EXPECT_EQ(fakePupilo()->lastFlags, 0x7000000u);
    EXPECT_EQ(fakePupilo()->lastReferenceWidth, 200); // the second pass refers to the searched image
    EXPECT_TRUE(pre.redeyeDetected());
    EXPECT_EQ(pre.reWidth, 200);
    EXPECT_TRUE(pre.reListsInitialised);
}

// The core's findings are announced before the red-eye search and face
// analysis; waitUntilComplete returns once those are done.
TEST_F(PrecalcParamsTest, CoreFindingsAreAnnouncedBeforeTheSearchesAfterThem)
{
    FakePupiloState* pupilo = fakePupilo();
    ASSERT_TRUE(pupilo);
    pupilo->detectResult = 0;
    // The delay keeps the search going long enough that a waitUntilComplete returning too early
    // would see fewer than 2 calls.
    pupilo->detectDelayMs = 100;
    Image img(64, 48);
    PrecalcParams pre(m_platform);
    int announced = 0, searchedThen = -1, calcsThen = -1;
    std::thread waiter;
    std::atomic<int> searchedAfterWait { -1 };
    // Runs inside precalculateParams, at the moment the core is done. Waiting right here would
    // block the analysis on itself, so the wait goes to a thread of its own, which is joined after
    // the analysis has returned.
    pre.onCoreDone = [&] {
        ++announced;
        searchedThen = pupilo->detectCalls;
        calcsThen = fakeCore()->calcCalls;
        waiter = std::thread([&] {
            pre.waitUntilComplete();
            searchedAfterWait = __atomic_load_n(&pupilo->detectCalls, __ATOMIC_SEQ_CST);
        });
    };
    ASSERT_EQ(analyse(pre, img), 0);
    waiter.join();
    pupilo->detectDelayMs = 0;
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(calcsThen, 1);
    EXPECT_EQ(searchedThen, 0);
    EXPECT_EQ(searchedAfterWait, 2);
    EXPECT_TRUE(pre.redeyeDetected());
}

namespace {

// An AI engine whose dynamic run holds until released.
class HeldEngine : public IVXMAIEngine {
public:
    VXMAIDetection run(const uint8_t*, int, int, int, int, int, int, int32_t*, int32_t*, int32_t*) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_running = true;
        m_changed.notify_all();
        // Waiting gives up the mutex, so letGo can take it. The limit of 10 seconds keeps a failed
        // test from hanging for good.
        m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_released; });
        return VXMAIDetection {};
    }
    VXMAIDetection runWithDetection(const uint8_t*, int, int, int, int, int, int, const VXMAIDetection*) override
    {
        return VXMAIDetection {};
    }
    bool accepts(const VXMAIDetection*) override { return true; }
    void reserved3() override { }
    void reserved4() override { }
    VXMAIModelInfo modelInfo(int) override { return VXMAIModelInfo { 4, 0, 0, 0, 1, 1 }; }
    void reserved6() override { }
    void reserved7() override { }
    void release() override { }

    bool waitUntilRunning()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_running; });
    }
    void letGo()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_running = false;
    bool m_released = false;
};

} // namespace

// The red-eye lists are there for a correction while the stages after them
// (here the dynamic models) still run; waitUntilComplete waits for those.
TEST_F(PrecalcParamsTest, RedEyeListsDoNotWaitForTheStagesAfterThem)
{
    FakePupiloState* pupilo = fakePupilo();
    ASSERT_TRUE(pupilo);
    pupilo->detectResult = 0;
    Image img(64, 48);
    PrecalcParams pre(m_platform);
    pre.onCoreDone = [] {};
    HeldEngine engine;
    std::thread analysis([&] {
        pre.precalculateParams(&img.desc, &img.desc, nullptr, 800, "Acme Z", false, nullptr, true, true, true, true,
            false, false, false, 0, nullptr, 0, nullptr, &engine);
    });
    // Once the dynamic models run, the red-eye search is already over, so the checks below do not
    // race with it.
    ASSERT_TRUE(engine.waitUntilRunning());
    std::atomic<bool> complete { false };
    std::thread completion([&] {
        pre.waitUntilComplete();
        complete = true;
    });
    // The async policy forces a real thread; a deferred call would never become ready in wait_for.
    auto redEyes = std::async(std::launch::async, [&] { pre.waitForRedEyes(); });
    // 3 seconds is well below the 10 the engine holds on for, so a wait that depends on the
    // dynamic models shows up as a timeout here.
    EXPECT_EQ(redEyes.wait_for(std::chrono::seconds(3)), std::future_status::ready)
        << "the red-eye lists waited for the dynamic models";
    EXPECT_EQ(pupilo->detectCalls, 2);
    EXPECT_TRUE(pre.redeyeDetected());
    EXPECT_FALSE(complete);
    // Must come before the joins, which would otherwise sit out the engine's time limit.
    engine.letGo();
    analysis.join();
    completion.join();
    redEyes.wait();
    EXPECT_TRUE(complete);
}

TEST_F(PrecalcParamsTest, NoRedEyeSearchWithoutFlash)
{
    Image img(64, 64);
    PrecalcParams pre(m_platform);
    ASSERT_EQ(analyse(pre, img, true, true, true), 0);
    EXPECT_EQ(fakePupilo()->detectCalls, 0);
    EXPECT_FALSE(pre.reListsInitialised);
    // The list is circular with reList as its head, so a head that points to itself means empty.
    EXPECT_EQ(pre.reList.next, &pre.reList);
    EXPECT_TRUE(pre.IsPupiloEnabled());
}

TEST_F(PrecalcParamsTest, CoreStatusMapsToResults)
{
    // With the error flag set, status 5 gives -9, 7 gives -10 and 3 gives -1. Noise data is still
    // read after status 3 unless the core flags it as absent, but not after 5 or 7.
    const struct {
        uint32_t flags;
        int status;
        int result;
        bool noiseRead;
    } cases[] = {
        { VXM_PROFILE_ERROR, 5, -9, false },
        { VXM_PROFILE_ERROR, 7, -10, false },
        { VXM_PROFILE_ERROR, 3, -1, true },
        { VXM_PROFILE_ERROR | VXM_PROFILE_NO_NOISE_DATA, 3, -1, false },
        { 0, 0, 0, true },
        { VXM_PROFILE_NO_NOISE_DATA, 0, 0, false },
    };
    for (const auto& c : cases) {
        resetFakes();
        fakeCore()->calcFlags = c.flags;
        fakeCore()->calcStatus = c.status;
        fakeCore()->noise0 = 1;
        fakeCore()->noise4 = 1;
        Image img(64, 64);
        PrecalcParams pre(m_platform);
        EXPECT_EQ(analyse(pre, img), c.result);
        EXPECT_EQ(pre.noiseDetected(0), c.noiseRead);
        EXPECT_EQ(pre.noiseDetectedForPreset(4), c.noiseRead);
        // Failures leave the fingerprint and the request flags as set.
        EXPECT_TRUE(pre.IsNoiseEnabled());
        // Width and height come first, as 8 hex digits each: 64 is 0x40.
        EXPECT_EQ(pre.imageFingerprint().substr(0, 16), "0000004000000040");
        EXPECT_EQ(fakePupilo()->detectCalls, c.result == 0 ? 2 : 0);
        // The face search runs beside the core's analysis; a failed analysis
        // leaves none behind (here the kit is missing: a search fails).
        EXPECT_EQ(SFB_GetFaceSearch(&pre), c.result == 0 ? SFB_SEARCH_FAILED : SFB_SEARCH_NOT_RUN);
    }
    EXPECT_EQ(fakeCore()->liveProfiles, 0) << "every profile is released";
}

TEST_F(PrecalcParamsTest, CoreFaceRectanglesAreScaledToTheAnalysedImage)
{
    fakeCore()->faceCount = 2;
    Image img(500, 400);
    PrecalcParams pre(m_platform);
    ASSERT_EQ(analyse(pre, img), 0);
    ASSERT_EQ(pre.faeFaceCount, 2);
    // Fake rectangles refer to a width of 1000: coordinate 100 + 10 c.
    EXPECT_EQ(pre.faeFaces[0].coords[0], 50);
    // The image is 500 wide, so the scale is 0.5: coordinate 3 is 100 + 30 = 130 and becomes 65.
    EXPECT_EQ(pre.faeFaces[0].coords[3], 65);
    EXPECT_EQ(pre.faeFaces[1].coords[0], 100);
    EXPECT_TRUE(pre.faeFaces[0].flag1);
    EXPECT_FALSE(pre.faeFaces[1].flag1);
    EXPECT_TRUE(pre.faeFaces[1].flag2);
}

TEST_F(PrecalcParamsTest, CartoonDetection)
{
    float descriptors[90];
    float threshold = 9, value = 9;
    int version = 9;
    bool detected = false, monolith = false;
    {
        Image img(64, 64);
        PrecalcParams pre(m_platform);
        ASSERT_EQ(analyse(pre, img), 0);
        // The outputs start with values that differ from the expected ones, so an output left
        // unwritten would be noticed. Without cartoon data from the core, the numbers become 0 and
        // both flags true.
        std::fill(std::begin(descriptors), std::end(descriptors), 1.0f);
        pre.getCartoonDetection(descriptors, &threshold, &value, &version, &detected, &monolith);
        EXPECT_TRUE(detected);
        EXPECT_TRUE(monolith);
        EXPECT_EQ(descriptors[89], 0);
        EXPECT_EQ(threshold, 0);
        EXPECT_EQ(version, 0);
    }
    fakeCore()->cartoon = 1;
    Image img(64, 64);
    PrecalcParams pre(m_platform);
    ASSERT_EQ(analyse(pre, img), 0);
    pre.getCartoonDetection(descriptors, &threshold, &value, &version, &detected, &monolith);
    EXPECT_FLOAT_EQ(descriptors[10], 0.1f);
    EXPECT_FLOAT_EQ(threshold, 0.5f);
    EXPECT_TRUE(detected);
    EXPECT_FALSE(monolith);
    EXPECT_EQ(version, 3);
}

TEST(PrecalcFingerprint, MatchesWithinTwoBits)
{
    Image img(640, 480);
    PrecalcParams pre(nullptr);
    pre.calcImageFingerprint(&img.desc);
    const std::string fp = pre.imageFingerprint();
    ASSERT_EQ(fp.size(), 32u);
    EXPECT_EQ(fp.substr(0, 16), "00000280000001e0");
    const unsigned long long hash = std::stoull(fp.substr(16), nullptr, 16);
    // The hash is padded with spaces, not zeros, to 16 characters. stoull skips leading spaces, so
    // such a text can still be parsed.
    const auto withHash = [&](unsigned long long h) {
        char text[64];
        std::snprintf(text, sizeof(text), "%08x%08x%16llx", 640u, 480u, h);
        return std::string(text);
    };
    EXPECT_TRUE(pre.compareToImageFingerprint(fp));
    // 0x11 flips two bits and still matches, while 0x111 flips three and does not. Length and size
    // get no such tolerance: 31 characters or a width of 641 fail outright.
    EXPECT_TRUE(pre.compareToImageFingerprint(withHash(hash ^ 0x11)));
    EXPECT_FALSE(pre.compareToImageFingerprint(withHash(hash ^ 0x111)));
    EXPECT_FALSE(pre.compareToImageFingerprint(fp.substr(0, 31)));
    EXPECT_FALSE(pre.compareToImageFingerprint("00000281000001e0" + fp.substr(16)));

    // Tiny images hash to 0.
    Image small(8, 100);
    pre.calcImageFingerprint(&small.desc);
    EXPECT_EQ(pre.imageFingerprint(), "0000000800000064               0");

    PrecalcParams fresh(nullptr);
    // Before any calculation the hash part is all zeros, unlike the space-padded 0 of a tiny
    // image.
    EXPECT_EQ(fresh.imageFingerprint(), "00000000000000000000000000000000");
}

TEST(PrecalcFingerprint, EachSampleComparesWithTheOneBefore)
{
    // Brightness rises along every row and drops at each row start: 7 ones
    // then a zero per row, the very first sample compared with 0.
    Image img(90, 90);
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 90; ++x) {
            uint8_t* px = img.pixels.data() + size_t(y) * 360 + size_t(x) * 4;
            // The brightest value is 10 + 89 = 99, so nothing wraps and the rise along a row is
            // unbroken.
            px[0] = px[1] = px[2] = uint8_t(10 + x);
        }
    PrecalcParams pre(nullptr);
    pre.calcImageFingerprint(&img.desc);
    // Eight rows of eight samples, first sample in the highest bit. Each row start is darker than
    // the sample before it and gives 0, then seven rises give 1: 01111111 is 7f. The very first
    // sample is above 0, so the first byte is ff.
    EXPECT_EQ(pre.imageFingerprint().substr(16), "ff7f7f7f7f7f7f7f");
}
