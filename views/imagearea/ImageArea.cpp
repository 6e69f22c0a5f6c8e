/*
 * Hosts one inner view, single or before/after, and forwards the AbstractImageArea calls to it, so
 * that callers can keep one object while the view inside is exchanged. It follows the load status
 * of the current image to run a spinner and to show a message when the file is unreadable. Overlay
 * target, clipping flags, layers and image are also remembered here, because setViewMode()
 * destroys the inner view and has to hand them to the new one. Signals of the inner view are
 * passed on and must be connected again after each exchange.
 */
#include "ImageArea.h"

#include <QDebug>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QSettings>
#include <QTimer>

#include "DoubleImageArea.h"
#include "Environment.h"
#include "SingleImageArea.h"
#include "WaitingSpinnerWidget.h"

namespace {

// AbstractImageArea is not a QWidget, so the widget is found by casting to the two known
// implementations. Null, or another implementation, gives null.
QWidget* widgetOf(AbstractImageArea* area)
{
    if (auto* single = dynamic_cast<SingleImageArea*>(area))
        return single;
    return dynamic_cast<DoubleImageArea*>(area);
}

} // namespace

ImageArea::ImageArea(QWidget* parent)
    : QWidget(parent)
{
    auto* single = new SingleImageArea(this);
    m_imageArea = single;
    single->setOverlayTarget(m_overlayTarget);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(single);
    connectSignals();
    initSpinner();
}

QWidget* ImageArea::imageArea() const
{
    return widgetOf(m_imageArea);
}

// The inner view is held as a plain QWidget here, so the signals are matched by their text at run
// time. The spelling must fit the declarations, including the qualified
// AbstractImageArea::ZoomMode. Deleting a view drops its connections, so this runs once for each
// new one.
void ImageArea::connectSignals()
{
    QWidget* inner = imageArea();
    connect(inner, SIGNAL(shownRegionChanged(QRectF)), this, SIGNAL(shownRegionChanged(QRectF)));
    connect(inner, SIGNAL(originalImageChanged(QImage)), this, SIGNAL(originalImageChanged(QImage)));
    connect(inner, SIGNAL(zoomChanged(float)), this, SIGNAL(zoomChanged(float)));
    connect(inner, SIGNAL(zoomModeChanged(AbstractImageArea::ZoomMode)), this,
        SIGNAL(zoomModeChanged(AbstractImageArea::ZoomMode)));
}

void ImageArea::initSpinner()
{
    // Each call makes a new spinner and does not delete an earlier one; setViewMode() removes the
    // old one before calling this.
    m_spinner = new WaitingSpinnerWidget(this, true, true);
    const QColor colour = Environment::isLumvane() ? QColor(230, 147, 46) : QColor(QStringLiteral("#03C7A7"));
    m_spinner->setColor(colour);
    m_spinner->setRevolutionsPerSecond(0.75);
    m_spinner->setInnerRadius(20);
    m_spinner->setLineLength(20);
    m_spinner->setLineWidth(4);
    QFont font(QStringLiteral("OpenSans"), 14);
    font.setBold(true);
    m_spinner->setTextFont(font);
    m_spinner->setTextColor(colour);
    // The product id is tested first, so its text wins over the other two. The colour above
    // depends on isLumvane() alone.
    if (Environment::getVXMProductID() == QLatin1String("VexmoorPaxtelPlugin"))
        m_spinner->setText(QString::fromUtf8(u8"正在处理您的图像"));
    else if (Environment::isLumvane())
        m_spinner->setText(tr("Making your image LUMVANE"));
    else
        m_spinner->setText(tr("Applying Vexmoor"));
    m_spinner->hide();
}

void ImageArea::showLoading(bool loading)
{
    // The signal goes out before the spinner changes, and also when the state is the same as
    // before.
    emit spinerChangedStatus(loading);
    if (loading) {
        m_spinner->show();
        m_spinner->start();
    } else {
        m_spinner->hide();
        m_spinner->stop();
    }
}

