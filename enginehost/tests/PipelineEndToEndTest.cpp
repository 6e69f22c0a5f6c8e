// A whole correction stack through the engine host with the real core and
// red-eye library on skimage's coffee photograph (Debian's python3-skimage,
// fetched by scripts/fetch-test-photos.sh): each step, switched on alone
// with its correction group, must do its part, and all of them together
// must give the same image through the synchronous and the queued
// full-size correction.
#include "IVXMPlatform.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include <QDir>
#include <QTemporaryDir>

#include "EngineHostTesting.h"
#include "MD5.h"
#include "ParametersPC.h"
#include "PhotoIO.h"
#include "TestFiles.h"
#include "TestPhotos.h"

using namespace testing_support;

namespace {

// Statistics of an 8-bit four-sample image.
struct Picture {
    int w = 0, h = 0;
    // Rows are packed without padding, four bytes per pixel, so pixel (x, y) starts at (y * w + x)
    // * 4.
    std::vector<uint8_t> rgba;

    // Copies the pixels row by row, dropping the stride. The picture therefore stays valid for
    // comparison when the platform corrects or replaces its image later.
    static Picture of(const VXMImageTransfer& t)
    {
        Picture p;
        p.w = t.width;
        p.h = t.height;
        p.rgba.resize(size_t(p.w) * p.h * 4);
        for (int y = 0; y < p.h; ++y)
            std::memcpy(&p.rgba[size_t(y) * p.w * 4], t.data + size_t(y) * t.stride, size_t(p.w) * 4);
        return p;
    }
    const uint8_t* px(int x, int y) const { return &rgba[(size_t(y) * w + size_t(x)) * 4]; }
    // The weights add up to 1, so the result stays within 0 to 255.
    double luma(int x, int y) const
    {
        const uint8_t* p = px(x, y);
        return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
    }
    // Mean of sample c (3: luma) over rows y0..y1-1 and columns x0..x1-1.
    double mean(int c, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) const
    {
        // A negative end stands for the full width or height. The area must not be empty, because
        // the sum is divided by its pixel count.
        x1 = x1 < 0 ? w : x1;
        y1 = y1 < 0 ? h : y1;
        double s = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                s += c == 3 ? luma(x, y) : px(x, y)[c];
        return s / (double(x1 - x0) * (y1 - y0));
    }
    // Mean absolute difference of luma from its box mean of the radius.
    double localContrast(int r) const
    {
        // A summed-area table with an extra row and column of zeros: entry (x, y) holds the luma
        // sum of the pixels left of x and above y. The zeros save special cases at the edges, and
        // a box sum takes four look-ups whatever its radius.
        std::vector<double> sums(size_t(w + 1) * (h + 1), 0.0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                sums[size_t(y + 1) * (w + 1) + x + 1] = luma(x, y) + sums[size_t(y) * (w + 1) + x + 1]
                    + sums[size_t(y + 1) * (w + 1) + x] - sums[size_t(y) * (w + 1) + x];
        double total = 0;
        int n = 0;
        // Staying r pixels from the border keeps each box inside the image, and every second pixel
        // in both directions is sampled. Width and height must exceed 2 * r, or no pixel is
        // counted and the division has no valid result.
        for (int y = r; y < h - r; y += 2)
            for (int x = r; x < w - r; x += 2) {
                const auto at = [&](int xx, int yy) { return sums[size_t(yy) * (w + 1) + xx]; };
                // The box covers 2 * r + 1 pixels each way, so radius 8 averages 17 * 17 = 289
                // pixels.
                const double box = (at(x + r + 1, y + r + 1) - at(x - r, y + r + 1) - at(x + r + 1, y - r) + at(x - r, y - r))
                    / double((2 * r + 1) * (2 * r + 1));
                total += std::fabs(luma(x, y) - box);
                ++n;
            }
        return total / n;
    }
    // Mean colour of a frame of the given width along the border.
    void borderColour(int frame, double out[3]) const
    {
        double s[3] = { 0, 0, 0 };
        int n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Skips the interior; a corner pixel, which lies in two sides of the frame, is
                // still counted once.
                if (x >= frame && x < w - frame && y >= frame && y < h - frame)
                    continue;
                for (int c = 0; c < 3; ++c)
                    s[c] += px(x, y)[c];
                ++n;
            }
        for (int c = 0; c < 3; ++c)
            out[c] = s[c] / n;
    }
    // Compares rows y0 to y1 - 1 byte for byte, alpha included. Both pictures must have the same
    // width and hold those rows, since neither is checked here.
    bool rowsEqual(const Picture& o, int y0, int y1) const
    {
        return std::memcmp(&rgba[size_t(y0) * w * 4], &o.rgba[size_t(y0) * w * 4], size_t(y1 - y0) * w * 4) == 0;
    }
};

// Writes a .cube table that scales red and blue and leaves green as it is. With red at 1.15 the
// entry for 14 would be 1.07 and is cut to 1; with blue at 0.85 the top entry becomes 0.85.
void writeLook(const std::string& path, double red, double blue)
{
    std::ofstream out(path);
    out << "LUT_3D_SIZE 16\n";
    // Red changes fastest and blue slowest, the order in which a .cube file lists its entries.
    for (int b = 0; b < 16; ++b)
        for (int g = 0; g < 16; ++g)
            for (int r = 0; r < 16; ++r)
                out << std::min(1.0, r / 15.0 * red) << ' ' << g / 15.0 << ' ' << std::min(1.0, b / 15.0 * blue)
                    << '\n';
}

// Each test loads the photograph through load(), sets the parameters it wants in s, and compares
// the result of apply() with original. The stack and the detector keep their values between two
// apply() calls of a test, so a step must be switched off again before another is measured alone.
class PipelineEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The photo folder is looked up once for the whole suite; the reason goes along with it
        // for the check in SetUp.
        std::string why;
        s_folder = new std::string(vxmtest::testPhotoFolder(&why));
        s_why = new std::string(why);
    }
    static void TearDownTestSuite()
    {
        delete s_folder;
        delete s_why;
    }
    void SetUp() override
    {
        VXM_NEED_TEST_PHOTOS(*s_folder, *s_why);
        std::string error;
        ASSERT_TRUE(vxmtest::loadPhoto(*s_folder + "/coffee.png", &photo, &error)) << error;
        looks = dir.filePath("looks").toStdString();
        // The folder must exist before the look is written, since the stream does not create
        // folders. The path below looks is the one the tests hash to name the look.
        QDir().mkpath(QString::fromStdString(looks + "/Output/Test"));
        writeLook(looks + "/Output/Test/warm.cube", 1.15, 0.85);
        // All layers get their group switches on, so a test needs to set just the switch of the
        // step itself.
        for (VXMParams& p : s.params) {
            p.bGroupPreprocess = p.bGroupLooks = p.bGroupFinishing = p.bGroupQuickCorrect = true;
            p.bGroupFace = p.bGroupMakeup = p.bGroupSkintone = p.bGroupSelectiveColor = true;
        }
        // The detector's flags start false, so a flag found true later was set by a correction.
        std::memset(&detector, 0, sizeof(detector));
    }
    void TearDown() override
    {
        // Still null when SetUp or load ended before a platform was created.
        if (platform)
            platform->Release();
    }

    // Writes the photograph, changed by f(r, g, b), and loads it.
    template <typename F> void load(F change)
    {
        const std::string file = dir.filePath("photo.png").toStdString();
        ASSERT_TRUE(testimages::writePng(file, photo.width, photo.height, [&](int x, int y) {
            const uint8_t* p = &photo.pixels[(size_t(y) * photo.width + size_t(x)) * 3];
            // Plain ints let the change run past 0 to 255; the values are clamped before they are
            // packed as 0xRRGGBB.
            int rgb[3] = { p[0], p[1], p[2] };
            change(rgb);
            for (int& v : rgb)
                v = std::min(255, std::max(0, v));
            return uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | uint32_t(rgb[2]);
        }));
        // Another load works on a new platform object, so the previous one is released first.
        if (platform)
            platform->Release();
        platform = VxmPlatformCreate("Lumvane", BUILD_BIN_DIR, dir.path().toUtf8().constData(), looks.c_str(), true,
            false, 0);
        ASSERT_EQ(platform->LoadImageFromPath(file.c_str(), nullptr, 2400, nullptr, nullptr, nullptr, nullptr), 0);
        // The reference is read at the loaded size, not full size, to match what apply() returns
        // by default.
        original = picture(true, false);
    }
    void load()
    {
        load([](int*) {});
    }
    Picture picture(bool originalImage, bool full)
    {
        VXMImageTransfer t;
        std::memset(&t, 0, sizeof(t));
        platform->GetImage(&t, originalImage, full);
        return Picture::of(t);
    }
    // The same flag selects the size to correct and the size to read back, so the picture returned
    // is the one just computed.
    Picture apply(bool full = false)
    {
        EXPECT_EQ(platform->ApplyCorrection(&s.stack, &detector, full), 0);
        return picture(false, full);
    }

    static std::string* s_folder;
    static std::string* s_why;
    vxmtest::Rgb8 photo;
    QTemporaryDir dir;
    std::string looks;
    IVXMPlatform* platform = nullptr;
    CallerStack s;
    VXMDetector detector;
    Picture original;
};

