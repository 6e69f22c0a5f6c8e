/*
 * Gives a host application its entry points: the editing window, a calculation without a window,
 * the about box, and the setup of Qt. The three exported calls swap in the library's message
 * handler, make a QApplication or use the host's, run an event loop and undo their setup before
 * returning. DoUI and CalcAutoSDParameters work on the host's parameter stack through a view, so
 * their changes land directly in the host's memory. Engines, processing delegate and folders are
 * process-wide state in Environment, which is why the order of teardown matters.
 */
#include "PluginEntry.h"

#include <dlfcn.h>
#include <xcb/xcb.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPalette>
#include <QSettings>
#include <QSysInfo>
#include <QThreadPool>
#include <QTimer>
#include <QTranslator>
#include <QWindow>
#include <QtDebug>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "AboutDialog.h"
#include "AutoVXMProcessingDelegate.h"
#include "Environment.h"
#include "HostText.h"
#include "IVXMPlatform.h"
#include "KeyPressEventMonitor.h"
#include "MacDisplayProfileMonitor.h"
#include "MainWindowOptions.h"
#include "MainWindowResources.h"
#include "PluginMainWindow.h"
#include "Preset.h"
#include "QVXMAIDetection.h"
#include "QVXMParams.h"
#include "QVXMPlatform.h"
#include "BuiltInResources.h"
#include "SDGroupManager.h"
#include "VXMRecords.h"
#include "WindowFit.h"

// Declared outside the namespaces because Qt generates this function at global scope. Inside the
// unnamed namespace the same line would declare a different function.
int qInitResources_translations();

namespace {

const char kVersion[] = "1.4.1.500";
// libraryFile needs only the address of this array, which lies inside the library, and not its
// text.
const char kSelf[] = "LumvaneUILibrary";
// DoUI stores this in pcOpacity of layer 0 as a marker, in place of a strength.
const int kNoForcedPreset = -1;

QString text(const char* value)
{
    return value ? QString::fromLatin1(value) : QString();
}

// The library's own file, or empty.
QString libraryFile()
{
    // dladdr reports which loaded file contains an address and returns 0 on failure. The name may
    // be relative, depending on how the library was loaded, so it is made absolute.
    Dl_info info {};
    if (!dladdr(static_cast<const void*>(kSelf), &info) || !info.dli_fname)
        return QString();
    return QFileInfo(QFile::decodeName(info.dli_fname)).absoluteFilePath();
}

QString libraryFolder()
{
    const QString file = libraryFile();
    return file.isEmpty() ? QString() : QFileInfo(file).absolutePath();
}

// Set up by the first configureApp: the library's messages have a log.
bool g_loggingReady = false;

// The host's message handler, put back when a call of the host's returns:
// the library's log takes the messages of the library's own calls only (once
// configureApp has set it up), and no handler of the library's stays
// installed once the host unloads it.
class CallMessages {
public:
    // Installing a handler returns the previous one, and this is how the host's handler is read.
    // Until logging is set up, that same handler goes straight back in.
    CallMessages()
        : m_host(qInstallMessageHandler(nullptr))
    {
        qInstallMessageHandler(g_loggingReady ? &Environment::redirectMessageOutput : m_host);
    }
    // Puts the host's handler back whatever was installed during the call. Nested objects unwind
    // correctly, because each restores what it found.
    ~CallMessages() { qInstallMessageHandler(m_host); }
    CallMessages(const CallMessages&) = delete;
    CallMessages& operator=(const CallMessages&) = delete;

private:
    QtMessageHandler m_host;
};

// Declared early because CallApplication uses it, while the definition stands further down.
QString configureProcess(const char* productId);

// Whether Qt can make its application here, checked before it tries: without
// a display, or with an X server that does not answer, Qt would abort the
// host. An X connection of its own is held until release(), so that the
// server, which may reset once its last client leaves, stays up while Qt
// connects.
class DisplayCheck {
public:
    DisplayCheck()
    {
        const char* platform = std::getenv("QT_QPA_PLATFORM");
        // A platform named in QT_QPA_PLATFORM decides first. Without one, X is assumed if DISPLAY
        // is set or if there is no Wayland display either.
        const bool xcb = platform && *platform ? std::strncmp(platform, "xcb", 3) == 0
                                               : std::getenv("DISPLAY") || !std::getenv("WAYLAND_DISPLAY");
        if (!xcb) {
            // A platform other than X is not tried out. A named one, such as "offscreen", is
            // accepted as it is, and otherwise a Wayland display has to be set.
            m_usable = (platform && *platform) || std::getenv("WAYLAND_DISPLAY");
            return;
        }
        // Leaves m_usable false: X was chosen, but there is no display to connect to.
        if (!std::getenv("DISPLAY"))
            return;
        // xcb_connect returns an object even when the connection fails, so the error has to be
        // asked for separately. Such an object still has to be disconnected, which release() does.
        m_hold = xcb_connect(nullptr, nullptr);
        m_usable = m_hold && !xcb_connection_has_error(m_hold);
    }
    ~DisplayCheck() { release(); }
    DisplayCheck(const DisplayCheck&) = delete;
    DisplayCheck& operator=(const DisplayCheck&) = delete;

