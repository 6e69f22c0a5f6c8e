/*
 * Connects callers to two libraries loaded at run time and to a VXMPlatformMac object that does
 * most of the image work. init or initWithPlatform must come first: each loads the libraries,
 * creates the engine and then m_mac. Later calls mostly test for what is absent and forward to
 * m_mac or to a looked-up entry. m_processingMutex keeps loading, the switch to low resolution and
 * Release() apart, while the source path and the thumbnail list have mutexes of their own.
 */
#include "VXMPlatformImpl.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include <dlfcn.h>

#include <QtGlobal>

#include <libyuv/cpu_id.h>

#include "BitmapUtils.h"
#include "ParametersPCStack.h"
#include "PrecalcParams.h"
#include "VXMPlatformMac.h"
#include "VXMRawEngine.h"

namespace {

const char kPupiloFile[] = "libPupilo.so";
const char kCoreFile[] = "libVexmoorPro_x64.so";
const char kCoreAvxFile[] = "libVexmoorPro_x64_AVX.so";

// A relative folder is resolved against the current directory: with /opt/app current, "bin" gives
// /opt/app/bin/libPupilo.so. On an error the result is empty, which the caller takes as "do not
// load".
std::string libraryPath(const std::string& folder, const char* file)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(folder) / file, error);
    return error ? std::string() : absolute.string();
}

// dlsym gives null for a name the library lacks, so a null entry means the function is not
// offered. F is taken from the field's declared type; nothing checks it against the library's real
// signature.
template <typename F> void lookUp(void* library, const char* name, F* entry)
{
    *entry = reinterpret_cast<F>(dlsym(library, name));
}

// A conversion of the caller's stack with its own layer count (1 to 4).
std::unique_ptr<ParametersPCStack> convertStack(const VXMParamsStack* stack)
{
    // A null result stands for "no usable layers": no record, a count below 1, or a missing array.
    // A count of 6 makes an object for 4 layers.
    if (!stack || stack->count < 1 || !stack->params || !stack->masks)
        return nullptr;
    auto converted = std::make_unique<ParametersPCStack>(std::min(int(stack->count), 4));
    converted->FromVXMParamsStack(stack, nullptr);
    return converted;
}

} // namespace

VXMPlatformImpl::VXMPlatformImpl() = default;

VXMPlatformImpl::~VXMPlatformImpl()
{
    // m_mac goes first, while the engine and libraries still exist, and the engine goes before the
    // libraries because VXM_DestroyEngine is code inside m_core. After Release() the engine and
    // both handles are already null, so those steps then do nothing.
    if (m_mac) {
        m_mac->setDestroyed();
        m_mac->Destroy(true);
    }
    delete m_mac;
    m_mac = nullptr;
    if (m_engine && VXM_DestroyEngine)
        VXM_DestroyEngine(m_engine);
    m_engine = nullptr;
    closeLibraries();
    removeAllThumbnails();
}

void VXMPlatformImpl::init(const char* productId, const char* binDir, const char* workDir, const char* lutDir,
    bool reserved, bool lowRes, int precalcMode)
{
    // A std::string must not be built from a null pointer, so null arguments become empty strings.
    m_productId = productId ? productId : "";
    m_binDir = binDir ? binDir : "";
    m_workDir = workDir ? workDir : "";
    m_lutDir = lutDir ? lutDir : "";
    m_lowRes = lowRes;
    // precalcMode counts here only together with lowRes: lowRes false with mode 1 still gives
    // false.
    m_lowResPrecalc = lowRes && precalcMode > 0;
    m_filterRecord = nullptr;
    m_usePSMM = true;
    // Loading comes before m_mac is created, so the entry points are already set when m_mac
    // receives this object. A failed load does not stop init: m_mac is made all the same, but
    // LoadImageFromPath then returns -1.
    m_disabled = !LoadDynamicLibs();
    m_mac = new VXMPlatformMac(m_productId, m_binDir, m_workDir, m_lutDir, this, reserved, lowRes, precalcMode);
}

