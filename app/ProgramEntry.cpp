/*
 * Decides what a process start does and carries it out: serve exports without a window, tell the
 * primary instance to quit, hand files to it, or open the editor. run() checks the arguments
 * first, then takes a lock file so that concurrent starts elect primary and secondary one at a
 * time. Whichever path is chosen releases that lock once its outcome is settled. The engines and
 * the processing delegate live as locals of run() and of the mode functions, and other code
 * reaches them through pointers stored in Environment. For that reason they are created before the
 * event loop starts and must outlive the work that uses them.
 */
#include "ProgramEntry.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLockFile>
#include <QPalette>
#include <QSettings>
#include <QThreadPool>
#include <QTranslator>
#include <QWindow>
#include <QtDebug>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>

#include "AutoVXMAIEngine.h"
#include "AutoVXMProcessingDelegate.h"
#include "BuiltInResources.h"
#include "BuiltInPresets.h"
#include "Environment.h"
#include "InputFileParser.h"
#include "LRMainWindow.h"
#include "MainWindowOptions.h"
#include "MacDisplayProfileMonitor.h"
#include "MainWindowResources.h"
#include "Preset.h"
#include "PresetDirectoryLoader.h"
#include "PresetFile.h"
#include "PresetGroup.h"
#include "ProgramMessages.h"
#include "StartMarks.h"
#include "QVXMParams.h"
#include "QVXMPlatform.h"
#include "SDEngineHolder.h"
#include "SDGroupManager.h"
#include "VXMApplication.h"
#include "WindowFit.h"
#include "apptrack.h"
#include "atconfig.h"

