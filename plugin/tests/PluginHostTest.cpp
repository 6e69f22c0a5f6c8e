// A host of the plug-in library as the host-side filter plug-in is one: it
// loads build/bin/libLumvaneUILibrary.so, binds the six functions by name
// and calls them over its own records, while a helper thread plays the
// user in the library's window. Runs under its own X server.
#include <dlfcn.h>

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QGraphicsView>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMetaObject>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "DefaultParams.h"
#include "FakeAIEngine.h"
#include "FakeEngineHost.h"
#include "IVXMAIEngine.h"
#include "IVXMPlatform.h"
#include "TestPhotos.h"
#include "VXMRecords.h"

namespace {

using DoUIFn = int (*)(const char*, void*, void*, int, IVXMPlatform*, VXMParamsStack*, void*, void*, IVXMAIEngine*,
    IVXMAIEngine*, IVXMAIEngine*, IVXMAIEngine*, char*);
using CalcFn = int (*)(const char*, void*, void*, IVXMPlatform*, VXMParamsStack*, IVXMAIEngine*, IVXMAIEngine*,
    IVXMAIEngine*, const char*);
using AboutFn = int (*)(const char*, void*, void*, const char*);
using ConfigureFn = QString (*)(const char*);
using StartFn = void (*)(const char*, const char*, const char*);
using PluginsPathFn = QString (*)();

const char kLibrary[] = LUMVANE_BIN_DIR "/libLumvaneUILibrary.so";
const char kProduct[] = "Lumvane Photo";
// The built-in scene-detection group of the product's catalogue.
const char kSceneGroup[] = "Lumvane Photo - Pro";

// Holds the entry points looked up at run time, as nothing here links against them. A name that is
// not found leaves its pointer null, which complete() reports.
struct Library {
    void* handle = nullptr;
    DoUIFn doUI = nullptr;
    CalcFn calc = nullptr;
    AboutFn about = nullptr;
    ConfigureFn configure = nullptr;
    StartFn start = nullptr;
    PluginsPathFn pluginsPath = nullptr;

    Library()
    {
        // RTLD_NOW makes an unresolved symbol fail here rather than in the middle of a later call,
        // and RTLD_LOCAL keeps the library's symbols from serving libraries loaded afterwards.
        handle = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return;
        doUI = reinterpret_cast<DoUIFn>(dlsym(handle, "DoUI"));
        calc = reinterpret_cast<CalcFn>(dlsym(handle, "CalcAutoSDParameters"));
        about = reinterpret_cast<AboutFn>(dlsym(handle, "DoAbout"));
        // The mangled name holds the length of the function name, 12, and its parameter type, PKc
        // for const char*. The return type is not part of it, so a wrong QString return in
        // ConfigureFn would still bind: the alias has to be kept in step with the header by hand.
        configure = reinterpret_cast<ConfigureFn>(dlsym(handle, "_Z12configureAppPKc"));
        start = reinterpret_cast<StartFn>(dlsym(handle, "_Z20startQApplicationWinPKcS0_S0_"));
        pluginsPath = reinterpret_cast<PluginsPathFn>(dlsym(handle, "_Z24addQtPluginsPathOrbelinev"));
    }
    bool complete() const { return doUI && calc && about && configure && start && pluginsPath; }
};

// Loaded at the first use and shared by the tests. The handle is not closed, so the pointers stay
// valid until the process ends.
Library& library()
{
    static Library loaded;
    return loaded;
}

// The host's records: four layers of engine defaults and the buffer.
struct HostRecords {
    VXMParams params[4];
    VXMMask masks[4];
    VXMCropSettings crop;
    VXMParamsStack stack;
    char buffer[255];

    explicit HostRecords(int count = 4)
    {
        // The zeros must come before the defaults, which they would otherwise erase. They also
        // cover padding, so that the byte comparisons do not depend on leftover memory.
        std::memset(static_cast<void*>(this), 0, sizeof(*this));
        for (VXMParams& layer : params)
            DefaultParams::initializeDefaultParams(&layer);
        masks[0].type = 1;
        stack.count = count;
        // The stack points into this same object. A copied HostRecords therefore still has a stack
        // that leads to the arrays of the one it was copied from.
        stack.params = params;
        stack.masks = masks;
        stack.crop = &crop;
    }
    // A flat snapshot for before-and-after comparison. It takes the arrays, the crop record and
    // the buffer, but not the stack structure, so a changed count or pointer would not show in it.
    std::vector<char> bytes() const
    {
        std::vector<char> all(sizeof(params) + sizeof(masks) + sizeof(crop) + sizeof(buffer));
        char* out = all.data();
        for (const auto& [data, size] : { std::pair<const void*, size_t>(params, sizeof(params)),
                 { masks, sizeof(masks) }, { &crop, sizeof(crop) }, { buffer, sizeof(buffer) } }) {
            std::memcpy(out, data, size);
            out += size;
        }
        return all;
    }
};

// The private folder of the test's XDG folders (environment_test_home).
QString testRoot()
{
    return qEnvironmentVariable("LUMVANE_TEST_ROOT");
}

// The window is recognised by its meta-object class name, because this test does not include the
// class. Hidden windows are passed over, so a null result means not shown yet.
QWidget* pluginWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->inherits("PluginMainWindow") && widget->isVisible())
            return widget;
    return nullptr;
}

