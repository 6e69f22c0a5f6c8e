// The image document apart from its undoable state: images taken from the
// platform and their cached copies, the film-strip thumbnail, detection,
// the strength shown and the head crop.
#include "VxmImage.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QPixmapCache>
#include <QSignalSpy>
#include <QUndoStack>

#include <memory>

#include "Environment.h"
#include "FakeEngineHost.h"
#include "ImageModel.h"
#include "Preset.h"
#include "QVXMPlatform.h"

namespace {

// Previews are 40 x 30 and full-resolution pictures 80 x 60, so a size tells which one came back.
// Tests about engine pixels use loadedImage(); the others build a bare VxmImage without a
// platform.
class ImageDocument : public ::testing::Test {
protected:
    void SetUp() override
    {
        Environment::setProductId("Lumvane Photo");
        m_host.original = FakeEngineHost::Picture::pattern(40, 30, 3);
        m_host.originalFull = FakeEngineHost::Picture::pattern(80, 60, 3);
        m_host.corrected = FakeEngineHost::Picture::pattern(40, 30, 3);
        m_host.correctedFull = FakeEngineHost::Picture::pattern(80, 60, 3);
    }
    void TearDown() override
    {
        // The pixmap cache, the aspects and the application name are shared by the whole process,
        // and most tests use the same path, so leftovers would reach the next test.
        QPixmapCache::clear();
        Environment::aspectsCache = m_aspects;
        QCoreApplication::setApplicationName(QString());
    }

    // A document whose platform wraps the fake engine host.
    std::unique_ptr<VxmImage> loadedImage(const QString& path = QStringLiteral("/photos/a.jpg"))
    {
        auto image = std::make_unique<VxmImage>(path);
        image->setPlatform(new QVXMPlatform(&m_host, true, image.get()));
        // Full resolution comes first and the preview second, matching the pictures of the fake
        // host.
        image->setImageSizes(QSize(80, 60), QSize(40, 30));
        return image;
    }

    // The images are locals of the test bodies, so they are gone before this host, whose pixels
    // they may still refer to.
    FakeEngineHost m_host;
    // Copied when the fixture is constructed, before a test can add entries. Implicit sharing
    // keeps this copy unchanged when the cache is edited later.
    const QHash<QString, double> m_aspects = Environment::aspectsCache;
};

} // namespace

TEST_F(ImageDocument, OnlySingleKindsNameAnImage)
{
    auto image = loadedImage();
    // 15 sets the four lowest bits and so asks for several kinds at once; ORIGINAL_LOWRES is 1 and
    // ORIGINAL_FULLRES is 2.
    image->setImages(VxmImage::ImageTypes(15));
    EXPECT_FALSE(image->image(VxmImage::ORIGINAL_LOWRES).isNull());
    EXPECT_EQ(image->image(VxmImage::ORIGINAL_FULLRES).size(), QSize(80, 60));
    // 3 combines both originals and 0 names nothing, so neither selects a single image and the
    // result is null.
    EXPECT_TRUE(image->image(VxmImage::ImageType(3)).isNull());
    EXPECT_TRUE(image->image(VxmImage::ImageType(0)).isNull());
}

TEST_F(ImageDocument, FullResolutionOriginalsAreAnnouncedAsReadyForPrint)
{
    auto image = loadedImage();
    // Both signals write to one list, which makes their relative order checkable.
    QList<QString> order;
    QObject::connect(image.get(), &VxmImage::requestImageChange,
        [&](VxmImage::ImageTypes kinds) { order << QStringLiteral("change %1").arg(int(kinds)); });
    QObject::connect(image.get(), &VxmImage::requestImageReadyForPrint, [&] { order << QStringLiteral("print"); });
    image->setImages(VxmImage::ORIGINAL_FULLRES);
    image->setImages(VxmImage::ORIGINAL_LOWRES);
    // The print signal directly follows the change signal of the full-resolution original, and the
    // preview original triggers none.
    EXPECT_EQ(order, (QList<QString> { QStringLiteral("change 2"), QStringLiteral("print"), QStringLiteral("change 1") }));

    // Without a platform the images are cleared and still announced.
    image->setPlatform(nullptr);
    image->setImages(VxmImage::ORIGINAL_FULLRES);
    EXPECT_TRUE(image->image(VxmImage::ORIGINAL_FULLRES).isNull());
    // Three entries from before, plus one change and one print for the cleared image.
    EXPECT_EQ(order.size(), 5);
}

