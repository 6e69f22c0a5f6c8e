/*
 * Runs the dynamic correction on the GPU through a delegate and checks the pixels, in the main
 * against the software DoDynamic() on a copy of the same input. Both steps write in place, so a
 * test keeps an untouched original beside the two worked copies and uses it to judge the fourth
 * sample and the row padding. The fixture needs a working OpenGL context and fails its tests
 * without one. Further cases use flat models whose result can be worked out by hand, share one
 * delegate among threads, or give the pass a shader that cannot compile.
 */
#include "DynamicTestData.h"
#include "Environment.h"
#include "ProcessingDelegateDynamic.h"
#include "ProcessingDelegateOpenGL.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

// How far the OpenGL pass may lie from the software step, in 8-bit levels.
// The software step truncates at each of its stages and so lies up to 4
// levels (1.6 on average) below the exact value, where the GPU rounds once;
// it also places its grid nodes on pixel centres where the shader spans the
// image edges, and bins 16-bit samples by their high byte.
constexpr int kMaxLevels = 5;
// The mean has its own limit so that a shift of the whole image is caught: 3 levels at every
// sample would pass kMaxLevels but not this.
constexpr double kMeanLevels = 2.0;

struct Comparison {
    int maxDifference = 0; // in 8-bit levels, rounded up
    double meanDifference = 0;
    double bias = 0; // mean of GPU minus software
    // Both flags start true and compare() can only clear them, so fourthKept stays true for
    // three-channel images, where there is nothing to check.
    bool fourthKept = true;
    bool paddingKept = true;
};

// Lets an expectation end in << r, so that one exceeded limit prints the other figures too.
std::ostream& operator<<(std::ostream& os, const Comparison& c)
{
    return os << "max " << c.maxDifference << ", mean " << c.meanDifference << ", bias " << c.bias
              << ", fourth sample kept " << c.fourthKept << ", padding kept " << c.paddingKept;
}

// Reads size, stride, depth and channel count from gpu alone, so the three images must agree in
// them and hold at least one pixel. The buffers must also include the padding of the last row.
Comparison compare(const TestPixels& gpu, const TestPixels& software, const TestPixels& original)
{
    Comparison r;
    // The factor is 1/257, so a 16-bit difference of 514 counts as 2 levels and one pair of limits
    // serves both depths.
    const double scale = gpu.is16 ? 255.0 / 65535.0 : 1.0;
    double sum = 0, signedSum = 0;
    for (int y = 0; y < gpu.height; ++y) {
        for (int x = 0; x < gpu.width; ++x) {
            for (int c = 0; c < 3; ++c) {
                // The sign is kept for the bias: +2 at one sample and -2 at another give a mean
                // difference of 2 but a bias of 0.
                const double signedDifference = (gpu.sample(x, y, c) - software.sample(x, y, c)) * scale;
                const double d = std::abs(signedDifference);
                signedSum += signedDifference;
                // Scaling can leave a whole number a hair too large, and ceil() would then turn 2
                // levels into 3; taking off 1e-9 first prevents that.
                r.maxDifference = std::max(r.maxDifference, int(std::ceil(d - 1e-9)));
                sum += d;
            }
            // No tolerance here, and the comparison is with the input rather than the software
            // result: the fourth sample must come back bit for bit.
            if (gpu.channels == 4 && gpu.sample(x, y, 3) != original.sample(x, y, 3))
                r.fourthKept = false;
        }
        // Offset of the first byte after the pixels of row y. With 300 three-byte pixels and a
        // stride of 908, row 2 is checked from byte 2716 up to 2724. Without padding the range is
        // empty and counts as equal.
        const size_t rowEnd = size_t(y) * size_t(gpu.stride) + size_t(gpu.width * gpu.channels * gpu.bytesPerSample());
        if (!std::equal(gpu.bytes.begin() + long(rowEnd), gpu.bytes.begin() + long(size_t(y + 1) * size_t(gpu.stride)),
                original.bytes.begin() + long(rowEnd)))
            r.paddingKept = false;
    }
    r.meanDifference = sum / (double(gpu.width) * gpu.height * 3);
    r.bias = signedSum / (double(gpu.width) * gpu.height * 3);
    return r;
}

// Works on p in place; false means that the delegate declined and the caller has to use the
// software step.
bool runGpu(IVXMProcessingDelegate& delegate, TestPixels& p, bool bgr, const TestModels& m, int strength, int wb)
{
    return delegate.processDynamic(p.bytes.data(), p.is16 ? 1 : 0, bgr ? 1 : 0, p.channels == 4 ? 1 : 0, p.width,
        p.height, p.stride, m.global.data(), m.local.data(), m.fusion.data(), strength, wb);
}