// Plays the user: once the library's window is up with the host's image
// open, runs step on the GUI thread. A loop left running is ended with 3.
class User {
public:
    // Start it before the blocking library call, in a block that ends after that call. The thread
    // only waits for an application object and posts the work to it; the step itself then runs
    // inside the library's event loop. References captured by the step must outlive that block.
    explicit User(std::function<void(QWidget*)> step, std::function<QWidget*()> find = pluginWindow)
        : m_thread([this, step, find] {
            // The library may make the application object during the call, so the thread has to
            // poll for it. When the call returns without one, as without a display, the
            // destructor's flag ends the wait.
            while (!QCoreApplication::instance() && !m_stop)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (m_stop)
                return;
            // A queued call runs on the application object's thread, where widgets may be used. It
            // is delivered only once that thread processes events.
            QMetaObject::invokeMethod(QCoreApplication::instance(), [step, find] {
                QTimer::singleShot(120000, [] { QCoreApplication::exit(3); });
                QElapsedTimer waited;
                waited.start();
                QWidget* window = nullptr;
                // The window may appear only later in the same event loop, so each round lets
                // events run for 20 ms. A window with an Apply button counts as ready when the
                // button is enabled; one without it, such as the about box, as soon as it is
                // visible.
                while (waited.elapsed() < 60000) {
                    window = find();
                    QAbstractButton* apply = window ? window->findChild<QAbstractButton*>("applyButton") : nullptr;
                    if (window && (!apply || apply->isEnabled()))
                        break;
                    // Forgetting a window that is not ready makes a timeout end with null, so the
                    // assertion below catches it too.
                    window = nullptr;
                    QTest::qWait(20);
                }
                // A failed assertion leaves only this lambda. The blocked library call then goes
                // on until the 120-second timer ends its loop.
                ASSERT_NE(window, nullptr) << "no window shown";
                QTest::qWait(300);
                step(window);
            }, Qt::QueuedConnection);
        })
    {
    }
    ~User()
    {
        // The flag has to be set before the join, or a thread still waiting for an application
        // object would never finish.
        m_stop = true;
        m_thread.join();
    }

private:
    std::atomic<bool> m_stop { false };
    // Declared after m_stop because members are initialised in this order and the new thread reads
    // the flag at once.
    std::thread m_thread;
};

// Distinct colours on a 7-pixel grid over rect of image.
size_t colourCount(const QImage& image, const QRect& rect)
{
    std::set<QRgb> colours;
    // Clipping keeps pixel() inside the image when the view reaches past the grabbed area. A 700
    // by 700 area gives 100 by 100 samples, enough to tell a photograph from plain interface
    // colours.
    const QRect inside = rect.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); y += 7)
        for (int x = inside.left(); x <= inside.right(); x += 7)
            colours.insert(image.pixel(x, y));
    return colours.size();
}

// Waits until the visible image view shows a photograph on the screen (an
// empty view, the split line and its handle have a few colours); the
// grabbed window, or a null image.
QImage waitForPreview(QWidget* window)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 60000) {
        for (QGraphicsView* view : window->findChildren<QGraphicsView*>()) {
            if (!view->inherits("SingleImageArea") || !view->isVisible() || view->width() < 64)
                continue;
            // The grab is taken from the screen rather than rendered from the widget, so it shows
            // what was really displayed, OpenGL content included. The viewport's corner is mapped
            // to the window because the picture starts at the window's own corner.
            const QImage shot = window->screen()->grabWindow(window->winId()).toImage();
            const QRect area(view->viewport()->mapTo(window, QPoint()), view->viewport()->size());
            if (colourCount(shot, area) > 500)
                return shot;
        }
        QTest::qWait(50);
    }
    return QImage();
}

QWidget* aboutBox()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->inherits("AboutDialog") && widget->isVisible())
            return widget;
    return nullptr;
}

// The assertion returns from this helper only. A missing button leaves the window open, and the
// call under test ends through the timer of User.
void click(QWidget* window, const char* name)
{
    auto* button = window->findChild<QAbstractButton*>(QLatin1String(name));
    ASSERT_NE(button, nullptr) << name;
    QTest::mouseClick(button, Qt::LeftButton);
}

