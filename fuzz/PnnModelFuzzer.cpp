// The AI engine library's model reader on a .pnn file; an engine that is
// made gives its model information and runs on a small image.
#include "FuzzSupport.h"
#include "IVXMAIEngine.h"

#include <cstdlib>
#include <vector>

extern "C" IVXMAIEngine* createVXMAIEngine(const char* modelPath);

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::init(fuzz::App::None);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzz::writeInput(data, size, "model.pnn");
    if (IVXMAIEngine* engine = createVXMAIEngine(path.c_str())) {
        engine->modelInfo(0);
        const int width = 16, height = 12;
        uint8_t pixels[width * height * 3];
        for (int i = 0; i < width * height * 3; ++i)
            pixels[i] = static_cast<uint8_t>(i * 37);
        // The output sizes the interface gives for the dynamic tone models.
        std::vector<int32_t> global(54), local(13824), fusion(256);
        const VXMAIDetection found = engine->run(pixels, width, height, width * 3, 0, 0, 0, global.data(),
            local.data(), fusion.data());
        engine->accepts(&found);
        engine->release();
    }
    fuzz::expectNothingWritten();
    return 0;
}
