// The open-file list: opening, paging, selecting, the film-strip range and
// closing.
#include "OpenFileManager.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QPixmapCache>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include "Environment.h"
#include "Preset.h"

namespace {

// Builds documents straight from made-up paths, numbered from 0, so the list can be tested without
// files on disk. The prefix keeps separate batches apart.
QList<SharedVxmImage> documents(int count, const QString& prefix = QStringLiteral("/photos/img"))
{
    QList<SharedVxmImage> result;
    for (int i = 0; i < count; ++i)
        result << SharedVxmImage(new VxmImage(QStringLiteral("%1_%2.jpg").arg(prefix).arg(i)), &QObject::deleteLater);
    return result;
}

// Documents are released with deleteLater(), which only posts an event. Sending those events here
// destroys them at once, without a running event loop; the null receiver means all objects.
void deleteLaterObjects()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The arguments of the last currentFileIndexChanged.
QList<int> lastIndexChange(const QSignalSpy& spy)
{
    // The values are the index, the page and the position on that page: index 7 with six images to
    // a page gives 7, 1, 1. The spy must already hold a signal, since last() on an empty list is
    // invalid.
    const QList<QVariant> args = spy.last();
    return { args.at(0).toInt(), args.at(1).toInt(), args.at(2).toInt() };
}

class OpenFiles : public ::testing::Test {
protected:
    // The supported types are static state, so they are set before each test and not just once.
    void SetUp() override { Environment::setSupportedFileTypes({ "JPEG", "TIF", "BMP", "PNG" }); }

    // A list of count documents with the given one current.
    void open(int count, int current, int pageSize)
    {
        // The page size comes first, so the images are added and the index is set with the final
        // paging. Spies made after open() see none of the signals it causes.
        m_list.setPageSize(pageSize);
        m_list.addImages(documents(count), false);
        m_list.setCurrentFileIndex(current);
    }

    // Runs a selection and waits for its deferred change.
    int select(void (OpenFileManager::*operation)())
    {
        // wait() counts only signals that arrive while it runs. A change announced directly inside
        // the operation would therefore time out and return -100, which cannot be mistaken for an
        // index or for the -1 of an empty list.
        QSignalSpy changed(&m_list, &OpenFileManager::currentFileIndexChanged);
        (m_list.*operation)();
        if (!changed.wait(2000))
            return -100;
        return changed.last().at(0).toInt();
    }

    OpenFileManager m_list { nullptr, 1 };
};

} // namespace

TEST_F(OpenFiles, AnEmptyListAnswersEmptyAndIgnoresSelections)
{
    QSignalSpy anything(&m_list, &OpenFileManager::currentFileIndexChanged);
    QSignalSpy willChange(&m_list, &OpenFileManager::currentFileWillChange);
    QSignalSpy next(&m_list, &OpenFileManager::nextFileSelected);
    EXPECT_TRUE(m_list.currentFile().isEmpty());
    EXPECT_TRUE(m_list.currentImage().isNull());
    EXPECT_EQ(m_list.lastPageNumber(), 0);
    EXPECT_TRUE(m_list.imagesOnCurrentPage().isEmpty());
    EXPECT_TRUE(m_list.filesOnCurrentPage().isEmpty());
    m_list.setCurrentFileIndex(0);
    m_list.selectNextFile();
    m_list.selectPreviousFile();
    m_list.selectNextPage();
    m_list.selectPreviousPage();
    m_list.selectLastPage();
    m_list.selectFileByIndexOnCurrentPage(2);
    // Selections take effect later through the event loop, so checking the spies at once would
    // prove nothing; the pause gives a wrongly scheduled change time to arrive.
    QTest::qWait(150);
    EXPECT_EQ(anything.count(), 0);
    EXPECT_EQ(willChange.count(), 0);
    EXPECT_EQ(next.count(), 0);
}

