// The thumbnail renderer over the real engine host with build/bin's outside
// libraries: preset and look thumbnails of a file the test writes, rendered
// on a private engine host object and delivered on the GUI thread.
#include "ThumbnailProcessor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include "Environment.h"
#include "ParamHelpers.h"
#include "Preset.h"
#include "QVXMParams.h"
#include "QVXMPlatform.h"

namespace {

// Red climbs from left to right (30 to at most 179), green from top to bottom (40 to at most 159),
// and blue alternates between 60 and 120 in squares of 16 pixels. A mirrored, shifted or
// channel-swapped result therefore shows up in meanDifference. The integer division keeps every
// sample inside a byte.
QImage testPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        // Rows are fetched one by one because QImage pads each scan line to a multiple of four
        // bytes, so an offset of 3 * width * y would drift for some widths.
        uchar* row = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            row[3 * x] = uchar(30 + 150 * x / width);
            row[3 * x + 1] = uchar(40 + 120 * y / height);
            row[3 * x + 2] = uchar(60 + 60 * ((x / 16 + y / 16) % 2));
        }
    }
    return image;
}

// Mean absolute difference of the red, green and blue samples.
double meanDifference(const QImage& a, const QImage& b)
{
    // b must cover at least the size of a, as its pixels are read at a's coordinates, and a must
    // not be empty, as the sum is divided by its area. Callers check the size first.
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            // pixel() yields a QRgb whatever the storage format, so images of different formats
            // can be compared.
            const QRgb pa = a.pixel(x, y);
            const QRgb pb = b.pixel(x, y);
            sum += std::abs(qRed(pa) - qRed(pb)) + std::abs(qGreen(pa) - qGreen(pb))
                + std::abs(qBlue(pa) - qBlue(pb));
        }
    // The 3.0 forces floating-point division. If red is off by 6 everywhere and the other channels
    // match, the result is 2.
    return sum / (3.0 * a.width() * a.height());
}

struct Delivery {
    QVariant uid;
    QImage thumbnail;
    QString filePath;
    bool onGuiThread = false;
};

