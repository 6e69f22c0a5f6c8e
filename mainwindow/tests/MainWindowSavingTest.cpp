// The window's save jobs over the real engine host: the front job behind
// its progress dialog closes what it saved and keeps what failed; the
// background job counts in the progress label and leaves the done marker;
// a window closed while its front job runs goes without a hang.

#include "BatchSaveFixture.h"

#include "MainWindow.h"

#include "ui_mainwindow.h"

#include "EventLoopWaits.h"
#include "ImageLoader.h"
#include "MainWindowOptions.h"
#include "OpenFileManager.h"

#include <QDialog>
#include <QLabel>
#include <QProgressDialog>
#include <QThreadPool>

#include <memory>

using savetest::BatchSaveTest;
using testwaits::waitUntil;

namespace {

class WindowSaving : public BatchSaveTest {
protected:
    void SetUp() override
    {
        BatchSaveTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        Environment::initApp(QStringLiteral("Orbeline"), QStringLiteral("Window Saving Test"), QStringLiteral("1"));
        MainWindow::setModalRunner([](QDialog*) { return int(QDialog::Rejected); });
        m_window = std::make_unique<MainWindow>(nullptr, nullptr, new MainWindowOptions);
    }

    void TearDown() override
    {
        m_window.reset();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MainWindow::setModalRunner({});
    }

    JobConfiguration toFolder(int layoutMode = 0) const
    {
        JobConfiguration c;
        c.sourceDir = QDir(path(QStringLiteral("src")));
        c.destinationMode = 0;
        c.destination = path(QStringLiteral("out"));
        c.layoutMode = layoutMode;
        return c;
    }

    // Three photographs and, with broken, a JPEG that no decoder reads.
    QList<SharedVxmImage> openPhotos(bool broken)
    {
        QList<SharedVxmImage> images;
        const char* const photos[] = { "astronaut.png", "coffee.png", "chelsea.png" };
        for (int i = 0; i < 3; ++i)
            images << document(writePhoto(QStringLiteral("src/%1.jpg").arg(i), photos[i]));
        if (broken) {
            const QString file = path(QStringLiteral("src/broken.jpg"));
            QFile f(file);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("not a picture");
            f.close();
            images << document(file);
        }
        m_window->fileManager()->addImages(images, true);
        return images;
    }

    std::unique_ptr<MainWindow> m_window;
};

} // namespace

TEST_F(WindowSaving, FrontJobClosesWhatItSavedAndKeepsWhatFailed)
{
    const QList<SharedVxmImage> images = openPhotos(true);
    m_window->saveAndCloseImagesWithProgress(images, toFolder());
    ASSERT_TRUE(waitUntil([&] { return m_window->fileManager()->images().size() == 1; }, 120000));
    EXPECT_EQ(m_window->fileManager()->images(), QList<SharedVxmImage> { images.at(3) });
    auto* dialog = m_window->findChild<QProgressDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->maximum(), 4);
    EXPECT_EQ(dialog->value(), 4); // failures advance it too
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("out/%1.jpg").arg(i)))) << i;
    // The closed images leave the cache (their unloading may still be
    // under way); the window may show the one kept.
    const auto closedCached = [&] {
        const QList<SharedVxmImage> cached = m_window->imageLoader()->imagesInCache();
        return cached.contains(images.at(0)) || cached.contains(images.at(1)) || cached.contains(images.at(2));
    };
    EXPECT_TRUE(waitUntil([&] { return !closedCached(); }, 20000));
}

TEST_F(WindowSaving, BackgroundJobCountsDownAndMarksTheEnd)
{
    const QList<SharedVxmImage> images = openPhotos(false);
    m_window->fileManager()->removeAllImages();
    JobConfiguration configuration = toFolder(1);
    configuration.doneMarkerPath = path(QStringLiteral("done.marker"));
    QLabel* label = m_window->form()->progressLabel;
    QStringList shown;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (shown.isEmpty() || shown.last() != label->text())
            shown << label->text();
    });
    watch.start(0);
    m_window->saveImages(images, configuration);
    EXPECT_EQ(label->text(), QStringLiteral("Saving: 3"));
    shown << label->text();
    ASSERT_TRUE(waitUntil([&] { return m_window->pendingSaves() == 0; }, 120000));
    // The label is cleared by the job's last report, which may still be
    // queued when the count reaches 0 on a busy machine.
    EXPECT_TRUE(waitUntil([&] { return !label->text().startsWith(QStringLiteral("Saving")); }, 10000))
        << label->text().toStdString();
    // The saving counts the label showed on the way go down from 3 (it
    // also shows the loading of the next images in between).
    int last = 3;
    for (const QString& text : shown) {
        if (!text.startsWith(QStringLiteral("Saving: ")))
            continue;
        const int count = text.mid(8).toInt();
        EXPECT_LE(count, last) << text.toStdString();
        last = count;
    }
    // The marker is written on saveFinished, which follows the last report.
    EXPECT_TRUE(waitUntil([&] { return QFileInfo::exists(configuration.doneMarkerPath); }, 10000));
    EXPECT_EQ(QFileInfo(configuration.doneMarkerPath).size(), 0);
}

TEST_F(WindowSaving, ClosingTheWindowDuringAFrontJobDoesNotHang)
{
    const QList<SharedVxmImage> images = openPhotos(false);
    m_window->saveAndCloseImagesWithProgress(images, toFolder());
    ASSERT_TRUE(waitUntil([&] { return m_window->findChild<QProgressDialog*>() != nullptr; }, 60000));
    m_window.reset();
    QThreadPool::globalInstance()->waitForDone();
    SUCCEED();
}
