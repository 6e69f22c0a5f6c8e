/*
 * Lets the user edit RAW settings on working copies of the images and hands them over when the
 * window closes. setImages fills the file manager, whose signals drive the rest: the old current
 * image is let go, the new one is connected once it is ready, and its page is loaded. An edit in
 * the panel becomes a new record on the current copy, and the copy's state signal brings the
 * record back to the panel. Page loads run one after another through m_pageFuture.
 */
#include "RawEditorWindow.h"

#include "ui_RawEditorWindow.h"

#include "AsyncFuture.h"
#include "Environment.h"
#include "ImageArea.h"
#include "ImageLoader.h"
#include "OpenFileManager.h"
#include "PageItemWidget.h"
#include "QVXMPlatform.h"
#include "RawProperties.h"
#include "VxmImageState.h"
#include "VXMRecords.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QtDebug>

#include <functional>
#include <string>

namespace {

// A new record copied whole from source, marked as developed here.
QSharedPointer<VXMRAWParams> editorCopy(const VXMRAWParams& source)
{
    auto copy = QSharedPointer<VXMRAWParams>::create(source);
    copy->bPreviewQuality = true;
    return copy;
}

} // namespace

// The page future starts out finished, so the first page has nothing to wait for.
RawEditorWindow::RawEditorWindow()
    : QMainWindow(nullptr, Qt::Dialog)
    , ui(new Ui_RawEditorWindow)
    , m_fileManager(new OpenFileManager(this, 1))
    , m_loader(new ImageLoader(false, this))
    , m_pageFuture(AsyncFuture::finished())
{
    setWindowModality(Qt::ApplicationModal);
    ui->setupUi(this);
    setWindowTitle(tr("Vexmoor Raw Editor"));
    if (Environment::getVXMProductID() == QLatin1String("VexmoorPaxtelPlugin"))
        setWindowTitle(QStringLiteral("%1 %2").arg(QCoreApplication::applicationName(), tr("Raw Editor")));
    setupShortcuts();
    ui->pageGridView->setVisibleAllQuickCorrectButtons(false, false);

    connect(m_fileManager, &OpenFileManager::openFilesChanged, ui->openFileBrowser,
        &OpenFileBrowserWidget::setOpenFiles);
    connect(m_fileManager, &OpenFileManager::currentFileIndexChanged, ui->openFileBrowser,
        [this](int index) { ui->openFileBrowser->setCurrentFileIndex(index); });
    connect(ui->openFileBrowser, &OpenFileBrowserWidget::requestSetCurrentFileIndex, m_fileManager,
        &OpenFileManager::setCurrentFileIndex);
    connect(ui->openFileBrowser, &OpenFileBrowserWidget::requestNextPage, m_fileManager,
        &OpenFileManager::selectNextPage);
    connect(ui->openFileBrowser, &OpenFileBrowserWidget::requestPreviousPage, m_fileManager,
        &OpenFileManager::selectPreviousPage);
    // Dropped before the index changes, so a panel edit arriving in between finds no current image
    // and is ignored instead of landing on the one being left.
    connect(m_fileManager, &OpenFileManager::currentFileWillChange, this, [this] {
        if (m_currentImage) {
            disconnectCurrentImage();
            m_currentImage.reset();
        }
    });
    connect(m_fileManager, &OpenFileManager::currentFileIndexChanged, this, [this] { setCurrentImage(); });
    connect(m_fileManager, &OpenFileManager::currentPageChanged, this, &RawEditorWindow::showPage);
    connect(ui->RawWidget, &RAWWidget::changed, this, &RawEditorWindow::updateCurrentImageRawSettings);
    connect(ui->cancelButton, &QPushButton::clicked, this, &QWidget::close);
    connect(ui->openButton, &QPushButton::clicked, this, [this] {
        // Open and Cancel both just close the window; this flag is what closeEvent tells them
        // apart by.
        m_accepted = true;
        close();
    });
    connect(ui->syncTopButton, &QPushButton::clicked, m_fileManager,
        &OpenFileManager::synchronizeCurrentRawSettingsForward);
    connect(ui->syncButton, &QPushButton::clicked, m_fileManager,
        &OpenFileManager::synchronizeCurrentRawSettingsForward);
    connect(ui->actionSync, &QAction::triggered, m_fileManager,
        &OpenFileManager::synchronizeCurrentRawSettingsForward);
    connect(m_fileManager, &OpenFileManager::currentFileIndexChanged, this, [this](int index) {
        // Syncing forward needs a following image: with three images it is enabled at index 0 and
        // 1, and disabled at 2 and at -1.
        const bool enabled = index >= 0 && index < m_fileManager->images().size() - 1;
        ui->actionSync->setEnabled(enabled);
        ui->syncButton->setEnabled(enabled);
        ui->syncTopButton->setEnabled(enabled);
    });
    ui->filmStripWidget->setFileManager(m_fileManager);
}

