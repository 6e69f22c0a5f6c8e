// Crop and clipping in the editing window over the real engine host, as a
// person uses them: the crop frame on the shown picture, a 1:1 crop
// applied and saved, flips of the turned picture, the clipping display kept
// when the page grid is rebuilt for another page shape, the read-outs and
// views that follow the active area and the current image (also one that
// cannot be read, and files handed over by a second start), and the undo
// keys after a value is taken from a control.

#include "BatchSaveFixture.h"

#include "MainWindow.h"

#include "ui_mainwindow.h"

#include "CropOverlay.h"
#include "CropWidget.h"
#include "CropWidgetUtils.h"
#include "CategoryBroadcaster.h"
#include "ColorGradeWidget.h"
#include "EventLoopWaits.h"
#include "FakeAIEngine.h"
#include "FilmStripWidget.h"
#include "Histogram.h"
#include "ImageNavigator.h"
#include "Look.h"
#include "LooksModel.h"
#include "LooksViewWidget.h"
#include "Preset.h"
#include "PresetItem.h"
#include "PresetModel.h"
#include "PresetManager.h"
#include "PresetWidget.h"
#include "SceneDetectionWidget.h"
#include "SliderWrapper.h"
#include "SpinBoxWrapper.h"
#include "StrengthWidget.h"
#include "ImageArea.h"
#include "MainWindowOptions.h"
#include "OpenFileManager.h"
#include "PageGridView.h"
#include "PageItemWidget.h"
#include "RectFrame.h"
#include "SingleImageArea.h"
#include "ThumbnailCategoryView.h"
#include "ThumbnailGroup.h"
#include "ThumbnailWidget.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QSettings>
#include <QSignalBlocker>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>
#include <QTreeView>
#include <QUndoGroup>
#include <QUndoStack>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

using savetest::BatchSaveTest;
using testwaits::waitUntil;

namespace {

// A gradient with a white band on the right (clipped highlights).
testimages::PixelFn wideGradient(int width)
{
    return [width](int x, int y) {
        if (x >= width * 3 / 4)
            return uint32_t(0xffffff);
        const uint32_t r = uint32_t(60 + x * 3) & 0xff;
        const uint32_t g = uint32_t(50 + y * 5) & 0xff;
        return (r << 16) | (g << 8) | 110u;
    };
}

// What the items of a preset or look grid hold: how many a thumbnail, how
// many the busy animation, and how many tiles on screen show it.
struct GridThumbnails {
    int pictures = 0;
    int busy = 0;
    int busyShown = 0;
};

// The thumbnail grid of a preset or look panel.
ThumbnailCategoryView* gridOf(QWidget* panel)
{
    return panel->findChild<ThumbnailCategoryView*>(QStringLiteral("thumbnailCategoryView"));
}

GridThumbnails gridThumbnails(QWidget* panel)
{
    GridThumbnails out;
    ThumbnailCategoryView* grid = gridOf(panel);
    if (!grid || !grid->model())
        return out;
    const QAbstractItemModel* model = grid->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex group = model->index(row, 0);
        for (int child = 0; child < model->rowCount(group); ++child) {
            const QModelIndex index = model->index(child, 0, group);
            QImage thumbnail;
            bool loading = false;
            if (auto* item = dynamic_cast<PresetItem*>(
                    static_cast<PresetCatalogItem*>(index.data(PresetModel::CatalogItemRole).value<void*>()))) {
                thumbnail = item->thumbnail();
                loading = item->loadingIndicator();
            } else if (const Look* look = index.data(Qt::UserRole + 1).value<Look*>()) {
                thumbnail = look->thumbnail();
                loading = look->loadingIndicator();
            }
            out.pictures += !thumbnail.isNull();
            out.busy += loading;
        }
    }
    for (const ThumbnailWidget* tile : grid->findChildren<ThumbnailWidget*>())
        out.busyShown += tile->isVisible() && tile->loadingIndicator();
    return out;
}

// The first group row a preset list shows.
QModelIndex firstShownGroup(const QTreeView* presets)
{
    for (int row = 0; row < presets->model()->rowCount(); ++row)
        if (!presets->isRowHidden(row, QModelIndex()))
            return presets->model()->index(row, 0);
    return QModelIndex();
}

class WindowCrop : public BatchSaveTest {
protected:
    void SetUp() override
    {
        BatchSaveTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        Environment::initApp(QStringLiteral("Orbeline"), QStringLiteral("Window Crop Test"), QStringLiteral("1"));
        Environment::setSupportedFileTypes({ QStringLiteral("JPEG"), QStringLiteral("TIF"), QStringLiteral("PNG") });
        QSettings().clear();
        MainWindow::setModalRunner([](QDialog*) { return int(QDialog::Rejected); });
    }

    void TearDown() override
    {
        m_window.reset();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MainWindow::setModalRunner({});
        Environment::setAiEngine(nullptr);
    }

    // The session window of the program on the files, shown.
    void start(const QStringList& files)
    {
        auto* options = new MainWindowOptions;
        options->multiImageSession = true;
        options->companionMode = true;
        options->allowUpdateCheck = false;
        options->showCrop = true;
        options->showSixUpView = true;
        options->files = files;
        options->showQuickCorrectButtons = m_quickCorrectButtons;
        m_window = std::make_unique<MainWindow>(nullptr, nullptr, options);
        ASSERT_TRUE(m_window->canRun());
        m_window->resize(1280, 800);
        m_window->show();
    }

    // Every file loaded and the current one wired to the panels.
    bool everyFileLoaded(const QStringList& files, int timeoutMs)
    {
        return waitUntil(
            [&] {
                const QList<SharedVxmImage> images = m_window->fileManager()->images();
                if (images.size() != files.size() || !m_window->currentImage())
                    return false;
                for (const SharedVxmImage& image : images)
                    if (image->loadStatus() != VxmImage::READY)
                        return false;
                return m_window->currentImage()->visibilityStatus() == VxmImage::HIDDEN;
            },
            timeoutMs);
    }

    // The window on the files, every file loaded.
    void open(const QStringList& files)
    {
        ASSERT_NO_FATAL_FAILURE(start(files));
        // The sanitizer build on a busy machine takes far longer than the
        // few seconds this needs alone.
        ASSERT_TRUE(everyFileLoaded(files, 180000));
        QCoreApplication::processEvents();
    }

    // The window made the active one, for the keys of its shortcuts.
    void activate()
    {
        QApplication::setActiveWindow(m_window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    }

    // The current image shown and wired to the panels.
    bool currentShown(const SharedVxmImage& image, int timeoutMs = 180000)
    {
        return waitUntil(
            [&] {
                return m_window->currentImage() == image && image->visibilityStatus() == VxmImage::HIDDEN
                    && (image->loadStatus() == VxmImage::READY || image->isUnreadable());
            },
            timeoutMs);
    }

    Ui_MainWindow* ui() const { return m_window->form(); }

    // Scenes detected by a stand-in engine that finds the same scene in
    // every photograph, so that a photograph shows "Detected".
    static void detectScenesWith(FakeAIEngine* scene)
    {
        scene->info.needsResize = 1;
        scene->info.squareInput = 1;
        scene->info.inputSize = 32;
        scene->result = VXMAIDetection { 3, 0, 0, 0, 1, 0 };
        Environment::setNeedSkintoneDetection(false);
        Environment::setAiEngine(scene);
    }

    // The image of the film strip's row clicked, and shown.
    void pickInFilmStrip(int row)
    {
        auto* strip = ui()->filmStripWidget->findChild<QListView*>(QStringLiteral("filmStrip"));
        ASSERT_TRUE(strip && strip->model());
        QTest::mouseClick(strip->viewport(), Qt::LeftButton, {}, strip->visualRect(strip->model()->index(row, 0)).center());
        ASSERT_TRUE(currentShown(m_window->fileManager()->images().value(row)));
        QCoreApplication::processEvents();
    }

    // A file added as a later start adds it to a window with none open:
    // made current, shown, and the crop tool on.
    void addToEmptyWindow(const QString& file, SharedVxmImage* image)
    {
        m_window->addFiles({ file }, true);
        ASSERT_EQ(m_window->fileManager()->images().size(), 1);
        *image = m_window->fileManager()->images().first();
        ASSERT_TRUE(currentShown(*image));
        auto* startCropping = ui()->cropWidget->findChild<QAbstractButton*>(QStringLiteral("startCroppingButton"));
        ASSERT_TRUE(startCropping);
        ASSERT_TRUE(waitUntil([&] { return startCropping->isEnabled(); }, 60000)) << "the crop tool on";
        QCoreApplication::processEvents();
    }

    // src/a.jpg and src/b.jpg, 160x100 of the wide gradient.
    void writeTwoGradients(QStringList* files)
    {
        QDir().mkpath(path(QStringLiteral("src")));
        for (const char* name : { "a.jpg", "b.jpg" }) {
            *files << path(QStringLiteral("src/") + QLatin1String(name));
            ASSERT_TRUE(testimages::writeJpeg(files->last().toStdString(), 160, 100, wideGradient(160)));
        }
    }

    // The window on src/a.jpg of the two gradients, made the active
    // window; its image, with a preset.
    void openOneGradientActive(SharedVxmImage* image)
    {
        QStringList files;
        ASSERT_NO_FATAL_FAILURE(writeTwoGradients(&files));
        ASSERT_NO_FATAL_FAILURE(open({ files[0] }));
        ASSERT_NO_FATAL_FAILURE(activate());
        *image = m_window->currentImage();
        ASSERT_TRUE(*image && (*image)->preset());
    }

    // src/good.jpg, a 160x100 gradient, and src/bad.jpg, whose picture data
    // is cut off after its first part.
    void writeGoodAndCutOff(QString* good, QString* bad)
    {
        QDir().mkpath(path(QStringLiteral("src")));
        *good = path(QStringLiteral("src/good.jpg"));
        *bad = path(QStringLiteral("src/bad.jpg"));
        ASSERT_TRUE(testimages::writeJpeg(good->toStdString(), 160, 100, wideGradient(160)));
        ASSERT_TRUE(testimages::writeJpeg(bad->toStdString(), 400, 300, wideGradient(400)));
        QFile file(*bad);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.resize(file.size() / 3));
    }

