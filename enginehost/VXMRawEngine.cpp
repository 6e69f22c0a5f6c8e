/*
 * Develops RAW files, or fetches their embedded thumbnails, through a LibRaw library opened at run
 * time. LibRawEngine opens the library and registers its handle; a VXMRawEngine built afterwards
 * accepts only a registered handle and calls LibRaw through a table of looked-up functions.
 * initWithFile opens a file, and deliverImage then copies pixels into the caller's buffer and
 * corrects them there. The developed image is kept, uncorrected, and serves later requests whose
 * settings match those of the last delivery.
 */
#include "VXMRawEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>

#include <dlfcn.h>

#include <libraw/libraw.h>

#include "LibRawPreview.h"
#include "ParametersPCStack.h"
#include "Pipeline.h"
#include "PrecalcParams.h"
#include "SourceFile.h"
#include "VXMPlatformImpl.h"

// Owns its three strings, which copyText allocates with malloc, hence free in the destructor.
// Copying the struct by value would free them twice.
struct VXMRawEngine::LensInfo {
    char* make = nullptr;
    char* model = nullptr;
    char* lens = nullptr;
    float focalLength = 0;
    float reserved1 = 0;
    float reserved2 = 0;
    int reserved3 = 0;

    ~LensInfo()
    {
        std::free(make);
        std::free(model);
        std::free(lens);
    }
};

// LibRaw's functions in one opened library; an entry is null when missing.
struct VXMRawEngine::Library {
    libraw_data_t* (*init)(unsigned) = nullptr;
    int (*openFile)(libraw_data_t*, const char*) = nullptr;
    libraw_iparams_t* (*getIparams)(libraw_data_t*) = nullptr;
    libraw_lensinfo_t* (*getLensinfo)(libraw_data_t*) = nullptr;
    libraw_imgother_t* (*getImgother)(libraw_data_t*) = nullptr;
    int (*getIwidth)(libraw_data_t*) = nullptr;
    int (*getIheight)(libraw_data_t*) = nullptr;
    int (*getRawWidth)(libraw_data_t*) = nullptr;
    int (*getRawHeight)(libraw_data_t*) = nullptr;
    int (*unpack)(libraw_data_t*) = nullptr;
    int (*dcrawProcess)(libraw_data_t*) = nullptr;
    libraw_processed_image_t* (*makeMemImage)(libraw_data_t*, int*) = nullptr;
    // Newer libraries choose among several thumbnails; 0.20 has one.
    int (*unpackThumbEx)(libraw_data_t*, int) = nullptr;
    int (*unpackThumb)(libraw_data_t*) = nullptr;
    libraw_processed_image_t* (*makeMemThumb)(libraw_data_t*, int*) = nullptr;
    void (*clearMem)(libraw_processed_image_t*) = nullptr;
    void (*close)(libraw_data_t*) = nullptr;
    LibRawPreviewReaders previewReaders;
};

