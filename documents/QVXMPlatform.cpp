/*
 * Wraps the C-style engine interface IVXMPlatform in a Qt object: arguments are converted from Qt
 * types to UTF-8 strings, parameter stacks and plain face arrays, and engine results come back as
 * sizes, strings or status codes. A bridge either creates its engine object and releases it on
 * destruction, or borrows one marked external. Without an engine object the processing calls
 * return -1, and the histogram and face list getters return -3 when no image is loaded. Progress
 * comes back through a static callback that checks a process-wide list of live bridges before it
 * emits a signal. Destruction first waits for outstanding shares, then releases an owned engine
 * object, then leaves that list.
 */
#include "QVXMPlatform.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <QByteArray>
#include <QDir>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include "DefaultParams.h"
#include "Environment.h"
#include "QVXMParams.h"

namespace {

// Bridges that may still receive progress. An engine host that belongs to
// someone else can outlive its bridge with a correction still queued, so the
// callback checks here before it touches the bridge.
QMutex& liveBridgesMutex()
{
    // Guards the set below. It is not recursive, so code that already holds it must not construct
    // or destroy a bridge.
    static QMutex mutex;
    return mutex;
}

QSet<QVXMPlatform*>& liveBridges()
{
    static QSet<QVXMPlatform*> bridges;
    return bridges;
}

// The shares of all bridges: one lock, so that a bridge's destructor never
// destroys a lock that a task is still releasing.
std::mutex& sharesMutex()
{
    static std::mutex mutex;
    return mutex;
}

// One condition variable serves all bridges, so a wake-up may concern another bridge; each waiter
// has to check its own share count again.
std::condition_variable& sharesEnded()
{
    static std::condition_variable ended;
    return ended;
}

// Only the file name's extension counts: a dot in a folder name does not.
QString withSavedExtension(const QString& path)
{
    // The later of the two separators wins. With "/a.b/photo" the slash is at 4 and the dot at 2,
    // so the name counts as having no extension and becomes "/a.b/photo.jpg". With neither slash
    // nor dot both are -1, which also appends.
    const int slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QDir::separator()));
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot <= slash)
        return path + QStringLiteral(".jpg");
    static const QStringList kept = { QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("tif"),
        QStringLiteral("tiff"), QStringLiteral("png") };
    // The comparison ignores case but the path is returned as given: "x.TIF" stays "x.TIF", while
    // "shot.cr2" becomes "shot.jpg".
    if (kept.contains(path.mid(dot + 1).toLower()))
        return path;
    return path.left(dot) + QStringLiteral(".jpg");
}

// value * numerator / denominator in integers; 0 for a zero denominator.
int scaled(int value, int numerator, int denominator)
{
    if (denominator == 0)
        return 0;
    // The product is formed in 64 bits because two int values can overflow before the division:
    // 60000 * 50000 is already 3,000,000,000. The quotient drops its fraction, so 50 * 100 / 300
    // gives 16.
    return int(qint64(value) * numerator / denominator);
}

} // namespace

QVXMPlatform::QVXMPlatform(Modes modes, QObject* parent)
    : QObject(parent)
{
    create(Environment::productId(), Environment::binDirectory(), Environment::workDirectory(),
        Environment::looksLocation(), modes);
}

QVXMPlatform::QVXMPlatform(const char* productId, const QString& binDir, const QString& workDir,
    const QString& looksDir, Modes modes, QObject* parent)
    : QObject(parent)
{
    create(productId, binDir, workDir, looksDir, modes);
}

// Adopts an existing engine object, which may be null. When external is true the destructor leaves
// it alone; when false this bridge releases it. Unlike create(), no processing delegate or
// threading mode is set here.
QVXMPlatform::QVXMPlatform(IVXMPlatform* platform, bool external, QObject* parent)
    : QObject(parent)
    , m_platform(platform)
    , m_external(external)
{
    QMutexLocker lock(&liveBridgesMutex());
    liveBridges().insert(this);
}

void QVXMPlatform::create(
    const char* productId, const QString& binDir, const QString& workDir, const QString& looksDir, Modes modes)
{
    const QByteArray bin = binDir.toUtf8();
    const QByteArray work = workDir.toUtf8();
    const QByteArray looks = looksDir.toUtf8();
    // Two independent bits: LOWRES_PRECALC adds 1 and NO_PRECALC adds 2, so both flags together
    // pass 3 and neither passes 0.
    const int precalcMode = (modes.testFlag(LOWRES_PRECALC) ? 1 : 0) + (modes.testFlag(NO_PRECALC) ? 2 : 0);
    m_platform = VxmPlatformCreate(productId, bin.constData(), work.constData(), looks.constData(), true,
        modes.testFlag(LOWRES_ONLY), precalcMode);
    m_external = false;
    // Creation may yield null. The bridge is still registered and usable as an object, and its
    // methods test m_platform before they use it.
    if (m_platform) {
        if (modes.testFlag(SINGLETHREADED_VXM))
            m_platform->setSingleThreaded(true);
        m_platform->setProcessingDelegate(Environment::processingDelegate());
    }
    QMutexLocker lock(&liveBridgesMutex());
    liveBridges().insert(this);
}

