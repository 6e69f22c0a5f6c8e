/*
 * Keeps the state of one loaded image and takes it from a file, a RAW engine or host buffers
 * through decoding and preview scaling to the analysis. A load tears down the previous image,
 * makes a new analysis queue and parameter stacks, stores the originals and starts the analysis.
 * Teardown empties both queues before it frees what their operations use. m_reloadMutex keeps
 * GetImage and getOriginalRep out of a running file load, m_bitmapMutex guards the bitmaps, and
 * m_queueMutex guards the queue pointers but is not held during a wait.
 */
#include "VXMPlatformMac.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QThread>

#include "BGMaskManager.h"
#include "BitmapUtils.h"
#include "LookCatalogue.h"
#include "ParallelRows.h"
#include "PrecalcParams.h"
#include "SerialQueue.h"
#include "VXMPlatformImpl.h"
#include "VXMRawEngine.h"

namespace {

// What imageFingerprint answers while there is no analysis object.
const char kNoFingerprint[] = "00000000000000000000000000000000";
const char kReducedProduct[] = "Vexmoor LX for Corel PSP";
// In bytes, without the terminator: a path of 511 bytes passes, one of 512 is refused.
constexpr size_t kRawPathLimit = 511;

bool onMainThread()
{
    // Without a QCoreApplication the answer is false, and startAnalysis then works on the calling
    // thread.
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// At most limit characters of text, non-ASCII characters dropped.
std::string asciiText(const std::string& text, size_t limit)
{
    std::string out;
    for (unsigned char c : text) {
        if (out.size() >= limit)
            break;
        // Every byte of a multi-byte UTF-8 character is 0x80 or above, so the whole character goes
        // and no broken half stays. The limit counts the characters kept, not those read.
        if (c < 0x80)
            out.push_back(char(c));
    }
    return out;
}

// An owned copy, its rows copied on several threads: full-size images are
// large enough for memory bandwidth to be what counts.
Bitmap parallelCopy(const Bitmap& source)
{
    if (source.isNull())
        return Bitmap();
    // The pixels may start uninitialised because each row is overwritten below. The copy takes
    // over the source's bytes per row, so a block of rows, padding included, moves in one memcpy.
    Bitmap copy = Bitmap::createUninitialized(source.width(), source.height(), source.bitsPerSample(), source.samplesPerPixel(),
        source.colorSpace(), source.bytesPerRow());
    if (copy.isNull())
        return copy;
    parallelRows(source.height(), [&](int y0, int y1) {
        std::memcpy(copy.row(y0), source.row(y0), size_t(y1 - y0) * size_t(source.bytesPerRow()));
    }, 256);
    return copy;
}

} // namespace

VXMPlatformMac::VXMPlatformMac(const std::string& productId, const std::string& binDir, const std::string& workDir,
    const std::string& lutDir, VXMPlatformImpl* owner, bool, bool lowRes, int precalcMode)
    : m_platformImpl(owner)
    , m_workDir(workDir)
    , m_productID(productId)
    , m_binDir(binDir)
    , m_lutDir(lutDir)
{
    // Only a leading tilde is replaced: "~/Looks" becomes the home folder followed by "/Looks".
    // This has to come before the catalogue is built from m_lutDir.
    if (!m_lutDir.empty() && m_lutDir[0] == '~')
        m_lutDir = QDir::homePath().toStdString() + m_lutDir.substr(1);
    std::memset(&m_lastDetector, 0, sizeof(m_lastDetector));
    m_bLowRes = lowRes;
    // Bit 1 asks for an analysis at low resolution, bit 2 for none at all. Mode 1 sets just
    // m_bLowResPrecalc; mode 2 ends with all three flags set, whatever lowRes says.
    m_bLowResPrecalc = (precalcMode & 1) != 0;
    m_bNoPrecalc = (precalcMode & 2) != 0;
    if (m_bNoPrecalc) {
        m_bLowRes = true;
        m_bLowResPrecalc = true;
    }
    m_looks = std::make_unique<LookCatalogue>(QString::fromStdString(m_binDir), QString::fromStdString(m_lutDir));
    fillMapLutPaths(true);
    fillMapLutPaths(false);
}

VXMPlatformMac::~VXMPlatformMac()
{
    Destroy(true);
}

// Returns a shared pointer, so the queue lives on while a caller waits for it, even if a load
// replaces the member meanwhile.
std::shared_ptr<SerialQueue> VXMPlatformMac::precalcQueue() const
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    return m_precalcQueue;
}