void ImageArea::setVxmImage(SharedVxmImage image)
{
    // The old image may live on elsewhere and still report its status; without this, it would stop
    // or keep the spinner of the new one.
    if (m_vxmImage)
        disconnect(m_vxmImage.data(), &VxmImage::requestLoadStatusChange, this, &ImageArea::onImageLoadStatusChanged);
    m_vxmImage = image;
    if (m_vxmImage) {
        switch (m_vxmImage->loadStatus()) {
        // A failed image always reports the end of loading, even if no spinner was running, while
        // a ready one does so only if a spinner has to be stopped.
        case VxmImage::LOAD_FAILED:
            showLoading(false);
            break;
        case VxmImage::READY:
            // A spinner of an earlier image that was still loading stops here.
            if (m_spinner->isSpinning())
                showLoading(false);
            break;
        // Every status other than READY and LOAD_FAILED counts as still loading.
        default:
            showLoading(true);
            break;
        }
        connect(m_vxmImage.data(), &VxmImage::requestLoadStatusChange, this, &ImageArea::onImageLoadStatusChanged);
    }
    // A null image is passed on as well, and updateLoadError() then hides the message.
    m_imageArea->setVxmImage(image);
    updateLoadError();
}

void ImageArea::onImageLoadStatusChanged(VxmImage::LoadStatus status)
{
    // Other statuses leave the spinner as it is.
    if (status == VxmImage::READY || status == VxmImage::LOAD_FAILED)
        showLoading(false);
    updateLoadError();
}

void ImageArea::updateLoadError()
{
    const bool unreadable = m_vxmImage && m_vxmImage->isUnreadable();
    // Covers both a missing image and a readable one. The label is only hidden, so that it can be
    // used again.
    if (!unreadable) {
        if (m_loadErrorLabel)
            m_loadErrorLabel->hide();
        return;
    }
    if (!m_loadErrorLabel) {
        m_loadErrorLabel = new QLabel(this);
        m_loadErrorLabel->setObjectName(QStringLiteral("loadErrorLabel"));
        m_loadErrorLabel->setTextFormat(Qt::RichText);
        m_loadErrorLabel->setAlignment(Qt::AlignCenter);
        m_loadErrorLabel->setWordWrap(true);
        // Mouse events pass through the label to the view below it.
        m_loadErrorLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_loadErrorLabel->setStyleSheet(QStringLiteral(
            "QLabel#loadErrorLabel { color: #E6E6E6; background-color: #2B2D33; border: 1px solid #E6932E;"
            " border-radius: 6px; padding: 14px; font-size: 14px; }"));
    }
    const QString name = QFileInfo(m_vxmImage->filePath()).fileName();
    // The label takes rich text, so every inserted part is escaped; a name such as a<b>.png is
    // shown literally. The three-argument arg() replaces all places in one pass, so a %3 within a
    // file name is left alone.
    m_loadErrorLabel->setText(
        QStringLiteral("<p style=\"color:#E6932E; font-weight:bold;\">%1</p><p>%2</p><p>%3</p>")
            .arg(tr("This file could not be read").toHtmlEscaped(),
                (name.isEmpty() ? m_vxmImage->filePath() : name).toHtmlEscaped(),
                m_vxmImage->loadError().toHtmlEscaped()));
    m_loadErrorLabel->setToolTip(m_vxmImage->filePath());
    placeLoadError();
    m_loadErrorLabel->show();
    m_loadErrorLabel->raise();
}

void ImageArea::placeLoadError()
{
    if (!m_loadErrorLabel)
        return;
    // The label keeps 12 pixels free on each side and is at most 460 wide. A view 400 wide gives
    // 376, placed at x = 12; one 800 wide gives 460, placed at x = 170. Very small views give 0,
    // not a negative size.
    const int w = qMax(0, qMin(width() - 24, 460));
    // The style sheet's font and padding count only once it is applied.
    m_loadErrorLabel->ensurePolished();
    m_loadErrorLabel->setFixedWidth(w);
    // The text wraps, so its height can be worked out only after the width is settled.
    const int h = qMax(0, qMin(m_loadErrorLabel->heightForWidth(w), height() - 24));
    m_loadErrorLabel->setFixedHeight(h);
    m_loadErrorLabel->move((width() - w) / 2, (height() - h) / 2);
}

