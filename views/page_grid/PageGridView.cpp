#include "PageGridView.h"

#include <QGridLayout>
#include <QPainter>

#include "AppStateManager.h"
#include "ImageModel.h"
#include "PageItemWidget.h"
#include "SingleImageArea.h"
#include "SplitView.h"
#include "SplitViewModel.h"

namespace {

// Set while split positions are copied to the other items (one flag for
// every grid), so that the copies start no further round.
bool s_synchronizing = false;

// The split's position along its own axis: sliderPosition() reports the
// vertical split's x also while the split runs horizontally.
double splitPosition(SingleImageArea* area)
{
    if (area->isSplitHorizontal())
        return area->splitView()->model()->splitterPosHorizontal();
    return area->sliderPosition();
}

} // namespace

PageGridView::PageGridView(QWidget* parent)
    : QWidget(parent)
    , m_layout(new QGridLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(1);
    constructPageItems(1, 1, ImageArea::ViewMode(0));
    setActivePageItem(0, true);
    connect(AppStateManager::instance(), &AppStateManager::faceStateChanged, this, &PageGridView::setupFaceLayers);
}

PageGridView::~PageGridView()
{
    for (const QMetaObject::Connection& c : qAsConst(m_imageConnections))
        disconnect(c);
    for (PageItemWidget* item : qAsConst(m_items))
        item->deleteLater();
}

SingleImageArea* PageGridView::innerSingleArea(const PageItemWidget* item) const
{
    return item ? qobject_cast<SingleImageArea*>(item->imageArea()->imageArea()) : nullptr;
}

QWidget* PageGridView::activeSingleArea() const
{
    return m_activeItem ? m_activeItem->imageArea()->imageArea() : nullptr;
}

QList<ImageArea*> PageGridView::imageAreas() const
{
    QList<ImageArea*> areas;
    for (PageItemWidget* item : m_items)
        areas.append(item->imageArea());
    return areas;
}

void PageGridView::connectInnerArea(PageItemWidget* item)
{
    SingleImageArea* inner = innerSingleArea(item);
    if (!inner)
        return;
    connect(inner, &SingleImageArea::imageAreaSelected, this, &PageGridView::imageAreaSelected, Qt::UniqueConnection);
    connect(inner, &SingleImageArea::editedLowResUpdated, item, &PageItemWidget::setQuickCorrectValues,
        Qt::UniqueConnection);
}

void PageGridView::connectActiveSlider()
{
    if (SingleImageArea* inner = innerSingleArea(m_activeItem))
        connect(inner, &SingleImageArea::sliderPositionChanged, this, &PageGridView::synchronizeSliderPosition,
            Qt::UniqueConnection);
}

void PageGridView::constructPageItems(int columns, int rows, ImageArea::ViewMode viewMode)
{
    if (columns == m_columns && rows == m_rows)
        return;
    m_columns = columns;
    m_rows = rows;
    for (PageItemWidget* item : qAsConst(m_items)) {
        m_layout->removeWidget(item);
        item->hide();
        item->deleteLater();
    }
    m_items.clear();
    m_activeItem = nullptr;
    for (const QMetaObject::Connection& c : qAsConst(m_pendingPresses))
        disconnect(c);
    m_pendingPresses.clear();

    const int count = columns > 0 && rows > 0 ? columns * rows : 0;
    for (int i = 0; i < count; ++i) {
        auto* item = new PageItemWidget;
        item->setPresetManager(m_presetManager);
        item->imageArea()->setViewMode(viewMode);
        appendWidgetToGrid(item, columns);
        m_items.append(item);
        connectInnerArea(item);
        // A rebuilt inner view (another view mode) loses the connections.
        connect(item->imageArea(), &ImageArea::innerViewReplaced, this, [this, item] {
            connectInnerArea(item);
            if (item == m_activeItem)
                connectActiveSlider();
        });
        connect(item, &PageItemWidget::quickCorrectChanged, this,
            [this, item, i](QuickCorrectAction action, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
                forwardQuickCorrect(item, i, action, button, modifiers);
            });
    }
}

void PageGridView::appendWidgetToGrid(QWidget* widget, int columns)
{
    if (columns < 1)
        columns = 1;
    const int index = m_layout->count();
    m_layout->addWidget(widget, index / columns, index % columns);
}

void PageGridView::displayImages(QList<SharedVxmImage> images, int nrColumns, int nrRows, ImageArea::ViewMode viewMode)
{
    constructPageItems(nrColumns, nrRows, viewMode);
    for (const QMetaObject::Connection& c : qAsConst(m_imageConnections))
        disconnect(c);
    m_imageConnections.clear();
    m_images.clear();

    const int shown = qMin(images.size(), m_items.size());
    for (int i = 0; i < shown; ++i) {
        const SharedVxmImage image = images.at(i);
        m_items.at(i)->show();
        m_items.at(i)->setVxmImage(image);
        m_images.append(image);
        if (image) {
            m_imageConnections.append(connect(image.data(), &QObject::destroyed, this, [this, image] {
                m_images.removeAll(image);
            }));
        }
    }
    for (int i = shown; i < m_items.size(); ++i) {
        QSizePolicy policy = m_items.at(i)->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        m_items.at(i)->setSizePolicy(policy);
        m_items.at(i)->hide();
    }
}

