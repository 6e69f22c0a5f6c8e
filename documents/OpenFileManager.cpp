/*
 * Turns paths into images, keeps them in an ordered list with a lookup by path beside it, and
 * tracks the current one by index. Opening runs from setFiles through addFiles, which filters and
 * drops duplicates, to addImages, which stores and announces. The navigation slots only compute a
 * target; selectFileByIndex waits and then calls setCurrentFileIndex. Pages are not stored but
 * derived from the index and the page size. Closing drops cached data through forgetPath before
 * the list signals go out.
 */
#include "OpenFileManager.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QMimeType>
#include <QPixmapCache>
#include <QSet>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Environment.h"
#include "FileUtils.h"
#include "QVXMParams.h"
#include "QVXMPlatform.h"

namespace {

const int kSelectionDelayMs = 100;
const int kFilmstripSpan = 20; // longest film-strip range kept
const int kCurrentNeighbourhood = 10; // images this close to the current one count as visible

// Qt 5.8.0 to 5.9.1 keep pixmap-cache entries of closed files.
bool pixmapCacheForgetsClosedFiles()
{
    int major = 0, minor = 0, patch = 0;
    if (std::sscanf(qVersion(), "%d.%d.%d", &major, &minor, &patch) != 3)
        return false;
    // Packs the version into one number: 5.9.1 gives 591 and falls in the range, 5.12.0 gives 500
    // + 120 + 0 = 620 and lies above it.
    const int v = 100 * major + 10 * minor + patch;
    return v < 580 || v > 591;
}

} // namespace

// The page size is raised to at least 1 because pageNumber divides by it and indexOnPage takes a
// remainder.
OpenFileManager::OpenFileManager(QObject* parent, int pageSize)
    : QObject(parent)
    , m_pageSize(std::max(1, pageSize))
    , m_jobBGMaskParams(new QVXMParams(4))
{
}

OpenFileManager::~OpenFileManager()
{
    delete m_jobBGMaskParams;
}

// ---- Static helpers -----------------------------------------------------------

QStringList OpenFileManager::getFilesFromPath(const QString& path, bool recursive)
{
    QStringList result;
    QDirIterator it(path, QDir::Files,
        recursive ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext())
        result << QFileInfo(it.next()).absoluteFilePath();
    return result;
}

QStringList OpenFileManager::supportedFileList(const QStringList& paths)
{
    QStringList result;
    for (const QString& path : paths)
        if (Environment::isSupportedExtension(QFileInfo(path).suffix()))
            result << path;
    return result;
}

// ---- Page arithmetic ------------------------------------------------------------

int OpenFileManager::pageNumber(int index) const
{
    // Floor, not integer division, keeps "no current image" apart from the first page: with page
    // size 4, index -1 gives floor(-0.25) = -1, where -1 / 4 would give 0.
    return int(std::floor(double(index) / double(m_pageSize)));
}

int OpenFileManager::indexOnPage(int index) const
{
    return index % m_pageSize;
}

int OpenFileManager::currentPageNumber() const
{
    return pageNumber(std::max(m_currentIndex.load(), 0));
}

int OpenFileManager::lastPageNumber() const
{
    return m_images.isEmpty() ? 0 : pageNumber(m_images.size() - 1);
}

QList<SharedVxmImage> OpenFileManager::pageImages(int index) const
{
    if (m_images.isEmpty())
        return {};
    const int last = m_images.size() - 1;
    const int page = pageNumber(std::max(index, 0));
    // Both ends are clamped to the list. With 10 images and page size 4, index 9 lies on page 2,
    // which runs from 8 to min(9, 11) = 9 and yields two images. An index far past the end yields
    // just the last image.
    const int first = std::max(0, std::min(last, m_pageSize * page));
    const int end = std::max(0, std::min(last, m_pageSize * (page + 1) - 1));
    return m_images.mid(first, end - first + 1);
}

bool OpenFileManager::sameImages(const QList<SharedVxmImage>& a, const QList<SharedVxmImage>& b)
{
    return a == b; // shared pointers compare by identity
}

// ---- Queries ----------------------------------------------------------------------

QStringList OpenFileManager::files() const
{
    QStringList result;
    result.reserve(m_images.size());
    for (const SharedVxmImage& image : m_images)
        result << image->filePath();
    return result;
}

SharedVxmImage OpenFileManager::currentImage() const
{
    const int current = m_currentIndex.load();
    // The bound check also covers the moment during closing when the list is already shorter but
    // the index is not yet adjusted; listeners then get a null image.
    return current >= 0 && current < m_images.size() ? m_images.at(current) : SharedVxmImage();
}

