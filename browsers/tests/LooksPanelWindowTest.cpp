// The looks panel in a real window on a virtual X server, in both builds,
// over three of our built-in looks with tiles rendered from a photograph of
// python3-skimage on the real engine host: each tile shows the photograph
// with its look (unlike the source and unlike one another, the warm look
// redder over blue than the source, the cool one less), the clicked tile is
// selected, outlined where the build's thumbnail style sheet draws one (the
// engine-brand sheet is not among the resources), and the starred look's
// star is on (tiles never show their star button). Each build's screenshot is
// also compared with its golden image in data/ (at most 1% of the pixels
// off by more than 24 levels in a channel); regenerate them with
// LUMVANE_REGENERATE_GOLDEN=1 ctest -R browsers_looks_window_test.

#include "Environment.h"
#include "Look.h"
#include "LookDirectoryLoader.h"
#include "LookGroup.h"
#include "LooksModel.h"
#include "LooksThumbnailCategoryView.h"
#include "LooksViewWidget.h"
#include "PresetTestSupport.h"
#include "QVXMPlatform.h"
#include "TestPhotos.h"
#include "ThumbnailProcessor.h"
#include "ThumbnailWidget.h"
#include "ScreenShot.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <memory>

namespace {

const double kGoldenShare = 0.01;
const int kGoldenChannel = 24;

bool near(QRgb a, QColor b, int tolerance)
{
    return qAbs(qRed(a) - b.red()) <= tolerance && qAbs(qGreen(a) - b.green()) <= tolerance
        && qAbs(qBlue(a) - b.blue()) <= tolerance;
}

bool waitFor(const std::function<bool()>& done, int timeoutMs = 60000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QTest::qWait(20);
    }
    return true;
}

void compareWithGolden(const QImage& shot, const QString& name)
{
    const QString path = QStringLiteral(LUMVANE_BROWSERS_TEST_DATA "/") + name;
    if (qEnvironmentVariableIsSet("LUMVANE_SHOTS"))
        shot.save(QString::fromLocal8Bit(qgetenv("LUMVANE_SHOTS")) + QLatin1Char('/') + name);
    if (qEnvironmentVariableIsSet("LUMVANE_REGENERATE_GOLDEN")) {
        ASSERT_TRUE(shot.save(path));
        return;
    }
    const QImage golden = QImage(path).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(golden.isNull()) << path.toStdString();
    ASSERT_EQ(golden.size(), shot.size()) << name.toStdString();
    qint64 differing = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (!near(shot.pixel(x, y), QColor(golden.pixel(x, y)), kGoldenChannel))
                ++differing;
    EXPECT_LE(double(differing) / (shot.width() * shot.height()), kGoldenShare) << name.toStdString();
}

// Mean red over mean blue of a part of an image.
double redOverBlue(const QImage& image, const QRect& area)
{
    double red = 0, blue = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            red += qRed(image.pixel(x, y));
            blue += qBlue(image.pixel(x, y));
        }
    return red / std::max(blue, 1.0);
}

// Mean absolute difference of two equal-sized parts, over all channels.
double difference(const QImage& a, const QRect& ra, const QImage& b, const QRect& rb)
{
    double sum = 0;
    for (int y = 0; y < ra.height(); ++y)
        for (int x = 0; x < ra.width(); ++x) {
            const QRgb p = a.pixel(ra.left() + x, ra.top() + y), q = b.pixel(rb.left() + x, rb.top() + y);
            sum += qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * ra.width() * ra.height());
}

} // namespace

