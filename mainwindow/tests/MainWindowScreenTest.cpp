// The editing window in a real window under a virtual X server, over the
// real engine host and core: started with one generated JPEG, its page
// grid shows the corrected preview and the film strip its thumbnail.

#include "MainWindow.h"

#include "ui_mainwindow.h"

#include "Environment.h"
#include "ImageArea.h"
#include "MainWindowOptions.h"
#include "MainWindowResources.h"
#include "OpenFileManager.h"
#include "PageGridView.h"
#include "PageItemWidget.h"
#include "SelectiveColorWidget.h"
#include "ScreenShot.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPixmapCache>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

const int kTolerance = 12;
const QColor kPhotoColour(150, 110, 70);

QColor meanOf(const QImage& image, const QRect& region)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const QRect r = region.intersected(rgb.rect());
    qint64 sum[3] = { 0, 0, 0 };
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = rgb.pixel(x, y);
            sum[0] += qRed(p);
            sum[1] += qGreen(p);
            sum[2] += qBlue(p);
        }
    const qint64 n = qMax<qint64>(1, qint64(r.width()) * r.height());
    return QColor(int(sum[0] / n), int(sum[1] / n), int(sum[2] / n));
}

bool near(const QColor& a, const QColor& b)
{
    return qAbs(a.red() - b.red()) <= kTolerance && qAbs(a.green() - b.green()) <= kTolerance
        && qAbs(a.blue() - b.blue()) <= kTolerance;
}

std::string text(const QColor& c)
{
    return QStringLiteral("(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue()).toStdString();
}

// The program's environment over the real engine host, and a session's
// options on one flat photograph written into dir: any part of its
// corrected preview has its mean.
void flatPhotoSession(const QTemporaryDir& dir, MainWindowOptions** options)
{
    Environment::initApp(QStringLiteral("Orbeline"), QStringLiteral("Main Window Screen Test"), QStringLiteral("1"));
    QSettings().clear();
    Environment::setProductId("Lumvane Photo");
    Environment::setBinDirectory(QStringLiteral(LUMVANE_BIN_DIR));
    Environment::setWorkDirectory(dir.path());
    Environment::setSupportedFileTypes({ "JPEG", "TIF", "BMP", "PNG" });
    const QString path = dir.filePath(QStringLiteral("flat.jpg"));
    QImage photo(900, 600, QImage::Format_RGB888);
    photo.fill(kPhotoColour);
    ASSERT_TRUE(photo.save(path, "JPEG", 95));
    *options = new MainWindowOptions;
    (*options)->multiImageSession = true;
    (*options)->allowUpdateCheck = false;
    (*options)->companionMode = true;
    (*options)->files = QStringList(path);
}

TEST(MainWindowScreen, OneJpegShowsItsCorrectedPreviewInThePageGrid)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QTemporaryDir dir;
    MainWindowOptions* options = nullptr;
    ASSERT_NO_FATAL_FAILURE(flatPhotoSession(dir, &options));
    options->showQuickCorrectButtons = true;
    MainWindow window(nullptr, nullptr, options);
    ASSERT_TRUE(window.canRun());
    window.resize(1400, 900);
    window.move(0, 0);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    ASSERT_EQ(window.fileManager()->images().size(), 1);
    const SharedVxmImage image = window.fileManager()->images().first();
    for (int i = 0; i < 1500 && image->loadStatus() != VxmImage::READY; ++i)
        QTest::qWait(20);
    ASSERT_EQ(image->loadStatus(), VxmImage::READY);
    const QImage corrected = image->image(VxmImage::CORRECTED_LOWRES);
    ASSERT_FALSE(corrected.isNull());

    Ui_MainWindow* ui = window.form();
    ASSERT_TRUE(ui->pageGridView->activeItem());
    ImageArea* area = ui->pageGridView->activeItem()->imageArea();
    ASSERT_TRUE(area);
    // The corrected side only, without the split line in the centre.
    area->setDisplayMode(AbstractImageArea::DISPLAY_EDITED);
    QTest::qWait(300);

    // The view itself: the active page item also shows its quick-correct
    // bar above it. A point right of the centre stays on the corrected side
    // even where the split is drawn.
    const QImage shot = screenshot(area);
    if (qEnvironmentVariableIsSet("LUMVANE_SHOTS"))
        screenshot(&window).save(QString::fromLocal8Bit(qgetenv("LUMVANE_SHOTS")) + QStringLiteral("/main-window.png"));
    const QRect centre(shot.width() * 3 / 4 - 15, shot.height() / 2 - 15, 30, 30);
    const QColor shown = meanOf(shot, centre);
    const QColor expected = meanOf(corrected, corrected.rect());
    EXPECT_TRUE(near(shown, expected)) << "shown " << text(shown) << ", corrected " << text(expected);

    // Nothing stands above the view but the before/after captions: the
    // home screen has given way to the page grid.
    EXPECT_TRUE(ui->homeScreen->isHidden());
    const QImage whole = screenshot(&window);
    const QPoint areaTop = area->mapTo(&window, QPoint(0, 0));
    const QPoint columnTop = ui->centerFrame->mapTo(&window, QPoint(0, 0));
    const QRect above(areaTop.x(), columnTop.y(), area->width(), areaTop.y() - columnTop.y());
    int white = 0;
    for (int y = above.top(); y <= above.bottom(); ++y)
        for (int x = above.left(); x <= above.right(); ++x)
            white += whole.pixel(x, y) == qRgb(255, 255, 255);
    EXPECT_LT(white, above.width() * above.height() / 20) << "white pixels above the view";
    EXPECT_LT(above.height(), area->height() / 4);

    // The film strip shows the photograph's thumbnail, not only its frame.
    const QImage strip = screenshot(ui->filmStripWidget);
    bool thumbnail = false;
    for (int y = 0; y < strip.height() && !thumbnail; y += 2)
        for (int x = 0; x < strip.width() && !thumbnail; x += 2)
            thumbnail = near(QColor(strip.pixel(x, y)), expected) || near(QColor(strip.pixel(x, y)), kPhotoColour);
    EXPECT_TRUE(thumbnail);
    QPixmapCache::clear();
}