// Returns void because ASSERT_TRUE needs that. A failure leaves only this helper, and the calling
// test goes on.
void runSoftware(TestPixels& p, bool bgr, const TestModels& m, int strength, int wb)
{
    VexmoorImageTransfer d = p.descriptor();
    ASSERT_TRUE(DoDynamic(&d, m.view(), strength, bgr, wb));
}

class OpenGLDelegate : public ::testing::Test {
protected:
    // Asked once for the whole suite and kept in a static, since making a context is slow beside a
    // flag test.
    static void SetUpTestSuite() { s_available = Environment::isOpenGLAvailable(); }
    // A fatal failure in SetUp() makes GoogleTest skip the test body, so no case reaches the
    // delegate without a context.
    void SetUp() override { ASSERT_TRUE(s_available) << "no OpenGL context on this display"; }

    static bool s_available;
};

bool OpenGLDelegate::s_available = false;

// One delegate for every case, so that textures are recreated as the size
// and depth change and reused when they stay.
TEST_F(OpenGLDelegate, MatchesTheSoftwareStep)
{
    struct Case {
        bool is16;
        int channels;
        bool bgr;
        int strength;
        int wb;
        int width, height;
        int extraStride;
    };
    // The first two rows are equal, so the second finds the delegate as a pass of the same size
    // and depth left it. The others vary channels, order, depth, size and padding; strength goes
    // up to 150 and wb down to 0.
    const Case cases[] = {
        { false, 4, false, 100, 100, 320, 240, 0 },
        { false, 4, false, 100, 100, 320, 240, 0 },
        { false, 3, false, 100, 100, 320, 240, 0 },
        { false, 4, true, 80, 40, 256, 200, 0 },
        { false, 3, true, 60, 0, 300, 220, 8 },
        { false, 4, false, 100, 50, 320, 240, 16 },
        { true, 4, false, 100, 100, 320, 240, 0 },
        { true, 3, false, 70, 30, 320, 240, 0 },
        { true, 4, true, 150, 60, 288, 208, 0 },
        { true, 3, true, 100, 0, 330, 250, 6 },
        { false, 4, false, 30, 100, 64, 48, 0 },
    };
    ProcessingDelegateDynamic delegate;
    unsigned seed = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
            << (c.is16 ? 16 : 8) << "-bit, " << c.channels << " channels" << (c.bgr ? ", BGR" : "") << ", strength "
            << c.strength << ", wb " << c.wb << ", " << c.width << " x " << c.height << ", padding " << c.extraStride);
        // The increment comes before the pixels are made, so models and pixels of a case share one
        // seed, starting at 1, and a failing case can be repeated.
        const TestModels m = TestModels::smooth(++seed);
        const TestPixels original = makePixels(c.width, c.height, c.is16, c.channels, c.extraStride, seed);
        TestPixels gpu = original;
        TestPixels software = original;
        ASSERT_TRUE(runGpu(delegate, gpu, c.bgr, m, c.strength, c.wb));
        runSoftware(software, c.bgr, m, c.strength, c.wb);
        // Without this, a pass that did nothing could stay within the limits wherever the
        // correction is weak.
        ASSERT_NE(gpu.bytes, original.bytes) << "the pass changed nothing";
        const Comparison r = compare(gpu, software, original);
        EXPECT_LE(r.maxDifference, kMaxLevels) << r;
        EXPECT_LE(r.meanDifference, kMeanLevels) << r;
        EXPECT_TRUE(r.fourthKept) << r;
        EXPECT_TRUE(r.paddingKept) << r;
    }
}

// Black input makes the exposure ratio 0 / 0 unless it is guarded.
TEST_F(OpenGLDelegate, BlackPixelsTakeTheirValueFromTheModels)
{
    // Both models take 0 to 0.2, so the result does not depend on how the fusion map mixes them.
    const TestModels m = TestModels::flat(1.0, 0.2, 1.0, 0.2, 0.5);
    ProcessingDelegateDynamic delegate;
    for (bool is16 : { false, true })
        for (int wb : { 0, 50, 100 }) {
            TestPixels gpu = makePixels(32, 32, is16, 4);
            for (int y = 0; y < gpu.height; ++y)
                for (int x = 0; x < gpu.width; ++x)
                    for (int c = 0; c < 3; ++c)
                        gpu.set(x, y, c, 0);
            const TestPixels original = gpu;
            TestPixels software = gpu;
            ASSERT_TRUE(runGpu(delegate, gpu, false, m, 100, wb));
            runSoftware(software, false, m, 100, wb);
            const Comparison r = compare(gpu, software, original);
            EXPECT_LE(r.maxDifference, 1) << (is16 ? 16 : 8) << "-bit, wb " << wb << ": " << r;
            // One sample is enough as the colour is uniform. At 8 bits and wb 50 the expected
            // value is 0.2 * 0.5 * 255 = 25.5, with a tolerance of 2.
            EXPECT_NEAR(gpu.sample(5, 5, 1), 0.2 * wb / 100.0 * gpu.max(), gpu.max() / 255.0 + 1);
        }
}

