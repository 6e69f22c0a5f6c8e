// The external-editor window in a real window on a virtual X server of
// 1920x1080 (ctest sets LUMVANE_XVFB_SCREEN), over the real engine host, as
// a person sees it: the message about the files that were not saved fits
// the screen with every name and reason and its button is clicked there,
// for Apply and Save all; the looks grid shows the look of the photograph
// on screen as photographs are switched, undone and redone. The
// screenshots are left in build/test-artifacts/.

#include "LRMainWindow.h"

#include "ui_mainwindow.h"

#include "Environment.h"
#include "EventLoopWaits.h"
#include "Look.h"
#include "LookGroup.h"
#include "LooksModel.h"
#include "LooksThumbnailCategoryView.h"
#include "LooksViewWidget.h"
#include "MainWindowOptions.h"
#include "MainWindowResources.h"
#include "OpenFileManager.h"
#include "ParamHelpers.h"
#include "Preset.h"
#include "ProgramEntry.h"
#include "QVXMParams.h"
#include "QtPrinters.h"
#include "ScreenShot.h"
#include "ThumbnailWidget.h"
#include "VxmImage.h"
#include "WindowFit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using testwaits::waitUntil;

namespace {

// Mean difference per channel of a part of the screen from a picture of
// its size; 255 when the part is not all on the screen.
double differenceOnScreen(const QImage& screen, const QRect& part, const QImage& picture)
{
    if (!screen.rect().contains(part) || picture.size() != part.size())
        return 255;
    double sum = 0;
    for (int y = 0; y < part.height(); ++y)
        for (int x = 0; x < part.width(); ++x) {
            const QRgb p = screen.pixel(part.left() + x, part.top() + y), q = picture.pixel(x, y);
            sum += qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * part.width() * part.height());
}

bool isAmber(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) > 120 && qGreen(c) < 170 && qBlue(c) < 80;
}

int amberIn(const QImage& shot, const QRect& rect)
{
    int count = 0;
    const QRect r = rect.intersected(shot.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            count += isAmber(shot.pixel(x, y));
    return count;
}

// The whole screen as it is shown.
QImage screenImage()
{
    QTest::qWait(300);
    QApplication::processEvents();
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

QString artifact(const QString& name)
{
    const QString folder = QStringLiteral(LUMVANE_ARTIFACTS);
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name;
}

// The real pointer clicks at a place of the screen.
bool clickOnScreen(const QPoint& at)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"),
        { QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
            QStringLiteral("1") });
    return xdotool.waitForFinished(20000) && xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0;
}

// A small picture of its own colour.
bool writePicture(const QString& path, const QColor& colour)
{
    QImage image(96, 64, QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(colour.red() * (40 + x) / 140, colour.green() * (40 + y) / 110, colour.blue()));
    return image.save(path, "JPG", 90);
}

// The program's environment over build/bin and its resources, its style
// sheet on the application.
class LRWindowScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        ASSERT_TRUE(m_dir.isValid());
        Environment::setProductId("Lumvane Photo");
        Environment::initApp(
            QStringLiteral("Orbeline"), QStringLiteral("Lumvane Photo LR"), QStringLiteral("1.4.1.500"));
        Environment::setBinDirectory(QStringLiteral(LUMVANE_BIN_DIR));
        Environment::setResourcesDirectory(Environment::resourcesDirectoryOf(QStringLiteral(LUMVANE_BIN_DIR)));
        Environment::setWorkDirectory(m_dir.filePath(QStringLiteral("work")));
        QDir().mkpath(m_dir.filePath(QStringLiteral("work")));
        Environment::setSupportedFileTypes({ QStringLiteral("JPEG"), QStringLiteral("TIF"), QStringLiteral("BMP"),
            QStringLiteral("PNG") });
        QSettings().clear();
        initMainWindowResources();
        QFile css(QStringLiteral(":/Style/lumvane.css"));
        ASSERT_TRUE(css.open(QIODevice::ReadOnly));
        qApp->setStyleSheet(QString::fromUtf8(css.readAll()));
    }

    void TearDown() override
    {
        m_window.reset();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        qApp->setStyleSheet(QString());
    }

    // The window as the program opens it on a list of files, shown on the
    // screen and active, its current photograph read.
    void open(const QStringList& files)
    {
        QSettings settings;
        m_window = std::make_unique<LRMainWindow>(
            nullptr, nullptr, programentry::editorOptions(QString(), files, {}, settings));
        ASSERT_TRUE(m_window->canRun());
        fitWindowToScreen(m_window.get());
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        m_window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
        ASSERT_TRUE(currentShown(0));
    }

    // The row's photograph current, read and wired to the panels.
    bool currentShown(int row, int timeoutMs = 120000)
    {
        return waitUntil(
            [&] {
                const QList<SharedVxmImage> images = m_window->fileManager()->images();
                const SharedVxmImage image = row < images.size() ? images.at(row) : SharedVxmImage();
                return image && m_window->currentImage() == image
                    && (image->loadStatus() == VxmImage::READY || image->isUnreadable());
            },
            timeoutMs);
    }

    Ui_MainWindow* ui() const { return m_window->form(); }

    QTemporaryDir m_dir;
    std::unique_ptr<LRMainWindow> m_window;
};

