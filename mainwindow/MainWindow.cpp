#include "MainWindow.h"

#include "ui_mainwindow.h"

#include "AboutDialog.h"
#include "ColorWidget.h"
#include "CropWidget.h"
#include "FilmStripWidget.h"
#include "Environment.h"
#include "FloatingWidget.h"
#include "GraduatedFilterWidget.h"
#include "ImageLoader.h"
#include "LookPictureRows.h"
#include "LooksViewWidget.h"
#include "MainWindowOptions.h"
#include "MainWindowResources.h"
#include "OpenFileManager.h"
#include "PresetFileSystemSynchronizer.h"
#include "PresetManager.h"
#include "PresetWidget.h"
#include "PreprocessWidget.h"
#include "ToneWidget.h"
#include "QVXMParams.h"
#include "apptrack.h"
#include "atconfig.h"

#include <QTimer>
#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QSysInfo>
#include <QUndoGroup>
#include <QUrl>
#include <QtDebug>

namespace {

const char kVersion[] = "1.4.1.500";
const char kPaxtelProductId[] = "VexmoorPaxtelPlugin";
const char kPaxtelEditionCode[] = "KR47LS";
const char kBasisName[] = "Vexmoor Basis";
const char kGeometryKey[] = "WindowGemetry"; // sic: the key the stored state has always used
const char kStateKey[] = "WindowState";
const int kUploadWaitMs = 5000;

MainWindow::ModalRunner& modalRunner()
{
    static MainWindow::ModalRunner runner;
    return runner;
}

// Starts the app manager or the companion program without waiting for it
// and without keeping a process object; an empty path or a program that
// cannot be started is only logged.
bool startOutsideProgram(const QString& program, const QStringList& arguments)
{
    if (program.isEmpty()) {
        qDebug() << "No program to start for" << arguments;
        return false;
    }
    const bool started = QProcess::startDetached(program, arguments);
    if (!started)
        qDebug() << "Could not start" << program << arguments;
    return started;
}

} // namespace