namespace {

// Handles that initLibRaw opened and terminateLibRaw has not closed. Any
// other value given as a handle counts as no library: looking names up in
// something that is not a loaded library would crash.
std::mutex g_handlesMutex;
// Callers hold g_handlesMutex. The set is a local static so that it is constructed on first use,
// even if that happens during the start-up of another static object.
std::set<void*>& openHandles()
{
    static std::set<void*> handles;
    return handles;
}

bool isOpenHandle(void* handle)
{
    std::lock_guard<std::mutex> lock(g_handlesMutex);
    return handle && openHandles().count(handle) != 0;
}

// The entry's own type decides the cast, so nothing checks it against the library: each
// declaration has to match LibRaw's C signature. A missing symbol leaves null, which callers test
// before calling.
template <typename F> void lookUp(void* library, const char* name, F* entry)
{
    *entry = reinterpret_cast<F>(dlsym(library, name));
}

VXMRawEngine::Library resolve(void* handle)
{
    VXMRawEngine::Library l;
    if (!handle)
        return l;
    lookUp(handle, "libraw_init", &l.init);
    lookUp(handle, "libraw_open_file", &l.openFile);
    lookUp(handle, "libraw_get_iparams", &l.getIparams);
    lookUp(handle, "libraw_get_lensinfo", &l.getLensinfo);
    lookUp(handle, "libraw_get_imgother", &l.getImgother);
    lookUp(handle, "libraw_get_iwidth", &l.getIwidth);
    lookUp(handle, "libraw_get_iheight", &l.getIheight);
    lookUp(handle, "libraw_get_raw_width", &l.getRawWidth);
    lookUp(handle, "libraw_get_raw_height", &l.getRawHeight);
    lookUp(handle, "libraw_unpack", &l.unpack);
    lookUp(handle, "libraw_dcraw_process", &l.dcrawProcess);
    lookUp(handle, "libraw_dcraw_make_mem_image", &l.makeMemImage);
    lookUp(handle, "libraw_unpack_thumb_ex", &l.unpackThumbEx);
    lookUp(handle, "libraw_unpack_thumb", &l.unpackThumb);
    lookUp(handle, "libraw_dcraw_make_mem_thumb", &l.makeMemThumb);
    lookUp(handle, "libraw_dcraw_clear_mem", &l.clearMem);
    lookUp(handle, "libraw_close", &l.close);
    l.previewReaders = lookUpPreviewReaders(handle);
    return l;
}

// Returns a malloc copy that the caller frees. Null text gives an empty string, and longer text is
// cut so that it fits kTextBufferSize with its terminator. The result is null only when the
// allocation fails.
char* copyText(const char* text)
{
    const size_t n = text ? strnlen(text, VXMRawEngine::kTextBufferSize - 1) : 0;
    char* out = static_cast<char*>(std::malloc(n + 1));
    if (out) {
        if (n)
            std::memcpy(out, text, n);
        out[n] = 0;
    }
    return out;
}

// The buffer must have room for kTextBufferSize bytes; longer text is cut and still terminated.
// The format has to consume two strings, which is why a caller with one passes an empty second.
void writeText(char* buffer, const char* format, const char* a, const char* b)
{
    std::snprintf(buffer, VXMRawEngine::kTextBufferSize, format, a ? a : "", b ? b : "");
}

// The settings a development runs with: the caller's, or the defaults
// (keeping the caller's depth).
VXMRAWParams settingsInForce(const VXMRAWParams* p, bool* exposureApplies)
{
    VXMRAWParams s;
    if (p->bUseRawParams) {
        s = *p;
    } else {
        // The defaults leave bExposure false, so a caller that does not use its RAW settings gets
        // LibRaw's automatic brightness in deliverImage.
        VXMRawEngine::setToDefault(&s);
        s.iOutputDepth = p->iOutputDepth;
    }
    *exposureApplies = s.bExposure;
    return s;
}

} // namespace

// Turns exposure stops into a linear factor, 2 to the power ev: 0 gives 1, +1 gives 2 and -1 gives
// 0.5, before the limits apply.
float VXMRawEngine::exposureFactor(float ev)
{
    // Tested first because std::clamp passes NaN through unchanged.
    if (!std::isfinite(ev))
        return 1.0f;
    return std::clamp(std::exp2(ev), kMinExposureFactor, kMaxExposureFactor);
}

namespace {

// Compares just the settings that deliverImage hands to LibRaw. Any further setting used for
// development must be added here, or a change to it would return the kept image. fExposure counts
// even while bExposure is off.
bool sameDevelopment(const VXMRAWParams& a, const VXMRAWParams& b)
{
    return a.bExposure == b.bExposure && a.fExposure == b.fExposure && a.iRawProfile == b.iRawProfile
        && a.iOutputDepth == b.iOutputDepth;
}

} // namespace

LibRawEngine::LibRawEngine(const char* path)
    : m_handle(initLibRaw(path))
{
}

LibRawEngine::~LibRawEngine()
{
    terminateLibRaw(m_handle);
}