QVXMPlatform::~QVXMPlatform()
{
    {
        std::unique_lock<std::mutex> lock(sharesMutex());
        // Blocks until the last share is dropped. A thread must therefore not destroy the bridge
        // while it holds a share itself, or this wait never ends.
        sharesEnded().wait(lock, [this] { return m_shares == 0; });
    }
    // Releasing an own object waits for its queued corrections, which may
    // still report progress here; only then does the bridge leave the list.
    if (!m_external && m_platform)
        m_platform->Release();
    m_platform = nullptr;
    // Taken only after Release(): the progress callback needs the same mutex, so holding it while
    // Release() waits for queued corrections would deadlock. For an external engine object, taking
    // it also waits for a callback that is just emitting on this bridge.
    QMutexLocker lock(&liveBridgesMutex());
    liveBridges().remove(this);
}

// Hands out a pointer that delays destruction but doesn't own the bridge: its deleter only lowers
// the count. The count rises before the shared_ptr is built; should that construction throw, the
// standard has it call the deleter, which restores the count.
std::shared_ptr<QVXMPlatform> QVXMPlatform::share()
{
    {
        std::lock_guard<std::mutex> lock(sharesMutex());
        ++m_shares;
    }
    return std::shared_ptr<QVXMPlatform>(this, [](QVXMPlatform* bridge) {
        std::lock_guard<std::mutex> lock(sharesMutex());
        // Decrement and notification both happen under the lock, so the destructor cannot pass its
        // wait until this deleter has finished with the bridge.
        if (--bridge->m_shares == 0)
            sharesEnded().notify_all();
    });
}

// Returns a parentless bridge that the caller must delete and that owns its engine copy. If there
// is nothing to copy, or copying fails, the result is a non-null bridge without an engine object.
// Only LOWRES_ONLY and LOWRES_PRECALC are looked at.
QVXMPlatform* QVXMPlatform::createCopy(Modes modes) const
{
    IVXMPlatform* copy = m_platform
        ? VxmPlatformCreateCopy(m_platform, 1200, modes.testFlag(LOWRES_ONLY), modes.testFlag(LOWRES_PRECALC))
        : nullptr;
    return new QVXMPlatform(copy, false, nullptr);
}

// ---- Loading and processing ---------------------------------------------

int QVXMPlatform::loadImageFromFile(const QString& path, VXMParams* params, int previewSize, float* scale,
    void* rawLib, VXMRAWParams* raw, const QList<VXM_FACE>& faces)
{
    if (!m_platform)
        return -1;
    QVXMParams detection(4);
    VXMParamsStack stack;
    detection.ToVXMParamsStack(&stack);
    // Without caller parameters the first of the four sets keeps the values it was constructed
    // with.
    if (params)
        detection.params[0] = *params;
    VXM_FACE* faceArray = fromVXMQList(faces);
    stack.faces = faceArray;
    // The count follows the array, not the list, so a failed allocation is passed as zero faces
    // rather than as a count with a null pointer.
    stack.faceCount = faceArray ? faces.size() : 0;
    float localScale = 1.0f;
    const QByteArray file = path.toUtf8();
    const int status = m_platform->LoadImageFromPath(file.constData(), &stack, previewSize,
        scale ? scale : &localScale, rawLib, raw, Environment::aiEngineDynamic());
    std::free(faceArray);
    return status;
}