TEST_F(OpenGLDelegate, DisplayModeTwoShowsTheLocalModelAlone)
{
    // Full mode would show the global model, which keeps every sample.
    const TestModels m = TestModels::flat(1.0, 0.0, 0.5, 0.0, 0.0);
    QSettings settings(QSettings::UserScope, QStringLiteral("Orbeline"), QStringLiteral("Lumvane Photo"));
    // Made before the loop, so the second round passes only if the delegate takes up a mode
    // changed during its lifetime.
    ProcessingDelegateDynamic delegate;
    for (int mode : { 0, 2 }) {
        settings.setValue(QStringLiteral("displayMode"), mode);
        // Writes the value out, so that other QSettings objects can see it before the pass starts.
        settings.sync();
        TestPixels p = makePixels(48, 32, false, 4);
        const TestPixels original = p;
        ASSERT_TRUE(runGpu(delegate, p, false, m, 100, 100));
        int worst = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                for (int c = 0; c < 3; ++c) {
                    // The local model halves a sample: 101 gives 50.5, and both 50 and 51 then
                    // count as a difference of 1.
                    const double expected = mode == 2 ? original.sample(x, y, c) * 0.5 : original.sample(x, y, c);
                    worst = std::max(worst, int(std::ceil(std::abs(p.sample(x, y, c) - expected))));
                }
        EXPECT_LE(worst, 1) << "display mode " << mode;
    }
    // User settings outlast the process, so a key left behind would change the display mode of
    // later runs.
    settings.remove(QStringLiteral("displayMode"));
}

// Engine hosts call from their own threads; the passes queue up one at a
// time on the GL thread and each caller gets its own image back.
TEST_F(OpenGLDelegate, CallersOnManyThreadsEachGetTheirOwnResult)
{
    ProcessingDelegateDynamic delegate;
    constexpr int kThreads = 4;
    std::vector<TestModels> models;
    std::vector<TestPixels> gpu, software;
    for (int i = 0; i < kThreads; ++i) {
        models.push_back(TestModels::smooth(unsigned(10 + i)));
        // Widths run 200, 216, 232, 248 and the depth alternates, so an image handed to the wrong
        // caller would not match.
        gpu.push_back(makePixels(200 + 16 * i, 150, i % 2 == 1, 4, 0, unsigned(i + 1)));
        software.push_back(gpu.back());
    }
    const std::vector<TestPixels> originals = gpu;
    // Each thread writes only its own element of done and gpu, so no lock is needed; the main
    // thread reads them after the joins.
    bool done[kThreads] = {};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            for (int round = 0; round < 3; ++round) {
                // The pass works in place, so each round has to start again from the original.
                gpu[size_t(i)] = originals[size_t(i)];
                done[i] = runGpu(delegate, gpu[size_t(i)], false, models[size_t(i)], 90, 70);
                if (!done[i])
                    return;
            }
        });
    for (std::thread& t : threads)
        t.join();
    for (int i = 0; i < kThreads; ++i) {
        ASSERT_TRUE(done[i]) << "thread " << i;
        runSoftware(software[size_t(i)], false, models[size_t(i)], 90, 70);
        const Comparison r = compare(gpu[size_t(i)], software[size_t(i)], originals[size_t(i)]);
        EXPECT_LE(r.maxDifference, kMaxLevels) << "thread " << i << ": " << r;
    }
}

// A shader that does not build must send the caller to its software step
// rather than report an unchanged image as done.
TEST_F(OpenGLDelegate, ShaderThatDoesNotCompileDeclines)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString broken = dir.filePath(QStringLiteral("broken.fsh"));
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // a delegate reads it.
    std::ofstream(broken.toStdString()) << "#version 120\nvoid main() { gl_FragColor = undefinedName; }\n";

    const TestModels m = TestModels::smooth(3);
    struct Case {
        QString shader;
        bool done;
    };
    // The built-in shader goes first to show that the same call succeeds, which leaves the shader
    // as the reason for the second outcome.
    for (const Case& c : { Case { QStringLiteral(":/shaders/dynamic.fsh"), true }, Case { broken, false } }) {
        TestPixels p = makePixels(40, 30, false, 4);
        const std::vector<uint8_t> before = p.bytes;
        // Neither of the two expected answers, so a call that never writes its result is noticed.
        int result = -1;
        {
            ProcessingDelegateOpenGL gl(nullptr, c.shader);
            EXPECT_EQ(gl.processDynamicRGBA(p.bytes.data(), 0, 0, 1, p.width, p.height, p.stride, m.global.data(),
                          m.local.data(), m.fusion.data(), 100, 100, &result),
                c.done)
                << c.shader.toStdString();
        }
        EXPECT_EQ(result, c.done ? 1 : 0);
        EXPECT_EQ(p.bytes != before, c.done) << c.shader.toStdString();
    }
}

} // namespace