MainWindow::MainWindow(QVXMPlatform* platform, QVXMParams* params, MainWindowOptions* options, QWidget* parent)
    : QMainWindow(parent)
    , m_fileManager(new OpenFileManager(this, 1))
    , m_options(options ? options : new MainWindowOptions)
    , m_progressDialog(nullptr)
    , m_longProgressDialog(nullptr)
    , ui(new Ui_MainWindow)
    , m_atConfig(new ATConfig(std::string(), Environment::appTrackLocation().toStdString(),
          Environment::windowTitle().toStdString(), QCoreApplication::applicationVersion().toStdString(), "v3"))
    , m_atApp(new ATApp((Environment::dataLocation() + QStringLiteral("/metrics.db")).toStdString()))
    , m_presetManager(new PresetManager(nullptr))
    , m_devicePixelRatio(QGuiApplication::screens().isEmpty() ? 1.0
                                                              : QGuiApplication::screens().first()->devicePixelRatio())
    , m_singleImageMode(false)
    , m_canRun(true)
    , m_copiedSettings(nullptr)
    , m_cursor(Qt::ArrowCursor)
    , m_floatingWidget(new FloatingWidget(this))
    , m_zoomInAction(nullptr)
    , m_undoGroup(new QUndoGroup(this))
    , m_globalOperationsManager(new GlobalOperationsManager(nullptr))
    , m_globalOperation(nullptr)
    , m_colorPicking(false)
    , m_imageLoader(new ImageLoader(true, this))
    , m_presetSynchronizer(new PresetFileSystemSynchronizer(this))
    , m_spaceBarFilter(nullptr)
    , m_zoomShortcutArmed(true)
{
    initMainWindowResources();
    installLooks();
    // The first start file is read on the pool while the window is built;
    // its load for display takes the read over. Above every waiting load.
    if (m_options->multiImageSession && !m_options->jobMode) {
        const QStringList supported = OpenFileManager::supportedFileList(m_options->files);
        if (!supported.isEmpty() && QFileInfo(supported.first()).isFile())
            m_imageLoader->prefetch(supported.first(), 1001);
    }
    // The look rows' pictures are read while the form is built.
    LookPictureRows::prefetch();
    // Before the form: changing the flags of a window that already has its
    // children re-resolves the fonts and styles of the whole tree.
    setWindowFlags(Qt::Window);

    // The form.
    ui->setupUi(this);
    ui->filmStripWidget->setFileManager(m_fileManager);
    connectStripAndPanels();

    // The base global operation turns accept and cancel into the
    // window's apply and cancel.
    m_imageLoader->setMaxPendingUndloads(0);
    m_globalOperation = new GlobalOperationsManager::GlobalOperation;
    m_globalOperation->accept = [this] { emit applyActivated(); };
    m_globalOperation->cancel = [this] { emit cancelActivated(); };
    m_globalOperation->suspend = [] {};
    m_globalOperation->resume = [] {};
    m_globalOperationsManager->addOperation(m_globalOperation);
    ui->cropWidget->setGlobalOpsManager(m_globalOperationsManager);
    ui->graduatedFilterWidget->setGlobalOpsManager(m_globalOperationsManager);
    connectUndoAndCrop();

    // Undo and redo.
    QCoreApplication::setAttribute(Qt::AA_DontShowIconsInMenus, true);
    QAction* undo = m_undoGroup->createUndoAction(this, tr("Undo"));
    undo->setShortcut(QKeySequence::Undo);
    undo->setIcon(ui->undoButton->icon());
    QAction* redo = m_undoGroup->createRedoAction(this, tr("Redo"));
    redo->setShortcut(QKeySequence::Redo);
    redo->setIcon(ui->redoButton->icon());
    if (ui->menuEdit->actions().isEmpty()) {
        ui->menuEdit->addAction(undo);
        ui->menuEdit->addAction(redo);
        ui->menuEdit->addSeparator();
    } else {
        QAction* first = ui->menuEdit->actions().first();
        auto* separator = new QAction(this);
        separator->setSeparator(true);
        ui->menuEdit->insertActions(first, { undo, redo, separator });
    }
    ui->undoButton->setDefaultAction(undo);
    ui->redoButton->setDefaultAction(redo);
    ui->tooltipResetButton->setEnabled(false);
    setUpEditionAndOptions();

    // The window.
    ui->progressLabel->setText(QString());
    setWindowIcon(QIcon(QStringLiteral(":/images/lumvane-icon.png")));
    setWindowTitle(Environment::windowTitle());
    if (!QGuiApplication::screens().isEmpty())
        m_devicePixelRatio = QGuiApplication::screens().first()->devicePixelRatio();
    if (!m_options->showMenuBar) {
        ui->menubar->setNativeMenuBar(false);
        ui->menubar->clear();
        ui->menubar->hide();
    }

    // The home screen stands in for the page grid while no image is open.
    setupHomeScreen();
    setHomeScreenVisibility(m_fileManager->images().isEmpty(), m_options->showMenuBar, false);
    ui->homeScreen->installEventFilter(this);
    connect(m_fileManager, &OpenFileManager::openImagesChanged, this, [this](QList<SharedVxmImage> images) {
        setHomeScreenVisibility(images.isEmpty(), m_options->showMenuBar, false);
        if (images.isEmpty())
            showNoFileOpen();
    });
    // Image files dropped anywhere on the window are opened (session only).
    setAcceptDrops(m_options->multiImageSession);

    // Session controls, view, presets, the start preset and the start files.
    connectSessionControls();
    setUpSaveButtons();
    connectViewControls();
    setUpModesAndPanels();
    restoreUiState();
    loadLooks();
    loadPresets();
    setUpUserCategoryGroup(m_presetManager.get());
    connectPresetUsers();
    if (m_options->multiImageSession)
        chooseSessionStartPreset();
    else
        openHostImage(platform, params);
    const QStringList startFiles = openStartFiles();
    if (!startFiles.isEmpty())
        updateMenuItemsEnabled(true);
    connectPresetActions(startFiles);

    // The version on the about button.
    ui->aboutButton->setText(versionText(QSysInfo::currentCpuArchitecture()));

    // Outside companion mode: export, face detection, the daily update check.
    if (!m_options->companionMode) {
        ui->actionExport_To_API->setVisible(true);
        m_options->showFaceDetection = true;
        m_options->showExportToApi = true;
        startUpdateCheck();
    }
    finishConstruction();
    setViewMode();
    addMenuKeysToWindow();
    watchNumberBoxUndoKeys();

    // Without update checks the update button stays only for the partner plug-in.
    if (!m_options->allowUpdateCheck) {
        if (Environment::getVXMProductID() == QLatin1String(kPaxtelProductId)) {
            ui->shcButtonMainwindow->setText(tr("Check for update"));
            ui->shcButtonMainwindow->setToolTip(tr("Check for update"));
        } else {
            ui->shcButtonMainwindow->hide();
        }
    }

    // The developer view, the film strip's requests, the hidden panels.
    if (m_options->showDevViewButton) {
        ui->devViewButton->show();
        connect(ui->devViewButton, &QAbstractButton::toggled, ui->toneWidget, &ToneWidget::enableDevParams);
        connect(ui->devViewButton, &QAbstractButton::toggled, ui->colorWidget, &ColorWidget::enableDevParams);
        connect(ui->devViewButton, &QAbstractButton::toggled, ui->preprocessWidget, &PreprocessWidget::enableDevParams);
    } else {
        ui->devViewButton->hide();
    }
    connect(ui->filmStripWidget, &FilmStripWidget::requestOpenDialog, this, &MainWindow::on_actionOpen_triggered);
    connect(ui->filmStripWidget, &FilmStripWidget::downloadFilebyIndex, this, &MainWindow::downloadFileByIndex);
    connect(ui->filmStripWidget, &FilmStripWidget::openByImagePath, this, &MainWindow::openByImagePath);
    ui->preprocessWidget->hide();
    ui->after_h_label->setVisible(false);
    ui->before_h_label->setVisible(false);
    ui->after_v_label->setVisible(false);
    ui->before_v_label->setVisible(false);
    if (m_fileManager->images().isEmpty())
        showNoFileOpen();
    QTimer::singleShot(0, this, &MainWindow::showModelFailures);
}