// Makes this object a second platform showing the image of source, with its own engine and its own
// library handles. source must not be null; when it has no m_mac, only the settings are taken
// over.
void VXMPlatformImpl::initWithPlatform(VXMPlatformImpl* source, int previewSize, bool lowRes, bool precalcLowRes)
{
    m_binDir = source->m_binDir;
    m_workDir = source->m_workDir;
    m_lutDir = source->m_lutDir;
    m_productId = source->m_productId;
    m_filterRecord = source->m_filterRecord;
    m_usePSMM = source->m_usePSMM;
    // Read through the accessor because another thread may be setting the path of source under its
    // mutex.
    m_sourcePath = source->sourceFilePath();
    // Low resolution is inherited: a low-resolution source makes this one low resolution even when
    // lowRes is false.
    m_lowRes = lowRes || source->m_lowRes;
    m_lowResPrecalc = m_lowRes && precalcLowRes;
    m_disabled = !LoadDynamicLibs();
    m_mac = new VXMPlatformMac(
        m_productId, m_binDir, m_workDir, m_lutDir, this, true, m_lowRes, m_lowResPrecalc ? 1 : 0);
    if (!source->m_mac)
        return;
    const Bitmap preview = source->m_mac->getOriginalRep(false);
    // At low resolution this asks for the same representation as the line above, so preview and
    // full are then alike. The image is handed on only when both exist.
    const Bitmap full = source->m_mac->getOriginalRep(!m_lowRes);
    if (!preview.isNull() && !full.isNull())
        m_mac->LoadImageFromImageData(preview, full, m_filterRecord, previewSize);
}