TEST_F(OpenFiles, PagesWrapAroundTheList)
{
    // Each row starts at one index, runs one selection and names the index it must reach.
    struct Case {
        int from;
        void (OpenFileManager::*operation)();
        int to;
    } const cases[] = {
        { 13, &OpenFileManager::selectNextPage, 0 },
        { 2, &OpenFileManager::selectNextPage, 6 },
        { 2, &OpenFileManager::selectPreviousPage, 13 },
        { 8, &OpenFileManager::selectPreviousPage, 5 },
        { 3, &OpenFileManager::selectLastPage, 12 },
        { 9, &OpenFileManager::selectFirstPage, 0 },
        { 13, &OpenFileManager::selectNextFile, 0 },
        { 0, &OpenFileManager::selectPreviousFile, 13 },
        { 4, &OpenFileManager::selectLastFile, 13 },
    };
    // Fourteen images at six to a page give indexes 0 to 5, 6 to 11 and 12 to 13. Going forward
    // lands on the first image of a page (2 to 6), going back on the last one (8 to 5), and both
    // wrap at the ends (13 to 0, 2 to 13).
    open(14, 0, 6);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        m_list.setCurrentFileIndex(c.from);
        // Setting the index directly takes effect at once, unlike the selections, so no waiting is
        // needed here.
        ASSERT_EQ(m_list.currentFileIndex(), c.from);
        EXPECT_EQ(select(c.operation), c.to);
    }
    m_list.setCurrentFileIndex(8);
    // Index 8 is on page 1, which starts at 6, so position 3 means index 9.
    m_list.selectFileByIndexOnCurrentPage(3);
    // The spy may be created after the call because the change is still waiting for the event
    // loop, which first runs inside wait().
    QSignalSpy changed(&m_list, &OpenFileManager::currentFileIndexChanged);
    ASSERT_TRUE(changed.wait(2000));
    EXPECT_EQ(lastIndexChange(changed), (QList<int> { 9, 1, 3 }));
}

TEST_F(OpenFiles, ChangingTheIndexAnnouncesPageAndPosition)
{
    open(14, 0, 6);
    QSignalSpy willChange(&m_list, &OpenFileManager::currentFileWillChange);
    QSignalSpy pages(&m_list, &OpenFileManager::currentPageChanged);
    QSignalSpy changed(&m_list, &OpenFileManager::currentFileIndexChanged);
    m_list.setCurrentFileIndex(4); // same page
    EXPECT_EQ(pages.count(), 0);
    m_list.setCurrentFileIndex(7);
    ASSERT_EQ(pages.count(), 1);
    EXPECT_EQ(pages.last().at(0).value<QList<SharedVxmImage>>(), m_list.images().mid(6, 6));
    EXPECT_EQ(lastIndexChange(changed), (QList<int> { 7, 1, 1 }));

    m_list.setCurrentFileIndex(7);
    // The two announcements belong to indexes 4 and 7; asking for 7 again adds none.
    EXPECT_EQ(willChange.count(), 2);
    // Past the end clamps to the last image.
    m_list.setCurrentFileIndex(99);
    // Index 13 is on page 2, which starts at 12, so its position is 1.
    EXPECT_EQ(lastIndexChange(changed), (QList<int> { 13, 2, 1 }));
    EXPECT_EQ(m_list.imagesOnCurrentPage(), m_list.images().mid(12, 2));
    // One past the end again clamps to the index already current and still announces.
    m_list.setCurrentFileIndex(50);
    // Four changes for the requests 4, 7, 99 and 50. The repeated 7 is dropped but 50 is not, so
    // the test for "no change" must look at the requested index before it is clamped to 13.
    EXPECT_EQ(changed.count(), 4);
    EXPECT_EQ(willChange.count(), 4);
}