// The queue is made on first use. Teardown moves it out of the member, so the next call after a
// load makes a new one.
std::shared_ptr<SerialQueue> VXMPlatformMac::ensureApplyQueue()
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    if (!m_applyQueue)
        m_applyQueue = std::make_shared<SerialQueue>();
    return m_applyQueue;
}

// A bare pointer that holds no reference: it is good only until teardown lets the queue go, and
// null while no correction queue has been made.
SerialQueue* VXMPlatformMac::applyQueue() const
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    return m_applyQueue.get();
}

void VXMPlatformMac::waitForAnalysis() const
{
    if (std::shared_ptr<SerialQueue> queue = precalcQueue())
        queue->waitUntilAllOperationsAreFinished();
}

// Returns when the core part of the last analysis is done, though red eyes and faces may still be
// searched, or when the queue is empty. Called from an operation of that queue it returns at once,
// since the operation would otherwise wait for its own end.
void VXMPlatformMac::waitForCoreAnalysis()
{
    std::shared_ptr<SerialQueue> queue = precalcQueue();
    if (!queue || SerialQueue::currentQueue() == queue.get())
        return;
    // An analysis cancelled before it ran says nothing: the count is looked
    // at again now and then.
    std::unique_lock<std::mutex> lock(m_stageMutex);
    for (;;) {
        // A count of 1 with the flag set means that the one operation left has its core part
        // behind it. With a count of 2 another analysis is still to run, so the flag is not
        // enough.
        const size_t count = queue->operationCount();
        if (count == 0 || (count == 1 && m_coreAnalysed))
            return;
        // The wait gives up the lock, which lets the running analysis set the flag.
        m_stageChanged.wait_for(lock, std::chrono::milliseconds(2));
    }
}

// False means that the calling operation was cancelled while a load held the mutex. The lock is
// then not held, and the caller must not touch the images.
bool VXMPlatformMac::lockForReading(std::unique_lock<std::timed_mutex>* lock)
{
    SerialQueue* queue = SerialQueue::currentQueue();
    // Threads outside the serial queues are not waited for by a load, so they can simply block.
    if (!queue) {
        lock->lock();
        return true;
    }
    // A queued operation must not block a load that is waiting for this
    // queue to finish: it gives up once the load has cancelled it.
    while (!lock->try_lock_for(std::chrono::milliseconds(5)))
        if (queue->isFirstOperationCancelled())
            return false;
    return true;
}

// When a path is refused, LoadImageFromPath goes on without a RAW engine and tries the ordinary
// decoder.
bool VXMPlatformMac::rawEnginePath(const char* path, std::string* out)
{
    if (!path)
        return false;
    const size_t length = std::strlen(path);
    if (length > kRawPathLimit) {
        qWarning("RAW engine: path longer than %zu bytes refused: %s", kRawPathLimit, path);
        return false;
    }
    out->assign(path, length);
    return true;
}

// True for any product identifier other than kReducedProduct, the empty one included.
bool VXMPlatformMac::isSFBEnabled() const
{
    return m_productID != kReducedProduct;
}

VXMRawEngine* VXMPlatformMac::createRawEngine(int type, void* libraryHandle)
{
    return new VXMRawEngine(type, libraryHandle);
}

// Called after a teardown, which has emptied the old queue and dropped the old stacks. The
// correction queue is not made here but in ensureApplyQueue.
void VXMPlatformMac::newAnalysisQueueAndStacks()
{
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_precalcQueue = std::make_shared<SerialQueue>();
    }
    m_lastAppliedParams = std::make_unique<ParametersPCStack>(4);
    m_lastAppliedParamsFull = std::make_unique<ParametersPCStack>(4);
    m_detectionParams = std::make_unique<ParametersPCStack>(4);
}

