// One 3D table reader, chosen by LUT_EXTENSION at build time, on a table
// file; a table that reads is applied to a few pixels.
#include "FuzzSupport.h"
#include "Lut3D.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::init(fuzz::App::None);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzz::writeInput(data, size, std::string("table.") + LUT_EXTENSION);
    LutContext* context = createLutContext(nullptr);
    if (!context || !setLutContextPath(context, path.c_str()))
        std::abort();
    const int result = lut3d_init(context, LUT_EXTENSION);
    if (result != kLutOk && result != kLutUnsupported && result != kLutInvalidData)
        std::abort();
    if (result == kLutOk) {
        if (context->size < 2 || context->size > kLutMaxSize)
            std::abort();
        uint8_t pixels[4 * 3] = { 0, 0, 0, 255, 255, 255, 10, 128, 250, 1, 2, 3 };
        apply_lut_vxm(context, pixels, 12, 4, 1, false, false, false, LUT_INTERP_TETRAHEDRAL, 100);
    }
    deleteLutContext(context);
    fuzz::expectNothingWritten();
    return 0;
}
