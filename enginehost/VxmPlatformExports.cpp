// The engine host's exported entry points.
#include <cstring>

#include "IVXMPlatform.h"
#include "SFB.h"
#include "VXMPlatformImpl.h"
#include "VXMPlatformMac.h"
#include "VXMRawEngine.h"

extern "C" {

// The platform is allocated with new and handed out as a bare interface pointer, so nothing here
// keeps or frees it.
IVXMPlatform* VxmPlatformCreate(const char* productId, const char* binDir, const char* workDir,
    const char* lutDir, bool reserved, bool lowRes, int precalcMode)
{
    auto* platform = new VXMPlatformImpl();
    platform->init(productId, binDir, workDir, lutDir, reserved, lowRes, precalcMode);
    return platform;
}

IVXMPlatform* VxmPlatformCreateCopy(IVXMPlatform* source, int previewSize, bool lowRes, bool precalcLowRes)
{
    // A null source yields null before anything is allocated; the cast below is unchecked.
    if (!source)
        return nullptr;
    auto* platform = new VXMPlatformImpl();
    // VXMPlatformImpl is the only implementation of the interface.
    platform->initWithPlatform(static_cast<VXMPlatformImpl*>(source), previewSize, lowRes, precalcLowRes);
    return platform;
}

void* VxmPlatformRawInit(const char* libraryPath)
{
    return LibRawEngine::initLibRaw(libraryPath);
}

int VxmPlatformRawTerminate(void* handle)
{
    return LibRawEngine::terminateLibRaw(handle);
}

// Both strings are appended to, not replaced, and only once every step has succeeded: make gains
// the camera text and model the lens text. On false they are unchanged.
bool VxmPlatformRawIsSupported(const char* path, std::string* make, std::string* model, void* rawLibHandle)
{
    std::string rawPath;
    // The engine opens the path that rawEnginePath stores in rawPath, not the caller's path.
    if (!rawLibHandle || !VXMPlatformMac::rawEnginePath(path, &rawPath))
        return false;
    VXMRawEngine engine(VXMRAWENGINE_LIBRAW, rawLibHandle);
    if (!engine.initWithFile(rawPath.c_str()) || !make || !model)
        return false;
    char camera[VXMRawEngine::kTextBufferSize] = { 0 };
    char lens[VXMRawEngine::kTextBufferSize] = { 0 };
    if (!engine.getRawProperties(camera, lens))
        return false;
    // Ending each buffer at index 999 bounds the appends even if all 1000 bytes were filled.
    camera[sizeof(camera) - 1] = 0;
    lens[sizeof(lens) - 1] = 0;
    make->append(camera);
    model->append(lens);
    return true;
}

void VxmPlatformUpdateFaceRectAndAngle(VXM_FACE* face)
{
    SFB_updateFaceRectAndAngle(face);
}

int VxmPlatformGetFaceSearch(IVXMPlatform* platform, const char** why)
{
    // Cleared first, so the caller's pointer never keeps an earlier reason.
    if (why)
        *why = nullptr;
    // A null platform casts to null, and the search is then asked with null parameters.
    auto* own = dynamic_cast<VXMPlatformImpl*>(platform);
    VXMPlatformMac* state = own ? own->imageState() : nullptr;
    return int(SFB_GetFaceSearch(state ? state->getPrecalcParams() : nullptr, nullptr, why));
}

const char* VxmPlatformGetWriteFailure(IVXMPlatform* platform)
{
    auto* own = dynamic_cast<VXMPlatformImpl*>(platform);
    // Null means either no platform or no recorded failure text.
    return own && !own->writeFailure().empty() ? own->writeFailure().c_str() : nullptr;
}

void VxmPlatformSetReplaceCheck(IVXMPlatform* platform, VxmReplaceCheck check, void* user)
{
    // A null platform is ignored without notice to the caller.
    if (auto* own = dynamic_cast<VXMPlatformImpl*>(platform))
        own->setReplaceCheck(check, user);
}

} // extern "C"