TEST(LooksPanelWindow, TilesOfThePhotographSelectionAndStarInBothBuilds)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    std::string why;
    const std::string folder = vxmtest::testPhotoFolder(&why);
    VXM_NEED_TEST_PHOTOS(folder, why);
    const QString photo = QString::fromStdString(folder) + QStringLiteral("/astronaut.png");
    ASSERT_TRUE(QFile::exists(photo)) << photo.toStdString();

    QTemporaryDir work;
    PresetTest::useTestSettings();
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    Environment::setBinDirectory(QStringLiteral(LUMVANE_BIN_DIR));
    Environment::setWorkDirectory(work.path());

    // The uncorrected source at the processor's preview size.
    QImage source;
    {
        QVXMPlatform bridge;
        QSharedPointer<ThumbnailProcessor> plain = ThumbnailProcessor::makeThumbnailProcessor(&bridge);
        QObject::connect(plain.data(), &ThumbnailProcessor::imageLoaded, [] { return QList<ThumbnailInfo>(); });
        plain->start(photo);
        ASSERT_TRUE(waitFor([&] { return !plain->originalThumbnail().isNull(); })) << "source loaded";
        source = plain->originalThumbnail();
        plain->stop(true);
    }

    const struct {
        const char* product;
        const char* golden;
        bool outlined;
    } builds[] = {
        { PresetTest::kProductBuild, "looks-panel-product.png", true },
        { PresetTest::kEngineBrand, "looks-panel-engine.png", false },
    };
    for (const auto& build : builds) {
        SCOPED_TRACE(build.product);
        PresetTest::useProduct(build.product);
        QSettings().clear();
        QSettings().setValue("LooksPanelView", 0);

        // Our built-in tables as user output looks, identified as the
        // engine host's catalogue identifies them.
        const QString output = Environment::looksLocation() + QStringLiteral("/Output/Basics");
        ASSERT_TRUE(QDir().mkpath(output));
        const struct {
            const char *name, *file;
        } tables[] = { { "Warmer", "temperature_plus.cube" }, { "Cooler", "temperature_minus.cube" },
            { "Vivid", "saturation_plus.cube" } };
        LookGroup basics(QStringLiteral("Basics"), nullptr);
        for (const auto& table : tables) {
            QFile::remove(output + "/" + table.file);
            ASSERT_TRUE(QFile::copy(QStringLiteral(LUMVANE_BIN_DIR "/lut/finishing/") + table.file,
                output + "/" + table.file));
            auto* look = new Look;
            look->setNames({ { "user", QString::fromLatin1(table.name) } });
            look->setGuid(LookDirectoryLoader::calculateGuid(QStringLiteral("Output/Basics/") + table.file));
            look->setFileName(QString::fromLatin1(table.file));
            basics.appendLook(look);
        }
        Look* warm = basics.looks().at(0);
        Look* cool = basics.looks().at(1);
        Look* vivid = basics.looks().at(2);

        QVXMPlatform bridge;
        auto panel = std::make_unique<LooksViewWidget>();
        panel->setOutputLooks({ &basics });
        panel->resize(305, 560);
        panel->move(0, 0);
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        panel->startThumbnailsProcessing(photo, &bridge);
        ASSERT_TRUE(waitFor([&] {
            for (const Look* look : basics.looks())
                if (look->loadingIndicator() || look->thumbnail().isNull())
                    return false;
            return true;
        })) << "thumbnails rendered";

        auto* grid = panel->findChild<LooksThumbnailCategoryView*>("thumbnailCategoryView");
        auto tile = [&](Look* look) { return grid->thumbnailWidget(panel->model()->indexForLook(look)); };
        QTest::mouseClick(tile(warm), Qt::LeftButton);
        tile(cool)->findChild<QPushButton*>("starButton")->click();
        // The favourites group is now the first row; the tiles of Basics
        // are the same widgets.
        ASSERT_TRUE(tile(cool)->isStarred());
        const QImage shot = screenshot(panel.get());

        // The photograph's part of each tile: a band inside the thumbnail.
        auto picture = [&](Look* look) {
            ThumbnailWidget* w = tile(look);
            const QRect r(w->mapTo(panel.get(), QPoint(0, 0)), w->size());
            return QRect(r.left() + 10, r.top() + 10, 112, 60);
        };
        const QImage scaled = source.scaledToWidth(132, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
        const QRect sourcePart(10, 10, 112, 60);
        const double sourceRatio = redOverBlue(scaled, sourcePart);
        EXPECT_GT(redOverBlue(shot, picture(warm)), sourceRatio + 0.02);
        EXPECT_LT(redOverBlue(shot, picture(cool)), sourceRatio - 0.02);
        for (Look* look : { warm, cool, vivid })
            EXPECT_GT(difference(shot, picture(look), scaled, sourcePart), 2.0) << look->name(QString()).toStdString();
        EXPECT_GT(difference(shot, picture(warm), shot, picture(cool)), 2.0);
        EXPECT_GT(difference(shot, picture(vivid), shot, picture(warm)), 2.0);

        // The clicked tile is selected and, in the product build, outlined
        // in #e6932e; the others are neither.
        const QRect w(tile(warm)->mapTo(panel.get(), QPoint(0, 0)), tile(warm)->size());
        const QRect c(tile(cool)->mapTo(panel.get(), QPoint(0, 0)), tile(cool)->size());
        EXPECT_TRUE(tile(warm)->property("itemSelected").toBool());
        EXPECT_FALSE(tile(cool)->property("itemSelected").toBool());
        EXPECT_EQ(near(shot.pixel(w.left() + 1, w.top() + 40), QColor("#e6932e"), 12), build.outlined);
        EXPECT_FALSE(near(shot.pixel(c.left() + 1, c.top() + 40), QColor("#e6932e"), 12));
        EXPECT_TRUE(tile(cool)->isStarred());
        EXPECT_FALSE(tile(warm)->isStarred());
        compareWithGolden(shot, QString::fromLatin1(build.golden));

        panel.reset();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
