/*
 * Builds a fresh list model whenever the open-file list announces a change, and keeps the view's
 * current row, the tool tips and the reported range in step with that list. Button signals of the
 * items come back through the thumbnail cache and end as calls on the file list or as signals of
 * this widget. The file manager is held by the cache, so the handlers that need it do nothing
 * until setFileManager has run. Scrolling only restarts a timer, and its timeout reports the rows
 * in view; a rebuild reports them directly.
 */
#include "FilmStripWidget.h"

#include <QAction>
#include <QDir>
#include <QItemSelectionModel>
#include <QListView>
#include <QPixmapCache>
#include <QPointer>
#include <QScrollBar>
#include <QSettings>
#include <QStandardItemModel>
#include <QTimer>

#include "FilmStripItemDelegate.h"
#include "FilmStripThumbsCache.h"
#include "OpenFileManager.h"
#include "VxmImage.h"
#include "ui_FilmStripWidget.h"

namespace {

const char* const kFoldKey = "filmStripBar";
const char* const kTouchKey = "m_pixelCacheTouchTimer";

} // namespace

FilmStripWidget::FilmStripWidget(QWidget* parent)
    : QWidget(parent)
    , m_ui(new Ui_FilmStripWidget)
    , m_cache(FilmStripThumbsCache::create())
    , m_visibleRangeTimer(new QTimer(this))
    , m_cacheTouchTimer(new QTimer(this))
{
    m_visibleRangeTimer->setInterval(1000);
    m_cacheTouchTimer->setInterval(5000);
    m_ui->setupUi(this);

    connect(m_ui->filmStripToggle, &QToolButton::toggled, this, &FilmStripWidget::onFilmStripToggleChecked);
    connect(m_cache.data(), &FilmStripThumbsCache::imageCached, this, &FilmStripWidget::onFilmStripUpdated);
    // The cache declares the question but never asks it; were a worker to
    // ask, it waits here for the GUI thread's answer.
    connect(m_cache.data(), &FilmStripThumbsCache::shouldProcess, this, &FilmStripWidget::shouldProcess,
        Qt::BlockingQueuedConnection);

    m_ui->filmStrip->setItemDelegate(new FilmStripItemDelegate(m_cache, this));
    m_ui->filmStrip->setMouseTracking(true);
    m_ui->filmStrip->viewport()->setAttribute(Qt::WA_Hover);

    // Comes after the connection above, because the toggled signal is what shows or hides the
    // container and sets the arrow. A missing setting counts as unfolded.
    toggle(QSettings().value(kFoldKey, true).toBool());

    auto* foldAction = new QAction(this);
    foldAction->setShortcut(QKeySequence(Qt::SHIFT + Qt::Key_Space));
    foldAction->setShortcutContext(Qt::WindowShortcut);
    connect(foldAction, &QAction::triggered, this, [this] { toggle(!toggled()); });
    addAction(foldAction);

    // The limit is in kilobytes and holds for the whole process: about 98 MB. A thumbnail of 344 x
    // 224 pixels at 4 bytes each takes some 301 KB, so roughly 330 of them fit.
    QPixmapCache::setCacheLimit(100240);

    connect(m_ui->openPushButton, &QPushButton::clicked, this, &FilmStripWidget::requestOpenDialog);
    connect(m_cache.data(), &FilmStripThumbsCache::close_film_strip_item, this, &FilmStripWidget::closeFile);
    connect(m_cache.data(), &FilmStripThumbsCache::download_film_strip_item, this, &FilmStripWidget::downloadFile);
    connect(m_cache.data(), &FilmStripThumbsCache::changeImage, this, &FilmStripWidget::changeImage);
    connect(m_cache.data(), &FilmStripThumbsCache::open_by_image_path, this, &FilmStripWidget::openByImage);
    QScrollBar* bar = m_ui->filmStrip->horizontalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &FilmStripWidget::onVisiblePartChanged);
    connect(bar, &QScrollBar::rangeChanged, this, &FilmStripWidget::onVisiblePartChanged);
    connect(m_cacheTouchTimer, &QTimer::timeout, this, &FilmStripWidget::touchPixmapCache);
    m_cacheTouchTimer->start();
}

