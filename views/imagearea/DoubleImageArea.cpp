/*
 * Builds two single areas and makes them act as one view. The left area stands for the pair:
 * questions about the view and commands that move it go there, and its signals are the ones passed
 * on to the outside. A region change in either area is copied to the other through synchronize(),
 * with m_synchronizing stopping the copy from bouncing back. Images, models and some settings are
 * instead handed to both halves directly.
 */
#include "DoubleImageArea.h"

#include <QBoxLayout>
#include <QSettings>

#include "Environment.h"
#include "SingleImageArea.h"

DoubleImageArea::DoubleImageArea(QWidget* parent)
    : QWidget(parent)
    , m_leftArea(new SingleImageArea(this))
    , m_rightArea(new SingleImageArea(this))
{
    bool stacked = false;
    if (Environment::isLumvane()) {
        QSettings settings;
        const bool same = settings.value(QStringLiteral("SameViewMode"), false).toBool();
        const bool horizontal = settings.value(QStringLiteral("ViewsHorizontal"), false).toBool();
        // A request for the mode already shown flips the stored direction; any other request keeps
        // it. With same true and horizontal false the halves are stacked and true is stored, so
        // the next repeat gives true and true and puts them side by side again.
        // ImageArea::setViewMode() writes SameViewMode before it creates this widget.
        stacked = same != horizontal;
        settings.setValue(QStringLiteral("ViewsHorizontal"), stacked);
    }
    auto* layout = new QBoxLayout(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Both areas share one policy with equal stretch, so neither half gets more width than the
    // other when they are side by side.
    policy.setHorizontalStretch(1);
    layout->addWidget(m_leftArea);
    m_leftArea->setDisplayMode(DISPLAY_ORIGINAL);
    layout->addWidget(m_rightArea);
    m_rightArea->setDisplayMode(DISPLAY_EDITED);
    m_leftArea->setSizePolicy(policy);
    m_rightArea->setSizePolicy(policy);
    setLayout(layout);

    // Slots run in the order they were connected, so outside listeners hear of a move of the left
    // area before the right one has followed it.
    connect(m_leftArea, SIGNAL(shownRegionChanged(QRectF)), this, SIGNAL(shownRegionChanged(QRectF)));
    connect(m_leftArea, &SingleImageArea::shownRegionChanged, this, &DoubleImageArea::synchronizeFromLeft);
    // The right area reports only to this class; none of its signals is passed on from here.
    connect(m_rightArea, &SingleImageArea::shownRegionChanged, this, &DoubleImageArea::synchronizeFromRight);
    connect(m_leftArea, &SingleImageArea::zoomChanged, this, &DoubleImageArea::zoomChanged);
    connect(m_leftArea, &SingleImageArea::zoomModeChanged, this, &DoubleImageArea::zoomModeChanged);
}

bool DoubleImageArea::isStacked() const
{
    // The layout is asked and not the settings, because the stored value may change after this
    // widget was built.
    auto* box = qobject_cast<QBoxLayout*>(layout());
    return box && box->direction() == QBoxLayout::TopToBottom;
}

// Copies region and zoom from one area to the other. Changing the target can make it report a new
// region, which would call this again in the opposite direction; the flag, shared by both
// directions, ends that at the first return.
void DoubleImageArea::synchronize(SingleImageArea* from, SingleImageArea* to)
{
    if (m_synchronizing)
        return;
    m_synchronizing = true;
    to->setShownRegionParams(from->shownRegion());
    to->setZoom(from->zoom());
    m_synchronizing = false;
}

void DoubleImageArea::synchronizeFromLeft()
{
    synchronize(m_leftArea, m_rightArea);
}

void DoubleImageArea::synchronizeFromRight()
{
    synchronize(m_rightArea, m_leftArea);
}

QRectF DoubleImageArea::shownRegion() { return m_leftArea->shownRegion(); }
float DoubleImageArea::zoom() const { return m_leftArea->zoom(); }
AbstractImageArea::ZoomMode DoubleImageArea::zoomMode() const { return m_leftArea->zoomMode(); }
void DoubleImageArea::setCenterOn(const QPointF& imagePoint) { m_leftArea->setCenterOn(imagePoint); }
// Only the left area is told to move; the right one follows when the left reports its new region.
void DoubleImageArea::setShownRegion(const QRectF& imageRegion) { m_leftArea->setShownRegion(imageRegion); }
void DoubleImageArea::setZoom(float zoom, QPoint viewAnchor) { m_leftArea->setZoom(zoom, viewAnchor); }
void DoubleImageArea::zoomIn(QPoint viewAnchor) { m_leftArea->zoomIn(viewAnchor); }
void DoubleImageArea::zoomOut(QPoint viewAnchor) { m_leftArea->zoomOut(viewAnchor); }
void DoubleImageArea::setZoomMode(ZoomMode mode) { m_leftArea->setZoomMode(mode); }
QRect DoubleImageArea::regionLimitedToMaxZoom(const QRect& imageRegion)
{
    return m_leftArea->regionLimitedToMaxZoom(imageRegion);
}
// These layers are put on the left half alone, the one that shows the original.
void DoubleImageArea::addSFBLayer() { m_leftArea->addSFBLayer(); }
void DoubleImageArea::removeSFBLayer() { m_leftArea->removeSFBLayer(); }
void DoubleImageArea::addFDLayer() { m_leftArea->addFDLayer(); }
void DoubleImageArea::removeFDLayer() { m_leftArea->removeFDLayer(); }
ImageModel* DoubleImageArea::imageModel() const { return m_leftArea->imageModel(); }
void DoubleImageArea::setSFBFacesModel(SFBFacesModel* model) { m_leftArea->setSFBFacesModel(model); }
SFBFacesModel* DoubleImageArea::sfbFacesModel() const { return m_leftArea->sfbFacesModel(); }

void DoubleImageArea::setWhitesBlacksClipping(bool whites, bool blacks)
{
    // Clipping is marked on the edited half only.
    m_rightArea->setWhitesBlacksClipping(whites, blacks);
}

void DoubleImageArea::enableWheelEvents(bool enabled)
{
    m_leftArea->enableWheelEvents(enabled);
    m_rightArea->enableWheelEvents(enabled);
}

void DoubleImageArea::setOverlayTarget(OverlayTarget overlayTarget)
{
    m_leftArea->setOverlayTarget(overlayTarget);
    m_rightArea->setOverlayTarget(overlayTarget);
}

void DoubleImageArea::addImagePointSelectionLayer(ImagePointSelectionModel* model)
{
    m_leftArea->addImagePointSelectionLayer(model);
    m_rightArea->addImagePointSelectionLayer(model);
}

void DoubleImageArea::removeImagePointSelectionLayer()
{
    m_leftArea->removeImagePointSelectionLayer();
    m_rightArea->removeImagePointSelectionLayer();
}

void DoubleImageArea::setImageModel(ImageModel* model)
{
    // Until both calls are done the halves hold different models, so region changes reported in
    // between must not be copied across.
    m_synchronizing = true;
    m_leftArea->setImageModel(model);
    m_rightArea->setImageModel(model);
    m_synchronizing = false;
}

void DoubleImageArea::setVxmImage(SharedVxmImage image)
{
    // Copying is held off here for the same reason: for a moment the left half has the new image
    // and the right half still the old one.
    m_synchronizing = true;
    m_leftArea->setVxmImage(image);
    m_rightArea->setVxmImage(image);
    m_synchronizing = false;
}
