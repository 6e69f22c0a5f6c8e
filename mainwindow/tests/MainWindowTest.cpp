#include "MainWindow.h"

#include "ui_mainwindow.h"

#include "Environment.h"
#include "GlobalOperationsManager.h"
#include "MainWindowOptions.h"
#include "MainWindowResources.h"
#include "OpenFileManager.h"
#include "Preset.h"
#include "PresetGroup.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUndoStack>
#include <QUuid>

#include <functional>
#include <memory>
#include <gtest/gtest.h>

namespace {

// Global because a Qt message handler is a plain function and cannot carry a fixture pointer.
// SetUp empties it, and tests clear it again to look at the messages of a single step.
QStringList g_messages;
QtMessageHandler g_previousHandler = nullptr;

// Records the text and passes the message on, so output still reaches the handler that was
// installed before. That handler may be null, hence the check.
void catchMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    g_messages << message;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

// Catches the web pages the window opens, so that no browser starts.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // QDesktopServices finds this by the name "open" given to setUrlHandler, so it has to stay a
    // slot with this exact name and a single QUrl argument.
    void open(const QUrl& url) { urls << url; }
};

using Options = std::function<void(MainWindowOptions&)>;

// GoogleTest builds a new fixture object for each test, so the recorded addresses and dialogs
// start empty. Settings, Environment values and the message list outlive a test, which is why
// SetUp resets them.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes before the settings are touched, because a default QSettings picks its store by
        // the application's organization and name.
        initApp(QStringLiteral("Main Window Test"));
        Environment::setProductId("Lumvane Photo");
        QSettings().clear();
        QSettings().setValue(QStringLiteral("AppManagerPath"), QStringLiteral(OUTSIDE_PROGRAM_STUB));
        // The random id gives each test its own log, so a program started late by an earlier test
        // cannot add lines to this one.
        m_log = QDir::temp().filePath(QStringLiteral("stub-%1.log").arg(QUuid::createUuid().toString(QUuid::Id128)));
        // Child processes inherit the environment, which is how the stub learns the log path
        // without an extra argument that would show up in the recorded calls.
        qputenv("LUMVANE_STUB_LOG", QFile::encodeName(m_log));
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_urls, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &m_urls, "open");
        // Nobody can close a dialog during a test run, so the runner notes the class name and
        // returns at once. Answering Rejected makes every dialog look cancelled to the window.
        MainWindow::setModalRunner([this](QDialog* dialog) {
            m_dialogs << dialog->metaObject()->className();
            return int(QDialog::Rejected);
        });
        g_messages.clear();
        g_previousHandler = qInstallMessageHandler(catchMessage);
    }

    void TearDown() override
    {
        qInstallMessageHandler(g_previousHandler);
        // The runner captured this fixture, and the URL handlers below point at its member, so
        // they must be removed before the fixture is destroyed.
        MainWindow::setModalRunner({});
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QFile::remove(m_log);
        // Objects the windows handed to deferred deletion.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A test may call this again to pose as another application. It then has to clear the settings
    // and store AppManagerPath again, since the values from SetUp belong to the former name.
    static void initApp(const QString& name)
    {
        Environment::initApp(QStringLiteral("Orbeline"), name, QStringLiteral("1"));
    }

    // Creates the options, lets the test adjust them and hands the raw pointer to the window;
    // nothing here deletes it afterwards. An empty function means default options, and calling it
    // unchecked would throw.
    std::unique_ptr<MainWindow> makeWindow(const Options& set = {})
    {
        auto* options = new MainWindowOptions;
        if (set)
            set(*options);
        return std::make_unique<MainWindow>(nullptr, nullptr, options);
    }

    // The stub's calls so far, each its list of arguments.
    QList<QStringList> calls() const
    {
        // Opened anew on each call because the stub may have written more since. A log that does
        // not exist yet counts as no calls.
        QFile file(m_log);
        QList<QStringList> result;
        if (!file.open(QIODevice::ReadOnly))
            return result;
        QStringList current;
        // Each line holds one argument and an empty line ends a call. For "-c\nshow\n\n" the
        // pieces are "-c", "show", "" and "": the first empty piece stores the call, the second
        // adds an empty list that is removed below. A call without arguments leaves just "\n",
        // which gives two empty lists, and one remains as the real call.
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (line.isEmpty()) {
                if (!current.isEmpty() || !result.isEmpty() || line.isEmpty())
                    result << current;
                current.clear();
            } else {
                current << QString::fromUtf8(line);
            }
        }
        // split() leaves one empty piece after the last newline.
        if (!result.isEmpty() && result.last().isEmpty())
            result.removeLast();
        return result;
    }

    // Waits until the stub has been called count times (or gives up).
    QList<QStringList> waitForCalls(int count) const
    {
        // Gives up after about 10 seconds (500 rounds of 20 ms) and returns whatever is there, so
        // a missing call shows up as a failed comparison instead of a hang. qWait keeps the event
        // loop running, which lets the window's own timers and processes proceed.
        for (int i = 0; i < 500 && calls().size() < count; ++i)
            QTest::qWait(20);
        return calls();
    }

    // Every call started so far, once a marker call run after them has
    // landed; the marker itself is left out.
    QList<QStringList> settledCalls() const
    {
        // execute blocks until the marker process has finished, so the log surely gets an entry
        // even when the window started nothing. That lets a test show that no call was made
        // without waiting for the full timeout.
        QProcess::execute(QStringLiteral(OUTSIDE_PROGRAM_STUB), { QStringLiteral("marker") });
        QList<QStringList> result = waitForCalls(1);
        // Detached programs started earlier may be slower than the marker, so they get another 200
        // ms before the final read.
        QTest::qWait(200);
        result = calls();
        result.removeAll(QStringList({ QStringLiteral("marker") }));
        return result;
    }

    // Looks at the second argument, because the app manager's command follows "-c": the call -c
    // checkupdate -p "Lumvane Photo" matches "checkupdate". Calls with fewer than two arguments
    // are skipped, which also keeps the index valid.
    static QList<QStringList> withFirst(const QList<QStringList>& all, const QString& command)
    {
        QList<QStringList> result;
        for (const QStringList& call : all)
            if (call.size() > 1 && call[1] == command)
                result << call;
        return result;
    }

    QString m_log;
    UrlCatcher m_urls;
    QStringList m_dialogs;
};