    bool usable() const { return m_usable; }
    // May be called more than once. The callers release the connection as soon as the application
    // exists, and the destructor then finds nothing left to do.
    void release()
    {
        if (m_hold)
            xcb_disconnect(m_hold);
        m_hold = nullptr;
    }

private:
    bool m_usable = false;
    xcb_connection_t* m_hold = nullptr;
};

// The callers read layer 0 and follow these pointers without further checks, so this has to pass
// first. A stack holds one to four layers.
bool usableStack(const VXMParamsStack* stack)
{
    return stack && stack->count >= 1 && stack->count <= 4 && stack->params && stack->masks && stack->crop;
}

void setApplicationLook(QApplication* app, const QString& style)
{
    app->setStyleSheet(style);
    QPalette palette = QApplication::palette();
    // An alpha of 0 makes this brush fully transparent, so the red does not show.
    palette.setBrush(QPalette::Disabled, QPalette::Light, QBrush(QColor(255, 0, 0, 0)));
    QApplication::setPalette(palette);
}

// The application of one call: made here unless the host keeps one, with
// the library's resources, identity, bin folder and style sheet.
class CallApplication {
public:
    CallApplication(const char* productId, bool offscreen)
    {
        if (!QCoreApplication::instance()) {
            // The scaling policy and the attributes below take effect only if they are set before
            // the application object is made. They are skipped when the host already has one.
            QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
            QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
            QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, true);
            QCoreApplication::setAttribute(Qt::AA_PluginApplication, true);
            // Builds the command line "lumvane -platform offscreen", which lets Qt start without a
            // display. Otherwise Qt gets no arguments and picks the platform itself.
            if (offscreen) {
                m_argv[0] = m_name;
                m_argv[1] = m_option;
                m_argv[2] = m_platform;
                m_argc = 3;
            }
            m_app = std::make_unique<QApplication>(m_argc, m_argc ? m_argv : nullptr);
        }
        const QString style = configureProcess(productId);
        const QString bin = libraryFolder();
        Environment::setBinDirectory(bin);
        Environment::setResourcesDirectory(Environment::resourcesDirectoryOf(bin));
        // A host may run a core or GUI application without widgets, which has no style sheet. The
        // cast then gives null and the step is skipped.
        if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
            app->setStyleSheet(style);
    }

