// Opening files and folders, closing, copying settings and printing in the
// editing window. Dialogs are answered by the window's modal runner.

#include "MainWindow.h"

#include "ui_mainwindow.h"

#include "BaseCommand.h"
#include "Environment.h"
#include "EventLoopWaits.h"
#include "ImageLoader.h"
#include "ImageModel.h"
#include "MainWindowOptions.h"
#include "OpenFileManager.h"
#include "Preset.h"
#include "PresetGroup.h"
#include "QVXMPlatform.h"
#include "ScriptedEngineHost.h"
#include "VxmImageState.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QUndoStack>

#include <algorithm>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

using testwaits::waitFor;
using testwaits::waitUntil;

namespace {

// Runs the editing window's commands on empty files in a temporary folder, with the image loader
// fed by scripted engine hosts. A test sets up files and the planned dialog answers, calls a
// command, then reads back the recorded dialogs, the list of open files, the settings or an
// image's state. The fixture's modal runner stands between the window and its dialogs, so it must
// be in place while a window exists. Loading and some commands finish later, through the thread
// pool or posted events, so tests wait or process events before they check. The page layout test
// needs no window state and calls the drawing function directly with a bare model.
struct Shown {
    // One of "message", "files" or "print"; tests match on these exact words.
    QString kind;
    // The message text or the file dialog's title; empty for a print dialog.
    QString text;
    // For a file dialog this holds the folder it stood in when it was opened, not a text.
    QString informative;
};

class Commands : public ::testing::Test {
protected:
    // A failed assertion here skips the test body, but TearDown still runs, so TearDown has to
    // cope with a window that was not created.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        Environment::initApp(QStringLiteral("Orbeline"), QStringLiteral("Commands Test"), QStringLiteral("1"));
        Environment::setProductId("Lumvane Photo");
        Environment::setSupportedFileTypes({ QStringLiteral("JPEG"), QStringLiteral("TIFF") });
        // A default QSettings picks its store by the application's organisation and name, so this
        // comes after initApp. Clearing it keeps a path stored by one test from steering the
        // dialogs of the next.
        QSettings().clear();
        // The runner is static and captures the fixture, so it must be taken out again before the
        // fixture goes; TearDown does that.
        MainWindow::setModalRunner([this](QDialog* dialog) { return answer(dialog); });
        m_window = std::make_unique<MainWindow>(nullptr, nullptr, new MainWindowOptions);
        // Set before a test adds files, so that their loading meets the scripted host. The low
        // resolution flag is passed on because the host is made differently for it.
        m_window->imageLoader()->setPlatformFactory([this](QVXMPlatform::Modes modes, QObject* parent) {
            return new QVXMPlatform(m_script.makeHost(modes.testFlag(QVXMPlatform::LOWRES_ONLY)), false, parent);
        });
    }

    void TearDown() override
    {
        // The order matters: pool work ends first, the events it posted are then delivered while
        // the window still exists, and only after that is the window destroyed.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        m_window.reset();
        // Objects handed to deleteLater are not removed by a plain processEvents outside a running
        // event loop, so their deletion is requested by event type.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MainWindow::setModalRunner({});
        Environment::setSupportedFileTypes({});
    }