FilmStripWidget::~FilmStripWidget()
{
    delete m_ui;
    // The model has no parent and a view does not own its model, so it is deleted here. The
    // widgets themselves are children of this widget and go later, with the base class.
    delete m_model;
}

void FilmStripWidget::setFileManager(OpenFileManager* fileManager)
{
    QListView* list = m_ui->filmStrip;
    connect(fileManager, &OpenFileManager::openImagesChanged, list,
        [this](const QList<SharedVxmImage>& images) { rebuildModel(images); });
    connect(fileManager, &OpenFileManager::currentFileIndexChanged, list, [list](int index, int, int) {
        // The list has no model until the first openImagesChanged, and the current index may be
        // announced before that.
        if (list->model())
            list->setCurrentIndex(list->model()->index(index, 0));
    });
    connect(fileManager, &OpenFileManager::nextFileSelected, this, &FilmStripWidget::centerScrollList);
    connect(fileManager, &OpenFileManager::previousFileSelected, this, &FilmStripWidget::centerScrollList);
    connect(m_visibleRangeTimer, &QTimer::timeout, fileManager, [this] {
        // The timer is a repeating one; stopping it here gives one report per pause in scrolling.
        m_visibleRangeTimer->stop();
        reportVisibleRange();
    });
    m_cache->setFileManager(fileManager);
}

bool FilmStripWidget::toggled() const
{
    return m_ui->filmStripToggle->isChecked();
}

void FilmStripWidget::toggle(bool on)
{
    // Goes through the button, so that a click, the shortcut and a call from outside all end in
    // onFilmStripToggleChecked, which also writes the setting.
    m_ui->filmStripToggle->setChecked(on);
}

// Probes points at half height instead of walking the rows. A probe can fall into the gap between
// two items and answer -1, which is why the right end is tried at several places.
std::pair<int, int> FilmStripWidget::visibleRange(int w, int h, const std::function<int(const QPoint&)>& rowAt)
{
    const int first = rowAt(QPoint(10, h / 2));
    int last = -1;
    if (w >= 10) {
        for (int i = 0; i < w / 10; ++i) {
            // Steps left from the last column by 10 until a row answers. With w = 30 the probes
            // are x = 29, 19 and 9; with w below 10 there are none.
            last = rowAt(QPoint(w - 1 - 10 * i, h / 2));
            if (last >= 0)
                break;
        }
    }
    // Nothing was hit from the right, so the left probe's answer serves for both ends, and it may
    // be -1 itself.
    if (last < 0)
        last = first;
    return { first, last };
}

std::pair<int, int> FilmStripWidget::visibleRange() const
{
    const QListView* list = m_ui->filmStrip;
    return visibleRange(list->width(), list->height(), [list](const QPoint& point) {
        const QModelIndex index = list->indexAt(point);
        return index.isValid() ? index.row() : -1;
    });
}

void FilmStripWidget::reportVisibleRange()
{
    OpenFileManager* files = m_cache->getFileManager();
    if (!files)
        return;
    const std::pair<int, int> range = visibleRange();
    files->setFilmstripVisibleRange(range.first, range.second);
}

void FilmStripWidget::rebuildModel(const QList<SharedVxmImage>& images)
{
    auto* model = new QStandardItemModel;
    for (const SharedVxmImage& image : images) {
        const QString path = QDir::toNativeSeparators(image->filePath());
        auto* item = new QStandardItem(path);
        // Has to precede updateToolTip, which looks up the reason by item->row(); an item outside
        // a model has no row.
        model->appendRow(item);
        updateToolTip(item);
        // A file that turns out unreadable shows its notice at once. The
        // connection ends with this model.
        connect(image.data(), &VxmImage::requestLoadStatusChange, model, [this, model, item] {
            updateToolTip(item);
            if (m_ui->filmStrip->model() == model)
                m_ui->filmStrip->viewport()->update();
        });
    }
    // A release on an item's close button ends here, inside the view's
    // handling of that item: the old model goes only once the event is done.
    QItemSelectionModel* oldSelection = m_ui->filmStrip->selectionModel();
    // The view makes a new selection model here and does not delete the previous one, hence the
    // pointer taken before this call.
    m_ui->filmStrip->setModel(model);
    if (oldSelection)
        oldSelection->deleteLater();
    if (m_model)
        m_model->deleteLater();
    m_model = model;
    // The new model has no selection: the current file stays marked.
    if (OpenFileManager* files = m_cache->getFileManager()) {
        const int current = files->currentFileIndex();
        if (current >= 0 && current < model->rowCount())
            m_ui->filmStrip->setCurrentIndex(model->index(current, 0));
    }
    reportVisibleRange();
}