TEST(MainWindowScreen, HomeScreenShowsTheDropPictureWhileNoImageIsOpen)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QTemporaryDir dir;
    Environment::initApp(QStringLiteral("Orbeline"), QStringLiteral("Main Window Screen Test"), QStringLiteral("1"));
    QSettings().clear();
    Environment::setProductId("Lumvane Photo");
    Environment::setWorkDirectory(dir.path());

    auto* options = new MainWindowOptions;
    options->multiImageSession = true;
    options->allowUpdateCheck = false;
    options->companionMode = true;
    options->showMenuBar = true;
    options->saveOptionButtons = true;
    // As the program shows it: with the application's style sheet.
    initMainWindowResources();
    QFile css(QStringLiteral(":/Style/lumvane.css"));
    ASSERT_TRUE(css.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(css.readAll()));
    MainWindow window(nullptr, nullptr, options);
    window.resize(1200, 800);
    window.move(0, 0);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    Ui_MainWindow* ui = window.form();
    ASSERT_FALSE(ui->homeScreen->isHidden());
    EXPECT_TRUE(ui->pageGridView->isHidden());

    const QImage shot = screenshot(ui->homeScreen);
    if (qEnvironmentVariableIsSet("LUMVANE_SHOTS"))
        screenshot(&window).save(QString::fromLocal8Bit(qgetenv("LUMVANE_SHOTS")) + QStringLiteral("/home-screen.png"));
    // The picture's blue arrow and its landscape stand in the middle.
    const QColor arrow(0x3d, 0x9d, 0xf2);
    const QColor hill(0x4e, 0x72, 0x4f);
    int arrowPixels = 0;
    int hillPixels = 0;
    const QRect middle(shot.width() / 4, shot.height() / 4, shot.width() / 2, shot.height() / 2);
    for (int y = middle.top(); y <= middle.bottom(); ++y)
        for (int x = middle.left(); x <= middle.right(); ++x) {
            arrowPixels += near(QColor(shot.pixel(x, y)), arrow);
            hillPixels += near(QColor(shot.pixel(x, y)), hill);
        }
    EXPECT_GT(arrowPixels, 300);
    EXPECT_GT(hillPixels, 1000);

    // The Save button's options part shows its light icon at the right
    // end, on the button's blue.
    const QImage save = screenshot(ui->applyButton);
    int light = 0;
    for (int y = 0; y < save.height(); ++y)
        for (int x = save.width() - 40; x < save.width(); ++x)
            light += qGray(save.pixel(x, y)) > 220;
    EXPECT_GT(light, 20);
    qApp->setStyleSheet(QString());
}