// Opens and checks the library, and returns its handle, or null if it cannot be used. The handle
// is to be given back through terminateLibRaw.
void* LibRawEngine::initLibRaw(const char* path)
{
    // Never unmapped: LibRaw develops on OpenMP worker threads that outlive
    // its calls, and they would run unmapped code after a real unload.
    void* handle = path ? dlopen(path, RTLD_LOCAL | RTLD_LAZY | RTLD_NODELETE) : nullptr;
    if (!handle) {
        std::printf("FAILED libpath=%s\n", path ? path : "(null)");
        return nullptr;
    }
    std::printf("OK libpath=%s\n", path);
    libraw_data_t* (*init)(unsigned) = nullptr;
    void (*close)(libraw_data_t*) = nullptr;
    int (*versionNumber)() = nullptr;
    lookUp(handle, "libraw_init", &init);
    lookUp(handle, "libraw_close", &close);
    lookUp(handle, "libraw_versionNumber", &versionNumber);
    // The engine reads libraw_data_t members directly, so the library must
    // have the layout of the headers it was built with.
    const bool layoutMatches = versionNumber && (versionNumber() >> 8) == (LIBRAW_VERSION >> 8);
    // The version number holds major, minor and patch in one byte each from the top down, so the
    // shift drops the patch. 0.20.0 and 0.20.2 both reduce to 0x14 and match, while 0.21 gives
    // 0x15 and is refused.
    if (!init || !layoutMatches) {
        std::printf("libraw NOT LOADED\n");
        dlclose(handle);
        return nullptr;
    }
    if (libraw_data_t* probe = init(0)) {
        if (close)
            close(probe);
    }
    std::printf("libraw LOADED\n");
    // Registered last, so an engine can only accept a handle that has passed the checks above.
    std::lock_guard<std::mutex> lock(g_handlesMutex);
    openHandles().insert(handle);
    return handle;
}

// Returns 0 for null, -1 for a handle that is not registered, and otherwise the result of dlclose.
int LibRawEngine::terminateLibRaw(void* handle)
{
    if (!handle)
        return 0;
    {
        std::lock_guard<std::mutex> lock(g_handlesMutex);
        // Erasing under the lock decides who closes: of two simultaneous calls with one handle,
        // the second finds nothing and returns -1.
        if (openHandles().erase(handle) == 0)
            return -1;
    }
    return dlclose(handle);
}

VXMRawEngine::VXMRawEngine(int type, void* libraryHandle)
    : m_type(type)
    , m_libraryHandle(libraryHandle)
{
    setToDefault(&m_lastSettings);
    // For another engine type or an unregistered handle m_lib stays null. The object can still be
    // used, but initWithFile and deliverImage return false.
    if (isOpenHandle(m_libraryHandle) && m_type == VXMRAWENGINE_LIBRAW)
        m_lib = new Library(resolve(m_libraryHandle));
}

VXMRawEngine::~VXMRawEngine()
{
    // Images and processor are released through the function table, so m_lib has to be deleted
    // after them.
    releaseImages();
    if (m_processor && m_lib && m_lib->close)
        m_lib->close(static_cast<libraw_data_t*>(m_processor));
    m_processor = nullptr;
    delete m_lens;
    std::free(m_path);
    delete m_lib;
}

// Both images were allocated by LibRaw and go back through its own function. The pointers are
// cleared, so calling this again does no harm.
void VXMRawEngine::releaseImages()
{
    if (m_lib && m_lib->clearMem) {
        if (m_image)
            m_lib->clearMem(static_cast<libraw_processed_image_t*>(m_image));
        if (m_thumbnail)
            m_lib->clearMem(static_cast<libraw_processed_image_t*>(m_thumbnail));
    }
    m_image = nullptr;
    m_thumbnail = nullptr;
}

void VXMRawEngine::setToDefault(VXMRAWParams* params)
{
    // Zeroing first means every field not set below is off or 0, including bExposure and
    // iOutputDepth, which stands for 8-bit output.
    std::memset(params, 0, sizeof(*params));
    params->bUseRawParams = true;
    params->bLensCorrection = true;
    params->iHighlightRange = 25;
    params->dFillRange = 0.25;
    params->iRawSharpen = 3;
    params->iRawProfile = 1;
    params->iTemperature = 6500;
}