    // The controls that would edit the current photograph: the crop tool's
    // buttons and ratio box, the preset and look browsers and the Smart
    // Presets.
    struct EditingControl {
        const char* name;
        QWidget* control;
    };
    std::vector<EditingControl> editingControls() const
    {
        const auto crop = [&](const char* name) -> QWidget* {
            return ui()->cropWidget->findChild<QWidget*>(QLatin1String(name));
        };
        return {
            { "the histogram button", crop("showHistButton") },
            { "the crop button", crop("showCropButton") },
            { "the face button", crop("faceDetectButton") },
            { "Flip vertically", crop("verticalFlipButton") },
            { "Flip horizontally", crop("horizontalFlipButton") },
            { "Rotate", crop("rotateCWButton") },
            { "Start cropping", crop("startCroppingButton") },
            { "the aspect ratio box", crop("aspectRatioComboBox") },
            { "the preset list", ui()->presetWidget->findChild<QTreeView*>(QStringLiteral("presetTextView")) },
            { "the preset grid", gridOf(ui()->presetWidget) },
            { "the looks", ui()->looksViewWidget },
            { "the Smart Presets list", ui()->sceneWidget->findChild<QTreeView*>(QStringLiteral("presetTextView")) },
            { "the Smart Presets grid", gridOf(ui()->sceneWidget) },
            { "the Smart Presets collections", ui()->sceneWidget->findChild<QComboBox*>(QStringLiteral("groupComboBox")) },
            { "the tool tabs", ui()->toolTabWidget },
            { "the colour tool tabs", ui()->toolTabWidgetColor },
        };
    }

    static void expectOff(const std::vector<EditingControl>& controls)
    {
        for (const auto& c : controls) {
            ASSERT_TRUE(c.control) << c.name;
            EXPECT_FALSE(c.control->isEnabled()) << c.name;
        }
    }

    // Pure red pixels in the area as drawn: the whites-clipping overlay.
    static int clippedRed(QWidget* area)
    {
        const QImage shot = area->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int red = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                red += shot.pixel(x, y) == qRgb(255, 0, 0);
        return red;
    }

    std::unique_ptr<MainWindow> m_window;
    bool m_quickCorrectButtons = false;
};

} // namespace

TEST_F(WindowCrop, OneToOneCropAppliedAndSavedGivesASquareFile)
{
    const QString source = path(QStringLiteral("src/wide.jpg"));
    QDir().mkpath(path(QStringLiteral("src")));
    ASSERT_TRUE(testimages::writeJpeg(source.toStdString(), 40, 20, wideGradient(40)));
    open({ source });
    const SharedVxmImage image = m_window->currentImage();

    // Start cropping: the frame lies over the shown picture.
    ui()->cropWidget->findChild<QPushButton*>(QStringLiteral("startCroppingButton"))->click();
    QCoreApplication::processEvents();
    CropOverlay* overlay = ui()->cropWidget->overlay();
    ASSERT_NE(overlay, nullptr) << "no crop frame";
    ImageArea* area = ui()->pageGridView->activeItem()->imageArea();
    EXPECT_TRUE(area->isAncestorOf(overlay));
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_GT(overlay->imageFrame().width(), 100);

    auto* ratio = ui()->cropWidget->findChild<QComboBox*>(QStringLiteral("aspectRatioComboBox"));
    ratio->setCurrentIndex(Ratio1x1);
    const QRectF frame = overlay->cropFrame();
    EXPECT_NEAR(frame.width(), frame.height(), 2.0);
    ui()->cropWidget->findChild<QPushButton*>(QStringLiteral("applyCropButton"))->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(ui()->cropWidget->overlay(), nullptr);
    const QRectF crop = image->cropSettings().rect;
    EXPECT_NEAR(crop.width() * 40, crop.height() * 20, 1.0) << "relative " << crop.width() << " x " << crop.height();

    JobConfiguration configuration;
    configuration.sourceDir = QDir(path(QStringLiteral("src")));
    configuration.destinationMode = 0;
    configuration.destination = path(QStringLiteral("out"));
    m_window->saveAndCloseImagesWithProgress({ image }, configuration);
    const QString written = path(QStringLiteral("out/wide.jpg"));
    ASSERT_TRUE(waitUntil([&] { return m_window->fileManager()->images().isEmpty(); }, 60000));
    const QImage saved = decode(written);
    ASSERT_FALSE(saved.isNull()) << written.toStdString();
    EXPECT_EQ(saved.width(), saved.height());
    EXPECT_GE(saved.width(), 19);
    EXPECT_LE(saved.width(), 20);
}