RawEditorWindow::~RawEditorWindow()
{
    // Cut first, so no image signal reaches the panel once the form is being taken down.
    disconnectCurrentImage();
    delete ui;
    // Loads still under way end before the list and the loader go.
    m_fileManager->setParent(nullptr);
    // Without a parent it is not destroyed along with the window but by the event loop later; the
    // loader goes the same way after it.
    m_fileManager->deleteLater();
    m_loader->setParent(nullptr);
    m_loader->deleteLater();
}

void RawEditorWindow::setupShortcuts()
{
    const auto bind = [this](QWidget* owner, const QKeySequence& key, Qt::ShortcutContext context,
                          std::function<void()> effect) {
        auto* action = new QAction(this);
        action->setShortcut(key);
        action->setShortcutContext(context);
        connect(action, &QAction::triggered, this, effect);
        owner->addAction(action);
    };
    bind(this, QKeySequence(Qt::Key_Escape), Qt::WindowShortcut, [this] { close(); });
    // The plain arrows are tied to the page grid and its children, so the panel's controls keep
    // theirs; the Shift variants work in the whole window.
    bind(ui->pageGridView, QKeySequence(Qt::Key_Right), Qt::WidgetWithChildrenShortcut,
        [this] { m_fileManager->selectNextFile(); });
    bind(ui->pageGridView, QKeySequence(Qt::Key_Left), Qt::WidgetWithChildrenShortcut,
        [this] { m_fileManager->selectPreviousFile(); });
    bind(this, QKeySequence(Qt::SHIFT + Qt::Key_Right), Qt::WindowShortcut,
        [this] { m_fileManager->selectNextPage(); });
    bind(this, QKeySequence(Qt::SHIFT + Qt::Key_Left), Qt::WindowShortcut,
        [this] { m_fileManager->selectPreviousPage(); });
    bind(this, QKeySequence(Qt::SHIFT + Qt::Key_Up), Qt::WindowShortcut, [this] { m_fileManager->selectFirstPage(); });
    bind(this, QKeySequence(Qt::SHIFT + Qt::Key_Down), Qt::WindowShortcut,
        [this] { m_fileManager->selectLastPage(); });
}

void RawEditorWindow::setImages(QList<SharedVxmImage> images)
{
    setImages(images, images.isEmpty() ? SharedVxmImage() : images.first());
}

// Replaces the list with copies and remembers which copy stands for which original. The originals
// are only read. A null current leaves the choice of image to the file manager.
void RawEditorWindow::setImages(QList<SharedVxmImage> images, SharedVxmImage current)
{
    m_editedImages.clear();
    QList<SharedVxmImage> copies;
    for (const SharedVxmImage& original : qAsConst(images)) {
        // deleteLater as deleter lets the last reference go even inside one of the image's own
        // signal handlers.
        const SharedVxmImage copy(new VxmImage(original->filePath()), &QObject::deleteLater);
        copy->setPreset(original->preset(), QString(), NO_PUSH);
        // The RAW record is copied whole, so edits do not touch the original's. An image without
        // one stays without until the first edit, which starts from the defaults.
        if (const QSharedPointer<VXMRAWParams> raw = original->rawParams())
            copy->setCorrectionParamsRaw(editorCopy(*raw));
        copies << copy;
        m_editedImages.insert(original, copy);
    }
    m_fileManager->removeAllImages();
    m_fileManager->addImages(copies, true);
    // The index found among the originals fits the copies because both lists have the same order;
    // a current image that is not in the list gives -1.
    if (current)
        m_fileManager->setCurrentFileIndex(images.indexOf(current));
}