// Closes the previous file and opens a new one. True means that LibRaw opened it; camera and lens
// details may still be absent, which getRawProperties reports as empty text.
bool VXMRawEngine::initWithFile(const char* path)
{
    std::free(m_path);
    m_path = copyText(path);
    setToDefault(&m_lastSettings);
    std::printf("VXMRawEngine::initWithFile:\n%s\n", path ? path : "");
    if (!m_lib || !path)
        return false;

    // Starting over with a new file.
    releaseImages();
    if (m_processor && m_lib->close)
        m_lib->close(static_cast<libraw_data_t*>(m_processor));
    m_processor = nullptr;

    // The new processor has no sensor data yet, so the next development has to unpack again.
    m_unpacked = false;
    libraw_data_t* processor = m_lib->init ? m_lib->init(0) : nullptr;
    // Stored before the checks so that the destructor or the next call closes it even when opening
    // fails.
    m_processor = processor;
    // libraw opens the path itself: never a pipe or a device.
    if (!processor || !m_lib->openFile || !SourceFile::check(path)
        || m_lib->openFile(processor, path) != LIBRAW_SUCCESS) {
        std::printf("libraw_open_file FAILS\n");
        return false;
    }
    std::printf("libraw_open_file OK\n");
    delete m_lens;
    m_lens = nullptr;
    if (!m_lib->getLensinfo || !m_lib->getIparams || !m_lib->getImgother)
        return true;
    libraw_lensinfo_t* lens = m_lib->getLensinfo(processor);
    libraw_iparams_t* iparams = m_lib->getIparams(processor);
    libraw_imgother_t* other = m_lib->getImgother(processor);
    if (!lens || !iparams || !other)
        return true;
    m_lens = new LensInfo();
    // The texts are copied because the originals belong to the processor and go away when it is
    // closed.
    m_lens->make = copyText(iparams->make);
    m_lens->model = copyText(iparams->model);
    m_lens->lens = copyText(lens->makernotes.Lens);
    m_lens->focalLength = other->focal_len;
    return true;
}

// Width of the developed image if there is one, otherwise the output width LibRaw expects from the
// open file, or 0 with no file. imageFinalH works the same way.
int VXMRawEngine::imageFinalW()
{
    if (m_image)
        return static_cast<libraw_processed_image_t*>(m_image)->width;
    if (!m_processor || !m_lib || !m_lib->getIwidth)
        return 0;
    return m_lib->getIwidth(static_cast<libraw_data_t*>(m_processor));
}

int VXMRawEngine::imageFinalH()
{
    if (m_image)
        return static_cast<libraw_processed_image_t*>(m_image)->height;
    if (!m_processor || !m_lib || !m_lib->getIheight)
        return 0;
    return m_lib->getIheight(static_cast<libraw_data_t*>(m_processor));
}

// Width of the whole sensor frame, masked borders included, so it can be larger than imageFinalW.
int VXMRawEngine::imageW()
{
    if (!m_processor || !m_lib || !m_lib->getRawWidth)
        return 0;
    return m_lib->getRawWidth(static_cast<libraw_data_t*>(m_processor));
}

int VXMRawEngine::imageH()
{
    if (!m_processor || !m_lib || !m_lib->getRawHeight)
        return 0;
    return m_lib->getRawHeight(static_cast<libraw_data_t*>(m_processor));
}

// Unlike getRawProperties this fails when the lens and camera details are absent, and then leaves
// the buffer untouched. The buffer needs kTextBufferSize bytes.
bool VXMRawEngine::getCameraModelString(char* buffer)
{
    if (!buffer || !m_processor || !m_lens)
        return false;
    writeText(buffer, "%s %s", m_lens->make, m_lens->model);
    return true;
}

bool VXMRawEngine::getRawProperties(char* camera, char* lens)
{
    if (!m_processor)
        return false;
    if (!m_lens) {
        if (camera)
            camera[0] = 0;
        if (lens)
            lens[0] = 0;
        return true;
    }
    if (camera)
        writeText(camera, "%s %s", m_lens->make, m_lens->model);
    if (lens)
        writeText(lens, "%s%s", m_lens->lens, "");
    return true;
}