    // The body runs before the members are destroyed, so an application made here is still alive
    // while the translator is removed and the pending deletions are delivered.
    ~CallApplication()
    {
        uninstallTranslation();
        // What the window's objects left for the loop goes before the
        // application does.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Called after the constructor and before a window is built, because texts are translated when
    // they are set. CalcAutoSDParameters leaves it out, as it shows no window. When no translation
    // is found, nothing is installed.
    void installTranslation()
    {
        m_translator.reset(Environment::loadTranslation(Environment::locale()));
        if (m_translator)
            QCoreApplication::installTranslator(m_translator.get());
    }

    void uninstallTranslation()
    {
        if (m_translator)
            QCoreApplication::removeTranslator(m_translator.get());
        m_translator.reset();
    }

private:
    // QApplication keeps references to the argument count and array for its whole life. They are
    // therefore members, declared before m_app so that they are destroyed after it.
    int m_argc = 0;
    char m_name[9] = "lumvane";
    char m_option[10] = "-platform";
    char m_platform[10] = "offscreen";
    char* m_argv[4] = {};
    std::unique_ptr<QApplication> m_app;
    std::unique_ptr<QTranslator> m_translator;
};

// Lets what the window started on the pool end before the host's objects
// and the application go. A document's last reference may drop on a worker,
// which posts its deletion to this thread: that is delivered here too.
void finishWindowWork()
{
    QThreadPool* pool = QThreadPool::globalInstance();
    // The wait is cut into slices of 20 ms with events delivered in between. Waiting in one go
    // could block for good if a worker needed this thread to handle an event before it could
    // finish.
    while (!pool->waitForDone(20))
        QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
    // Deferred deletions have to be asked for by type, because outside an event loop a plain
    // sendPostedEvents leaves them in the queue.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Nothing of the host's or of a finished call stays registered.
void clearEngines()
{
    Environment::setAiEngine(nullptr);
    Environment::setAiEngineDynamic(nullptr);
    Environment::setAiEngineSkintone(nullptr);
    Environment::setAiEngineAicolor(nullptr);
}

// The monitor is tied to the native handle of the window, so the window has to outlive it. DoUI
// declares the window first for that reason.
std::unique_ptr<MacDisplayProfileMonitor> watchDisplayProfile(QWindow& window)
{
    auto monitor = std::make_unique<MacDisplayProfileMonitor>(
        reinterpret_cast<void*>(window.winId()), [](char* data, int length) {
            qInfo() << "Display Profile Changed!";
            Environment::setDisplayColorSpace(data, length);
        });
    // Called once directly, so the current display is dealt with at the start and not only after a
    // change.
    monitor->onDisplayProfileChanged();
    return monitor;
}

} // namespace

// Shows the editing window and blocks until it is closed. It returns 1 when the event loop ends
// with code 0, and 0 for any other code or when the call is refused. The refusals come before
// anything is registered, so they have nothing to undo.
extern "C" int DoUI(const char* productId, void*, void*, int flags, IVXMPlatform* host, VXMParamsStack* stack, void*,
    void*, IVXMAIEngine* sceneEngine, IVXMAIEngine* dynamicEngine, IVXMAIEngine* skintoneEngine,
    IVXMAIEngine* aicolorEngine, char* buffer)
{
    const CallMessages messages;
    if (!host || !usableStack(stack)) {
        qWarning() << "DoUI refused: no engine host object or no usable parameter stack";
        return 0;
    }
    DisplayCheck display;
    if (!display.usable()) {
        qWarning() << "DoUI refused: no display";
        return 0;
    }
    CallApplication call(productId, false);
    // The application now has its own connection, so the one that kept the server up can go.
    display.release();
    call.installTranslation();

    Environment::setAiEngine(sceneEngine);
    Environment::setAiEngineDynamic(dynamicEngine);
    Environment::setAiEngineSkintone(skintoneEngine);
    Environment::setAiEngineAicolor(aicolorEngine);

    QSettings settings;
    const bool openGL = AutoVXMProcessingDelegate::useDynamicOpenGL(settings);
    auto delegate = std::make_unique<AutoVXMProcessingDelegate>(openGL);
    Environment::setProcessingDelegate(delegate->delegate());
    AutoVXMProcessingDelegate::logChoice(openGL);
    // The host and Environment now both hold the bare pointer, while the unique_ptr here remains
    // the owner.
    host->setProcessingDelegate(delegate->delegate());

    // The host gets its strength back unless Apply writes the stack.
    const int32_t foundStrength = stack->params[0].pcOpacity;
    auto params = std::make_unique<QVXMParams>(stack);
    // With flags 0 the marker replaces the host's strength and the buffer's name is ignored. With
    // flags 1 and an empty buffer the host's strength stays in place. With flags 1 and a name, the
    // block below sets the marker after all and passes the name on as the preset to open.
    if (!(flags & 1))
        params->params[0].pcOpacity = kNoForcedPreset;
    auto* options = new MainWindowOptions;
    const QString name = hosttext::read(buffer);
    if (flags != 0 && !name.isEmpty()) {
        params->params[0].pcOpacity = kNoForcedPreset;
        options->presetName = name;
    }
    auto platform = std::make_unique<QVXMPlatform>(host, true);

    int result = 1;
    bool handedBack = false;
    {
        // The objects in this block are destroyed in reverse order: the key monitor before the
        // window whose action it triggers, and the profile monitor before this window. All of them
        // go before the platform and the parameters that the main window points to.
        QWindow profileWindow;
        const std::unique_ptr<MacDisplayProfileMonitor> profile = watchDisplayProfile(profileWindow);
        PluginMainWindow window(platform.get(), params.get(), options, nullptr, buffer);
        window.setWindowModality(Qt::ApplicationModal);
        window.setWindowFlags(Qt::Dialog);
        fitWindowToScreen(&window);
        window.show();
        QAction* zoomIn = window.zoomInAction();
        KeyPressEventMonitor keys([zoomIn] {
            if (zoomIn)
                zoomIn->activate(QAction::Trigger);
        });
        result = QApplication::exec();
        // Has to be read while the window still exists, because the restore of the strength
        // further down depends on it.
        handedBack = window.handedBack();
    }
    // Work started by the window may still use the platform and the parameters, so it has to end
    // before they are released.
    finishWindowWork();
    platform.reset();
    params.reset();
    // The view writes into the host's own record, so without this line a cancelled window would
    // leave the marker -1 there as the strength.
    if (!handedBack)
        stack->params[0].pcOpacity = foundStrength;
    // The host's own corrections must not reach the delegate deleted below.
    host->setProcessingDelegate(nullptr);
    delegate.reset();
    Environment::setProcessingDelegate(nullptr);
    clearEngines();
    return result == 0 ? 1 : 0;
}

// Applies the automatic corrections without showing a window. A group name that matches a scene
// preset has the scene detected and that scene's preset copied in. Automatic skin tone and
// automatic colour also trigger the detection by themselves. The result is 0 when the call is
// refused, or when a scene preset was asked for and no fitting one was found.
extern "C" int CalcAutoSDParameters(const char* productId, void*, void*, IVXMPlatform* host, VXMParamsStack* stack,
    IVXMAIEngine* sceneEngine, IVXMAIEngine* skintoneEngine, IVXMAIEngine* aicolorEngine, const char* groupName)
{
    const CallMessages messages;
    if (!host || !usableStack(stack)) {
        qWarning() << "CalcAutoSDParameters refused: no engine host object or no usable parameter stack";
        return 0;
    }
    DisplayCheck display;
    // No refusal without a display, unlike DoUI: the application is then made on the offscreen
    // platform. If the host already has an application, that one is used either way.
    CallApplication call(productId, !display.usable());
    display.release();
    Environment::setAiEngine(sceneEngine);
    Environment::setAiEngineSkintone(skintoneEngine);
    Environment::setAiEngineAicolor(aicolorEngine);

    const QString name = text(groupName);
    auto scenes = std::make_unique<SDGroupManager>();
    auto params = std::make_unique<QVXMParams>(stack);
    const bool isScenePreset = scenes->hasSDPresetNamed(name);
    const VXMParams& layer0 = stack->params[0];
    // layer0 refers to the host's record, which CopyParams may overwrite below. Both answers are
    // therefore taken now, from the settings the host passed in.
    const bool autoSkinTone = layer0.bGroupSkintone && layer0.bSkintone && layer0.bSkintoneAuto;
    const bool autoColour = layer0.dp2_bEnable && layer0.dp2_bAuto;

    bool result = true;
    if (isScenePreset || autoSkinTone || autoColour) {
        QVXMPlatform platform(host, true);
        const VXMAIDetection found = platform.detectClass();
        if (isScenePreset) {
            qWarning().noquote() << QStringLiteral("PS no-UI with auto SD") + name
                    + QStringLiteral(" detected scene: ") + QString::number(found.sceneClass);
            const QSharedPointer<Preset> preset = scenes->getPresetForCategory(found.sceneClass);
            const QVXMParams* source = preset ? preset->paramsStack() : nullptr;
            // A preset with fewer layers than the host's stack cannot fill it. The stack then
            // stays as it was and the call reports 0, but the automatic corrections below are
            // still applied.
            if (source && source->count() >= params->count())
                params->CopyParams(source);
            else
                qWarning() << "no preset for category!";
            result = source && source->count() >= params->count();
        }
        QVXMAIDetection detection;
        detection.sceneClass = found.sceneClass;
        detection.skinValue = found.skinValue;
        detection.doneFlag = found.done;
        detection.darkSkin = found.darkSkin;
        // Asked again and not taken from autoColour, because a preset copied in above may have
        // switched automatic colour on or off.
        if (stack->params[0].dp2_bEnable && stack->params[0].dp2_bAuto) {
            const VXMParams colour = platform.detectAicolorParams();
            // When the colour detection gives no result, the shifts are passed on as 0 together
            // with the invalid mark.
            detection.aiColorValid = colour.dp2_bEnable;
            detection.aiColorDeltaR = colour.dp2_bEnable ? colour.dp2_iDeltaR : 0;
            detection.aiColorDeltaB = colour.dp2_bEnable ? colour.dp2_iDeltaB : 0;
        }
        platform.updateVxmParamsForApply(&stack->params[0], detection);
    }
    // Runs the event loop for one second, so that queued events are delivered before the objects
    // go. The call therefore takes at least that long, even when there was nothing to detect.
    QTimer::singleShot(1000, [] { QCoreApplication::exit(0); });
    QApplication::exec();
    params.reset();
    scenes.reset();
    // Also clears the dynamic engine, which this call does not set.
    clearEngines();
    return result ? 1 : 0;
}

extern "C" int DoAbout(const char* productId, void*, void*, const char* version)
{
    const CallMessages messages;
    DisplayCheck display;
    if (!display.usable()) {
        qWarning() << "DoAbout refused: no display";
        return 0;
    }
    CallApplication call(productId, false);
    display.release();
    call.installTranslation();
    int result = 1;
    {
        AboutDialog box(text(productId), text(version));
        // However the box is closed, the loop ends with code 0, so a box that was shown and closed
        // makes the call return 1.
        QObject::connect(&box, &QDialog::finished, [] { QCoreApplication::exit(0); });
        box.setModal(true);
        box.show();
        result = QApplication::exec();
    }
    return result == 0 ? 1 : 0;
}

// The entry for callers outside. Code in here that already holds a CallMessages uses
// configureProcess directly.
QString configureApp(const char* productId)
{
    const CallMessages messages;
    return configureProcess(productId);
}

namespace {

// Sets the identity and the logging of the process and returns the style sheet text. The resources
// are registered first, because the style sheet is read from them. The product id and the
// application names are set before logging starts.
QString configureProcess(const char* productId)
{
    const char* id = productId ? productId : "";
    qInitResources_resources();
    qInitResources_translations();
    initMainWindowResources();
    Environment::setProductId(id);
    Environment::initApp(QStringLiteral("Orbeline"), QString::fromLatin1(id), QLatin1String(kVersion));
    Environment::setLogFileName(QStringLiteral("LumvanePS"));
    Environment::setIsPhotoshopPlugin(true);
    Environment::initLogging();
    // From here on, a newly made CallMessages sends messages to the log. The flag stays set for
    // the rest of the process.
    g_loggingReady = true;
    const QString architecture = QSysInfo::currentCpuArchitecture();
    const QString suffix = architecture == QLatin1String("x86_64") ? QStringLiteral(".i")
        : architecture == QLatin1String("arm64")                   ? QStringLiteral(".a.i")
                                                                   : QString();
    qInfo().noquote() << QStringLiteral("Version ") + QLatin1String(kVersion) + suffix;
    Environment::ensurePathsExist();

    QFile sheet(QStringLiteral(":/Style/lumvane.css"));
    // Without a style sheet the text is empty, and the callers then set an empty one.
    if (!sheet.open(QIODevice::ReadOnly))
        return QString();
    QByteArray css = sheet.readAll();
    // The sheet is cut at its first zero byte, if it has one, so that nothing after it reaches the
    // style sheet parser.
    const int zero = css.indexOf('\0');
    return QString::fromLatin1(zero < 0 ? css : css.left(zero));
}

} // namespace

// Prepares an application that lasts, unlike the one CallApplication makes for a single call. It
// is not deleted here, so later calls find it through instance() and use it. If there already is
// an application, only the setup and the look are applied.
void startQApplicationWin(const char* pluginsPath, const char* binDirectory, const char* productId)
{
    const CallMessages messages;
    Environment::setBinDirectory(binDirectory ? QFile::decodeName(binDirectory) : QString());
    const QString style = configureProcess(productId);
    if (!QCoreApplication::instance()) {
        DisplayCheck display;
        if (!display.usable()) {
            qWarning() << "startQApplicationWin: no display, no application made";
            return;
        }
        // Qt loads its platform plugin while the application is being constructed, so the path has
        // to be known before that.
        if (pluginsPath && *pluginsPath)
            QCoreApplication::addLibraryPath(QFile::decodeName(pluginsPath));
        QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
        QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
        QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, true);
        // Static because the application keeps a reference to the count and outlives this
        // function.
        static int argc = 0;
        auto* app = new QApplication(argc, nullptr);
        // Stays installed as long as the application it belongs to.
        if (QTranslator* translator = Environment::loadTranslation(Environment::locale())) {
            translator->setParent(app);
            QCoreApplication::installTranslator(translator);
        }
    }
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        setApplicationLook(app, style);
}

// Registers the plug-in folder next to the library and returns the path of the matching Frameworks
// folder. For a library at /a/Contents/MacOS/name the result is /a/Contents/Frameworks. It returns
// an empty text if the library cannot find its own file.
QString addQtPluginsPathOrbeline()
{
    const CallMessages messages;
    const QString file = libraryFile();
    if (file.isEmpty())
        return QString();
    qWarning().noquote() << QStringLiteral("Plugin executable path: ") + file;
    // Taken literally: Qt's own addLibraryPath would resolve the dots.
    const QString plugins = file + QStringLiteral("/../../PlugIns/");
    QStringList paths = QCoreApplication::libraryPaths();
    // The check keeps repeated calls from adding the same path again.
    if (!paths.contains(plugins)) {
        paths.append(plugins);
        QCoreApplication::setLibraryPaths(paths);
    }
    qWarning().noquote() << QStringLiteral("Library path(s): ") + QCoreApplication::libraryPaths().join(QLatin1Char(','));
    QDir dir(file);
    // The first step up drops the file name and the second leaves the folder that holds the
    // library.
    dir.cdUp();
    dir.cdUp();
    return dir.absolutePath() + QStringLiteral("/Frameworks");
}