// Searches the whole test folder, so the log's subfolder need not be known, and gives empty text
// when there is no log yet. Callers keep the length before a call and use mid() from there: a
// message from an earlier test then cannot satisfy the check.
QString logText()
{
    QDirIterator files(testRoot(), { QStringLiteral("LumvanePS.log") }, QDir::Files, QDirIterator::Subdirectories);
    if (!files.hasNext())
        return QString();
    QFile file(files.next());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// In a test body: the suite's engine host with the test photograph open.
// Without the photographs this fails under CI=true and skips elsewhere; an
// engine host that did not open it fails.
#define NEED_ENGINE()                                                                                            \
    do {                                                                                                         \
        VXM_NEED_TEST_PHOTOS(s_photos, "no test photographs (scripts/fetch-test-photos.sh)");                    \
        ASSERT_NE(s_engine, nullptr) << "the engine host did not open coffee.png";                               \
    } while (0)

// Shares one engine host with its photograph between the tests, since opening it is costly enough
// to do once. Tests that use it start with NEED_ENGINE; the others also run without photographs.
// State left in the shared object reaches the next test.
class PluginHost : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string why;
        s_photos = vxmtest::testPhotoFolder(&why);
        if (s_photos.empty())
            return;
        s_engine = VxmPlatformCreate("Lumvane", LUMVANE_BIN_DIR, testRoot().toUtf8().constData(),
            testRoot().toUtf8().constData(), true, false, 0);
        if (s_engine
            && s_engine->LoadImageFromPath((s_photos + "/coffee.png").c_str(), nullptr, 1200, nullptr, nullptr,
                   nullptr, nullptr)
                != 0) {
            // An object without its image is dropped here, so that NEED_ENGINE reports the failed
            // opening instead of each test failing in its own way.
            s_engine->Release();
            s_engine = nullptr;
        }
    }
    static void TearDownTestSuite()
    {
        if (s_engine)
            s_engine->Release();
        s_engine = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(library().complete()) << dlerror();
        library().configure(kProduct); // the host's QSettings then share the library's
    }
    // Calls the editor without AI engines. A null engine selects the suite's object, so a test
    // that wants to pass null itself, or to give a scene engine, has to call the library directly.
    int doUI(int flags, HostRecords& host, IVXMPlatform* engine = nullptr)
    {
        return library().doUI(kProduct, nullptr, nullptr, flags, engine ? engine : s_engine, &host.stack, nullptr,
            nullptr, nullptr, nullptr, nullptr, nullptr, host.buffer);
    }

    static std::string s_photos;
    static IVXMPlatform* s_engine;
};

std::string PluginHost::s_photos;
IVXMPlatform* PluginHost::s_engine = nullptr;

// The six entry functions and the six of the engine host, whose object a
// host makes through the library.
TEST_F(PluginHost, ExportsTheEntryAndEngineHostFunctionsOnly)
{
    QProcess nm;
    // Option -D lists the dynamic symbols, the ones a host can bind, and --defined-only leaves out
    // what the library itself imports.
    nm.start(QStringLiteral("nm"), { QStringLiteral("-D"), QStringLiteral("--defined-only"), QLatin1String(kLibrary) });
    ASSERT_TRUE(nm.waitForFinished(30000));
    std::set<std::string> names;
    for (const QByteArray& line : nm.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // A defined symbol is printed as address, type and name. The empty piece after the last
        // line break has fewer fields and is skipped.
        if (fields.size() == 3)
            names.insert(fields[2].toStdString());
    }
    const std::set<std::string> exported { "CalcAutoSDParameters", "DoAbout", "DoUI", "_Z12configureAppPKc",
        "_Z20startQApplicationWinPKcS0_S0_", "_Z24addQtPluginsPathOrbelinev", "VxmPlatformCreate",
        "VxmPlatformCreateCopy", "VxmPlatformRawInit", "VxmPlatformRawTerminate", "VxmPlatformRawIsSupported",
        "VxmPlatformUpdateFaceRectAndAngle" };
    // Comparing whole sets makes an additional export fail as well as a missing one.
    EXPECT_EQ(names, exported);
}

TEST_F(PluginHost, ConfigureAppSetsUpTheProcessAndReturnsTheStyleSheet)
{
    // The second round shows that configuring again in the same process gives the same outcome.
    // SetUp has already made one call before this.
    for (int call = 0; call < 2; ++call) {
        const QString style = library().configure(kProduct);
        EXPECT_GT(style.size(), 100);
        EXPECT_FALSE(style.contains(QChar(0)));
        EXPECT_EQ(QCoreApplication::organizationName(), QStringLiteral("Orbeline"));
        EXPECT_EQ(QCoreApplication::applicationName(), QLatin1String(kProduct));
        // Paths that begin with ":/" lead into Qt's resource system, which is shared by the
        // process, so the test can see what the library registered.
        EXPECT_TRUE(QFile::exists(QStringLiteral(":/Style/lumvane.css")));
        EXPECT_TRUE(QFile::exists(QStringLiteral(":/translations/language_de.qm")));
    }
    EXPECT_TRUE(logText().contains(QStringLiteral("Version 1.4.1.500.i")));

    // Symbolic links are resolved first because the expected folders are derived from the
    // library's real file.
    const QString real = QFileInfo(QLatin1String(kLibrary)).canonicalFilePath();
    const QString frameworks = library().pluginsPath();
    // For a library at /x/bin/lib.so the joined path is /x/bin/../Frameworks, and the replacement
    // turns it into /x/Frameworks.
    EXPECT_EQ(frameworks, QFileInfo(real).dir().absoluteFilePath(QStringLiteral("../Frameworks")).replace(
                              QStringLiteral("/bin/../"), QStringLiteral("/")));
    // This path is compared in its raw form, with the library's file name still in it:
    // /x/bin/lib.so/../../PlugIns/.
    EXPECT_TRUE(QCoreApplication::libraryPaths().contains(real + QStringLiteral("/../../PlugIns/")));
}

