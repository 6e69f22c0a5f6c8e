// The bridge over the real engine host with the outside libraries of
// build/bin: one engine host object loads, classifies, corrects and hands
// out the images of a file the test writes.
#include "QVXMPlatform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include <dlfcn.h>

#include <QImage>
#include <QTemporaryDir>

#include "Environment.h"
#include "FakeAIEngine.h"
#include "QVXMParams.h"
#include "TestPhotos.h"

namespace {

// An odd width: rows of three-byte pixels would not end on a four-byte step.
const int kWidth = 101;
const int kHeight = 67;

// A different gradient in each channel, so swapped channels or shifted rows show up. No value
// wraps: red ends at 40 + 100 * 2 = 240, green at 30 + 66 * 3 = 228, and x + y reaches 166, below
// 200.
QImage testPicture()
{
    QImage image(kWidth, kHeight, QImage::Format_RGB888);
    for (int y = 0; y < kHeight; ++y) {
        // The row address is fetched anew because QImage aligns rows to four bytes: 303 bytes of
        // pixels take up 304.
        uchar* row = image.scanLine(y);
        for (int x = 0; x < kWidth; ++x) {
            row[3 * x] = uchar(40 + x * 2);
            row[3 * x + 1] = uchar(30 + y * 3);
            row[3 * x + 2] = uchar((x + y) % 200);
        }
    }
    return image;
}

// Largest difference of a red, green or blue sample.
int largestDifference(const QImage& a, const QImage& b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            // pixel() converts from the image's own format, so an RGB888 image can be compared
            // with an RGBA8888 one. Alpha is ignored, and b must be at least as large as a.
            const QRgb pa = a.pixel(x, y);
            const QRgb pb = b.pixel(x, y);
            worst = std::max({ worst, std::abs(qRed(pa) - qRed(pb)), std::abs(qGreen(pa) - qGreen(pb)),
                std::abs(qBlue(pa) - qBlue(pb)) });
        }
    return worst;
}