// Entries are cleared first, so after a failed load they are null and the callers' tests work. The
// result is true only when both libraries opened; single missing functions do not make it false.
bool VXMPlatformImpl::LoadDynamicLibs()
{
    m_pupilo = nullptr;
    m_ReDetectAutoEx = nullptr;
    m_ReDetectAutoExInto = nullptr;
    m_ReCorrectAuto = nullptr;
    m_ReCorrectRegions = nullptr;
    m_ReListEmpty = nullptr;
    VXM_FAEFaceCount = nullptr;
    VXM_EnumFAEFaceRect = nullptr;
    VXM_AbnormalTintDetected = nullptr;
    VXM_IsNoiseDetected = nullptr;
    VXM_SetParam = nullptr;
    VXM_Apply = nullptr;
    VXM_Calc = nullptr;
    VXM_CreateEngine = nullptr;
    VXM_DestroyEngine = nullptr;
    VXM_ReleaseProfile = nullptr;
    VXM_SetSingleThreadedEngine = nullptr;
    VXM_BGSyncCalc = nullptr;
    VXM_BGSyncApply = nullptr;
    VXM_GetCartoonDetectionDescriptors = nullptr;
    VXM_CreateBGProfile = nullptr;
    VXM_ReleaseBGProfile = nullptr;
    VXM_RGBFromBGProfile = nullptr;
    VXM_FillBGMask = nullptr;
    VXM_LoadAIEngine = nullptr;
    VXM_Resize = nullptr;
    VXM_CalcAutoSharpness = nullptr;
    VXM_Sharpen = nullptr;
    VXM_CropToFill = nullptr;
    VXM_GetAutoSkintoneParameters = nullptr;
    m_engine = nullptr;

    // Libraries are opened by absolute path only, never through the
    // loader's search path.
    if (m_binDir.empty()) {
        qWarning("LoadDynamicLibs: no bin folder");
        return false;
    }
    const std::string pupilo = libraryPath(m_binDir, kPupiloFile);
    // RTLD_LOCAL keeps the library's symbols out of the lookups of libraries loaded later; its
    // functions are reached through dlsym alone.
    m_pupilo = pupilo.empty() ? nullptr : dlopen(pupilo.c_str(), RTLD_LOCAL | RTLD_LAZY);
    if (m_pupilo) {
        lookUp(m_pupilo, "ReDetectAutoEx", &m_ReDetectAutoEx);
        lookUp(m_pupilo, "ReDetectAutoExInto", &m_ReDetectAutoExInto);
        lookUp(m_pupilo, "ReCorrectAuto", &m_ReCorrectAuto);
        lookUp(m_pupilo, "ReCorrectRegions", &m_ReCorrectRegions);
        lookUp(m_pupilo, "ReListEmpty", &m_ReListEmpty);
    } else {
        // The core is still loaded and an engine created without this library, yet the final
        // result is false.
        qWarning("LoadDynamicLibs: %s", dlerror());
    }

    // The result holds whichever of the two flags are set, so non-zero may mean just one of them;
    // coreFileForCpu sorts that out.
    const int cpu = libyuv::TestCpuFlag(libyuv::kCpuHasAVX2 | libyuv::kCpuHasFMA3);
    const std::string core = libraryPath(m_binDir, coreFileForCpu(cpu));
    m_core = core.empty() ? nullptr : dlopen(core.c_str(), RTLD_LOCAL | RTLD_LAZY);
    if (!m_core) {
        qWarning("LoadDynamicLibs: %s", dlerror());
        return false;
    }
    lookUp(m_core, "VXM_SetParam", &VXM_SetParam);
    lookUp(m_core, "VXM_Apply", &VXM_Apply);
    lookUp(m_core, "VXM_Calc", &VXM_Calc);
    lookUp(m_core, "VXM_CreateEngine", &VXM_CreateEngine);
    lookUp(m_core, "VXM_DestroyEngine", &VXM_DestroyEngine);
    lookUp(m_core, "VXM_ReleaseProfile", &VXM_ReleaseProfile);
    lookUp(m_core, "VXM_AbnormalTintDetected", &VXM_AbnormalTintDetected);
    lookUp(m_core, "VXM_IsNoiseDetected", &VXM_IsNoiseDetected);
    lookUp(m_core, "VXM_FAEFaceCount", &VXM_FAEFaceCount);
    lookUp(m_core, "VXM_EnumFAEFaceRect", &VXM_EnumFAEFaceRect);
    lookUp(m_core, "VXM_SetSingleThreadedEngine", &VXM_SetSingleThreadedEngine);
    lookUp(m_core, "VXM_BGSyncCalc", &VXM_BGSyncCalc);
    lookUp(m_core, "VXM_BGSyncApply", &VXM_BGSyncApply);
    lookUp(m_core, "VXM_FillBGMask", &VXM_FillBGMask);
    lookUp(m_core, "VXM_GetCartoonDetectionDescriptors", &VXM_GetCartoonDetectionDescriptors);
    lookUp(m_core, "VXM_CreateBGProfile", &VXM_CreateBGProfile);
    lookUp(m_core, "VXM_ReleaseBGProfile", &VXM_ReleaseBGProfile);
    lookUp(m_core, "VXM_RGBFromBGProfile", &VXM_RGBFromBGProfile);
    lookUp(m_core, "VXM_Resize", &VXM_Resize);
    lookUp(m_core, "VXM_CalcAutoSharpness", &VXM_CalcAutoSharpness);
    lookUp(m_core, "VXM_Sharpen", &VXM_Sharpen);
    lookUp(m_core, "VXM_CropToFill", &VXM_CropToFill);
    lookUp(m_core, "VXM_LoadAIEngine", &VXM_LoadAIEngine);
    lookUp(m_core, "VXM_GetAutoSkintoneParameters", &VXM_GetAutoSkintoneParameters);
    // m_engine stays null when the core has no VXM_CreateEngine, and that does not change the
    // result below.
    if (VXM_CreateEngine)
        m_engine = VXM_CreateEngine();
    return m_pupilo && m_core;
}

const char* VXMPlatformImpl::coreFileForCpu(int cpuFlags)
{
    // Both features must be present: a processor with AVX2 but no FMA3 gets the plain core, since
    // an unsupported instruction would end the process.
    const int needed = libyuv::kCpuHasAVX2 | libyuv::kCpuHasFMA3;
    return (cpuFlags & needed) == needed ? kCoreAvxFile : kCoreFile;
}

// Nulling the handles makes a second call harmless, which matters because Release() and the
// destructor both come here. The engine must be destroyed before this, as its code goes away with
// m_core.
void VXMPlatformImpl::closeLibraries()
{
    if (m_pupilo)
        dlclose(m_pupilo);
    if (m_core)
        dlclose(m_core);
    m_pupilo = nullptr;
    m_core = nullptr;
}