TEST_F(PluginHost, RefusesUnusableRecordsWithoutTouchingThem)
{
    FakeEngineHost fake;
    struct Case {
        const char* what;
        bool engine;
        int count;
        bool layers;
        bool stack;
    };
    // Each row spoils one thing and keeps the rest usable, so a refusal can be put down to that
    // one. Counts 0 and 5 lie just outside the 1 to 4 layers that the records can hold.
    const Case cases[] = {
        { "no engine host object", false, 4, true, true },
        { "no stack", true, 4, true, false },
        { "count 0", true, 0, true, true },
        { "count 5", true, 5, true, true },
        { "no layers", true, 4, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostRecords host;
        host.stack.count = c.count;
        if (!c.layers)
            host.stack.params = nullptr;
        // Taken after the row's changes, so a difference later can come only from the library.
        const std::vector<char> before = host.bytes();
        IVXMPlatform* engine = c.engine ? &fake : nullptr;
        VXMParamsStack* stack = c.stack ? &host.stack : nullptr;
        // Called directly because the doUI helper would replace the null engine with the suite's
        // object.
        EXPECT_EQ(library().doUI(kProduct, nullptr, nullptr, 2, engine, stack, nullptr, nullptr, nullptr, nullptr,
                      nullptr, nullptr, host.buffer),
            0);
        EXPECT_EQ(library().calc(kProduct, nullptr, nullptr, engine, stack, nullptr, nullptr, nullptr, "x"), 0);
        EXPECT_EQ(host.bytes(), before);
        // No delegate on the fake and no application object show that the refusal comes before any
        // setting up.
        EXPECT_EQ(fake.delegate, nullptr);
        EXPECT_EQ(QCoreApplication::instance(), nullptr);
    }
}

TEST_F(PluginHost, StartFlagsNameAndOpenGLChoiceAndCancelRestoresTheRecords)
{
    NEED_ENGINE();
    struct Case {
        int flags;
        const char* name;
        int32_t strength; // in the host's stack while the window is open
        bool forced;
        int openGL; // the setting: -1 absent, 0 false, 1 true
        const char* logged;
    };
    // The first layer starts with 77. Flags 0 and 2 must show -1 there while the window is open,
    // and flag 1 must leave the 77 in place, which is the forced preset in the log.
    const Case cases[] = {
        { 0, "Portrait", -1, false, -1, "No user specified setting for opengl found" },
        { 2, "Portrait", -1, false, 0,
            "OpenGL auto-detected as available\nDynamicOpenGL is disabled registry/defaults useDynamicOpenGL isfalse" },
        { 1, "", 77, true, 1, "DynamicOpenGL is enabled registry/defaults useDynamicOpenGL istrue" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        QSettings settings;
        if (c.openGL < 0)
            settings.remove(QStringLiteral("useDynamicOpenGL"));
        else
            settings.setValue(QStringLiteral("useDynamicOpenGL"), c.openGL == 1);
        // Writes the setting out before the call, since the library reads it through a QSettings
        // object of its own.
        settings.sync();
        HostRecords host;
        host.params[0].pcOpacity = 77;
        std::strcpy(host.buffer, c.name);
        const std::vector<char> before = host.bytes();
        std::atomic<int32_t> seen { 0 };
        std::atomic<bool> delegated { false };
        const int logStart = logText().size();
        int result = -1;
        {
            // The step runs while doUI is still blocked, so it sees the host's stack and the
            // engine's delegate as they are in the middle of the call.
            User user([&](QWidget* window) {
                seen = host.params[0].pcOpacity;
                delegated = s_engine->processingDelegate() != nullptr;
                click(window, "cancelButton");
            });
            result = doUI(c.flags, host);
        }
        EXPECT_EQ(result, 0);
        EXPECT_EQ(seen.load(), c.strength);
        const QString log = logText().mid(logStart);
        EXPECT_TRUE(log.contains(
            QStringLiteral("bIsForcedPreset ") + (c.forced ? QStringLiteral("true") : QStringLiteral("false"))));
        for (const QString& line : QString::fromUtf8(c.logged).split(QLatin1Char('\n')))
            EXPECT_TRUE(log.contains(line)) << line.toStdString();
        // Without a stored setting the use of a delegate is left open, and the logged line is what
        // that row checks.
        if (c.openGL >= 0)
            EXPECT_EQ(delegated.load(), c.openGL == 1);
        // The host's object never keeps the call's delegate.
        EXPECT_EQ(s_engine->processingDelegate(), nullptr);
        // For flags 0 and 2 this proves a real restoration: the step saw -1 where the snapshot has
        // 77.
        EXPECT_EQ(host.bytes(), before);
        EXPECT_EQ(QCoreApplication::instance(), nullptr);
    }
}

TEST_F(PluginHost, CtrlEqualsZoomsInByOneStep)
{
    NEED_ENGINE();
    HostRecords host;
    std::atomic<int> steps { -1 };
    std::atomic<bool> larger { false };
    {
        User user([&](QWidget* window) {
            // Zooming is tried only once the photograph is on the screen, so that the first
            // fitting of the image is not counted as a step.
            ASSERT_FALSE(waitForPreview(window).isNull());
            QGraphicsView* area = nullptr;
            for (QGraphicsView* view : window->findChildren<QGraphicsView*>())
                if (view->inherits("SingleImageArea") && view->isVisible())
                    area = view;
            ASSERT_NE(area, nullptr);
            // The signal is named as text because the view's class is known here only by name.
            QSignalSpy zoomed(area, SIGNAL(zoomChanged(float)));
            const qreal before = area->transform().m11();
            // The zoom action's own shortcuts are Ctrl+"=" and Ctrl+"+": the
            // monitor takes the press, so only one of the two may act.
            QTest::keyClick(area->viewport(), Qt::Key_Equal, Qt::ControlModifier);
            // Leaves time for a second zoom to arrive. If both the monitor and the action reacted,
            // the count would be 2.
            QTest::qWait(300);
            steps = zoomed.count();
            larger = area->transform().m11() > before;
            click(window, "cancelButton");
        });
        EXPECT_EQ(doUI(0, host), 0);
    }
    EXPECT_EQ(steps.load(), 1);
    EXPECT_TRUE(larger.load());
}

TEST_F(PluginHost, ApplyHandsBackTheImageStackAndCloseKeepsTheGeometry)
{
    NEED_ENGINE();
    // Starts without stored geometry, so the contains() checks below tell what the runs of this
    // test have saved.
    QSettings().remove(QStringLiteral("VXMPluginMainWindow"));
    QSettings().setValue(QStringLiteral("useDynamicOpenGL"), true);
    struct Case {
        const char* what;
        int count;
        int expected;
        bool changes;
        bool savesGeometry;
        bool detection;
    };
    // The order matters. The rows before "close" expect no stored geometry, "close" writes it, and
    // the last row opens with it; its own Cancel saves nothing, but the stored keys remain.
    const Case cases[] = {
        { "applyButton", 4, 1, true, false, false },
        { "applyButton", 2, 1, true, false, false },
        { "applyButton", 4, 1, true, false, true },
        { "cancelButton", 4, 0, false, false, false },
        { "close", 4, 0, false, true, false },
        { "cancelButton", 4, 0, false, true, false }, // in the size the close left
    };
    const QSize closedSize(1200, 700);
    QSize closedAt;
    QSize restored;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " " + std::to_string(c.count) + (c.detection ? " detecting" : ""));
        FakeAIEngine scenes;
        scenes.result.sceneClass = 2;
        scenes.result.done = 1;
        HostRecords host(c.count);
        host.params[0].pcOpacity = 55;
        // The values 13, 7 and 'x' are markers. They differ from the defaults, the zeroed masks
        // and an empty buffer, so both a missing write and an unwanted one become visible.
        host.params[3].iOutLUTstrength = 13;
        host.masks[1].type = 7;
        host.masks[2].type = 7;
        std::memset(host.buffer, 'x', sizeof(host.buffer));
        const std::vector<char> before = host.bytes();
        // Only the arrays of this copy are used for comparison. Its stack still points into host
        // and would show the changed values.
        const HostRecords untouched = host;
        QImage shot;
        int result = -1;
        {
            User user([&](QWidget* window) {
                if (c.count == 4 && c.expected == 1 && !c.detection)
                    shot = waitForPreview(window);
                if (c.detection) {
                    // As a person would: Apply once the scene button says so.
                    auto* detect = window->findChild<QAbstractButton*>(QStringLiteral("sdDetectButton"));
                    // The button is awaited by its text because detection finishes some time after
                    // the window is ready. If it never does, the step goes on after 60 seconds and
                    // the name check fails.
                    ASSERT_NE(detect, nullptr);
                    QElapsedTimer waited;
                    waited.start();
                    while (detect->text() != QStringLiteral("Detected") && waited.elapsed() < 60000)
                        QTest::qWait(20);
                }
                restored = window->size();
                if (std::strcmp(c.what, "close") == 0) {
                    // A maximised window would not take the new size, so it is put into its normal
                    // state first.
                    window->setWindowState(Qt::WindowNoState);
                    window->resize(closedSize);
                    QTest::qWait(100);
                    // The size really reached is kept rather than the one asked for, because the
                    // layout or the window system may adjust it.
                    closedAt = window->size();
                    window->close();
                }
                else
                    click(window, c.what);
            });
            // Called directly to pass the scene engine, which the doUI helper leaves null.
            result = library().doUI(kProduct, nullptr, nullptr, 1, s_engine, &host.stack, nullptr, nullptr,
                c.detection ? &scenes : nullptr, nullptr, nullptr, nullptr, host.buffer);
        }
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(QSettings().contains(QStringLiteral("VXMPluginMainWindow/Geometry")), c.savesGeometry);
        EXPECT_EQ(QSettings().contains(QStringLiteral("VXMPluginMainWindow/WindowState")), c.savesGeometry);
        if (!c.changes) {
            EXPECT_EQ(host.bytes(), before);
            // Only the row after the close can compare sizes: in the close row itself, restored
            // was read before closedAt was set.
            if (c.savesGeometry && std::strcmp(c.what, "close") != 0)
                EXPECT_EQ(restored, closedAt);
            continue;
        }
        EXPECT_NE(host.params[0].pcOpacity, -1);
        // The scene-group name while detection is on, else 255 zeros.
        std::vector<char> name(255, 0);
        if (c.detection)
            std::strcpy(name.data(), kSceneGroup);
        // The full 255 bytes are compared, so the 'x' markers behind the name must have become
        // zeros too.
        EXPECT_EQ(std::vector<char>(host.buffer, host.buffer + 255), name);
        if (c.count == 4) {
            // With four layers Apply clears both types when gradient filters are off, so the 7 set
            // above must be gone.
            EXPECT_EQ(host.masks[1].type, 0u);
            EXPECT_EQ(host.masks[2].type, 0u);
        } else {
            // Layers past the host's count are never written.
            EXPECT_EQ(std::memcmp(&host.params[2], &untouched.params[2], 2 * sizeof(VXMParams)), 0);
            // With a count of 2 the host owns layers 0 and 1 only. Two elements from index 2 on
            // cover layers 2 and 3, where the markers must have survived.
            EXPECT_EQ(std::memcmp(&host.masks[2], &untouched.masks[2], 2 * sizeof(VXMMask)), 0);
        }
        if (c.count == 4 && !c.detection) {
            ASSERT_FALSE(shot.isNull()) << "no photograph in the image view";
            shot.save(QStringLiteral(LUMVANE_BIN_DIR "/../tests/plugin-window.png"));
            EXPECT_GT(shot.width(), 400);
        }
        // The host corrects through its own object after the call (a stack
        // the window did not correct last, or the engine skips the work).
        host.params[0].pcOpacity = host.params[0].pcOpacity == 40 ? 41 : 40;
        // A shallow copy: the engine gets its own count and pointers but works on the same layers
        // that Apply filled.
        VXMParamsStack stack = host.stack;
        VXMDetector detector {};
        EXPECT_EQ(s_engine->ApplyCorrection(&stack, &detector, false), 0);
    }
}