// Loads the file at path. With a null path it develops the RAW image that is already open once
// more with new rawParams. The preview is stored in either case, the full-size image only when the
// analysis is not limited to low resolution.
bool VXMPlatformMac::LoadImageFromPath(const char* path, ParametersPCStack* detection, int previewSize,
    float* originalScaling, void* rawLibHandle, VXMRAWParams* rawParams, IVXMAIEngine* aiEngineDynamic)
{
    // Held to the end of the load. Teardown waits for the queues with this mutex taken, which is
    // why queued readers go through lockForReading and give up when cancelled.
    std::lock_guard<std::timed_mutex> reload(m_reloadMutex);
    if (path) {
        Destroy(false);
        m_iFullWidth = 0;
        m_iFullHeight = 0;
        std::string rawPath;
        if (BitmapUtils::isRaw(path) && rawEnginePath(path, &rawPath)) {
            m_rawEngine = createRawEngine(VXMRAWENGINE_LIBRAW, rawLibHandle);
            // An engine that cannot open the file is dropped, and the null pointer sends the load
            // to decodeFile below.
            if (!m_rawEngine->initWithFile(rawPath.c_str())) {
                delete m_rawEngine;
                m_rawEngine = nullptr;
            }
        }
    } else {
        if (!m_rawEngine)
            return false;
        // Images, queues and analysis go, but the RAW engine stays with its open file.
        DestroyImagesAndProcessing();
    }
    // The flag is tested again between the long steps, so a load ends early once it is set.
    if (m_destroyed)
        return false;
    newAnalysisQueueAndStacks();
    if (detection) {
        // Set before the copy, so that the stack kept for the analysis carries it too.
        detection->setDoFB(isSFBEnabled());
        m_detectionParams->CopyParams(detection);
    }

    if (m_destroyed)
        return false;
    Bitmap full;
    std::shared_ptr<const BitmapUtils::JpegSource> source;
    if (!(m_rawEngine ? decodeRaw(rawParams, &full) : decodeFile(path, rawParams, &full, &source)))
        return false;

    if (m_destroyed)
        return false;
    // A preview size of 0 or less means a preview as large as the image.
    const int maxDim = previewSize > 0 ? previewSize : std::max(full.width(), full.height());
    Bitmap preview = BitmapUtils::scaledImageRep(full, 1, maxDim, 8, Bitmap::DeviceRGB);
    if (preview.isNull())
        return false;
    preview.setColorSpace(Bitmap::SRGB);
    // A preview 1500 wide from an image 6000 wide reports 0.25.
    if (originalScaling)
        *originalScaling = float(preview.width()) / float(full.width());
    // The preview was made here and belongs to nobody else, so it is taken over without a copy.
    initImage(preview, true);
    if (m_bLowResPrecalc) {
        DestroyFullImages();
    } else {
        full.setColorSpace(Bitmap::SRGB);
        initImageFull(full, true);
        // Taken only after initImageFull, which locks the same non-recursive mutex itself. The
        // source is stored beside its pixels for decodedCopyOf.
        std::lock_guard<std::mutex> bitmaps(m_bitmapMutex);
        m_fullSource = source;
    }

    if (m_destroyed)
        return false;
    if (!m_bNoPrecalc) {
        PrecalcRequest request;
        request.sfb = isSFBEnabled();
        request.aiEngine = aiEngineDynamic;
        startAnalysis(request);
    }
    return true;
}

bool VXMPlatformMac::decodeFile(
    const char* path, VXMRAWParams*, Bitmap* full, std::shared_ptr<const BitmapUtils::JpegSource>* source)
{
    if (!path)
        return false;
    // Reset first, so that a file without these values does not keep those of the previous image.
    m_ISO = -1;
    m_bFlashNotFired = false;
    int orientation = 1;
    auto jpeg = std::make_shared<BitmapUtils::JpegSource>();
    Bitmap decoded = BitmapUtils::sRGBA8imageFromFileName(
        path, &m_ISO, &orientation, &m_bFlashNotFired, &m_cameraModel, jpeg.get());
    if (decoded.isNull())
        return false;
    if (orientation == 1) {
        // Upright at full size: the decoded buffer is nobody else's, so it
        // is kept instead of being drawn into a same-size copy. It is then
        // also the decode a file correction of the same bytes starts from.
        *full = decoded;
        full->setColorSpace(Bitmap::DeviceRGB);
        // The file's bytes are kept only with an 8-bit decode that was left as it was. A turned
        // image gets no source, so decodedCopyOf declines it.
        if (!jpeg->bytes.empty() && decoded.bitsPerSample() == 8)
            *source = std::move(jpeg);
    } else {
        *full = BitmapUtils::scaledImageRep(
            decoded, orientation, std::max(decoded.width(), decoded.height()), 8, Bitmap::DeviceRGB);
    }
    if (full->isNull())
        return false;
    // Measured after turning: a photo stored as 6000 x 4000 with orientation 6 counts as 4000 x
    // 6000.
    m_iFullWidth = full->width();
    m_iFullHeight = full->height();
    return true;
}

