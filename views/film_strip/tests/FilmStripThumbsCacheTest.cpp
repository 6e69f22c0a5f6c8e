// The film strip's thumbnail cache on a screen of device pixel ratio 2,
// over the real engine host and the outside libraries of build/bin.
#include "EventLoopWaits.h"
#include "FilmStripThumbsCache.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QPixmapCache>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include "Environment.h"
#include "ImageLoader.h"
#include "OpenFileManager.h"
#include "UnreadableFiles.h"

namespace {

// Before the application object exists: every screen of this program has
// device pixel ratio 2.
const bool kScaledScreens = [] {
    qputenv("QT_SCALE_FACTOR", "2");
    return true;
}();

using testwaits::spin;
using testwaits::waitUntil;

// Returns a null pixmap when nothing is stored under the path, which the tests read as no
// thumbnail.
QPixmap cachedPixmap(const QString& path)
{
    QPixmap pixmap;
    QPixmapCache::find(path, &pixmap);
    return pixmap;
}

// The plain blue of writeJpeg, 20/40/200, misses all three limits by a wide margin, so JPEG losses
// cannot turn it into amber.
bool isWarningAmber(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) > 120 && qBlue(c) < 90;
}

// Gives the tests a cache without a file manager, an empty pixmap cache and a model that only
// supplies indexes. The rows of m_model are not tied to the files in m_files, so a test that needs
// a row to exist in both has to add the files itself.
class FilmStripThumbs : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(kScaledScreens);
        Environment::setProductId("Vexmoor Editor");
        Environment::setBinDirectory(QStringLiteral(LUMVANE_BIN_DIR));
        Environment::setWorkDirectory(m_dir.path());
        Environment::setSupportedFileTypes({ "JPEG", "TIF", "BMP", "PNG" });
        QPixmapCache::clear();
        m_model.setRowCount(30);
        m_model.setColumnCount(1);
        m_cache = FilmStripThumbsCache::create();
    }
    void TearDown() override
    {
        m_cache.reset();
        // Dropping the last pointer only posts a deferred delete. It is carried out here, so that
        // the cache is gone before the shared stores are put back.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QPixmapCache::clear();
        Environment::aspectsCache = m_aspects;
    }

    // A plain blue picture, so that the warning mark stands out.
    QString writeJpeg(const char* name, int width, int height)
    {
        QImage picture(width, height, QImage::Format_RGB888);
        picture.fill(QColor(20, 40, 200));
        const QString path = m_dir.filePath(QString::fromUtf8(name));
        // An ASSERT needs a function returning void, so a failed save is recorded here and the
        // path is returned all the same.
        EXPECT_TRUE(picture.save(path, "JPEG", 95));
        return path;
    }

    QTemporaryDir m_dir;
    QStandardItemModel m_model;
    OpenFileManager m_files { nullptr, 1 };
    QSharedPointer<FilmStripThumbsCache> m_cache;
    // Copied when the fixture is constructed, which is before SetUp, so TearDown can undo what a
    // test adds to the shared store.
    const QHash<QString, double> m_aspects = Environment::aspectsCache;
};

} // namespace

TEST_F(FilmStripThumbs, FilesNotOpenGetTheEnginesThumbnailAtScreenPixelsWithAWarningMark)
{
    ASSERT_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), 2.0);
    const struct {
        const char* product;
        QSize pixels;
    } cases[] = {
        { "Vexmoor Editor", QSize(344, 224) }, // 172 x 112 at ratio 2
        { "Lumvane Photo", QSize(224, 224) }, // 112 x 112, filled and cut
    };
    m_cache->setFileManager(&m_files);
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.product);
        Environment::setProductId(c.product);
        // The name differs per product because the path is the cache key: with one name the second
        // case would find the first case's pixmap already stored. The source is exactly twice 344
        // x 224, so the wide case needs no cutting.
        const QString path = writeJpeg(c.product[0] == 'V' ? "wide.jpg" : "square.jpg", 688, 448);
        QSignalSpy cached(m_cache.data(), &FilmStripThumbsCache::imageCached);
        const QModelIndex index = m_model.index(row++, 0);
        m_cache->cacheImageAsync(path, index);
        ASSERT_TRUE(waitUntil([&] { return cached.count() == 1; }));
        EXPECT_EQ(cached.at(0).at(0).value<QModelIndex>(), index);

        const QPixmap thumbnail = cachedPixmap(path);
        ASSERT_EQ(thumbnail.size(), c.pixels);
        EXPECT_EQ(thumbnail.devicePixelRatio(), 2.0);
        // The recorded ratio is that of the thumbnail, not of the file: 344 / 224, about 1.536,
        // and then 224 / 224 = 1.
        EXPECT_DOUBLE_EQ(Environment::aspectsCache.value(path), double(c.pixels.width()) / c.pixels.height());
        // The mark covers the 10 x 10 units at the top right: 20 x 20 pixels.
        const QImage pixels = thumbnail.toImage();
        const int right = c.pixels.width();
        // Coordinates here are device pixels. For a width of 344 the mark spans x = 324 to 343 and
        // y = 0 to 19: 330 and 338 at y = 15 lie inside, 320 lies left of it, and 334 at y = 30
        // lies below it.
        EXPECT_TRUE(isWarningAmber(pixels.pixel(right - 14, 15)));
        EXPECT_TRUE(isWarningAmber(pixels.pixel(right - 6, 15)));
        EXPECT_FALSE(isWarningAmber(pixels.pixel(right - 24, 15)));
        EXPECT_FALSE(isWarningAmber(pixels.pixel(right - 10, 30)));
        EXPECT_FALSE(isWarningAmber(pixels.pixel(c.pixels.width() / 2, c.pixels.height() / 2)));
    }
}

