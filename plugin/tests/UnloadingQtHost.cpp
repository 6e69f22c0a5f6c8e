// A Qt host that keeps its own application and message handler, loads the
// plug-in library, calls each of its six entry functions, unloads it, logs
// a warning and exits. Its own messages must reach its own handler all the
// while; the library's may go to the library's log. Exit status 0 when
// every check held. argv[1]: the library file. Runs offscreen.
#include <dlfcn.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QStringList>
#include <QTimer>
#include <QtDebug>

#include <cstdio>
#include <cstring>

#include "IVXMAIEngine.h"
#include "IVXMPlatform.h"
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

const char kProduct[] = "Lumvane Photo";

QStringList g_hostMessages;
int g_failures = 0;

void hostHandler(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_hostMessages << message;
    std::fprintf(stderr, "host handler: %s\n", message.toLocal8Bit().constData());
}

void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "FAILED: %s\n", what);
        ++g_failures;
    }
}

// Logs a warning of the host's and checks that its handler got it.
void hostWarns(const char* when)
{
    const QString text = QStringLiteral("host warning ") + QLatin1String(when);
    qWarning().noquote() << text;
    check(!g_hostMessages.isEmpty() && g_hostMessages.last() == text, when);
}

// Closes the library's modal box once it shows.
void closeDialogSoon()
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible()) {
                dialog->reject();
                poll->deleteLater();
                return;
            }
        }
    });
    poll->start(50);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Host Maker"));
    qInstallMessageHandler(hostHandler);
    hostWarns("before loading");

    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "cannot load: %s\n", dlerror());
        return 2;
    }
    auto doUI = reinterpret_cast<DoUIFn>(dlsym(library, "DoUI"));
    auto calc = reinterpret_cast<CalcFn>(dlsym(library, "CalcAutoSDParameters"));
    auto about = reinterpret_cast<AboutFn>(dlsym(library, "DoAbout"));
    auto configure = reinterpret_cast<ConfigureFn>(dlsym(library, "_Z12configureAppPKc"));
    auto start = reinterpret_cast<StartFn>(dlsym(library, "_Z20startQApplicationWinPKcS0_S0_"));
    auto pluginsPath = reinterpret_cast<PluginsPathFn>(dlsym(library, "_Z24addQtPluginsPathOrbelinev"));
    if (!doUI || !calc || !about || !configure || !start || !pluginsPath)
        return 2;

    check(configure(kProduct).size() > 100, "configureApp returns the style sheet");
    hostWarns("after configureApp");
    check(!pluginsPath().isEmpty(), "addQtPluginsPathOrbeline returns a folder");
    hostWarns("after addQtPluginsPathOrbeline");
    start(nullptr, nullptr, kProduct);
    hostWarns("after startQApplicationWin");

    VXMParams params[1];
    VXMMask masks[1];
    VXMCropSettings crop;
    std::memset(static_cast<void*>(params), 0, sizeof(params));
    std::memset(static_cast<void*>(masks), 0, sizeof(masks));
    std::memset(static_cast<void*>(&crop), 0, sizeof(crop));
    VXMParamsStack stack {};
    stack.count = 1;
    stack.params = params;
    stack.masks = masks;
    stack.crop = &crop;
    // Zeroed layers ask for no scene preset and no automatic value: the
    // engine host object is never used.
    int hostObject = 0;
    check(calc(kProduct, nullptr, nullptr, reinterpret_cast<IVXMPlatform*>(&hostObject), &stack, nullptr, nullptr,
              nullptr, "")
            == 1,
        "CalcAutoSDParameters succeeds");
    hostWarns("after CalcAutoSDParameters");
    char buffer[255] = {};
    check(doUI(kProduct, nullptr, nullptr, 0, nullptr, &stack, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
              buffer)
            == 0,
        "DoUI refuses a call without an engine host object");
    hostWarns("after DoUI");
    closeDialogSoon();
    about(kProduct, nullptr, nullptr, "1.0");
    hostWarns("after DoAbout");

    check(QFile::exists(QStringLiteral(":/Style/lumvane.css")), "the library's resources while it is loaded");
    if (dlclose(library) != 0) {
        std::fprintf(stderr, "cannot unload: %s\n", dlerror());
        return 3;
    }
    void* still = dlopen(argv[1], RTLD_NOW | RTLD_NOLOAD);
    std::fprintf(stderr, "library %s\n", still ? "still loaded" : "unloaded");
    if (still)
        dlclose(still);
    hostWarns("after unloading");
    // The library stays resident, so its resources stay registered; loaded
    // again, it is the same copy and answers as before.
    check(QFile::exists(QStringLiteral(":/Style/lumvane.css")), "the resident library's resources");
    void* again = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    check(again == library, "loading again gives the resident copy");
    if (again) {
        auto configureAgain = reinterpret_cast<ConfigureFn>(dlsym(again, "_Z12configureAppPKc"));
        check(configureAgain && configureAgain(kProduct).size() > 100, "configureApp after loading again");
        hostWarns("after loading again");
        dlclose(again);
    }
    check(QCoreApplication::organizationName() == QLatin1String("Orbeline"), "the library's organisation name stays");
    check(!QCoreApplication::applicationName().isEmpty(), "an application name");
    return g_failures == 0 ? 0 : 1;
}