void PageGridView::setActivePageItem(int index, bool noPreviousArea)
{
    if (index < 0 || index >= m_items.size() || m_items.at(index) == m_activeItem)
        return;
    ImageArea* oldArea = nullptr;
    if (m_activeItem) {
        m_activeItem->imageArea()->disconnect(this);
        if (!noPreviousArea) {
            if (SingleImageArea* inner = innerSingleArea(m_activeItem))
                disconnect(inner, &SingleImageArea::sliderPositionChanged, this,
                    &PageGridView::synchronizeSliderPosition);
            oldArea = m_activeItem->imageArea();
        }
        // The reconnection on a rebuilt inner view went with the facade's
        // signals; make it again for the item that leaves.
        PageItemWidget* left = m_activeItem;
        connect(left->imageArea(), &ImageArea::innerViewReplaced, this, [this, left] { connectInnerArea(left); });
    }
    m_activeItem = m_items.at(index);
    emit activeImageAreaChanged(index, m_activeItem->imageArea(), oldArea);

    PageItemWidget* active = m_activeItem;
    m_activeItem->imageArea()->disconnect(this);
    connect(active->imageArea(), &ImageArea::innerViewReplaced, this, [this, active] {
        connectInnerArea(active);
        if (active == m_activeItem)
            connectActiveSlider();
    });
    connect(active->imageArea(), &ImageArea::shownRegionChanged, this, &PageGridView::synchronizeShownRegion);
    connectActiveSlider();
    update();
}

void PageGridView::setCurrentImage(SharedVxmImage image)
{
    for (int k = 0; k < m_images.size(); ++k) {
        if (m_images.at(k).data() == image.data()) {
            setActivePageItem(k, false);
            return;
        }
    }
}

void PageGridView::currentFileIndexChanged(int index, int pageNumber, int idxOnPage)
{
    Q_UNUSED(index);
    Q_UNUSED(pageNumber);
    setActivePageItem(idxOnPage, false);
}

void PageGridView::imageAreaSelected(SingleImageArea* selection)
{
    if (!selection || selection == activeSingleArea())
        return;
    for (int i = 0; i < m_items.size() && i < m_images.size(); ++i) {
        if (m_items.at(i)->imageArea()->imageArea() == selection) {
            emit requestCurrentImageChange(i, m_images.at(i));
            return;
        }
    }
}

void PageGridView::forwardQuickCorrect(PageItemWidget* item, int index, QuickCorrectAction action,
    Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    if (item == m_activeItem) {
        emit quickCorrectChanged(action, button, modifiers);
        emit changed(false);
        return;
    }
    // Stays pending until its item becomes active or another pending press
    // is delivered first.
    m_pendingPresses.append(connect(this, &PageGridView::activeImageAreaChanged, this,
        [this, item, action, button, modifiers](int, ImageArea* newArea, ImageArea*) {
            if (newArea != item->imageArea())
                return;
            for (const QMetaObject::Connection& c : qAsConst(m_pendingPresses))
                disconnect(c);
            m_pendingPresses.clear();
            emit quickCorrectChanged(action, button, modifiers);
        }));
    if (index < m_images.size())
        emit requestCurrentImageChange(index, m_images.at(index));
}

void PageGridView::synchronizeShownRegion(QRectF shownRegion)
{
    Q_UNUSED(shownRegion);
    SingleImageArea* active = innerSingleArea(m_activeItem);
    if (!m_zoomLock || !active)
        return;
    // The active view's scene region, relative to its scene rectangle;
    // each other item maps it into its own scene and back to image space.
    const QRectF relative = active->regionToRelativeCoordinates(active->shownRegion());
    for (PageItemWidget* item : qAsConst(m_items)) {
        if (item == m_activeItem)
            continue;
        SingleImageArea* other = innerSingleArea(item);
        if (!other || !other->imageModel())
            continue;
        const QRectF scene = other->regionFromRelativeCoordinates(relative);
        if (scene.width() <= 0 || scene.height() <= 0)
            continue;
        item->imageArea()->setShownRegion(other->imageModel()->viewTransform().inverted().mapRect(scene));
    }
    synchronizeSliderPosition(splitPosition(active));
}

