// The face-slimming warp: Apply on a 24-megapixel 4:2:0 image with one
// face whose quad spans 2000 x 2400 pixels, beside OpenCV's bilinear remap
// of the same region's luma through the same field (maps computed
// beforehand), the floor, on 8 threads and on 4.

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstring>
#include <memory>
#include <vector>

#include "SfbCore.h"
#include "SfbImage.h"
#include "SfbRegionGeometry.h"
#include "SfbWarpFilter.h"
#include "SfbWarpKernels.h"

namespace {

constexpr int32_t kWidth = 6000;
constexpr int32_t kHeight = 4000;
constexpr int32_t kColumns = 50;
constexpr int32_t kRows = 34;

// Both benchmarks share this scene. The core keeps plain pointers to region and analysis, so the
// scene must stay at one address for as long as the core is in use.
struct Scene {
    std::unique_ptr<SfbCore> core{ new SfbCore() };
    SfbFaceRegions region{};
    SfbFaceAnalysis analysis{};
    GT_IMAGE image{};
    SfbWarpFilter* filter = nullptr;
    SfbBox box{}; // the region Apply warps

    Scene()
    {
        SfbImageAlloc(SfbDefaultAllocator(), &image, kWidth, kHeight, GT_YUV420_P3);
        for (int p = 0; p < 3; ++p) {
            const int32_t rows = p ? kHeight / 2 : kHeight;
            for (int32_t y = 0; y < rows; ++y) {
                // The loop runs over the whole stride, so the row padding gets values too. The sum
                // wraps at 256: x = 100, y = 10 in plane 1 gives 371, stored as 115.
                for (int32_t x = 0; x < image.planes[p].stride; ++x)
                    image.planes[p].plane[size_t(y) * size_t(image.planes[p].stride) + size_t(x)] = uint8_t(x * 3 + y * 7 + p);
            }
        }
        core->workWidth = kWidth;
        core->workHeight = kHeight;
        core->sourceWidth = kWidth;
        core->sourceHeight = kHeight;
        core->faceSlimmingStrength = 160;
        const SfbBox face{ 2000, 800, 2000, 2400 };
        region.coreFace.faceId = 1;
        region.coreFace.faceBox = face;
        region.coreFace.eyeBox1 = SfbBox{ 2450, 1500, 300, 180 };
        region.coreFace.eyeBox2 = SfbBox{ 3250, 1560, 300, 180 };
        region.valid = 1;
        analysis.faceId = 1;
        SfbFaceQuad& q = analysis.slimQuad;
        q.extentX = -900;
        q.extentY = 900;
        q.referenceWidth = face.width;
        q.referenceHeight = face.height;
        // The centre comes to (3000, 2000), the middle of the frame, and the corners below run
        // clockwise from the top left (2000, 800) to (2000, 3200).
        q.centreX = face.x + face.width / 2;
        q.centreY = face.y + face.height / 2;
        const int32_t corners[4][2] = { { face.x, face.y }, { face.x + face.width, face.y },
            { face.x + face.width, face.y + face.height }, { face.x, face.y + face.height } };
        std::memcpy(q.corners, corners, sizeof(corners));
        q.valid = 1;
        core->faceRegions = &region;
        core->faceRegionCount = 1;
        core->faceAnalyses = &analysis;
        core->faceAnalysisCount = 1;
        filter = SfbWarpFilterCreate(SfbDefaultAllocator(), kWidth, kHeight, kColumns, kRows);
        // The field must exist before its extents are widened, and remapFloor reads its row
        // positions from the finished filter.
        SfbWarpBuildField(core.get(), filter, kWidth, kHeight);
        SfbWarpWidenExtents(filter);
        SfbMapFaceQuad(core.get(), SfbWarpCellX(filter), SfbWarpCellY(filter), &region.coreFace, &box);
        // Clearing the lowest bit rounds down to an even number, 2451 to 2450, because one chroma
        // sample of a 4:2:0 image covers two luma pixels each way.
        box.x &= ~1;
        box.y &= ~1;
        box.width &= ~1;
        box.height &= ~1;
    }
    ~Scene()
    {
        // This runs before the members are destroyed, so the core still exists while the filter is
        // released.
        filter->ops->Release(filter);
        SfbImageFree(SfbDefaultAllocator(), &image);
    }
};

Scene& scene()
{
    // Built on the first call, which both benchmarks make ahead of their timed loops, so the setup
    // is not measured.
    static Scene s;
    return s;
}

void warpApply(benchmark::State& state)
{
    Scene& s = scene();
    for (auto _ : state) {
        // The same image is passed twice, so an iteration starts from whatever the previous one
        // left in it.
        if (s.filter->ops->Apply(s.core.get(), s.filter, &s.image, &s.image) != SFB_OK) {
            state.SkipWithError("Apply failed");
            break;
        }
    }
    state.counters["region_mpix"] = double(s.box.width) * s.box.height / 1e6;
}

// The floor: the region's luma through the same field by cv::remap, with
// fixed-point maps made beforehand.
void remapFloor(benchmark::State& state)
{
    Scene& s = scene();
    const SfbBox& b = s.box;
    const cv::Mat luma(kHeight, kWidth, CV_8UC1, s.image.planes[0].plane, size_t(s.image.planes[0].stride));
    // The clone packs the region into a buffer of its own, without the gaps that the plane's
    // stride leaves between rows.
    const cv::Mat source = luma(cv::Rect(b.x, b.y, b.width, b.height)).clone();
    cv::Mat mapX(b.height, b.width, CV_32FC1), mapY(b.height, b.width, CV_32FC1);
    std::vector<int32_t> sx(size_t(b.width)), sy(size_t(b.width));
    for (int32_t y = 0; y < b.height; ++y) {
        SfbWarpRowPositions(s.filter, b.y + y, b.x, b.x + b.width, sx.data(), sy.data());
        for (int32_t x = 0; x < b.width; ++x) {
            // Positions come in 1/256 pixel from the image's corner, and the maps need pixels from
            // the region's corner: 512128 with b.x = 2000 gives 2000.5, then 0.5.
            mapX.at<float>(y, x) = float(sx[size_t(x)] / 256.0 - b.x);
            mapY.at<float>(y, x) = float(sy[size_t(x)] / 256.0 - b.y);
        }
    }
    cv::Mat fixedXY, fixedFraction;
    cv::convertMaps(mapX, mapY, fixedXY, fixedFraction, CV_16SC2);
    cv::Mat output(b.height, b.width, CV_8UC1);
    // OpenCV's thread count is global to the process, so the old value is kept and put back after
    // the loop.
    const int threads = cv::getNumThreads();
    cv::setNumThreads(int(state.range(0)));
    for (auto _ : state) {
        cv::remap(source, output, fixedXY, fixedFraction, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
        benchmark::DoNotOptimize(output.data);
    }
    state.counters["threads"] = cv::getNumThreads();
    cv::setNumThreads(threads);
}

// Wall-clock time is used because the main thread's CPU time would leave out work done on other
// threads.
BENCHMARK(warpApply)->Unit(benchmark::kMillisecond)->UseRealTime();
// Argument: OpenCV's threads (8, and the warp's own 4 for comparison).
BENCHMARK(remapFloor)->Arg(8)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