// Queues the page behind the one before it, shows it, loads it, and then lets go of the previous
// page's image.
void RawEditorWindow::showPage(QList<SharedVxmImage> images)
{
    if (images.isEmpty())
        return;
    const SharedVxmImage page = images.first();
    // A page change waits for the one before it however that one ended, so
    // one stopped load leaves the later pages working.
    AsyncFuture::Deferred<void> previousEnded;
    // Success and cancellation both complete the same deferred, which is what keeps the chain
    // going.
    AsyncFuture::observe(m_pageFuture)
        .subscribe(
            this, [previousEnded]() mutable { previousEnded.complete(); },
            [previousEnded]() mutable { previousEnded.complete(); });
    // The first step returns the loader's future, so the second runs when the load is done. A load
    // that is cancelled skips the second step, and m_pageImage stays as it was. The captured page
    // keeps the image alive meanwhile.
    m_pageFuture = AsyncFuture::observe(previousEnded.future())
                       .subscribe(this,
                           [this, page] {
                               ui->pageGridView->displayImages({ page }, 1, 1, ImageArea::ViewMode(0));
                               ui->pageGridView->setCurrentImage(page);
                               page->setVisibilityStatus(VxmImage::VISIBLE);
                               return m_loader->loadForDisplay(page);
                           })
                       .subscribe(this,
                           [this, page] {
                               page->setVisibilityStatus(VxmImage::HIDDEN);
                               // The grid may have no active item by now, so both pointers are
                               // tested.
                               if (PageItemWidget* item = ui->pageGridView->activeItem()) {
                                   if (ImageArea* area = item->imageArea()) {
                                       area->setDisplayMode(AbstractImageArea::DisplayMode(0));
                                       area->setOverlayTarget(AbstractImageArea::OverlayTarget(0));
                                       area->enableWheelEvents(false);
                                       area->setZoomMode(AbstractImageArea::ZoomMode(1));
                                   }
                               }
                               // Camera, lens and the temperature in use are read again now that
                               // the load is done.
                               updateRawWidget();
                               // The old image is released only after the new one is in place.
                               // Going from A to B unloads A; showing A again while it is the page
                               // image unloads nothing.
                               if (m_pageImage && m_pageImage != page) {
                                   m_pageImage->setVisibilityStatus(VxmImage::PRELOADED);
                                   m_loader->unloadLater(m_pageImage);
                               }
                               m_pageImage = page;
                           })
                       .future();
}

// Takes the file manager's current image if it is ready, otherwise waits for its load status to
// change and runs again. Because the file manager is asked afresh on every run, a late signal from
// an image already left cannot make that image current.
void RawEditorWindow::setCurrentImage()
{
    const SharedVxmImage image = m_fileManager->currentImage();
    if (!image)
        return;
    if (image->loadStatus() == VxmImage::READY) {
        m_currentImage = image;
        ui->pageGridView->setCurrentImage(image);
        connectCurrentImage();
        disconnect(image.data(), &VxmImage::requestLoadStatusChange, this, &RawEditorWindow::setCurrentImage);
    } else {
        // Without UniqueConnection, repeated calls during one load would stack connections and run
        // this several times for one signal.
        connect(image.data(), &VxmImage::requestLoadStatusChange, this, &RawEditorWindow::setCurrentImage,
            Qt::UniqueConnection);
    }
}