QString OpenFileManager::currentFile() const
{
    const SharedVxmImage image = currentImage();
    return image ? image->filePath() : QString();
}

QList<SharedVxmImage> OpenFileManager::rawImages() const
{
    QList<SharedVxmImage> result;
    for (const SharedVxmImage& image : m_images)
        if (Environment::isSupportedRawExtension(QFileInfo(image->filePath()).suffix()))
            result << image;
    return result;
}

QList<SharedVxmImage> OpenFileManager::imagesOnCurrentPage() const
{
    return pageImages(m_currentIndex.load());
}

QStringList OpenFileManager::filesOnCurrentPage() const
{
    QStringList result;
    for (const SharedVxmImage& image : imagesOnCurrentPage())
        result << image->filePath();
    return result;
}

QList<SharedVxmImage> OpenFileManager::getFileByIndex(int index) const
{
    return { m_images.at(index) };
}

bool OpenFileManager::isIndexVisibleOnFilmstrip(int index) const
{
    const int left = m_filmstripLeft.load();
    const int right = m_filmstripRight.load();
    const int current = m_currentIndex.load();
    // Both bounds are exclusive, and -1 on the right means no upper limit. Until a range is set
    // both are -1, so every valid index counts as visible.
    if (left < index && (right == -1 || index < right))
        return true;
    return current >= 0 && current - kCurrentNeighbourhood < index && index < current + kCurrentNeighbourhood;
}

QList<SharedVxmImage> OpenFileManager::imagesVisibleOnFilmstrip() const
{
    QList<SharedVxmImage> result;
    for (int i = 0; i < m_images.size(); ++i)
        if (isIndexVisibleOnFilmstrip(i))
            result << m_images.at(i);
    return result;
}

// ---- Opening ----------------------------------------------------------------------

void OpenFileManager::setPageSize(int pageSize)
{
    pageSize = std::max(1, pageSize);
    if (pageSize == m_pageSize)
        return;
    m_pageSize = pageSize;
    emit currentPageChanged(imagesOnCurrentPage());
    emitCurrentIndex();
}

void OpenFileManager::setFiles(const QStringList& files)
{
    if (!m_images.isEmpty() && this->files() == files)
        return;
    m_images.clear();
    m_imagesByPath.clear();
    // Must be reset before addFiles: addImages selects the first new image only if its index, 0
    // here, differs from the current one.
    m_currentIndex.store(-1);
    addFiles(files, true, false);
}

void OpenFileManager::addFiles(const QStringList& files, bool selectFirstAdded, bool needsPostprocessBGinDetector)
{
    const QMimeDatabase mimeDatabase;
    // Holds the identities of the open files and grows with each accepted path, so it also catches
    // a file listed twice in one call.
    QSet<QString> taken;
    for (const SharedVxmImage& image : qAsConst(m_images))
        taken.insert(FileUtils::identityOf(image->filePath()));
    QStringList accepted;
    for (const QString& path : files) {
        const QMimeType type = mimeDatabase.mimeTypeForFile(path, QMimeDatabase::MatchContent);
        const bool image = type.inherits(QStringLiteral("image/jpeg")) || type.inherits(QStringLiteral("image/tiff"));
        if (!image && supportedFileList({ path }).isEmpty())
            continue;
        // One document per file, whatever name reaches it: relative or
        // absolute, through a link, given twice.
        const QString identity = FileUtils::identityOf(path);
        if (taken.contains(identity))
            continue;
        taken.insert(identity);
        accepted << path;
    }

    const bool categoryOnLoad = Environment::aiEngine() && Environment::imagesNeedCategoryPresetOnLoad();
    QList<SharedVxmImage> created;
    for (const QString& path : qAsConst(accepted)) {
        // The last reference may be dropped on another thread or inside one of the image's own
        // signals; deleteLater leaves the deletion to the event loop of the image's thread.
        SharedVxmImage image(new VxmImage(path), &QObject::deleteLater);
        image->setPresetManager(m_presetManager);
        // A new QObject belongs to the thread that created it, and only that thread may move it
        // away, so the move happens here.
        if (image->thread() != thread())
            image->moveToThread(thread());
        image->setPreset(m_defaultPreset, QString(), NO_PUSH);
        image->setNeedsCategoryPreset(categoryOnLoad);
        image->setDetector(QVXMPlatform::defaultDetector(), needsPostprocessBGinDetector);
        created << image;
    }
    addImages(created, selectFirstAdded);
}