TEST_F(FilmStripThumbs, AnOpenImageRendersItsOwnThumbnailOncePerRequest)
{
    const QString path = writeJpeg("open.jpg", 240, 160);
    m_files.addFiles({ path }, true, false);
    ASSERT_EQ(m_files.images().size(), 1);
    const SharedVxmImage image = m_files.images().first();
    ImageLoader loader(true);
    const QFuture<void> loaded = loader.loadForDisplay(image);
    ASSERT_TRUE(waitUntil([&] { return loaded.isFinished(); }));
    ASSERT_EQ(image->loadStatus(), VxmImage::READY);
    // The request has to start from an empty pixmap cache, whatever the load has left there.
    QPixmapCache::clear();

    m_cache->setFileManager(&m_files);
    QSignalSpy cached(m_cache.data(), &FilmStripThumbsCache::imageCached);
    QSignalSpy rendered(image.data(), &VxmImage::requestThumbChanged);
    const QModelIndex index = m_model.index(0, 0);
    m_cache->cacheImageAsync(path, index);
    // No event is handled between the two calls, so the first request cannot have ended yet.
    m_cache->cacheImageAsync(path, index); // in flight: ignored
    ASSERT_TRUE(waitUntil([&] { return rendered.count() == 1; }));
    // Leaves time for a second rendering to show up, if the repeated request had started one.
    spin(200);
    EXPECT_EQ(rendered.count(), 1);
    // The image stores its own thumbnail, and imageCached announces only what was made from the
    // file. For the same reason the amber mark is missing at the spot where the engine's
    // thumbnails carry it.
    EXPECT_EQ(cached.count(), 0);
    const QPixmap thumbnail = cachedPixmap(QDir::toNativeSeparators(path));
    ASSERT_FALSE(thumbnail.isNull());
    const QImage pixels = thumbnail.toImage();
    EXPECT_FALSE(isWarningAmber(pixels.pixel(pixels.width() - 14, 15)));

    // Once the task has ended the row may ask again.
    m_cache->cacheImageAsync(path, index);
    // A second rendering proves that the finished request has released its row; a row still marked
    // as pending would be ignored.
    ASSERT_TRUE(waitUntil([&] { return rendered.count() == 2; }));
}

TEST_F(FilmStripThumbs, ARowOutOfViewGetsNothingAndMayAskAgain)
{
    // The visible range counts open files.
    QStringList open;
    for (int i = 0; i < 30; ++i)
        open << writeJpeg(QStringLiteral("row%1.jpg").arg(i).toUtf8().constData(), 16, 16);
    m_files.addFiles(open, true, false);
    ASSERT_EQ(m_files.images().size(), 30);
    // This file is not among the open ones, so a thumbnail for it has to come from the engine and
    // be announced by imageCached.
    const QString path = writeJpeg("far.jpg", 300, 200);
    m_cache->setFileManager(&m_files);
    m_files.setFilmstripVisibleRange(0, 5);
    ASSERT_FALSE(m_files.isIndexVisibleOnFilmstrip(25));
    QSignalSpy cached(m_cache.data(), &FilmStripThumbsCache::imageCached);
    const QModelIndex far = m_model.index(25, 0);
    m_cache->cacheImageAsync(path, far);
    spin(300);
    EXPECT_EQ(cached.count(), 0);
    EXPECT_TRUE(cachedPixmap(path).isNull());

    // Row 25 now lies in the range. The second request gets through only because the one that
    // ended without a thumbnail no longer counts as in flight.
    m_files.setFilmstripVisibleRange(20, 30);
    ASSERT_TRUE(m_files.isIndexVisibleOnFilmstrip(25));
    m_cache->cacheImageAsync(path, far);
    ASSERT_TRUE(waitUntil([&] { return cached.count() == 1; }));
    EXPECT_FALSE(cachedPixmap(path).isNull());
}