bool VXMRawEngine::getExif(int*, bool*, int*)
{
    return false;
}

// Tells whether the settings differ from those of the last delivery or no developed image is kept.
// Null params count as needing a conversion.
bool VXMRawEngine::needsRawConversion(VXMRAWParams* params)
{
    if (!m_image || !params)
        return true;
    bool exposure = false;
    const VXMRAWParams s = settingsInForce(params, &exposure);
    return !sameDevelopment(s, m_lastSettings);
}

// Modes 1 and 2 deliver the developed image, any other mode the embedded thumbnail, for which size
// is the limit. The result is interleaved 8- or 16-bit colour with three channels.
bool VXMRawEngine::deliverImage(int mode, int size, VXMImageTransfer* transfer, VXMRAWParams* params, void* host)
{
    if (!transfer || !params || !m_processor || !m_lib)
        return false;
    auto* processor = static_cast<libraw_data_t*>(m_processor);
    bool exposure = false;
    const VXMRAWParams s = settingsInForce(params, &exposure);
    int error = 0;
    const libraw_processed_image_t* delivered = nullptr;

    if (mode != 1 && mode != 2) {
        // The first thumbnail smaller than size on both sides.
        if (m_thumbnail && m_lib->clearMem)
            m_lib->clearMem(static_cast<libraw_processed_image_t*>(m_thumbnail));
        m_thumbnail = nullptr;
        if (!m_lib->makeMemThumb)
            return false;
        const libraw_thumbnail_t& t = processor->thumbnail;
        // Both sides must be strictly smaller: with size 1024 a 1023 x 700 thumbnail fits and a
        // 1024 x 768 one does not.
        const bool fits = t.twidth > 0 && t.theight > 0 && t.twidth < size && t.theight < size;
        // A preview that LibRaw would read past its buffers is not read.
        if (!previewReadIsBounded(processor, m_lib->previewReaders))
            return false;
        if (m_lib->unpackThumbEx) {
            // One list entry in this layout: index 1 (the count) is refused.
            if (m_lib->unpackThumbEx(processor, fits ? 0 : 1) != LIBRAW_SUCCESS)
                return false;
        } else if (!fits || !m_lib->unpackThumb || m_lib->unpackThumb(processor) != LIBRAW_SUCCESS) {
            return false;
        }
        libraw_processed_image_t* thumb = m_lib->makeMemThumb(processor, &error);
        // Kept before it is checked, so a thumbnail refused below is still released later.
        m_thumbnail = thumb;
        // The copy below takes plain three-channel pixels, so a thumbnail that LibRaw hands over
        // as JPEG data is refused.
        if (!thumb || error != LIBRAW_SUCCESS || thumb->type != LIBRAW_IMAGE_BITMAP || thumb->colors != 3)
            return false;
        delivered = thumb;
    } else if (m_image && sameDevelopment(s, m_lastSettings)) {
        delivered = static_cast<libraw_processed_image_t*>(m_image);
    } else {
        if (m_image && m_lib->clearMem)
            m_lib->clearMem(static_cast<libraw_processed_image_t*>(m_image));
        m_image = nullptr;
        // Unpacking is needed once per file. Developing again with other settings starts from the
        // same unpacked sensor data.
        if (!m_unpacked && (!m_lib->unpack || m_lib->unpack(processor) != LIBRAW_SUCCESS))
            return false;
        m_unpacked = true;
        libraw_output_params_t& out = processor->params;
        // LibRaw's automatic brightness would scale a shifted exposure back
        // to the same histogram, so a set exposure develops against the
        // sensor's white level instead.
        if (exposure) {
            out.exp_correc = 1;
            out.exp_shift = VXMRawEngine::exposureFactor(s.fExposure);
            out.no_auto_bright = 1;
        } else {
            // The processor keeps its parameters between developments, so an exposure set by an
            // earlier one has to be undone explicitly.
            out.exp_correc = 0;
            out.exp_shift = 1.0f;
            out.no_auto_bright = 0;
        }
        if (s.iRawProfile == 1) {
            // LibRaw's output colour space 1 is sRGB. The two gamma values are the inverse power
            // and the slope of the linear part near black, here those of the sRGB curve.
            out.output_color = 1;
            out.gamm[0] = 1.0 / 2.4;
            out.gamm[1] = 12.92;
        }
        out.use_camera_wb = 1;
        out.output_bps = s.iOutputDepth == 1 ? 16 : 8;
        if (!m_lib->dcrawProcess || m_lib->dcrawProcess(processor) != LIBRAW_SUCCESS || !m_lib->makeMemImage)
            return false;
        libraw_processed_image_t* image = m_lib->makeMemImage(processor, &error);
        m_image = image;
        if (!image || error != LIBRAW_SUCCESS || image->type != LIBRAW_IMAGE_BITMAP || image->colors != 3)
            return false;
        delivered = image;
    }

    const int bytesPerSample = delivered->bits == 16 ? 2 : 1;
    const int bytesPerPixel = 3 * bytesPerSample;
    // For example, 6000 x 4000 pixels at 16 bits give 6 bytes per pixel, a stride of 36000 and
    // 144000000 bytes in all.
    const size_t stride = size_t(delivered->width) * size_t(bytesPerPixel);
    const size_t needed = stride * delivered->height;
    // An empty image would lead to a division by a zero width further down, the transfer stores
    // its stride as an int, and a data block shorter than needed would be read past its end.
    if (needed == 0 || stride > size_t(INT32_MAX) || size_t(delivered->data_size) < needed)
        return false;
    // The capacity of the caller's buffer is taken from its height and stride, with negative
    // values counting as 0. The buffer must therefore be null or come from malloc, and its fields
    // must describe it truthfully. It is reused when large enough and replaced otherwise, and the
    // caller frees it.
    const size_t held = size_t(std::max(transfer->height, 0)) * size_t(std::max(transfer->stride, 0));
    if (!transfer->data || held < needed) {
        std::free(transfer->data);
        transfer->data = static_cast<uint8_t*>(std::malloc(needed));
        if (!transfer->data) {
            // Clears the old dimensions as well, so that they do not describe a buffer that no
            // longer exists.
            std::memset(transfer, 0, sizeof(*transfer));
            return false;
        }
    }
    transfer->depth = bytesPerSample == 2 ? 1 : 0;
    transfer->width = delivered->width;
    transfer->height = delivered->height;
    transfer->bytesPerPixel = bytesPerPixel;
    transfer->stride = int(stride);
    transfer->hasAlpha = false;
    transfer->isBGR = false;
    std::memcpy(transfer->data, delivered->data, needed);
    transfer->data2 = transfer->data + bytesPerSample;
    transfer->data3 = transfer->data + 2 * bytesPerSample;
    m_lastSettings = s;

    // The correction embedded in the RAW settings.
    auto* platform = static_cast<VXMPlatformImpl*>(host);
    ParametersPCStack stack(1);
    // Taken from the caller's params directly, so the embedded correction applies even when
    // bUseRawParams is false and the development used the defaults.
    stack.params[0].FromVXMParams(&params->params);
    PrecalcParams precalc(platform);
    // Without a host the looks are not filled in, but the correction still runs.
    if (platform)
        platform->fillLutContextsInParams(&stack);
    // A copy of the descriptor only: its pointers still lead to the caller's buffer, which is
    // where the correction writes.
    VexmoorImageTransfer img = *transfer;
    img.bytesPerPixel = transfer->stride / transfer->width;
    applyCorrectionToBufferStacked(img, nullptr, &stack, &precalc, nullptr, -1, "", nullptr, 0, 1, nullptr, nullptr);
    return true;
}

// Returns an empty string rather than null before a file is set. The pointer belongs to the engine
// and is valid until the next initWithFile or destruction.
const char* VXMRawEngine::filePath() const
{
    return m_path ? m_path : "";
}
