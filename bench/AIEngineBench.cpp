// The AI engine library: the scene model's run on the 512-pixel copy of a
// photograph, the skin-tone companion's, the colour model's and the dynamic
// model's, and scene detection through the
// bridge on a 2400-pixel preview (copy and runs), beside the engine host's
// resized copy alone. The photographs are skimage's astronaut (a face)
// and coffee (none; answered Food, so the people guard's searches run),
// from Debian's python3-skimage (scripts/fetch-test-photos.sh); the preview is the
// astronaut scaled up to 2400 x 2400. A corner block changes at every run,
// so the face search never answers from its cache of the last picture.
//
//   taskset -c 0 build/bin/aiengine_bench

#include <benchmark/benchmark.h>

#include <cstring>
#include <dlfcn.h>
#include <string>
#include <vector>

#include <QTemporaryDir>

#include "Environment.h"
#include "IVXMAIEngine.h"
#include "IVXMPlatform.h"
#include "PhotoIO.h"
#include "QVXMPlatform.h"
#include "TestPhotos.h"

namespace {

// Times single engine runs and whole scene detections against one shared set-up, which is built on
// the first call of fixture() and kept until the process ends. The constructor prepares the
// pictures, then loads the library and makes the engines, then the platform with the 2400-pixel
// picture loaded; it stops at the first failure and leaves the reason in error. Each benchmark
// tests error before it touches an engine, prepares its input outside the timed loop and calls the
// engine inside it. The pictures in small are shared too, so a block changed by one benchmark
// stays changed for the next.
struct Fixture {
    QTemporaryDir dir;
    void* library = nullptr;
    IVXMAIEngine* scene = nullptr;
    IVXMAIEngine* skin = nullptr;
    IVXMAIEngine* colour = nullptr;
    IVXMAIEngine* dynamic = nullptr;
    IVXMPlatform* platform = nullptr;
    // Owns the pixels behind sized.data. A resize of this vector may move them, so the pointer has
    // to be set again afterwards.
    std::vector<uint8_t> copy;
    VXMImageTransfer sized {};
    vxmtest::Rgb8 small[2]; // astronaut and coffee, long side 512
    // Empty means that the whole set-up succeeded; with any text in it the engine pointers may
    // still be null.
    std::string error;

    Fixture()
    {
        const std::string folder = vxmtest::testPhotoFolder(&error);
        vxmtest::Rgb8 photo;
        if (folder.empty() || !vxmtest::loadPhoto(folder + "/astronaut.png", &photo, &error))
            return;
        vxmtest::Rgb8 coffee;
        if (!vxmtest::loadPhoto(folder + "/coffee.png", &coffee, &error))
            return;
        small[0] = photo; // 512 x 512 already
        small[1].width = 512;
        // Keeps the proportions, rounded down: a 600 x 400 picture gives 400 * 512 / 600 = 341
        // rows.
        small[1].height = coffee.height * 512 / coffee.width;
        small[1].pixels.resize(size_t(small[1].width) * small[1].height * 3);
        // Nearest-neighbour sampling: the integer division picks one source pixel and stays below
        // the source size. With 400 rows reduced to 341, the last row, 340, reads source row 398.
        for (int y = 0; y < small[1].height; ++y)
            for (int x = 0; x < 512; ++x)
                std::memcpy(&small[1].pixels[(size_t(y) * 512 + x) * 3],
                    &coffee.pixels[(size_t(y * coffee.height / small[1].height) * coffee.width + x * coffee.width / 512) * 3],
                    3);
        vxmtest::Rgb8 big;
        big.width = big.height = 2400;
        big.pixels.resize(size_t(2400) * 2400 * 3);
        // The same sampling, here upwards: from 512 pixels a side, each source row and column is
        // repeated four or five times, and index 2399 reads 511.
        for (int y = 0; y < 2400; ++y)
            for (int x = 0; x < 2400; ++x)
                std::memcpy(&big.pixels[(size_t(y) * 2400 + x) * 3],
                    &photo.pixels[(size_t(y * photo.height / 2400) * photo.width + x * photo.width / 2400) * 3], 3);
        const std::string png = dir.filePath("astronaut2400.png").toStdString();
        vxmtest::savePng(png, big);

        library = dlopen(BUILD_BIN_DIR "/libVXMAIEngine.so", RTLD_LAZY | RTLD_LOCAL);
        // A library that did not load and a missing symbol both end as a null create, so one test
        // covers the two cases.
        auto create = library ? reinterpret_cast<PFN_createVXMAIEngine>(dlsym(library, "createVXMAIEngine")) : nullptr;
        if (!create) {
            error = "no AI engine library";
            return;
        }
        scene = create(BUILD_RESOURCES_DIR "/pro_and_universal_20211221.pnn");
        skin = create(BUILD_RESOURCES_DIR "/skintone_20211221.pnn");
        colour = create(BUILD_RESOURCES_DIR "/aicolor.pnn");
        dynamic = create(BUILD_RESOURCES_DIR "/dynamic.pnn");
        platform = VxmPlatformCreate("Lumvane", BUILD_BIN_DIR, dir.path().toUtf8().constData(),
            dir.path().toUtf8().constData(), true, false, 0);
        // The null tests come first, so LoadImageFromPath is called only on a platform that
        // exists; it returns 0 on success. After a failure here the destructor still releases
        // whatever was made.
        if (!scene || !skin || !colour || !dynamic || !platform
            || platform->LoadImageFromPath(png.c_str(), nullptr, 2400, nullptr, nullptr, nullptr, nullptr) != 0) {
            error = "the engines or the engine host cannot be made";
            return;
        }
        std::string fingerprint;
        platform->GetImageFingerprint(&fingerprint); // waits for the analysis
        resize();
    }
    bool resize()
    {
        // Clears the data pointer left by the previous call. The first copy call then only
        // supplies stride and height, from which the buffer gets its size, and the second call
        // fills it.
        std::memset(&sized, 0, sizeof(sized));
        if (platform->CopyImageResizedForAI(&sized, true, 512, true) != 0)
            return false;
        copy.resize(size_t(sized.stride) * sized.height);
        sized.data = copy.data();
        return platform->CopyImageResizedForAI(&sized, true, 512, true) == 0;
    }
    ~Fixture()
    {
        // The tests for null are needed because the constructor can return before any engine
        // exists. The temporary folder is a member, so it is removed only after this body has
        // released the platform.
        if (scene)
            scene->release();
        if (skin)
            skin->release();
        if (colour)
            colour->release();
        if (dynamic)
            dynamic->release();
        if (platform)
            platform->Release();
    }
};

// Changes a 16 x 16 block in the top-left corner, enough to survive the
// engines' own reductions.
void touch(vxmtest::Rgb8& img)
{
    // XOR flips one bit, so a second call restores the block: 0x10 becomes 0x50, then 0x10 again.
    // Each value moves by 64 without overflow, and consecutive runs see different pictures. The
    // image must be at least 16 x 16, with no padding between rows.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16 * 3; ++x)
            img.pixels[size_t(y) * img.width * 3 + size_t(x)] ^= 0x40;
}

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_CopyImageResizedForAI(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.error.empty()) {
        state.SkipWithError(f.error.c_str());
        return;
    }
    // One iteration covers both calls in resize(), the one for the size and the one for the
    // pixels.
    for (auto _ : state)
        benchmark::DoNotOptimize(f.resize());
}

