#pragma once
// Shared by the save tests over the real engine host: the environment of
// build/bin, photographs of python3-skimage written by the test as JPEG,
// TIFF and PNG files, documents for them, and a job run to its end.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QList>
#include <QPair>
#include <QSharedPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <dlfcn.h>
#include <tiffio.h>

#include <vector>

#include <string>

#include "Environment.h"
#include "IVXMPlatform.h"
#include "JobSaveFilesTask.h"
#include "DefaultParams.h"
#include "Preset.h"
#include "QVXMPlatform.h"
#include "QtPrinters.h"
#include "TestFiles.h"
#include "TestPhotos.h"
#include "VxmImage.h"

// A refusal as "file: reason".
inline void PrintTo(const QPair<QString, QString>& refusal, std::ostream* os)
{
    *os << '"' << refusal.first.toStdString() << ": " << refusal.second.toStdString() << '"';
}

namespace savetest {

// What one job reported, in arrival order on the test thread.
struct JobRun {
    int started = 0;
    int startedWith = -1;
    struct File {
        int status;
        QString from;
        QString to;
    };
    QList<File> files;
    int finished = 0;
    QList<SharedVxmImage> savedImages;
    QList<QString> savedPaths;
    int failed = -1;
    // The files refused as changed since read, with the reasons.
    QList<QPair<QString, QString>> failures;
};

inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class BatchSaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        Environment::setProductId("Lumvane Photo");
        Environment::setBinDirectory(QStringLiteral(LUMVANE_BIN_DIR));
        Environment::setWorkDirectory(m_dir.filePath(QStringLiteral("work")));
        QDir().mkpath(m_dir.filePath(QStringLiteral("work")));
        static void* raw = VxmPlatformRawInit(LIBRAW_R_PATH);
        ASSERT_NE(raw, nullptr) << "thread-safe LibRaw " << LIBRAW_R_PATH;
        Environment::setRawLibHandle(raw);
        std::string why;
        m_photos = vxmtest::testPhotoFolder(&why);
        VXM_NEED_TEST_PHOTOS(m_photos, why);
    }

    QString root() const { return m_dir.path(); }
    QString path(const QString& relative) const { return m_dir.filePath(relative); }

    // A photograph reduced to at most maxSide pixels.
    QImage photo(const char* name, int maxSide = 240) const
    {
        QImage image(QString::fromStdString(m_photos + "/" + name));
        EXPECT_FALSE(image.isNull()) << name;
        return image.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_RGB888);
    }

    static testimages::PixelFn pixels(const QImage& image)
    {
        return [image](int x, int y) { return uint32_t(image.pixel(x, y) & 0xffffff); };
    }

    // A 16-bit RGB TIFF of the image (each sample times 257).
    static bool writeTiff16(const std::string& file, const QImage& image)
    {
        TIFF* tiff = TIFFOpen(file.c_str(), "w");
        if (!tiff)
            return false;
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(image.width()));
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(image.height()));
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(16));
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(1));
        std::vector<uint16_t> row(size_t(image.width()) * 3);
        bool ok = true;
        for (int y = 0; y < image.height() && ok; ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                row[size_t(x) * 3] = uint16_t(qRed(p) * 257);
                row[size_t(x) * 3 + 1] = uint16_t(qGreen(p) * 257);
                row[size_t(x) * 3 + 2] = uint16_t(qBlue(p) * 257);
            }
            ok = TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0) == 1;
        }
        TIFFClose(tiff);
        return ok;
    }

    // Writes the photograph as JPEG (.jpg), TIFF (.tif) or PNG (.png), 8
    // bits a sample or 16 with sixteen (TIFF, PNG), making the folders.
    QString writePhoto(const QString& relative, const char* photoName, bool sixteen = false) const
    {
        const QString target = path(relative);
        QDir().mkpath(QFileInfo(target).absolutePath());
        const QImage image = photo(photoName);
        const std::string p = target.toStdString();
        const QString suffix = QFileInfo(target).suffix();
        bool ok = false;
        if (suffix == QLatin1String("jpg"))
            ok = testimages::writeJpeg(p, image.width(), image.height(), pixels(image));
        else if (suffix == QLatin1String("tif") && sixteen)
            ok = writeTiff16(p, image);
        else if (suffix == QLatin1String("tif"))
            ok = testimages::writeTiff(p, image.width(), image.height(), pixels(image));
        else
            ok = testimages::writePng(p, image.width(), image.height(), pixels(image), false, sixteen);
        EXPECT_TRUE(ok) << p;
        return target;
    }

    // The file decoded by the engine host (any format it reads); null when
    // it cannot be read.
    static QImage decode(const QString& file)
    {
        QVXMPlatform platform(QVXMPlatform::NO_PRECALC);
        QImage image;
        if (platform.loadImageFromFile(file, nullptr, 100000) != 0 || platform.getImage(image, true, true) != 0)
            return QImage();
        return image.copy();
    }

    // The engine's own answer for writing the file, into a scratch folder.
    QString scratch() const { return path(QStringLiteral("scratch")); }
    int directStatus(const QString& file) const
    {
        QDir().mkpath(scratch());
        QVXMPlatform platform;
        VXMSaveSettings settings = JobSaveFilesTask::create({}, JobConfiguration(), false)->getVxmSaveSettings();
        VXMCropSettings crop = CropSettings().toVXMSettings();
        VXMDetector detector {};
        return platform.processImageFromPath(file, scratch() + QStringLiteral("/direct.jpg"),
            QSharedPointer<Preset>::create()->paramsStack(), true, &settings, &crop, true, QString(), nullptr, 0, 0,
            Environment::rawLibHandle(), nullptr, {}, &detector);
    }

    // The product's automatic correction with its groups on (a new record
    // has every group off).
    static QSharedPointer<Preset> correctingPreset()
    {
        auto preset = QSharedPointer<Preset>::create();
        VXMParams* p = preset->params(0);
        DefaultParams::initializeDefaultLumvaneParams(p);
        p->bGroupTone = p->bGroupColor = p->bGroupDetails = p->bGroupEyes = true;
        return preset;
    }

    // A document for the file with the automatic correction.
    static SharedVxmImage document(const QString& file)
    {
        SharedVxmImage image(new VxmImage(file));
        image->setPreset(correctingPreset(), QString(), NO_PUSH);
        return image;
    }

    // Runs the job to its end (a stuck job fails after a generous bound).
    static JobRun run(QList<SharedVxmImage> images, const JobConfiguration& configuration,
        bool rememberLastFolder = false)
    {
        JobRun out;
        QSharedPointer<JobSaveFilesTask> task = JobSaveFilesTask::create(images, configuration, rememberLastFolder);
        task->setPriority(100);
        QObject receiver;
        QEventLoop loop;
        QObject::connect(task.data(), &SaveFilesTask::saveStarted, &receiver, [&](int n) {
            ++out.started;
            out.startedWith = n;
        });
        QObject::connect(task.data(), &SaveFilesTask::fileProcessed, &receiver,
            [&](int status, QString from, QString to) { out.files.append({ status, from, to }); });
        QObject::connect(task.data(), &SaveFilesTask::saveFinished, &receiver,
            [&](QList<SharedVxmImage> saved, QList<QString> paths, int failed) {
                ++out.finished;
                out.savedImages = saved;
                out.savedPaths = paths;
                out.failed = failed;
                out.failures = task->failures();
                loop.quit();
            });
        QTimer::singleShot(0, task.data(), [task] { task->start(); });
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &loop, [&] {
            ADD_FAILURE() << "the job did not finish";
            loop.quit();
        });
        guard.start(300000);
        loop.exec();
        QCoreApplication::processEvents(); // deletions queued by the last fileProcessed
        return out;
    }

    QTemporaryDir m_dir;
    std::string m_photos;
};

} // namespace savetest