void RawEditorWindow::connectCurrentImage()
{
    if (!m_currentImageConnections.isEmpty()) {
        disconnectCurrentImage();
        qDebug() << "RawEditorWindow::connectCurrentImage : Already connected";
    }
    // A plain pointer is enough for the second handler: its connection ends with the image, while
    // a shared pointer stored there would keep the image alive.
    VxmImage* image = m_currentImage.data();
    m_currentImageConnections << connect(image, &VxmImage::requestStateChange, this,
        [this](SharedVxmImageState state, VxmImage::StateProperties props) {
            // Other state changes leave the panel alone, so it is not refilled for edits that have
            // nothing to do with RAW.
            if (props.testFlag(VxmImage::RAW) && state)
                updateControls(state->rawParams);
        });
    // No signal comes for a record that is already there, so the panel is filled once by hand.
    updateControls(image->rawParams());
    m_currentImageConnections << connect(image, &VxmImage::requestImageChange, this,
        [this, image](VxmImage::ImageTypes types) {
            if (image->loadStatus() == VxmImage::READY && types.testFlag(VxmImage::CORRECTED_LOWRES))
                updateRawWidget();
        });
}

// The handles are kept because a connection to a lambda cannot be cut by naming its slot. With an
// empty list this does nothing, so it may be called at any time.
void RawEditorWindow::disconnectCurrentImage()
{
    for (const QMetaObject::Connection& connection : qAsConst(m_currentImageConnections))
        disconnect(connection);
    m_currentImageConnections.clear();
}

void RawEditorWindow::updateControls(QSharedPointer<VXMRAWParams> params)
{
    ui->RawWidget->readParamsRaw(params);
}

void RawEditorWindow::updateRawWidget()
{
    if (!m_currentImage)
        return;
    const RawProperties properties = rawPropertiesOf(m_currentImage);
    ui->RawWidget->setRawProperties(properties.supported, properties.camera, properties.lens);
    // rawParams may be null for an image without a record; postApplyRaw then changes nothing.
    ui->RawWidget->postApplyRaw(m_currentImage->rawParams());
}

// Starts from the image's present record, or the defaults, and lets the panel overwrite its own
// members, so the others survive. The result is a new record and not a change in place. Its way
// back through requestStateChange ends in readParamsRaw, which emits nothing, so there is no loop.
void RawEditorWindow::updateCurrentImageRawSettings()
{
    if (!m_currentImage)
        return;
    auto raw = QSharedPointer<VXMRAWParams>::create();
    if (const QSharedPointer<VXMRAWParams> current = m_currentImage->rawParams())
        *raw = *current;
    else
        QVXMPlatform::initializeDefaultRawParams(raw);
    raw->bPreviewQuality = true;
    ui->RawWidget->fillParamsRaw(raw);
    m_currentImage->setCorrectionParamsRaw(raw);
}

void RawEditorWindow::on_actionCopySettings_triggered()
{
    if (!m_currentImage || !m_currentImage->rawParams())
        return;
    // Paste becomes available with the first successful copy. The record is duplicated, so later
    // edits of this image do not alter what is pasted.
    ui->actionPasteSettings->setEnabled(true);
    m_copiedRawParams = QSharedPointer<VXMRAWParams>::create(*m_currentImage->rawParams());
}

void RawEditorWindow::on_actionPasteSettings_triggered()
{
    if (!m_currentImage || !m_copiedRawParams)
        return;
    // A fresh copy for each paste keeps several images from sharing one record.
    m_currentImage->setCorrectionParamsRaw(editorCopy(*m_copiedRawParams));
}

void RawEditorWindow::fillHistogram() {}

void RawEditorWindow::closeEvent(QCloseEvent* event)
{
    // After Open the map holds every original with its copy, edited or not. Closing without it, by
    // Cancel or Escape, sends an empty map, which tells the receiver to take nothing over.
    emit closed(m_accepted ? m_editedImages : QMap<SharedVxmImage, SharedVxmImage>());
    QMainWindow::closeEvent(event);
}