int QVXMPlatform::processImageFromPath(const QString& inputPath, const QString& outputPath, QVXMParams* params,
    bool doAnalysis, VXMSaveSettings* saveSettings, VXMCropSettings* crop, bool fixExifOrientation,
    const QString& comment, VXMImageTransfer* watermark, int fileNumber, int filesTotal, void* rawLib,
    VXMRAWParams* raw, const QList<VXM_FACE>& faces, VXMDetector* detector)
{
    // Cleared before the early return, so a call that never reaches the engine leaves no message
    // from an earlier one.
    m_writeFailure.clear();
    if (!m_platform || !params)
        return -1;
    const QByteArray in = inputPath.toUtf8();
    // Separators become native first, which is why the extension helper looks for
    // QDir::separator() as well as '/'. The file written can thus have a different name from
    // outputPath.
    const QByteArray out = withSavedExtension(QDir::toNativeSeparators(outputPath)).toUtf8();
    const QByteArray text = comment.toUtf8();
    VXMParamsStack stack;
    params->ToVXMParamsStack(&stack);
    VXM_FACE* faceArray = fromVXMQList(faces);
    stack.faces = faceArray;
    stack.faceCount = faceArray ? faces.size() : 0;
    if (m_replaceCheck) {
        // The engine takes a plain function pointer, so the lambda captures nothing and gets the
        // bridge through the user argument.
        VxmPlatformSetReplaceCheck(
            m_platform,
            [](void* user, const char* replaced, const char* written) -> const char* {
                auto* self = static_cast<QVXMPlatform*>(user);
                const QString why = self->m_replaceCheck(replaced ? QString::fromUtf8(replaced) : QString(),
                    QString::fromUtf8(written));
                // The text is kept in a member because the returned pointer must outlive this
                // lambda; a local QByteArray would be gone by the time the engine reads it. An
                // empty answer is passed on as null.
                self->m_replaceRefusal = why.toUtf8();
                return why.isEmpty() ? nullptr : self->m_replaceRefusal.constData();
            },
            this);
    }
    const int status = m_platform->ProcessImageFromPath(in.constData(), out.constData(), &stack, doAnalysis,
        saveSettings, crop, fixExifOrientation, text.constData(), watermark, nullptr, nullptr, fileNumber,
        filesTotal, rawLib, raw, Environment::aiEngineDynamic(), detector);
    // Removes the hook together with its pointer to this bridge, so later engine work cannot call
    // into it.
    if (m_replaceCheck)
        VxmPlatformSetReplaceCheck(m_platform, nullptr, nullptr);
    std::free(faceArray);
    m_writeFailure = QString::fromUtf8(VxmPlatformGetWriteFailure(m_platform));
    return status;
}

int QVXMPlatform::applyCorrection(
    QVXMParams* params, VXMDetector* detector, const QVXMAIDetection& detection, bool fullSize)
{
    // At least one set is required because params[0] is passed on for updating below. It is the
    // caller's own set, not a copy.
    if (!m_platform || !params || params->count() < 1)
        return -1;
    VXMParamsStack stack;
    params->ToVXMParamsStack(&stack);
    updateVxmParamsForApply(&params->params[0], detection);
    return m_platform->ApplyCorrection(&stack, detector, fullSize);
}

int QVXMPlatform::applyCorrectionFullAsync(QVXMParams* params, VXMDetector* detector, const QVXMAIDetection& detection)
{
    if (!m_platform || !params || params->count() < 1)
        return -1;
    VXMParamsStack stack;
    params->ToVXMParamsStack(&stack);
    updateVxmParamsForApply(&params->params[0], detection);
    // The bridge is passed as a raw pointer and may be gone when progress arrives; the callback
    // resolves that through the live list. The status returned here is that of the call itself,
    // not of the finished correction.
    return m_platform->ApplyCorrectionFullAsync(&stack, &QVXMPlatform::correctionCallBack, this, detector);
}

int QVXMPlatform::applyPhotoshopColorCorrection(bool fullSize)
{
    return m_platform ? m_platform->ApplyPhotoshopColorCorrection(fullSize) : -1;
}

int QVXMPlatform::toLowRes()
{
    return m_platform ? m_platform->toLowRes() : -1;
}

bool QVXMPlatform::correctionCallBack(int done, int total, void* userData)
{
    auto* bridge = static_cast<QVXMPlatform*>(userData);
    QMutexLocker lock(&liveBridgesMutex());
    // The pointer is only compared with the set's entries until it is known to be live. The signal
    // is emitted with the mutex held, so the bridge can't leave the list meanwhile, but a directly
    // connected slot must not create or destroy a bridge.
    if (bridge && liveBridges().contains(bridge))
        emit bridge->progress(done, total);
    return false;
}

// ---- Image queries ------------------------------------------------------

bool QVXMPlatform::describeImage(VXMImageTransfer* out, bool original, bool fullSize) const
{
    // Zeroed before the platform test, so out is defined even without an engine object. out itself
    // must not be null.
    std::memset(out, 0, sizeof(*out));
    return m_platform && m_platform->GetImage(out, original, fullSize) == 0;
}