namespace programentry {

namespace {

const char kProductId[] = "Lumvane Photo";
const char kVersion[] = "1.4.1.500";

// A refused name as the shell shows it: the bytes given, with control
// characters escaped.
QByteArray shownName(const QByteArray& given)
{
    return programmessages::shownOnTerminal(given);
}

// Encodes the decoded name back to file-system bytes, so that both kinds of refused entry go
// through the same escaping. The type of the pair's first member selects the overload inside
// refuse().
QByteArray shownName(const QString& name)
{
    return shownName(QFile::encodeName(name));
}

// A name that could reach another file than the one the caller named is
// refused: nothing is opened or sent for it.
template <typename Name>
int refuse(QLockFile& lock, const QList<QPair<Name, QString>>& refused)
{
    // Each refused name gets its own line on stderr, so one attempt shows them all. The exit code
    // is 1 however many there are.
    for (const auto& entry : refused)
        std::fprintf(stderr, "LumvaneLR: cannot open \"%s\": %s\n", shownName(entry.first).constData(),
            entry.second.toLocal8Bit().constData());
    // QLockFile::unlock() does nothing when the lock is not held, which lets run() use this helper
    // both before and after it takes the lock.
    lock.unlock();
    return 1;
}

// The list file of -l, read before the start takes part in the election:
// however long its pipe takes, no other start waits for it.
struct ListFile {
    explicit ListFile(const QString& name)
        : name(name)
        , parser(name)
    {
        // A failed parse is only recorded here. runEditor() reports it later with parser.error(),
        // so the parser has to stay alive together with the flag.
        read = parser.parse();
    }
    QString name;
    InputFileParser parser;
    bool read = false;
};

// The working folder's name as the system has it, undecoded; empty when it
// cannot be determined.
QByteArray workingFolder()
{
    // With a null buffer getcwd allocates the result itself, hence the free() below. On failure it
    // returns null: QByteArray then comes out empty and free(nullptr) does nothing, so callers
    // need only test for an empty folder.
    char* name = ::getcwd(nullptr, 0);
    const QByteArray folder(name);
    std::free(name);
    return folder;
}

// Gives a preset that no longer depends on the group it was read from. Null in gives null out.
QSharedPointer<Preset> detached(const QSharedPointer<Preset>& preset)
{
    if (!preset)
        return {};
    auto copy = QSharedPointer<Preset>::create();
    copy->copyValues(preset);
    copy->setGroup(nullptr); // its group goes with the file read
    return copy;
}

// A shown window's display profile follows the X screen's.
std::unique_ptr<MacDisplayProfileMonitor> watchDisplayProfile(QWindow* window)
{
    // winId() makes Qt create the native window if there is none yet, so the monitor gets a real
    // handle even for a window that was not shown. The caller must keep the window alive longer
    // than the returned monitor.
    auto monitor = std::make_unique<MacDisplayProfileMonitor>(reinterpret_cast<void*>(window->winId()), [](char* data, int length) {
        qInfo() << "Display Profile Changed!";
        Environment::setDisplayColorSpace(data, length);
    });
    monitor->onDisplayProfileChanged();
    return monitor;
}

void logDelegate(bool useOpenGL)
{
    AutoVXMProcessingDelegate::logChoice(useOpenGL);
}

// Runs the editor window and returns the exit code. listFile is null when no -l was given; it is
// expected to be parsed already. The lock is held on entry, and every way out releases it: a
// refused list, a window that cannot run, or the start of the event loop.
int runEditor(VXMApplication& app, QLockFile& lock, const ListFile* listFile, const QStringList& positional,
    const QString& resources)
{
    qDebug() << "display a GUI" << QCoreApplication::arguments().size();
    // The list was read before any engine is set up: a start it refuses
    // leaves none behind.
    QString listPreset;
    QStringList listFiles;
    if (listFile) {
        qWarning() << "Export with UI (-l listfile)";
        qWarning() << "parser.value(fileListOption)=" << listFile->name;
        const InputFileParser& list = listFile->parser;
        if (!listFile->read) {
            qWarning() << "fileParser.parse() FAILED to parse listfile:" << list.error();
            std::fprintf(stderr, "LumvaneLR: cannot read the list file \"%s\": %s\n",
                shownName(listFile->name).constData(), list.error().toLocal8Bit().constData());
            lock.unlock();
            return 1;
        }
        // The three checks collect into one list, so a faulty list file is reported completely at
        // once: lines that do not decode, lines with a zero character, and relative names under a
        // working folder whose own name does not decode.
        QList<QPair<QByteArray, QString>> refused;
        for (const QByteArray& line : list.undecodableLines())
            refused.append({ line, QStringLiteral("this line of the list file is not valid text in its encoding: "
                                                  "read as text it would name another file; correct the list") });
        for (const QByteArray& line : list.zeroLines())
            refused.append({ line, QStringLiteral("this line of the list file holds a zero character, where the "
                                                  "system ends a name: it would name another file; correct the "
                                                  "list") });
        refused += programmessages::undecodableFolderFiles(list.files(), QDir::current(), workingFolder());
        if (!refused.isEmpty())
            return refuse(lock, refused);
        // A list that was read but names no file leaves both variables empty. The start then
        // behaves as if there were no list: the positional files are used and the list's preset is
        // dropped too.
        if (!list.files().isEmpty()) {
            listPreset = list.preset();
            listFiles = list.files();
        }
    }

    initMainWindowResources();
    qInitResources_resources();
    QFile sheet(QStringLiteral(":/Style/lumvane.css"));
    if (sheet.open(QIODevice::ReadOnly)) {
        QByteArray css = sheet.readAll();
        // The style sheet ends at the first zero byte, if there is one. For the bytes "a{}", zero,
        // "x", indexOf gives 3 and left(3) keeps "a{}"; without a zero byte it gives -1 and the
        // whole file is used.
        const int zero = css.indexOf('\0');
        app.setStyleSheet(QString::fromUtf8(zero < 0 ? css : css.left(zero)));
    }
    QPalette palette = QApplication::palette();
    // Alpha 0 makes this brush fully transparent, so whatever a style paints with the Light role
    // on disabled widgets leaves no mark; the red is not seen.
    palette.setBrush(QPalette::Disabled, QPalette::Light, QBrush(QColor(255, 0, 0, 0)));
    QApplication::setPalette(palette);

    QSettings settings;
    // The holder, the engine and the delegate are declared outside the window's block below. They
    // therefore outlive the window and the wait for the thread pool, which background tasks rely
    // on.
    SDEngineHolder holder(true, resources);
    Environment::setSDEngineHolder(&holder);
    const QString dynamicModel = resources + QStringLiteral("dynamic.pnn");
    AutoVXMAIEngine dynamic(dynamicModel.toUtf8().constData(), true);
    Environment::setAiEngineDynamic(dynamic.m_engine);
    qDebug() << "Environment::setAiEngine Dyn" << static_cast<void*>(dynamic.m_engine);
    const bool openGL = useDynamicOpenGL(settings);
    AutoVXMProcessingDelegate delegate(openGL);
    Environment::setProcessingDelegate(delegate.delegate());
    logDelegate(openGL);

    if (!listFiles.isEmpty() && !getPresetWithName(listPreset))
        qWarning() << "getPresetWithName(chosenPreset) FAILED";

    MainWindowOptions* options = editorOptions(listPreset, listFiles, positional, settings);
    auto params = std::make_unique<QVXMParams>(4);
    // Stays 1 when the window cannot run; otherwise the event loop's exit code replaces it.
    int result = 1;
    {
        LRMainWindow window(nullptr, params.get(), options);
        QWindow profileWindow;
        // Declared after profileWindow, so it is destroyed before the window whose handle it
        // holds.
        const std::unique_ptr<MacDisplayProfileMonitor> monitor = watchDisplayProfile(&profileWindow);
        // The window is the context object, so the connection ends with it. The answer "0" is
        // written once openFiles() has returned; the later start that sent the files turns it into
        // its own exit code 0.
        QObject::connect(&app, &SingleApplication::receivedMessage, &window,
            [&window](quint32, QByteArray message, QLocalSocket* socket) {
                window.openFiles(programmessages::filesOfMessage(message));
                programmessages::writeAnswer(socket, QByteArrayLiteral("0"));
            });
        fitWindowToScreen(&window);
        // An editor started from a list does not take files opened from the desktop, but it still
        // takes those sent by a later start through the connection above.
        if (listFiles.isEmpty())
            QObject::connect(&app, &VXMApplication::requestOpenFile, &window, &LRMainWindow::openFile);
        // A window that cannot run (no supported file, no preset) is never shown.
        if (window.canRun()) {
            window.show();
            // Released only now that the message handler is connected: the next start to get the
            // lock finds a primary that can answer as soon as its loop runs.
            lock.unlock();
            result = app.exec();
        } else {
            lock.unlock();
        }
    }
    // Loads and corrections still running on the pool use the AI engines
    // and the scene holder of this function. Bounded: a task that waits on
    // the ended event loop would never finish.
    if (!QThreadPool::globalInstance()->waitForDone(30000))
        qWarning() << "Tasks still running at exit";
    // Environment holds plain pointers to locals of this function, so they are cleared before
    // those locals are destroyed.
    Environment::setProcessingDelegate(nullptr);
    Environment::setSDEngineHolder(nullptr);
    return result;
}

// Runs without a window and corrects the files named in incoming messages until one says "quit".
// Returns 1 when another instance is primary or no preset can be read, 2 when the quality is not a
// number, else the event loop's exit code.
int runExportServer(VXMApplication& app, QLockFile& lock, QCommandLineParser& parser, const QCommandLineOption& presetOption,
    const QCommandLineOption& qualityOption, const QString& resources, bool openGL)
{
    if (app.isSecondary()) {
        // Messages go to the primary: this loop would never hear one.
        qWarning() << "Another instance is primary; the export server does not start";
        lock.unlock();
        return 1;
    }
    // Handed to the ExportServer, which deletes it on "quit" just before it ends the loop. The
    // early returns below come before that handover, so they delete it themselves.
    auto* platform = new QVXMPlatform;
    SDEngineHolder holder(true, resources);
    Environment::setSDEngineHolder(&holder);
    const QString dynamicModel = resources + QStringLiteral("dynamic.pnn");
    AutoVXMAIEngine dynamic(dynamicModel.toUtf8().constData(), true);
    Environment::setAiEngineDynamic(dynamic.m_engine);
    qDebug() << "Environment::setAiEngine Dyn" << static_cast<void*>(dynamic.m_engine);
    logDelegate(openGL);

    const QString presetName = parser.value(presetOption);
    // An unknown name yields the first preset found, so the server still starts. presetName keeps
    // the name as asked for, and the server uses that name, not the preset's, to decide whether
    // scene detection chooses the preset.
    const QSharedPointer<Preset> preset = getPresetWithName(presetName);
    SDGroupManager scenes;
    if (!preset) {
        qWarning() << "preset FAILED to load" << presetName;
        delete platform;
        lock.unlock();
        return 1;
    }
    bool ok = false;
    // toFloat() reads the number in the C locale: "0.9" is accepted, while "0,9", "high" or an
    // empty value leaves ok false and ends the start with 2.
    const float quality = parser.value(qualityOption).toFloat(&ok);
    if (!ok) {
        qWarning() << "4" << QCoreApplication::arguments().size();
        delete platform;
        lock.unlock();
        return 2;
    }
    auto config = std::make_unique<ATConfig>(std::string(), Environment::appTrackLocation().toStdString(),
        "Lumvane Photo LR", kVersion, "alpha");
    auto analytics = std::make_unique<ATApp>((Environment::dataLocation() + QStringLiteral("/metrics.db")).toStdString());
    analytics->Start();
    programmessages::ExportServer server(platform, quality, &scenes, presetName, preset, analytics.get(), config.get());
    QObject::connect(&app, &SingleApplication::receivedMessage, &app,
        [&server](quint32, QByteArray message, QLocalSocket* socket) { server.handle(message, socket); });
    // The handler is connected before other starts may go on, so a start elected after this one
    // has someone to send to.
    lock.unlock();
    const int result = app.exec();
    analytics.reset();
    config.reset();
    Environment::setSDEngineHolder(nullptr);
    return result;
}

} // namespace

// Looks through the five built-in files in order and stops after the first file with a match; the
// user's folder is loaded only when none has one. A built-in preset therefore wins over a user
// preset of the same name, and within a source the earlier one wins. The fallback is the first
// preset met anywhere, so it comes from the user's folder if the built-in files gave none.
QSharedPointer<Preset> getPresetWithName(const QString& name)
{
    BuiltInPresets::registerResources();
    // The general files of the built-in catalogue, in order.
    const QStringList files { QStringLiteral(":/presets/basis.lumvane"), QStringLiteral(":/presets/landscape.lumvane"),
        QStringLiteral(":/presets/lifestyle.lumvane"), QStringLiteral(":/presets/portrait.lumvane"),
        QStringLiteral(":/presets/cats.lumvane") };
    QSharedPointer<Preset> first;
    QSharedPointer<Preset> match;
    // Takes ownership of the groups and deletes them at the end. Whatever is kept must be a
    // detached copy, made before that point.
    const auto visit = [&](const QList<PresetGroup*>& groups) {
        for (PresetGroup* group : groups) {
            for (const QSharedPointer<Preset>& preset : group->presets()) {
                if (!first)
                    first = detached(preset);
                if (!match && preset->name(QString()) == name)
                    match = detached(preset);
            }
        }
        qDeleteAll(groups);
    };
    for (const QString& path : files) {
        visit(PresetFile::fromFile(path, true, false).groups());
        if (match)
            return match;
    }
    PresetDirectoryLoader user;
    user.load();
    visit(user.groups());
    return match ? match : first;
}

// Allocates the options for one LRMainWindow. With list files the positional ones are ignored
// completely; the two sources are not merged.
MainWindowOptions* editorOptions(const QString& listPreset, const QStringList& listFiles, const QStringList& positional,
    QSettings& settings)
{
    auto* options = new MainWindowOptions;
    options->preloadOnPageLoad = true;
    options->multiImageSession = true;
    options->showCrop = true;
    options->preloadSizeRatio = settings.value(QStringLiteral("preloadSizeRatio"), 3).toInt();
    if (!listFiles.isEmpty()) {
        options->presetName = listPreset;
        options->files = listFiles;
    } else {
        options->files = positional;
        options->showSaveAll = false;
    }
    return options;
}

bool useDynamicOpenGL(QSettings& settings)
{
    return AutoVXMProcessingDelegate::useDynamicOpenGL(settings);
}

// The order of the steps matters here: arguments are checked and the list file is read without the
// lock, the role is known only after elect(), and the engines are set up only for a start that
// will do the work itself. Returns -1 when there is no runtime folder or the lock cannot be taken.
int run(int argc, char** argv)
{
    Environment::setProductId(kProductId);
    Environment::initApp(QStringLiteral("Orbeline"), QStringLiteral("Lumvane Photo LR"), QLatin1String(kVersion));
    Environment::setLogFileName(QStringLiteral("LumvaneLR"));
    Environment::initLogging();
    qInfo() << "Lumvane Photo LR" << kVersion;

    // Concurrent start-ups decide their roles one after the other. The lock
    // lies in the user's own runtime folder, never in the shared temp.
    const QString runtime = SingleApplication::runtimeFolder();
    if (runtime.isEmpty())
        return -1;
    QLockFile lock(runtime + QStringLiteral("/LumvaneLightRoomPlugin.lock"));

    BuiltInPresets::registerResources();
    // Qt reads the scaling policy and the attributes below when the application object is built,
    // so they have to be set before it.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, true);

    // Elected once the lock is held.
    VXMApplication app(argc, argv, SingleApplication::Election::Later);
    std::unique_ptr<QTranslator> qtTranslator(Environment::loadQtTranslation(Environment::locale()));
    std::unique_ptr<QTranslator> translator(Environment::loadTranslation(Environment::locale()));
    if (qtTranslator)
        QCoreApplication::installTranslator(qtTranslator.get());
    // Qt searches the translator installed last first, so the program's own texts take precedence
    // over Qt's. Both objects are declared after app and are destroyed before it.
    if (translator)
        QCoreApplication::installTranslator(translator.get());

    qWarning() << "========================= main()";
    qWarning() << "argc=" << argc;
    for (int i = 0; i < argc; ++i)
        qWarning().noquote() << QStringLiteral("argv[%1]=").arg(i) + QString::fromLocal8Bit(argv[i]);

    const QString bin = QCoreApplication::applicationDirPath();
    const QString resources = Environment::resourcesDirectoryOf(bin);
    Environment::setBinDirectory(bin);
    Environment::setResourcesDirectory(resources);
    Environment::ensurePathsExist();
    Environment::setSupportedFileTypes({ QStringLiteral("JPEG"), QStringLiteral("TIF"), QStringLiteral("BMP"),
        QStringLiteral("PNG") });

    QCommandLineParser parser;
    const QCommandLineOption listOption(QStringLiteral("l"), QStringLiteral("File with list of files"),
        QStringLiteral("nothing"));
    const QCommandLineOption presetOption(QStringLiteral("p"), QStringLiteral("Preset name"), QStringLiteral("preset"));
    const QCommandLineOption qualityOption(QStringLiteral("q"), QStringLiteral("JPEG quality"),
        QStringLiteral("quality"));
    const QCommandLineOption endOption(QStringLiteral("s"), QStringLiteral("End session"));
    parser.addOption(listOption);
    parser.addOption(presetOption);
    parser.addOption(qualityOption);
    parser.addOption(endOption);
    // As QCommandLineParser::process(), with the arguments it names shown
    // as on the terminal.
    if (!parser.parse(QCoreApplication::arguments())) {
        std::fprintf(stderr, "%s: %s\n", QCoreApplication::applicationName().toLocal8Bit().constData(),
            programmessages::shownOnTerminal(parser.errorText().toLocal8Bit()).constData());
        return 1;
    }

    const QStringList positional = programmessages::fileNames(parser.positionalArguments());
    // Both options are needed. With only -p or only -q the start goes on as an ordinary editor
    // start.
    const bool exportServer = parser.isSet(presetOption) && parser.isSet(qualityOption);
    // The arguments as given: decoding them lost the bytes that are not
    // text. The application object took its own options out of argv.
    QList<QByteArray> given;
    for (int i = 1; i < argc; ++i)
        given << QByteArray(argv[i]);
    // Of the options only -l has a file name as its value, so only that value is checked together
    // with the positional names; a preset name or quality is not refused here.
    const QList<QPair<QByteArray, QString>> undecodable = programmessages::undecodableFiles(given,
        { listOption, presetOption, qualityOption, endOption }, { listOption.names().first() });
    if (!undecodable.isEmpty())
        return refuse(lock, undecodable);
    const QDir here = QDir::current();
    const QList<QPair<QString, QString>> rootless = programmessages::rootlessFiles(positional, here);
    if (!rootless.isEmpty())
        return refuse(lock, rootless);
    const QList<QPair<QByteArray, QString>> misread =
        programmessages::undecodableFolderFiles(positional, here, workingFolder());
    if (!misread.isEmpty())
        return refuse(lock, misread);
    std::unique_ptr<ListFile> listFile;
    // In export server and end-session starts -l is ignored and the list is not even read;
    // listFile then stays null.
    if (!exportServer && !parser.isSet(endOption) && parser.isSet(listOption))
        listFile = std::make_unique<ListFile>(parser.value(listOption));

    if (!lock.lock())
        return -1;
    app.elect();
    // A process that only hands a quit or its files to the primary needs no
    // engines: it starts once per file the external editor sends.
    if (!exportServer) {
        // Ends with 0 whether or not there was a primary to receive "quit". Without one, this
        // process was elected itself and simply ends.
        if (parser.isSet(endOption)) {
            if (app.isSecondary())
                app.sendMessage(QByteArrayLiteral("quit"), 100);
            lock.unlock();
            return 0;
        }
        // One positional file is forwarded even when -l is given; two or more only without -l. A
        // secondary with no positional file, or with -l and several, goes on to open an editor of
        // its own.
        const bool forwards = app.isSecondary()
            && (positional.size() == 1 || (!parser.isSet(listOption) && positional.size() >= 2));
        if (forwards) {
            // Names are joined with "::" and split again by the primary. From folder /p,
            // "a::/b.jpg" would be sent as "/p/a::/b.jpg" and arrive as "/p/a" and "/b.jpg", so it
            // is refused; a.jpg and b.jpg travel as "::/p/a.jpg::/p/b.jpg" and come out whole.
            const QList<QPair<QString, QString>> refused = programmessages::unsendableFiles(positional, here);
            if (!refused.isEmpty())
                return refuse(lock, refused);
            // Connected before the message goes out, so that neither the answer nor the loss of
            // the primary can be missed. Either one ends the loop below and supplies the exit
            // code.
            programmessages::connectReply(&app, positional.size() == 1);
            app.sendMessage(programmessages::messageForFiles(positional, here), 100);
            // Released before waiting for the answer, which may take as long as the primary's work
            // on the files; other starts need not wait for that.
            lock.unlock();
            return app.exec();
        }
    }

    const QString userModel = Environment::presetsLocation() + QStringLiteral("pro_and_universal_20211221.pnn");
    const QString colourModel = resources + QStringLiteral("aicolor.pnn");

    QSettings settings;
    const bool openGL = useDynamicOpenGL(settings);
    // The export server uses this delegate for its whole run, while runEditor() installs one of
    // its own in its place.
    AutoVXMProcessingDelegate delegate(openGL);
    Environment::setProcessingDelegate(delegate.delegate());
    if (QFileInfo::exists(userModel))
        Environment::setLoadedSDPath(userModel);
    AutoVXMAIEngine colour(colourModel.toUtf8().constData(), true);
    Environment::setAiEngineAicolor(colour.m_engine);

    StartMarks::installFromEnvironment();
    int result = 0;
    if (exportServer) {
        result = runExportServer(app, lock, parser, presetOption, qualityOption, resources, openGL);
    } else {
        qWarning() << "after Connect ";
        result = runEditor(app, lock, listFile.get(), positional, resources);
    }
    // The colour engine is still alive at this point; its pointer is cleared before the return
    // destroys it.
    Environment::setAiEngineAicolor(nullptr);
    Environment::setAiEngineDynamic(nullptr);
    return result;
}

} // namespace programentry