// GoogleTest builds a new fixture object for each test, so each gets its own temporary directory,
// which serves as the work directory and is deleted with its files.
class BridgeOverEngineHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        Environment::setProductId("Lumvane Photo");
        Environment::setBinDirectory(QStringLiteral(LUMVANE_BIN_DIR));
        Environment::setWorkDirectory(m_dir.path());
    }
    void TearDown() override
    {
        Environment::setAiEngine(nullptr);
        Environment::setNeedSkintoneDetection(true);
    }

    QString writePicture(const char* name, const char* format)
    {
        const QString path = m_dir.filePath(QString::fromUtf8(name));
        // Not an ASSERT, since those cannot be used in a function that returns a value; a failed
        // save shows up again when the file is loaded.
        EXPECT_TRUE(testPicture().save(path, format, 100));
        return path;
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(BridgeOverEngineHost, WithoutAnImageTheBridgeAnswersMinusThree)
{
    QVXMPlatform bridge;
    VXM_HISTOGRAM histogram;
    VXM_FACE* faces = nullptr;
    int count = 0;
    EXPECT_FALSE(bridge.hasImage());
    EXPECT_EQ(bridge.getHistogram(&histogram, nullptr, true), -3);
    EXPECT_EQ(bridge.getFaceList(&faces, &count), -3);
    QImage image;
    EXPECT_EQ(bridge.getImage(image, true, false), -3);
    // An explicit zero size, which differs from a default QSize(), whose sides are -1.
    EXPECT_EQ(bridge.fullResImageSize(), QSize(0, 0));
}

TEST_F(BridgeOverEngineHost, LoadsClassifiesCorrectsAndFetchesThroughOneObject)
{
    const QString path = writePicture("picture.png", "PNG");
    QVXMPlatform bridge;
    float scale = 0;
    ASSERT_EQ(bridge.loadImageFromFile(path, nullptr, 2400, &scale), 0);
    EXPECT_TRUE(bridge.hasImage());
    EXPECT_EQ(bridge.fullResImageSize(), QSize(kWidth, kHeight));
    // The picture is well below 2400 on both sides, so the preview keeps the full size.
    EXPECT_EQ(bridge.lowResImageSize(), QSize(kWidth, kHeight));

    int width = 0, height = 0, stride = 0, bgr = 0, alpha = 0;
    ASSERT_NE(bridge.getOriginalFullBuffer8(&width, &height, &stride, &bgr, &alpha), nullptr);
    // Only a lower bound, because rows may be padded or have four samples per pixel; alpha tells
    // which, and the format and stride checks below use it.
    EXPECT_GE(stride, 3 * kWidth);

    QImage original;
    ASSERT_EQ(bridge.getImage(original, true, true), 0);
    EXPECT_EQ(original.size(), QSize(kWidth, kHeight));
    EXPECT_EQ(original.format(), alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    // The tag tells an image from getImage(), marked platform, from a thumbnail, marked app.
    EXPECT_EQ(original.text(QStringLiteral("owned")), QStringLiteral("platform"));
    // PNG loses nothing, so the loaded original may differ from the source by one level at most.
    EXPECT_LE(largestDifference(original, testPicture()), 1);

    FakeAIEngine scene(4);
    scene.info.needsResize = 1;
    scene.info.squareInput = 1;
    scene.info.inputSize = 32;
    // Class 7 with dark skin; as skin-tone detection is switched off below, the bridge reports 7 +
    // 1000 = 1007.
    scene.result = VXMAIDetection { 7, 0, 2, 0, 1, 1 };
    Environment::setAiEngine(&scene);
    Environment::setNeedSkintoneDetection(false);
    const VXMAIDetection found = bridge.detectClass();
    EXPECT_EQ(found.sceneClass, 1007);
    ASSERT_EQ(scene.calls.size(), 1u);
    EXPECT_EQ(scene.calls[0].width, 32);
    EXPECT_EQ(scene.calls[0].height, 32);
    EXPECT_EQ(scene.calls[0].stride, 32 * (alpha ? 4 : 3));

    QVXMParams stack(4);
    // The caller owns the detector, so it is held in a unique_ptr until both corrections are done.
    std::unique_ptr<VXMDetector> detector(QVXMPlatform::defaultDetector());
    QVXMAIDetection detection;
    detection.sceneClass = found.sceneClass;
    detection.skinValue = found.skinValue;
    detection.doneFlag = found.done;
    // Run with both values of the last argument before the loop below fetches the preview and the
    // full-size result.
    EXPECT_EQ(bridge.applyCorrection(&stack, detector.get(), detection, false), 0);
    EXPECT_EQ(bridge.applyCorrection(&stack, detector.get(), detection, true), 0);

    for (const bool full : { false, true }) {
        SCOPED_TRACE(full ? "full size" : "preview");
        QImage corrected;
        ASSERT_EQ(bridge.getImage(corrected, false, full), 0);
        EXPECT_EQ(corrected.size(), QSize(kWidth, kHeight));
        EXPECT_EQ(corrected.format(), original.format());
        // At least 303 bytes for three samples per pixel or 404 for four; padding may add to that.
        EXPECT_GE(corrected.bytesPerLine(), corrected.depth() / 8 * kWidth);
        EXPECT_EQ(corrected.text(QStringLiteral("owned")), QStringLiteral("platform"));
    }

    QImage thumbnail;
    ASSERT_EQ(bridge.getThumbnail(thumbnail, path, QSize(50, 50)), 0);
    EXPECT_EQ(thumbnail.size(), QSize(50, 50)); // filled and cropped in the product build
    EXPECT_EQ(thumbnail.text(QStringLiteral("owned")), QStringLiteral("app"));
}

TEST_F(BridgeOverEngineHost, JpegFilesLoadWithTheirSize)
{
    const QString path = writePicture("picture.jpg", "JPEG");
    QVXMPlatform bridge(QVXMPlatform::LOWRES_ONLY);
    ASSERT_EQ(bridge.loadImageFromFile(path, nullptr, 2400), 0);
    EXPECT_EQ(bridge.lowResImageSize(), QSize(kWidth, kHeight));
    QImage preview;
    ASSERT_EQ(bridge.getImage(preview, true, false), 0);
    EXPECT_EQ(preview.size(), QSize(kWidth, kHeight));
    EXPECT_LE(largestDifference(preview, testPicture()), 12); // JPEG at quality 100

    // The copy is given no file of its own, so the size it reports must come from the bridge it
    // was made from. The caller deletes it.
    std::unique_ptr<QVXMPlatform> copy(bridge.createCopy(QVXMPlatform::LOWRES_ONLY | QVXMPlatform::LOWRES_PRECALC));
    EXPECT_EQ(copy->lowResImageSize(), QSize(kWidth, kHeight));
}

namespace {

// Engines are made inside the loaded library and handed back through release() instead of being
// deleted here.
struct ReleaseEngine {
    void operator()(IVXMAIEngine* e) const
    {
        if (e)
            e->release();
    }
};
using EnginePtr = std::unique_ptr<IVXMAIEngine, ReleaseEngine>;

// The astronaut's photograph, its face darkened and yellowed by `step`.
QImage astronaut(int step)
{
    QImage image(QString::fromStdString(vxmtest::testPhotoFolder(nullptr) + "/astronaut.png"));
    image = image.convertToFormat(QImage::Format_RGB888);
    // At step 0 all factors are 1 and the photograph is unchanged. At step 5 dark is 0.45, and
    // red, green and blue are multiplied by about 0.45, 0.38 and 0.27. The step must stay below
    // 10, where dark turns negative and no longer converts to uchar.
    const float dark = 1.f - 0.11f * step;
    // The limits from the image keep the loop inside a smaller picture, and it does nothing if the
    // file could not be read.
    for (int y = 50; y < 270 && y < image.height(); ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 150; x < 330 && x < image.width(); ++x) {
            row[3 * x] = uchar(row[3 * x] * dark);
            row[3 * x + 1] = uchar(row[3 * x + 1] * dark * (1.f - 0.03f * step));
            row[3 * x + 2] = uchar(row[3 * x + 2] * dark * (1.f - 0.08f * step));
        }
    }
    return image;
}

} // namespace

TEST_F(BridgeOverEngineHost, RealEnginesClassifyWithTheSkinTone)
{
    std::string why;
    const std::string folder = vxmtest::testPhotoFolder(&why);
    VXM_NEED_TEST_PHOTOS(folder, why);
    void* library = dlopen(LUMVANE_BIN_DIR "/libVXMAIEngine.so", RTLD_LAZY | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto create = reinterpret_cast<PFN_createVXMAIEngine>(dlsym(library, "createVXMAIEngine"));
    ASSERT_NE(create, nullptr);
    EnginePtr scene(create(LUMVANE_RESOURCES_DIR "/pro_and_universal_20211221.pnn"));
    EnginePtr skin(create(LUMVANE_RESOURCES_DIR "/skintone_20211221.pnn"));
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(skin, nullptr);
    // Environment gets plain pointers; scene and skin keep the ownership and must outlive their
    // use there.
    Environment::setAiEngine(scene.get());
    Environment::setAiEngineSkintone(skin.get());

    struct Case {
        int step; // of darkening
        bool skintoneDetection;
        int sceneClass;
        bool darkSkin;
    };
    // The darkened face is reported as dark skin in both of its rows, but the class rises from 1
    // to 1001 only without skin-tone detection.
    const Case cases[] = {
        { 0, true, 1, false },
        { 0, false, 1, false },
        { 5, true, 1, true },
        { 5, false, 1001, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.step) + (c.skintoneDetection ? " with" : " without") + " skin-tone detection");
        const QString path = m_dir.filePath(QStringLiteral("astronaut%1.png").arg(c.step));
        ASSERT_TRUE(astronaut(c.step).save(path, "PNG"));
        QVXMPlatform bridge;
        ASSERT_EQ(bridge.loadImageFromFile(path, nullptr, 2400), 0);
        Environment::setNeedSkintoneDetection(c.skintoneDetection);
        const VXMAIDetection d = bridge.detectClass();
        ASSERT_NE(d.done, 0);
        EXPECT_EQ(d.sceneClass, c.sceneClass);
        EXPECT_EQ(d.darkSkin != 0, c.darkSkin);
        EXPECT_GE(d.skinValue, 0);
        // Ties the two answers together: a skin value of 8 or more goes with dark skin, a lower
        // one does not.
        EXPECT_EQ(d.skinValue >= 8, c.darkSkin) << d.skinValue;
        if (c.skintoneDetection) {
            // The companion's answer replaces the scene model's skin value:
            // one that puts every face in the darkest type.
            EnginePtr darkest(create(LUMVANE_AI_TEST_MODEL_DIR "/skintone_darkest.pnn"));
            ASSERT_NE(darkest, nullptr);
            Environment::setAiEngineSkintone(darkest.get());
            const VXMAIDetection replaced = bridge.detectClass();
            // Put back at once, because darkest is released at the end of this block and
            // Environment would keep pointing at it.
            Environment::setAiEngineSkintone(skin.get());
            EXPECT_EQ(replaced.skinValue, 11);
            // Only the skin value is replaced. At step 0 it becomes 11 while darkSkin stays 0,
            // since that comes from the scene model.
            EXPECT_EQ(replaced.sceneClass, d.sceneClass);
            EXPECT_EQ(replaced.darkSkin, d.darkSkin);
        }
    }
    // The order matters: first the pointers are cleared, then the engines released, then the
    // library closed. release() is code inside the library, so an engine still held after
    // dlclose() would call into unloaded memory.
    Environment::setAiEngineSkintone(nullptr);
    Environment::setAiEngine(nullptr);
    scene.reset();
    skin.reset();
    dlclose(library);
}