bool VXMPlatformMac::decodeRaw(VXMRAWParams* rawParams, Bitmap* full)
{
    char model[VXMRawEngine::kTextBufferSize] = { 0 };
    if (m_rawEngine->getCameraModelString(model)) {
        // Ends the text in case the engine filled the whole buffer.
        model[sizeof(model) - 1] = 0;
        m_cameraModel = model;
    }
    m_iFullWidth = m_rawEngine->imageFinalW();
    m_iFullHeight = m_rawEngine->imageFinalH();
    if (m_iFullWidth < 1 || m_iFullHeight < 1)
        return false;
    int iso = -1;
    bool flashNotFired = false;
    int orientation = 1;
    m_rawEngine->getExif(&iso, &flashNotFired, &orientation);
    m_ISO = iso;
    m_bFlashNotFired = flashNotFired;
    // The EXIF orientations 5 to 8 contain a quarter turn, so width and height change places.
    if (orientation > 4)
        std::swap(m_iFullWidth, m_iFullHeight);
    VXMRAWParams defaults;
    if (!rawParams) {
        VXMRawEngine::setToDefault(&defaults);
        rawParams = &defaults;
    }
    VXMImageTransfer delivered;
    // Zeroed so that the free at the end is harmless when the engine delivers no buffer.
    std::memset(&delivered, 0, sizeof(delivered));
    const bool ok = m_rawEngine->deliverImage(m_bLowResPrecalc ? 1 : 2, 0, &delivered, rawParams, m_platformImpl);
    if (ok) {
        m_iFullWidth = m_rawEngine->imageFinalW();
        m_iFullHeight = m_rawEngine->imageFinalH();
        // Depth 1 means two bytes per sample: 6 bytes per pixel are then 3 samples of 16 bits,
        // while depth 0 with 4 bytes gives 4 samples of 8 bits.
        const int bytesPerSample = delivered.depth == 1 ? 2 : 1;
        // The wrapper borrows the delivered buffer, so the drawing into full must be done before
        // the buffer is freed below.
        const Bitmap wrapped = Bitmap::wrap(delivered.data, delivered.width, delivered.height, 8 * bytesPerSample,
            delivered.bytesPerPixel / bytesPerSample, delivered.stride, Bitmap::DeviceRGB);
        *full = BitmapUtils::scaledImageRep(
            wrapped, orientation, std::max(wrapped.width(), wrapped.height()), 8, Bitmap::DeviceRGB);
    }
    std::free(delivered.data);
    return ok && !full->isNull();
}

bool VXMPlatformMac::LoadImageFromImageData(const Bitmap& preview, const Bitmap& full, void* filterRecord, int)
{
    Destroy(false);
    m_filterRecord = filterRecord;
    newAnalysisQueueAndStacks();
    m_ISO = -1;
    // Host buffers bring no camera data, so the values of the previous image are replaced by
    // neutral ones.
    m_cameraModel = "nothing";
    m_bFlashNotFired = false;
    if (m_destroyed)
        return false;
    // Not adopted: the pixels are copied, and the caller's bitmaps are free to change afterwards.
    initImage(preview, false);
    // The full-size copy is spared only if both flags are set. With m_bLowRes alone the analysis
    // still needs it, and doPrecalcPreview drops it afterwards.
    if (!(m_bLowRes && m_bLowResPrecalc))
        initImageFull(full, false);
    if (m_destroyed)
        return false;
    PrecalcRequest request;
    request.sfb = isSFBEnabled();
    startAnalysis(request);
    return true;
}

void VXMPlatformMac::startAnalysis(PrecalcRequest request)
{
    // On the main thread the analysis is queued, which keeps the interface responsive; the request
    // is captured by value because the caller's is gone when the operation runs. On other threads
    // the analysis is finished when this returns.
    if (onMainThread()) {
        if (std::shared_ptr<SerialQueue> queue = precalcQueue())
            queue->addOperation([this, request] { doPrecalcPreview(&request); });
        return;
    }
    doPrecalcPreview(&request);
}