TEST_F(PluginHost, ComputesScenePresetParametersWithoutAWindow)
{
    NEED_ENGINE();
    struct Case {
        const char* what;
        const char* group;
        bool autoSkinTone;
        bool detects;
        bool changes;
        const char* logged;
    };
    // The last text joins two literals without a space between them, so the log has to contain
    // "auto SDLumvane Photo - Pro detected scene: 2".
    const Case cases[] = {
        { "no scene group, nothing automatic", "no such group", false, false, false, "" },
        { "automatic skin tone", "no such group", true, true, true, "" },
        { "scene group", kSceneGroup, false, true, true, "PS no-UI with auto SD" "Lumvane Photo - Pro detected scene: 2" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostRecords host;
        host.params[0].bGroupSkintone = c.autoSkinTone;
        host.params[0].bSkintone = c.autoSkinTone;
        host.params[0].bSkintoneAuto = c.autoSkinTone;
        host.params[0].dp2_bEnable = false;
        // Taken after the switches are set, so that the comparison shows only what the calculation
        // wrote.
        const std::vector<char> before = host.bytes();
        FakeAIEngine scenes;
        scenes.result.sceneClass = 2;
        scenes.result.done = 1;
        const int logStart = logText().size();
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(library().calc(kProduct, nullptr, nullptr, s_engine, &host.stack, &scenes, nullptr, nullptr, c.group),
            1);
        // The call has to last at least one second in each row, including the one where nothing is
        // calculated.
        EXPECT_GE(timer.elapsed(), 1000);
        // One detection is made for the scene group or for the automatic skin tone, and none when
        // neither asks for it.
        EXPECT_EQ(scenes.calls.size(), c.detects ? 1u : 0u);
        EXPECT_EQ(host.bytes() != before, c.changes);
        EXPECT_TRUE(logText().mid(logStart).contains(QLatin1String(c.logged)));
        EXPECT_EQ(QCoreApplication::instance(), nullptr);
    }
}

TEST_F(PluginHost, AboutBoxShowsProductAndVersionAndEndsWhenClosed)
{
    int result = -1;
    QString shown;
    {
        User user([&](QWidget* box) {
            shown = box->windowTitle() + QLatin1Char(' ');
            // Title and label texts are collected into one string, so the checks do not depend on
            // which label shows the product or the version.
            for (QLabel* label : box->findChildren<QLabel*>())
                shown += label->text() + QLatin1Char(' ');
            box->close();
        }, aboutBox);
        result = library().about(kProduct, nullptr, nullptr, "1.4.1.500");
    }
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(shown.contains(QLatin1String(kProduct))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("1.4.1.500"))) << shown.toStdString();
    EXPECT_EQ(QCoreApplication::instance(), nullptr);
}