TEST_F(ImageDocument, CachedCopiesOutliveTheEnginesPixels)
{
    auto image = loadedImage();
    QSignalSpy changes(image.get(), &VxmImage::requestImageChange);
    image->cacheImages();
    EXPECT_EQ(changes.count(), 0); // nothing taken from the platform yet

    image->setImages(VxmImage::ImageTypes(VxmImage::ORIGINAL_LOWRES | VxmImage::ORIGINAL_FULLRES));
    // Until cacheImages() runs, the image still refers to the engine's pixels.
    ASSERT_TRUE(VxmImage::isPlatformOwned(image->image(VxmImage::ORIGINAL_LOWRES)));
    const QRgb before = image->image(VxmImage::ORIGINAL_LOWRES).pixel(3, 4);
    // Drops what setImages() announced, so that the count below belongs to cacheImages() alone.
    changes.clear();
    image->cacheImages();
    ASSERT_EQ(changes.count(), 1);
    // One signal covers all four bits, although just the two originals were taken.
    EXPECT_EQ(changes.at(0).at(0).value<VxmImage::ImageTypes>(), VxmImage::ImageTypes(15));

    // The engine reuses its memory; the views keep valid pixels.
    std::fill(m_host.original.pixels.begin(), m_host.original.pixels.end(), uint8_t(0));
    EXPECT_EQ(image->image(VxmImage::ORIGINAL_LOWRES).pixel(3, 4), before);
    EXPECT_FALSE(VxmImage::isPlatformOwned(image->image(VxmImage::ORIGINAL_LOWRES)));

    // Dropping the cached copy makes image() return the platform's image again.
    image->deleteCachedImages(VxmImage::ORIGINAL_LOWRES);
    EXPECT_TRUE(VxmImage::isPlatformOwned(image->image(VxmImage::ORIGINAL_LOWRES)));
}

TEST_F(ImageDocument, TheThumbnailIsRenderedBeforeThePreviewIsAnnounced)
{
    auto image = loadedImage();
    // The pixmap cache and the aspect table share this key, the path with native separators: on
    // Windows "/photos/a.jpg" becomes "\photos\a.jpg".
    const QString key = QDir::toNativeSeparators(image->filePath());
    ImageModel model;
    // The model takes the preview size first, the reverse of VxmImage::setImageSizes().
    model.setSize(QSize(40, 30), QSize(80, 60));
    image->setImageModel(&model);

    bool cachedWhenAnnounced = false;
    // The lookup happens inside the signal, so it succeeds only if the thumbnail was stored before
    // the announcement.
    QObject::connect(image.get(), &VxmImage::requestImageChange, [&] {
        QPixmap pixmap;
        cachedWhenAnnounced = QPixmapCache::find(key, &pixmap);
    });
    QSignalSpy thumbs(image.get(), &VxmImage::requestThumbChanged);
    image->setImages(VxmImage::CORRECTED_LOWRES);
    EXPECT_TRUE(cachedWhenAnnounced);
    ASSERT_EQ(thumbs.count(), 1);
    EXPECT_EQ(thumbs.at(0).at(0).toString(), image->filePath());
    EXPECT_FALSE(thumbs.at(0).at(1).toBool()); // the first thumbnail of a path

    QPixmap pixmap;
    ASSERT_TRUE(QPixmapCache::find(key, &pixmap));
    // The pixmap counts device pixels: at a ratio of 2 it is twice the logical thumbnail size in
    // each direction.
    EXPECT_EQ(pixmap.size(), Environment::thumbnailSize() * pixmap.devicePixelRatio());
    // With this product the aspect stays 1.0 although the picture is 4:3.
    EXPECT_DOUBLE_EQ(Environment::aspectsCache.value(key), 1.0);

    // The same aspect again, then a crop that changes it in an edition
    // that fits the thumbnail to the crop.
    EXPECT_TRUE(image->createAndCacheThumbnail());
    EXPECT_FALSE(thumbs.last().at(1).toBool());
    // The aspect now moves from 1.0 to about 1.33, which turns the signal's second argument true.
    // SetUp puts the product back for the next test.
    Environment::setProductId("Vexmoor Deskline v3");
    EXPECT_TRUE(image->createAndCacheThumbnail());
    EXPECT_TRUE(thumbs.last().at(1).toBool());
    EXPECT_NEAR(Environment::aspectsCache.value(key), 40.0 / 30.0, 0.02);
}