    // Stands in for running the dialog: it records what would be shown and returns the result code
    // the caller would get. A dialog of another kind is rejected without a record, so it does not
    // show up in m_shown.
    int answer(QDialog* dialog)
    {
        if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
            m_shown.push_back({ QStringLiteral("message"), box->text(), box->informativeText() });
            return QMessageBox::Ok;
        }
        if (auto* files = qobject_cast<QFileDialog*>(dialog)) {
            // Recorded before selectFile, which can move the dialog to the folder of the selected
            // file and so hide where it started.
            m_shown.push_back({ QStringLiteral("files"), files->windowTitle(), files->directory().absolutePath() });
            if (m_choice.isEmpty())
                return QDialog::Rejected;
            // Serves both dialogs: m_choice is a file for opening files and a folder for opening a
            // folder.
            files->selectFile(m_choice);
            return QDialog::Accepted;
        }
        if (auto* print = qobject_cast<QPrintDialog*>(dialog)) {
            m_shown.push_back({ QStringLiteral("print"), QString(), QString() });
            if (m_pdf.isEmpty())
                return QDialog::Rejected;
            // The output goes to a file, so the test needs no printer and can check the result.
            print->printer()->setOutputFormat(QPrinter::PdfFormat);
            print->printer()->setOutputFileName(m_pdf);
            return QDialog::Accepted;
        }
        return QDialog::Rejected;
    }

    // Makes an empty file, with its folders, and returns its full path. Nothing is written, so
    // such a file is a photograph by its name alone. The file is closed when the local QFile goes
    // out of scope.
    QString touch(const QString& relative)
    {
        const QString path = m_dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    }

    // Paths relative to the temporary folder, in the order of the file list, so that comparisons
    // check the order as well as the names.
    QStringList openNames() const
    {
        QStringList names;
        for (const SharedVxmImage& image : m_window->fileManager()->images())
            names << QDir(m_dir.path()).relativeFilePath(image->filePath());
        return names;
    }

    // Counts message boxes alone; file and print dialogs in m_shown are left out.
    int messages() const
    {
        int count = 0;
        for (const Shown& shown : m_shown)
            count += shown.kind == QLatin1String("message") ? 1 : 0;
        return count;
    }

    QTemporaryDir m_dir;
    // The platform factory reaches this through the fixture, so it has to outlive the window.
    EngineHostScript m_script;
    std::unique_ptr<MainWindow> m_window;
    // Oldest first. Tests with several cases clear it between them.
    std::vector<Shown> m_shown;
    // Full path to pick in the next file dialogs; empty means the person cancels.
    QString m_choice;
    // File to print into; empty means the print dialog is cancelled.
    QString m_pdf;
};

} // namespace

// ---- Opening -------------------------------------------------------------