// SetUp prepares the environment and the look file, render() runs one processor until two results
// are in, and the tests then inspect m_delivered and the processor, which stays alive until
// TearDown.
class ThumbnailsOverEngineHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body but not TearDown, which therefore has to cope
        // with a processor that was never made.
        ASSERT_TRUE(m_dir.isValid());
        Environment::setProductId("Lumvane Photo");
        Environment::setBinDirectory(QStringLiteral(LUMVANE_BIN_DIR));
        Environment::setWorkDirectory(m_dir.path());
        // Comes after the environment calls because the look is written to the folder that
        // Environment reports.
        m_lookId = writeInvertingLook();
        ASSERT_FALSE(m_lookId.isEmpty());
    }
    void TearDown() override
    {
        // The order matters: the processor's reference goes first, then the pool's workers finish,
        // and only then are the events they posted run, while the members used by the delivery
        // lambda still exist.
        m_processor.reset();
        QThreadPool::globalInstance()->waitForDone();
        flush();
        QFile::remove(m_lookPath);
    }

    static void flush()
    {
        QCoreApplication::processEvents();
        // processEvents() alone does not carry out deleteLater() requests when no event loop is
        // running, so they are sent explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A user look that turns every colour into its negative; returns its
    // identifier: the MD5 of its path under the look folder.
    QString writeInvertingLook()
    {
        // This exact string, with forward slashes, is both the file's place and the input of the
        // hash, so changing it changes the look's identifier.
        const QString relative = QStringLiteral("Output/Tests/Invert.cube");
        m_lookPath = QDir(Environment::looksLocation()).filePath(relative);
        if (!QDir().mkpath(QFileInfo(m_lookPath).path()))
            return QString();
        QFile file(m_lookPath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QString();
        file.write("TITLE \"Invert\"\nLUT_3D_SIZE 2\n");
        // Red runs fastest, the order a .cube file requires. Each line is the complement of its
        // grid corner: r=1, g=0, b=0 writes "0 1 1".
        for (int b = 0; b < 2; ++b)
            for (int g = 0; g < 2; ++g)
                for (int r = 0; r < 2; ++r)
                    file.write(QByteArray::number(1 - r) + ' ' + QByteArray::number(1 - g) + ' '
                        + QByteArray::number(1 - b) + '\n');
        return QString::fromLatin1(QCryptographicHash::hash(relative.toUtf8(), QCryptographicHash::Md5).toHex());
    }

    // The jobs a preset list and a look list would ask for: the preset as
    // it is, and the same preset with the test look as its output look.
    QList<ThumbnailInfo> presetAndLookJobs()
    {
        m_preset = QSharedPointer<Preset>::create();
        m_preset->setUid(42);
        QList<ThumbnailInfo> list;
        list.append(ThumbnailInfo { QVariant(m_preset->uid()),
            QSharedPointer<QVXMParams>::create(m_preset->paramsStack()) });
        auto look = QSharedPointer<QVXMParams>::create(m_preset->paramsStack());
        // Must stay a reference: the edits have to reach the stack of the second job, or it would
        // equal the plain preset job.
        VXMParams& layer = look->params[0];
        layer.outLUT = guidFromString(m_lookId.toStdString());
        layer.boutLUT = true;
        layer.bGroupLooks = true;
        layer.iOutLUTstrength = 100;
        list.append(ThumbnailInfo { QVariant(m_lookId), look });
        return list;
    }

    void render(QVXMPlatform* source, const QString& path)
    {
        m_processor = ThumbnailProcessor::makeThumbnailProcessor(source);
        // Without a receiver object the lambda runs directly in the emitting thread, and its list
        // becomes the return value of the signal. A queued connection could not hand the jobs
        // back.
        QObject::connect(
            m_processor.data(), &ThumbnailProcessor::imageLoaded, [this]() { return presetAndLookJobs(); });
        // m_receiver belongs to the test's thread, so a signal from a worker is queued and the
        // lambda runs during processEvents(). That is why m_delivered needs no lock. Both
        // connections are made before start() so that no signal is missed.
        QObject::connect(m_processor.data(), &ThumbnailProcessor::setThumbnailAsync, &m_receiver,
            [this](QVariant uid, QImage thumbnail, QString filePath, bool) {
                m_delivered.push_back(Delivery { uid, thumbnail, filePath,
                    QThread::currentThread() == QCoreApplication::instance()->thread() });
            });
        m_processor->start(path);
        QElapsedTimer timer;
        timer.start();
        // Events must be pumped here or queued results would never arrive. After two minutes the
        // loop simply ends without a failure, so callers have to assert the number of deliveries.
        while (m_delivered.size() < 2 && timer.elapsed() < 120000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(2);
        }
    }

    QTemporaryDir m_dir;
    QString m_lookPath;
    QString m_lookId;
    QSharedPointer<Preset> m_preset;
    QSharedPointer<ThumbnailProcessor> m_processor;
    QObject m_receiver;
    std::vector<Delivery> m_delivered;
};

TEST_F(ThumbnailsOverEngineHost, RendersPresetAndLookThumbnailsOfAFileAtPreviewSize)
{
    const QImage source = testPicture(1600, 1000);
    const QString path = m_dir.filePath(QStringLiteral("photo.jpg"));
    // JPEG is lossy even at quality 95, hence the mean tolerance of 4 further down instead of
    // equality.
    ASSERT_TRUE(source.save(path, "JPEG", 95));

    render(nullptr, path);
    ASSERT_EQ(m_delivered.size(), 2u);

    const QImage original = m_processor->originalThumbnail();
    // The longer side is brought to 1200: 1600 x 1000 times 0.75 gives 1200 x 750. This is an
    // assertion because the pixel comparison needs equal sizes.
    ASSERT_EQ(original.size(), QSize(1200, 750));
    EXPECT_LT(meanDifference(original, source.scaled(1200, 750, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)), 4);

    // Results come in job order, the preset first and the look second.
    EXPECT_EQ(m_delivered[0].uid.toInt(), 42);
    EXPECT_EQ(m_delivered[1].uid.toString(), m_lookId);
    for (const Delivery& d : m_delivered) {
        SCOPED_TRACE(d.uid.toString().toStdString());
        EXPECT_TRUE(d.onGuiThread);
        EXPECT_EQ(d.filePath, path);
        EXPECT_EQ(d.thumbnail.size(), QSize(1200, 750));
    }
}

TEST_F(ThumbnailsOverEngineHost, WithoutAPathTheSourcePlatformsImageIsRenderedAndLeftAlone)
{
    // Smaller than the preview size, so the expected results keep 160 x 100 and are not enlarged.
    // PNG is lossless, which allows the tighter tolerance of 1.
    const QImage picture = testPicture(160, 100);
    const QString path = m_dir.filePath(QStringLiteral("photo.png"));
    ASSERT_TRUE(picture.save(path, "PNG"));

    QVXMPlatform editing;
    ASSERT_EQ(editing.loadImageFromFile(path, nullptr, 2400), 0);
    QVXMParams stack(4);
    std::unique_ptr<VXMDetector> detector(QVXMPlatform::defaultDetector());
    QVXMAIDetection detection;
    ASSERT_EQ(editing.applyCorrection(&stack, detector.get(), detection, false), 0);
    QImage before;
    ASSERT_EQ(editing.getImage(before, false, false), 0);
    // A deep copy, so the reference keeps its own pixels even if the engine's memory is written
    // again while the thumbnails render.
    before = before.copy();

    render(&editing, QString());
    ASSERT_EQ(m_delivered.size(), 2u);

    EXPECT_EQ(m_processor->originalThumbnail().size(), QSize(160, 100));
    EXPECT_LT(meanDifference(m_processor->originalThumbnail(), picture), 1);
    for (const Delivery& d : m_delivered) {
        EXPECT_TRUE(d.onGuiThread);
        EXPECT_EQ(d.filePath, QString());
        EXPECT_EQ(d.thumbnail.size(), QSize(160, 100));
    }

    // The document's own engine host still holds its correction.
    QImage after;
    ASSERT_EQ(editing.getImage(after, false, false), 0);
    EXPECT_EQ(after, before);
}

} // namespace