TEST_F(OpenFiles, OneImageSchedulesNothingButReportsTheTarget)
{
    open(1, 0, 1);
    QSignalSpy next(&m_list, &OpenFileManager::nextFileSelected);
    QSignalSpy changed(&m_list, &OpenFileManager::currentFileIndexChanged);
    m_list.selectNextFile();
    // Reported during the call itself, before any event loop runs. With one image the next one
    // wraps to index 0, which is already current, so no index change follows.
    ASSERT_EQ(next.count(), 1);
    EXPECT_EQ(next.last().at(0).toInt(), 0);
    QTest::qWait(150);
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(OpenFiles, OpeningTakesImagesByContentAndOthersBySuffix)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage picture(8, 8, QImage::Format_RGB888);
    picture.fill(Qt::gray);
    // JPEG data under a foreign suffix must be found by its content, while the text file named
    // .jpg is accepted for its suffix alone.
    const QString jpegNamedOdd = dir.filePath(QStringLiteral("photo.dat"));
    ASSERT_TRUE(picture.save(jpegNamedOdd, "JPEG"));
    const QString textNamedJpeg = dir.filePath(QStringLiteral("notes.jpg"));
    const QString plainText = dir.filePath(QStringLiteral("notes.txt"));
    for (const QString& path : { textNamedJpeg, plainText }) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("just text\n");
    }

    auto preset = QSharedPointer<Preset>::create();
    m_list.setDefaultPreset(preset);
    QSignalSpy files(&m_list, &OpenFileManager::openFilesChanged);
    // The first path is listed twice and must open once; plainText fails both by content and by
    // suffix.
    m_list.addFiles({ jpegNamedOdd, plainText, textNamedJpeg, jpegNamedOdd }, true, true);
    EXPECT_EQ(m_list.files(), (QStringList { jpegNamedOdd, textNamedJpeg }));
    // One signal for the whole batch, not one for each file.
    ASSERT_EQ(files.count(), 1);
    EXPECT_EQ(files.last().at(0).toStringList(), m_list.files());
    EXPECT_TRUE(files.last().at(1).toBool());
    EXPECT_EQ(m_list.currentFileIndex(), 0);

    const SharedVxmImage first = m_list.images().first();
    EXPECT_EQ(first->preset(), preset);
    // The default preset is part of opening, so it must not leave a step that the user could undo.
    EXPECT_EQ(first->undoStack()->count(), 0);
    ASSERT_NE(first->detector(), nullptr);
    EXPECT_TRUE(first->needsPostprocessBGinDetector());
    EXPECT_FALSE(first->needsCategoryPreset()); // no scene engine installed

    // Already open: nothing added, nothing announced.
    m_list.addFiles({ jpegNamedOdd }, true, false);
    EXPECT_EQ(files.count(), 1);
    QSignalSpy open(&m_list, &OpenFileManager::openImagesChanged);
    m_list.setFiles({ jpegNamedOdd, textNamedJpeg });
    EXPECT_EQ(open.count(), 0);
    // The same document object is still there: setting an unchanged list must not reopen files,
    // which would lose their edits.
    EXPECT_EQ(m_list.images().first(), first);
    // A shorter list closes what it leaves out, and the remaining image takes index 0.
    m_list.setFiles({ textNamedJpeg });
    EXPECT_EQ(m_list.files(), QStringList { textNamedJpeg });
    EXPECT_EQ(m_list.currentFileIndex(), 0);
}

