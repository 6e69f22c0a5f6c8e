/*
 * Loads thumbnails for the film strip in the background and remembers which files could not be
 * read. A request waits for a turn on the pool, returns to this object's thread to check that its
 * row is still shown, and tries the open image's own thumbnail before decoding the file on the
 * pool. Pool tasks hold only a weak reference and report through signals, whose slots fill the
 * caches and then announce the row with imageCached. Objects must come from create(), because
 * requests use sharedFromThis().
 */
#include "FilmStripThumbsCache.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QScreen>
#include <QSvgRenderer>
#include <QWeakPointer>

#include "AsyncFuture.h"
#include "Environment.h"
#include "Executor.h"
#include "ImageReadProblem.h"
#include "OpenFileManager.h"
#include "QVXMPlatform.h"

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void initFilmStripResources()
{
    // Registers the icons explicitly; a linker may otherwise drop resources that sit in a static
    // library.
    Q_INIT_RESOURCE(filmstrip);
}

namespace {

const int kPriority = 1050;
const QString kWarningMark = QStringLiteral(":/Style/Images/warning-on.svg");

// The last reference may be a pool task's temporary one. Deferring the deletion makes the object
// die in its own thread's event loop, not on the pool.
void deleteCacheLater(FilmStripThumbsCache* cache)
{
    cache->deleteLater();
}

} // namespace

QSharedPointer<FilmStripThumbsCache> FilmStripThumbsCache::create()
{
    // QSharedPointer enables the shared-from-this reference itself.
    return QSharedPointer<FilmStripThumbsCache>(new FilmStripThumbsCache, deleteCacheLater);
}

FilmStripThumbsCache::FilmStripThumbsCache()
{
    initFilmStripResources();
    // The signals are emitted from pool threads. The automatic connection queues them to this
    // object's thread, where the slots may use QPixmap.
    connect(this, &FilmStripThumbsCache::thumbObtained, this, &FilmStripThumbsCache::onThumbObtained);
    connect(this, &FilmStripThumbsCache::thumbFailed, this, &FilmStripThumbsCache::onThumbFailed);
}

QString FilmStripThumbsCache::unreadableReason(const QString& filePath, int row) const
{
    if (m_fileManager) {
        // value() gives a null image for a row out of range. The path is compared too, since the
        // row may by now belong to another file.
        const SharedVxmImage image = m_fileManager->images().value(row);
        if (image && QDir::toNativeSeparators(image->filePath()) == filePath) {
            if (image->isUnreadable())
                return image->loadError();
            // An image that did load overrules a reason remembered from an earlier failed
            // thumbnail.
            if (image->loadStatus() == VxmImage::LOADED || image->loadStatus() == VxmImage::READY)
                return QString();
        }
    }
    return m_unreadable.value(filePath);
}

FilmStripThumbsCache::~FilmStripThumbsCache() = default;

void FilmStripThumbsCache::cacheImageAsync(QString filePath, const QModelIndex& index)
{
    if (!m_fileManager)
        return;
    const QPersistentModelIndex row(index);
    // Painting and size queries ask repeatedly, so a row in progress or a file with a known reason
    // is not queued again. The persistent index follows its row when others are inserted or
    // removed.
    if (m_pendingIndexes.contains(row) || !unreadableReason(filePath, index.row()).isEmpty())
        return;
    m_pendingIndexes.insert(row);

    const QWeakPointer<FilmStripThumbsCache> weak = sharedFromThis().toWeakRef();
    // This copy of the list shares ownership of the images, so they stay alive until the callback
    // has run.
    const QList<SharedVxmImage> images = m_fileManager->images();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    const QSize base = Environment::thumbnailSize();
    // Asks for device pixels: 90 × 60 at ratio 1.5 is decoded at 135 × 90.
    const QSize size(qRound(base.width() * ratio), qRound(base.height() * ratio));
    const QModelIndex plain = index;

    // The first step waits for its turn on the pool, so that the row is
    // checked when the work would start; what it touches belongs to this
    // thread, so it runs here.
    AsyncFuture::observe(Executor::run(kPriority, [] {}))
        .subscribe(this,
            [this, weak, row, filePath, images, size, ratio, plain]() -> QFuture<void> {
                // A row that was removed or scrolled away while waiting costs no decoding; it is
                // asked for again when it is next painted.
                if (!row.isValid() || !m_fileManager || !m_fileManager->isIndexVisibleOnFilmstrip(row.row()))
                    return AsyncFuture::finished();
                for (const SharedVxmImage& image : images) {
                    if (image->filePath() != filePath)
                        continue;
                    if (image->createAndCacheThumbnail())
                        return AsyncFuture::finished();
                    break;
                }
                return Executor::run(kPriority, [weak, filePath, size, ratio, plain] {
                    // Skips the decoding when the cache is already gone. The reference is not
                    // kept, so the cache may still go during the decoding and is looked up again
                    // before each signal.
                    if (!weak.toStrongRef())
                        return;
                    QVXMPlatform platform(QVXMPlatform::Modes(), nullptr);
                    QImage thumbnail;
                    const int status = platform.getThumbnail(thumbnail, filePath, size);
                    thumbnail.setDevicePixelRatio(ratio);
                    if (status != 0) {
                        // Only a file with something plainly wrong is marked; any
                        // other miss is tried again at the next paint.
                        const QString reason = ImageReadProblem::describe(filePath);
                        const QSharedPointer<FilmStripThumbsCache> cache = weak.toStrongRef();
                        if (cache && !reason.isEmpty())
                            emit cache->thumbFailed(filePath, reason, plain);
                        return;
                    }
                    if (const QSharedPointer<FilmStripThumbsCache> cache = weak.toStrongRef())
                        emit cache->thumbObtained(filePath, thumbnail, plain);
                });
            })
        .subscribe(
            this, [this, row] { m_pendingIndexes.remove(row); }, [this, row] { m_pendingIndexes.remove(row); });
}

void FilmStripThumbsCache::onThumbObtained(QString filepath, QImage thumb, const QModelIndex& index)
{
    QPixmap cached;
    // A thumbnail stored in the meantime is kept, and nothing is announced.
    if (QPixmapCache::find(filepath, &cached))
        return;
    QPixmap pixmap = QPixmap::fromImage(thumb);
    {
        // The mark goes in the top right corner, 10 logical pixels wide. The block ends the
        // painter before the pixmap is shared with the cache.
        QPainter painter(&pixmap);
        const qreal width = pixmap.width() / pixmap.devicePixelRatio();
        QSvgRenderer(kWarningMark).render(&painter, QRectF(width - 10, 0, 10, 10));
    }
    // Both caches are filled before the signal, so that a listener that asks for the item's size
    // or repaints it finds the new values.
    Environment::aspectsCache.insert(filepath, double(pixmap.width()) / double(pixmap.height()));
    QPixmapCache::insert(filepath, pixmap);
    emit imageCached(index);
}

void FilmStripThumbsCache::onThumbFailed(QString filepath, QString reason, const QModelIndex& index)
{
    // Stored before the signal, so that the repaint it causes already finds the reason and draws
    // the notice.
    m_unreadable.insert(filepath, reason);
    emit imageCached(index);
}