int QVXMPlatform::getHistogram(VXM_HISTOGRAM* out, VXMCropSettings* crop, bool original)
{
    // Also covers a missing engine object, since hasImage() is then false; the call below needs no
    // null test of its own.
    if (!hasImage())
        return -3;
    return m_platform->GetHistogram(out, crop, original, 0);
}

QSize QVXMPlatform::lowResImageSize() const
{
    VXMImageTransfer image;
    // Failure gives 0 x 0, not the default QSize(), whose sides are -1.
    return describeImage(&image, true, false) ? QSize(image.width, image.height) : QSize(0, 0);
}

QSize QVXMPlatform::fullResImageSize() const
{
    VXMImageTransfer image;
    return describeImage(&image, true, true) ? QSize(image.width, image.height) : QSize(0, 0);
}

bool QVXMPlatform::hasImage() const
{
    VXMImageTransfer image;
    return describeImage(&image, true, true) && image.width > 0 && image.height > 0;
}

uint8_t* QVXMPlatform::getOriginalFullBuffer8(int* width, int* height, int* stride, int* bgr, int* alpha) const
{
    VXMImageTransfer image;
    const bool ok = describeImage(&image, true, true);
    if (!ok)
        std::memset(&image, 0, sizeof(image));
    if (width)
        *width = image.width;
    if (height)
        *height = image.height;
    if (stride)
        *stride = image.stride;
    if (bgr)
        *bgr = image.isBGR ? 1 : 0;
    if (alpha)
        *alpha = image.hasAlpha ? 1 : 0;
    return ok ? image.data : nullptr;
}

// Scales by the ratio of the two image sizes, each axis on its own. With 1200 x 800 low and 6000 x
// 4000 full, (300, 200) becomes (1500, 1000), and back again with toFullSize false. Failure
// returns (0, 0), which looks the same as the top left corner.
QPoint QVXMPlatform::transformPoint(const QPoint& point, bool toFullSize) const
{
    VXMImageTransfer low;
    VXMImageTransfer full;
    if (!describeImage(&low, true, false) || !describeImage(&full, true, true))
        return QPoint(0, 0);
    if (toFullSize)
        return QPoint(scaled(point.x(), full.width, low.width), scaled(point.y(), full.height, low.height));
    return QPoint(scaled(point.x(), low.width, full.width), scaled(point.y(), low.height, full.height));
}

QRect QVXMPlatform::transformRect(const QRect& rect, bool toFullSize) const
{
    const QPoint topLeft = transformPoint(rect.topLeft(), toFullSize);
    // Width and height are scaled as if they were a point. Position and size are rounded down
    // separately, so the right edge can fall short: from 300 to 100 wide, x 50 and width 50 both
    // give 16 and end at 32, while 100 alone maps to 33.
    const QPoint size = transformPoint(QPoint(rect.width(), rect.height()), toFullSize);
    return QRect(topLeft.x(), topLeft.y(), size.x(), size.y());
}

// ---- Faces --------------------------------------------------------------

QString QVXMPlatform::faceSearchFailure() const
{
    const char* why = nullptr;
    // Only state 3 produces a message; any other state, or no engine object, gives an empty
    // string.
    if (!m_platform || VxmPlatformGetFaceSearch(m_platform, &why) != 3)
        return QString();
    return why ? QString::fromUtf8(why) : tr("the face detector did not run");
}

int QVXMPlatform::getFaceList(VXM_FACE** faces, int* count)
{
    if (!hasImage())
        return -3;
    return m_platform->GetFaceList(faces, count);
}

int QVXMPlatform::getFaceListFD(VXM_FACE_FD** faces, int* count)
{
    if (!hasImage())
        return -3;
    return m_platform->GetFaceListFD(faces, count);
}

int QVXMPlatform::replaceFace(const VXM_FACE* face)
{
    return m_platform ? m_platform->ReplaceFace(face) : -1;
}

int QVXMPlatform::addFaces(VXM_FACE* face, int count)
{
    // Exactly one face is accepted per call, since a single new id is worked out. The caller's
    // face is changed: it receives the id and its updated rectangle and angle.
    if (count != 1 || !face || !m_platform)
        return -1;
    VXM_FACE* list = nullptr;
    int listCount = 0;
    uint32_t id = 1;
    if (m_platform->GetFaceList(&list, &listCount) == 0) {
        // Existing ids 3 and 7 give 8. The search starts at 1, so an empty list gives 2; the id 1
        // is used only when the list can't be read.
        uint32_t largest = 1;
        for (int i = 0; list && i < listCount; ++i)
            largest = std::max(largest, uint32_t(list[i].id));
        id = largest + 1;
    }
    face->id = int32_t(id);
    VxmPlatformUpdateFaceRectAndAngle(face);
    return m_platform->AddFaces(face, 1);
}