int MainWindow::s_singleImageWindows = 0;
bool MainWindow::s_pluginFlagBefore = false;

MainWindow::~MainWindow()
{
    if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();

    ui->presetWidget->saveFavorites();
    ui->looksViewWidget->saveFavorites();

    // The scene owns the drop picture only while it shows it.
    if (m_dropImageItem && !m_dropImageItem->scene())
        delete m_dropImageItem;
    m_dropImageItem = nullptr;

    delete ui;
    ui = nullptr;
    delete m_copiedSettings;
    m_copiedSettings = nullptr;

    m_globalOperationsManager->removeOperation(m_globalOperation);
    delete m_globalOperation;
    m_globalOperation = nullptr;
    m_globalOperationsManager->deleteLater();

    if (Environment::isDeskLine()) {
        // The upload runs on after the window is gone: the process object
        // goes once the program has finished or could not start, never
        // while it runs.
        auto* upload = new QProcess;
        connect(upload, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), upload,
            &QObject::deleteLater);
        connect(upload, &QProcess::errorOccurred, upload, [upload](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart) {
                qDebug() << "Could not start the event upload";
                upload->deleteLater();
            }
        });
        upload->start(Environment::getSHCPath(), { QStringLiteral("-c"), QStringLiteral("uploadevents") });
        upload->waitForReadyRead(kUploadWaitMs);
    }

    QSettings settings;
    settings.setValue(QLatin1String(kGeometryKey), saveGeometry());
    settings.setValue(QLatin1String(kStateKey), saveState(0));

    if (m_singleImageMode && --s_singleImageWindows == 0)
        Environment::setIsPhotoshopPlugin(s_pluginFlagBefore);
}

int MainWindow::runModal(QDialog* dialog)
{
    if (modalRunner())
        return modalRunner()(dialog);
    return dialog->exec();
}

void MainWindow::setModalRunner(ModalRunner runner)
{
    modalRunner() = std::move(runner);
}

QString MainWindow::version()
{
    return QLatin1String(kVersion);
}

QString MainWindow::versionText(const QString& architecture)
{
    return tr("v:") + version() + AboutDialog::architectureSuffix(architecture);
}

void MainWindow::startUpdateCheck()
{
    // The daily mark is taken before the option is looked at, so a window
    // that may not check still counts as the day's check.
    if (!Environment::useSHC() || !Environment::doOnceaNumerOfMinutes(QStringLiteral("checkupdate"), 1440)
        || !m_options->allowUpdateCheck)
        return;
    const QString product = QCoreApplication::applicationName() == QLatin1String(kBasisName)
        ? QString::fromLatin1(kBasisName)
        : Environment::getVXMProductID();
    startOutsideProgram(Environment::getSHCPath(),
        { QStringLiteral("-c"), QStringLiteral("checkupdate"), QStringLiteral("-p"), product });
}