// A turn or flip after an applied crop keeps the crop, turned with the
// picture, in the stored settings and in the written file.
TEST_F(WindowCrop, TurnsAndFlipsAfterAnAppliedCropKeepIt)
{
    const struct {
        const char* name;
        const char* button;
        int presses;
        QRectF crop; // of the turned picture
        double angle;
        bool flipH;
        bool flipV;
        QSize written;
    } cases[] = {
        { "right", "rotateCWButton", 1, QRectF(0.25, 0.5, 0.75, 0.5), 90, false, false, QSize(24, 32) },
        { "left", "rotateCWButton", 3, QRectF(0, 0, 0.75, 0.5), 270, false, false, QSize(24, 32) },
        { "flipH", "horizontalFlipButton", 1, QRectF(0, 0, 0.5, 0.75), 0, true, false, QSize(32, 24) },
        { "flipV", "verticalFlipButton", 1, QRectF(0.5, 0.25, 0.5, 0.75), 0, false, true, QSize(32, 24) },
    };
    QDir().mkpath(path(QStringLiteral("src")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QLatin1String(c.name) + QStringLiteral(".jpg");
        const QString source = path(QStringLiteral("src/") + name);
        ASSERT_TRUE(testimages::writeJpeg(source.toStdString(), 64, 32, wideGradient(64)));
        open({ source });
        const SharedVxmImage image = m_window->currentImage();
        CropWidget* panel = ui()->cropWidget;

        // The right half, the upper three quarters: 32 x 24 pixels.
        panel->findChild<QPushButton*>(QStringLiteral("startCroppingButton"))->click();
        QCoreApplication::processEvents();
        ASSERT_NE(panel->overlay(), nullptr);
        panel->findChild<QComboBox*>(QStringLiteral("aspectRatioComboBox"))->setCurrentIndex(FreeResize);
        panel->overlay()->setCropRect(RectFrame(QRectF(0.5, 0, 0.5, 0.75)));
        panel->findChild<QPushButton*>(QStringLiteral("applyCropButton"))->click();
        QCoreApplication::processEvents();
        const QRectF applied = image->cropSettings().rect;
        ASSERT_NEAR(applied.x(), 0.5, 0.02);
        ASSERT_NEAR(applied.width(), 0.5, 0.02);
        ASSERT_NEAR(applied.height(), 0.75, 0.02);

        for (int i = 0; i < c.presses; ++i) {
            panel->findChild<QPushButton*>(QLatin1String(c.button))->click();
            QCoreApplication::processEvents();
        }
        const CropSettings kept = image->cropSettings();
        EXPECT_EQ(kept.angle, c.angle);
        EXPECT_EQ(kept.flipH, c.flipH);
        EXPECT_EQ(kept.flipV, c.flipV);
        EXPECT_NEAR(kept.rect.x(), c.crop.x(), 0.02);
        EXPECT_NEAR(kept.rect.y(), c.crop.y(), 0.02);
        EXPECT_NEAR(kept.rect.width(), c.crop.width(), 0.02);
        EXPECT_NEAR(kept.rect.height(), c.crop.height(), 0.02);
        EXPECT_EQ(panel->getCropSettings(), kept) << "the panel shows the stored crop";
        EXPECT_EQ(panel->overlay(), nullptr);

        JobConfiguration configuration;
        configuration.sourceDir = QDir(path(QStringLiteral("src")));
        configuration.destinationMode = 0;
        configuration.destination = path(QStringLiteral("out"));
        m_window->saveAndCloseImagesWithProgress({ image }, configuration);
        ASSERT_TRUE(waitUntil([&] { return m_window->fileManager()->images().isEmpty(); }, 60000));
        const QImage saved = decode(path(QStringLiteral("out/") + name));
        ASSERT_FALSE(saved.isNull());
        EXPECT_NEAR(saved.width(), c.written.width(), 1);
        EXPECT_NEAR(saved.height(), c.written.height(), 1);
        m_window.reset();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Crop mode shows the edited picture alone: the before/after labels go
// and come back when cropping ends.
TEST_F(WindowCrop, BeforeAfterLabelsHideWhileCropping)
{
    const QString source = path(QStringLiteral("src/wide.jpg"));
    QDir().mkpath(path(QStringLiteral("src")));
    ASSERT_TRUE(testimages::writeJpeg(source.toStdString(), 40, 20, wideGradient(40)));
    open({ source });
    ui()->singleViewButton->click();
    QCoreApplication::processEvents();
    const QList<QWidget*> labels
        = { ui()->before_h_label, ui()->after_h_label, ui()->before_v_label, ui()->after_v_label };
    const auto shown = [&] {
        int n = 0;
        for (QWidget* label : labels)
            n += label->isVisibleTo(m_window.get());
        return n;
    };
    ASSERT_EQ(shown(), 2) << "split view labels";

    ui()->cropWidget->findChild<QPushButton*>(QStringLiteral("startCroppingButton"))->click();
    QCoreApplication::processEvents();
    ASSERT_NE(ui()->cropWidget->overlay(), nullptr);
    EXPECT_EQ(shown(), 0);
    // Nor do the spinner's end and a split move bring them back.
    m_window->changeLabels(false);
    m_window->splitViewPositionChanged(0.5);
    EXPECT_EQ(shown(), 0);

    ui()->cropWidget->findChild<QPushButton*>(QStringLiteral("cropModePushButton"))->setChecked(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(ui()->cropWidget->overlay(), nullptr);
    EXPECT_EQ(shown(), 2);
}

// The film strip asks for its neighbours while the first page still
// loads; they are loaded once it has, not dropped.
TEST_F(WindowCrop, NeighboursAskedForWhileThePageLoadsAreLoadedAfterIt)
{
    QDir().mkpath(path(QStringLiteral("src")));
    const QStringList files { path(QStringLiteral("src/large.jpg")), path(QStringLiteral("src/small.jpg")) };
    ASSERT_TRUE(testimages::writeJpeg(files[0].toStdString(), 2400, 1600, wideGradient(2400)));
    ASSERT_TRUE(testimages::writeJpeg(files[1].toStdString(), 160, 100, wideGradient(160)));
    ASSERT_NO_FATAL_FAILURE(start(files));
    m_window->fileManager()->setFilmstripVisibleRange(0, 1);
    EXPECT_TRUE(everyFileLoaded(files, 120000)) << "the neighbour was never loaded";
}

TEST_F(WindowCrop, ClippingStaysShownWhenThePageShapeChanges)
{
    QStringList files;
    ASSERT_NO_FATAL_FAILURE(writeTwoGradients(&files));
    open(files);
    // Without corrections the white band stays clipped.
    for (const SharedVxmImage& image : m_window->fileManager()->images())
        image->setPreset(QSharedPointer<Preset>::create(), QString(), NO_PUSH);
    ui()->singleViewButton->click();
    ASSERT_TRUE(waitUntil([&] { return m_window->fileManager()->pageSize() == 1; }));

    auto* whites = ui()->cropWidget->findChild<QCheckBox*>(QStringLiteral("checkBoxWhites"));
    whites->setChecked(true);
    QCoreApplication::processEvents();
    ASSERT_TRUE(waitUntil([&] { return clippedRed(ui()->pageGridView->activeItem()->imageArea()) > 0; }))
        << "whites clipping in the loupe view";

    // Six up: the grid is rebuilt with new items for the two images.
    int loadedSize = -1;
    QObject::connect(m_window.get(), &MainWindow::pageLoaded, m_window.get(),
        [&loadedSize](QList<SharedVxmImage> page) { loadedSize = page.size(); });
    ui()->nUpViewButton->click();
    ASSERT_TRUE(waitUntil([&] { return loadedSize == 2; }, 30000));
    QCoreApplication::processEvents();
    const QList<PageItemWidget*> items = ui()->pageGridView->items();
    ASSERT_EQ(items.size(), 6);
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(waitUntil([&] { return clippedRed(items[i]->imageArea()) > 0; }, 5000)) << "item " << i;
    EXPECT_TRUE(QSettings().value(QStringLiteral("ShowWhitesClipping")).toBool());
}

// The zoom read-out and the quick-correct bar follow the area made active,
// at once, without waiting for the area's next zoom change.
TEST_F(WindowCrop, ANewActiveAreaShowsItsZoomAndTakesTheQuickCorrectBar)
{
    QStringList files;
    ASSERT_NO_FATAL_FAILURE(writeTwoGradients(&files));
    m_quickCorrectButtons = true;
    open(files);
    int loadedSize = -1;
    QObject::connect(m_window.get(), &MainWindow::pageLoaded, m_window.get(),
        [&loadedSize](QList<SharedVxmImage> page) { loadedSize = page.size(); });
    ui()->nUpViewButton->click();
    ASSERT_TRUE(waitUntil([&] { return loadedSize == 2; }, 30000));
    ASSERT_FALSE(ui()->toggleQuickCorrectButton->isChecked());
    const QList<PageItemWidget*> items = ui()->pageGridView->items();
    ASSERT_GE(items.size(), 2);
    ASSERT_EQ(ui()->pageGridView->activeItem(), items[0]);
    auto bar = [](PageItemWidget* item) { return item->findChild<QWidget*>(QStringLiteral("quickCorrectButtons")); };
    ASSERT_TRUE(bar(items[0]) && bar(items[1]));
    EXPECT_FALSE(bar(items[0])->isHidden());
    EXPECT_TRUE(bar(items[1])->isHidden());

    {
        // A zoom the read-out has not been told of.
        const QSignalBlocker blocker(items[1]->imageArea());
        items[1]->imageArea()->setZoom(2.0f);
    }
    ASSERT_NEAR(items[1]->imageArea()->zoom(), 2.0f, 0.01f);
    m_window->fileManager()->selectFileByIndex(1);
    ASSERT_TRUE(waitUntil([&] { return ui()->pageGridView->activeItem() == items[1]; }));
    const int percent = int(m_window->devicePixelRatioF() * double(items[1]->imageArea()->zoom()) * 100.0);
    EXPECT_EQ(ui()->zoomLabel->text(), QStringLiteral("%1%").arg(percent));
    EXPECT_FALSE(bar(items[1])->isHidden());
    EXPECT_TRUE(bar(items[0])->isHidden());
}

// The loupe view is set up again for each image; the split-view reset
// shows the before/after captions in the split's direction.
TEST_F(WindowCrop, LoupeViewIsAppliedToTheNextImageAndTheSplitResetShowsItsCaptions)
{
    QStringList files;
    ASSERT_NO_FATAL_FAILURE(writeTwoGradients(&files));
    open(files);
    ui()->singleViewButton->click();
    ASSERT_TRUE(waitUntil([&] { return m_window->fileManager()->pageSize() == 1; }));
    QCoreApplication::processEvents();
    ASSERT_TRUE(ui()->singleViewButton->isChecked());
    auto split = [&] {
        return qobject_cast<SingleImageArea*>(ui()->pageGridView->activeItem()->imageArea()->imageArea());
    };
    ASSERT_TRUE(split());
    EXPECT_FALSE(split()->isSplitHorizontal());

    // The stored direction changes meanwhile; the next image takes it.
    QSettings().setValue(QStringLiteral("ViewsHorizontal"), true);
    m_window->fileManager()->selectNextFile();
    ASSERT_TRUE(waitUntil([&] {
        return m_window->currentImage() == m_window->fileManager()->images().value(1)
            && m_window->currentImage()->visibilityStatus() == VxmImage::HIDDEN;
    }, 30000));
    QCoreApplication::processEvents();
    ASSERT_TRUE(split());
    EXPECT_TRUE(split()->isSplitHorizontal());
    EXPECT_TRUE(ui()->singleViewButton->isChecked());
    EXPECT_EQ(m_window->fileManager()->pageSize(), 1);

    QWidget* captions[] = { ui()->before_h_label, ui()->after_h_label, ui()->before_v_label, ui()->after_v_label };
    for (QWidget* caption : captions)
        caption->hide();
    ui()->viewResetButton->click();
    QCoreApplication::processEvents();
    const bool horizontal = split()->isSplitHorizontal();
    EXPECT_EQ(ui()->before_v_label->isHidden(), !horizontal);
    EXPECT_EQ(ui()->after_v_label->isHidden(), !horizontal);
    EXPECT_EQ(ui()->before_h_label->isHidden(), horizontal);
    EXPECT_EQ(ui()->after_h_label->isHidden(), horizontal);
}

namespace {

// Four quadrants of plain colours: red, green, blue and yellow.
uint32_t quadrants(int x, int y, int width, int height)
{
    const bool right = x >= width / 2;
    const bool bottom = y >= height / 2;
    static const uint32_t colours[] = { 0xdc1e1e, 0x1ec81e, 0x1e1edc, 0xe6dc1e };
    return colours[(bottom ? 2 : 0) + (right ? 1 : 0)];
}

// The letters of the quadrant colours at the top left, top right, bottom
// left and bottom right of the picture as drawn, or less when a colour is
// missing: each colour's pixels are found, and their centres placed
// against the middle of all four.
QString cornerColours(QWidget* area)
{
    const QImage shot = area->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const struct {
        QChar letter;
        QColor colour;
    } references[] = { { QLatin1Char('R'), QColor(0xdc, 0x1e, 0x1e) }, { QLatin1Char('G'), QColor(0x1e, 0xc8, 0x1e) },
        { QLatin1Char('B'), QColor(0x1e, 0x1e, 0xdc) }, { QLatin1Char('Y'), QColor(0xe6, 0xdc, 0x1e) } };
    QPointF sums[4];
    int counts[4] = {};
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const QColor pixel(shot.pixel(x, y));
            for (int i = 0; i < 4; ++i) {
                const QColor& c = references[i].colour;
                if (std::abs(pixel.red() - c.red()) < 45 && std::abs(pixel.green() - c.green()) < 45
                    && std::abs(pixel.blue() - c.blue()) < 45) {
                    sums[i] += QPointF(x, y);
                    ++counts[i];
                }
            }
        }
    }
    QPointF middle;
    for (int i = 0; i < 4; ++i) {
        if (counts[i] < 20)
            return QString();
        sums[i] /= counts[i];
        middle += sums[i] / 4;
    }
    QString corners(4, QLatin1Char('?'));
    for (int i = 0; i < 4; ++i)
        corners[(sums[i].y() > middle.y() ? 2 : 0) + (sums[i].x() > middle.x() ? 1 : 0)] = references[i].letter;
    return corners;
}

// The picture mirrored left to right, or top to bottom, by corner letters.
QString mirrored(const QString& corners, bool leftToRight)
{
    QString out(corners);
    if (corners.size() != 4)
        return out;
    const int pairs[2][2][2] = { { { 0, 2 }, { 1, 3 } }, { { 0, 1 }, { 2, 3 } } };
    for (const auto& pair : pairs[leftToRight ? 1 : 0]) {
        out[pair[0]] = corners[pair[1]];
        out[pair[1]] = corners[pair[0]];
    }
    return out;
}

} // namespace

// Flip horizontal mirrors the picture as it was shown left to right, and
// Flip vertical top to bottom, whatever the turn: none, the Rotate button
// pressed once to three times, or a stored turn of -90 degrees.
TEST_F(WindowCrop, FlipsMirrorThePictureAsShownAtEveryTurn)
{
    const struct {
        const char* name;
        int rotatePresses;
        double storedAngle;
    } cases[] = { { "0", 0, 0 }, { "90", 1, 0 }, { "180", 2, 0 }, { "270", 3, 0 }, { "-90", 0, -90 } };
    QDir().mkpath(path(QStringLiteral("src")));
    const QString source = path(QStringLiteral("src/quadrants.jpg"));
    ASSERT_TRUE(testimages::writeJpeg(
        source.toStdString(), 160, 100, [](int x, int y) { return quadrants(x, y, 160, 100); }));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open({ source });
        const SharedVxmImage image = m_window->currentImage();
        // No correction: the colours stay as written.
        image->setPreset(QSharedPointer<Preset>::create(), QString(), NO_PUSH);
        ui()->singleViewButton->click();
        CropWidget* panel = ui()->cropWidget;
        if (c.storedAngle != 0) {
            CropSettings turned;
            turned.angle = c.storedAngle;
            image->setCropSettings(turned, PUSH);
        }
        for (int i = 0; i < c.rotatePresses; ++i) {
            panel->findChild<QPushButton*>(QStringLiteral("rotateCWButton"))->click();
            QCoreApplication::processEvents();
        }
        ASSERT_EQ(image->cropSettings().angle, c.rotatePresses ? 90.0 * c.rotatePresses : c.storedAngle);
        const auto area = [&] { return ui()->pageGridView->activeItem()->imageArea(); };
        QString shown;
        ASSERT_TRUE(waitUntil([&] { return (shown = cornerColours(area())).size() == 4; }, 30000))
            << "the four colours on screen";

        for (const bool leftToRight : { true, false }) {
            SCOPED_TRACE(leftToRight ? "flip horizontal" : "flip vertical");
            const QString expected = mirrored(shown, leftToRight);
            panel->findChild<QPushButton*>(
                     QLatin1String(leftToRight ? "horizontalFlipButton" : "verticalFlipButton"))->click();
            waitUntil([&] { return cornerColours(area()) == expected; }, 10000);
            EXPECT_EQ(cornerColours(area()), expected) << "shown before: " << shown.toStdString();
            shown = cornerColours(area());
        }
        m_window.reset();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

namespace {

QImage shotOf(QWidget* widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// Pixels of the browsers' orange, in which their built-in groups stand out.
int orangePixels(const QImage& shot)
{
    int orange = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            orange += c.hsvHue() >= 8 && c.hsvHue() <= 30 && c.hsvSaturation() > 150 && c.value() > 150;
        }
    return orange;
}

// The lightest grey of the opaque pixels: a text's or an icon's ink on the
// window's dark theme.
int lightest(const QImage& shot)
{
    const QImage straight = shot.convertToFormat(QImage::Format_ARGB32);
    int most = 0;
    for (int y = 0; y < straight.height(); ++y)
        for (int x = 0; x < straight.width(); ++x)
            if (qAlpha(straight.pixel(x, y)) > 128)
                most = std::max(most, qGray(straight.pixel(x, y)));
    return most;
}

} // namespace

// A photograph that cannot be read, selected after a good one: nothing of
// the good one stays on screen (navigator, histogram, the scene detected,
// the thumbnails of the preset and look grids, the tools' values), a preset
// or a tool used on it changes nothing, the controls that would edit it are
// off and drawn off, and no painting fails; the good one selected again
// shows its values and thumbnails.
TEST_F(WindowCrop, AnUnreadablePhotographShowsNothingOfTheOneBefore)
{
    FakeAIEngine scene(4);
    detectScenesWith(&scene);

    static QStringList painterWarnings;
    painterWarnings.clear();
    static QtMessageHandler previous = nullptr;
    previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (text.contains(QLatin1String("QPainter")) || text.contains(QLatin1String("Painter not active")))
            painterWarnings << text;
        if (previous)
            previous(type, context, text);
    });
    struct Restore {
        ~Restore() { qInstallMessageHandler(previous); }
    } restore;

    QString good, bad;
    ASSERT_NO_FATAL_FAILURE(writeGoodAndCutOff(&good, &bad));
    // Two of the built-in tables as the user's output looks.
    const QString looks = Environment::looksLocation() + QStringLiteral("/Output/Basics");
    ASSERT_TRUE(QDir().mkpath(looks));
    for (const char* table : { "temperature_plus.cube", "temperature_minus.cube" })
        ASSERT_TRUE(QFile::copy(QStringLiteral(LUMVANE_BIN_DIR "/lut/finishing/") + QLatin1String(table),
            looks + QLatin1Char('/') + QLatin1String(table)));
    ASSERT_NO_FATAL_FAILURE(start({ good, bad }));
    ui()->modeButtonEdit->click();
    const QList<SharedVxmImage> images = m_window->fileManager()->images();
    ASSERT_EQ(images.size(), 2);
    ASSERT_TRUE(currentShown(images[0]));
    QCoreApplication::processEvents();
    auto* detect = ui()->sceneWidget->findChild<QPushButton*>(QStringLiteral("sdDetectButton"));
    ASSERT_TRUE(detect);
    ASSERT_EQ(detect->text(), QStringLiteral("Detected")) << "the good photograph's scene";
    // Loaded and corrected, nothing done yet: no undo step.
    ASSERT_EQ(images[0]->undoStack()->count(), 0);

    // A preset chosen in the list for the good one, its row drawn selected.
    auto* presets = ui()->presetWidget->findChild<QTreeView*>(QStringLiteral("presetTextView"));
    ASSERT_TRUE(presets);
    const QModelIndex firstGroup = firstShownGroup(presets);
    ASSERT_TRUE(firstGroup.isValid());
    presets->expand(firstGroup);
    QCoreApplication::processEvents();
    const auto clickRow = [&](const QModelIndex& index) {
        presets->scrollTo(index);
        QTest::mouseClick(presets->viewport(), Qt::LeftButton, {}, presets->visualRect(index).center());
        QCoreApplication::processEvents();
        presets->viewport()->grab();
    };
    clickRow(presets->model()->index(0, 0, firstGroup));

    // Enhance changed on the good one.
    auto* enhanceBox = ui()->smartEditingWidget->findChild<SpinBoxWrapper*>(QStringLiteral("dynamicSpinBox"));
    auto* enhanceSlider = ui()->smartEditingWidget->findChild<SliderWrapper*>(QStringLiteral("dynamicSlider"));
    ASSERT_TRUE(enhanceBox && enhanceSlider);
    const QVXMParams defaults(4);
    const int goodEnhance = defaults.params[0].iDynamic == 23 ? 24 : 23;
    VXMParams changed = *images[0]->preset()->params(0);
    changed.bDynamic = true;
    changed.iDynamic = goodEnhance;
    images[0]->setCorrectionParams(changed, QStringLiteral("test"), PUSH);
    QCoreApplication::processEvents();
    ASSERT_EQ(enhanceBox->value(), goodEnhance);

    // The crop tool opened and cropping started on the good one; its
    // groups stand out in the browsers.
    const auto cropControl = [&](const char* name) {
        return ui()->cropWidget->findChild<QAbstractButton*>(QLatin1String(name));
    };
    QAbstractButton* startCropping = cropControl("startCroppingButton");
    ASSERT_TRUE(startCropping && cropControl("showCropButton"));
    QTest::mouseClick(cropControl("showCropButton"), Qt::LeftButton);
    ASSERT_TRUE(startCropping->isVisible());
    const int startCroppingOn = lightest(shotOf(startCropping));
    QTest::mouseClick(startCropping, Qt::LeftButton);
    ASSERT_NE(ui()->cropWidget->overlay(), nullptr);
    auto* sceneGroups = ui()->sceneWidget->findChild<QComboBox*>(QStringLiteral("groupComboBox"));
    ASSERT_TRUE(sceneGroups);
    for (QWidget* shown : std::initializer_list<QWidget*> { presets->viewport(), sceneGroups })
        ASSERT_GT(orangePixels(shotOf(shown)), 0) << shown->objectName().toStdString();

    // The unreadable one, picked in the film strip.
    auto* strip = ui()->filmStripWidget->findChild<QListView*>(QStringLiteral("filmStrip"));
    ASSERT_TRUE(strip && strip->model());
    const QModelIndex badItem = strip->model()->index(1, 0);
    QTest::mouseClick(strip->viewport(), Qt::LeftButton, {}, strip->visualRect(badItem).center());
    ASSERT_TRUE(currentShown(images[1]));
    ASSERT_TRUE(images[1]->isUnreadable());
    QCoreApplication::processEvents();

    // On screen (the part of the view the screen holds) the view shows its
    // background around the notice, and no pixel of the good one.
    ImageArea* view = ui()->pageGridView->activeItem()->imageArea();
    ASSERT_TRUE(view->loadErrorLabel() && view->loadErrorLabel()->isVisible());
    const QPoint viewAt = view->mapTo(m_window.get(), QPoint(0, 0));
    const QImage onScreen = QGuiApplication::primaryScreen()
                                ->grabWindow(m_window->winId(), viewAt.x(), viewAt.y(), view->width(), view->height())
                                .toImage()
                                .convertToFormat(QImage::Format_RGB32);
    ASSERT_GT(onScreen.width(), view->width() / 2);
    ASSERT_GT(onScreen.height(), view->height() / 2);
    const QRect notice = view->loadErrorLabel()->geometry();
    int leftOver = 0;
    for (int y = 0; y < onScreen.height(); ++y)
        for (int x = 0; x < onScreen.width(); ++x)
            leftOver += !notice.contains(x, y) && onScreen.pixel(x, y) != qRgb(0x20, 0x1d, 0x22);
    EXPECT_EQ(leftOver, 0) << "pixels of the view other than its background";

    // The controls that would edit it are off, "Start cropping" shown again.
    const std::vector<EditingControl> off = editingControls();
    ASSERT_NO_FATAL_FAILURE(expectOff(off));
    EXPECT_TRUE(startCropping->isVisible());
    // And drawn off, darker than on (the window's theme is dark): the icons
    // of the crop tool's buttons and of the tool tabs, and "Start
    // cropping"; the browsers' groups in no orange.
    QList<QPair<QString, QIcon>> icons;
    for (const auto& c : off)
        if (auto* button = qobject_cast<QAbstractButton*>(c.control))
            if (!button->icon().isNull())
                icons.append({ QLatin1String(c.name), button->icon() });
    for (QTabWidget* tabs : { ui()->toolTabWidget, ui()->toolTabWidgetColor })
        for (int i = 0; i < tabs->count(); ++i)
            icons.append({ tabs->objectName() + QLatin1Char(' ') + QString::number(i), tabs->tabIcon(i) });
    ASSERT_GE(icons.size(), 10);
    for (const auto& icon : icons)
        for (const QIcon::State state : { QIcon::Off, QIcon::On }) {
            const int on = lightest(icon.second.pixmap(QSize(24, 24), QIcon::Normal, state).toImage());
            const int drawnOff = lightest(icon.second.pixmap(QSize(24, 24), QIcon::Disabled, state).toImage());
            EXPECT_LT(drawnOff, on - 30) << icon.first.toStdString() << (state == QIcon::On ? ", on" : "");
        }
    EXPECT_LT(lightest(shotOf(startCropping)), startCroppingOn - 60) << "Start cropping";
    for (QWidget* shown : std::initializer_list<QWidget*> { presets->viewport(), sceneGroups })
        EXPECT_EQ(orangePixels(shotOf(shown)), 0) << shown->objectName().toStdString();

    // The tools show the defaults, not the good one's Enhance.
    EXPECT_EQ(enhanceBox->value(), defaults.params[0].iDynamic);
    EXPECT_EQ(enhanceSlider->value(), defaults.params[0].iDynamic);

    // The navigator and the histograms show nothing.
    const QImage navigator = ui()->navigator->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QSet<QRgb> colours;
    for (int y = 0; y < navigator.height(); ++y)
        for (int x = 0; x < navigator.width(); ++x)
            colours.insert(navigator.pixel(x, y));
    EXPECT_LE(colours.size(), 2) << "the navigator draws a picture";
    const VXM_HISTOGRAM empty {};
    EXPECT_EQ(std::memcmp(&ui()->cropWidget->histogram()->histogram(), &empty, sizeof(empty)), 0);
    auto* gradeHistogram = ui()->colorGradeWidget->findChild<Histogram*>();
    ASSERT_TRUE(gradeHistogram);
    EXPECT_EQ(std::memcmp(&gradeHistogram->histogram(), &empty, sizeof(empty)), 0);

    // No scene shown as detected, no preset shown as chosen.
    EXPECT_NE(detect->text(), QStringLiteral("Detected"));
    auto* scenes = ui()->sceneWidget->findChild<QTreeView*>(QStringLiteral("presetTextView"));
    ASSERT_TRUE(scenes);
    EXPECT_FALSE(scenes->selectionModel()->hasSelection());
    EXPECT_FALSE(presets->selectionModel()->hasSelection());

    // A preset click, a scene click and an Enhance drag change nothing, on
    // either photograph; no undo step is offered.
    const QSharedPointer<Preset> badPreset = images[1]->preset();
    const QSharedPointer<Preset> goodPreset = images[0]->preset();
    const int badSteps = images[1]->undoStack()->count();
    const int goodSteps = images[0]->undoStack()->count();
    clickRow(presets->model()->index(1, 0, firstGroup));
    QTest::mouseClick(scenes->viewport(), Qt::LeftButton, {}, scenes->visualRect(scenes->model()->index(1, 0)).center());
    auto* enhance = ui()->smartEditingWidget->findChild<SliderWrapper*>(QStringLiteral("dynamicSlider"));
    ASSERT_TRUE(enhance);
    QTest::mouseClick(enhance, Qt::LeftButton, {}, QPoint(enhance->width() / 5, enhance->height() / 2));
    QCoreApplication::processEvents();
    EXPECT_EQ(images[1]->preset(), badPreset);
    EXPECT_EQ(images[0]->preset(), goodPreset);
    EXPECT_EQ(images[1]->undoStack()->count(), badSteps);
    EXPECT_EQ(images[0]->undoStack()->count(), goodSteps);
    EXPECT_FALSE(ui()->undoButton->isEnabled());
    EXPECT_TRUE(painterWarnings.isEmpty()) << painterWarnings.join(QLatin1Char('\n')).toStdString();

    // The good one again: its Enhance is back.
    const auto pick = [&](int row) {
        const QModelIndex item = strip->model()->index(row, 0);
        QTest::mouseClick(strip->viewport(), Qt::LeftButton, {}, strip->visualRect(item).center());
        ASSERT_TRUE(currentShown(images[row]));
        QCoreApplication::processEvents();
    };
    ASSERT_NO_FATAL_FAILURE(pick(0));
    EXPECT_EQ(enhanceBox->value(), goodEnhance);
    EXPECT_EQ(enhanceSlider->value(), goodEnhance);

    // The preset grid chosen with its button, and the Looks tab of the
    // colour grading, whose grid is its only view: the good one's
    // thumbnails rendered.
    auto* gridButton = ui()->presetWidget->findChild<QPushButton*>(QStringLiteral("thumbnailViewButton"));
    ASSERT_TRUE(gridButton && gridButton->isVisible());
    QTest::mouseClick(gridButton, Qt::LeftButton);
    ui()->modeButtonColorGrade->click();
    QTabWidget* colourTabs = ui()->toolTabWidgetColor;
    int looksTab = -1;
    for (int i = 0; i < colourTabs->count() && looksTab < 0; ++i)
        if (colourTabs->widget(i)->isAncestorOf(ui()->looksViewWidget))
            looksTab = i;
    ASSERT_GE(looksTab, 0);
    QTest::mouseClick(colourTabs->tabBar(), Qt::LeftButton, {}, colourTabs->tabBar()->tabRect(looksTab).center());
    QCoreApplication::processEvents();
    for (QWidget* panel : std::initializer_list<QWidget*> { ui()->presetWidget, ui()->looksViewWidget })
        ASSERT_TRUE(gridOf(panel)->isVisible())
            << panel->objectName().toStdString();
    for (QWidget* panel : std::initializer_list<QWidget*> { ui()->presetWidget, ui()->looksViewWidget }) {
        ASSERT_TRUE(waitUntil(
            [&] {
                const GridThumbnails shown = gridThumbnails(panel);
                return shown.pictures > 0 && shown.busyShown == 0;
            },
            60000))
            << panel->objectName().toStdString() << ": the good photograph's thumbnails";
    }

    // The unreadable one again, the grids shown: they show no thumbnail,
    // and nothing waits for one.
    ASSERT_NO_FATAL_FAILURE(pick(1));
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    for (QWidget* panel : std::initializer_list<QWidget*> { ui()->presetWidget, ui()->looksViewWidget }) {
        SCOPED_TRACE(panel->objectName().toStdString());
        const GridThumbnails shown = gridThumbnails(panel);
        EXPECT_EQ(shown.pictures, 0);
        EXPECT_EQ(shown.busy, 0);
        EXPECT_EQ(shown.busyShown, 0);
    }
    // Their group titles and captions greyed out on the grids' dark
    // ground: in no white and no orange.
    for (QWidget* panel : std::initializer_list<QWidget*> { ui()->presetWidget, ui()->looksViewWidget }) {
        SCOPED_TRACE(panel->objectName().toStdString());
        ThumbnailCategoryView* grid = gridOf(panel);
        QList<QRect> texts;
        for (ThumbnailGroup* group : grid->findChildren<ThumbnailGroup*>()) {
            QStyleOptionGroupBox title;
            title.initFrom(group);
            title.text = group->title();
            title.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxCheckBox;
            const auto part = [&](QStyle::SubControl sub) {
                return group->style()->subControlRect(QStyle::CC_GroupBox, &title, sub, group);
            };
            // The text, without the expand arrow before it.
            QRect label = part(QStyle::SC_GroupBoxLabel);
            label.setLeft(std::max(label.left(), part(QStyle::SC_GroupBoxCheckBox).right() + 1));
            if (!group->visibleRegion().isEmpty())
                texts << QRect(group->mapTo(grid, label.topLeft()), label.size());
        }
        for (QLabel* caption : grid->findChildren<QLabel*>(QStringLiteral("label")))
            if (!caption->visibleRegion().isEmpty())
                texts << QRect(caption->mapTo(grid, QPoint(0, 0)), caption->size());
        ASSERT_GE(texts.size(), 3);
        const QImage shot = shotOf(grid);
        for (const QRect& text : texts) {
            const QImage drawn = shot.copy(text);
            EXPECT_LT(lightest(drawn), 160);
            EXPECT_EQ(orangePixels(drawn), 0);
        }
    }

    // And the good one: its thumbnails are rendered again.
    ASSERT_NO_FATAL_FAILURE(pick(0));
    for (QWidget* panel : std::initializer_list<QWidget*> { ui()->presetWidget, ui()->looksViewWidget })
        EXPECT_TRUE(waitUntil([&] { return gridThumbnails(panel).pictures > 0; }, 60000))
            << panel->objectName().toStdString();
}

// A window started with no photograph offers nothing to edit: the controls
// are off and drawn off, as on an unreadable photograph. A crop asked for
// there does not reach a photograph added later, and Escape in crop mode,
// also with a ratio chosen before cropping started, crops nothing.
TEST_F(WindowCrop, AnEmptyWindowOffersNothingToEdit)
{
    // Scene detection on: the browsers' built-in groups stand out in orange
    // wherever the controls are on.
    FakeAIEngine scene(4);
    detectScenesWith(&scene);
    // The six-up view was the one before the last crop of an earlier
    // session: an empty start is no return from cropping.
    QSettings().setValue(QStringLiteral("LastViewModeBeforeCropping"), 2);
    ASSERT_NO_FATAL_FAILURE(start({}));
    ASSERT_NO_FATAL_FAILURE(activate());
    ui()->modeButtonEdit->click();
    QCoreApplication::processEvents();
    ASSERT_TRUE(m_window->fileManager()->images().isEmpty());
    EXPECT_FALSE(ui()->nUpViewButton->isChecked()) << "the six-up view";
    EXPECT_EQ(QSettings().value(QStringLiteral("ViewMode"), 0).toInt(), 0);
    ASSERT_NO_FATAL_FAILURE(expectOff(editingControls()));
    auto* presets = ui()->presetWidget->findChild<QTreeView*>(QStringLiteral("presetTextView"));
    auto* sceneGroups = ui()->sceneWidget->findChild<QComboBox*>(QStringLiteral("groupComboBox"));
    ASSERT_TRUE(presets && sceneGroups);
    for (QWidget* shown : std::initializer_list<QWidget*> { presets->viewport(), sceneGroups })
        EXPECT_EQ(orangePixels(shotOf(shown)), 0) << shown->objectName().toStdString();

    // Cropping asked for at 1:1, by hand and as the controls would send it.
    auto* startCropping = ui()->cropWidget->findChild<QAbstractButton*>(QStringLiteral("startCroppingButton"));
    auto* ratio = ui()->cropWidget->findChild<QComboBox*>(QStringLiteral("aspectRatioComboBox"));
    ASSERT_TRUE(startCropping && ratio);
    QTest::mouseClick(startCropping, Qt::LeftButton);
    QTest::keySequence(m_window.get(), QKeySequence(Qt::Key_C));
    ui()->cropWidget->toggleCropMode(true, true);
    ratio->setCurrentIndex(Ratio1x1);
    QCoreApplication::processEvents();

    // A photograph added by a second start, made current as in an empty
    // window: no crop mode, no other view, and Escape crops nothing.
    QStringList files;
    ASSERT_NO_FATAL_FAILURE(writeTwoGradients(&files));
    QSettings().setValue(QStringLiteral("LastViewModeBeforeCropping"), 2);
    const int viewMode = QSettings().value(QStringLiteral("ViewMode"), 0).toInt();
    SharedVxmImage image;
    ASSERT_NO_FATAL_FAILURE(addToEmptyWindow(files[0], &image));
    EXPECT_FALSE(ui()->cropWidget->isCropModeRequested());
    EXPECT_EQ(ui()->cropWidget->overlay(), nullptr) << "a crop frame on the photograph";
    EXPECT_FALSE(ui()->nUpViewButton->isChecked()) << "the six-up view";
    EXPECT_EQ(QSettings().value(QStringLiteral("ViewMode"), 0).toInt(), viewMode);
    // The browsers' groups stand out in orange now that the controls are on.
    for (QWidget* shown : std::initializer_list<QWidget*> { presets->viewport(), sceneGroups })
        EXPECT_GT(orangePixels(shotOf(shown)), 0) << shown->objectName().toStdString() << ": on";
    const auto escapeCropsNothing = [&](const char* what) {
        QTest::keySequence(m_window.get(), QKeySequence(Qt::Key_Escape));
        QCoreApplication::processEvents();
        EXPECT_EQ(ui()->cropWidget->overlay(), nullptr) << what;
        EXPECT_EQ(image->cropSettings().rect, CropSettings().rect) << what;
        EXPECT_EQ(image->undoStack()->count(), 0) << what;
        EXPECT_FALSE(m_window->undoGroup()->canUndo()) << what;
    };
    escapeCropsNothing("after the photograph came");

    // On the photograph: 1:1 chosen before cropping starts, then Escape.
    {
        const QSignalBlocker quiet(ratio);
        ratio->setCurrentIndex(Original);
    }
    ratio->setCurrentIndex(Ratio1x1);
    QCoreApplication::processEvents();
    ASSERT_NE(ui()->cropWidget->overlay(), nullptr) << "1:1 starts cropping";
    const QRectF frame = ui()->cropWidget->overlay()->getCropRect();
    ASSERT_LT(frame.width(), 0.9) << "a square frame on the wide photograph";
    escapeCropsNothing("Escape in crop mode");
}

// Close All in the middle of a 1:1 crop started from the six-up view: the
// controls go off, the view and its setting stay as they are, and the next
// photograph opens without crop mode.
TEST_F(WindowCrop, CloseAllWhileCroppingLeavesNothingToEditAndTheNextPhotographUncropped)
{
    QStringList files;
    ASSERT_NO_FATAL_FAILURE(writeTwoGradients(&files));
    ASSERT_NO_FATAL_FAILURE(open({ files[0] }));
    ASSERT_NO_FATAL_FAILURE(activate());
    ui()->modeButtonEdit->click();
    ui()->nUpViewButton->click();
    QCoreApplication::processEvents();
    auto* startCropping = ui()->cropWidget->findChild<QPushButton*>(QStringLiteral("startCroppingButton"));
    auto* ratio = ui()->cropWidget->findChild<QComboBox*>(QStringLiteral("aspectRatioComboBox"));
    ASSERT_TRUE(startCropping && ratio);
    startCropping->click();
    ratio->setCurrentIndex(Ratio1x1);
    QCoreApplication::processEvents();
    ASSERT_NE(ui()->cropWidget->overlay(), nullptr);
    ASSERT_TRUE(ui()->singleViewButton->isChecked());
    const int viewMode = QSettings().value(QStringLiteral("ViewMode"), 0).toInt();

    ui()->actionCloseAll->trigger();
    QCoreApplication::processEvents();
    ASSERT_TRUE(m_window->fileManager()->images().isEmpty());
    ASSERT_NO_FATAL_FAILURE(expectOff(editingControls()));
    EXPECT_EQ(ui()->cropWidget->overlay(), nullptr);
    EXPECT_FALSE(ui()->cropWidget->isCropModeRequested());
    EXPECT_FALSE(ui()->nUpViewButton->isChecked()) << "the six-up view";
    EXPECT_EQ(QSettings().value(QStringLiteral("ViewMode"), 0).toInt(), viewMode);

    SharedVxmImage next;
    ASSERT_NO_FATAL_FAILURE(addToEmptyWindow(files[1], &next));
    EXPECT_FALSE(ui()->cropWidget->isCropModeRequested());
    EXPECT_EQ(ui()->cropWidget->overlay(), nullptr) << "a crop frame on the next photograph";
    EXPECT_EQ(next->cropSettings().rect, CropSettings().rect);
    EXPECT_EQ(QSettings().value(QStringLiteral("ViewMode"), 0).toInt(), viewMode);
}

// A file handed over by a second start is added behind the current one,
// which stays current and marked in the film strip.
TEST_F(WindowCrop, FilesHandedOverKeepTheCurrentOneMarkedInTheFilmStrip)
{
    QStringList files;
    ASSERT_NO_FATAL_FAILURE(writeTwoGradients(&files));
    open({ files[0] });
    auto* strip = ui()->filmStripWidget->findChild<QListView*>(QStringLiteral("filmStrip"));
    ASSERT_TRUE(strip && strip->model());
    ASSERT_TRUE(strip->selectionModel()->isSelected(strip->model()->index(0, 0)));

    // What the hand-off does with the path of a second start.
    m_window->addFiles({ files[1] }, m_window->fileManager()->images().isEmpty());
    QCoreApplication::processEvents();
    ASSERT_EQ(m_window->fileManager()->images().size(), 2);
    EXPECT_EQ(m_window->fileManager()->currentFileIndex(), 0);
    ASSERT_EQ(strip->model()->rowCount(), 2);
    EXPECT_TRUE(strip->selectionModel()->isSelected(strip->model()->index(0, 0)));
    EXPECT_EQ(strip->currentIndex().row(), 0);
    EXPECT_FALSE(strip->selectionModel()->isSelected(strip->model()->index(1, 0)));
}

// A value taken from a number box (typed, then Return), a slider drag or
// a drop-down choice: the undo key takes it back and the redo key brings it
// again, through the window's undo stack, while the control keeps the focus.
TEST_F(WindowCrop, UndoKeysTakeBackAValueTakenFromAControl)
{
    SharedVxmImage image;
    ASSERT_NO_FATAL_FAILURE(openOneGradientActive(&image));
    Ui_MainWindow* ui = m_window->form();
    // The controls of the cases switched on.
    VXMParams params = *image->preset()->params(0);
    params.bDynamic = true;
    params.iDynamic = 40;
    params.tintOn = true;
    params.tintMethod = 1;
    image->setCorrectionParams(params, QStringLiteral("test"), PUSH);
    QCoreApplication::processEvents();
    auto* box = ui->smartEditingWidget->findChild<SpinBoxWrapper*>(QStringLiteral("dynamicSpinBox"));
    auto* slider = ui->smartEditingWidget->findChild<SliderWrapper*>(QStringLiteral("dynamicSlider"));
    auto* tint = ui->colorWidget->findChild<QComboBox*>(QStringLiteral("comboBoxTint"));
    ASSERT_TRUE(box && slider && tint);
    QLineEdit* boxText = box->findChild<QLineEdit*>();
    ASSERT_TRUE(boxText);
    // The keys the window gives its Undo and Redo.
    const QKeySequence undoKey = ui->undoButton->defaultAction()->shortcut();
    const QKeySequence redoKey = ui->redoButton->defaultAction()->shortcut();
    ASSERT_FALSE(undoKey.isEmpty() || redoKey.isEmpty());
    const auto dynamic = [&] { return image->preset()->params(0)->iDynamic; };
    const auto tintMethod = [&] { return image->preset()->params(0)->tintMethod; };

    const struct {
        const char* name;
        QAbstractButton* mode;
        QWidget* control;
        std::function<void()> edit;
        std::function<int()> value;
    } cases[] = {
        { "number box, Return", ui->modeButtonSimple, box,
            [&] {
                QTest::mouseClick(boxText, Qt::LeftButton);
                QTest::keyClick(boxText, Qt::Key_End);
                QTest::keyClick(boxText, Qt::Key_Home, Qt::ShiftModifier);
                QTest::keyClicks(boxText, QStringLiteral("70"));
                QTest::keyClick(boxText, Qt::Key_Return);
            },
            dynamic },
        { "slider drag", ui->modeButtonSimple, slider,
            [&] {
                const int y = slider->height() / 2;
                QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(slider->width() / 5, y));
                QTest::mouseMove(slider, QPoint(slider->width() / 2, y));
                QTest::mouseMove(slider, QPoint(slider->width() * 4 / 5, y));
                QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(slider->width() * 4 / 5, y));
            },
            dynamic },
        { "drop-down", ui->modeButtonEdit, tint,
            [&] {
                QTest::mouseClick(tint, Qt::LeftButton);
                QCoreApplication::processEvents();
                QTest::keyClick(tint->view(), Qt::Key_Down);
                QTest::keyClick(tint->view(), Qt::Key_Return);
            },
            tintMethod },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.mode->click();
        if (c.control == tint && !tint->isVisible())
            ui->colorWidget->findChild<QToolButton*>(QStringLiteral("showButton"))->click();
        QCoreApplication::processEvents();
        ASSERT_TRUE(c.control->isVisible());
        ASSERT_TRUE(c.control->isEnabled());
        QUndoStack* undo = image->undoStack();
        const int steps = undo->index();
        const int before = c.value();
        c.edit();
        QCoreApplication::processEvents();
        const int taken = c.value();
        ASSERT_NE(taken, before) << "the edit changed nothing";
        ASSERT_GT(undo->index(), steps);
        ASSERT_TRUE(c.control->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == c.control);

        QTest::keySequence(QApplication::focusWidget(), undoKey);
        QCoreApplication::processEvents();
        EXPECT_EQ(c.value(), before) << "undo key";
        QTest::keySequence(QApplication::focusWidget(), redoKey);
        QCoreApplication::processEvents();
        EXPECT_EQ(c.value(), taken) << "redo key";
    }

    // While the typing goes on the box takes the undo key back for its text.
    ui->modeButtonSimple->click();
    QTest::mouseClick(boxText, Qt::LeftButton);
    QTest::keyClick(boxText, Qt::Key_End);
    const QString text = boxText->text();
    QTest::keyClick(boxText, Qt::Key_Backspace);
    ASSERT_NE(boxText->text(), text);
    QTest::keySequence(boxText, undoKey);
    EXPECT_EQ(boxText->text(), text);
}