// Returns a copy made under the lock; a reference would be read after the lock was gone.
std::string VXMPlatformImpl::sourceFilePath() const
{
    std::lock_guard<std::mutex> lock(m_sourcePathMutex);
    return m_sourcePath;
}

int VXMPlatformImpl::LoadImageFromPath(const char* path, VXMParamsStack* detectionStack, int previewSize,
    float* originalScaling, void* rawLibHandle, VXMRAWParams* rawParams, IVXMAIEngine* aiEngineDynamic)
{
    // Held for the whole load, so toLowRes() and the teardown in Release() wait until it has
    // ended.
    std::lock_guard<std::mutex> lock(m_processingMutex);
    if (m_disabled || !m_mac)
        return -1;
    // A null path keeps the previous m_sourcePath. The inner lock covers just the assignment, so
    // sourceFilePath() need not wait for the load.
    if (path) {
        std::lock_guard<std::mutex> pathLock(m_sourcePathMutex);
        m_sourcePath = path;
    }
    std::unique_ptr<ParametersPCStack> detection;
    // Unlike convertStack, this makes an object for 4 layers whatever the count is. Without usable
    // layers, m_mac gets null.
    if (detectionStack && detectionStack->count > 0 && detectionStack->params && detectionStack->masks) {
        detection = std::make_unique<ParametersPCStack>(4);
        detection->FromVXMParamsStack(detectionStack, nullptr);
    }
    const bool ok = m_mac->LoadImageFromPath(
        path, detection.get(), previewSize, originalScaling, rawLibHandle, rawParams, aiEngineDynamic);
    return ok ? 0 : -1;
}

int VXMPlatformImpl::GetImage(VXMImageTransfer* out, bool original, bool fullSize)
{
    if (!out)
        return -1;
    // Without m_mac the call still succeeds, with a zeroed record; callers have to look at the
    // width, as CopyImageResizedForAI does.
    if (!m_mac) {
        std::memset(out, 0, sizeof(*out));
        return 0;
    }
    m_mac->GetImage(out, original, fullSize && !m_lowRes);
    // Alpha is inferred from the row length, at one byte a channel for depth 0 and two for depth
    // 1. For a width of 100, a stride of 400 at depth 0 means alpha and 300 does not; depth 1
    // needs 800.
    out->hasAlpha = (out->depth == 0 && out->stride >= 4 * out->width)
        || (out->depth == 1 && out->stride >= 8 * out->width);
    out->isBGR = false;
    return 0;
}

int VXMPlatformImpl::ApplyCorrection(VXMParamsStack* stack, VXMDetector* detector, bool needFullSize)
{
    if (!m_mac || !detector)
        return -1;
    std::unique_ptr<ParametersPCStack> converted = convertStack(stack);
    // Shifts the result down by one: 1 from m_mac becomes 0 for success, and 0 becomes -1.
    return int(m_mac->applyCorrection(converted.get(), detector, needFullSize)) - 1;
}

int VXMPlatformImpl::ApplyCorrectionFullAsync(
    VXMParamsStack* stack, ProgressCallback callback, void* userData, VXMDetector* detector)
{
    // The return value is 0 here as well, so it does not tell whether work was started; without
    // m_mac the callback is not passed on.
    if (!m_mac)
        return 0;
    std::unique_ptr<ParametersPCStack> converted = convertStack(stack);
    // The asynchronous call has no detector argument, so the detector travels inside the stack;
    // without usable layers it is not passed on at all.
    if (converted)
        converted->setForDetector(detector);
    m_mac->applyCorrectionFullAsync(converted.get(), callback, userData);
    return 0;
}

