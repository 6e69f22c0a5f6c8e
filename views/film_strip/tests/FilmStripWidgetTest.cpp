// The film strip's widget and item delegate, offscreen, over open-file
// lists of documents that are never loaded: their thumbnails are put into
// the process pixmap cache by the tests.
#include "FilmStripItemDelegate.h"
#include "FilmStripThumbsCache.h"
#include "FilmStripWidget.h"

#include <gtest/gtest.h>

#include <cmath>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QListView>
#include <QPixmap>
#include <QPixmapCache>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "EventLoopWaits.h"
#include "Environment.h"
#include "OpenFileManager.h"
#include "VxmImage.h"

namespace {

using testwaits::waitUntil;

// The size is in layout units: 150 x 112 at ratio 2 allocates 300 x 224 pixels, and the ratio set
// afterwards makes the pixmap count as 150 x 112 again.
QPixmap solid(QColor color, QSize size, qreal ratio = 1.0)
{
    QPixmap pixmap(size * ratio);
    pixmap.fill(color);
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

// The strip is made on first use, so a test can set the product, the log file name or the fold
// setting before its constructor reads anything. Calling open, strip or list creates it.
class FilmStrip : public ::testing::Test {
protected:
    void SetUp() override
    {
        Environment::setProductId("Vexmoor Editor");
        Environment::setLogFileName(QString());
        QPixmapCache::clear();
        // Without a stored value the strip starts unfolded, whatever an earlier test has written.
        QSettings().remove("filmStripBar");
    }
    void TearDown() override
    {
        // The strip is destroyed while m_files still exists, and the deferred deletes that follow
        // remove replaced models and released images before the shared caches are reset.
        m_strip.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QPixmapCache::clear();
        Environment::aspectsCache = m_aspects;
        Environment::setLogFileName(QString());
    }

    // count documents with solid thumbnails of width x 112 in the cache.
    void open(int count, int width = 172)
    {
        // The model is built only in answer to openImagesChanged, so the strip has to be connected
        // before the images are added.
        strip();
        QList<SharedVxmImage> images;
        // m_opened runs on across calls and keeps the paths unique: open(3) followed by open(2)
        // gives film-0 to film-4. The hue follows i and starts again at red with each call.
        for (int i = 0; i < count; ++i, ++m_opened) {
            const QString path = QDir::toNativeSeparators(QStringLiteral("/photos/film-%1.jpg").arg(m_opened));
            images << SharedVxmImage(new VxmImage(path), &QObject::deleteLater);
            // Stored before the images are added, so the first layout already finds the widths and
            // the rows have their thumbnails without any file being read.
            QPixmapCache::insert(path, solid(QColor::fromHsv(i * 60 % 360, 200, 220), QSize(width, 112)));
        }
        m_files.addImages(images, false);
    }

    FilmStripWidget& strip()
    {
        if (!m_strip) {
            m_strip.reset(new FilmStripWidget);
            // Connected before the widget is shown, so that the first files added reach it.
            m_strip->setFileManager(&m_files);
            m_strip->resize(900, 159);
            m_strip->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(m_strip.get()));
        }
        return *m_strip;
    }
    QListView* list() { return strip().findChild<QListView*>("filmStrip"); }

    OpenFileManager m_files { nullptr, 1 };
    int m_opened = 0;
    std::unique_ptr<FilmStripWidget> m_strip;
    const QHash<QString, double> m_aspects = Environment::aspectsCache;
};

} // namespace