TEST_F(MainWindowTest, ConstructionWritesNoAutomaticConnectionWarningAndSetsUpTheShell)
{
    auto window = makeWindow();
    // Qt prints a connectSlotsByName warning when a slot is named like on_object_signal but no
    // matching object or signal exists. Renaming a widget in the form can cause this without a
    // build error.
    for (const QString& message : g_messages)
        EXPECT_FALSE(message.contains(QLatin1String("connectSlotsByName"))) << message.toStdString();

    Ui_MainWindow* ui = window->form();
    EXPECT_TRUE(window->canRun());
    EXPECT_EQ(window->windowTitle(), Environment::windowTitle());
    EXPECT_TRUE(window->windowFlags() & Qt::Window);
    EXPECT_TRUE(ui->progressLabel->text().isEmpty());
    // The suffix depends on the machine running the test: "v:1.4.1.500.i.a" on x86_64,
    // "v:1.4.1.500.a" on arm64 and the bare number elsewhere. The riscv64 check below covers the
    // bare form on any machine.
    EXPECT_EQ(ui->aboutButton->text(), QStringLiteral("v:1.4.1.500")
            + (QSysInfo::currentCpuArchitecture() == QLatin1String("x86_64") ? QStringLiteral(".i.a")
                : QSysInfo::currentCpuArchitecture() == QLatin1String("arm64")  ? QStringLiteral(".a")
                                                                                : QString()));
    EXPECT_EQ(MainWindow::versionText(QStringLiteral("riscv64")), QStringLiteral("v:1.4.1.500"));

    // Undo and redo lead the Edit menu and drive their buttons.
    const QList<QAction*> edit = ui->menuEdit->actions();
    ASSERT_GE(edit.size(), 3);
    EXPECT_EQ(ui->undoButton->defaultAction(), edit[0]);
    EXPECT_EQ(ui->redoButton->defaultAction(), edit[1]);
    EXPECT_TRUE(edit[2]->isSeparator());
    EXPECT_EQ(edit[3], ui->actionCopySettings);
    EXPECT_EQ(edit[0]->shortcut(), QKeySequence(QKeySequence::Undo));
    EXPECT_EQ(edit[1]->shortcut(), QKeySequence(QKeySequence::Redo));
    // A new window has nothing to undo and nothing to reset, so both buttons start disabled.
    EXPECT_FALSE(ui->undoButton->isEnabled());
    EXPECT_FALSE(ui->tooltipResetButton->isEnabled());
    EXPECT_TRUE(QCoreApplication::testAttribute(Qt::AA_DontShowIconsInMenus));

    // Without showMenuBar the menu bar is emptied and hidden.
    EXPECT_TRUE(ui->menubar->isHidden());
    EXPECT_TRUE(ui->menubar->actions().isEmpty());
    EXPECT_FALSE(ui->menubar->isNativeMenuBar());
    auto withMenus = makeWindow([](MainWindowOptions& o) { o.showMenuBar = true; });
    EXPECT_FALSE(withMenus->form()->menubar->isHidden());
    EXPECT_EQ(withMenus->form()->menubar->actions().size(), 4);

    // The base operation turns accept and cancel into apply and cancel.
    QSignalSpy applied(window.get(), &MainWindow::applyActivated);
    QSignalSpy cancelled(window.get(), &MainWindow::cancelActivated);
    // Exactly one operation is expected at this point, so the signals counted below can be traced
    // to it and each must arrive once.
    ASSERT_EQ(window->globalOperationsManager()->operations().size(), 1);
    window->globalOperationsManager()->accept();
    window->globalOperationsManager()->cancel();
    EXPECT_EQ(applied.count(), 1);
    EXPECT_EQ(cancelled.count(), 1);
}