void ImageArea::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeLoadError();
}

void ImageArea::setViewMode(ImageArea::ViewMode mode)
{
    if (Environment::isLumvane())
        QSettings().setValue(QStringLiteral("SameViewMode"), mode == m_viewMode);
    if (mode != VIEW_SINGLE && mode != VIEW_BEFORE_AFTER) {
        qDebug() << "ImageArea::setViewMode: no inner view for mode" << int(mode) << "- the current view stays";
        return;
    }
    // Only a repeated single view ends here. A repeated before/after request goes on, since
    // building the view again is what flips its direction.
    if (mode == VIEW_SINGLE && m_viewMode == VIEW_SINGLE)
        return;

    // These values come from the old inner view, so they must be read before it is deleted.
    const QRectF region = m_imageArea->shownRegion();
    const ZoomMode zoomMode = m_imageArea->zoomMode();
    const float zoom = m_imageArea->zoom();

    // A widget accepts a new layout only when it has none, so the old one goes first. The loop
    // then deletes all direct children, the inner view and the spinner among them.
    delete layout();
    const QList<QWidget*> children = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* child : children)
        delete child;
    // Both pointers now refer to deleted widgets and are cleared until the new ones exist.
    m_spinner = nullptr;
    m_imageArea = nullptr;
    // A spinner deleted while spinning leaves its parent disabled.
    setEnabled(true);

    QWidget* inner = nullptr;
    if (mode == VIEW_BEFORE_AFTER) {
        auto* dual = new DoubleImageArea(this);
        m_imageArea = dual;
        inner = dual;
    } else {
        auto* single = new SingleImageArea(this);
        m_imageArea = single;
        inner = single;
    }
    m_viewMode = mode;
    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(inner);
    initSpinner();
    // The new spinner is started directly and not through showLoading(), so listeners are not told
    // again about a load they already know of.
    if (m_vxmImage && m_vxmImage->loadStatus() != VxmImage::READY
        && m_vxmImage->loadStatus() != VxmImage::LOAD_FAILED) {
        m_spinner->show();
        m_spinner->start();
    }

    // The new view knows nothing of the earlier calls, so the remembered state is applied to it
    // here.
    m_imageArea->setVxmImage(m_vxmImage);
    m_imageArea->setWhitesBlacksClipping(m_showWhitesClipping, m_showBlacksClipping);
    m_imageArea->setOverlayTarget(m_overlayTarget);
    if (m_sfbLayerOn)
        m_imageArea->addSFBLayer();
    if (m_fdLayerOn)
        m_imageArea->addFDLayer();
    if (m_pointLayerOn)
        m_imageArea->addImagePointSelectionLayer(m_pointModel.data());
    updateLoadError();
    // Connected only after the set-up above, so signals sent by the new view during it do not
    // reach the outside.
    connectSignals();

    // Runs once control is back in the event loop. The old values are captured by copy, and with
    // this object as context the call is dropped if it is destroyed first. Only ZOOM_KEEP needs
    // the old zoom number.
    QTimer::singleShot(0, this, [this, region, zoomMode, zoom] {
        if (zoomMode == ZOOM_KEEP) {
            m_imageArea->setZoom(zoom, QPoint(0, 0));
            m_imageArea->setCenterOn(region.center());
        }
    });
    // Tells holders of the old imageArea() pointer to fetch the new one. The zoom has not been
    // restored yet at this point.
    emit innerViewReplaced();
}