TEST_F(OpenFiles, ClosingMovesTheCurrentIndex)
{
    open(5, 4, 1);
    QSignalSpy changed(&m_list, &OpenFileManager::currentFileIndexChanged);
    QSignalSpy closed(&m_list, &OpenFileManager::imagesClosed);
    QSignalSpy files(&m_list, &OpenFileManager::openFilesChanged);
    m_list.removeCurrentImage();
    // The last image was current, so the index falls back from 4 to 3. With one image to a page,
    // the page equals the index and the position is 0.
    EXPECT_EQ(lastIndexChange(changed), (QList<int> { 3, 3, 0 }));
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(files.last().at(0).toStringList(), m_list.files());
    EXPECT_FALSE(files.last().at(1).toBool());

    for (const int pageSize : { 6, 1 }) {
        SCOPED_TRACE(pageSize);
        OpenFileManager single(nullptr, pageSize);
        single.addImages(documents(1), true);
        QSignalSpy last(&single, &OpenFileManager::currentFileIndexChanged);
        single.removeCurrentImage();
        // With nothing left, index and page are both -1. The position matches the C++ remainder of
        // the index by the page size: -1 % 6 is -1, but -1 % 1 is 0.
        EXPECT_EQ(lastIndexChange(last), (QList<int> { -1, -1, pageSize == 6 ? -1 : 0 }));
    }
}

TEST_F(OpenFiles, ClosingOthersKeepsTheCurrentImage)
{
    open(6, 3, 1);
    const SharedVxmImage current = m_list.currentImage();
    QSignalSpy changed(&m_list, &OpenFileManager::currentFileIndexChanged);
    m_list.removeImages({ m_list.images().at(0), m_list.images().at(5) });
    EXPECT_EQ(m_list.currentImage(), current);
    // Only the removal of index 0, in front of the current image, shifts it from 3 to 2; removing
    // index 5 behind it does not.
    EXPECT_EQ(lastIndexChange(changed), (QList<int> { 2, 2, 0 }));
    // A path that is not open is skipped and the rest are still closed. The image now first is the
    // original number 1, so the current one moves to index 1.
    m_list.removeFiles({ QStringLiteral("/not/open.jpg"), m_list.images().at(0)->filePath() });
    EXPECT_EQ(m_list.currentImage(), current);
    EXPECT_EQ(m_list.images().size(), 3);
    // Index 2 is the image right behind the current one, which therefore keeps its place.
    m_list.removeByIndex(2);
    EXPECT_EQ(m_list.images().size(), 2);
    EXPECT_EQ(m_list.currentImage(), current);
}

TEST_F(OpenFiles, ClosedDocumentsAreFreedAndForgotten)
{
    // QPointer does not keep a document alive and turns null when it is destroyed, so it shows
    // whether the list really let go.
    QList<QPointer<VxmImage>> watched;
    {
        // The block ends the life of this local list; its references would otherwise keep the
        // closed documents alive.
        QList<SharedVxmImage> opened = documents(3);
        for (const SharedVxmImage& image : opened)
            watched << QPointer<VxmImage>(image.data());
        m_list.addImages(opened, true);
    }
    const QString path = m_list.images().at(1)->filePath();
    // Both caches are keyed by file path. The entries are planted here so that their absence later
    // shows that closing removed them.
    Environment::aspectsCache.insert(path, 1.5);
    QPixmap pixmap(4, 4);
    QPixmapCache::insert(path, pixmap);

    m_list.removeByIndex(1);
    deleteLaterObjects();
    EXPECT_TRUE(watched.at(1).isNull());
    EXPECT_FALSE(watched.at(0).isNull());
    EXPECT_FALSE(Environment::aspectsCache.contains(path));
    EXPECT_FALSE(QPixmapCache::find(path, &pixmap));

    m_list.removeAllImages();
    deleteLaterObjects();
    EXPECT_TRUE(watched.at(0).isNull());
    EXPECT_TRUE(watched.at(2).isNull());
    EXPECT_EQ(m_list.currentFileIndex(), -1);
}