// Meant to be called twice: with out->data null it fills in size and format only, then the caller
// provides stride * height bytes and calls again to get the pixels.
int VXMPlatformImpl::CopyImageResizedForAI(VXMImageTransfer* out, bool original, int size, bool keepAspect)
{
    if (!out || size <= 0)
        return -1;
    VXMImageTransfer preview;
    if (GetImage(&preview, original, false) != 0 || !VXM_Resize || preview.width <= 0 || preview.height <= 0)
        return -1;
    int width = size;
    int height = size;
    if (keepAspect) {
        // size becomes the shorter side. For size 300, a 2000 x 1000 preview has ratio 2 and gives
        // 600 x 300; 1000 x 2000 has ratio 0.5 and gives 300 x 600. Without keepAspect the result
        // is a square and the picture is stretched.
        const double ratio = double(preview.width) / double(preview.height);
        if (ratio > 1)
            width = int(ratio * size);
        else
            height = int(size / ratio);
    }
    out->depth = 0;
    out->width = width;
    out->height = height;
    out->bytesPerPixel = preview.hasAlpha ? 4 : 3;
    // Rows are packed without padding: 600 pixels with alpha take 2400 bytes.
    out->stride = out->bytesPerPixel * width;
    out->hasAlpha = preview.hasAlpha;
    out->isBGR = preview.isBGR;
    if (!out->data)
        return 0;
    const int format = preview.hasAlpha ? VXM_FMT_RGBA8 : VXM_FMT_RGB8;
    VXMIMAGE source { preview.width, preview.height, preview.stride, format, preview.data };
    VXMIMAGE destination { width, height, out->stride, format, out->data };
    return VXM_Resize(&source, &destination) == 0 ? 0 : -1;
}

std::vector<std::string> VXMPlatformImpl::GetListOfLuts()
{
    return m_mac ? m_mac->GetListOfLuts() : std::vector<std::string>();
}

int VXMPlatformImpl::GetImageProperties(
    bool* isRaw, std::string* cameraMake, std::string* cameraModel, int* fullWidth, int* fullHeight)
{
    // Set first, so it is false on every path that does not read raw properties.
    if (isRaw)
        *isRaw = false;
    if (!m_mac)
        return -1;
    VXMRawEngine* engine = m_mac->getRawEngine();
    // Both strings are needed: with either one null the raw engine is not asked, and *isRaw stays
    // false even for a raw file.
    if (engine && cameraMake && cameraModel) {
        char make[VXMRawEngine::kTextBufferSize] = { 0 };
        char model[VXMRawEngine::kTextBufferSize] = { 0 };
        if (engine->getRawProperties(make, model)) {
            // Forces an end to the text, so append() cannot run past the buffer. The names are
            // appended to what the strings already hold, so callers should pass empty ones.
            make[sizeof(make) - 1] = 0;
            model[sizeof(model) - 1] = 0;
            cameraMake->append(make);
            cameraModel->append(model);
            if (isRaw)
                *isRaw = true;
        }
    }
    int width = 0;
    int height = 0;
    m_mac->getFullWidth(&width, &height);
    if (fullWidth)
        *fullWidth = width;
    if (fullHeight)
        *fullHeight = height;
    // Only the width decides the result; both sizes have been written by now, even when -1 is
    // returned.
    return width <= 0 ? -1 : 0;
}

// Tries up to three routes: CreateThumbnailOS at once for JPEG names, the raw engine for paths
// that rawEnginePath accepts, then CreateThumbnailOS for whatever is left, including a JPEG or raw
// file that failed before. Each success registers out, which the caller later gives to
// ReleaseThumbnail.
int VXMPlatformImpl::CreateThumbnail(
    const char* path, int size, VXMImageTransfer* out, int* exifOrientation, void* rawLibHandle)
{
    if (!path || !out || !m_mac)
        return -1;
    std::string ext = path;
    const size_t dot = ext.find_last_of('.');
    // "IMG.JPG" gives "jpg" once lowered. A dot in a folder name, as in "a.b/photo", gives
    // "b/photo", which matches neither JPEG name.
    ext = dot == std::string::npos ? std::string() : ext.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if ((ext == "jpg" || ext == "jpeg") && m_mac->CreateThumbnailOS(path, size, out)) {
        addRemoveThumbnail(out, true);
        return 0;
    }

    std::string rawPath;
    if (VXMPlatformMac::rawEnginePath(path, &rawPath)) {
        std::unique_ptr<VXMRawEngine> engine(createRawEngine(VXMRAWENGINE_LIBRAW, rawLibHandle));
        if (engine && engine->initWithFile(rawPath.c_str())) {
            int iso = -1;
            bool flashNotFired = false;
            // These values stand when getExif leaves them alone; 1 is the upright Exif
            // orientation. Only this raw route writes *exifOrientation, so callers should set it
            // beforehand.
            int orientation = 1;
            engine->getExif(&iso, &flashNotFired, &orientation);
            if (exifOrientation)
                *exifOrientation = orientation;
            VXMRAWParams params;
            VXMRawEngine::setToDefault(&params);
            params.bLensCorrection = false;
            // The first argument switches above 500: a size of 500 passes 0 and 501 passes 1.
            if (engine->deliverImage(size > 500 ? 1 : 0, size, out, &params, this)) {
                engine.reset();
                addRemoveThumbnail(out, true);
                return 0;
            }
        }
    }

    if (m_mac->CreateThumbnailOS(path, size, out)) {
        addRemoveThumbnail(out, true);
        return 0;
    }
    return -1;
}