// Stripes of two colours in a one-pixel checkerboard, so that any square
// of the screen holds both in (nearly) equal shares.
QImage checkerboard(const QSize& size, const QColor& a, const QColor& b)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, ((x + y) % 2 ? a : b).rgb());
    return image;
}

TEST(MainWindowScreen, EyedropperPicksTheColourUnderThePointer)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    // On a photograph: with none the panels are off.
    QTemporaryDir dir;
    MainWindowOptions* options = nullptr;
    ASSERT_NO_FATAL_FAILURE(flatPhotoSession(dir, &options));
    MainWindow window(nullptr, nullptr, options);
    window.resize(1000, 760);
    window.move(0, 0);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (int i = 0; i < 1500 && !(window.currentImage() && window.currentImage()->visibilityStatus() == VxmImage::HIDDEN
                                    && window.currentImage()->loadStatus() == VxmImage::READY);
         ++i)
        QTest::qWait(20);
    ASSERT_TRUE(window.currentImage() && window.currentImage()->loadStatus() == VxmImage::READY);
    Ui_MainWindow* ui = window.form();
    ui->modeButtonColorGrade->click();

    // A window of known patches beside the editor: a blue and, right of
    // it, reds of 350 and 10 degrees mixed.
    const QColor blue(40, 140, 240);
    const QColor red350(240, 0, 40);
    const QColor red10(240, 40, 0);
    QImage patches(240, 120, QImage::Format_RGB32);
    {
        QPainter painter(&patches);
        painter.fillRect(0, 0, 120, 120, blue);
        painter.drawImage(120, 0, checkerboard(QSize(120, 120), red350, red10));
    }
    QLabel patchWindow;
    patchWindow.setPixmap(QPixmap::fromImage(patches));
    patchWindow.setContentsMargins(0, 0, 0, 0);
    patchWindow.setFixedSize(patches.size());
    patchWindow.move(1020, 100);
    patchWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&patchWindow));
    QTest::qWait(150);

    auto* eyedropper = ui->selectiveColorWidget->findChild<QAbstractButton*>(QStringLiteral("eyedropper_button"));
    ASSERT_TRUE(eyedropper);
    if (!eyedropper->isEnabled())
        ui->selectiveColorWidget->findChild<QAbstractButton*>(QStringLiteral("selectiveRadioButton"))->click();
    ASSERT_TRUE(eyedropper->isEnabled());

    const struct {
        const char* name;
        QPoint at;
        int hue;
        QColor patch;
    } cases[] = {
        { "blue", QPoint(60, 60), blue.hslHue(), blue },
        { "reds on both sides of 0 degrees", QPoint(180, 60), 0, red10 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        eyedropper->click();
        ASSERT_TRUE(window.isColorPicking());
        ASSERT_TRUE(QApplication::overrideCursor());
        const QPoint global = patchWindow.mapToGlobal(c.at);
        QCursor::setPos(global);
        for (int i = 0; i < 50 && QCursor::pos() != global; ++i)
            QTest::qWait(10);
        ASSERT_EQ(QCursor::pos(), global);
        if (qEnvironmentVariableIsSet("LUMVANE_SHOTS"))
            QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(qgetenv("LUMVANE_SHOTS"))
                + QStringLiteral("/eyedropper-%1.png").arg(c.hue));

        QTest::mouseClick(&patchWindow, Qt::LeftButton, Qt::NoModifier, c.at);
        EXPECT_FALSE(window.isColorPicking());
        EXPECT_FALSE(QApplication::overrideCursor());
        EXPECT_FALSE(eyedropper->isChecked());
        EXPECT_NEAR(ui->selectiveColorWidget->currentColor().hslHue(), c.hue, c.hue == 0 ? 0 : 1);
        // The averaged colour keeps the patch's saturation and lightness.
        const QColor grabbed = MainWindow::grabScreenColor(global, 9, 9);
        EXPECT_NEAR(grabbed.hslSaturation(), c.patch.hslSaturation(), 1);
        EXPECT_NEAR(grabbed.lightness(), c.patch.lightness(), 1);
    }
}