std::string* PipelineEndToEnd::s_folder = nullptr;
std::string* PipelineEndToEnd::s_why = nullptr;

} // namespace

TEST_F(PipelineEndToEnd, AutomaticExposureBrightensADarkPhotograph)
{
    load([](int* rgb) {
        // Integer arithmetic to two fifths: 200 becomes 80.
        for (int c = 0; c < 3; ++c)
            rgb[c] = rgb[c] * 2 / 5;
    });
    s.params[0].exposureOn = true;
    s.params[0].ASSOn = true;
    s.params[0].iStrength = 100;
    const Picture out = apply();
    EXPECT_GT(out.mean(3), original.mean(3) * 1.3) << "from " << original.mean(3);
    EXPECT_TRUE(detector.bAutoExposureDone);
}

TEST_F(PipelineEndToEnd, ExposureStepsChangeBrightness)
{
    load();
    s.params[0].bPreprocessEV = true;
    // The two exposure settings run in opposite directions: a negative value brightens here, while
    // a negative iFinishExposure below darkens.
    s.params[0].iPreprocessEV = -40; // one stop up
    const double up = apply().mean(3);
    EXPECT_GT(up, original.mean(3) * 1.25);
    s.params[0].bPreprocessEV = false;
    s.params[0].bFinishExposure = true;
    s.params[0].iFinishExposure = -60;
    EXPECT_LT(apply().mean(3), original.mean(3) * 0.9);
}