TEST_F(OpenFiles, TheFilmStripRangeDecidesWhatIsPreloaded)
{
    // Nothing sets a current index here. If image 0 were current, its neighbours up to index 9
    // would count as visible and the check on index 3 would fail.
    m_list.addImages(documents(100), false);
    EXPECT_EQ(m_list.imagesVisibleOnFilmstrip().size(), 100); // before any report
    QSignalSpy preload(&m_list, &OpenFileManager::requestPreloadImages);
    // Two negative ends mean that no range is known: nothing is preloaded and all images still
    // count as visible.
    m_list.setFilmstripVisibleRange(-1, -1);
    EXPECT_EQ(preload.count(), 0);
    EXPECT_EQ(m_list.imagesVisibleOnFilmstrip().size(), 100);

    // The result is narrower than the reported range. The expected bounds fit nine images on
    // either side of index 13, ten past the reported start.
    m_list.setFilmstripVisibleRange(3, 40);
    ASSERT_EQ(preload.count(), 1);
    const QList<SharedVxmImage> visible = preload.last().at(0).value<QList<SharedVxmImage>>();
    EXPECT_EQ(visible, m_list.images().mid(4, 19)); // indexes 4 to 22
    EXPECT_FALSE(m_list.isIndexVisibleOnFilmstrip(3));
    EXPECT_FALSE(m_list.isIndexVisibleOnFilmstrip(23));

    // The neighbourhood of the current image counts as well.
    m_list.setCurrentFileIndex(60);
    // Nine neighbours on either side of index 60 give 51 to 69, so both edges are checked from
    // inside and outside.
    EXPECT_TRUE(m_list.isIndexVisibleOnFilmstrip(51));
    EXPECT_FALSE(m_list.isIndexVisibleOnFilmstrip(50));
    EXPECT_TRUE(m_list.isIndexVisibleOnFilmstrip(69));
    EXPECT_FALSE(m_list.isIndexVisibleOnFilmstrip(70));

    // With only the end known, the bounds are counted back from it: 50 - 19 = 31 is the first
    // visible index.
    m_list.setFilmstripVisibleRange(-1, 50);
    EXPECT_TRUE(m_list.isIndexVisibleOnFilmstrip(31));
    EXPECT_FALSE(m_list.isIndexVisibleOnFilmstrip(30));
}

TEST_F(OpenFiles, ImagesWithoutPathArePagedButNeverNamed)
{
    QSignalSpy files(&m_list, &OpenFileManager::openFilesChanged);
    // A document with an empty path, which the list must hold and show although no file name can
    // be reported for it.
    SharedVxmImage host(new VxmImage(QString()), &QObject::deleteLater);
    m_list.addImages({ host }, true);
    m_list.addImages(documents(1), false);
    EXPECT_EQ(m_list.images().size(), 2);
    // Adding with false leaves the current image alone, so the first document stays current.
    EXPECT_EQ(m_list.currentImage(), host);
    ASSERT_EQ(files.count(), 2);
    // The signal is sent even though the only image has no name, and its list of paths is then
    // empty rather than holding an empty string.
    EXPECT_TRUE(files.at(0).at(0).toStringList().isEmpty());
    EXPECT_EQ(files.at(1).at(0).toStringList().size(), 1);
    // An empty path must not match the document without one, or this call would close it.
    m_list.removeFiles({ QString() });
    EXPECT_EQ(m_list.images().size(), 2);
}

TEST_F(OpenFiles, PageSizeChangesAnnounceThePageAgain)
{
    open(10, 7, 1);
    QSignalSpy pages(&m_list, &OpenFileManager::currentPageChanged);
    QSignalSpy changed(&m_list, &OpenFileManager::currentFileIndexChanged);
    // Setting the size already in use is not a change and must stay silent.
    m_list.setPageSize(1);
    EXPECT_EQ(pages.count(), 0);
    m_list.setPageSize(6);
    ASSERT_EQ(pages.count(), 1);
    EXPECT_EQ(pages.last().at(0).value<QList<SharedVxmImage>>(), m_list.images().mid(6, 4));
    // The index is still 7, but its page and position go from 7 and 0 to 1 and 1, so the index
    // signal is sent again. Page 1 holds only the four images from 6 to 9.
    EXPECT_EQ(lastIndexChange(changed), (QList<int> { 7, 1, 1 }));
}