// What a message box shows of its texts: its labels and text fields that
// are on screen.
QString shownText(const QMessageBox* box)
{
    QStringList parts;
    for (const QLabel* label : box->findChildren<QLabel*>())
        if (label->isVisible())
            parts << label->text();
    for (const QPlainTextEdit* field : box->findChildren<QPlainTextEdit*>())
        if (field->isVisible())
            parts << field->toPlainText();
    return parts.join(QLatin1Char('\n'));
}

// What the person met in the message about the files not saved.
struct Met {
    bool shown = false;
    QRect frame;
    QRect available;
    QRect button;
    // How far the screen at the button is from the button's own picture.
    double buttonOnScreen = 255;
    // Its text and what of it is on the screen.
    QString text;
    QString visible;
    bool clicked = false;
};

} // namespace

// Photographs deleted from the disk before they are saved: the one message
// that lists them, every name with its reason, stays on the screen, and its
// button is there for the pointer to click.
TEST_F(LRWindowScreen, TheListOfFilesNotSavedFitsTheScreenAndItsButtonIsOnIt)
{
    const struct {
        const char* what;
        int files;
        std::function<void(LRMainWindow*)> save;
    } rows[] = {
        { "Apply (Ctrl+Return), 300 photographs gone", 300,
            [](LRMainWindow* window) { QTest::keyClick(window, Qt::Key_Return, Qt::ControlModifier); } },
        { "Save all, 2000 photographs gone", 2000,
            [](LRMainWindow* window) { window->form()->actionSaveAll->trigger(); } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const QString folder = m_dir.filePath(QString::number(row.files));
        ASSERT_TRUE(QDir().mkpath(folder));
        QStringList files;
        QStringList lines;
        for (int i = 0; i < row.files; ++i) {
            files << folder + QStringLiteral("/photograph-%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
            ASSERT_TRUE(writePicture(files.last(), QColor(200, 150, 90)));
            lines << QDir::toNativeSeparators(files.last()) + QStringLiteral(": The file does not exist.");
        }
        ASSERT_NO_FATAL_FAILURE(open(files));
        QThreadPool::globalInstance()->waitForDone();
        for (const QString& file : files)
            ASSERT_TRUE(QFile::remove(file));

        Met met;
        QTimer watch;
        watch.setInterval(200);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (met.shown || !box || !box->isVisible())
                return;
            met.shown = true;
            QTest::qWait(500);
            met.frame = box->frameGeometry();
            met.available = box->screen()->availableGeometry();
            QAbstractButton* ok = box->button(QMessageBox::Ok);
            if (ok)
                met.button = QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size());
            met.text = box->text() + QLatin1Char('\n') + box->informativeText();
            met.visible = shownText(box);
            const QImage shot = screenImage();
            shot.save(artifact(QStringLiteral("lumvanelr-unsaved-%1.png").arg(row.files)));
            if (ok)
                met.buttonOnScreen = differenceOnScreen(
                    shot, met.button, ok->grab().toImage().convertToFormat(QImage::Format_RGB32));
            // The pointer where the button is; a button off the screen is
            // never reached.
            if (ok && clickOnScreen(met.button.center()))
                met.clicked = waitUntil([box] { return !box->isVisible(); }, 10000);
            if (box->isVisible())
                box->done(QMessageBox::Ok);
        });
        watch.start();
        QTimer bound;
        bound.setSingleShot(true);
        QObject::connect(&bound, &QTimer::timeout, qApp, &QCoreApplication::quit);
        bound.start(300000);
        QTimer::singleShot(0, m_window.get(), [&] {
            row.save(m_window.get());
            QCoreApplication::quit();
        });
        QCoreApplication::exec();
        watch.stop();

        ASSERT_TRUE(met.shown) << "no message";
        EXPECT_EQ(met.text,
            QStringLiteral("These files could not be read, so nothing was written for them:\n")
                + lines.join(QLatin1Char('\n')));
        for (const QString& line : lines)
            if (!met.visible.contains(line)) {
                ADD_FAILURE() << "not shown: " << line.toStdString();
                break;
            }
        EXPECT_TRUE(met.available.contains(met.frame))
            << "the box at " << met.frame.y() << "+" << met.frame.height() << " on a screen of "
            << met.available.height();
        EXPECT_TRUE(met.available.contains(met.button))
            << "its button at " << met.button.x() << "," << met.button.y();
        EXPECT_LT(met.buttonOnScreen, 8.0) << "the button drawn on the screen";
        EXPECT_TRUE(met.clicked) << "the pointer closed the box with its button";
        m_window.reset();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

namespace {

// The look of a look row.
Look* lookOf(const QModelIndex& index)
{
    return index.data(Qt::UserRole + 1).value<Look*>();
}

// The first look row of that name.
QModelIndex lookRow(const LooksModel* model, const QString& name)
{
    for (int g = 0; g < model->rowCount(); ++g) {
        const QModelIndex group = model->index(g, 0);
        for (int r = 0; r < model->rowCount(group); ++r)
            if (const Look* look = lookOf(model->index(r, 0, group)))
                if (look->name(QString()) == name)
                    return model->index(r, 0, group);
    }
    return QModelIndex();
}

} // namespace

// A look chosen on one photograph is that photograph's: on another without
// one no tile is chosen, neither in the grid's selection nor drawn with the
// outline, Strength is off, and a click on the same tile chooses it there;
// back on the first its tile is chosen again. The photograph changes by the
// film strip and by the arrow keys of the view, the look by undo and redo.
TEST_F(LRWindowScreen, TheLooksGridShowsTheLookOfThePhotographOnScreen)
{
    const QString first = m_dir.filePath(QStringLiteral("first.jpg"));
    const QString second = m_dir.filePath(QStringLiteral("second.jpg"));
    ASSERT_TRUE(writePicture(first, QColor(220, 160, 90)));
    ASSERT_TRUE(writePicture(second, QColor(90, 160, 220)));
    ASSERT_NO_FATAL_FAILURE(open({ first, second }));
    const QList<SharedVxmImage> images = m_window->fileManager()->images();
    ASSERT_EQ(images.size(), 2);

    // The Looks tab of the colour grading, its grid.
    ui()->modeButtonColorGrade->click();
    QTabWidget* tabs = ui()->toolTabWidgetColor;
    int looksTab = -1;
    for (int i = 0; i < tabs->count() && looksTab < 0; ++i)
        if (tabs->widget(i)->isAncestorOf(ui()->looksViewWidget))
            looksTab = i;
    ASSERT_GE(looksTab, 0);
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(looksTab).center());
    auto* grid = ui()->looksViewWidget->findChild<LooksThumbnailCategoryView*>(QStringLiteral("thumbnailCategoryView"));
    ASSERT_TRUE(grid);
    ASSERT_TRUE(waitUntil([&] { return grid->isVisible(); }, 10000));
    LooksModel* model = ui()->looksViewWidget->model();
    const QPersistentModelIndex golden = lookRow(model, QStringLiteral("Golden Hour"));
    ASSERT_TRUE(golden.isValid()) << "the shipped look";
    const QString goldenGuid = lookOf(golden)->guid();
    if (ExpandableGroup* group = ThumbnailCategoryView::groupObject(golden.parent()))
        group->expand();
    ThumbnailWidget* goldenTile = grid->thumbnailWidget(golden);
    ASSERT_TRUE(goldenTile);
    ASSERT_TRUE(waitUntil([&] { return goldenTile->isVisible(); }, 10000));
    grid->ensureWidgetVisible(goldenTile);

    // The look each photograph is written with.
    const auto lookOfImage = [](const SharedVxmImage& image) {
        const QSharedPointer<Preset> preset = image->preset();
        if (!preset || !preset->paramsStack() || preset->paramsStack()->count() <= 0)
            return QString();
        const VXMParams& layer = preset->paramsStack()->params[0];
        if (!layer.boutLUT || layer.outLUT == zeroGuid())
            return QString();
        return QString::fromStdString(stringFromGuid(layer.outLUT));
    };
    auto* strip = ui()->filmStripWidget->findChild<QListView*>(QStringLiteral("filmStrip"));
    ASSERT_TRUE(strip);
    const auto pick = [&](int row) {
        const QModelIndex item = strip->model()->index(row, 0);
        QTest::mouseClick(strip->viewport(), Qt::LeftButton, {}, strip->visualRect(item).center());
    };
    const auto press = [&](QToolButton* button) { QTest::mouseClick(button, Qt::LeftButton); };
    // The page grid's keys work while the focus is in the view.
    const auto keyInView = [&](Qt::Key key) {
        ui()->pageGridView->setFocus();
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus && (focus == ui()->pageGridView || ui()->pageGridView->isAncestorOf(focus)));
        QTest::keyClick(focus, key);
    };
    const QWidget* strength = ui()->looksViewWidget->findChild<QWidget*>(QStringLiteral("lookStrength"));
    ASSERT_TRUE(strength);

    const struct {
        const char* what;
        std::function<void()> act;
        int current;
        bool chosen; // the Golden Hour tile, else none
    } steps[] = {
        { "Golden Hour clicked on the first", [&] { QTest::mouseClick(goldenTile, Qt::LeftButton); }, 0, true },
        { "the second, which has no look, from the film strip", [&] { pick(1); }, 1, false },
        { "the first again from the film strip", [&] { pick(0); }, 0, true },
        { "the second by the Right key in the view", [&] { keyInView(Qt::Key_Right); }, 1, false },
        { "Golden Hour clicked on the second", [&] { QTest::mouseClick(goldenTile, Qt::LeftButton); }, 1, true },
        { "the look undone on the second", [&] { press(ui()->undoButton); }, 1, false },
        { "the first by the Left key", [&] { keyInView(Qt::Key_Left); }, 0, true },
        { "the look undone on the first", [&] { press(ui()->undoButton); }, 0, false },
        { "and redone", [&] { press(ui()->redoButton); }, 0, true },
    };
    int step = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        ASSERT_TRUE(currentShown(s.current)) << "the photograph shown";
        const SharedVxmImage image = images.at(s.current);
        ASSERT_TRUE(waitUntil([&] { return lookOfImage(image) == (s.chosen ? goldenGuid : QString()); }, 20000))
            << "the photograph's look: " << lookOfImage(image).toStdString();
        QTest::qWait(200);

        QStringList chosen;
        for (const ThumbnailWidget* tile : grid->findChildren<ThumbnailWidget*>())
            if (tile->property("itemSelected").toBool())
                chosen << tile->labelText();
        const QStringList expected = s.chosen ? QStringList { QStringLiteral("Golden Hour") } : QStringList();
        EXPECT_EQ(chosen, expected) << "the tiles drawn as chosen";
        const QModelIndex current = model->currentLook();
        EXPECT_EQ(current.isValid() ? lookOf(current)->guid() : QString(), s.chosen ? goldenGuid : QString());
        EXPECT_EQ(strength->isEnabled(), s.chosen) << "Strength";
        // Drawn as the person sees it: the amber outline on the tile's edge.
        const QImage shot = screenshot(ui()->looksViewWidget);
        shot.save(artifact(QStringLiteral("lumvanelr-looks-%1.png").arg(++step)));
        const QRect tile(goldenTile->mapTo(ui()->looksViewWidget, QPoint(0, 0)), goldenTile->size());
        const int outline = amberIn(shot, QRect(tile.left(), tile.top(), 3, tile.height()));
        if (s.chosen)
            EXPECT_GT(outline, tile.height() / 2) << "the outline";
        else
            EXPECT_EQ(outline, 0) << "an outline";
    }
}
