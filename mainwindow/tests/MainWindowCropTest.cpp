// Crop and clipping in the editing window over the real engine host, as a
// person uses them: the crop frame on the shown picture, a 1:1 crop
// applied and saved, the clipping display kept when the page grid is
// rebuilt for another page shape, and the read-outs and views that follow
// the active area and the current image.

#include "BatchSaveFixture.h"

#include "MainWindow.h"

#include "ui_mainwindow.h"

#include "CropOverlay.h"
#include "CropWidget.h"
#include "CropWidgetUtils.h"
#include "EventLoopWaits.h"
#include "ImageArea.h"
#include "MainWindowOptions.h"
#include "OpenFileManager.h"
#include "PageGridView.h"
#include "PageItemWidget.h"
#include "RectFrame.h"
#include "SingleImageArea.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QThreadPool>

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

    Ui_MainWindow* ui() const { return m_window->form(); }

    // src/a.jpg and src/b.jpg, 160x100 of the wide gradient.
    void writeTwoGradients(QStringList* files)
    {
        QDir().mkpath(path(QStringLiteral("src")));
        for (const char* name : { "a.jpg", "b.jpg" }) {
            *files << path(QStringLiteral("src/") + QLatin1String(name));
            ASSERT_TRUE(testimages::writeJpeg(files->last().toStdString(), 160, 100, wideGradient(160)));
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