void PageGridView::synchronizeSliderPosition(double pos)
{
    SingleImageArea* active = innerSingleArea(m_activeItem);
    if (!active || int(m_activeItem->imageArea()->displayMode()) != 2 || !m_zoomLock || s_synchronizing)
        return;
    const QRectF activeRegion = m_activeItem->imageArea()->shownRegion();
    if (activeRegion.width() <= 0 || activeRegion.height() <= 0)
        return;
    const QRectF a = active->shownRegion();
    // A horizontal split stands at a y position.
    const bool horizontal = active->isSplitHorizontal();
    const double start = horizontal ? a.top() : a.left();
    const double length = horizontal ? a.height() : a.width();
    if (length <= 0)
        return;
    const double t = (pos - start) / length;
    s_synchronizing = true;
    for (PageItemWidget* item : qAsConst(m_items)) {
        if (item == m_activeItem)
            continue;
        SingleImageArea* other = innerSingleArea(item);
        if (!other)
            continue;
        const QRectF b = other->shownRegion();
        const bool otherHorizontal = other->isSplitHorizontal();
        other->setSliderPosition(otherHorizontal ? b.top() + t * b.height() : b.left() + t * b.width());
    }
    s_synchronizing = false;
}

void PageGridView::setupFaceLayers()
{
    const bool controlPoints = AppStateManager::instance()->controlPointsOn();
    for (PageItemWidget* item : qAsConst(m_items)) {
        if (controlPoints)
            item->imageArea()->addSFBLayer();
        else
            item->imageArea()->removeSFBLayer();
    }
    if (m_activeItem) {
        m_activeItem->imageArea()->removeFDLayer();
        if (AppStateManager::instance()->faceDetectionOn())
            m_activeItem->imageArea()->addFDLayer();
    }
}

void PageGridView::unloadPage()
{
    for (PageItemWidget* item : qAsConst(m_items))
        item->unloadItem();
}

void PageGridView::setPresetManager(PresetManager* manager)
{
    m_presetManager = manager;
    for (PageItemWidget* item : qAsConst(m_items))
        item->setPresetManager(manager);
}

void PageGridView::setVisibleAllQuickCorrectButtons(bool visible, bool keepSpace)
{
    for (PageItemWidget* item : qAsConst(m_items))
        item->setVisibleQuickCorrectButtons(visible, keepSpace);
}

void PageGridView::setVisibleActiveItemQuickCorrectButtons(bool visible, bool keepSpace)
{
    if (m_activeItem)
        m_activeItem->setVisibleQuickCorrectButtons(visible, keepSpace);
}

void PageGridView::setZoomMode(AbstractImageArea::ZoomMode mode)
{
    for (PageItemWidget* item : qAsConst(m_items))
        item->imageArea()->setZoomMode(mode);
}

void PageGridView::setActiveViewMode(ImageArea::ViewMode mode)
{
    if (m_activeItem)
        m_activeItem->imageArea()->setViewMode(mode);
    if (int(mode) != 2)
        m_zoomLock = false;
}

void PageGridView::setQuickCorrectValue(QuickCorrectAction action, int value)
{
    const bool blocked = blockSignals(true);
    if (m_activeItem)
        m_activeItem->setQuickCorrectValue(action, value);
    blockSignals(blocked);
}

void PageGridView::fillParams(QVXMParams* params)
{
    VXMParams* p = layer0(params);
    if (!p || !m_activeItem)
        return;
    p->iDeltaR = m_activeItem->quickCorrectValue(QC_RED);
    p->iDeltaG = m_activeItem->quickCorrectValue(QC_GREEN);
    p->iDeltaB = m_activeItem->quickCorrectValue(QC_BLUE);
}

void PageGridView::readParams(const QVXMParams* params)
{
    const VXMParams* p = layer0(params);
    if (!p)
        return;
    const bool blocked = blockSignals(true);
    const int exposure = p->ASSOn && m_autoExposureShown ? m_autoExposure : p->iStrength;
    if (m_activeItem) {
        m_activeItem->setQuickCorrectValue(QC_EXPOSURE, exposure);
        m_activeItem->setQuickCorrectValue(QC_RED, p->iDeltaR);
        m_activeItem->setQuickCorrectValue(QC_GREEN, p->iDeltaG);
        m_activeItem->setQuickCorrectValue(QC_BLUE, p->iDeltaB);
    }
    blockSignals(blocked);
}

void PageGridView::postApply(QVXMParams* params, VXMDetector* detector)
{
    const VXMParams* p = layer0(params);
    const bool blocked = blockSignals(true);
    if (p && p->ASSOn && detector && detector->bAutoExposureDone && m_activeItem) {
        m_activeItem->setQuickCorrectValue(QC_EXPOSURE, detector->iAutoexposure);
        m_autoExposure = detector->iAutoexposure;
        m_autoExposureShown = true;
    } else {
        m_autoExposureShown = false;
    }
    blockSignals(blocked);
}

void PageGridView::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    drawSelectionRectangle(m_activeItem);
}

void PageGridView::drawSelectionRectangle(const PageItemWidget* item)
{
    if (!item || m_items.size() < 2)
        return;
    const ImageArea* area = item->imageArea();
    const QRect rect(area->mapTo(this, QPoint(0, 0)), area->size());
    QPainter painter(this);
    painter.setPen(QPen(QColor(QStringLiteral("#45c5e3")), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect);
}