void FilmStripWidget::centerScrollList(int index)
{
    QScrollBar* bar = m_ui->filmStrip->horizontalScrollBar();
    // Puts the row near the middle of the page: index 10 with a page step of 6 asks for 7. Near
    // the ends the bar limits the value to its own range, so index 1, asking for -2, gets the
    // minimum.
    bar->setValue(index - bar->pageStep() / 2);
}

// An empty list measures as -1 to -1, which rangeContains takes as open on both sides, so every
// row from 0 on counts as visible.
bool FilmStripWidget::isIndexVisible(int index)
{
    return rangeContains(visibleRange(), index);
}

bool FilmStripWidget::shouldProcess(QString filePath, int index)
{
    QPixmap pixmap;
    return isIndexVisible(index) && !QPixmapCache::find(filePath, &pixmap);
}

void FilmStripWidget::onThumbUpdated(QString, bool aspectChanged)
{
    QListView* list = m_ui->filmStrip;
    if (!aspectChanged) {
        list->viewport()->update();
        return;
    }
    // A new aspect changes the item's width and so moves the rows after it, which a repaint alone
    // would not do. The reset also drops the current index, so it is set again below.
    list->reset();
    OpenFileManager* files = m_cache->getFileManager();
    if (files && list->model())
        list->setCurrentIndex(list->model()->index(files->currentFileIndex(), 0));
}

void FilmStripWidget::onFilmStripUpdated(QModelIndex index)
{
    if (!m_model)
        return;
    if (QStandardItem* item = m_model->item(index.row(), index.column())) {
        // Writing the role makes the model announce the row as changed, and the view then asks the
        // delegate about it again.
        item->setData(QSize(0, 0), Qt::SizeHintRole);
        updateToolTip(item);
    }
}

void FilmStripWidget::updateToolTip(QStandardItem* item)
{
    // The text is the full path with native separators, as rebuildModel stored it, so splitting at
    // the separator leaves the file name last.
    const QString path = item->text();
    QString tip = QStringLiteral("<p>%1</p>").arg(path.split(QDir::separator()).last());
    const QString reason = m_cache->unreadableReason(path, item->row());
    if (!reason.isEmpty())
        tip += QStringLiteral("<p>%1</p>").arg(tr("This file could not be read: %1").arg(reason).toHtmlEscaped());
    item->setToolTip(tip);
}

void FilmStripWidget::closeFile(int row)
{
    if (OpenFileManager* files = m_cache->getFileManager())
        files->removeByIndex(row);
}

void FilmStripWidget::downloadFile(int row)
{
    emit downloadFilebyIndex(row);
}

void FilmStripWidget::changeImage(int row)
{
    if (OpenFileManager* files = m_cache->getFileManager())
        files->setCurrentFileIndex(row);
}

void FilmStripWidget::openByImage(int row)
{
    emit openByImagePath(row);
}

void FilmStripWidget::onFilmStripToggleChecked(bool checked)
{
    m_ui->filmStripContainer->setVisible(checked);
    m_ui->filmStripToggle->setArrowType(checked ? Qt::DownArrow : Qt::UpArrow);
    QSettings().setValue(kFoldKey, checked);
}

void FilmStripWidget::onVisiblePartChanged()
{
    m_visibleRangeTimer->stop();
    // Starting again discards the time already counted, so a burst of scroll steps leads to one
    // report, a second after the last step.
    m_visibleRangeTimer->start(1000);
}

void FilmStripWidget::touchPixmapCache()
{
    QPixmap pixmap;
    if (QPixmapCache::find(QString::fromLatin1(kTouchKey), &pixmap))
        QPixmapCache::remove(QString::fromLatin1(kTouchKey));
    QTimer::singleShot(100, this, [] { QPixmapCache::insert(QPixmap()); });
}