// Analyses the stored originals and replaces m_precalc and the background mask manager. A null
// request stands for a default one, and without a preview the previous analysis stays.
void VXMPlatformMac::doPrecalcPreview(const PrecalcRequest* request)
{
    PrecalcRequest r;
    if (request) {
        r = *request;
        r.fingerprint = asciiText(r.fingerprint, 32);
    }
    Bitmap original, corrected, originalFull, correctedFull;
    {
        // The copies share the pixels and keep them alive, so the long analysis can run without
        // holding the bitmap lock.
        std::lock_guard<std::mutex> lock(m_bitmapMutex);
        original = m_originalImageData;
        corrected = m_correctedImage;
        originalFull = m_originalImageDataFull;
        correctedFull = m_correctedImageFull;
    }
    if (original.isNull())
        return;
    VXMImageTransfer preview;
    describe(original, corrected, &preview, true);
    preview.hasAlpha = false;
    VXMImageTransfer full;
    std::memset(&full, 0, sizeof(full));
    if (!m_bLowResPrecalc && !originalFull.isNull()) {
        describe(originalFull, correctedFull, &full, true);
        full.hasAlpha = false;
    }
    // Without a full-size original (the low-resolution analysis modes) the
    // preview is what is analysed.
    VXMImageTransfer* analysed = full.data ? &full : &preview;

    // The manager was built on the analysis object, so it is deleted first.
    delete m_bgMaskManager;
    m_bgMaskManager = nullptr;
    delete m_precalc;
    m_precalc = new PrecalcParams(m_platformImpl);
    m_bgMaskManager = new BGMaskManager(m_platformImpl, m_precalc);
    // A correction may start while the red eyes and faces are still
    // searched; not in low-resolution mode, where the full-size images go
    // once this is done.
    const auto stage = [this](bool coreDone) {
        {
            // The flag changes under the mutex that waitForCoreAnalysis holds while testing it, so
            // a wake-up is not lost between its test and its wait.
            std::lock_guard<std::mutex> lock(m_stageMutex);
            m_coreAnalysed = coreDone;
        }
        m_stageChanged.notify_all();
    };
    // Clears the flag on the way out, so the next analysis does not start out marked as done.
    struct Stage {
        std::function<void(bool)> set;
        ~Stage() { set(false); }
    } ended { stage };
    if (!m_bLowRes)
        m_precalc->onCoreDone = [stage] { stage(true); };

    const std::string camera = asciiText(m_cameraModel, 255);
    // Faces that came with the detection stack are passed on. Without a stack the analysis gets
    // null and a count of 0.
    const VXM_FACE* faces = m_detectionParams ? m_detectionParams->facesData() : nullptr;
    const int faceCount = m_detectionParams ? m_detectionParams->faceCount : 0;
    const int result = m_precalc->precalculateParams(analysed, &preview, nullptr, m_ISO, camera.c_str(),
        m_bFlashNotFired, m_filterRecord, r.correction, r.noise, r.redEye, r.sfb, false, false, false, 0, faces,
        faceCount, r.fingerprint.empty() ? nullptr : r.fingerprint.c_str(), r.aiEngine);
    m_precalc->onCoreDone = nullptr;
    if (result != 0)
        qWarning("precalculateParams failed: %d", result);
    if (m_bLowRes)
        DestroyFullImages();
}

// Fills the transfer with pointers into the bitmaps and copies no pixels, so it is valid only
// while they live. A null original gives an all-zero transfer.
void VXMPlatformMac::describe(const Bitmap& original, const Bitmap& corrected, VXMImageTransfer* out,
    bool useOriginal) const
{
    std::memset(out, 0, sizeof(*out));
    if (original.isNull())
        return;
    out->depth = 0;
    out->width = original.width();
    out->height = original.height();
    out->stride = corrected.isNull() ? original.bytesPerRow() : corrected.bytesPerRow();
    // The pixel size is read off the stride: at width 100 a stride of 300 means 3 bytes and a
    // stride of 400 means 4.
    out->bytesPerPixel = out->stride < 4 * out->width ? 3 : 4;
    // If the corrected image is asked for and there is none, the sizes are filled in but the three
    // data pointers stay null.
    out->data = useOriginal ? original.data() : corrected.data();
    if (out->data) {
        out->data2 = out->data + 1;
        out->data3 = out->data + 2;
    }
}

// True even for a cancelled operation, which gets an all-zero transfer, so callers have to look at
// data.
bool VXMPlatformMac::GetImage(VXMImageTransfer* out, bool original, bool fullSize)
{
    std::unique_lock<std::timed_mutex> lock(m_reloadMutex, std::defer_lock);
    if (!lockForReading(&lock)) {
        std::memset(out, 0, sizeof(*out));
        return true;
    }
    const bool lowRes = m_bLowRes;
    // At full resolution the mutex serves only to wait for a running load. In low-resolution mode
    // it is kept until the transfer is filled.
    if (!lowRes)
        lock.unlock();
    const bool full = fullSize && !lowRes;
    std::lock_guard<std::mutex> bitmaps(m_bitmapMutex);
    describe(full ? m_originalImageFull : m_originalImage, full ? m_correctedImageFull : m_correctedImage, out,
        original);
    return true;
}

