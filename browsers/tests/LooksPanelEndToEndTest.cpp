// The looks panel over built-in looks with thumbnails of a photograph
// rendered by the thumbnail processor on the real engine host and our
// correction core: a warm and a cool look each change the photograph their
// own way, every tile is the engine host's own correction of the photograph
// with that look alone, and a click on a look's tile puts its GUID into a
// stack that changes the photograph the way the tile shows.
#include "LooksViewWidget.h"

#include "Environment.h"
#include "Look.h"
#include "LookDirectoryLoader.h"
#include "LookFile.h"
#include "LookGroup.h"
#include "LooksModel.h"
#include "LooksThumbnailCategoryView.h"
#include "ParamHelpers.h"
#include "PresetTestSupport.h"
#include "QVXMAIDetection.h"
#include "QVXMParams.h"
#include "QVXMPlatform.h"
#include "ShippedLooks.h"
#include "TestPhotos.h"
#include "ThumbnailProcessor.h"
#include "ThumbnailWidget.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <functional>

#include <memory>

namespace {

bool waitFor(const std::function<bool()>& done, int timeoutMs = 60000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

// Mean red over mean blue.
double redOverBlue(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    double red = 0, blue = 0;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb p = rgb.pixel(x, y);
            red += qRed(p);
            blue += qBlue(p);
        }
    return red / std::max(blue, 1.0);
}

// The largest mean difference over the three channels, in levels.
double meanDifference(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    if (x.size() != y.size())
        return 255;
    double r = 0, g = 0, bl = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            r += std::abs(qRed(p) - qRed(q));
            g += std::abs(qGreen(p) - qGreen(q));
            bl += std::abs(qBlue(p) - qBlue(q));
        }
    return std::max({ r, g, bl }) / std::max(1, x.width() * x.height());
}

// The photograph's preview on the engine host corrected with the stack.
QImage engineCorrection(QVXMPlatform& preview, QVXMParams* stack)
{
    std::unique_ptr<VXMDetector> detector(QVXMPlatform::defaultDetector());
    preview.applyCorrection(stack, detector.get(), QVXMAIDetection(), false);
    QImage corrected;
    preview.getImage(corrected, false, false);
    return corrected;
}

// A stack holding only the look, as the model asks for a look's tile.
QImage engineLookCorrection(QVXMPlatform& preview, const QString& guid)
{
    VXMParams record;
    QVXMPlatform::initializeEmptyParams(&record);
    record.bGroupLooks = true;
    record.boutLUT = true;
    record.iOutLUTstrength = 100;
    record.outLUT = guidFromString(guid.toStdString());
    QVXMParams stack(&record);
    return engineCorrection(preview, &stack);
}

Look* builtinLook(const QString& name, const QString& guid, const QString& file)
{
    auto* look = new Look;
    look->setNames({ { "user", name } });
    look->setGuid(guid);
    look->setFileName(file);
    return look;
}

// A low-resolution copy of the bridge with the photograph loaded at 1200
// pixels, for the engine host's corrections.
std::unique_ptr<QVXMPlatform> photoPreview(QVXMPlatform& bridge, const QString& photo)
{
    std::unique_ptr<QVXMPlatform> preview(bridge.createCopy(QVXMPlatform::LOWRES_ONLY | QVXMPlatform::LOWRES_PRECALC));
    preview->loadImageFromFile(QDir::toNativeSeparators(photo), nullptr, 1200, nullptr, Environment::rawLibHandle(),
        nullptr, QList<VXM_FACE>());
    return preview;
}

// A test photograph, the test settings and a work folder of its own, with
// the panel in its thumbnail view.
class LooksPanelEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        const std::string folder = vxmtest::testPhotoFolder(&why);
        VXM_NEED_TEST_PHOTOS(folder, why);
        m_photo = QString::fromStdString(folder) + QStringLiteral("/astronaut.png");
        PresetTest::useTestSettings();
        Environment::setProductId("Lumvane Photo");
        Environment::setBinDirectory(QStringLiteral(LUMVANE_BIN_DIR));
        Environment::setWorkDirectory(m_work.path());
        QSettings().setValue("LooksPanelView", 0);
    }

    QTemporaryDir m_work;
    QString m_photo;
};

} // namespace

