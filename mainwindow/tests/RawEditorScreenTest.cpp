// The RAW editor window in a real window under a virtual X server, over
// the real engine host and Debian's thread-safe LibRaw: its page grid shows
// the developed DNG, and a brighter exposure from the RAW panel shows a
// brighter picture.

#include "RawEditorWindow.h"

#include "ui_RawEditorWindow.h"

#include "Environment.h"
#include "ImageArea.h"
#include "IVXMPlatform.h"
#include "PageGridView.h"
#include "PageItemWidget.h"
#include "Preset.h"
#include "RAWWidget.h"
#include "TestFiles.h"
#include "VXMRecords.h"
#include "ScreenShot.h"

#include <QApplication>
#include <QPixmapCache>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

double meanGrey(const QImage& image, const QRect& region)
{
    const QRect r = region.intersected(image.rect());
    double sum = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            sum += qGray(image.pixel(x, y));
    return sum / qMax(1, r.width() * r.height());
}

void saveShot(QWidget* widget, const char* name)
{
    if (qEnvironmentVariableIsSet("LUMVANE_SHOTS"))
        screenshot(widget).save(QString::fromLocal8Bit(qgetenv("LUMVANE_SHOTS")) + QLatin1Char('/')
            + QLatin1String(name));
}

bool waitUntil(const std::function<bool()>& done)
{
    for (int i = 0; i < 1500 && !done(); ++i)
        QTest::qWait(20);
    return done();
}

TEST(RawEditorScreen, TheDevelopedDngIsShownAndABrighterExposureShowsBrighter)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QTemporaryDir dir;
    Environment::initApp(QStringLiteral("Orbeline"), QStringLiteral("Raw Editor Screen Test"), QStringLiteral("1"));
    QSettings().clear();
    Environment::setProductId("Lumvane Photo");
    Environment::setBinDirectory(QStringLiteral(LUMVANE_BIN_DIR));
    Environment::setWorkDirectory(dir.path());
    void* raw = VxmPlatformRawInit(LIBRAW_R_PATH);
    ASSERT_NE(raw, nullptr);
    Environment::setRawLibHandle(raw);

    // A flat dark scene with a white band at the left: the band keeps the
    // development's white point where it is, so the flat part (any part of
    // the centre has its mean) shows the exposure.
    const QString path = dir.filePath(QStringLiteral("flat.dng"));
    ASSERT_TRUE(testimages::writeDng(
        path.toStdString(), 600, 400, 60, 40, [](int x, int) { return x < 60 ? 0xffffffu : 0x102010u; }));
    SharedVxmImage original(new VxmImage(path));
    original->setPreset(QSharedPointer<Preset>::create(), QString(), NO_PUSH);

    {
        RawEditorWindow window;
        window.setImages({ original });
        window.resize(1100, 700);
        window.move(0, 0);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_TRUE(waitUntil([&] { return window.currentImage() && window.pageImage(); }));
        const SharedVxmImage copy = window.currentImage();
        Ui_RawEditorWindow* ui = window.form();
        ASSERT_TRUE(ui->pageGridView->activeItem());
        ImageArea* area = ui->pageGridView->activeItem()->imageArea();
        ASSERT_TRUE(area);
        QTest::qWait(300);
        const QImage before = screenshot(area);
        saveShot(&window, "raw-editor-before.png");
        const QRect centre(before.width() / 2 - 20, before.height() / 2 - 20, 40, 40);
        const double shownBefore = meanGrey(before, centre);
        const QImage developed = copy->image(VxmImage::ORIGINAL_LOWRES);
        ASSERT_FALSE(developed.isNull());
        const QRect developedCentre(developed.width() / 2 - 4, developed.height() / 2 - 4, 8, 8);
        EXPECT_NEAR(shownBefore, meanGrey(developed, developedCentre), 12);
        // Not the background: the window's own colour is far from it.
        EXPECT_GT(std::abs(shownBefore - qGray(window.palette().color(QPalette::Window).rgb())), 4);

        bool redeveloped = false;
        // The new preview comes with the copy loaded again, after the unload
        // that announces the old pictures going.
        QObject::connect(copy.data(), &VxmImage::requestImageChange, &window, [&](VxmImage::ImageTypes types) {
            redeveloped = redeveloped || (types.testFlag(VxmImage::CORRECTED_LOWRES) && copy->loadStatus() == VxmImage::READY);
        });
        auto brighter = QSharedPointer<VXMRAWParams>::create(*copy->rawParams());
        brighter->bExposure = true;
        brighter->fExposure = 2.f;
        ui->RawWidget->readParamsRaw(brighter);
        emit ui->RawWidget->changed();
        ASSERT_TRUE(waitUntil([&] { return redeveloped; }));
        QTest::qWait(300);
        const QImage after = screenshot(area);
        saveShot(&window, "raw-editor-brighter.png");
        EXPECT_GT(meanGrey(after, centre), shownBefore + 15);
        window.close();
    }
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QPixmapCache::clear();
}

} // namespace