TEST_F(Commands, AddingFilesAndFoldersKeepsTheSupportedOnesAndSaysSo)
{
    touch(QStringLiteral("f/a.jpg"));
    touch(QStringLiteral("f/b.jpg"));
    touch(QStringLiteral("f/sub/c.jpg"));
    const QString folder = m_dir.filePath(QStringLiteral("f"));
    const QString loose = touch(QStringLiteral("loose.jpg"));
    const QString text = touch(QStringLiteral("notes.txt"));
    struct Case {
        const char* name;
        std::function<void()> act;
        QStringList expected;
        bool message;
    };
    // A folder is expanded when it comes alone. Together with a file it counts as an unsupported
    // entry: folder "f" plus loose.jpg opens loose.jpg and brings up the message.
    const Case cases[] = {
        { "a dropped folder: its own files", [&] { m_window->addFiles({ folder }, true); },
            { "f/a.jpg", "f/b.jpg" }, false },
        { "open folder: then the subfolders'", [&] { m_window->openFilesRecursive(folder); },
            { "f/a.jpg", "f/b.jpg", "f/sub/c.jpg" }, false },
        { "a folder with a file", [&] { m_window->addFiles({ folder, loose }, true); }, { "loose.jpg" }, true },
        { "images and a text file",
            [&] {
                m_window->addFiles({ m_dir.filePath("f/a.jpg"), m_dir.filePath("f/b.jpg"), loose, text }, true);
            },
            { "f/a.jpg", "f/b.jpg", "loose.jpg" }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_window->fileManager()->removeAllImages();
        m_shown.clear();
        c.act();
        // A folder's own files come in directory order.
        QStringList names = openNames();
        // Sorts just the first two names, and only when both lie under "f/". A file from the
        // subfolder stays in third place, so the check that subfolders come last keeps its force.
        if (names.size() >= 2 && names.at(0).startsWith("f/") && names.at(1).startsWith("f/"))
            std::sort(names.begin(), names.begin() + 2);
        EXPECT_EQ(names, c.expected);
        // Fatal on purpose: the checks below read m_shown.front(), which is undefined on an empty
        // vector.
        ASSERT_EQ(messages(), c.message ? 1 : 0);
        if (c.message) {
            EXPECT_EQ(m_shown.front().text, QStringLiteral("One or more files are in unsupported format"));
            EXPECT_TRUE(m_shown.front().informative.startsWith(QStringLiteral("Supported files formats are: ")));
            EXPECT_TRUE(m_shown.front().informative.contains(QStringLiteral("JPEG")));
        }
    }

    // An open file again: not twice, and the current image stays.
    m_window->fileManager()->setCurrentFileIndex(1);
    // Builds on the last case, which left three files open. The file handed over again is at index
    // 0, while b.jpg at index 1 is current and has to stay so.
    m_window->addFiles({ m_dir.filePath("f/a.jpg") }, true);
    EXPECT_EQ(openNames(), QStringList({ "f/a.jpg", "f/b.jpg", "loose.jpg" }));
    EXPECT_EQ(m_window->fileManager()->currentFileIndex(), 1);
}

TEST_F(Commands, FilesDroppedOntoTheWindowAreOpened)
{
    const QString a = touch(QStringLiteral("d/a.jpg"));
    const QString b = touch(QStringLiteral("d/b.jpg"));
    const QString text = touch(QStringLiteral("d/notes.txt"));
    struct Case {
        const char* name;
        bool session;
        QList<QUrl> urls;
        bool accepted;
        QStringList opened;
        int messages;
    };
    const Case cases[] = {
        { "two photographs", true, { QUrl::fromLocalFile(a), QUrl::fromLocalFile(b) }, true, { "d/a.jpg", "d/b.jpg" },
            0 },
        { "a photograph and a text file", true, { QUrl::fromLocalFile(a), QUrl::fromLocalFile(text) }, true,
            { "d/a.jpg" }, 1 },
        { "a web address", true, { QUrl(QStringLiteral("https://example.org/a.jpg")) }, false, {}, 0 },
        { "the host's one image", false, { QUrl::fromLocalFile(a) }, false, {}, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* options = new MainWindowOptions;
        options->multiImageSession = c.session;
        options->allowUpdateCheck = false;
        options->companionMode = true;
        // The new window has its own image loader, so the platform factory from SetUp does not
        // reach it and is set again below.
        m_window = std::make_unique<MainWindow>(nullptr, nullptr, options);
        m_window->imageLoader()->setPlatformFactory([this](QVXMPlatform::Modes modes, QObject* parent) {
            return new QVXMPlatform(m_script.makeHost(modes.testFlag(QVXMPlatform::LOWRES_ONLY)), false, parent);
        });
        m_shown.clear();
        EXPECT_EQ(m_window->acceptDrops(), c.session);

        // The events keep a pointer to this data, so it has to live until both have been sent.
        QMimeData data;
        data.setUrls(c.urls);
        const QPoint centre = m_window->rect().center();
        // The enter event goes first, as in a real drag, and has to give the same answer as the
        // drop: a web address or a window without a session refuses both.
        QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_window.get(), &enter);
        EXPECT_EQ(enter.isAccepted(), c.accepted);
        QDropEvent drop(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_window.get(), &drop);
        EXPECT_EQ(drop.isAccepted(), c.accepted);
        // Nothing is opened inside the drop itself.
        EXPECT_TRUE(openNames().isEmpty());
        // Opening is queued by the drop, so the files appear once events are processed. The
        // unsupported file's message comes up by then too.
        QCoreApplication::processEvents();
        EXPECT_EQ(openNames(), c.opened);
        EXPECT_EQ(messages(), c.messages);
        if (!c.opened.isEmpty())
            EXPECT_EQ(m_window->fileManager()->currentFileIndex(), 0);
        // Lets this window's loading finish and deliver its results before the next case replaces
        // the window.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
}

TEST_F(Commands, DialogsStartWhereTheLastChoiceWas)
{
    const QString first = touch(QStringLiteral("F/one.jpg"));
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);

    // No choice is set yet, so this dialog is cancelled; it is still recorded, which gives the
    // count of one.
    m_window->openFilesDialog();
    ASSERT_EQ(m_shown.size(), 1u);
    EXPECT_EQ(m_shown.back().text, QStringLiteral("Select one or more files to open"));

    m_choice = first;
    m_window->openFilesDialog();
    // The setting holds the full path of the file, not its folder. The folder dialog therefore has
    // to derive its start: from "F/one.jpg" it opens in "F".
    EXPECT_EQ(QSettings().value(QStringLiteral("LastOpenPath")).toString(), first);
    EXPECT_EQ(openNames(), QStringList { "F/one.jpg" });

    // The folder dialog starts in the folder of the chosen file.
    m_choice.clear();
    m_window->on_actionOpenFolder_triggered();
    EXPECT_EQ(m_shown.back().text, QStringLiteral("Select Source folder"));
    EXPECT_EQ(m_shown.back().informative, QFileInfo(first).absolutePath());

    touch(QStringLiteral("G/two.jpg"));
    m_choice = m_dir.filePath(QStringLiteral("G"));
    m_window->on_actionOpenFolder_triggered();
    // After a folder is chosen the setting holds the folder itself, so the stored path can be
    // either a file or a folder.
    EXPECT_EQ(QSettings().value(QStringLiteral("LastOpenPath")).toString(), m_choice);
    Q_UNUSED(pictures);
}

// ---- Closing and settings ------------------------------------------------------

TEST_F(Commands, ClosingTheLastImageHidesTheSplitLabels)
{
    for (int i = 0; i < 2; ++i)
        touch(QStringLiteral("%1.jpg").arg(i));
    m_window->addFiles({ m_dir.filePath("0.jpg"), m_dir.filePath("1.jpg") }, true);
    Ui_MainWindow* ui = m_window->form();
    // The checks use isHidden, which reads each label's own state. isVisible would also depend on
    // the window being shown, which this test does not do.
    const QList<QLabel*> labels { ui->before_h_label, ui->before_v_label, ui->after_h_label, ui->after_v_label };
    // The window starts with them hidden; a before/after view shows them.
    for (QLabel* label : labels)
        label->show();
    // One of the two images is still open after this, so the labels must stay; the second close
    // empties the list and hides them.
    m_window->on_actionClose_triggered();
    for (QLabel* label : labels)
        EXPECT_FALSE(label->isHidden()) << label->objectName().toStdString();
    m_window->on_actionClose_triggered();
    EXPECT_TRUE(m_window->fileManager()->images().isEmpty());
    for (QLabel* label : labels)
        EXPECT_TRUE(label->isHidden()) << label->objectName().toStdString();
}

TEST_F(Commands, CloseAllUnloadsEveryCachedImage)
{
    QStringList paths;
    for (int i = 0; i < 3; ++i)
        paths << touch(QStringLiteral("%1.jpg").arg(i));
    m_window->addFiles(paths, true);
    // Shown or only preloaded, all go.
    for (const SharedVxmImage& image : m_window->fileManager()->images())
        ASSERT_TRUE(waitFor(m_window->imageLoader()->loadForDisplay(image)));
    // Without this an empty cache at the end would prove nothing.
    ASSERT_EQ(m_window->imageLoader()->imagesInCache().size(), 3);
    m_window->on_actionCloseAll_triggered();
    EXPECT_TRUE(m_window->fileManager()->images().isEmpty());
    // The file list is empty at once, but the cache may be emptied later, so this waits.
    ASSERT_TRUE(waitUntil([&] { return m_window->imageLoader()->imagesInCache().isEmpty(); }));
}

TEST_F(Commands, PasteWaitsForACopyAndIsOneUndoStep)
{
    m_window->addFiles({ touch(QStringLiteral("a.jpg")), touch(QStringLiteral("b.jpg")) }, true);
    PresetGroup group(QStringLiteral("Group"));
    for (const SharedVxmImage& image : m_window->fileManager()->images()) {
        // A preset for each image: with a shared one, the change made to the first would show on
        // the second without a paste.
        auto preset = QSharedPointer<Preset>::create();
        group.appendPreset(preset);
        // NO_PUSH keeps the preparation out of the undo history, which is counted below.
        image->setPreset(preset, QString(), NO_PUSH);
    }
    QAction* paste = m_window->form()->actionPasteSettings;
    EXPECT_FALSE(paste->isEnabled());
    m_window->setCurrentImage();
    const SharedVxmImage first = m_window->currentImage();
    // A copy, changed and handed back through setCorrectionParams, so the image takes the value by
    // its normal route.
    VXMParams params = *first->preset()->params(0);
    params.iTCC = 42;
    first->setCorrectionParams(params, QStringLiteral("test"), NO_PUSH);
    ASSERT_EQ(first->preset()->params(0)->iTCC, 42);
    m_window->on_actionCopySettings_triggered();
    EXPECT_TRUE(paste->isEnabled());

    // The index is moved and the current image then set by hand; the assertion below makes sure
    // the paste does not land on the image copied from.
    m_window->fileManager()->setCurrentFileIndex(1);
    m_window->setCurrentImage();
    const SharedVxmImage second = m_window->currentImage();
    ASSERT_NE(second, first);
    const int commands = second->undoStack()->count();
    m_window->on_actionPasteSettings_triggered();
    ASSERT_EQ(second->undoStack()->count(), commands + 1);
    // Steps are numbered from zero, so the count taken before the paste is the index of the step
    // it added.
    const auto* command = dynamic_cast<const BaseCommand<VxmImageState>*>(second->undoStack()->command(commands));
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->cmdId(), QStringLiteral("setCurrentParams"));
    EXPECT_EQ(second->preset()->params(0)->iTCC, 42);
}