TEST_F(MainWindowTest, HelpActionsOpenTheirAddresses)
{
    auto window = makeWindow();
    Ui_MainWindow* ui = window->form();
    const struct {
        QAction* action;
        QUrl url;
    } cases[] = {
        { ui->actionUserManual, Environment::userManualUrl() },
        { ui->actionLumvane_Photo_Community, Environment::communityUrl() },
        { ui->actionGetSupport, Environment::supportUrl() },
        { ui->actionTerms_of_Use, Environment::termsUrl() },
    };
    for (const auto& c : cases) {
        // Emptied for each case, so the comparison proves that one trigger opens exactly one
        // address and the right one.
        m_urls.urls.clear();
        c.action->trigger();
        EXPECT_EQ(m_urls.urls, QList<QUrl>({ c.url })) << c.action->objectName().toStdString();
    }
    m_urls.urls.clear();
    ui->learnButton->click();
    EXPECT_EQ(m_urls.urls, QList<QUrl>({ Environment::learnMoreUrl() }));
    // Only the update check at start reached the app manager.
    const QList<QStringList> started = settledCalls();
    // Comparing the filtered list with the full one means that every recorded call has to be an
    // update check; any other command would make the two differ.
    EXPECT_EQ(withFirst(started, QStringLiteral("checkupdate")), started);
}

TEST_F(MainWindowTest, AboutButtonAndActionRunTheAboutBox)
{
    auto window = makeWindow();
    window->form()->aboutButton->click();
    window->form()->actionAbout->trigger();
    // One entry comes from the button and one from the menu action, so both paths have to reach
    // the runner.
    EXPECT_EQ(m_dialogs, QStringList({ "AboutDialog", "AboutDialog" }));
}

enum class LearnStart { LastSaveFolder, CurrentFile, Nothing };

// The names become part of the generated test names, so they may hold only letters and digits and
// must differ from each other.
const char* startName(LearnStart start)
{
    switch (start) {
    case LearnStart::LastSaveFolder:
        return "LastSaveFolder";
    case LearnStart::CurrentFile:
        return "CurrentFile";
    case LearnStart::Nothing:
        break;
    }
    return "NoFolder";
}

// GoogleTest finds this through the enum's namespace and prints the name instead of raw bytes when
// a case fails.
void PrintTo(LearnStart start, std::ostream* out)
{
    *out << startName(start);
}

class LearnButtonTest : public MainWindowTest, public ::testing::WithParamInterface<LearnStart> {
};