TEST(FilmStripRange, ProbesFindTheFirstAndLastRowInView)
{
    struct Case {
        const char* name;
        int width;
        std::vector<std::pair<int, int>> items; // [left, right) of each row
        std::pair<int, int> range;
    };
    // Three items 112 wide with gaps of 8 between them; a probe at x = 112 to 119 or 232 to 239
    // hits nothing.
    const std::vector<std::pair<int, int>> three = { { 0, 112 }, { 120, 232 }, { 240, 352 } };
    // The left probe sits at x = 10. At width 236 the right probes are 235, in a gap, and then
    // 225, in row 1. At width 9 there is no right probe, so the left one decides both ends. In the
    // list with a gap on the left, x = 10 misses while x = 99 hits row 2, which gives -1 to 2. At
    // width 30 the probes 29 and 19 miss and 9 hits row 0, which ends at 10.
    const Case cases[] = {
        { "empty list", 300, {}, { -1, -1 } },
        { "all three in view", 300, three, { 0, 2 } },
        { "right probe in a gap", 236, three, { 0, 1 } },
        { "only the left probe hits", 100, three, { 0, 0 } },
        { "narrower than 10", 9, three, { 0, 0 } },
        { "narrower than 10, nothing under the left probe", 9, { { 20, 100 } }, { -1, -1 } },
        { "left probe in a gap", 100, { { 0, 5 }, { 20, 60 }, { 68, 108 } }, { -1, 2 } },
        { "the last probe reaches x = 9", 30, { { 0, 10 } }, { -1, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Collects the points asked for, so that their position can be checked as well as the
        // resulting range.
        std::vector<QPoint> probes;
        const auto range = FilmStripWidget::visibleRange(c.width, 120, [&](const QPoint& p) {
            probes.push_back(p);
            for (size_t row = 0; row < c.items.size(); ++row)
                if (c.items[row].first <= p.x() && p.x() < c.items[row].second)
                    return int(row);
            return -1;
        });
        EXPECT_EQ(range, c.range);
        for (const QPoint& p : probes) {
            // Half of the height of 120 passed above.
            EXPECT_EQ(p.y(), 60);
            EXPECT_GE(p.x(), 0);
        }
    }

    struct Visible {
        std::pair<int, int> range;
        int row;
        bool visible;
    };
    // A first row of -1 lets in all rows from 0 up to the last one, and a last row of -1 removes
    // the upper limit, so -1 to -1 contains even row 500.
    const Visible visible[] = {
        { { -1, -1 }, 0, true }, { { -1, -1 }, 500, true }, { { -1, 3 }, 0, true }, { { -1, 3 }, 3, true },
        { { -1, 3 }, 4, false }, { { 2, 4 }, 1, false }, { { 2, 4 }, 4, true }, { { 2, 4 }, 5, false } };
    for (const Visible& v : visible)
        EXPECT_EQ(FilmStripWidget::rangeContains(v.range, v.row), v.visible) << v.range.first << ".." << v.range.second
                                                                            << " row " << v.row;
}

TEST_F(FilmStrip, ModelFollowsTheOpenFilesWithNamesAsToolTips)
{
    open(3);
    QAbstractItemModel* model = list()->model();
    ASSERT_TRUE(model);
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->index(1, 0).data().toString(), QDir::toNativeSeparators("/photos/film-1.jpg"));
    EXPECT_EQ(model->index(1, 0).data(Qt::ToolTipRole).toString(), "<p>film-1.jpg</p>");

    open(2);
    // Fetched again because a change of the open files replaces the whole model; the earlier
    // pointer belongs to the one that was put aside.
    model = list()->model();
    ASSERT_EQ(model->rowCount(), 5);
    EXPECT_EQ(model->index(4, 0).data(Qt::ToolTipRole).toString(), "<p>film-4.jpg</p>");
    // An empty list has no item under any probe.
    m_files.removeAllImages();
    // With no rows both probes answer -1, and such a range counts as open, so rows that do not
    // exist are reported as visible.
    EXPECT_EQ(strip().visibleRange(), std::make_pair(-1, -1));
    EXPECT_TRUE(strip().isIndexVisible(0));
    EXPECT_TRUE(strip().isIndexVisible(40));
}

TEST_F(FilmStrip, VisibleRangeIsReportedOnceAfterScrollingSettles)
{
    open(30);
    FilmStripWidget& widget = strip();
    QApplication::processEvents();
    // The file list emits this signal when a visible range is set, so counting it counts the
    // reports.
    QSignalSpy reports(&m_files, &OpenFileManager::requestPreloadImages);
    // Let any report of the first layout pass.
    QTest::qWait(1200);
    reports.clear();

    QScrollBar* bar = list()->horizontalScrollBar();
    // Makes sure that the four values set below lie within the bar's range and each one is a real
    // change.
    ASSERT_GT(bar->maximum(), 5);
    for (int value : { 1, 2, 3, 4 })
        bar->setValue(value);
    QApplication::processEvents();
    // The four steps have only restarted the countdown so far; nothing may be reported while it
    // runs.
    EXPECT_EQ(reports.count(), 0);
    ASSERT_TRUE(waitUntil([&] { return reports.count() > 0; }));
    // Time for a surplus report to show up, had the steps been counted one by one.
    QTest::qWait(300);
    EXPECT_EQ(reports.count(), 1);
    // Only rows from the left probe's row on count as visible.
    const auto range = widget.visibleRange();
    EXPECT_GE(range.first, 1);
    EXPECT_FALSE(widget.isIndexVisible(0));
    EXPECT_TRUE(widget.isIndexVisible(range.first));
}

TEST_F(FilmStrip, ItemSizesFollowTheEditionAndTheCachedThumbnail)
{
    struct Case {
        const char* name;
        const char* product;
        QPixmap cached;
        double aspect; // negative: none recorded
        QSize size;
    };
    // Expected widths: the pixmap of 300 x 224 pixels at ratio 2 measures 150, a cached width of
    // 90 wins over the 224 that an aspect of 2.0 would give, and an aspect of 1.5 alone gives 1.5
    // x 112 = 168. Zero and not-a-number fall back to 172, as if nothing were recorded. The
    // product build stays at 112 x 112 even with a pixmap 300 wide.
    const Case cases[] = {
        { "product build", "Lumvane Photo", solid(Qt::red, QSize(300, 112)), -1, QSize(112, 112) },
        { "cached pixmap at ratio 2", "Vexmoor Editor", solid(Qt::red, QSize(150, 112), 2.0), -1, QSize(150, 112) },
        { "cached pixmap before the aspect", "Vexmoor Editor", solid(Qt::red, QSize(90, 112)), 2.0, QSize(90, 112) },
        { "aspect only", "Vexmoor Editor", QPixmap(), 1.5, QSize(168, 112) },
        { "nothing known", "Vexmoor Editor", QPixmap(), -1, QSize(172, 112) },
        // A ratio of a failed thumbnail never makes an item vanish.
        { "zero aspect", "Vexmoor Editor", QPixmap(), 0, QSize(172, 112) },
        { "aspect not a number", "Vexmoor Editor", QPixmap(), std::nan(""), QSize(172, 112) },
    };
    auto cache = FilmStripThumbsCache::create();
    FilmStripItemDelegate delegate(cache, nullptr);
    QStandardItemModel model;
    model.appendRow(new QStandardItem("/photos/size.jpg"));
    const QModelIndex index = model.index(0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Environment::setProductId(c.product);
        // Both stores are shared by the process and the path is the same in every case, so
        // whatever the previous case left has to go first.
        QPixmapCache::clear();
        Environment::aspectsCache.remove("/photos/size.jpg");
        if (!c.cached.isNull())
            QPixmapCache::insert("/photos/size.jpg", c.cached);
        // Written as a negation for the sake of not-a-number, which is neither below zero nor at
        // least zero: this way it is stored, while with a plain >= 0 the case would pass without
        // testing anything.
        if (!(c.aspect < 0))
            Environment::aspectsCache.insert("/photos/size.jpg", c.aspect);
        EXPECT_EQ(delegate.sizeHint(QStyleOptionViewItem(), index), c.size);
    }
}

TEST_F(FilmStrip, ReleasesOnTheHoverButtonsDoTheirActionsElsewhereTheFileBecomesCurrent)
{
    enum Action { Save, Close, Reveal, Current, Nothing };
    struct Case {
        const char* name;
        const char* logFile;
        int dx; // from the item's right column
        int y;
        QEvent::Type type;
        Action action;
    };
    // The offsets are negative because they count leftwards from the item's right edge. Ordinarily
    // the order from the right is save, close, reveal. With the LR log file name save is missing,
    // and close and reveal each answer 20 further right: close at -20 instead of -40, reveal at
    // -40 instead of -60.
    const Case cases[] = {
        { "save", "", -20, 8, QEvent::MouseButtonRelease, Save },
        { "save, far corner", "", -5, 23, QEvent::MouseButtonRelease, Save },
        { "close", "", -40, 16, QEvent::MouseButtonRelease, Close },
        { "reveal", "", -60, 16, QEvent::MouseButtonRelease, Reveal },
        { "below the buttons", "", -20, 24, QEvent::MouseButtonRelease, Current },
        { "between reveal and the left", "", -70, 16, QEvent::MouseButtonRelease, Current },
        { "press on save", "", -20, 16, QEvent::MouseButtonPress, Nothing },
        { "double-click", "", -80, 60, QEvent::MouseButtonDblClick, Nothing },
        { "press elsewhere", "", -80, 60, QEvent::MouseButtonPress, Nothing },
        { "LR: the old reveal place is plain item", "LumvaneLR", -50, 16, QEvent::MouseButtonRelease, Current },
        { "LR: close on the save place", "LumvaneLR", -20, 16, QEvent::MouseButtonRelease, Close },
        { "LR: reveal moved right", "LumvaneLR", -40, 16, QEvent::MouseButtonRelease, Reveal },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Environment::setLogFileName(QString::fromLatin1(c.logFile));
        m_files.removeAllImages();
        open(5);
        // The current file is row 0 and the mouse acts on row 1, so a changed current index can
        // only come from the event under test.
        m_files.setCurrentFileIndex(0);
        QListView* view = list();
        // Lets the view lay out its items; visualRect below needs their positions.
        QApplication::processEvents();
        const QRect item = view->visualRect(view->model()->index(1, 0));
        ASSERT_TRUE(item.isValid());
        QSignalSpy saved(&strip(), &FilmStripWidget::downloadFilebyIndex);
        QSignalSpy revealed(&strip(), &FilmStripWidget::openByImagePath);
        const QPoint at(item.right() + c.dx, c.y);
        // mouseClick sends a press and then a release, so the release cases go through the whole
        // sequence, while the press case stops before any action may happen.
        if (c.type == QEvent::MouseButtonRelease)
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        else if (c.type == QEvent::MouseButtonPress)
            QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        else
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QApplication::processEvents();

        EXPECT_EQ(saved.count(), c.action == Save ? 1 : 0);
        if (c.action == Save)
            EXPECT_EQ(saved.at(0).at(0).toInt(), 1);
        EXPECT_EQ(revealed.count(), c.action == Reveal ? 1 : 0);
        // Closing row 1 leaves four files, and the current file, being in front of it, keeps index
        // 0.
        EXPECT_EQ(m_files.images().size(), c.action == Close ? 4 : 5);
        EXPECT_EQ(m_files.currentFileIndex(), c.action == Current ? 1 : 0);
        // A list view normally makes a pressed item current by itself, so its own index is checked
        // besides that of the file list.
        if (c.action == Nothing)
            EXPECT_EQ(view->currentIndex().row(), 0);
    }
}

TEST_F(FilmStrip, FoldStateComesFromTheSettingsAndIsWrittenBack)
{
    // Has to be written before strip() is called, since the constructor reads the setting once.
    QSettings().setValue("filmStripBar", false);
    FilmStripWidget& widget = strip();
    auto* toggle = widget.findChild<QToolButton*>("filmStripToggle");
    auto* container = widget.findChild<QWidget*>("filmStripContainer");
    ASSERT_TRUE(toggle && container);
    EXPECT_FALSE(widget.toggled());
    EXPECT_EQ(toggle->arrowType(), Qt::UpArrow);
    EXPECT_FALSE(container->isVisible());

    QAction* fold = nullptr;
    // The action has no object name, so it is found by its shortcut.
    for (QAction* action : widget.actions())
        if (action->shortcut() == QKeySequence("Shift+Space"))
            fold = action;
    ASSERT_TRUE(fold);
    fold->trigger();
    EXPECT_TRUE(widget.toggled());
    EXPECT_EQ(toggle->arrowType(), Qt::DownArrow);
    EXPECT_TRUE(container->isVisible());
    EXPECT_TRUE(QSettings().value("filmStripBar").toBool());

    toggle->click();
    EXPECT_FALSE(container->isVisible());
    // The default given here is the opposite of the expected value, so a missing key would fail
    // the check.
    EXPECT_FALSE(QSettings().value("filmStripBar", true).toBool());
    // Unfolding by a call has to be stored just like a click on the button.
    widget.toggle(true);
    EXPECT_TRUE(QSettings().value("filmStripBar").toBool());
}

TEST_F(FilmStrip, ChangedAspectResetsTheListAndKeepsTheCurrentRow)
{
    open(5);
    m_files.setCurrentFileIndex(2);
    QListView* view = list();
    QApplication::processEvents();
    ASSERT_EQ(view->currentIndex().row(), 2);
    const QString path = view->model()->index(2, 0).data().toString();
    // Despite its name this is a position: the left edge of row 3, which moves when row 2 in front
    // of it changes its width.
    const int widthBefore = view->visualRect(view->model()->index(3, 0)).left();

    // Row 2's thumbnail comes back twice as wide.
    QPixmapCache::insert(path, solid(Qt::green, QSize(344, 112)));
    strip().onThumbUpdated(path, true);
    QApplication::processEvents();
    EXPECT_EQ(view->currentIndex().row(), 2);
    // Resetting the view clears its selection, so the row must have been selected anew and not
    // merely be current.
    EXPECT_TRUE(view->selectionModel()->isSelected(view->model()->index(2, 0)));
    EXPECT_EQ(view->visualRect(view->model()->index(3, 0)).left(), widthBefore + 172);
}

TEST_F(FilmStrip, RowsWithoutThumbnailWaitForTheCache)
{
    open(3);
    FilmStripWidget& widget = strip();
    QApplication::processEvents();
    const QString path = list()->model()->index(1, 0).data().toString();
    // The row is in view, but open() has stored its thumbnail. Once that is removed from the
    // pixmap cache, the same question is answered with true.
    EXPECT_FALSE(widget.shouldProcess(path, 1));
    QPixmapCache::remove(path);
    EXPECT_TRUE(widget.shouldProcess(path, 1));

    // A thumbnail that arrives announces its row again.
    QSignalSpy rowChanged(list()->model(), &QAbstractItemModel::dataChanged);
    widget.onFilmStripUpdated(list()->model()->index(1, 0));
    // One change only: the size hint is new, whereas the tool tip is written with the text it
    // already has, which the item does not announce.
    ASSERT_EQ(rowChanged.count(), 1);
    EXPECT_EQ(rowChanged.at(0).at(0).value<QModelIndex>().row(), 1);
    EXPECT_EQ(list()->model()->index(1, 0).data(Qt::SizeHintRole).toSize(), QSize(0, 0));
}

// A file whose load fails shows, as soon as it fails, a notice in place of
// its thumbnail (amber title, not the loading picture or a stale
// thumbnail) and the reason in its tool tip; its neighbours keep theirs.
TEST_F(FilmStrip, AFileThatCannotBeReadShowsItsNoticeAtOnce)
{
    Environment::setProductId("Lumvane Photo");
    // Items of this product are 112 x 112, so the thumbnails are made to that width.
    open(3, 112);
    QApplication::processEvents();
    const SharedVxmImage image = m_files.images().at(1);
    const QString reason = QStringLiteral("Damaged or incomplete: its picture data ends early.");
    // Counts the amber pixels a row shows on screen. Grabbing paints the viewport on the spot, so
    // no event has to be processed first, and the intersection keeps pixel() inside the picture
    // for a row that is partly out of view.
    auto amberIn = [&](int row) {
        const QImage shot = list()->viewport()->grab().toImage();
        const QRect rect = list()->visualRect(list()->model()->index(row, 0)).intersected(shot.rect());
        int amber = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x) {
                const QRgb c = shot.pixel(x, y);
                // The upper limit for green matters: the thumbnail of row 1 has hue 60 and is
                // about 220/220/47, a yellow that would pass the other three conditions. Rows 0
                // and 2, red and green, fail on green and on red.
                amber += qRed(c) > 200 && qGreen(c) > 120 && qGreen(c) < 170 && qBlue(c) < 80;
            }
        return amber;
    };
    ASSERT_EQ(amberIn(1), 0);

    // The error is set before the status, because the status change makes the strip rebuild the
    // tool tip, which reads the error at that moment. No events are processed before the checks,
    // so the tip must have changed within the call.
    image->setLoadError(reason);
    image->setLoadStatus(VxmImage::LOAD_FAILED);
    const QString tip = list()->model()->index(1, 0).data(Qt::ToolTipRole).toString();
    EXPECT_TRUE(tip.contains(QStringLiteral("film-1.jpg"))) << tip.toStdString();
    EXPECT_TRUE(tip.contains(reason)) << tip.toStdString();
    EXPECT_EQ(list()->model()->index(0, 0).data(Qt::ToolTipRole).toString(), "<p>film-0.jpg</p>");
    EXPECT_GT(amberIn(1), 20) << "the notice's title";
    // The neighbours must keep their plain thumbnails, which hold no amber at all.
    EXPECT_EQ(amberIn(0), 0);
    EXPECT_EQ(amberIn(2), 0);

    // The notice names the file and holds the reason's first words.
    const QImage notice = FilmStripItemDelegate::unreadablePixmap("film-1.jpg", reason, 1.0).toImage();
    // At ratio 1 pixels and layout units are the same, so the notice fills exactly one thumbnail.
    EXPECT_EQ(notice.size(), Environment::thumbnailSize());

    // Read after all (a reload): the thumbnail comes back.
    image->setLoadError(QString());
    image->setLoadStatus(VxmImage::LOADED);
    EXPECT_EQ(amberIn(1), 0);
    EXPECT_EQ(list()->model()->index(1, 0).data(Qt::ToolTipRole).toString(), "<p>film-1.jpg</p>");
}
