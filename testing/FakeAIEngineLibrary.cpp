// A stand-in for the AI engine library, for tests of code that opens it:
// createVXMAIEngine makes a FakeAIEngine for a model file that exists and
// answers null otherwise; release() deletes the engine and counts it in
// the counter a test hands over, which outlives the library.

#include <sys/stat.h>

#include "FakeAIEngine.h"

namespace {

int* g_releaseCounter = nullptr;

class LibraryEngine final : public FakeAIEngine {
public:
    void release() override
    {
        if (g_releaseCounter)
            ++*g_releaseCounter;
        delete this;
    }
};

} // namespace

extern "C" {

__attribute__((visibility("default"))) IVXMAIEngine* createVXMAIEngine(const char* modelPath)
{
    struct stat info {};
    if (!modelPath || ::stat(modelPath, &info) != 0 || !S_ISREG(info.st_mode))
        return nullptr;
    return new LibraryEngine;
}

// Every later release() adds one to *counter (null: counts nowhere).
__attribute__((visibility("default"))) void fakeAIEngineCountReleasesIn(int* counter)
{
    g_releaseCounter = counter;
}

} // extern "C"