int VXMPlatformImpl::ReleaseThumbnail(VXMImageTransfer* image)
{
    addRemoveThumbnail(image, false);
    return 0;
}

// The list keeps the record's address, not a copy, so the record must stay alive and in place
// until it is released or the platform is torn down. Its data must come from malloc, because it is
// given to free() here.
void VXMPlatformImpl::addRemoveThumbnail(VXMImageTransfer* image, bool add)
{
    if (!image)
        return;
    std::lock_guard<std::mutex> lock(m_thumbnailMutex);
    if (add) {
        m_thumbnails.push_back(image);
        return;
    }
    // Takes out every entry for this record, so one registered twice is freed once. A record not
    // in the list is left untouched, which makes a second release harmless.
    const auto end = std::remove(m_thumbnails.begin(), m_thumbnails.end(), image);
    if (end == m_thumbnails.end())
        return;
    m_thumbnails.erase(end, m_thumbnails.end());
    std::free(image->data);
    // A record handed back for reuse must not point at the freed buffer.
    image->data = nullptr;
    image->data2 = nullptr;
    image->data3 = nullptr;
}

void VXMPlatformImpl::removeAllThumbnails()
{
    std::lock_guard<std::mutex> lock(m_thumbnailMutex);
    for (VXMImageTransfer* image : m_thumbnails) {
        std::free(image->data);
        // Nulling matters for a record listed twice: the second free() then gets null and does
        // nothing.
        image->data = nullptr;
        image->data2 = nullptr;
        image->data3 = nullptr;
    }
    m_thumbnails.clear();
}

int VXMPlatformImpl::GetImageFingerprint(std::string* out)
{
    if (!out)
        return -1;
    // Appends to the string rather than replacing it; without m_mac the fingerprint is 32 zero
    // characters.
    out->append(m_mac ? m_mac->imageFingerprint() : std::string(32, '0'));
    return 0;
}

// Goes one way: nothing here turns low resolution off again. m_lowRes follows only when m_mac made
// the change, and 0 is returned whether or not anything changed.
int VXMPlatformImpl::toLowRes()
{
    std::lock_guard<std::mutex> lock(m_processingMutex);
    if (!m_disabled && !m_lowRes && m_mac && m_mac->toLowRes())
        m_lowRes = true;
    return 0;
}

void VXMPlatformImpl::setSingleThreaded(bool singleThreaded)
{
    if (VXM_SetSingleThreadedEngine)
        VXM_SetSingleThreadedEngine(m_engine, singleThreaded);
}

void VXMPlatformImpl::setProcessingDelegate(IVXMProcessingDelegate* delegate)
{
    if (m_mac)
        m_mac->setProcessingDelegate(delegate);
}

IVXMProcessingDelegate* VXMPlatformImpl::processingDelegate()
{
    return m_mac ? m_mac->processingDelegate() : nullptr;
}

const char* VXMPlatformImpl::GetAutoSkintoneParameters(int skintoneType, int* lutStrength, int* exposureStrength)
{
    // Zeroed before the test, so the outputs are defined even when the core lacks the function and
    // null is returned.
    if (lutStrength)
        *lutStrength = 0;
    if (exposureStrength)
        *exposureStrength = 0;
    if (!VXM_GetAutoSkintoneParameters)
        return nullptr;
    return VXM_GetAutoSkintoneParameters(skintoneType, lutStrength, exposureStrength);
}