TEST_F(ImageDocument, NoThumbnailWithoutPreviewModelOrPath)
{
    // Compared at the end to show that refused thumbnails leave no aspect entry behind.
    const QHash<QString, double> aspects = Environment::aspectsCache;
    auto image = loadedImage();
    EXPECT_FALSE(image->createAndCacheThumbnail()); // no corrected preview yet
    image->setImages(VxmImage::CORRECTED_LOWRES);
    EXPECT_FALSE(image->createAndCacheThumbnail()); // no image model
    auto unnamed = loadedImage(QString());
    ImageModel model;
    model.setSize(QSize(40, 30), QSize(80, 60));
    unnamed->setImageModel(&model);
    // Preview and model are both present here, so the missing path is the one reason left for the
    // refusal.
    unnamed->setImages(VxmImage::CORRECTED_LOWRES);
    EXPECT_FALSE(unnamed->createAndCacheThumbnail());
    EXPECT_EQ(Environment::aspectsCache, aspects);
}

TEST_F(ImageDocument, FullResolutionRequestsWaitWhileTheCropPanelEdits)
{
    VxmImage image(QStringLiteral("/photos/a.jpg"));
    QSignalSpy requests(&image, &VxmImage::requestShouldComputeFullResChange);
    image.setIsInCropWidget(true);
    // During crop editing the call neither changes the state nor emits the signal.
    image.setShouldComputeFullRes(true);
    EXPECT_FALSE(image.shouldComputeFullRes());
    EXPECT_EQ(requests.count(), 0);
    image.setIsInCropWidget(false);
    image.setShouldComputeFullRes(true);
    // Repeating the same value is silent, so two calls give one signal.
    image.setShouldComputeFullRes(true);
    EXPECT_TRUE(image.shouldComputeFullRes());
    EXPECT_EQ(requests.count(), 1);
}

TEST_F(ImageDocument, SceneDetectionFillsTheDetector)
{
    VxmImage image(QStringLiteral("/photos/a.jpg"));
    EXPECT_EQ(image.detector(), nullptr);
    // The values are positional: 12 lands in sceneClass and the third, 3, in skinValue, so
    // reordering the struct's fields would break this. Storing a detection also creates the
    // detector, which was null before.
    image.setDetectedClass(VXMAIDetection { 12, 0, 3, 0, 1, 1 });
    ASSERT_NE(image.detector(), nullptr);
    EXPECT_TRUE(image.detector()->isDarkSkin);
    EXPECT_EQ(image.detector()->sceneLabel, 12);
    const QVXMAIDetection stored = image.detectedClass();
    EXPECT_EQ(stored.sceneClass, 12);
    EXPECT_EQ(stored.skinValue, 3);
    EXPECT_EQ(stored.doneFlag, 1);
    EXPECT_EQ(stored.darkSkin, 1);
}

TEST_F(ImageDocument, AiColourFillsKeepTheFirstValues)
{
    VxmImage image(QStringLiteral("/photos/a.jpg"));
    VXMParams target {};
    // Nothing has been detected yet, so the fill reports false.
    EXPECT_FALSE(image.fillWithDetectedAicolorParams(&target));

    VXMParams detected {};
    detected.dp2_iDeltaR = 7;
    detected.dp2_iDeltaB = -4;
    image.setDetectedAicolorParams(detected);
    // Non-zero starting values make it visible that the first fill overwrites them.
    target.dp2_iSaturation = 33;
    target.dp2_iDensity = 9;
    ASSERT_TRUE(image.fillWithDetectedAicolorParams(&target));
    EXPECT_TRUE(target.dp2_bEnable);
    EXPECT_EQ(target.dp2_iDensity, 0);
    EXPECT_EQ(target.dp2_iDeltaR, 7);
    EXPECT_EQ(target.dp2_iDeltaG, 0);
    EXPECT_EQ(target.dp2_iDeltaB, -4);
    EXPECT_EQ(target.dp2_iSaturation, 0);
    // The detected gamma is 0, so this 1 is set by the fill and not copied from the detection.
    EXPECT_FLOAT_EQ(target.dp2_fGamma, 1.0f);

    detected.dp2_iDeltaR = 20;
    detected.dp2_iDeltaB = 20;
    // A second detection does not replace the first: the next fill still yields 7 and -4, not 20
    // and 20.
    image.setDetectedAicolorParams(detected);
    VXMParams later {};
    later.dp2_iSaturation = 33;
    ASSERT_TRUE(image.fillWithDetectedAicolorParams(&later));
    EXPECT_EQ(later.dp2_iDeltaR, 7);
    EXPECT_EQ(later.dp2_iDeltaB, -4);
    EXPECT_EQ(later.dp2_iSaturation, 33); // only the first fill clears it
}