TEST_F(PipelineEndToEnd, ALookChangesColour)
{
    load();
    s.params[0].boutLUT = true;
    // A look is named by the MD5 of its path relative to the looks folder, not of its contents.
    // The string must match the file written in SetUp exactly.
    s.params[0].outLUT = ParametersPC::guidFromString(md5("Output/Test/warm.cube"));
    s.params[0].iOutLUTstrength = 100;
    const Picture out = apply();
    EXPECT_GT(out.mean(0), original.mean(0) + 5);
    EXPECT_LT(out.mean(2), original.mean(2) - 5);
    // The table leaves green unchanged; the tolerance of 1 allows for rounding and interpolation.
    EXPECT_NEAR(out.mean(1), original.mean(1), 1.0);
}

TEST_F(PipelineEndToEnd, FinishingCurvesChangeContrast)
{
    load();
    s.params[0].bFinishContrast = true;
    s.params[0].iFinishContrast = 60;
    const Picture out = apply();
    EXPECT_GT(out.localContrast(8), original.localContrast(8) * 1.1);
}

TEST_F(PipelineEndToEnd, AGraduatedLayerChangesOnlyItsArea)
{
    load();
    // Mask 1 belongs to params[1]. Layer 0 has no step switched on, so any change comes from this
    // layer.
    VXMMask& m = s.masks[1];
    m.type = 3; // the top half, hard edge
    m.height = 0;
    m.feather = 0;
    s.params[1].bFinishExposure = true;
    s.params[1].iFinishExposure = 60;
    const Picture out = apply();
    const int h = out.h;
    // Four rows on either side of the middle are left out of both checks, so the exact position of
    // the edge does not matter.
    EXPECT_GT(out.mean(3, 0, 0, -1, h / 2 - 4), original.mean(3, 0, 0, -1, h / 2 - 4) + 10);
    EXPECT_TRUE(out.rowsEqual(original, h / 2 + 4, h)) << "the rest of the image keeps every byte";
}