TEST_F(FilmStripThumbs, AThumbnailForACachedPathIsDropped)
{
    const QString path = writeJpeg("twice.jpg", 300, 200);
    // The size of 40 x 30 tells this pixmap from a newly made one when the test looks again.
    QPixmap earlier(40, 30);
    earlier.fill(Qt::red);
    QPixmapCache::insert(path, earlier);
    m_cache->setFileManager(&m_files);
    QSignalSpy cached(m_cache.data(), &FilmStripThumbsCache::imageCached);
    m_cache->cacheImageAsync(path, m_model.index(1, 0));
    // An event that must not happen cannot be waited for, so the test lets the event loop run for
    // a while and then looks.
    spin(500);
    EXPECT_EQ(cached.count(), 0);
    EXPECT_EQ(cachedPixmap(path).size(), QSize(40, 30));
}

TEST_F(FilmStripThumbs, NothingIsMadeWithoutAFileListOrAfterTheCacheIsGone)
{
    const QString path = writeJpeg("none.jpg", 300, 200);
    m_cache->cacheImageAsync(path, m_model.index(1, 0));
    spin(300);
    EXPECT_TRUE(cachedPixmap(path).isNull());

    m_cache->setFileManager(&m_files);
    // Uses another row than the request above, so that nothing left of that one can affect this
    // one.
    m_cache->cacheImageAsync(path, m_model.index(2, 0));
    // The cache goes before the event loop has run again, so whatever the pool still does for the
    // request finds no cache to hand its result to.
    m_cache.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    spin(500);
    EXPECT_TRUE(cachedPixmap(path).isNull());
    EXPECT_FALSE(Environment::aspectsCache.contains(path));
}

// Files that cannot be read, not yet opened in a view: the thumbnail that
// fails marks the row with the reason, announces it once, and the row is
// not asked for again. A file that loads is readable whatever was noted.
TEST_F(FilmStripThumbs, AnUnreadableFileIsMarkedWithItsReasonOnce)
{
    m_cache->setFileManager(&m_files);
    int row = 0;
    for (const unreadable::Kind& kind : unreadable::kinds()) {
        SCOPED_TRACE(kind.what);
        const QString path = unreadable::write(QDir(m_dir.path()), kind);
        ASSERT_FALSE(path.isEmpty());
        const QModelIndex index = m_model.index(row, 0);
        QSignalSpy cached(m_cache.data(), &FilmStripThumbsCache::imageCached);
        EXPECT_TRUE(m_cache->unreadableReason(path, row).isEmpty());
        m_cache->cacheImageAsync(path, index);
        // A failure is announced through imageCached as well, although no pixmap is stored; the
        // strip refreshes the row's tool tip on that signal.
        ASSERT_TRUE(waitUntil([&] { return cached.count() == 1; }));
        EXPECT_EQ(cached.at(0).at(0).value<QModelIndex>(), index);
        EXPECT_TRUE(m_cache->unreadableReason(path, row).contains(QString::fromUtf8(kind.reason)))
            << m_cache->unreadableReason(path, row).toStdString();
        EXPECT_TRUE(cachedPixmap(path).isNull());
        // The reason is known by now, so this request must end without a new announcement, and the
        // count stays at 1.
        m_cache->cacheImageAsync(path, index);
        spin(300);
        EXPECT_EQ(cached.count(), 1) << "asked again";
        ++row;
    }
    EXPECT_EQ(unreadable::pipeReaders(), 0) << "a pipe was opened for reading";

    // The open image's own state wins over what a thumbnail found.
    const QString path = writeJpeg("fine.jpg", 64, 48);
    m_files.addFiles({ path }, true, false);
    const SharedVxmImage image = m_files.images().last();
    // The row passed below is the image's place in the open-file list, which is where its own load
    // state is looked up; it has nothing to do with the rows of m_model.
    const int last = m_files.images().size() - 1;
    image->setLoadError(QStringLiteral("The file does not exist."));
    image->setLoadStatus(VxmImage::LOAD_FAILED);
    EXPECT_EQ(m_cache->unreadableReason(QDir::toNativeSeparators(path), last), QStringLiteral("The file does not exist."));
    // With the error cleared and the image loaded, the same path and row must give an empty
    // reason.
    image->setLoadError(QString());
    image->setLoadStatus(VxmImage::LOADED);
    EXPECT_TRUE(m_cache->unreadableReason(QDir::toNativeSeparators(path), last).isEmpty());
}