// ---- Printing --------------------------------------------------------------

namespace {

// A 300 × 200 picture with a red top-left quadrant on blue.
QImage quadrantPicture()
{
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QPainter painter(&image);
    painter.fillRect(0, 0, 150, 100, Qt::red);
    return image;
}

} // namespace

TEST_F(Commands, PrintedPageShowsTheCropAsTheViewsDo)
{
    struct Case {
        const char* name;
        QTransform transform;
        QRectF crop; // unit space of the transformed image
        QRect printed; // where the picture lands on a 480 × 660 page
        QPoint red; // a page point inside the red quadrant
    };
    // The picture keeps its shape, takes the smaller of the two page ratios as its scale and is
    // centred. For the plain case 480/300 = 1.6 and 660/200 = 3.3, so 1.6 wins, giving 320 pixels
    // of height and (660 - 320) / 2 = 170 above. Turned, 660/300 = 2.2 wins over 480/200 = 2.4,
    // giving 440 pixels of width and 20 on the left.
    const Case cases[] = {
        // Scale 1.6: 480 × 320, centred vertically.
        { "plain", QTransform(), QRectF(0, 0, 1, 1), QRect(0, 170, 480, 320), QPoint(100, 250) },
        // Turned a quarter clockwise: 200 × 300 at scale 2.2, red top right.
        { "rotated", QTransform().rotate(90), QRectF(0, 0, 1, 1), QRect(20, 0, 440, 660), QPoint(400, 100) },
        { "flipped", QTransform::fromScale(-1, 1), QRectF(0, 0, 1, 1), QRect(0, 170, 480, 320), QPoint(400, 250) },
        // The left half only: 150 × 200 at scale 3.2, all red above the middle.
        { "cropped", QTransform(), QRectF(0, 0, 0.5, 1), QRect(0, 10, 480, 640), QPoint(240, 200) },
    };
    const QImage picture = quadrantPicture();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageModel model;
        model.setSize(QSize(30, 20), picture.size());
        model.setTransform(c.transform);
        model.setCrop(c.crop);
        QImage page(480, 660, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter painter(&page);
        MainWindow::drawImageForPrinting(painter, picture, model);
        // Ends painting before the page's pixels are read.
        painter.end();

        EXPECT_EQ(page.pixelColor(c.red), QColor(Qt::red));
        // Two pixels inside the expected edge, so that smoothing at the border cannot decide the
        // result.
        const QRect inside = c.printed.adjusted(2, 2, -2, -2);
        for (const QPoint& corner : { inside.topLeft(), inside.topRight(), inside.bottomLeft(), inside.bottomRight() })
            EXPECT_NE(page.pixelColor(corner), QColor(Qt::white)) << corner.x() << "," << corner.y();
        const QRect outside = c.printed.adjusted(-2, -2, 2, 2);
        for (const QPoint& corner : { outside.topLeft(), outside.bottomRight() }) {
            if (page.rect().contains(corner))
                EXPECT_EQ(page.pixelColor(corner), QColor(Qt::white)) << corner.x() << "," << corner.y();
        }
    }
    // The crop of the left half leaves out the right half's blue above the middle.
    ImageModel model;
    model.setSize(QSize(30, 20), picture.size());
    // This is the top left quarter, 150 × 100 pixels and red throughout. It is printed 480 × 320
    // at scale 3.2, so blue on the page could only come from outside the crop.
    model.setCrop(QRectF(0, 0, 0.5, 0.5));
    QImage page(480, 660, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    MainWindow::drawImageForPrinting(painter, picture, model);
    painter.end();
    // Samples 24 × 33 points spread over the whole page.
    for (int x = 0; x < page.width(); x += 20)
        for (int y = 0; y < page.height(); y += 20)
            EXPECT_NE(page.pixelColor(x, y), QColor(Qt::blue)) << x << "," << y;
}

TEST_F(Commands, PrintWaitsForTheFullImageAndWritesAPdf)
{
    m_window->addFiles({ touch(QStringLiteral("a.jpg")) }, true);
    const SharedVxmImage image = m_window->fileManager()->images().first();
    ASSERT_TRUE(waitFor(m_window->imageLoader()->loadForDisplay(image)));
    m_window->setCurrentImage();
    ASSERT_EQ(m_window->currentImage(), image);
    // Takes the full resolution flag away after loading, so the image is shown but not ready to
    // print and the command has to wait.
    image->setAvailableImages(image->availableImages() & ~VxmImage::ImageTypes(VxmImage::ORIGINAL_FULLRES));

    m_pdf = m_dir.filePath(QStringLiteral("print.pdf"));
    m_window->on_actionPrint_triggered();
    QCoreApplication::processEvents();
    // The request is noted and the full image asked for, but no dialog may come up before it is
    // ready.
    EXPECT_TRUE(m_shown.empty());
    EXPECT_TRUE(image->shouldComputeFullRes());

    // Emitted by the test in place of the work that would announce the full image.
    emit image->requestImageReadyForPrint();
    ASSERT_TRUE(waitUntil([&] { return !m_shown.empty(); }));
    EXPECT_EQ(m_shown.back().kind, QStringLiteral("print"));
    // The size of a missing file reads as 0, so this also shows that the file was written.
    EXPECT_GT(QFileInfo(m_pdf).size(), 0);

    // A second announcement prints nothing more.
    emit image->requestImageReadyForPrint();
    QCoreApplication::processEvents();
    // The waiting request is used up by the first print; a request left behind would open a second
    // dialog here.
    EXPECT_EQ(m_shown.size(), 1u);
}

TEST_F(Commands, ClosedImageDropsItsWaitingPrint)
{
    // Two files, so that the window still has a photograph open after the first is removed.
    m_window->addFiles({ touch(QStringLiteral("a.jpg")), touch(QStringLiteral("b.jpg")) }, true);
    // This shared pointer keeps the image alive after its removal, so its signal can still be
    // emitted below.
    const SharedVxmImage image = m_window->fileManager()->images().first();
    ASSERT_TRUE(waitFor(m_window->imageLoader()->loadForDisplay(image)));
    m_window->setCurrentImage();
    image->setAvailableImages(image->availableImages() & ~VxmImage::ImageTypes(VxmImage::ORIGINAL_FULLRES));
    m_window->on_actionPrint_triggered();
    m_window->fileManager()->removeImages({ image });
    QCoreApplication::processEvents();
    // Delivers deletions that the removal may have queued, so the late signal meets the window in
    // its final state.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    emit image->requestImageReadyForPrint();
    QCoreApplication::processEvents();
    // m_pdf is empty, but a cancelled print dialog would still be recorded, so an empty list shows
    // that none was opened.
    EXPECT_TRUE(m_shown.empty());
}