// With the application's style sheet a row that is off is drawn greyed
// out: the Light Diffusion row of Quick Edit, unticked, shows its slider's
// handle and its number darker than the same row ticked.
TEST(MainWindowScreen, ControlsThatAreOffAreDrawnGreyedOut)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QTemporaryDir dir;
    MainWindowOptions* options = nullptr;
    ASSERT_NO_FATAL_FAILURE(flatPhotoSession(dir, &options));
    initMainWindowResources();
    QFile css(QStringLiteral(":/Style/lumvane.css"));
    ASSERT_TRUE(css.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(css.readAll()));
    struct Unstyle {
        ~Unstyle() { qApp->setStyleSheet(QString()); }
    } unstyle;
    MainWindow window(nullptr, nullptr, options);
    ASSERT_TRUE(window.canRun());
    // Within the virtual screen, the right-hand column too.
    window.resize(1260, 900);
    window.move(0, 0);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const SharedVxmImage image = window.fileManager()->images().first();
    for (int i = 0; i < 1500 && image->loadStatus() != VxmImage::READY; ++i)
        QTest::qWait(20);
    ASSERT_EQ(image->loadStatus(), VxmImage::READY);

    Ui_MainWindow* ui = window.form();
    ui->modeButtonSimple->click();
    auto* box = ui->aiWidget->findChild<QAbstractButton*>(QStringLiteral("lightDiffusionCheckBox"));
    auto* slider = ui->aiWidget->findChild<QWidget*>(QStringLiteral("lightDiffusionSlider"));
    auto* number = ui->aiWidget->findChild<QWidget*>(QStringLiteral("lightDiffusionSpin"));
    ASSERT_TRUE(box && slider && number);
    ASSERT_TRUE(box->isVisible() && slider->isVisible() && number->isVisible());
    // The brightest grey drawn: the handle, and the number's digits.
    const auto brightest = [](QWidget* widget) {
        const QImage shot = screenshot(widget);
        int most = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                most = std::max(most, qGray(shot.pixel(x, y)));
        return most;
    };
    const auto tick = [&](bool on) {
        if (box->isChecked() != on)
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() / 2, box->height() / 2));
        QTest::qWait(100);
        ASSERT_EQ(box->isChecked(), on);
        ASSERT_EQ(slider->isEnabled(), on);
        ASSERT_EQ(number->isEnabled(), on);
    };
    ASSERT_NO_FATAL_FAILURE(tick(true));
    const int sliderOn = brightest(slider);
    const int numberOn = brightest(number);
    ASSERT_NO_FATAL_FAILURE(tick(false));
    const int sliderOff = brightest(slider);
    const int numberOff = brightest(number);
    if (qEnvironmentVariableIsSet("LUMVANE_SHOTS"))
        screenshot(ui->aiWidget).save(QString::fromLocal8Bit(qgetenv("LUMVANE_SHOTS")) + QStringLiteral("/row-off.png"));
    EXPECT_GT(sliderOn, 180);
    EXPECT_GT(numberOn, 180);
    EXPECT_LT(sliderOff, sliderOn - 60) << "the slider of a row that is off";
    EXPECT_LT(numberOff, numberOn - 60) << "the number of a row that is off";
}

} // namespace