// A click on the number box of a switched-off row switches the row on and
// gives the box the keyboard: what is typed next goes into the box, and no
// key of the window (the digits choose the editing mode) takes it.
TEST_F(WindowCrop, TypingIntoANumberBoxThatItsClickSwitchedOnGoesIntoTheBox)
{
    SharedVxmImage image;
    ASSERT_NO_FATAL_FAILURE(openOneGradientActive(&image));
    VXMParams params = *image->preset()->params(0);
    params.lightDiffusionOn = false;
    params.iLightDiffusion = 10;
    image->setCorrectionParams(params, QStringLiteral("test"), PUSH);
    ui()->modeButtonSimple->click();
    QCoreApplication::processEvents();
    auto* box = ui()->aiWidget->findChild<SpinBoxWrapper*>(QStringLiteral("lightDiffusionSpin"));
    auto* row = ui()->aiWidget->findChild<QCheckBox*>(QStringLiteral("lightDiffusionCheckBox"));
    ASSERT_TRUE(box && row);
    QLineEdit* text = box->findChild<QLineEdit*>();
    ASSERT_TRUE(text);
    ASSERT_TRUE(box->isVisible());
    ASSERT_FALSE(box->isEnabled()) << "the row is on";

    QTest::mouseClick(text, Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_TRUE(row->isChecked()) << "the click switched the row on";
    EXPECT_TRUE(QApplication::focusWidget() == box || box->isAncestorOf(QApplication::focusWidget()))
        << "the box has no keyboard";
    // Typed wherever the keyboard is, as a person's keys are.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("25"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ui()->modeButtonSimple->isChecked()) << "a typed digit changed the editing mode";
    EXPECT_TRUE(image->preset()->params(0)->lightDiffusionOn);
    EXPECT_EQ(image->preset()->params(0)->iLightDiffusion, 25);
    EXPECT_EQ(box->value(), 25);
}

// The top bar's Reset is off while the preset the scene detection picked
// is current: right after the photograph is opened, and again after Reset
// has brought it back from another preset.
TEST_F(WindowCrop, TheTopBarResetIsOffWhileTheDetectedPresetIsCurrent)
{
    FakeAIEngine scene(4);
    detectScenesWith(&scene);
    QStringList files;
    ASSERT_NO_FATAL_FAILURE(writeTwoGradients(&files));
    open({ files[0] });
    ui()->modeButtonEdit->click();
    QCoreApplication::processEvents();
    const SharedVxmImage image = m_window->currentImage();
    ASSERT_TRUE(image);
    const QSharedPointer<Preset> detected = m_window->presetManager()->presetForCategory(image->detectedClass().sceneClass);
    ASSERT_TRUE(detected) << "no preset for the detected scene";
    ASSERT_EQ(image->preset(), detected);
    QAbstractButton* reset = ui()->tooltipResetButton;
    EXPECT_FALSE(reset->isEnabled()) << "at first show";

    auto* presets = ui()->presetWidget->findChild<QTreeView*>(QStringLiteral("presetTextView"));
    ASSERT_TRUE(presets);
    const QModelIndex group = firstShownGroup(presets);
    ASSERT_TRUE(group.isValid());
    presets->expand(group);
    QCoreApplication::processEvents();
    const QModelIndex other = presets->model()->index(1, 0, group);
    presets->scrollTo(other);
    QTest::mouseClick(presets->viewport(), Qt::LeftButton, {}, presets->visualRect(other).center());
    QCoreApplication::processEvents();
    ASSERT_NE(image->preset(), detected);
    EXPECT_TRUE(reset->isEnabled()) << "after another preset";

    QTest::mouseClick(reset, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(image->preset(), detected);
    EXPECT_FALSE(reset->isEnabled()) << "after Reset";
}

// Both browsers in their grids: a group of the preset grid opened, the
// preset browser switched back to its list and a preset picked there; after
// each the Smart Presets grid still shows its tiles and a click on one
// applies its preset.
TEST_F(WindowCrop, TheSmartPresetsGridKeepsItsTilesWhateverThePresetBrowserShows)
{
    FakeAIEngine scene(4);
    detectScenesWith(&scene);
    QStringList files;
    ASSERT_NO_FATAL_FAILURE(writeTwoGradients(&files));
    ASSERT_NO_FATAL_FAILURE(open({ files[0] }));
    ui()->modeButtonEdit->click();
    QCoreApplication::processEvents();
    const SharedVxmImage image = m_window->currentImage();
    ASSERT_TRUE(image);

    const auto button = [](QWidget* panel, const char* name) {
        return panel->findChild<QPushButton*>(QLatin1String(name));
    };
    for (QWidget* panel : std::initializer_list<QWidget*> { ui()->sceneWidget, ui()->presetWidget }) {
        QPushButton* grid = button(panel, "thumbnailViewButton");
        ASSERT_TRUE(grid && grid->isVisible()) << panel->objectName().toStdString();
        QTest::mouseClick(grid, Qt::LeftButton);
    }
    QCoreApplication::processEvents();
    ThumbnailCategoryView* smart = gridOf(ui()->sceneWidget);
    ThumbnailCategoryView* presets = gridOf(ui()->presetWidget);
    ASSERT_TRUE(smart->isVisible() && presets->isVisible());

    // The Smart Presets tiles on screen, by their presets.
    const QAbstractItemModel* model = smart->model();
    const auto shownTiles = [&] {
        QList<QPair<ThumbnailWidget*, QSharedPointer<Preset>>> shown;
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex group = model->index(row, 0);
            for (int child = 0; child < model->rowCount(group); ++child) {
                const QModelIndex index = model->index(child, 0, group);
                ThumbnailWidget* tile = smart->thumbnailWidget(index);
                auto* item = dynamic_cast<PresetItem*>(
                    static_cast<PresetCatalogItem*>(index.data(PresetModel::CatalogItemRole).value<void*>()));
                if (tile && item && tile->isVisible())
                    shown.append({ tile, item->preset() });
            }
        }
        return shown;
    };
    ASSERT_TRUE(waitUntil(
        [&] {
            const GridThumbnails rendered = gridThumbnails(ui()->sceneWidget);
            return shownTiles().size() >= 2 && rendered.pictures > 0 && rendered.busy == 0;
        },
        60000))
        << "the Smart Presets tiles at first";
    const int tiles = shownTiles().size();

    const struct {
        const char* what;
        std::function<void()> act;
    } steps[] = {
        { "a group of the preset grid opened",
            [&] {
                ThumbnailGroup* closed = nullptr;
                for (ThumbnailGroup* box : presets->findChildren<ThumbnailGroup*>())
                    if (!closed && box->isVisible() && !box->isChecked())
                        closed = box;
                ASSERT_TRUE(closed) << "no closed group in the preset grid";
                presets->ensureWidgetVisible(closed);
                QTest::mouseClick(closed, Qt::LeftButton, {}, QPoint(closed->width() / 2, 7));
                ASSERT_TRUE(closed->isChecked());
            } },
        { "the preset list chosen",
            [&] {
                QTest::mouseClick(button(ui()->presetWidget, "listViewButton"), Qt::LeftButton);
                ASSERT_FALSE(presets->isVisible());
            } },
        { "a preset picked in the preset list",
            [&] {
                auto* list = ui()->presetWidget->findChild<QTreeView*>(QStringLiteral("presetTextView"));
                ASSERT_TRUE(list && list->isVisible());
                const QModelIndex group = firstShownGroup(list);
                ASSERT_TRUE(group.isValid());
                list->expand(group);
                QCoreApplication::processEvents();
                const QModelIndex row = list->model()->index(1, 0, group);
                list->scrollTo(row);
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(row).center());
                ASSERT_TRUE(list->selectionModel()->isSelected(row));
            } },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_NO_FATAL_FAILURE(step.act());
        QCoreApplication::processEvents();
        ASSERT_TRUE(smart->isVisible());
        EXPECT_EQ(shownTiles().size(), tiles) << "Smart Presets tiles on screen";
        const auto shown = shownTiles();
        const auto other = std::find_if(shown.cbegin(), shown.cend(),
            [&](const QPair<ThumbnailWidget*, QSharedPointer<Preset>>& tile) { return tile.second != image->preset(); });
        ASSERT_NE(other, shown.cend()) << "no tile of another preset to click";
        const QSharedPointer<Preset> clicked = other->second;
        smart->ensureWidgetVisible(other->first);
        QTest::mouseClick(other->first, Qt::LeftButton, {}, other->first->rect().center());
        QCoreApplication::processEvents();
        EXPECT_EQ(image->preset(), clicked) << "the clicked tile's preset applied";
    }
}

