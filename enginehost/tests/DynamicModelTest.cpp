// The dynamic tone step with the models of our AI engine library's dynamic
// model (build/bin, build/share/LumvaneLR/dynamic.pnn) on a real photograph.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <vector>

#include "DynamicTone.h"
#include "IVXMAIEngine.h"
#include "PhotoIO.h"
#include "TestImages.h"
#include "TestPhotos.h"

namespace {

// Loads the engine library at run time and creates one engine from the model file. If loading,
// symbol lookup or creation fails, engine stays null, so tests assert on it before use.
struct Library {
    Library()
    {
        handle = dlopen(AI_BIN_DIR "/libVXMAIEngine.so", RTLD_LAZY | RTLD_LOCAL);
        auto create = handle ? reinterpret_cast<PFN_createVXMAIEngine>(dlsym(handle, "createVXMAIEngine")) : nullptr;
        engine = create ? create(AI_RESOURCES_DIR "/dynamic.pnn") : nullptr;
    }
    ~Library()
    {
        // The engine goes first: its code lives in the library, so release() must run while that
        // is still loaded.
        if (engine)
            engine->release();
        if (handle)
            dlclose(handle);
    }
    void* handle = nullptr;
    IVXMAIEngine* engine = nullptr;
};

// Buffers that the engine fills. The global model has 54 values: 9 bins times 3 channels times a
// gain and an offset; the local one repeats that for 16 by 16 cells. view() lends raw pointers,
// valid while this object lives.
struct Models {
    std::vector<int32_t> global = std::vector<int32_t>(54);
    std::vector<int32_t> local = std::vector<int32_t>(16 * 16 * 54);
    std::vector<int32_t> weights = std::vector<int32_t>(256);
    DynamicModels view() const { return { global.data(), local.data(), weights.data() }; }
};

// The photograph as a four-sample image, its top-left quarter darkened,
// the fourth sample a pattern.
TestImage withDarkCorner(const vxmtest::Rgb8& photo)
{
    TestImage img;
    img.width = photo.width;
    img.height = photo.height;
    img.samples = 4;
    img.bytes.resize(size_t(img.stride()) * img.height);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            // The corner spans a quarter of each side, the same window the test measures later; a
            // tone of 200 becomes 50 there.
            const bool corner = x < img.width / 4 && y < img.height / 4;
            for (int c = 0; c < 3; ++c) {
                const int v = photo.pixels[(size_t(y) * photo.width + x) * 3 + size_t(c)];
                img.set(x, y, c, corner ? v / 4 : v);
            }
            img.set(x, y, 3, (x * 7 + y * 13) & 0xFF);
        }
    return img;
}

// Averages the three colour samples and leaves the fourth out. The window must not be empty, since
// its area is the divisor.
double meanTone(const TestImage& img, int x0, int y0, int w, int h)
{
    double sum = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            sum += img.sample(x, y, 0) + img.sample(x, y, 1) + img.sample(x, y, 2);
    return sum / (3.0 * w * h);
}

// True for models that change nothing: gains at even places are 65025, which is 1.0 in fixed
// point, offsets at odd places are 0, and so are the weights. A fresh Models is all zeros and does
// not pass.
bool isIdentity(const Models& m)
{
    for (size_t i = 0; i < m.global.size(); ++i)
        if (m.global[i] != (i % 2 ? 0 : 65025))
            return false;
    for (size_t i = 0; i < m.local.size(); ++i)
        if (m.local[i] != (i % 2 ? 0 : 65025))
            return false;
    for (int32_t w : m.weights)
        if (w != 0)
            return false;
    return true;
}

} // namespace

TEST(DynamicModel, LiftsADarkCornerMoreThanTheBrightCentre)
{
    std::string why;
    const std::string folder = vxmtest::testPhotoFolder(&why);
    VXM_NEED_TEST_PHOTOS(folder, why);
    Library lib;
    ASSERT_NE(lib.engine, nullptr);
    vxmtest::Rgb8 photo;
    ASSERT_TRUE(vxmtest::loadPhoto(folder + "/coffee.png", &photo));

    TestImage img = withDarkCorner(photo);
    Models m;
    // The 1 before the arrays goes with the four-sample image; the three-sample calls below pass
    // 0.
    const VXMAIDetection d = lib.engine->run(img.data(), img.width, img.height, img.stride(), 0, 0, 1,
        m.global.data(), m.local.data(), m.weights.data());
    ASSERT_NE(d.done, 0);
    EXPECT_FALSE(isIdentity(m));

    const TestImage before = img;
    VexmoorImageTransfer t = img.descriptor();
    ASSERT_TRUE(DoDynamic(&t, m.view(), 100, false, 100));
    const int w = img.width / 4, h = img.height / 4;
    // Both lifts are measured over windows of equal size. The corner must gain over 5 tone levels
    // more than the centre, so brightening the whole picture evenly does not pass.
    const double cornerLift = meanTone(img, 0, 0, w, h) - meanTone(before, 0, 0, w, h);
    const double centreLift = meanTone(img, img.width / 2 - w / 2, img.height / 2 - h / 2, w, h)
        - meanTone(before, img.width / 2 - w / 2, img.height / 2 - h / 2, w, h);
    EXPECT_GT(cornerLift, 5.0);
    EXPECT_GT(cornerLift, centreLift + 5.0) << cornerLift << " vs " << centreLift;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            ASSERT_EQ(img.sample(x, y, 3), before.sample(x, y, 3)) << x << "," << y;
}

TEST(DynamicModel, AUniformImageGetsIdentityModels)
{
    Library lib;
    ASSERT_NE(lib.engine, nullptr);
    for (int tone : { 20, 128, 235 }) {
        std::vector<uint8_t> px(size_t(64) * 48 * 3, uint8_t(tone));
        Models m;
        // The 7s make sure that the identity found afterwards in the global model was written by
        // run.
        std::fill(m.global.begin(), m.global.end(), 7);
        const VXMAIDetection d = lib.engine->run(
            px.data(), 64, 48, 64 * 3, 0, 0, 0, m.global.data(), m.local.data(), m.weights.data());
        ASSERT_NE(d.done, 0);
        EXPECT_TRUE(isIdentity(m)) << tone;
    }
    // Without the output arrays nothing is done.
    std::vector<uint8_t> px(size_t(64) * 48 * 3, 100);
    EXPECT_EQ(lib.engine->run(px.data(), 64, 48, 64 * 3, 0, 0, 0, nullptr, nullptr, nullptr).done, 0);
}