void BM_SceneRun512(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.error.empty()) {
        state.SkipWithError(f.error.c_str());
        return;
    }
    vxmtest::Rgb8& img = f.small[state.range(0)];
    for (auto _ : state) {
        // Inside the timed loop, but it changes only 16 rows of 48 bytes, 768 in all.
        touch(img);
        benchmark::DoNotOptimize(f.scene->run(
            img.pixels.data(), img.width, img.height, img.width * 3, 0, 0, 0, nullptr, nullptr, nullptr));
    }
}

void BM_SkintoneRun512(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.error.empty()) {
        state.SkipWithError(f.error.c_str());
        return;
    }
    vxmtest::Rgb8& img = f.small[0];
    // The scene model runs once, before the loop, so its time is not counted. Each skin-tone run
    // gets this same detection, although touch() changes the corner afterwards.
    const VXMAIDetection d
        = f.scene->run(img.pixels.data(), img.width, img.height, img.width * 3, 0, 0, 0, nullptr, nullptr, nullptr);
    for (auto _ : state) {
        touch(img);
        benchmark::DoNotOptimize(
            f.skin->runWithDetection(img.pixels.data(), img.width, img.height, img.width * 3, 0, 0, 0, &d));
    }
}

void BM_ColourRun512(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.error.empty()) {
        state.SkipWithError(f.error.c_str());
        return;
    }
    const vxmtest::Rgb8& img = f.small[1];
    // The picture is const here and stays the same from run to run.
    for (auto _ : state)
        benchmark::DoNotOptimize(
            f.colour->run(img.pixels.data(), img.width, img.height, img.width * 3, 0, 0, 0, nullptr, nullptr, nullptr));
}

void BM_DynamicRun256(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.error.empty()) {
        state.SkipWithError(f.error.c_str());
        return;
    }
    // The engine host hands the dynamic model a copy whose short side is 256.
    const vxmtest::Rgb8& src = f.small[1];
    // Takes the height as the short side, so the source must not be taller than wide: 512 x 341
    // gives 256 * 512 / 341 = 384, a 384 x 256 copy.
    const int w = 256 * src.width / src.height, h = 256;
    std::vector<uint8_t> px(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            std::memcpy(&px[(size_t(y) * w + x) * 3],
                &src.pixels[(size_t(y * src.height / h) * src.width + x * src.width / w) * 3], 3);
    // Allocated once before the loop and reused, so the runs are timed without the allocations.
    std::vector<int32_t> global(54), local(13824), weights(256);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            f.dynamic->run(px.data(), w, h, w * 3, 0, 0, 0, global.data(), local.data(), weights.data()));
}

void BM_DetectClass2400(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.error.empty()) {
        state.SkipWithError(f.error.c_str());
        return;
    }
    QVXMPlatform bridge(f.platform, true);
    // Environment holds these pointers for the whole process, while the fixture keeps ownership.
    // They are set before the loop and cleared after it, so that no later code finds the engines
    // there.
    Environment::setAiEngine(f.scene);
    Environment::setAiEngineSkintone(f.skin);
    Environment::setNeedSkintoneDetection(state.range(0) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(bridge.detectClass());
    Environment::setAiEngine(nullptr);
    Environment::setAiEngineSkintone(nullptr);
}

} // namespace

BENCHMARK(BM_CopyImageResizedForAI)->Unit(benchmark::kMillisecond);
// The argument is the index into small: coffee:0 in the report is the astronaut and coffee:1 the
// coffee picture. No other value is valid.
BENCHMARK(BM_SceneRun512)->Arg(0)->Arg(1)->ArgName("coffee")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkintoneRun512)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColourRun512)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DynamicRun256)->Unit(benchmark::kMillisecond);
// Here the argument is a switch: skintone:1 asks for skin-tone detection as well, so the two rows
// show what it adds.
BENCHMARK(BM_DetectClass2400)->Arg(0)->Arg(1)->ArgName("skintone")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