TEST_F(LooksPanelEndToEnd, TilesShowEachLookAndTheClickedLookIsFilled)
{
    const QString& photo = m_photo;
    ASSERT_TRUE(QFile::exists(photo)) << photo.toStdString();

    // Two of our built-in tables as user output looks, identified as the
    // engine host's catalogue identifies them.
    const QString output = Environment::looksLocation() + QStringLiteral("/Output/Temperature");
    ASSERT_TRUE(QDir().mkpath(output));
    const QString lut = QStringLiteral(LUMVANE_BIN_DIR "/lut/finishing/");
    for (const char* file : { "temperature_plus.cube", "temperature_minus.cube" }) {
        QFile::remove(output + "/" + file);
        ASSERT_TRUE(QFile::copy(lut + file, output + "/" + file)) << file;
    }
    const QString warmGuid = LookDirectoryLoader::calculateGuid("Output/Temperature/temperature_plus.cube");
    const QString coolGuid = LookDirectoryLoader::calculateGuid("Output/Temperature/temperature_minus.cube");
    LookGroup temperature(QStringLiteral("Temperature"), nullptr);
    Look* warm = builtinLook("Warmer", warmGuid, "temperature_plus.cube");
    Look* cool = builtinLook("Cooler", coolGuid, "temperature_minus.cube");
    temperature.appendLook(warm);
    temperature.appendLook(cool);

    // The uncorrected source at the processor's preview size.
    QVXMPlatform bridge;
    QImage source;
    {
        QSharedPointer<ThumbnailProcessor> plain = ThumbnailProcessor::makeThumbnailProcessor(&bridge);
        QObject::connect(plain.data(), &ThumbnailProcessor::imageLoaded, [] { return QList<ThumbnailInfo>(); });
        plain->start(photo);
        ASSERT_TRUE(waitFor([&] { return !plain->originalThumbnail().isNull(); })) << "source loaded";
        source = plain->originalThumbnail();
        plain->stop(true);
    }

    auto panel = std::make_unique<LooksViewWidget>();
    panel->setOutputLooks({ &temperature });
    panel->resize(305, 700);
    panel->show();
    panel->startThumbnailsProcessing(photo, &bridge);
    ASSERT_TRUE(temperature.isExpanded());
    ASSERT_TRUE(waitFor([&] {
        for (const Look* look : { warm, cool })
            if (look->loadingIndicator() || look->thumbnail().isNull())
                return false;
        return true;
    })) << "thumbnails rendered";

    const QImage scaledSource = source.scaledToWidth(warm->thumbnail().width(), Qt::SmoothTransformation);
    EXPECT_NE(warm->thumbnail(), cool->thumbnail());
    EXPECT_NE(warm->thumbnail().convertToFormat(QImage::Format_RGB32), scaledSource.convertToFormat(QImage::Format_RGB32));
    const double sourceRatio = redOverBlue(scaledSource);
    EXPECT_GT(redOverBlue(warm->thumbnail()), sourceRatio);
    EXPECT_LT(redOverBlue(cool->thumbnail()), sourceRatio);

    // Each tile is the engine host's correction of the photograph with that
    // look alone, at the tile's size. The tolerance covers the scaling.
    std::unique_ptr<QVXMPlatform> preview = photoPreview(bridge, photo);
    for (const Look* look : { warm, cool }) {
        SCOPED_TRACE(look->guid().toStdString());
        const QImage expected = engineLookCorrection(*preview, look->guid())
                                    .scaledToWidth(look->thumbnail().width(), Qt::SmoothTransformation);
        EXPECT_LT(meanDifference(look->thumbnail(), expected), 2.0);
    }

    // A click on the warm tile: its GUID goes into the stack.
    auto* grid = panel->findChild<LooksThumbnailCategoryView*>("thumbnailCategoryView");
    ThumbnailWidget* tile = grid->thumbnailWidget(panel->model()->indexForLook(warm));
    ASSERT_NE(tile, nullptr);
    QTest::mouseClick(tile, Qt::LeftButton);
    QVXMParams stack(4);
    panel->fillParams(&stack);
    EXPECT_TRUE(stack.params[0].bGroupLooks);
    EXPECT_TRUE(stack.params[0].boutLUT);
    EXPECT_EQ(stringFromGuid(stack.params[0].outLUT), warmGuid.toStdString());

    // The filled stack warms the photograph as the tile warms the source.
    QVXMParams without(4);
    const double plainRatio = redOverBlue(engineCorrection(*preview, &without));
    EXPECT_GT(redOverBlue(engineCorrection(*preview, &stack)), plainRatio + 0.02);
    preview.reset();

    panel.reset();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The output looks the build ships, installed into the looks folder as the
// main window does and read by the looks loader: the panel lists every
// group with its names in the program's languages, each tile renders, and
// a clicked look changes the photograph.
TEST_F(LooksPanelEndToEnd, ShippedOutputLooksListRenderAndChangeThePicture)
{
    const QString& photo = m_photo;

    const QString output = Environment::looksLocation() + QStringLiteral("/Output");
    for (const char* group : { "Film", "BlackAndWhite", "WarmAndCool", "Cinematic" })
        QDir(output + QLatin1Char('/') + QLatin1String(group)).removeRecursively();
    ASSERT_GE(installShippedLooks(QStringLiteral(LUMVANE_BUILD_RESOURCES_DIR "/Looks/Output"), output), 4);
    // A second start copies nothing and keeps what is there.
    EXPECT_EQ(installShippedLooks(QStringLiteral(LUMVANE_BUILD_RESOURCES_DIR "/Looks/Output"), output), 0);

    LookDirectoryLoader loader(output);
    loader.load(QString());
    QList<LookGroup*> groups;
    for (LookGroup* group : loader.groups())
        if (QStringList { "Film", "Black and White", "Warm and Cool", "Cinematic" }.contains(group->name("en")))
            groups << group;
    ASSERT_EQ(groups.size(), 4);
    const QStringList languages { "en", "de", "fr", "es", "zh", "ru", "ko", "ja", "nl", "pt" };
    for (LookGroup* group : groups) {
        SCOPED_TRACE(group->name("en").toStdString());
        EXPECT_GE(group->looks().size(), 6);
        EXPECT_LE(group->looks().size(), 10);
        for (const QString& language : languages)
            EXPECT_TRUE(group->names().contains(language)) << language.toStdString();
        for (const Look* look : group->looks()) {
            EXPECT_EQ(look->guid().size(), 32) << look->fileName().toStdString();
            for (const QString& language : languages)
                EXPECT_FALSE(look->names().value(language).isEmpty())
                    << look->fileName().toStdString() << " " << language.toStdString();
        }
    }

    QVXMPlatform bridge;
    auto panel = std::make_unique<LooksViewWidget>();
    panel->setOutputLooks(groups);
    EXPECT_EQ(panel->model()->groups().size(), 4);
    panel->resize(305, 900);
    panel->show();
    panel->startThumbnailsProcessing(photo, &bridge);
    // Each group's tiles once it is opened.
    for (LookGroup* group : groups) {
        SCOPED_TRACE(group->name("en").toStdString());
        group->expand();
        EXPECT_TRUE(waitFor([&] {
            for (const Look* look : group->looks())
                if (look->loadingIndicator() || look->thumbnail().isNull())
                    return false;
            return true;
        })) << "thumbnails rendered";
    }
    // Every look changes the photograph, each its own way.
    QList<QImage> tiles;
    for (const LookGroup* group : groups)
        for (const Look* look : group->looks()) {
            for (const QImage& other : tiles)
                EXPECT_GT(meanDifference(look->thumbnail(), other), 0.5) << look->fileName().toStdString();
            tiles << look->thumbnail();
        }

    // A click on a tile fills its look; the engine host changes the picture.
    std::unique_ptr<QVXMPlatform> preview = photoPreview(bridge, photo);
    QVXMParams without(4);
    const QImage plain = engineCorrection(*preview, &without);
    auto* grid = panel->findChild<LooksThumbnailCategoryView*>("thumbnailCategoryView");
    for (LookGroup* group : groups) {
        Look* look = group->looks().first();
        SCOPED_TRACE(look->fileName().toStdString());
        group->expand();
        waitFor([] { return false; }, 300);
        ThumbnailWidget* tile = grid->thumbnailWidget(panel->model()->indexForLook(look));
        ASSERT_NE(tile, nullptr);
        QTest::mouseClick(tile, Qt::LeftButton);
        QVXMParams stack(4);
        panel->fillParams(&stack);
        EXPECT_EQ(QString::fromStdString(stringFromGuid(stack.params[0].outLUT)), look->guid());
        EXPECT_GT(meanDifference(engineCorrection(*preview, &stack), plain), 2.0);
    }
    preview.reset();
    panel.reset();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    qDeleteAll(loader.groups());
    qDeleteAll(loader.files());
}
