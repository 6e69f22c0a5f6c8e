// Process-wide slots and switches: AI engines, the scene-detection holder,
// the processing delegate, feature switches, display colour space, file
// types and the OpenGL probe.

#include "Environment.h"

#include "ClipartDetectionObserver.h"
#include "SDEngineHolderBase.h"

#include <QDebug>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QSurfaceFormat>

// Keeps process-wide state in static members behind simple accessors, and adds file-type lookups
// and an OpenGL probe. While a scene-detection holder is set, the general and skintone engines
// come from it; otherwise the separately stored pointers serve. The setters store engine, holder,
// delegate and library pointers as given and delete nothing. The accessors take no lock, whereas
// the list of failed models at the end has its own mutex and is handed over and emptied in one
// step.
QHash<QString, double> Environment::aspectsCache { { QString(), 1.5 } };
bool Environment::m_hideSubcategoryPresets = true;
QReadWriteLock Environment::m_sdEngineReloadLock;

IVXMAIEngine* Environment::m_aiEngine = nullptr;
IVXMAIEngine* Environment::m_aiEngineSkintone = nullptr;
IVXMAIEngine* Environment::m_aiEngineDynamic = nullptr;
IVXMAIEngine* Environment::m_aiEngineAicolor = nullptr;
IVXMAIEngine* Environment::m_aiEngineFDfront = nullptr;
IVXMAIEngine* Environment::m_aiEngineFDback = nullptr;
IVXMAIEngine* Environment::m_aiEngineFacemesh = nullptr;
// May be null. Every method here that uses the holder tests for that and has its own fallback.
SDEngineHolderBase* Environment::m_SDEngineHolder = nullptr;
QString Environment::m_sdModelPath;
IVXMProcessingDelegate* Environment::m_processingDelegate = nullptr;
void* Environment::m_rawLibHandle = nullptr;
// Detection starts enabled, and observers hear of changes only, so one that needs the current
// state must ask for it.
bool Environment::m_doClipartDetection = true;
QList<ClipartDetectionObserver*> Environment::m_clipartDetectionObservers;
bool Environment::m_imagesNeedCategoryPresetOnLoad = true;
bool Environment::m_needSkintoneDetection = true;
bool Environment::m_isPhotoshopPlugin = false;
bool Environment::m_showBuyMore = true;
QColorSpace Environment::m_dislpayColorSpace { QColorSpace::SRgb };
VXMTOPHEADParams Environment::m_vxmtopheadParams;
QStringList Environment::m_supportedFileTypes;

IVXMAIEngine* Environment::aiEngine()
{
    // A holder takes precedence even when its own engine pointer is null. The pointer from
    // setAiEngine is kept meanwhile and shows again once the holder is set back to null.
    return m_SDEngineHolder ? m_SDEngineHolder->m_sdEngine : m_aiEngine;
}

IVXMAIEngine* Environment::aiEngineSkintone()
{
    // Follows the same precedence as aiEngine, so both engines switch source together.
    return m_SDEngineHolder ? m_SDEngineHolder->m_skintoneEngine : m_aiEngineSkintone;
}

void Environment::setAiEngine(IVXMAIEngine* engine)
{
    m_aiEngine = engine;
}

void Environment::setAiEngineSkintone(IVXMAIEngine* engine)
{
    m_aiEngineSkintone = engine;
}

IVXMAIEngine* Environment::aiEngineDynamic()
{
    return m_aiEngineDynamic;
}

void Environment::setAiEngineDynamic(IVXMAIEngine* engine)
{
    m_aiEngineDynamic = engine;
}

IVXMAIEngine* Environment::aiEngineAicolor()
{
    return m_aiEngineAicolor;
}

void Environment::setAiEngineAicolor(IVXMAIEngine* engine)
{
    m_aiEngineAicolor = engine;
}

IVXMAIEngine* Environment::aiEngineFDfront()
{
    return m_aiEngineFDfront;
}

void Environment::setAiEngineFDfront(IVXMAIEngine* engine)
{
    m_aiEngineFDfront = engine;
}

IVXMAIEngine* Environment::aiEngineFDback()
{
    return m_aiEngineFDback;
}

void Environment::setAiEngineFDback(IVXMAIEngine* engine)
{
    m_aiEngineFDback = engine;
}

IVXMAIEngine* Environment::aiEngineFacemesh()
{
    return m_aiEngineFacemesh;
}

void Environment::setAiEngineFacemesh(IVXMAIEngine* engine)
{
    m_aiEngineFacemesh = engine;
}