TEST_F(PluginHost, WithoutADisplayNoWindowIsTriedAndScenesRunOffscreen)
{
    NEED_ENGINE();
    // Kept because the loop changes the environment of the whole process, and later tests need
    // their display again.
    const QByteArray display = qgetenv("DISPLAY");
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    // No display at all, and an X server named that does not answer: Qt
    // would abort the host in either.
    for (const char* named : { static_cast<const char*>(nullptr), ":64999" }) {
        SCOPED_TRACE(named ? named : "none");
        // Removing the platform choice and the Wayland display leaves DISPLAY to decide whether a
        // window is possible.
        qunsetenv("QT_QPA_PLATFORM");
        qunsetenv("WAYLAND_DISPLAY");
        if (named)
            qputenv("DISPLAY", named);
        else
            qunsetenv("DISPLAY");
        HostRecords host;
        host.params[0].bGroupSkintone = false;
        host.params[0].dp2_bEnable = false;
        const int ui = doUI(2, host);
        const int about = library().about(kProduct, nullptr, nullptr, "1");
        const int scenes
            = library().calc(kProduct, nullptr, nullptr, s_engine, &host.stack, nullptr, nullptr, nullptr, "");
        // Restored before the results are checked and before the next round starts.
        qputenv("DISPLAY", display);
        qputenv("QT_QPA_PLATFORM", platform);
        // The two calls that need a window report 0, while the calculation still succeeds with 1
        // because it shows nothing.
        EXPECT_EQ(ui, 0);
        EXPECT_EQ(about, 0);
        EXPECT_EQ(scenes, 1);
    }
}

