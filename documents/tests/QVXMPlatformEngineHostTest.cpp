// The bridge over the real engine host with the outside libraries of
// build/bin: one engine host object loads, classifies, corrects and hands
// out the images of a file the test writes.
#include "QVXMPlatform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include <QImage>
#include <QTemporaryDir>

#include "Environment.h"
#include "FakeAIEngine.h"
#include "QVXMParams.h"

namespace {

// An odd width: rows of three-byte pixels would not end on a four-byte step.
const int kWidth = 101;
const int kHeight = 67;

QImage testPicture()
{
    QImage image(kWidth, kHeight, QImage::Format_RGB888);
    for (int y = 0; y < kHeight; ++y) {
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
            const QRgb pa = a.pixel(x, y);
            const QRgb pb = b.pixel(x, y);
            worst = std::max({ worst, std::abs(qRed(pa) - qRed(pb)), std::abs(qGreen(pa) - qGreen(pb)),
                std::abs(qBlue(pa) - qBlue(pb)) });
        }
    return worst;
}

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
    EXPECT_EQ(bridge.lowResImageSize(), QSize(kWidth, kHeight));

    int width = 0, height = 0, stride = 0, bgr = 0, alpha = 0;
    ASSERT_NE(bridge.getOriginalFullBuffer8(&width, &height, &stride, &bgr, &alpha), nullptr);
    EXPECT_GE(stride, 3 * kWidth);

    QImage original;
    ASSERT_EQ(bridge.getImage(original, true, true), 0);
    EXPECT_EQ(original.size(), QSize(kWidth, kHeight));
    EXPECT_EQ(original.format(), alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    EXPECT_EQ(original.text(QStringLiteral("owned")), QStringLiteral("platform"));
    EXPECT_LE(largestDifference(original, testPicture()), 1);

    FakeAIEngine scene(4);
    scene.info.needsResize = 1;
    scene.info.squareInput = 1;
    scene.info.inputSize = 32;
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
    std::unique_ptr<VXMDetector> detector(QVXMPlatform::defaultDetector());
    QVXMAIDetection detection;
    detection.sceneClass = found.sceneClass;
    detection.skinValue = found.skinValue;
    detection.doneFlag = found.done;
    EXPECT_EQ(bridge.applyCorrection(&stack, detector.get(), detection, false), 0);
    EXPECT_EQ(bridge.applyCorrection(&stack, detector.get(), detection, true), 0);

    for (const bool full : { false, true }) {
        SCOPED_TRACE(full ? "full size" : "preview");
        QImage corrected;
        ASSERT_EQ(bridge.getImage(corrected, false, full), 0);
        EXPECT_EQ(corrected.size(), QSize(kWidth, kHeight));
        EXPECT_EQ(corrected.format(), original.format());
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

    std::unique_ptr<QVXMPlatform> copy(bridge.createCopy(QVXMPlatform::LOWRES_ONLY | QVXMPlatform::LOWRES_PRECALC));
    EXPECT_EQ(copy->lowResImageSize(), QSize(kWidth, kHeight));
}