// ---- Help links, buttons and small slots ---------------------------------

void MainWindow::on_actionUserManual_triggered()
{
    QDesktopServices::openUrl(Environment::userManualUrl());
}

void MainWindow::on_actionLumvane_Photo_Community_triggered()
{
    QDesktopServices::openUrl(Environment::communityUrl());
}

void MainWindow::on_actionGetSupport_triggered()
{
    QDesktopServices::openUrl(Environment::supportUrl());
}

void MainWindow::on_actionTerms_of_Use_triggered()
{
    QDesktopServices::openUrl(Environment::termsUrl());
}

void MainWindow::on_learnButton_clicked()
{
    if (!m_options->companionMode || m_options->companionProgramPath.isEmpty()) {
        QDesktopServices::openUrl(Environment::learnMoreUrl());
        return;
    }
    QStringList arguments;
    const QString lastSaveFolder = Environment::getLastSaveFolder();
    const QString argument = QStringLiteral("-last-used-photo-path:%1");
    if (!lastSaveFolder.isEmpty())
        arguments << argument.arg(lastSaveFolder);
    else if (!m_fileManager->files().isEmpty())
        arguments << argument.arg(QDir::toNativeSeparators(QFileInfo(m_fileManager->currentFile()).absolutePath()));
    if (startOutsideProgram(m_options->companionProgramPath, arguments))
        QCoreApplication::exit(1);
}

void MainWindow::on_shcButtonMainwindow_clicked()
{
    const QString productId = Environment::getVXMProductID();
    if (productId == QLatin1String(kPaxtelProductId)) {
        const QString page = Environment::configString(QStringLiteral(LUMVANE_UPDATE_CHECK_PAGE));
        QDesktopServices::openUrl(QUrl(
            QStringLiteral("%1?v=%2&p=%3").arg(page, version(), QLatin1String(kPaxtelEditionCode))));
        return;
    }
    const QString program = Environment::getSHCPath();
    const QStringList arguments = { QStringLiteral("-c"), QStringLiteral("show"), QStringLiteral("-p"), productId };
    qDebug() << "SHC" << program << arguments;
    startOutsideProgram(program, arguments);
}

void MainWindow::on_aboutButton_clicked()
{
    auto* about = new AboutDialog(QCoreApplication::applicationName(), version(), this);
    about->setModal(true);
    runModal(about);
    delete about;
}

void MainWindow::on_actionAbout_triggered()
{
    on_aboutButton_clicked();
}

void MainWindow::processRaiseMainWindow()
{
    if (windowState() & Qt::WindowMinimized)
        showNormal();
    setVisible(true);
    activateWindow();
    raise();
}

void MainWindow::checkImages()
{
    if (!m_fileManager->images().isEmpty())
        return;
    ui->before_h_label->hide();
    ui->before_v_label->hide();
    ui->after_h_label->hide();
    ui->after_v_label->hide();
}

void MainWindow::mainCancelClicked()
{
    emit cancelActivated();
}

void MainWindow::onApplyProgress(int current, int total)
{
    updateProgressIndicator(current, total);
}

void MainWindow::onExportToAPI(QWidget* parent)
{
    Q_UNUSED(parent);
}

void MainWindow::appEventTriggered(std::string category, std::string name)
{
    Q_UNUSED(category);
    Q_UNUSED(name);
}

void MainWindow::appNumEventTriggered(std::string category, std::string name, double value)
{
    Q_UNUSED(category);
    Q_UNUSED(name);
    Q_UNUSED(value);
}

void MainWindow::appTxtEventTriggered(std::string category, std::string name, std::string text)
{
    Q_UNUSED(category);
    Q_UNUSED(name);
    Q_UNUSED(text);
}

void MainWindow::appTxtEventTriggeredImageSaved(QSharedPointer<Preset> preset, bool cropOn)
{
    Q_UNUSED(preset);
    Q_UNUSED(cropOn);
}

void MainWindow::reportManualClipartSpecimen(SharedVxmImage image)
{
    Q_UNUSED(image);
}

void MainWindow::configureJob(JobConfiguration configuration)
{
    Q_UNUSED(configuration);
}