TEST_F(PipelineEndToEnd, SharpeningAndLocalContrast)
{
    load();
    s.params[0].sharpenOn = true;
    s.params[0].shrp_scal_1 = 1.0f;
    s.params[0].fSharpenRadius = 1.0f;
    // Each step is measured at its own scale: radius 1 compares with a 3 by 3 box for sharpening,
    // radius 16 with a 33 by 33 box for local contrast.
    const double fine = apply().localContrast(1);
    EXPECT_GT(fine, original.localContrast(1) * 1.2);
    s.params[0].sharpenOn = false;
    s.params[0].bLocalContrast = true;
    s.params[0].iLocalContrast = 80;
    const Picture wide = apply();
    EXPECT_GT(wide.localContrast(16), original.localContrast(16) * 1.1);
}

TEST_F(PipelineEndToEnd, BackgroundBalancingMovesTheBackground)
{
    load();
    // The first pass just measures the background and leaves its colour in the detector. The
    // second pass gets the same detector, so it must not be cleared in between.
    detector.bDoBGDetection = true;
    apply();
    EXPECT_TRUE(detector.bDoneBGDetection);
    const uint32_t measured = detector.rgbBG;
    EXPECT_NE(measured, 0u);

    VXMParams& p = s.params[0];
    p.bgm_bApply = true;
    // 128 in each channel, the same grey that distance() measures from.
    p.bgm_rgbTarget = 0x808080;
    p.bgm_iBG = 100;
    p.bgm_iFG = 0;
    p.bgm_iTolerance = 8;
    p.bgm_iMaskParamA = 32;
    p.bgm_iMaskParamB = 100;
    // The measurement is already there, so the second pass is not asked for another one.
    detector.bDoBGDetection = false;
    const Picture out = apply();
    double before[3], after[3];
    original.borderColour(10, before);
    out.borderColour(10, after);
    // Sum of the three channel differences: a border of 100, 90, 80 lies 28 + 38 + 48 = 114 away.
    // The balanced border must come at least a fifth closer.
    const auto distance = [](const double* c) {
        return std::fabs(c[0] - 128) + std::fabs(c[1] - 128) + std::fabs(c[2] - 128);
    };
    EXPECT_LT(distance(after), distance(before) * 0.8)
        << "border " << before[0] << "," << before[1] << "," << before[2] << " -> " << after[0] << "," << after[1]
        << "," << after[2];
}