TEST_F(ImageDocument, ClipartSampleHoldsVersionAndNinetyValues)
{
    VxmImage image(QStringLiteral("/photos/a.jpg"));
    EXPECT_TRUE(image.clipartDetectorSpecimen().isEmpty());
    // The pointer is kept because the test goes on changing the detector after handing it over,
    // and the image has to see those changes.
    VXMDetector* detector = QVXMPlatform::defaultDetector();
    detector->CartoonVersion = 3;
    detector->CartoonDetectors[0] = 0.5f;
    detector->CartoonDetectors[89] = 1234567.0f;
    image.setDetector(detector);
    const QStringList items = image.clipartDetectorSpecimen().split(QLatin1Char(','));
    // One version number plus ninety values, index 89 being the last.
    ASSERT_EQ(items.size(), 91);
    EXPECT_EQ(items.first(), QStringLiteral("3"));
    EXPECT_EQ(items.at(1), QStringLiteral("0.5"));
    // Values are written with six significant digits, so 1234567 is rounded and switches to
    // exponent form.
    EXPECT_EQ(items.last(), QStringLiteral("1.23457e+06"));

    // Before background detection is done the answer is false, and a null output pointer is
    // accepted.
    EXPECT_FALSE(image.getDetectorBG(nullptr));
    detector->bDoneBGDetection = true;
    detector->rgbBG = 0x102030;
    uint rgb = 0;
    EXPECT_TRUE(image.getDetectorBG(&rgb));
    EXPECT_EQ(rgb, 0x102030u);
}

TEST_F(ImageDocument, ShownStrengthFollowsTheDetectorAndTheDeskLineRule)
{
    VxmImage image(QStringLiteral("/photos/a.jpg"));
    VXMParams* layer = image.preset()->params(0);
    layer->ASSOn = true;
    layer->iStrength = 0;
    layer->bGroupFinishing = true;
    layer->bFinishExposure = true;
    layer->iFinishExposure = 25;
    EXPECT_EQ(image.exposureStrength(), 0);

    // The layer stays the same; the application name alone lets the finishing exposure of 25 show
    // instead of 0.
    QCoreApplication::setApplicationName(QStringLiteral("Vexmoor DeskLine"));
    EXPECT_EQ(image.exposureStrength(), 25);
    layer->bFinishExposure = false;
    EXPECT_EQ(image.exposureStrength(), 0);

    VXMDetector* detector = QVXMPlatform::defaultDetector();
    detector->bAutoExposureDone = true;
    detector->iAutoexposure = 61;
    image.setDetector(detector);
    // With ASSOn set and auto exposure done, the detector's 61 is shown instead of the layer's 0.
    // Once ASSOn is off, the layer's own strength counts.
    EXPECT_EQ(image.exposureStrength(), 61);
    layer->ASSOn = false;
    layer->iStrength = 44;
    EXPECT_EQ(image.exposureStrength(), 44);

    layer->ASSOn = true;
    image.updateParamsFromDetector();
    EXPECT_EQ(layer->iStrength, 61);
    EXPECT_EQ(image.uber()->params.iStrength, 61);
    detector->iAutoexposure = 70;
    image.updateParamsFromDetector();
    // The layer follows each update, while the uber parameters keep the 61 they got from the first
    // one.
    EXPECT_EQ(layer->iStrength, 70);
    EXPECT_EQ(image.uber()->params.iStrength, 61); // the base once per detector
}

TEST_F(ImageDocument, HeadCropsFallBackToTheCentredRegion)
{
    // Regions are fractions of the image. For 4000 x 3000 at 4:5 the full height allows a width of
    // 2400, or 0.6, leaving 0.2 on each side. For 3000 x 4000 at 16:9 the full width gives a
    // height of 1687.5, or 0.421875, and a top margin of 0.2890625.
    struct Case {
        QSize size;
        int ratioW, ratioH;
        QRectF expected;
    } const cases[] = {
        { QSize(4000, 3000), 4, 5, QRectF(0.2, 0, 0.6, 1) },
        { QSize(3000, 4000), 16, 9, QRectF(0, 0.2890625, 1, 0.421875) },
        { QSize(1000, 1000), 1, 1, QRectF(0, 0, 1, 1) },
    };
    for (const Case& c : cases) {
        VxmImage image(QStringLiteral("/photos/a.jpg"));
        image.setImageSizes(c.size, c.size / 10);
        HeadCropProperties p;
        p.ratioWidth = c.ratioW;
        p.ratioHeight = c.ratioH;
        const QRectF region = image.getDefaultRegion(p);
        EXPECT_NEAR(region.x(), c.expected.x(), 1e-12);
        EXPECT_NEAR(region.y(), c.expected.y(), 1e-12);
        EXPECT_NEAR(region.width(), c.expected.width(), 1e-12);
        EXPECT_NEAR(region.height(), c.expected.height(), 1e-12);
        // With no face to centre on, both values of the flag give the default region.
        EXPECT_EQ(image.getHeadCropRect(p, false), region);
        EXPECT_EQ(image.getHeadCropRect(p, true), region);
        EXPECT_TRUE(image.getPrimaryFaceRect().isEmpty());
    }
}