// While a photograph that cannot be read is current, every way of editing
// is off and changes no photograph: neither on the way in (the guards of
// the window and the file list) nor later, when the readable photograph
// shown before is picked again (a click kept by a disabled control, a
// switched-off group turned on in a disabled panel, settings copied from
// the unreadable one). The readable one keeps its settings, its strength
// and its undo history; the unreadable one's undo history neither grows
// nor is reached by the window's Undo.
TEST_F(WindowCrop, EditsOnAnUnreadablePhotographReachNoPhotograph)
{
    QString good, bad;
    ASSERT_NO_FATAL_FAILURE(writeGoodAndCutOff(&good, &bad));
    const QString third = path(QStringLiteral("src/third.jpg"));
    ASSERT_TRUE(testimages::writeJpeg(third.toStdString(), 160, 100, wideGradient(160)));
    ASSERT_NO_FATAL_FAILURE(start({ good, bad }));
    ASSERT_NO_FATAL_FAILURE(activate());
    const QList<SharedVxmImage> images = m_window->fileManager()->images();
    ASSERT_EQ(images.size(), 2);
    ASSERT_TRUE(currentShown(images[0]));
    QCoreApplication::processEvents();
    // The good one's settings copied, for Paste.
    ui()->actionCopySettings->trigger();
    ASSERT_TRUE(ui()->actionPasteSettings->isEnabled());

    // Queued changes and their follow-ups delivered.
    const auto settle = [] {
        for (int i = 0; i < 3; ++i) {
            QTest::qWait(30);
            QCoreApplication::processEvents();
        }
    };
    const auto actionOf = [&](const QKeySequence& key) -> QAction* {
        for (QAction* action : m_window->findChildren<QAction*>())
            if (action->shortcuts().contains(key))
                return action;
        return nullptr;
    };

    StrengthWidget* develop = ui()->colorGradeWidget->getStrengthWidget();
    auto* developSlider = develop ? develop->findChild<SliderWrapper*>() : nullptr;
    auto* selective = ui()->selectiveColorWidget->findChild<QCheckBox*>(QStringLiteral("selectivColorCheckbox"));
    auto* enhanceBox = ui()->smartEditingWidget->findChild<SpinBoxWrapper*>(QStringLiteral("dynamicSpinBox"));
    QLineEdit* enhanceText = enhanceBox ? enhanceBox->findChild<QLineEdit*>() : nullptr;
    auto* presets = ui()->presetWidget->findChild<QTreeView*>(QStringLiteral("presetTextView"));
    ASSERT_TRUE(developSlider && selective && enhanceText && presets);
    const QModelIndex firstGroup = firstShownGroup(presets);
    ASSERT_TRUE(firstGroup.isValid());
    presets->expand(firstGroup);
    const QModelIndex presetRow = presets->model()->index(1, 0, firstGroup);
    auto* presetItem = dynamic_cast<PresetItem*>(
        static_cast<PresetCatalogItem*>(presetRow.data(PresetModel::CatalogItemRole).value<void*>()));
    ASSERT_TRUE(presetItem && presetItem->preset());
    const QKeySequence paste = ui()->actionPasteSettings->shortcut();
    const QKeySequence copy = ui()->actionCopySettings->shortcut();
    const QKeySequence undo = ui()->undoButton->defaultAction()->shortcut();
    const QKeySequence exposureUp(Qt::Key_Apostrophe);
    const QKeySequence crop(Qt::Key_C);
    ASSERT_FALSE(paste.isEmpty() || copy.isEmpty() || undo.isEmpty());
    ASSERT_TRUE(actionOf(exposureUp) && actionOf(crop));

    const struct {
        const char* name;
        QAbstractButton* mode;
        // The control is off on the unreadable photograph.
        std::function<bool()> off;
        // What a person does, then what the control would send.
        std::function<void()> byHand;
        std::function<void()> sent;
        // The unreadable photograph's panel shows no change.
        std::function<bool()> shownUnchanged;
        // Done on the readable photograph before the unreadable one is
        // picked, and after it is picked again.
        std::function<void()> before;
        std::function<void()> after;
    } rows[] = {
        { "the Develop slider, let go on the readable photograph", ui()->modeButtonColorGrade,
            [&] { return !developSlider->isEnabled(); },
            [&] {
                // Paged back to the readable one while the button is held.
                const QPoint at(developSlider->width() * 3 / 5, developSlider->height() / 2);
                QTest::mousePress(developSlider, Qt::LeftButton, {}, at);
                m_window->fileManager()->selectPreviousFile();
                ASSERT_TRUE(currentShown(images[0]));
                QCoreApplication::processEvents();
                QTest::mouseRelease(developSlider, Qt::LeftButton, {}, at);
                settle();
                ASSERT_NO_FATAL_FAILURE(pickInFilmStrip(1));
            },
            [&] { emit develop->valueChanged(60, false); }, {}, {}, {} },
        { "the Selective Color Tool box", ui()->modeButtonColorGrade, [&] { return !selective->isEnabled(); },
            [&] { QTest::mouseClick(selective, Qt::LeftButton, {}, QPoint(4, selective->height() / 2)); },
            [&] { selective->setChecked(!selective->isChecked()); }, [&] { return !selective->isChecked(); }, {},
            {} },
        { "a number box after Return", ui()->modeButtonSimple, [&] { return !enhanceBox->isEnabled(); },
            [&] {
                QTest::mouseClick(enhanceText, Qt::LeftButton);
                QTest::keyClick(enhanceText, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(enhanceText, QStringLiteral("60"));
                QTest::keyClick(enhanceText, Qt::Key_Return);
            },
            [&] { static_cast<QSpinBox*>(enhanceBox)->setValue(enhanceBox->value() == 60 ? 61 : 60); }, {}, {},
            {} },
        { "a preset click", ui()->modeButtonEdit, [&] { return !presets->isEnabled(); },
            [&] {
                presets->scrollTo(presetRow);
                QTest::mouseClick(presets->viewport(), Qt::LeftButton, {}, presets->visualRect(presetRow).center());
            },
            [&] { emit ui()->presetWidget->requestActivatePreset(presetItem->preset()); },
            [&] { return !presets->selectionModel()->hasSelection(); }, {}, {} },
        { "Paste by its key", ui()->modeButtonEdit, [&] { return !ui()->actionPasteSettings->isEnabled(); },
            [&] { QTest::keySequence(m_window.get(), paste); },
            [&] { QMetaObject::invokeMethod(m_window.get(), "on_actionPasteSettings_triggered"); }, {}, {}, {} },
        { "Copy, then Paste on the readable photograph", ui()->modeButtonEdit,
            [&] { return !ui()->actionCopySettings->isEnabled(); }, [&] { QTest::keySequence(m_window.get(), copy); },
            [&] { QMetaObject::invokeMethod(m_window.get(), "on_actionCopySettings_triggered"); }, {},
            // Settings of the readable one's own that differ from the
            // unreadable one's, copied.
            [&] {
                images[0]->setPreset(presetItem->preset(), QStringLiteral("test"), PUSH);
                ui()->actionCopySettings->trigger();
            },
            [&] { ui()->actionPasteSettings->trigger(); } },
        { "a quick-correct key", ui()->modeButtonSimple, {}, [&] { QTest::keySequence(m_window.get(), exposureUp); },
            [&] { actionOf(exposureUp)->trigger(); }, {}, {}, {} },
        { "the crop key", ui()->modeButtonSimple, [&] { return !ui()->cropWidget->isEnabled(); },
            [&] { QTest::keySequence(m_window.get(), crop); }, [&] { actionOf(crop)->trigger(); },
            [&] { return !ui()->cropWidget->isCropModeRequested() && !ui()->cropWidget->overlay(); }, {}, {} },
        { "Sync all", ui()->modeButtonSimple, [&] { return !ui()->syncAllButton->isEnabled(); },
            [&] { QTest::mouseClick(ui()->syncAllButton, Qt::LeftButton); },
            [&] { m_window->fileManager()->synchronizeCurrentPresetToAll(); }, {}, {}, {} },
        // Last: the file list grows.
        { "files added, then Undo", ui()->modeButtonSimple, {},
            [&] {
                m_window->addFiles({ third }, false);
                QCoreApplication::processEvents();
                QTest::keySequence(m_window.get(), undo);
            },
            [&] { m_window->undoGroup()->undo(); }, {},
            // Another preset handed on: a step of the unreadable one's own,
            // for Undo to take back.
            [&] {
                images[0]->setPreset(presetItem->preset(), QStringLiteral("test"), PUSH);
                QTest::mouseClick(ui()->syncAllButton, Qt::LeftButton);
                ASSERT_EQ(images[1]->preset(), presetItem->preset());
            },
            {} },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NO_FATAL_FAILURE(pickInFilmStrip(0));
        row.mode->click();
        QCoreApplication::processEvents();
        if (row.before) {
            row.before();
            settle();
        }
        const QSharedPointer<Preset> goodPreset = images[0]->preset();
        ASSERT_TRUE(goodPreset);
        const VXMParams goodParams = *goodPreset->params(0);
        const int goodStrength = int(images[0]->uber()->value);
        const int goodSteps = images[0]->undoStack()->count();
        const QSharedPointer<Preset> badPreset = images[1]->preset();
        const int badSteps = images[1]->undoStack()->count();
        const int badIndex = images[1]->undoStack()->index();

        ASSERT_NO_FATAL_FAILURE(pickInFilmStrip(1));
        ASSERT_TRUE(images[1]->isUnreadable());
        if (row.off)
            EXPECT_TRUE(row.off()) << "the control is on";
        row.byHand();
        settle();
        if (row.shownUnchanged)
            EXPECT_TRUE(row.shownUnchanged()) << "the panel shows a change";
        row.sent();
        settle();
        // The window's Undo reaches neither photograph's history.
        ui()->undoButton->defaultAction()->trigger();
        settle();
        EXPECT_EQ(images[1]->undoStack()->count(), badSteps) << "a step on the unreadable photograph";
        EXPECT_EQ(images[1]->undoStack()->index(), badIndex) << "the unreadable photograph's step undone";
        EXPECT_EQ(images[1]->preset(), badPreset);

        ASSERT_NO_FATAL_FAILURE(pickInFilmStrip(0));
        settle();
        if (row.after) {
            row.after();
            settle();
        }
        EXPECT_EQ(images[0]->preset(), goodPreset);
        EXPECT_TRUE(*images[0]->preset()->params(0) == goodParams) << "the readable photograph's settings changed";
        EXPECT_EQ(int(images[0]->uber()->value), goodStrength);
        EXPECT_EQ(images[0]->undoStack()->count(), goodSteps);
    }
}

// A turn or a flip in Detailed Edit, then the next photograph picked in the
// film strip: no crop frame is shown on it, the crop tool stays closed and
// the view is the one from before the turn.
TEST_F(WindowCrop, TurnsAndFlipsShowNoCropFrameOnTheNextPhotograph)
{
    QStringList files;
    ASSERT_NO_FATAL_FAILURE(writeTwoGradients(&files));
    open(files);
    ui()->modeButtonEdit->click();
    QCoreApplication::processEvents();
    const QList<QAbstractButton*> viewButtons { ui()->singleViewButton, ui()->doubleViewButton, ui()->devViewButton,
        ui()->nUpViewButton };
    const auto viewChosen = [&] {
        QList<bool> checked;
        for (QAbstractButton* button : viewButtons)
            checked << button->isChecked();
        return checked;
    };
    const auto framesShown = [&] {
        int shown = 0;
        for (const CropOverlay* overlay : m_window->findChildren<CropOverlay*>())
            shown += overlay->isVisible();
        return shown;
    };
    auto* startCropping = ui()->cropWidget->findChild<QPushButton*>(QStringLiteral("startCroppingButton"));
    ASSERT_TRUE(startCropping);

    for (const char* name : { "rotateCWButton", "horizontalFlipButton", "verticalFlipButton" }) {
        SCOPED_TRACE(name);
        ASSERT_NO_FATAL_FAILURE(pickInFilmStrip(0));
        auto* turn = ui()->cropWidget->findChild<QAbstractButton*>(QLatin1String(name));
        ASSERT_TRUE(turn && turn->isVisible());
        const QList<bool> view = viewChosen();
        const float zoom = ui()->pageGridView->activeItem()->imageArea()->zoom();
        QTest::mouseClick(turn, Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_EQ(framesShown(), 0) << "on the turned photograph";

        ASSERT_NO_FATAL_FAILURE(pickInFilmStrip(1));
        EXPECT_EQ(framesShown(), 0) << "on the next photograph";
        EXPECT_EQ(ui()->cropWidget->overlay(), nullptr);
        EXPECT_FALSE(ui()->cropWidget->isCropModeRequested());
        EXPECT_FALSE(startCropping->isHidden()) << "the crop tool is open";
        EXPECT_EQ(viewChosen(), view);
        EXPECT_NEAR(ui()->pageGridView->activeItem()->imageArea()->zoom(), zoom, 1e-3) << "the zoom";
    }
}