void OpenFileManager::addImages(const QList<SharedVxmImage>& images, bool selectFirstAdded)
{
    const int firstNew = m_images.size();
    // Taken before the list grows, to tell whether the visible page changes. With page size 4 and
    // page 0 already full, new images leave it as it was and no page signal is sent.
    const QList<SharedVxmImage> pageBefore = imagesOnCurrentPage();
    QStringList paths;
    for (const SharedVxmImage& image : images) {
        m_images << image;
        const QString path = image->filePath();
        if (!path.isEmpty()) {
            m_imagesByPath.insert(path, image);
            paths << path;
        }
    }
    if (images.isEmpty())
        return;
    emit openImagesChanged(m_images);
    emit openFilesChanged(paths, true);
    const QList<SharedVxmImage> pageAfter = imagesOnCurrentPage();
    if (!sameImages(pageBefore, pageAfter))
        emit currentPageChanged(pageAfter);
    // On a first load the index is still -1, which counts as page 0, so the page signal has just
    // gone out above; setCurrentFileIndex then sees page 0 again and sends only the index.
    if (selectFirstAdded && firstNew != m_currentIndex.load())
        setCurrentFileIndex(firstNew);
}

// ---- Current image and navigation ---------------------------------------------------

void OpenFileManager::emitCurrentIndex()
{
    const int current = m_currentIndex.load();
    emit currentFileIndexChanged(current, pageNumber(current), indexOnPage(current));
}

void OpenFileManager::setCurrentFileIndex(int index)
{
    const int old = m_currentIndex.load();
    if (index == old || m_images.isEmpty())
        return;
    // Sent while the old index is still stored, so listeners can finish with the old image.
    emit currentFileWillChange();
    // A delayed selection may arrive after images were closed; an index past the end falls back to
    // the last image, and negative ones become -1.
    index = std::min(index, m_images.size() - 1);
    const int current = index < 0 ? -1 : index;
    m_currentIndex.store(current);
    if (pageNumber(std::max(current, 0)) != pageNumber(std::max(old, 0)))
        emit currentPageChanged(pageImages(current));
    emitCurrentIndex();
}

void OpenFileManager::selectFileByIndex(int index)
{
    if (m_images.size() < 2 || index == m_currentIndex.load())
        return;
    // With this object as context the timer call is dropped if the manager is destroyed first. The
    // index is fixed now, not when the timer fires, and a later call does not cancel an earlier
    // one.
    QTimer::singleShot(kSelectionDelayMs, Qt::PreciseTimer, this, [this, index] { setCurrentFileIndex(index); });
}

void OpenFileManager::selectNextFile()
{
    const int count = m_images.size();
    if (count == 0)
        return;
    const int target = (m_currentIndex.load() + 1) % count;
    selectFileByIndex(target);
    // Goes out at once, before the delayed change, and also when there is just one image and
    // nothing will change.
    emit nextFileSelected(target);
}

void OpenFileManager::selectPreviousFile()
{
    const int count = m_images.size();
    if (count == 0)
        return;
    const int target = ((count + m_currentIndex.load() - 1) % count + count) % count;
    selectFileByIndex(target);
    emit previousFileSelected(target);
}

void OpenFileManager::selectFirstFile()
{
    selectFileByIndex(0);
}

void OpenFileManager::selectLastFile()
{
    selectFileByIndex(m_images.size() - 1);
}

void OpenFileManager::selectNextPage()
{
    const int pages = lastPageNumber() + 1;
    selectFileByIndex(m_pageSize * ((currentPageNumber() + 1) % pages));
}

void OpenFileManager::selectPreviousPage()
{
    const int page = currentPageNumber() == 0 ? lastPageNumber() : currentPageNumber() - 1;
    // Going back lands on the last image of the page: page 0 of size 4 gives index 3, and wrapping
    // to page 2 of 10 images gives min(11, 9) = 9.
    const int target = std::max(0, std::min(m_pageSize * (page + 1) - 1, m_images.size() - 1));
    selectFileByIndex(target);
}

void OpenFileManager::selectFirstPage()
{
    selectFileByIndex(0);
}

void OpenFileManager::selectLastPage()
{
    selectFileByIndex(m_pageSize * lastPageNumber());
}

void OpenFileManager::selectFileByIndexOnCurrentPage(int idxOnPage)
{
    selectFileByIndex(idxOnPage + m_pageSize * currentPageNumber());
}