// Each case ends the event loop, so each runs in a process of its own.
TEST_P(LearnButtonTest, CompanionProgramGetsTheFolderAndTheLoopEndsWithOne)
{
    QTemporaryDir photos;
    const QString photo = QDir(photos.path()).filePath(QStringLiteral("photo.jpg"));
    // The pixels are never set; the test needs an image file on disk and compares only its folder.
    QImage(8, 8, QImage::Format_RGB32).save(photo);
    auto window = makeWindow([](MainWindowOptions& o) {
        o.companionMode = true;
        o.companionProgramPath = QStringLiteral(OUTSIDE_PROGRAM_STUB);
    });
    QStringList expected;
    // The first case provides both a saved folder and a current file and expects the saved folder,
    // which fixes the order of preference. The second passes the photo's folder without the file
    // name. The third leaves the expected list empty, meaning one call with no arguments.
    switch (GetParam()) {
    case LearnStart::LastSaveFolder:
        Environment::saveLastSaveFolder(QStringLiteral("/saved/here"));
        window->fileManager()->setFiles({ photo });
        expected << QStringLiteral("-last-used-photo-path:/saved/here");
        break;
    case LearnStart::CurrentFile:
        window->fileManager()->setFiles({ photo });
        ASSERT_EQ(window->fileManager()->currentFile(), photo);
        expected << QStringLiteral("-last-used-photo-path:") + QDir::toNativeSeparators(photos.path());
        break;
    case LearnStart::Nothing:
        break;
    }
    QEventLoop loop;
    // The click is queued so that it happens inside exec. Clicked earlier, it would ask a loop to
    // end that is not running yet, and the test would then wait for the timeout.
    QTimer::singleShot(0, window->form()->learnButton, &QPushButton::click);
    // After 20 seconds the loop ends with -7, which cannot be mistaken for the expected result 1.
    QTimer::singleShot(20000, &loop, [&loop] { loop.exit(-7); });
    EXPECT_EQ(loop.exec(), 1);
    EXPECT_EQ(waitForCalls(1), QList<QStringList>({ expected }));
    EXPECT_TRUE(m_urls.urls.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Starts, LearnButtonTest,
    ::testing::Values(LearnStart::LastSaveFolder, LearnStart::CurrentFile, LearnStart::Nothing),
    [](const ::testing::TestParamInfo<LearnStart>& info) { return std::string(startName(info.param)); });

// One button has two behaviours, chosen by the product id: the partner plugin opens a web page,
// the other product runs the app manager with its show command. Update checks are switched off in
// both windows so that no checkupdate call mixes with the expected one.
TEST_F(MainWindowTest, UpdateButtonOpensThePartnerPageOrStartsTheAppManager)
{
    Environment::setProductId("VexmoorPaxtelPlugin");
    auto partner = makeWindow([](MainWindowOptions& o) { o.allowUpdateCheck = false; });
    partner->form()->shcButtonMainwindow->click();
    ASSERT_EQ(m_urls.urls.size(), 1);
    EXPECT_TRUE(m_urls.urls[0].toString().endsWith(QLatin1String("?v=1.4.1.500&p=KR47LS")))
        << m_urls.urls[0].toString().toStdString();
    EXPECT_EQ(m_urls.urls[0].scheme(), QStringLiteral("https"));

    Environment::setProductId("Lumvane Photo");
    auto window = makeWindow([](MainWindowOptions& o) { o.allowUpdateCheck = false; });
    g_messages.clear();
    window->form()->shcButtonMainwindow->click();
    EXPECT_EQ(waitForCalls(1),
        QList<QStringList>({ { QStringLiteral("-c"), QStringLiteral("show"), QStringLiteral("-p"),
            QStringLiteral("Lumvane Photo") } }));
    bool logged = false;
    // Both words must appear in the same message, so two unrelated messages holding one each do
    // not count.
    for (const QString& message : g_messages)
        logged = logged || (message.contains(QLatin1String("SHC")) && message.contains(QLatin1String("show")));
    EXPECT_TRUE(logged) << g_messages.join(QLatin1Char('\n')).toStdString();
    // Still the one address from the partner window, so the second click opened no page.
    EXPECT_EQ(m_urls.urls.size(), 1);
}

TEST_F(MainWindowTest, WithoutAnAppManagerTheUpdateButtonOnlyLogs)
{
    // SetUp stored a path to the stub; without it the click has no program to start and must leave
    // a log message instead.
    QSettings().remove(QStringLiteral("AppManagerPath"));
    auto window = makeWindow([](MainWindowOptions& o) { o.allowUpdateCheck = false; });
    g_messages.clear();
    window->form()->shcButtonMainwindow->click();
    EXPECT_FALSE(g_messages.filter(QStringLiteral("SHC")).isEmpty());
    EXPECT_TRUE(settledCalls().isEmpty());
}

TEST_F(MainWindowTest, UpdateCheckAtStartRunsAtMostOnceADay)
{
    auto first = makeWindow();
    // The first window leaves a checkupdate entry in the settings, and the second one finds it and
    // starts nothing.
    auto second = makeWindow();
    const QList<QStringList> expected = { { QStringLiteral("-c"), QStringLiteral("checkupdate"), QStringLiteral("-p"),
        QStringLiteral("Lumvane Photo") } };
    EXPECT_EQ(waitForCalls(1), expected);
    // waitForCalls returns as soon as one call has landed, so this second, settled reading is what
    // rules out a late call from the other window.
    EXPECT_EQ(settledCalls(), expected);
    EXPECT_TRUE(QSettings().contains(QStringLiteral("checkupdate")));
}

TEST_F(MainWindowTest, UpdateCheckOfTheBasisEditionNamesTheApplication)
{
    // The product id from SetUp remains "Lumvane Photo", so seeing "Vexmoor Basis" after -p proves
    // that this edition passes the application name instead.
    initApp(QStringLiteral("Vexmoor Basis"));
    QSettings().clear();
    QSettings().setValue(QStringLiteral("AppManagerPath"), QStringLiteral(OUTSIDE_PROGRAM_STUB));
    auto window = makeWindow();
    EXPECT_EQ(waitForCalls(1),
        QList<QStringList>({ { QStringLiteral("-c"), QStringLiteral("checkupdate"), QStringLiteral("-p"),
            QStringLiteral("Vexmoor Basis") } }));
}

TEST_F(MainWindowTest, UpdateCheckAtStartStartsNothingWhenNotAllowed)
{
    const struct {
        const char* name;
        const char* application;
        Options options;
        // Tells apart two ways of starting nothing. With checks not allowed the checkupdate entry
        // is still written, while the other two cases leave the settings without it.
        bool timeStored;
    } cases[] = {
        { "not allowed", "Main Window Test", [](MainWindowOptions& o) { o.allowUpdateCheck = false; }, true },
        { "no app manager use", "Vexmoor LX for Corel PSP", {}, false },
        { "companion mode", "Main Window Test", [](MainWindowOptions& o) { o.companionMode = true; }, false },
    };
    for (const auto& c : cases) {
        initApp(QLatin1String(c.application));
        QSettings().clear();
        QSettings().setValue(QStringLiteral("AppManagerPath"), QStringLiteral(OUTSIDE_PROGRAM_STUB));
        auto window = makeWindow(c.options);
        EXPECT_TRUE(withFirst(settledCalls(), QStringLiteral("checkupdate")).isEmpty()) << c.name;
        EXPECT_EQ(QSettings().contains(QStringLiteral("checkupdate")), c.timeStored) << c.name;
        // The log path stays the same for the whole test, so the calls of one case are dropped
        // before the next.
        QFile::remove(m_log);
    }
}

// The button is hidden when update checks are off, unless the product is VexmoorPaxtelPlugin. That
// same combination is the one that changes the text to "Check for update"; with checks allowed the
// plugin shows the usual text.
TEST_F(MainWindowTest, UpdateButtonIsHiddenWithoutUpdateChecksExceptForThePartnerPlugin)
{
    const struct {
        const char* productId;
        bool allowUpdateCheck;
        bool hidden;
        const char* text;
    } cases[] = {
        { "Lumvane Photo", true, false, "Open Lumvane Manager" },
        { "Lumvane Photo", false, true, "Open Lumvane Manager" },
        { "Vexmoor Deskline v3", false, true, "Open Lumvane Manager" },
        { "VexmoorPaxtelPlugin", false, false, "Check for update" },
        { "VexmoorPaxtelPlugin", true, false, "Open Lumvane Manager" },
    };
    for (const auto& c : cases) {
        Environment::setProductId(c.productId);
        auto window = makeWindow([&c](MainWindowOptions& o) { o.allowUpdateCheck = c.allowUpdateCheck; });
        QPushButton* button = window->form()->shcButtonMainwindow;
        // isHidden reports whether the button itself was hidden. isVisible would be false in every
        // case, because the window is never shown.
        EXPECT_EQ(button->isHidden(), c.hidden) << c.productId << " " << c.allowUpdateCheck;
        EXPECT_EQ(button->text(), QLatin1String(c.text)) << c.productId << " " << c.allowUpdateCheck;
        if (QLatin1String(c.text) == QLatin1String("Check for update")) {
            EXPECT_EQ(button->toolTip(), QStringLiteral("Check for update"));
        }
    }
}

TEST_F(MainWindowTest, TeardownStoresTheWindowAndLetsItsObjectsGo)
{
    QSettings settings;
    settings.setValue(QStringLiteral("favorite-presets/12"), true);
    settings.setValue(QStringLiteral("favorite-looks/abc"), true);
    auto window = makeWindow();
    window->resize(900, 700);
    // A QPointer turns null when its object is deleted. This lets the test see that the manager
    // survives the window with its operations emptied, and goes away once deferred deletion is
    // delivered.
    QPointer<GlobalOperationsManager> manager = window->globalOperationsManager();
    // Set by the test so that closing the window has an override cursor to clear; overrideCursor
    // returns null once none is left.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    window.reset();

    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(settings.value(QStringLiteral("WindowGemetry")).toByteArray().size() > 0);
    EXPECT_TRUE(settings.value(QStringLiteral("WindowState")).toByteArray().size() > 0);
    EXPECT_FALSE(settings.contains(QStringLiteral("WindowGeometry")));
    // Exchanges pending changes with the stored settings, so the two favorites are checked against
    // the current state of the store.
    settings.sync();
    EXPECT_FALSE(settings.contains(QStringLiteral("favorite-presets/12")));
    EXPECT_FALSE(settings.contains(QStringLiteral("favorite-looks/abc")));
    // Must stop the test on failure, since the next line goes through the pointer.
    ASSERT_FALSE(manager.isNull());
    EXPECT_TRUE(manager->operations().isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(manager.isNull());
    // The other editions start nothing at teardown.
    EXPECT_TRUE(withFirst(settledCalls(), QStringLiteral("uploadevents")).isEmpty());

    // The stored geometry brings a new window back to the same size.
    QMainWindow restored;
    ASSERT_TRUE(restored.restoreGeometry(settings.value(QStringLiteral("WindowGemetry")).toByteArray()));
    EXPECT_EQ(restored.size(), QSize(900, 700));
}

TEST_F(MainWindowTest, DesklineTeardownHandsTheEventUploadToTheAppManager)
{
    // This product uploads events when its window closes, unlike the one checked in the previous
    // test.
    Environment::setProductId("Vexmoor Deskline v3");
    auto window = makeWindow();
    window.reset();
    // The teardown waits for the program's first output, here its end.
    EXPECT_EQ(withFirst(calls(), QStringLiteral("uploadevents")),
        QList<QStringList>({ { QStringLiteral("-c"), QStringLiteral("uploadevents") } }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A missing app manager is not reported and leaves nothing behind.
    QSettings().remove(QStringLiteral("AppManagerPath"));
    // Drops the calls of the first window, so the last check sees only what the second one
    // started: neither an update check nor an upload.
    QFile::remove(m_log);
    window = makeWindow();
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(settledCalls().isEmpty());
}

// The flag changes how records compare (background members), so a window
// must not leave it behind for the windows and images after it.
TEST_F(MainWindowTest, SingleImageWindowsSetThePluginFlagOnlyWhileTheyLive)
{
    for (const bool before : { false, true }) {
        SCOPED_TRACE(before);
        // Starting from false, the flag becomes true with the first window, stays true while the
        // second is open, and returns to false when the block ends. Starting from true, it stays
        // true throughout, so closing the windows must restore the earlier value and not simply
        // clear it.
        Environment::setIsPhotoshopPlugin(before);
        {
            auto first = makeWindow();
            EXPECT_TRUE(Environment::isPhotoshopPlugin());
            auto second = makeWindow();
            first.reset();
            EXPECT_TRUE(Environment::isPhotoshopPlugin()) << "a single-image window is still open";
            // A multi-image window must not switch the flag off while a single-image window is
            // still open.
            auto session = makeWindow([](MainWindowOptions& o) { o.multiImageSession = true; });
            EXPECT_TRUE(Environment::isPhotoshopPlugin());
        }
        EXPECT_EQ(Environment::isPhotoshopPlugin(), before);
    }
    // SetUp does not touch this flag, so the last round's value of true would otherwise reach
    // later tests in the same process.
    Environment::setIsPhotoshopPlugin(false);
}

TEST_F(MainWindowTest, SmallSlots)
{
    QTemporaryDir photos;
    const QString photo = QDir(photos.path()).filePath(QStringLiteral("photo.jpg"));
    QImage(8, 8, QImage::Format_RGB32).save(photo);
    auto window = makeWindow([](MainWindowOptions& o) { o.multiImageSession = true; });
    Ui_MainWindow* ui = window->form();
    QWidget* labels[] = { ui->before_h_label, ui->before_v_label, ui->after_h_label, ui->after_v_label };

    // Construction hides the labels; the page shown brings them back.
    for (QWidget* label : labels)
        EXPECT_TRUE(label->isHidden()) << label->objectName().toStdString();
    // Undoes the hiding done at construction, so the first checkImages call shows that a loaded
    // image leaves the labels alone and the second that an empty list hides them again.
    for (QWidget* label : labels)
        label->setVisible(true);
    window->fileManager()->setFiles({ photo });
    window->checkImages();
    for (QWidget* label : labels)
        EXPECT_FALSE(label->isHidden()) << label->objectName().toStdString();
    window->fileManager()->setFiles({});
    ASSERT_TRUE(window->fileManager()->images().isEmpty());
    window->checkImages();
    for (QWidget* label : labels)
        EXPECT_TRUE(label->isHidden()) << label->objectName().toStdString();

    QSignalSpy cancelled(window.get(), &MainWindow::cancelActivated);
    window->mainCancelClicked();
    EXPECT_EQ(cancelled.count(), 1);

    window->showMinimized();
    QCoreApplication::processEvents();
    // Raising has to bring a minimized window back, yet must keep a maximized one maximized, which
    // the end of the test checks.
    window->processRaiseMainWindow();
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(window->isVisible());
    window->showMaximized();
    window->processRaiseMainWindow();
    EXPECT_TRUE(window->windowState() & Qt::WindowMaximized);
}

// The target is value itself when absolute, otherwise start plus value. A positive target becomes
// the strength, at most 150: 148 + 5 = 153 gives 150. At zero or below, strength is 0, exposure
// goes off and the target moves to the finishing exposure, not below -100: 20 - 30 gives -10, and
// an absolute -250 gives -100. A target of exactly 0, as in 1 - 1, counts as off.
TEST_F(MainWindowTest, ChangeExposureStepsAndClamps)
{
    auto window = makeWindow();
    PresetGroup group(QStringLiteral("Group"));
    const struct {
        int start;
        int value;
        bool absolute;
        int strength;
        bool exposureOn;
        int finishExposure;
    } cases[] = {
        { 20, 5, false, 25, true, 0 },
        { 20, -1, false, 19, true, 0 },
        { 148, 5, false, 150, true, 0 },
        { 20, 150, true, 150, true, 0 },
        { 20, 400, true, 150, true, 0 },
        { 20, -30, false, 0, false, -10 },
        { 20, -100, true, 0, false, -100 },
        { 20, -250, true, 0, false, -100 },
        { 1, -1, false, 0, false, 0 },
    };
    for (const auto& c : cases) {
        auto image = SharedVxmImage::create(QStringLiteral("/photos/a.jpg"));
        auto preset = QSharedPointer<Preset>::create();
        preset->params(0)->iStrength = c.start;
        // These starting values differ from what at least some rows expect, so a field that
        // changeExposure forgets to write is noticed. The 7, for instance, appears in no row's
        // result.
        preset->params(0)->ASSOn = true;
        preset->params(0)->bGroupFinishing = true;
        preset->params(0)->iFinishExposure = 7;
        group.appendPreset(preset);
        image->setPreset(preset, QString(), NO_PUSH);
        const int commands = image->undoStack()->count();

        window->changeExposure(image, c.value, c.absolute);
        // Read through the image and not through the local preset, so the checks follow whichever
        // preset the image holds after the change.
        const VXMParams* layer = image->preset()->params(0);
        EXPECT_FALSE(layer->ASSOn);
        EXPECT_EQ(layer->iStrength, c.strength) << c.start << " " << c.value;
        EXPECT_EQ(layer->exposureOn, c.exposureOn) << c.start << " " << c.value;
        EXPECT_EQ(layer->bGroupFinishing, !c.exposureOn) << c.start << " " << c.value;
        EXPECT_EQ(layer->iFinishExposure, c.finishExposure) << c.start << " " << c.value;
        if (!c.exposureOn) {
            EXPECT_TRUE(layer->bFinishExposure);
        } else {
            EXPECT_TRUE(layer->bGroupTone);
        }
        // Each change is a single undo step, including those where the value was clamped.
        EXPECT_EQ(image->undoStack()->count(), commands + 1);
    }
    // Without an image nothing happens.
    window->changeExposure(SharedVxmImage(), 5, false);
}

TEST_F(MainWindowTest, UnsupportedFilesAndTheOpenDialogGoThroughTheRunner)
{
    auto window = makeWindow();
    window->unsupportedFilesDialog(QStringLiteral("One or more files are in unsupported format"));
    window->form()->actionOpen->trigger();
    // The message box comes first and the file dialog second. The runner rejects both, so no image
    // may be loaded.
    EXPECT_EQ(m_dialogs, QStringList({ "QMessageBox", "QFileDialog" }));
    EXPECT_TRUE(window->fileManager()->images().isEmpty());
}

TEST_F(MainWindowTest, EveryNamedResourceLoadsAndTheStyleSheetParses)
{
    // Called before any ":/" path is looked up, so the checks below do not depend on a window
    // having been built first.
    initMainWindowResources();
    QFile form(QStringLiteral(LUMVANE_SOURCE_DIR "/mainwindow/mainwindow.ui"));
    QFile about(QStringLiteral(LUMVANE_SOURCE_DIR "/mainwindow/AboutDialog.ui"));
    ASSERT_TRUE(form.open(QIODevice::ReadOnly));
    ASSERT_TRUE(about.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(form.readAll() + about.readAll());
    QStringList paths;
    // The paths are taken from the form files themselves, so an icon added to a form is checked
    // without changing this test, provided it ends in svg, png or jpg.
    const QRegularExpression resource(QStringLiteral(":/[A-Za-z0-9_/.-]+\\.(svg|png|jpg)"));
    for (auto it = resource.globalMatch(text); it.hasNext();)
        paths << it.next().captured(0);
    paths.removeDuplicates();
    // Guards against an expression that matches nothing, in which case the loop below would pass
    // without checking anything.
    EXPECT_GE(paths.size(), 38);
    for (const QString& path : paths) {
        if (path.endsWith(QLatin1String(".svg"))) {
            // A missing or unreadable SVG shows up only when it is rendered, so a pixmap is
            // requested instead of testing the icon object.
            EXPECT_FALSE(QIcon(path).pixmap(24, 24).isNull()) << path.toStdString();
        } else {
            const QImage image(path);
            EXPECT_FALSE(image.isNull()) << path.toStdString();
            EXPECT_GT(image.width() * image.height(), 0) << path.toStdString();
        }
    }

    QFile css(QStringLiteral(":/Style/lumvane.css"));
    ASSERT_TRUE(css.open(QIODevice::ReadOnly));
    const QString sheet = QString::fromUtf8(css.readAll());
    EXPECT_FALSE(sheet.isEmpty());
    g_messages.clear();
    qApp->setStyleSheet(sheet);
    {
        auto window = makeWindow([](MainWindowOptions& o) { o.showMenuBar = true; });
        // Qt works out style rules for widgets as they are prepared for display, so the window is
        // shown and its events processed before the messages are searched. The menu bar is
        // switched on so that it takes part too.
        window->show();
        QCoreApplication::processEvents();
    }
    // The application object outlives this test, so the sheet is removed to keep it from styling
    // the windows of later ones.
    qApp->setStyleSheet(QString());
    EXPECT_TRUE(g_messages.filter(QStringLiteral("Could not parse")).isEmpty())
        << g_messages.join(QLatin1Char('\n')).toStdString();
}

} // namespace

#include "MainWindowTest.moc"
