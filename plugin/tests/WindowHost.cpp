// A host of the plug-in library written from its entry contract alone: it
// links no Qt and none of the library's code, only the records and -ldl.
// Each round loads the library, makes the engine host object through the
// library's own VxmPlatformCreate, loads a photograph, computes the scene
// preset without a window, then shows the window twice (a person presses
// Cancel, then Apply), corrects the picture with the stack the window
// handed back, releases the object and unloads the library.
//
// Usage: plugin_window_host LIBRARY PHOTO ROUNDS
// Prints "waiting for cancel N" and "waiting for apply N" before each window
// and "returned R" after it, so that whoever plays the person knows which
// button to press. Exit status 0 when every check held.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "IVXMAIEngine.h"
#include "IVXMPlatform.h"
#include "VXMRecords.h"

namespace {

using DoUIFn = int (*)(const char*, void*, void*, int, IVXMPlatform*, VXMParamsStack*, void*, void*, IVXMAIEngine*,
    IVXMAIEngine*, IVXMAIEngine*, IVXMAIEngine*, char*);
using CalcFn = int (*)(const char*, void*, void*, IVXMPlatform*, VXMParamsStack*, IVXMAIEngine*, IVXMAIEngine*,
    IVXMAIEngine*, const char*);

const char kProduct[] = "Lumvane Photo";
const char kSceneGroup[] = "Lumvane Photo - Pro";

int g_failures = 0;

void check(bool condition, const char* what, int round)
{
    if (!condition) {
        std::printf("FAILED in round %d: %s\n", round, what);
        std::fflush(stdout);
        ++g_failures;
    }
}

void say(const char* what, int value)
{
    std::printf("%s %d\n", what, value);
    std::fflush(stdout);
}

// The host's records: one layer, zeroed.
struct Records {
    VXMParams params[1];
    VXMMask masks[1];
    VXMCropSettings crop;
    VXMParamsStack stack;
    char buffer[255];