void OpenFileManager::setFilmstripVisibleRange(int indexLeft, int indexRight)
{
    if (indexLeft >= 0) {
        // Known left edge: the right one is held between left and left + 20, so 5 and 100 become 5
        // and 25.
        indexRight = std::max(std::min(indexLeft + kFilmstripSpan, indexRight), indexLeft);
    } else if (indexRight < 0) {
        return;
    } else {
        // Known right edge alone: 50 gives a left edge of 30. Near the start the result can stay
        // negative and is clamped below.
        indexLeft = std::max(indexRight - kFilmstripSpan, indexLeft);
    }
    const int last = m_images.size() - 1;
    const int left = std::max(0, std::min(last, indexLeft));
    m_filmstripLeft.store(left);
    m_filmstripRight.store(std::max(left, std::min(last, indexRight)));
    const QList<SharedVxmImage> visible = imagesVisibleOnFilmstrip();
    if (!visible.isEmpty())
        emit requestPreloadImages(visible);
}

// ---- Closing --------------------------------------------------------------------------

void OpenFileManager::forgetPath(const QString& path)
{
    if (!path.isEmpty())
        m_imagesByPath.remove(path);
    Environment::aspectsCache.remove(path);
    if (pixmapCacheForgetsClosedFiles())
        QPixmapCache::remove(path);
}

void OpenFileManager::removeCurrentImage()
{
    const int current = m_currentIndex.load();
    if (current < 0 || current >= m_images.size())
        return;
    emit currentFileWillChange();
    forgetPath(m_images.at(current)->filePath());
    m_images.removeAt(current);
    emit openImagesChanged(m_images);
    // With false the signal carries the complete remaining list; with true, in addImages, just the
    // added paths.
    emit openFilesChanged(files(), false);
    // The following image moves into the freed place; closing the last of 5 gives min(4, 3) = 3.
    m_currentIndex.store(m_images.isEmpty() ? -1 : std::min(current, m_images.size() - 1));
    emit currentPageChanged(imagesOnCurrentPage());
    emitCurrentIndex();
    emit imagesClosed();
}

void OpenFileManager::removeImages(const QList<SharedVxmImage>& images)
{
    if (images.isEmpty())
        return;
    emit currentFileWillChange();
    // Held as a pointer, not an index, so it can be found again after earlier entries are removed.
    const SharedVxmImage current = currentImage();
    const int countBefore = m_images.size();
    const QList<SharedVxmImage> pageBefore = imagesOnCurrentPage();
    for (const SharedVxmImage& image : images) {
        if (!image)
            continue;
        const int at = m_images.indexOf(image);
        if (at >= 0)
            m_images.removeAt(at);
        forgetPath(image->filePath());
    }
    if (m_images.size() == countBefore)
        return;
    emit openImagesChanged(m_images);
    emit openFilesChanged(files(), false);
    const int stillOpen = current ? m_images.indexOf(current) : -1;
    if (stillOpen >= 0) {
        // The index follows the image: with current 5 and images 1 and 2 closed it becomes 3. If
        // it is unchanged, the call does nothing.
        setCurrentFileIndex(stillOpen);
    } else {
        const int index = m_currentIndex.load();
        // The current image was closed too, so whatever now stands at its index takes over, or
        // else the last image. Without a current image the -1 stays.
        m_currentIndex.store(m_images.isEmpty() ? -1 : std::min(index, m_images.size() - 1));
        const QList<SharedVxmImage> pageAfter = imagesOnCurrentPage();
        if (!sameImages(pageBefore, pageAfter))
            emit currentPageChanged(pageAfter);
        emitCurrentIndex();
    }
    emit imagesClosed();
}

void OpenFileManager::removeFiles(const QStringList& paths)
{
    QList<SharedVxmImage> found;
    // Looks up the path exactly as the image reports it, not by file identity; unknown paths are
    // skipped.
    for (const QString& path : paths)
        if (const SharedVxmImage image = m_imagesByPath.value(path))
            found << image;
    removeImages(found);
}

void OpenFileManager::removeByIndex(int index)
{
    if (index == m_currentIndex.load())
        removeCurrentImage();
    else
        removeImages({ m_images.at(index) });
}

void OpenFileManager::removeAllImages()
{
    const QList<SharedVxmImage> all = m_images; // removeImages changes m_images
    removeImages(all);
    m_bgApplied = false;
    m_bgRgb = 0;
}