// Ends the platform, and normally the object too, which must therefore have been made with new and
// not be used afterwards.
void VXMPlatformImpl::Release()
{
    // Done before taking the mutex: a running load holds it, so m_mac would otherwise hear of the
    // teardown only after that load.
    if (m_mac)
        m_mac->setDestroyed();
    {
        std::lock_guard<std::mutex> lock(m_processingMutex);
        // Set under the mutex that LoadImageFromPath holds when testing it, so on an object that
        // lives on, a later load returns -1.
        m_disabled = true;
        if (m_mac)
            m_mac->Destroy(true);
        if (m_engine && VXM_DestroyEngine)
            VXM_DestroyEngine(m_engine);
        m_engine = nullptr;
        closeLibraries();
        removeAllThumbnails();
    }
    // The lock's scope has ended by now, because deleting the object destroys the mutex. When
    // isPhotoshopPlugin() is true the object stays, with its engine gone and its libraries closed.
    const bool photoshopHost = m_mac && m_mac->isPhotoshopPlugin();
    if (!photoshopHost)
        delete this;
}

Bitmap VXMPlatformImpl::getOriginalRep(bool fullSize)
{
    return m_mac ? m_mac->getOriginalRep(fullSize) : Bitmap();
}

// The caller owns the engine returned; CreateThumbnail keeps it in a unique_ptr.
VXMRawEngine* VXMPlatformImpl::createRawEngine(int type, void* libraryHandle)
{
    return m_mac ? m_mac->createRawEngine(type, libraryHandle) : nullptr;
}

uint8_t* VXMPlatformImpl::getBGMask(VXMParamsStack* stack, bool fullRes)
{
    return m_mac ? m_mac->getBGMaskforParams(stack, fullRes) : nullptr;
}

// The cast is unchecked: stack must point to a ParametersPCStack, not to the caller's
// VXMParamsStack.
void VXMPlatformImpl::fillLutContextsInParams(void* stack)
{
    if (m_mac)
        m_mac->fillLutContextsInParams(static_cast<ParametersPCStack*>(stack));
}

unsigned VXMPlatformImpl::fnReDetectAutoEx(const _RE_IMAGE* image, _RE_EXTRA_INFO* extra, const _RE_ROI* roi,
    RE_PROGRESS progress, void* context, unsigned value, tagRE_LIST* list)
{
    // closeLibraries() nulls the handle but not the entry pointer, so both are tested. As in the
    // correction and list calls below, kRedEyeMissing means the library was not called.
    if (!m_pupilo || !m_ReDetectAutoEx)
        return kRedEyeMissing;
    return m_ReDetectAutoEx(image, extra, roi, progress, context, value, list);
}

// The return value says only whether the library was called; its own code goes to *result, which
// must not be null and is left untouched on false. No region, progress function or context is
// passed.
bool VXMPlatformImpl::fnReDetectAutoExInto(const _RE_IMAGE* image, _RE_EXTRA_INFO* extra, tagRE_LIST** lists,
    const int32_t* referenceSizes, int count, unsigned* result)
{
    if (!m_pupilo || !m_ReDetectAutoExInto)
        return false;
    *result = m_ReDetectAutoExInto(image, extra, nullptr, nullptr, nullptr, 0, lists, referenceSizes, count);
    return true;
}

unsigned VXMPlatformImpl::fnReCorrectAuto(
    _RE_IMAGE* image, const _RE_ROI* roi, RE_PROGRESS progress, void* context, unsigned flags, unsigned value)
{
    if (!m_pupilo || !m_ReCorrectAuto)
        return kRedEyeMissing;
    return m_ReCorrectAuto(image, roi, progress, context, flags, value);
}

unsigned VXMPlatformImpl::fnReCorrectRegions(
    _RE_IMAGE* image, tagRE_LIST* list, RE_PROGRESS progress, void* context, unsigned value)
{
    if (!m_pupilo || !m_ReCorrectRegions)
        return kRedEyeMissing;
    return m_ReCorrectRegions(image, list, progress, context, value);
}

unsigned VXMPlatformImpl::fnReListEmpty(tagRE_LIST* list)
{
    if (!m_pupilo || !m_ReListEmpty)
        return kRedEyeMissing;
    return m_ReListEmpty(list);
}