namespace {

// Lets the test wait for the queued correction. The callback may run on another thread, so
// finished is read and written under the mutex.
struct Done {
    std::mutex mutex;
    bool finished = false;
    static bool callback(int done, int total, void* context)
    {
        auto* d = static_cast<Done*>(context);
        std::lock_guard<std::mutex> lock(d->mutex);
        // Earlier progress calls pass through without effect; the last one, with done equal to
        // total, ends the wait.
        if (done >= total)
            d->finished = true;
        return false;
    }
    bool wait()
    {
        // Polls 2000 times with pauses of 5 ms, so it gives up after about ten seconds and returns
        // false.
        for (int i = 0; i < 2000; ++i) {
            {
                // The inner block releases the lock before the sleep, so the callback is not held
                // up by the waiting thread.
                std::lock_guard<std::mutex> lock(mutex);
                if (finished)
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
};

} // namespace

TEST_F(PipelineEndToEnd, WholeStackThroughBothCorrections)
{
    load();
    VXMParams& p = s.params[0];
    p.exposureOn = p.ASSOn = p.contrastOn = p.tintOn = p.noiseRemovalOn = p.sharpenOn = true;
    p.iStrength = 100;
    p.fContrast = 0.3f;
    p.tintMethod = 1;
    p.fTintScale = 0.5f;
    p.shrp_scal_1 = 0.5f;
    p.fSharpenRadius = 1.0f;
    p.redeye = 1;
    p.boutLUT = true;
    p.outLUT = ParametersPC::guidFromString(md5("Output/Test/warm.cube"));
    p.iOutLUTstrength = 60;
    p.bFinishContrast = true;
    p.iFinishContrast = 20;
    p.bLocalContrast = true;
    p.iLocalContrast = 20;
    p.bgm_bApply = true;
    p.bgm_rgbTarget = 0x707070;
    p.bgm_iBG = 80;
    p.bgm_iTolerance = 8;
    p.bgm_iMaskParamA = 32;
    p.bgm_iMaskParamB = 100;
    p.pcOpacity = 80;
    // A second, local layer on top of the global steps, so the comparison also covers masks at
    // full size.
    s.masks[2].type = 2; // a radial filter
    s.masks[2].width = s.masks[2].height = 0.4f;
    s.masks[2].feather = 0.3f;
    s.params[2].bFinishExposure = true;
    s.params[2].iFinishExposure = 40;
    const Picture synchronous = apply(true);
    // Guards against a stack that does nothing, which would make the two corrections equal without
    // proving anything. Means can be compared although one picture is full size and the other is
    // not.
    EXPECT_GT(std::fabs(synchronous.mean(0) - original.mean(0)) + std::fabs(synchronous.mean(2) - original.mean(2)), 5);

    // The queued correction starts from the original again and ends with
    // the same pixels.
    p.iFinishContrast = 21;
    // Leaves a result with contrast 21 in the platform. Without it, the picture read at the end
    // could be the synchronous one still in place, and the comparison would pass even if the
    // queued correction had done nothing.
    EXPECT_EQ(platform->ApplyCorrection(&s.stack, &detector, true), 0);
    p.iFinishContrast = 20;
    Done done;
    platform->ApplyCorrectionFullAsync(&s.stack, Done::callback, &done, &detector);
    // The picture must not be read before the callback has reported the end.
    ASSERT_TRUE(done.wait());
    const Picture queued = picture(false, true);
    EXPECT_TRUE(queued.rowsEqual(synchronous, 0, queued.h));
}

// A file saved from the loaded image with its analysis is the full-size
// correction of that image, background balancing included (its mask is the
// loaded image's).
TEST_F(PipelineEndToEnd, ASavedFileIsTheFullSizeCorrection)
{
    load();
    VXMParams& p = s.params[0];
    p.exposureOn = p.ASSOn = p.contrastOn = p.tintOn = p.noiseRemovalOn = true;
    p.fContrast = 0.3f;
    p.tintMethod = 1;
    p.fTintScale = 1.0f;
    p.redeye = 1;
    p.bgm_bApply = true;
    p.bgm_rgbTarget = 0x707070;
    p.bgm_iBG = 80;
    p.bgm_iTolerance = 8;
    p.bgm_iMaskParamA = 32;
    p.bgm_iMaskParamB = 100;
    // The expected pixels come from the loaded image; the save below then uses the same stack on
    // the file that load() wrote.
    const Picture full = apply(true);

    VXMSaveSettings save;
    std::memset(&save, 0, sizeof(save));
    save.JPEGQuality = 0.93f;
    save.iDefaultDPI = 300;
    // Both switches are off, so the saved image keeps its full size, as the size checks below
    // require.
    VXMCropSettings crop { false, false, 0, 0.5f, 0.5f, 1, 1 };
    const std::string in = dir.filePath("photo.png").toStdString();
    // PNG is lossless, so the samples can be required to match exactly.
    const std::string out = dir.filePath("saved.png").toStdString();
    ASSERT_EQ(platform->ProcessImageFromPath(in.c_str(), out.c_str(), &s.stack, false, &save, &crop, true, "", nullptr,
                  nullptr, nullptr, 0, 1, nullptr, nullptr, nullptr, nullptr),
        0);
    vxmtest::Rgb8 saved;
    ASSERT_TRUE(vxmtest::loadPhoto(out, &saved));
    // The loop below indexes the saved pixels with the size of full, so the sizes have to agree
    // first.
    ASSERT_EQ(saved.width, full.w);
    ASSERT_EQ(saved.height, full.h);
    int worst = 0;
    for (int y = 0; y < full.h; ++y)
        for (int x = 0; x < full.w; ++x)
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(int(saved.pixels[(size_t(y) * full.w + x) * 3 + c]) - int(full.px(x, y)[c])));
    // The largest difference over all colour samples is reported instead of one failure per pixel.
    // Alpha is not compared, as the saved file is read back with three samples per pixel.
    EXPECT_EQ(worst, 0) << "largest difference of a sample";
}