QRectF ImageArea::shownRegion() { return m_imageArea->shownRegion(); }
float ImageArea::zoom() const { return m_imageArea->zoom(); }
void ImageArea::enableWheelEvents(bool enabled) { m_imageArea->enableWheelEvents(enabled); }
AbstractImageArea::ZoomMode ImageArea::zoomMode() const { return m_imageArea->zoomMode(); }
AbstractImageArea::DisplayMode ImageArea::displayMode() const { return m_imageArea->displayMode(); }
void ImageArea::setCenterOn(const QPointF& imagePoint) { m_imageArea->setCenterOn(imagePoint); }
void ImageArea::setShownRegion(const QRectF& imageRegion) { m_imageArea->setShownRegion(imageRegion); }
void ImageArea::setZoom(float zoom, QPoint viewAnchor) { m_imageArea->setZoom(zoom, viewAnchor); }
void ImageArea::zoomIn(QPoint viewAnchor) { m_imageArea->zoomIn(viewAnchor); }
void ImageArea::zoomOut(QPoint viewAnchor) { m_imageArea->zoomOut(viewAnchor); }
void ImageArea::setZoomMode(ZoomMode mode) { m_imageArea->setZoomMode(mode); }
void ImageArea::setDisplayMode(DisplayMode mode) { m_imageArea->setDisplayMode(mode); }
QRect ImageArea::regionLimitedToMaxZoom(const QRect& imageRegion)
{
    return m_imageArea->regionLimitedToMaxZoom(imageRegion);
}
void ImageArea::setImageModel(ImageModel* model) { m_imageArea->setImageModel(model); }
ImageModel* ImageArea::imageModel() const { return m_imageArea->imageModel(); }
void ImageArea::setSFBFacesModel(SFBFacesModel* model) { m_imageArea->setSFBFacesModel(model); }
SFBFacesModel* ImageArea::sfbFacesModel() const { return m_imageArea->sfbFacesModel(); }
void ImageArea::resetPreviewSlider() { m_imageArea->resetPreviewSlider(); }
void ImageArea::centerPreviewSlider() { m_imageArea->centerPreviewSlider(); }
void ImageArea::set_SliderType(bool horizontal) { m_imageArea->set_SliderType(horizontal); }

double ImageArea::sliderPosition() const
{
    // Outside the split mode there is no slider, which -1 stands for; setSliderPosition() ignores
    // its value in that case.
    return displayMode() == DISPLAY_SPLIT ? m_imageArea->sliderPosition() : -1;
}

void ImageArea::setSliderPosition(double pos)
{
    if (displayMode() == DISPLAY_SPLIT)
        m_imageArea->setSliderPosition(pos);
}

void ImageArea::setWhitesBlacksClipping(bool whites, bool blacks)
{
    // Stored as well as forwarded, so that setViewMode() can apply the flags to the next inner
    // view.
    m_showWhitesClipping = whites;
    m_showBlacksClipping = blacks;
    m_imageArea->setWhitesBlacksClipping(whites, blacks);
}

void ImageArea::setOverlayTarget(OverlayTarget overlayTarget)
{
    m_overlayTarget = overlayTarget;
    m_imageArea->setOverlayTarget(overlayTarget);
}

void ImageArea::addSFBLayer()
{
    m_imageArea->addSFBLayer();
    // The flag records that the layer is on, and setViewMode() adds it again to a new view.
    m_sfbLayerOn = true;
}

void ImageArea::removeSFBLayer()
{
    m_imageArea->removeSFBLayer();
    m_sfbLayerOn = false;
}

void ImageArea::addFDLayer()
{
    m_imageArea->addFDLayer();
    m_fdLayerOn = true;
}

void ImageArea::removeFDLayer()
{
    m_imageArea->removeFDLayer();
    m_fdLayerOn = false;
}

void ImageArea::addImagePointSelectionLayer(ImagePointSelectionModel* model)
{
    // The model is kept with the flag because adding the layer to a new view needs it again.
    m_pointModel = model;
    m_imageArea->addImagePointSelectionLayer(model);
    m_pointLayerOn = true;
}

void ImageArea::removeImagePointSelectionLayer()
{
    m_imageArea->removeImagePointSelectionLayer();
    // The model pointer stays as it is; the flag alone decides whether the layer is added again.
    m_pointLayerOn = false;
}