// Last: the application it makes stays for the rest of the process.
TEST_F(PluginHost, StartedApplicationStaysWithItsTranslation)
{
    // Organisation and product are given explicitly and match the names that configureApp sets.
    // The language must be stored before the start, which picks the translation.
    QSettings(QStringLiteral("Orbeline"), QLatin1String(kProduct)).setValue(QStringLiteral("SelectedLocale"), "de");
    library().start("", LUMVANE_BIN_DIR, kProduct);
    QCoreApplication* first = QCoreApplication::instance();
    ASSERT_NE(first, nullptr);
    // A second start has to keep the existing object, as a process can hold only one application
    // object.
    library().start("", LUMVANE_BIN_DIR, kProduct);
    EXPECT_EQ(QCoreApplication::instance(), first);
    EXPECT_EQ(QCoreApplication::translate("QObject", "Favorites"), QStringLiteral("Favoriten"));
    EXPECT_FALSE(qApp->styleSheet().isEmpty());

    // Later calls run in the host's application and leave it standing.
    int about = -1;
    {
        // Here the application object exists already, so the thread posts its work at once. It
        // waits in the queue until the about box runs its event loop.
        User user([](QWidget* box) { box->close(); }, aboutBox);
        about = library().about(kProduct, nullptr, nullptr, "1.4.1.500");
    }
    EXPECT_EQ(about, 1);
    EXPECT_EQ(QCoreApplication::instance(), first);
}

} // namespace

namespace {

// The library's resources folder, beside its bin folder as installed.
QString libraryResources() { return QDir::cleanPath(QStringLiteral(LUMVANE_BIN_DIR "/../share/LumvaneLR")); }

// The names, in every language, of each group the library ships.
QList<QStringList> shippedGroupNames()
{
    QList<QStringList> groups;
    const QDir output(libraryResources() + QStringLiteral("/Looks/Output"));
    for (const QString& folder : output.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(output.filePath(folder + QStringLiteral("/localize.xml")));
        // A folder without a readable localize.xml is left out and does not count as a group.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QStringList names;
        QXmlStreamReader xml(&file);
        // Names before the first look element belong to the group, and those after it to single
        // looks, so reading stops there. A malformed file also ends the loop, because atEnd()
        // turns true on an error.
        while (!xml.atEnd() && !(xml.isStartElement() && xml.name() == QLatin1String("look"))) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("name"))
                names << xml.readElementText();
        }
        groups << names;
    }
    return groups;
}

} // namespace

