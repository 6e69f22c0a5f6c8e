// Camera RAW files as the engine host opens them, through Debian's LibRaw
// opened at run time: the file's properties, the embedded thumbnail and,
// for small images, the development.
#include "FuzzSupport.h"
#include "VXMRawEngine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void* g_library = nullptr;

// Larger images are not developed here, to keep each input quick; their
// headers and thumbnails are still read.
constexpr long long kDevelopedPixels = 256 * 256;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::init(fuzz::App::None);
    g_library = LibRawEngine::initLibRaw(LIBRAW_PATH);
    if (!g_library) {
        std::fprintf(stderr, "cannot open %s\n", LIBRAW_PATH);
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzz::writeInput(data, size, "camera.dng");
    {
        VXMRawEngine engine(VXMRAWENGINE_LIBRAW, g_library);
        if (engine.initWithFile(path.c_str())) {
            char camera[VXMRawEngine::kTextBufferSize];
            char lens[VXMRawEngine::kTextBufferSize];
            engine.getRawProperties(camera, lens);
            engine.getCameraModelString(camera);
            int iso = -1;
            bool flashNotFired = false;
            int orientation = 1;
            engine.getExif(&iso, &flashNotFired, &orientation);

            VXMRAWParams params;
            VXMRawEngine::setToDefault(&params);
            params.bLensCorrection = false;
            VXMImageTransfer transfer;
            std::memset(&transfer, 0, sizeof(transfer));
            engine.deliverImage(0, 160, &transfer, &params, nullptr);
            if (static_cast<long long>(engine.imageW()) * engine.imageH() <= kDevelopedPixels
                && engine.needsRawConversion(&params))
                engine.deliverImage(2, 0, &transfer, &params, nullptr);
            std::free(transfer.data);
        }
    }
    fuzz::expectNothingWritten();
    return 0;
}