int QVXMPlatform::ResetFaces()
{
    return m_platform ? m_platform->ResetFaces() : -1;
}

void QVXMPlatform::updateFaceRectAndAngle(VXM_FACE* face)
{
    if (face)
        VxmPlatformUpdateFaceRectAndAngle(face);
}

// Returns a calloc block that the caller must release with std::free, or null for an empty list or
// a failed allocation. Only id, roll and the eye positions are copied; other fields start at zero
// and the update call works on that state.
VXM_FACE* QVXMPlatform::fromVXMQList(const QList<VXM_FACE>& faces)
{
    if (faces.isEmpty())
        return nullptr;
    auto* array = static_cast<VXM_FACE*>(std::calloc(size_t(faces.size()), sizeof(VXM_FACE)));
    if (!array)
        return nullptr;
    for (int i = 0; i < faces.size(); ++i) {
        const VXM_FACE& from = faces.at(i);
        VXM_FACE& to = array[i];
        to.id = from.id;
        to.roll = from.roll;
        to.eye1X = from.eye1X;
        to.eye1Y = from.eye1Y;
        to.eye2X = from.eye2X;
        to.eye2Y = from.eye2Y;
        VxmPlatformUpdateFaceRectAndAngle(&to);
    }
    return array;
}

// ---- Queries --------------------------------------------------------------

bool QVXMPlatform::isRaw(const QString& path, std::string* make, std::string* model)
{
    void* handle = Environment::rawLibHandle();
    // Without the raw library handle the answer is false and the path is not examined.
    if (!handle)
        return false;
    const QByteArray file = path.toUtf8();
    return VxmPlatformRawIsSupported(file.constData(), make, model, handle);
}

int QVXMPlatform::getImageProperties(bool* isRaw, std::string* make, std::string* model, int* width, int* height)
{
    return m_platform ? m_platform->GetImageProperties(isRaw, make, model, width, height) : -1;
}

QStringList QVXMPlatform::getListOfLutGuids()
{
    QStringList guids;
    if (!m_platform)
        return guids;
    for (const std::string& guid : m_platform->GetListOfLuts())
        guids.append(QString::fromUtf8(guid.data(), int(guid.size())));
    return guids;
}

void QVXMPlatform::GetAutoSkintoneParameters(int skintoneType, int* lutStrength, int* exposureStrength)
{
    // Both outputs are set to 0 first, so they are defined even without an engine object; either
    // pointer may be null here.
    if (lutStrength)
        *lutStrength = 0;
    if (exposureStrength)
        *exposureStrength = 0;
    if (m_platform)
        m_platform->GetAutoSkintoneParameters(skintoneType, lutStrength, exposureStrength);
}

VXMDetector* QVXMPlatform::defaultDetector()
{
    // Allocated with new and handed to the caller, who must delete it.
    auto* detector = new VXMDetector;
    std::memset(detector, 0, sizeof(*detector));
    return detector;
}

void QVXMPlatform::resetDetector(VXMDetector* detector, bool doBGDetection)
{
    if (!detector)
        return;
    // Dark skin and scene label are saved across the clearing; the background flag comes from the
    // argument and all else returns to zero. Any further field that has to survive a reset must be
    // saved and restored here too.
    const bool darkSkin = detector->isDarkSkin;
    const int32_t sceneLabel = detector->sceneLabel;
    std::memset(detector, 0, sizeof(*detector));
    detector->isDarkSkin = darkSkin;
    detector->sceneLabel = sceneLabel;
    detector->bDoBGDetection = doBGDetection;
}

// ---- Default parameter sets ---------------------------------------------

void QVXMPlatform::initializeDefaultParams(VXMParams* params)
{
    DefaultParams::initializeDefaultParams(params);
}

void QVXMPlatform::initializeDefaultLumvaneParams(VXMParams* params)
{
    DefaultParams::initializeDefaultLumvaneParams(params);
}

void QVXMPlatform::initializeEmptyParams(VXMParams* params)
{
    DefaultParams::initializeEmptyParams(params);
}

VXMParams* QVXMPlatform::defaultParams()
{
    return DefaultParams::defaultParams();
}

void QVXMPlatform::initializeDefaultRawParams(QSharedPointer<VXMRAWParams> raw)
{
    DefaultParams::initializeDefaultRawParams(raw);
}

QSharedPointer<VXMRAWParams> QVXMPlatform::defaultRawParams()
{
    return DefaultParams::defaultRawParams();
}