    Records()
    {
        std::memset(static_cast<void*>(this), 0, sizeof(*this));
        stack.count = 1;
        stack.params = params;
        stack.masks = masks;
        stack.crop = &crop;
    }
    std::vector<char> bytes() const
    {
        std::vector<char> all(sizeof(params) + sizeof(masks) + sizeof(crop));
        std::memcpy(all.data(), params, sizeof(params));
        std::memcpy(all.data() + sizeof(params), masks, sizeof(masks));
        std::memcpy(all.data() + sizeof(params) + sizeof(masks), &crop, sizeof(crop));
        return all;
    }
};

// The share of samples of two 8-bit preview images that differ by more than
// two levels; 0 for images that cannot be compared.
double changedShare(const VXMImageTransfer& a, const VXMImageTransfer& b)
{
    if (!a.data || !b.data || a.depth != 0 || b.depth != 0 || a.width != b.width || a.height != b.height
        || a.bytesPerPixel != b.bytesPerPixel || a.bytesPerPixel < 3)
        return 0;
    long differing = 0;
    long all = 0;
    for (int y = 0; y < a.height; ++y) {
        const uint8_t* p = a.data + static_cast<long>(y) * a.stride;
        const uint8_t* q = b.data + static_cast<long>(y) * b.stride;
        for (int x = 0; x < a.width * a.bytesPerPixel; ++x, ++all)
            differing += std::abs(int(p[x]) - int(q[x])) > 2;
    }
    return all ? double(differing) / double(all) : 0;
}

std::string folderOf(const std::string& file)
{
    const size_t slash = file.rfind('/');
    return slash == std::string::npos ? std::string(".") : file.substr(0, slash);
}

void runRound(const char* libraryFile, const char* photo, int round)
{
    void* library = dlopen(libraryFile, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::printf("FAILED in round %d: cannot load: %s\n", round, dlerror());
        ++g_failures;
        return;
    }
    auto create = reinterpret_cast<PFN_VxmPlatformCreate>(dlsym(library, "VxmPlatformCreate"));
    auto doUI = reinterpret_cast<DoUIFn>(dlsym(library, "DoUI"));
    auto calc = reinterpret_cast<CalcFn>(dlsym(library, "CalcAutoSDParameters"));
    check(create && doUI && calc, "the library exports VxmPlatformCreate, DoUI and CalcAutoSDParameters", round);
    const char* work = std::getenv("TMPDIR");
    const std::string bin = folderOf(libraryFile);
    // The scene engine, as a host makes it: the AI library beside the
    // plug-in library and the scene model of its resources folder.
    void* ai = dlopen((bin + "/libVXMAIEngine.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    auto createAI = ai ? reinterpret_cast<PFN_createVXMAIEngine>(dlsym(ai, "createVXMAIEngine")) : nullptr;
    IVXMAIEngine* scenes = createAI
        ? createAI((bin + "/../share/LumvaneLR/pro_and_universal_20211221.pnn").c_str())
        : nullptr;
    check(scenes != nullptr, "the scene engine loads", round);
    IVXMPlatform* engine = create ? create(kProduct, bin.c_str(), work ? work : "/tmp", work ? work : "/tmp", true,
                                        false, 0)
                                  : nullptr;
    check(engine != nullptr, "VxmPlatformCreate makes an engine host object", round);
    if (engine && doUI && calc) {
        check(engine->LoadImageFromPath(photo, nullptr, 1200, nullptr, nullptr, nullptr, nullptr) == 0,
            "the photograph loads", round);
        Records host;
        const std::vector<char> zeroed = host.bytes();
        check(calc(kProduct, nullptr, nullptr, engine, &host.stack, scenes, nullptr, nullptr, kSceneGroup) == 1,
            "CalcAutoSDParameters succeeds", round);
        check(host.bytes() != zeroed, "CalcAutoSDParameters writes the scene preset", round);

        const std::vector<char> computed = host.bytes();
        say("waiting for cancel", round);
        const int cancelled = doUI(kProduct, nullptr, nullptr, 0, engine, &host.stack, nullptr, nullptr, scenes,
            nullptr, nullptr, nullptr, host.buffer);
        say("returned", cancelled);
        check(cancelled == 0, "Cancel makes DoUI return 0", round);
        check(host.bytes() == computed, "Cancel leaves the stack as it was", round);

        Records applied;
        say("waiting for apply", round);
        const int result = doUI(kProduct, nullptr, nullptr, 0, engine, &applied.stack, nullptr, nullptr, scenes,
            nullptr, nullptr, nullptr, applied.buffer);
        say("returned", result);
        check(result == 1, "Apply makes DoUI return 1", round);
        check(applied.bytes() != zeroed, "Apply writes the stack", round);
        check(applied.params[0].pcOpacity != -1, "Apply writes a strength", round);

        VXMDetector detector {};
        check(engine->ApplyCorrection(&applied.stack, &detector, false) == 0, "the host corrects the picture", round);
        VXMImageTransfer original {};
        VXMImageTransfer corrected {};
        check(engine->GetImage(&original, true, false) == 0 && engine->GetImage(&corrected, false, false) == 0,
            "the host gets both images", round);
        const double share = changedShare(original, corrected);
        std::printf("changed share %.3f\n", share);
        check(share > 0.05, "the corrected picture differs from the original", round);
    }
    if (engine)
        engine->Release();
    if (scenes)
        scenes->release();
    if (ai)
        dlclose(ai);
    check(dlclose(library) == 0, "the library unloads", round);
    say("round done", round);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
        return 2;
    const int rounds = std::atoi(argv[3]);
    for (int round = 1; round <= rounds; ++round)
        runRound(argv[1], argv[2], round);
    std::printf("host done with %d failures\n", g_failures);
    std::fflush(stdout);
    return g_failures == 0 ? 0 : 1;
}