// The returned bitmap shares the pixels and keeps them alive past a later load, unlike the bare
// pointers of GetImage. A full-size request is not turned into a preview here: once the full-size
// images are dropped, the result is null.
Bitmap VXMPlatformMac::getOriginalRep(bool fullSize)
{
    std::unique_lock<std::timed_mutex> lock(m_reloadMutex, std::defer_lock);
    if (!lockForReading(&lock))
        return Bitmap();
    std::lock_guard<std::mutex> bitmaps(m_bitmapMutex);
    return fullSize ? m_originalImageDataFull : m_originalImageData;
}

bool VXMPlatformMac::CreateThumbnailOS(const std::string& path, int size, VXMImageTransfer* transfer)
{
    if (!transfer || size <= 0)
        return false;
    int orientation = 1;
    int iso = -1;
    bool flashNotFired = false;
    std::string model;
    const Bitmap decoded = BitmapUtils::sRGBA8imageFromFileName(path, &iso, &orientation, &flashNotFired, &model);
    if (decoded.isNull())
        return false;
    // Turning and scaling in one drawing gives the same geometry as turning
    // at full size first.
    const Bitmap thumb = BitmapUtils::scaledImageRep(decoded, orientation, size, 8, Bitmap::DeviceRGB);
    if (thumb.isNull())
        return false;
    const size_t needed = thumb.byteCount();
    // A buffer that is large enough is used again: a 160 x 120 thumbnail of 4 bytes needs 76800,
    // so one of 200 rows of 800 bytes stays. Negative sizes count as 0. The caller's data must be
    // null or a malloc block, since it may be freed here.
    if (!transfer->data || size_t(std::max(transfer->height, 0)) * size_t(std::max(transfer->stride, 0)) < needed) {
        std::free(transfer->data);
        transfer->data = static_cast<uint8_t*>(std::malloc(needed));
        if (!transfer->data) {
            // The old buffer is already freed, so the whole transfer is cleared and keeps no
            // pointer to it.
            std::memset(transfer, 0, sizeof(*transfer));
            return false;
        }
    }
    transfer->width = thumb.width();
    transfer->height = thumb.height();
    transfer->bytesPerPixel = 4;
    transfer->depth = 0;
    transfer->hasAlpha = true;
    transfer->isBGR = false;
    transfer->stride = thumb.bytesPerRow();
    std::memcpy(transfer->data, thumb.data(), needed);
    transfer->data2 = transfer->data + 1;
    transfer->data3 = transfer->data + 2;
    return true;
}

bool VXMPlatformMac::decodedCopyOf(const std::string& path, BitmapUtils::DecodedJpeg* out)
{
    std::shared_ptr<const BitmapUtils::JpegSource> source;
    Bitmap original;
    {
        // Both are read under one lock, so that the bytes belong to the pixels. The shared
        // pointers then keep them alive while the file is read.
        std::lock_guard<std::mutex> bitmaps(m_bitmapMutex);
        source = m_fullSource;
        original = m_originalImageDataFull;
    }
    if (!source || original.isNull() || !out)
        return false;
    // The same bytes decode to the same pixels, whatever the file's name or
    // time say. A file of another size is not read.
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || uint64_t(st.st_size) != uint64_t(source->bytes.size()))
        return false;
    std::vector<uint8_t> bytes;
    if (!ImageFileDecoder::readFile(path, &bytes) || bytes != source->bytes)
        return false;
    // The caller gets pixels of its own, so correcting them leaves the loaded original as it is.
    Bitmap copy = parallelCopy(original);
    if (copy.isNull())
        return false;
    copy.setColorSpace(Bitmap::SRGB);
    out->pixels = copy;
    out->iccProfile = source->iccProfile;
    out->alpha = source->alpha;
    return true;
}

bool VXMPlatformMac::toLowRes()
{
    if (isPhotoshopPlugin())
        return true;
    waitForAnalysis();
    std::shared_ptr<SerialQueue> queue = ensureApplyQueue();
    queue->waitUntilAllOperationsAreFinished();
    // Dropping the images as an operation of the correction queue keeps it from overlapping with a
    // correction there. The queue is emptied before and after.
    queue->addOperation([this] { DestroyFullImages(); });
    queue->waitUntilAllOperationsAreFinished();
    // From here on GetImage answers full-size requests with the preview.
    m_bLowRes = true;
    return true;
}