void Environment::setSDEngineHolder(SDEngineHolderBase* holder)
{
    m_SDEngineHolder = holder;
}

SDEngineHolderBase* Environment::sdEngineHolder()
{
    return m_SDEngineHolder;
}

bool Environment::hasModelForSDuid(int uid)
{
    // Without a holder every uid counts as available, although loadSDEngine then returns false for
    // it.
    return m_SDEngineHolder ? m_SDEngineHolder->hasModelForSDuid(uid) : true;
}

bool Environment::loadSDEngine(int uid)
{
    if (!m_SDEngineHolder)
        return false;
    // Success means that the holder returned the very uid asked for: a request for 7 answered with
    // 3 counts as a failure.
    return m_SDEngineHolder->loadSDEngine(uid) == uid;
}

QString Environment::loadedSDPath()
{
    return m_sdModelPath;
}

void Environment::setLoadedSDPath(const QString& path)
{
    // Just records the path; setting it loads nothing.
    m_sdModelPath = path;
}

IVXMProcessingDelegate* Environment::processingDelegate()
{
    return m_processingDelegate;
}

void Environment::setProcessingDelegate(IVXMProcessingDelegate* delegate)
{
    m_processingDelegate = delegate;
}

void* Environment::rawLibHandle()
{
    return m_rawLibHandle;
}

void Environment::setRawLibHandle(void* handle)
{
    // Stored as an opaque value: replacing it does not close the previous handle.
    m_rawLibHandle = handle;
}

bool Environment::isClipartDetectionEnabled()
{
    return m_doClipartDetection;
}

void Environment::setClipartDetectionEnabled(bool enabled)
{
    // Setting the current value again notifies nobody, which also ends the recursion when an
    // observer repeats the same setting.
    if (enabled == m_doClipartDetection)
        return;
    // Changed before the observers run, so that isClipartDetectionEnabled already gives them the
    // new value.
    m_doClipartDetection = enabled;
    // A copy, so that an observer may unregister itself while called.
    const QList<ClipartDetectionObserver*> observers = m_clipartDetectionObservers;
    // The loop walks the copy, so an observer removed by another one during the loop is still
    // called and has to stay alive until the loop ends.
    for (ClipartDetectionObserver* observer : observers)
        observer->observe(enabled);
}

void Environment::addClipartDetectionObserver(ClipartDetectionObserver* observer)
{
    // Duplicates are not filtered: an observer added twice is called twice per change. The pointer
    // must stay valid until it is removed.
    m_clipartDetectionObservers.append(observer);
}

void Environment::removeClipartDetectionObserver(ClipartDetectionObserver* observer)
{
    // Drops every entry for the observer, so one call undoes repeated registrations.
    m_clipartDetectionObservers.removeAll(observer);
}

bool Environment::imagesNeedCategoryPresetOnLoad()
{
    return m_imagesNeedCategoryPresetOnLoad;
}

void Environment::setImagesNeedCategoryPresetOnLoad(bool need)
{
    m_imagesNeedCategoryPresetOnLoad = need;
}

bool Environment::needSkintoneDetection()
{
    return m_needSkintoneDetection;
}

void Environment::setNeedSkintoneDetection(bool need)
{
    m_needSkintoneDetection = need;
}

bool Environment::isPhotoshopPlugin()
{
    return m_isPhotoshopPlugin;
}

void Environment::setIsPhotoshopPlugin(bool plugin)
{
    m_isPhotoshopPlugin = plugin;
}

bool Environment::showBuyMore()
{
    return m_showBuyMore;
}

void Environment::setShowBuyMore(bool show)
{
    m_showBuyMore = show;
}

void Environment::setDisplayColorSpace(const char* profile, int length)
{
    // An empty profile keeps the current colour space, unlike an unusable one, which resets it to
    // sRGB below.
    if (length == 0)
        return;
    qInfo() << "setDisplayColorSpace len: " << length;
    QColorSpace space;
    if (profile && length > 0)
        space = QColorSpace::fromIccProfile(QByteArray(profile, length));
    // Catches both a profile that Qt could not parse and a null pointer or negative length, for
    // which the default-constructed, invalid space was left in place.
    if (!space.isValid()) {
        qInfo() << "displayColorSpace invalid, setting to sRgb";
        space = QColorSpace(QColorSpace::SRgb);
    }
    m_dislpayColorSpace = space;
}

