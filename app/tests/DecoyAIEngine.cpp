// A library named like the AI engine library, put on LD_LIBRARY_PATH: the
// loader must never open it.
class IVXMAIEngine;

extern "C" __attribute__((visibility("default"))) IVXMAIEngine* createVXMAIEngine(const char*)
{
    return nullptr;
}