// The object stays owned by this class; the next analysis or teardown deletes it.
PrecalcParams* VXMPlatformMac::getPrecalcParams()
{
    waitForAnalysis();
    return m_precalc;
}

std::string VXMPlatformMac::imageFingerprint()
{
    // The core part is enough for the fingerprint, so the search for red eyes and faces is not
    // waited for.
    waitForCoreAnalysis();
    return m_precalc ? m_precalc->imageFingerprint() : std::string(kNoFingerprint);
}

void VXMPlatformMac::getFullWidth(int* width, int* height) const
{
    if (width)
        *width = m_iFullWidth;
    if (height)
        *height = m_iFullHeight;
}

uint8_t* VXMPlatformMac::getBGMaskforParams(VXMParamsStack* stack, bool fullRes)
{
    if (!m_bgMaskManager || !stack || stack->count < 1 || !stack->params)
        return nullptr;
    // Only the first layer counts, and the manager works on a copy of its parameters.
    VXMParams params = stack->params[0];
    return m_bgMaskManager->getBGMask(&params, fullRes);
}

// Stops the corrections but leaves the queue in place for new ones, unlike teardown. The lock
// covers only the copying of the pointer, so the wait does not block other users of m_queueMutex.
void VXMPlatformMac::cancelAndWaitFullProcessingQueue()
{
    std::shared_ptr<SerialQueue> queue;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        queue = m_applyQueue;
    }
    if (!queue)
        return;
    queue->cancelAllOperations();
    queue->waitUntilAllOperationsAreFinished();
}

void VXMPlatformMac::DestroyFullImages()
{
    // If the first detection layer applies the background mask, its manager takes a copy of the
    // original now, because the pixels it needs go away below.
    if (m_bgMaskManager && m_detectionParams && m_detectionParams->count > 0
        && m_detectionParams->params[0].bgm_bApply && !m_originalImageFull.isNull()
        && !m_correctedImageFull.isNull())
        m_bgMaskManager->createCopyOfOriginal(
            m_originalImageDataFull.data(), m_correctedImageFull.bytesPerRow(), m_iFullWidth, m_iFullHeight);
    std::lock_guard<std::mutex> bitmaps(m_bitmapMutex);
    m_fullSource.reset();
    m_originalImageFull = Bitmap();
    m_originalImageDataFull = Bitmap();
    m_correctedImageFull = Bitmap();
    m_correctedImageDataFull = Bitmap();
}

void VXMPlatformMac::DestroyImagesAndProcessing()
{
    std::shared_ptr<SerialQueue> apply;
    std::shared_ptr<SerialQueue> precalc;
    {
        // Moving the queues out leaves the members null at once, so later callers find no queue,
        // and the waiting is done without the lock.
        std::lock_guard<std::mutex> lock(m_queueMutex);
        apply = std::move(m_applyQueue);
        precalc = std::move(m_precalcQueue);
    }
    if (apply) {
        apply->cancelAllOperations();
        apply->waitUntilAllOperationsAreFinished();
    }
    if (precalc) {
        precalc->cancelAllOperations();
        precalc->waitUntilAllOperationsAreFinished();
    }
    // Has to run while the mask manager and the detection stack still exist, since it reads both.
    // The queues are empty by now.
    DestroyFullImages();
    {
        std::lock_guard<std::mutex> bitmaps(m_bitmapMutex);
        m_originalImage = Bitmap();
        m_originalImageData = Bitmap();
        m_correctedImage = Bitmap();
        m_correctedImageData = Bitmap();
    }
    delete m_bgMaskManager;
    m_bgMaskManager = nullptr;
    delete m_precalc;
    m_precalc = nullptr;
    m_lastAppliedParams.reset();
    m_lastAppliedParamsFull.reset();
    m_detectionParams.reset();
    std::memset(&m_lastDetector, 0, sizeof(m_lastDetector));
}

// With false it clears one image to make way for the next, keeping identity, folders and looks.
// With true, as in the destructor, these go as well.
int VXMPlatformMac::Destroy(bool everything)
{
    DestroyImagesAndProcessing();
    delete m_rawEngine;
    m_rawEngine = nullptr;
    if (everything) {
        DestroyLuts();
        DestroyGamma();
        m_productID.clear();
        m_binDir.clear();
        m_workDir.clear();
        m_lutDir.clear();
        m_cameraModel.clear();
    }
    return 0;
}

// The original is stored first because the corrected image is set from it.
void VXMPlatformMac::initImage(const Bitmap& bitmap, bool adopt)
{
    saveOriginalImage(bitmap, adopt);
    setCorrectedImage();
}