TEST_F(ImageDocument, HeadCropSettingsMarkTheWholeImage)
{
    VxmImage image(QStringLiteral("/photos/a.jpg"));
    image.setImageSizes(QSize(4000, 3000), QSize(400, 300));
    HeadCropProperties p;
    p.headSize = 2.5;
    image.setHeadCropSettings(p);
    const CropSettings crop = image.cropSettings();
    EXPECT_TRUE(crop.headCrop);
    // The crop rectangle covers the whole image; the requested framing is carried by
    // headCropProperties.
    EXPECT_EQ(crop.rect, QRectF(0, 0, 1, 1));
    EXPECT_DOUBLE_EQ(crop.headCropProperties.headSize, 2.5);
    EXPECT_EQ(image.undoStack()->count(), 1);
    image.setHeadCropSettings(p);
    // Setting equal properties again adds no undo step.
    EXPECT_EQ(image.undoStack()->count(), 1);

    HeadCropProperties unchanged = p;
    // Without a face neither call has anything to fit to, so the properties come back unchanged.
    image.fitHeadCropProperties(&unchanged);
    image.updateHeadCropPropertiesForCropRect(&unchanged, QRectF(0.1, 0.1, 0.5, 0.5));
    EXPECT_DOUBLE_EQ(unchanged.headSize, 2.5);
    EXPECT_DOUBLE_EQ(unchanged.horizontalOffset, 0);
}

TEST_F(ImageDocument, LargestDetectedFaceIsRefinedFromItsEyes)
{
    auto image = loadedImage();
    image->setImageSizes(QSize(1000, 800), QSize(100, 80));
    EXPECT_TRUE(image->getLargestFDFaceRect().isEmpty()); // no face detected

    // Two faces of equal width: the first wins. Its eyes sit in its upper
    // half, so the face becomes the square around them.
    VXM_FACE_FD first {};
    // The box comes first as x, y, width, height, then each eye in the same form. The eye centres
    // are (150, 150) and (250, 150): 100 apart, with their midpoint at (200, 150).
    const int32_t a[12] = { 100, 100, 200, 200, 140, 140, 20, 20, 240, 140, 20, 20 };
    std::copy(a, a + 12, first.coords);
    VXM_FACE_FD second {};
    const int32_t b[12] = { 600, 100, 200, 200, 0, 0, 0, 0, 0, 0, 0, 0 };
    std::copy(b, b + 12, second.coords);
    m_host.faceListFD = { first, second };
    // The square's side is 2.9456 times the eye distance, 294.56 here. Its centre lies 50 below
    // the eye line, at (200, 200), so both x and y start at 52.72.
    const double side = 2.9456 * 100;
    const QRectF face = image->getLargestFDFaceRect();
    EXPECT_NEAR(face.width(), side, 1e-9);
    EXPECT_NEAR(face.height(), side, 1e-9);
    EXPECT_NEAR(face.x(), 200 - side / 2, 1e-9);
    EXPECT_NEAR(face.y(), 150 + 50 - side / 2, 1e-9);

    // Eyes outside the box leave it as detected, clipped to the image.
    VXM_FACE_FD edge {};
    // The box reaches from x 900 to 1200 and from y -50 to 150. Clipping to 1000 x 800 leaves a
    // width of 100 and a height of 150.
    const int32_t c[12] = { 900, -50, 300, 200, 10, 10, 5, 5, 20, 10, 5, 5 };
    std::copy(c, c + 12, edge.coords);
    // The next call already reports the new face, so the list is read from the engine again and
    // not remembered by the document.
    m_host.faceListFD = { edge };
    EXPECT_EQ(image->getLargestFDFaceRect(), QRectF(900, 0, 100, 150));
}