// A host that creates the four AI engines from the models of the library's
// resources folder: they load, and the library detects the scene of a
// landscape with them.
TEST_F(PluginHost, ModelsOfTheLibrarysResourcesFolderDetectTheScene)
{
    const QString landscape = QStringLiteral("/usr/share/wallpapers/EveningGlow/contents/images/1280x800.jpg");
    VXM_NEED_TEST_DATA(QFile::exists(landscape), "no wallpaper package (scripts/setup.sh installs them)");
    void* ai = dlopen(LUMVANE_BIN_DIR "/libVXMAIEngine.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(ai, nullptr) << dlerror();
    auto create = reinterpret_cast<PFN_createVXMAIEngine>(dlsym(ai, "createVXMAIEngine"));
    ASSERT_NE(create, nullptr);
    std::vector<IVXMAIEngine*> engines;
    for (const char* model :
        { "pro_and_universal_20211221.pnn", "skintone_20211221.pnn", "aicolor.pnn", "dynamic.pnn" }) {
        engines.push_back(create((libraryResources() + QLatin1Char('/') + QLatin1String(model)).toUtf8().constData()));
        // Not an assertion, so that the loop continues and the engines that did load are still
        // released below.
        EXPECT_NE(engines.back(), nullptr) << model;
    }
    // A separate engine host is made because the suite's object holds the coffee picture, and this
    // test needs a landscape.
    IVXMPlatform* engine = VxmPlatformCreate("Lumvane", LUMVANE_BIN_DIR, testRoot().toUtf8().constData(),
        testRoot().toUtf8().constData(), true, false, 0);
    ASSERT_NE(engine, nullptr);
    ASSERT_EQ(engine->LoadImageFromPath(landscape.toUtf8().constData(), nullptr, 1200, nullptr, nullptr, nullptr,
                  nullptr),
        0);
    // The calculation is skipped when a model failed to load; the cleanup below runs in either
    // case.
    if (std::find(engines.begin(), engines.end(), nullptr) == engines.end()) {
        HostRecords host;
        const int logStart = logText().size();
        // The order follows the parameters: scene, skin tone, AI colour. The dynamic model is only
        // loaded, since this function takes no engine for it.
        EXPECT_EQ(library().calc(kProduct, nullptr, nullptr, engine, &host.stack, engines[0], engines[1], engines[2],
                      kSceneGroup),
            1);
        const QString log = logText().mid(logStart);
        const int at = log.indexOf(QLatin1String("detected scene: "));
        ASSERT_GE(at, 0) << log.toStdString();
        // The searched text has 16 characters, so "detected scene: 2" leaves "2". As toInt() gives
        // 0 for anything that is not a number, the check refuses both unreadable text and scene 0.
        EXPECT_GT(log.mid(at + 16).section(QLatin1Char('\n'), 0, 0).trimmed().section(QLatin1Char(' '), 0, 0).toInt(), 0)
            << log.mid(at).left(80).toStdString();
    }
    engine->Release();
    for (IVXMAIEngine* e : engines)
        if (e)
            e->release();
    // Must come after the releases, because the code of the engines lives in this library.
    dlclose(ai);
}

// The library's window installs the output looks of its resources folder
// into the looks folder and lists them in its looks panel.
TEST_F(PluginHost, WindowListsTheOutputLooksOfItsResourcesFolder)
{
    NEED_ENGINE();
    HostRecords host;
    std::atomic<int> groups { -1 };
    {
        User user([&](QWidget* window) {
            // The groups of the looks panel's model, by their names in any
            // of the languages (an earlier call may have left one).
            int n = 0;
            for (const QStringList& names : shippedGroupNames()) {
                bool shown = false;
                // Only top-level rows are searched, where the groups are expected. One match in
                // any model is enough, and a group found several times still adds just 1 to n.
                for (QAbstractItemModel* model : window->findChildren<QAbstractItemModel*>())
                    for (int row = 0; row < model->rowCount(); ++row)
                        shown = shown || names.contains(model->index(row, 0).data().toString());
                n += shown;
            }
            groups = n;
            click(window, "cancelButton");
        });
        EXPECT_EQ(doUI(0, host), 0);
    }
    bool installed = false;
    // The whole test folder is searched, so the test does not depend on where the looks folder
    // lies in it. One installed group, Film, stands for the copying.
    for (QDirIterator it(testRoot(), { QStringLiteral("localize.xml") }, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();)
        installed = it.next().endsWith(QLatin1String("/Looks/Output/Film/localize.xml")) || installed;
    EXPECT_TRUE(installed);
    // The starting value -1 would remain if the step had not run, which sets that case apart from
    // a panel without groups.
    EXPECT_EQ(groups.load(), 4);
}