void VXMPlatformMac::initImageFull(const Bitmap& bitmap, bool adopt)
{
    saveOriginalImageFull(bitmap, adopt);
    setCorrectedImageFull();
}

void VXMPlatformMac::saveOriginalImage(const Bitmap& bitmap, bool adopt)
{
    // An adopted bitmap keeps its buffer; any other is copied, since its pixels belong to the
    // caller.
    Bitmap data = adopt ? bitmap : parallelCopy(bitmap);
    data.setColorSpace(Bitmap::SRGB);
    std::lock_guard<std::mutex> bitmaps(m_bitmapMutex);
    m_originalImageData = data;
    m_originalImage = data;
}

void VXMPlatformMac::saveOriginalImageFull(const Bitmap& bitmap, bool adopt)
{
    // The same choice as for the preview, and more telling here: adopting spares a second
    // full-size buffer.
    Bitmap data = adopt ? bitmap : parallelCopy(bitmap);
    data.setColorSpace(Bitmap::SRGB);
    std::lock_guard<std::mutex> bitmaps(m_bitmapMutex);
    m_originalImageDataFull = data;
    m_originalImageFull = data;
}

// The corrected image starts as the original itself; the first correction
// gives it its own pixels (ownCorrectedPixels), which it would copy from the
// original anyway.
void VXMPlatformMac::setCorrectedImage()
{
    std::lock_guard<std::mutex> bitmaps(m_bitmapMutex);
    m_correctedImageData = m_originalImageData;
    m_correctedImage = m_correctedImageData;
}

// Costs no pixel memory until a correction asks for its own buffer.
void VXMPlatformMac::setCorrectedImageFull()
{
    std::lock_guard<std::mutex> bitmaps(m_bitmapMutex);
    m_correctedImageDataFull = m_originalImageDataFull;
    m_correctedImageFull = m_correctedImageDataFull;
}

// Gives the corrected image a buffer of its own holding the original's pixels, so a correction
// starts from the original and not from the last result. False when an image is missing or memory
// runs out.
bool VXMPlatformMac::ownCorrectedPixels(bool full)
{
    std::lock_guard<std::mutex> bitmaps(m_bitmapMutex);
    Bitmap& corrected = full ? m_correctedImageFull : m_correctedImage;
    const Bitmap& original = full ? m_originalImageDataFull : m_originalImageData;
    if (corrected.isNull() || original.isNull())
        return false;
    // A buffer of its own exists from an earlier correction and is filled again instead of being
    // allocated anew.
    if (corrected.data() != original.data()) {
        const size_t rowBytes = size_t(original.bytesPerRow());
        if (size_t(corrected.bytesPerRow()) != rowBytes || corrected.height() != original.height()) {
            std::memcpy(corrected.data(), original.data(), original.byteCount());
            return true;
        }
        uint8_t* to = corrected.data();
        const uint8_t* from = original.data();
        parallelRows(original.height(), [=](int y0, int y1) {
            std::memcpy(to + size_t(y0) * rowBytes, from + size_t(y0) * rowBytes, size_t(y1 - y0) * rowBytes);
        }, 256);
        return true;
    }
    // Both still share one buffer, and writing into it would change the original, so a new copy
    // takes its place in both corrected members.
    Bitmap own = parallelCopy(original);
    if (own.isNull())
        return false;
    corrected = own;
    (full ? m_correctedImageDataFull : m_correctedImageData) = own;
    return true;
}

// May be called again at any time, as the old tables are freed first. The new ones start at zero
// with one entry per sample value, 256 or 65536; without sixteenBit the large table is null.
void VXMPlatformMac::AllocGamma(bool sixteenBit)
{
    std::free(m_gammaCurve.gamma8);
    std::free(m_gammaCurve.gamma16);
    m_gammaCurve.gamma8 = static_cast<uint8_t*>(std::calloc(256, 1));
    m_gammaCurve.gamma16 = sixteenBit ? static_cast<uint16_t*>(std::calloc(65536, sizeof(uint16_t))) : nullptr;
}

void VXMPlatformMac::DestroyGamma()
{
    std::free(m_gammaCurve.gamma8);
    std::free(m_gammaCurve.gamma16);
    // Nulled so that a second call, or a later AllocGamma, does not free the tables twice.
    m_gammaCurve.gamma8 = nullptr;
    m_gammaCurve.gamma16 = nullptr;
    m_gammaCurve.ev = 0;
}