QColorSpace Environment::displayColorSpace()
{
    return m_dislpayColorSpace;
}

VXMTOPHEADParams Environment::getVXMTOPHEADParams()
{
    return m_vxmtopheadParams;
}

void Environment::setVXMTOPHEADParams(const VXMTOPHEADParams& params)
{
    m_vxmtopheadParams = params;
}

void Environment::setSupportedFileTypes(const QStringList& types)
{
    m_supportedFileTypes = types;
}

QStringList Environment::supportedFileTypes()
{
    return m_supportedFileTypes;
}

QStringList Environment::supportedExtensions()
{
    QStringList extensions;
    // Each known type brings both of its spellings, whichever was listed: "JPEG" and "gif" give
    // jpg, jpeg, gif. Listing both "jpg" and "jpeg" repeats the pair, which does not affect the
    // lookup in isSupportedExtension. Unknown types keep their original case.
    for (const QString& type : m_supportedFileTypes) {
        const QString lower = type.toLower();
        if (lower == QLatin1String("jpeg") || lower == QLatin1String("jpg"))
            extensions << QStringLiteral("jpg") << QStringLiteral("jpeg");
        else if (lower == QLatin1String("tiff") || lower == QLatin1String("tif"))
            extensions << QStringLiteral("tif") << QStringLiteral("tiff");
        else if (lower == QLatin1String("bmp"))
            extensions << QStringLiteral("bmp");
        else if (lower == QLatin1String("png"))
            extensions << QStringLiteral("png");
        else
            extensions << type;
    }
    return extensions;
}

bool Environment::isSupportedExtension(const QString& ext)
{
    const QStringList extensions = supportedExtensions();
    // An empty list means no restriction, so any extension is accepted until file types are set.
    // The extension is compared without a leading dot: "JPG" matches, ".jpg" does not.
    return extensions.isEmpty() || extensions.contains(ext, Qt::CaseInsensitive);
}

QStringList Environment::supportedRawExtensions()
{
    // A fixed list, independent of setSupportedFileTypes. It also holds heif, heic, hif and psd,
    // so these count as raw for isSupportedRawExtension.
    return { QStringLiteral("nef"), QStringLiteral("orf"), QStringLiteral("cr2"),  QStringLiteral("raw"),
             QStringLiteral("pef"), QStringLiteral("arw"), QStringLiteral("nrw"),  QStringLiteral("srw"),
             QStringLiteral("rw2"), QStringLiteral("dng"), QStringLiteral("rwl"),  QStringLiteral("raf"),
             QStringLiteral("crw"), QStringLiteral("mrw"), QStringLiteral("dcr"),  QStringLiteral("cr3"),
             QStringLiteral("heif"), QStringLiteral("heic"), QStringLiteral("hif"), QStringLiteral("psd") };
}

bool Environment::isSupportedRawExtension(const QString& ext)
{
    return supportedRawExtensions().contains(ext, Qt::CaseInsensitive);
}

bool Environment::isOpenGLAvailable()
{
    QSurfaceFormat format;
    // Context and surface ask for the same format, as a context can be made current only on a
    // compatible surface. Both exist just for this probe, which needs a running QGuiApplication.
    format.setVersion(4, 3);

    QOpenGLContext context;
    context.setFormat(format);
    const bool contextValid = context.create() && context.isValid();

    QOffscreenSurface surface;
    surface.setFormat(format);
    surface.create();
    // Read before destroy(), after which the surface would no longer report itself as valid.
    const bool surfaceValid = surface.isValid();

    surface.destroy();
    return contextValid && surfaceValid;
}

namespace {

// A function-local static is constructed on first use, so it is ready whatever the initialisation
// order of other statics.
QMutex& modelFailureLock()
{
    static QMutex lock;
    return lock;
}

QStringList& modelFailureList()
{
    // Callers must hold modelFailureLock for as long as they use this reference.
    static QStringList list;
    return list;
}

} // namespace

void Environment::reportModelFailure(const QString& path)
{
    QMutexLocker lock(&modelFailureLock());
    // A path is listed once however often it fails, in the order of first reports. After
    // takeModelFailures has emptied the list, it can be listed again.
    if (!modelFailureList().contains(path))
        modelFailureList().append(path);
}

QStringList Environment::takeModelFailures()
{
    QMutexLocker lock(&modelFailureLock());
    QStringList taken;
    // Swapping under the lock reads and clears in one step, so a report from another thread lands
    // either in this result or in the next.
    taken.swap(modelFailureList());
    return taken;
}
