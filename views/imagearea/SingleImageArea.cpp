/*
 * Shows one document's original and edited pictures in a graphics scene, either one alone or both
 * across a split. Signals from the document and its image model bring in pictures, sizes, crop and
 * transform. Scene coordinates are full-resolution pixels after the model's view transform, and
 * the scene rectangle is the crop. After a change of crop or viewport, calculateMinimumZoom has to
 * run first, then updateScale, then updateRegionShown, since each uses what the one before it set.
 * applyZoomToItems hands the zoom to the split view and layers and chooses between low and full
 * resolution.
 */
#include "SingleImageArea.h"

#include <QApplication>
#include <QDebug>
#include <QGestureEvent>
#include <QGraphicsScene>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPinchGesture>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>

#include <cmath>
#include <memory>

#include "AsyncFuture.h"
#include "Executor.h"
#include "FDFacesLayer.h"
#include "ImageItem.h"
#include "ImageModel.h"
#include "ImagePointSelectionLayer.h"
#include "ItemClipper.h"
#include "Preset.h"
#include "QVXMParams.h"
#include "QVXMPlatform.h"
#include "SFBFacesLayer.h"
#include "SFBFacesModel.h"
#include "SplitView.h"
#include "SplitViewSlider.h"

namespace {

// Device pixels per image pixel.
const float zoomSteps[] = { 0.04f, 0.0625f, 0.0833f, 0.125f, 0.167f, 0.25f, 0.333f, 0.5f, 0.667f, 0.9f, 1.0f, 2.0f,
    3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f };
const int zoomStepCount = int(sizeof(zoomSteps) / sizeof(zoomSteps[0]));
// The limits are the ends of the table, 0.04 and 8, so the table has to stay in ascending order;
// zoomIn and zoomOut also scan it on that assumption.
const float minZoom = zoomSteps[0];
const float maxZoom = zoomSteps[zoomStepCount - 1];

// Either resolution counts for its group: a change that holds only ORIGINAL_LOWRES still matches
// originalKinds.
const VxmImage::ImageTypes originalKinds = VxmImage::ORIGINAL_LOWRES | VxmImage::ORIGINAL_FULLRES;
const VxmImage::ImageTypes editedKinds = VxmImage::CORRECTED_LOWRES | VxmImage::CORRECTED_FULLRES;

// Carries both mask pictures as the single result of the background task.
struct Masks {
    QImage first;
    QImage second;
};

} // namespace

SingleImageArea::SingleImageArea(QWidget* parent)
    : QGraphicsView(parent)
    , m_scene(new QGraphicsScene(this))
    , m_splitView(new SplitView())
    , m_clipper(new ItemClipper())
    , m_originalItem(new ImageItem())
    , m_editedItem(new ImageItem())
{
    // Needed so that zoomModeChanged can also travel through queued connections.
    qRegisterMetaType<AbstractImageArea::ZoomMode>("AbstractImageArea::ZoomMode");
    setScene(m_scene);
    setAcceptDrops(false);
    setBackgroundBrush(QBrush(QColor(QStringLiteral("#201D22"))));
    setAlignment(Qt::AlignCenter);
    setDragMode(QGraphicsView::ScrollHandDrag);
    setFrameShape(QFrame::NoFrame);
    // Hidden scroll bars still hold the view's offset, so dragging and centerOn keep working.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grabGesture(Qt::PinchGesture);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    const QList<QScreen*> screens = QGuiApplication::screens();
    // Read once from the first screen and used for converting between zoom and the device-pixel
    // steps of the table.
    if (!screens.isEmpty())
        m_devicePixelRatio = screens.first()->devicePixelRatio();
    applyDisplayMode();
    // Starts out finished, so the first showImageMask does not take it for a running task.
    m_maskFuture = AsyncFuture::finished();
}

SingleImageArea::~SingleImageArea()
{
    // The scene is a QObject child and dies after this body, deleting whatever items it still
    // holds. Taking the four items out and clearing their parents leaves each to be deleted
    // exactly once below.
    for (QGraphicsItem* item : { static_cast<QGraphicsItem*>(m_originalItem), static_cast<QGraphicsItem*>(m_editedItem),
             static_cast<QGraphicsItem*>(m_splitView), static_cast<QGraphicsItem*>(m_clipper) }) {
        if (item->scene())
            item->scene()->removeItem(item);
    }
    // The layers are children of the items and go with them.
    m_fdLayerOriginal = m_fdLayerEdited = nullptr;
    m_sfbLayerOriginal = m_sfbLayerEdited = nullptr;
    m_pointLayerOriginal = m_pointLayerEdited = nullptr;
    if (m_originalItem->parentItem())
        m_originalItem->setParentItem(nullptr);
    if (m_editedItem->parentItem())
        m_editedItem->setParentItem(nullptr);
    delete m_originalItem;
    delete m_editedItem;
    delete m_splitView;
    delete m_clipper;
    if (m_vxmImage)
        disconnect(m_vxmImage.data(), nullptr, this, nullptr);
    m_vxmImage.reset();
}

// Guards the divisions by the crop's sides; without a model or with an empty crop the zoom and
// scene stay as they were.
bool SingleImageArea::hasGeometry() const
{
    if (!m_imageModel)
        return false;
    const QRectF crop = m_imageModel->cropRectFullRes();
    return crop.width() > 0 && crop.height() > 0;
}

// Filled without antialiasing: on a screen of fractional device pixel ratio
// the exposed rectangle has fractional edges, and antialiased edge pixels
// would only partly cover what lies under them, a light seam along the
// view's edges and between the two views of the two-up view.
void SingleImageArea::drawBackground(QPainter* painter, const QRectF& rect)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->fillRect(rect, backgroundBrush());
    painter->restore();
}

// ---- Zoom --------------------------------------------------------------

void SingleImageArea::calculateMinimumZoom()
{
    if (!hasGeometry())
        return;
    const QRectF crop = m_imageModel->cropRectFullRes();
    // The margin of 5 pixels is the same here and in updateScale, so that ZOOM_FIT gives exactly
    // the minimum zoom. A 1005 x 605 viewport and a 4000 x 3000 crop give 0.25 and 0.2, so the
    // minimum is 0.2.
    const double w = viewport()->width() - 5;
    const double h = viewport()->height() - 5;
    m_minimumZoom = float(qMin(w / crop.width(), h / crop.height()));
}

// Applies the zoom for the current mode. With side ratios of 0.25 and 0.2, ZOOM_FIT takes 0.2 and
// shows the whole crop, ZOOM_FILL takes 0.25 and covers the viewport, and ZOOM_KEEP stays at
// m_zoom.
void SingleImageArea::updateScale()
{
    if (!hasGeometry())
        return;
    const QRectF crop = m_imageModel->cropRectFullRes();
    const double sx = (viewport()->width() - 5) / crop.width();
    const double sy = (viewport()->height() - 5) / crop.height();
    float candidate = m_zoom;
    if (m_zoomMode == ZOOM_FIT)
        candidate = float(qMin(sx, sy));
    else if (m_zoomMode == ZOOM_FILL)
        candidate = float(qMax(sx, sy));
    // Even a kept zoom is raised to the minimum, so enlarging the window can enlarge the picture.
    // This needs an up-to-date m_minimumZoom.
    m_zoom = qMax(candidate, m_minimumZoom);
    // Taken from the last stored region before the scene rectangle and matrix change, then
    // restored by centerOn, so scaling keeps the same middle. Callers store the new region
    // afterwards with updateRegionShown.
    const QPointF center = m_shownRegion.center();
    setSceneRect(crop);
    setTransform(QTransform::fromScale(m_zoom, m_zoom));
    centerOn(center);
    applyZoomToItems();
    viewport()->update();
    emit zoomChanged(m_zoom);
}

void SingleImageArea::setZoomMode(ZoomMode mode)
{
    if (mode == m_zoomMode)
        return;
    m_zoomMode = mode;
    // Sent before the scale changes, so a receiver that asks for the zoom here still gets the old
    // one.
    emit zoomModeChanged(mode);
    if (mode == ZOOM_FIT || mode == ZOOM_FILL)
        updateScale();
    updateRegionShown();
}

void SingleImageArea::setZoom(float zoom, QPoint viewAnchor)
{
    // The mode must be ZOOM_KEEP before updateScale runs; in the fit and fill modes it would
    // replace the requested zoom with its own.
    setZoomMode(ZOOM_KEEP);
    if (zoom == m_zoom)
        return;
    // The point 0, 0 stands for no anchor, as the overloads without a point pass it; zooming then
    // goes about the centre.
    const bool anchored = viewAnchor != QPoint(0, 0);
    if (anchored) {
        setTransformationAnchor(QGraphicsView::NoAnchor);
        setResizeAnchor(QGraphicsView::NoAnchor);
    }
    const QPointF before = mapToScene(viewAnchor);
    // The upper limit can lie below the minimum for a tiny picture: with a minimum of 16 this line
    // gives 8, and updateScale raises it to 16 again.
    m_zoom = qMax(minZoom, qMin(maxZoom, qMax(zoom, m_minimumZoom)));
    updateScale();
    if (anchored) {
        const QPointF after = mapToScene(viewAnchor);
        // Scaling changed which scene point lies under the anchor. If it was x = 100 and is now
        // 150, moving the scene by 50 puts 100 back under the pointer.
        const QPointF delta = after - before;
        translate(delta.x(), delta.y());
        // updateScale's next setTransform drops the translation, but updateRegionShown below
        // records the resulting region, and the next scaling starts from its centre.
        setTransformationAnchor(QGraphicsView::AnchorViewCenter);
        setResizeAnchor(QGraphicsView::AnchorViewCenter);
    }
    updateRegionShown();
    // Reaching the minimum by zooming out means the whole picture is visible, so the mode returns
    // to ZOOM_FIT and later resizes fit it again.
    if (qFuzzyCompare(m_zoom, m_minimumZoom))
        setZoomMode(ZOOM_FIT);
}

// Goes to the first table step above the current scale, counted in device pixels. At ratio 2 and
// zoom 0.3 the scale is 0.6, the next step 0.667, and the new zoom about 0.333. At or beyond the
// last step nothing happens.
void SingleImageArea::zoomIn(QPoint viewAnchor)
{
    const double r = m_devicePixelRatio;
    const double current = r * m_zoom;
    int i = 0;
    while (i < zoomStepCount && !(zoomSteps[i] > current))
        ++i;
    if (i == zoomStepCount)
        return;
    float next = float(zoomSteps[i] / r);
    // m_zoom is a rounded float, so the product above can fall just short of the step it came from
    // and find that step again; the following step is then used.
    if (next == m_zoom && i + 1 < zoomStepCount)
        next = float(zoomSteps[i + 1] / r);
    setZoom(next, viewAnchor);
}

// Mirrors zoomIn: the scan stops at the first step not below the current scale, and the one before
// it is taken. At ratio 2 and zoom 0.3 that is 0.5, giving 0.25. setZoom raises a result below the
// minimum.
void SingleImageArea::zoomOut(QPoint viewAnchor)
{
    const double r = m_devicePixelRatio;
    const double current = r * m_zoom;
    int i = 0;
    while (i < zoomStepCount && zoomSteps[i] < current)
        ++i;
    if (i == 0)
        return;
    float next = float(zoomSteps[i - 1] / r);
    if (next == m_zoom && i - 1 > 0)
        next = float(zoomSteps[i - 2] / r);
    setZoom(next, viewAnchor);
}

// ---- Regions -----------------------------------------------------------

void SingleImageArea::updateRegionShown()
{
    if (!m_imageModel)
        return;
    const QRectF crop = m_imageModel->cropRectFullRes();
    // Cut to the crop, since a small picture leaves background visible around it. The region is in
    // scene coordinates.
    m_shownRegion = mapToScene(viewport()->rect()).boundingRect() & crop;
    // The split view or clipper limits painting to this region, so a scroll or scale change that
    // did not end here would leave newly exposed parts cut off.
    if (m_displayMode == DISPLAY_SPLIT)
        m_splitView->setSplitRect(m_shownRegion);
    else
        m_clipper->setClipRect(m_shownRegion);
    // Listeners get untransformed full-resolution coordinates, the same kind that setShownRegion
    // and setCenterOn accept.
    emit shownRegionChanged(m_imageModel->viewTransform().inverted().mapRect(m_shownRegion));
}

void SingleImageArea::setShownRegion(const QRectF& imageRegion)
{
    if (!hasGeometry())
        return;
    if (m_zoomMode == ZOOM_FIT) {
        // Written directly, because setZoomMode would call updateRegionShown and report the old
        // region before the new one is applied.
        m_zoomMode = ZOOM_KEEP;
        emit zoomModeChanged(ZOOM_KEEP);
    }
    const QRectF region = m_imageModel->viewTransform().mapRect(imageRegion) & m_imageModel->cropRectFullRes();
    setShownRegionParams(region);
}

void SingleImageArea::setShownRegionParams(QRectF sceneRegion)
{
    if (!hasGeometry())
        return;
    if (m_zoomMode == ZOOM_FIT) {
        m_zoomMode = ZOOM_KEEP;
        emit zoomModeChanged(ZOOM_KEEP);
    }
    fitInView(sceneRegion, Qt::KeepAspectRatio);
    updateRegionShown();
    // Here the zoom is a result, not an input: fitInView chose the scale, and it is read back from
    // the matrix so that later steps start from it.
    m_zoom = float(transform().m11());
    applyZoomToItems();
    emit zoomChanged(m_zoom);
}

void SingleImageArea::setCenterOn(const QPointF& imagePoint)
{
    if (!hasGeometry())
        return;
    // The zoom stays; near the crop's edge the scroll range may keep the point from reaching the
    // middle.
    centerOn(m_imageModel->viewTransform().map(imagePoint));
    updateRegionShown();
}

// Enlarges a region that is so small that fitting it to the viewport would exceed the highest zoom
// step. Input and result are untransformed image coordinates; the calculation runs in scene
// coordinates.
QRect SingleImageArea::regionLimitedToMaxZoom(const QRect& imageRegion)
{
    if (!m_imageModel) {
        qDebug() << "NO IMAGE MODEL: SingleImageArea::regionLimitedToMaxZoom";
        return QRect();
    }
    const QTransform view = m_imageModel->viewTransform();
    const QRect r = view.mapRect(imageRegion);
    const QRectF cf = m_imageModel->cropRectFullRes();
    // QRect built from two corners includes the second one, so a crop from 0 to 4000 must end at
    // 3999.
    const QRect c(QPoint(qRound(cf.left()), qRound(cf.top())), QPoint(qRound(cf.right()), qRound(cf.bottom())) - QPoint(1, 1));
    // A region that reaches outside the crop is handed back unchanged.
    if (!c.contains(r))
        return imageRegion;
    const QRectF v = mapToScene(viewport()->rect()).boundingRect();
    const double scale = transform().m11() * m_devicePixelRatio;
    const double vw = v.width() * scale;
    const double vh = v.height() * scale;
    // An empty region or viewport has no aspect to fit.
    if (r.width() <= 0 || r.height() <= 0 || vw <= 0 || vh <= 0)
        return view.inverted().mapRect(r & c);
    const double rw = r.width();
    const double rh = r.height();
    // The scale, in device pixels per image pixel, at which the region just fits. A 1600 x 1000
    // viewport and a 100 x 100 region give 1000 / 100 = 10.
    const double f = (vw / vh > rw / rh) ? vh / rh : vw / rw;
    // With a scale of 10 and a limit of 8, k is 1.25 and the region grows about its centre to 125
    // x 125. A k of 1 leaves regions that are already large enough at their size.
    const double k = qMax(f / maxZoom, 1.0);
    const double cx = (r.left() + r.right()) / 2;
    const double cy = (r.top() + r.bottom()) / 2;
    QRect limited(int(cx - k * rw / 2), int(cy - k * rh / 2), int(k * rw), int(k * rh));
    // Growing near an edge can pass the crop, so the result may be smaller than k asks for.
    limited &= c;
    return view.inverted().mapRect(limited);
}

// Expresses a scene region as fractions of the scene rectangle, independent of the picture's size.
// In a 4000 x 3000 scene at 0, 0, the region 1000, 750, 2000 x 1500 becomes 0.25, 0.25, 0.5 x 0.5.
// Empty input gives an empty rectangle instead of a division by zero.
QRectF SingleImageArea::regionToRelativeCoordinates(QRectF r) const
{
    const QRectF s = sceneRect();
    if (r.width() <= 0 || r.height() <= 0 || s.width() <= 0 || s.height() <= 0)
        return QRectF(0, 0, 0, 0);
    return QRectF((r.x() - s.x()) / s.width(), (r.y() - s.y()) / s.height(), r.width() / s.width(),
        r.height() / s.height());
}

// Inverse of regionToRelativeCoordinates, taken against the scene rectangle at the time of the
// call.
QRectF SingleImageArea::regionFromRelativeCoordinates(QRectF r) const
{
    const QRectF s = sceneRect();
    if (r.width() <= 0 || r.height() <= 0)
        return QRectF(0, 0, 0, 0);
    return QRectF(s.x() + r.x() * s.width(), s.y() + r.y() * s.height(), r.width() * s.width(), r.height() * s.height());
}

// ---- Split -------------------------------------------------------------

double SingleImageArea::sliderPosition() const
{
    // Outside split mode there is no position, which -1 reports.
    return m_displayMode == DISPLAY_SPLIT ? m_splitView->sliderPosition() : -1;
}

void SingleImageArea::setSliderPosition(double pos)
{
    if (m_displayMode == DISPLAY_SPLIT)
        m_splitView->setSliderAtPosition(pos);
}

void SingleImageArea::centerPreviewSlider()
{
    // Fitting comes first, so the split view has been given the rectangle of the whole visible
    // picture before its slider is centred.
    setZoomMode(ZOOM_FIT);
    if (m_displayMode == DISPLAY_SPLIT)
        m_splitView->centerSlider();
}

void SingleImageArea::resetPreviewSlider()
{
    if (m_displayMode == DISPLAY_SPLIT)
        m_splitView->resetSlider();
}

void SingleImageArea::set_SliderType(bool horizontal)
{
    m_splitView->set_SliderType(horizontal);
}

bool SingleImageArea::isSplitHorizontal() const
{
    return m_splitView->isHorizontal();
}

void SingleImageArea::setDisplayMode(DisplayMode mode)
{
    if (mode == m_displayMode)
        return;
    m_displayMode = mode;
    applyDisplayMode();
}

void SingleImageArea::applyDisplayMode()
{
    // Detaches both pictures and both containers before attaching what the mode needs, so the
    // result does not depend on the previous mode. Pictures outside the scene keep their images
    // and can return without reloading.
    for (ImageItem* item : { m_originalItem, m_editedItem }) {
        if (item->scene())
            item->scene()->removeItem(item);
        item->setParentItem(nullptr);
    }
    // Without this, returning to split mode would connect the slider signal twice.
    disconnect(m_splitView, nullptr, this, nullptr);
    if (m_splitView->scene())
        m_scene->removeItem(m_splitView);
    if (m_clipper->scene())
        m_scene->removeItem(m_clipper);
    switch (m_displayMode) {
    case DISPLAY_ORIGINAL:
    case DISPLAY_EDITED:
        m_scene->addItem(m_clipper);
        m_clipper->setClipRect(m_shownRegion);
        (m_displayMode == DISPLAY_ORIGINAL ? m_originalItem : m_editedItem)->setParentItem(m_clipper);
        break;
    case DISPLAY_SPLIT:
        m_scene->addItem(m_splitView);
        m_splitView->setViews(m_originalItem, m_editedItem);
        m_splitView->setSplitRect(m_shownRegion);
        m_splitView->setZoom(m_zoom);
        connect(m_splitView, &SplitView::splitterPositionChanged, this, &SingleImageArea::sliderPositionChanged);
        break;
    }
}

// ---- Document and model ------------------------------------------------

void SingleImageArea::setVxmImage(SharedVxmImage image)
{
    if (image == m_vxmImage)
        return;
    if (m_vxmImage) {
        disconnect(m_vxmImage.data(), nullptr, this, nullptr);
        // The models belong to the document being left, so they are dropped before m_vxmImage
        // changes; dropping the image model also hides the items.
        setSFBFacesModel(nullptr);
        setImageModel(nullptr);
    }
    m_vxmImage = image;
    if (m_vxmImage) {
        VxmImage* doc = m_vxmImage.data();
        connect(doc, &VxmImage::requestImageSizeChange, this, &SingleImageArea::updateSize);
        // The signals below report later changes only, so each connection is paired with a call
        // that takes over the document's current state.
        updateSize();
        connect(doc, &VxmImage::requestImageChange, this, &SingleImageArea::updateImages);
        const VxmImage::ImageTypes available = doc->availableImages();
        if (available & originalKinds)
            updateOriginalImage(available);
        if (available & editedKinds)
            updateEditedImage(available);
        connect(doc, &VxmImage::requestImageModelChange, this, &SingleImageArea::setImageModel);
        // Also brings in the edited picture: updateEditedImage returns early while no model is
        // set, and the scaling started from here calls it again through applyZoomToItems.
        setImageModel(doc->imageModel());
        connect(doc, &VxmImage::requestSFBFacesModelChange, this, &SingleImageArea::setSFBFacesModel);
        setSFBFacesModel(doc->sfbFacesModel());
        connect(doc, &VxmImage::showMask, this, &SingleImageArea::showImageMask);
        connect(doc, &VxmImage::hideMask, this, &SingleImageArea::hideImageMask);
    } else {
        m_originalItem->setImage(QImage());
        m_editedItem->setImage(QImage());
        rebuildOverlays();
    }
}

void SingleImageArea::updateSize()
{
    if (!m_vxmImage)
        return;
    const QSizeF size = m_vxmImage->sizeFullRes();
    m_originalItem->setTargetSize(size);
    m_editedItem->setTargetSize(size);
    for (SFBFacesLayer* layer : { m_sfbLayerOriginal, m_sfbLayerEdited })
        if (layer)
            layer->setTargetSize(size);
    for (ImagePointSelectionLayer* layer : { m_pointLayerOriginal, m_pointLayerEdited })
        if (layer)
            layer->setTargetSize(size);
    calculateMinimumZoom();
    // setZoomMode ignores an unchanged mode. Stepping through ZOOM_KEEP makes it rescale for the
    // new size even when the view was already fitted.
    m_zoomMode = ZOOM_KEEP;
    setZoomMode(ZOOM_FIT);
    updateRegionShown();
}

void SingleImageArea::setImageModel(ImageModel* model)
{
    // Removes the destroyed handler too; otherwise the old model's end would clear the pointer to
    // its successor.
    if (m_imageModel)
        disconnect(m_imageModel, nullptr, this, nullptr);
    m_imageModel = model;
    toggleVisibility(model != nullptr);
    if (!model)
        return;
    // The view does not own the model, so the pointer is cleared when the model goes; the methods
    // that test m_imageModel then return early.
    connect(model, &QObject::destroyed, this, [this] { m_imageModel = nullptr; });
    connect(model, &ImageModel::requestCropChange, this, &SingleImageArea::cropChange);
    cropChange();
    connect(model, &ImageModel::requestTransformChange, this, &SingleImageArea::imageTransformChange);
    imageTransformChange();
}

void SingleImageArea::setSFBFacesModel(SFBFacesModel* model)
{
    // Kept even when no layer exists, because addSFBLayer needs it for layers made later.
    m_sfbFacesModel = model;
    for (SFBFacesLayer* layer : { m_sfbLayerOriginal, m_sfbLayerEdited })
        if (layer)
            layer->setSFBFacesModel(model);
}

void SingleImageArea::cropChange()
{
    // The order matters: updateScale raises the zoom to the new minimum, and the region can be
    // read only once the new scale is in place.
    calculateMinimumZoom();
    updateScale();
    updateRegionShown();
}

void SingleImageArea::imageTransformChange()
{
    if (m_imageModel) {
        // Both items get the transform, so their pixels land in the scene coordinates in which the
        // crop is given.
        m_originalItem->setTransform(m_imageModel->viewTransform());
        m_editedItem->setTransform(m_imageModel->viewTransform());
    }
    cropChange();
}

void SingleImageArea::toggleVisibility(bool visible)
{
    m_originalItem->setVisible(visible);
    m_editedItem->setVisible(visible);
    m_splitView->setVisible(visible);
    for (QGraphicsItem* layer : std::initializer_list<QGraphicsItem*> { m_fdLayerOriginal, m_fdLayerEdited,
             m_sfbLayerOriginal, m_sfbLayerEdited, m_pointLayerOriginal, m_pointLayerEdited })
        if (layer)
            layer->setVisible(visible);
    // The items repaint only what lies inside their clippers; on a screen of
    // fractional device pixel ratio the picture's edges also partly cover
    // device pixels around them, which would keep the picture that left.
    if (!visible)
        viewport()->update();
}

// ---- Images ------------------------------------------------------------

void SingleImageArea::updateImages(VxmImage::ImageTypes changes)
{
    if (changes & originalKinds)
        updateOriginalImage(changes);
    if (changes & editedKinds)
        updateEditedImage(changes);
}

void SingleImageArea::updateOriginalImage(VxmImage::ImageTypes changes)
{
    if (!m_vxmImage)
        return;
    // changes tells what is new, available what exists; both are needed to choose the picture.
    const VxmImage::ImageTypes available = m_vxmImage->availableImages();
    if (m_overlayTarget == OVERLAY_ORIGINAL && available.testFlag(VxmImage::ORIGINAL_LOWRES))
        rebuildOverlays();
    // While full resolution is wanted and present, a change that brings only the small picture is
    // ignored, so it does not replace the sharp one.
    if (m_vxmImage->shouldComputeFullRes() && available.testFlag(VxmImage::ORIGINAL_FULLRES)) {
        if (!changes.testFlag(VxmImage::ORIGINAL_FULLRES))
            return;
        m_originalItem->setImage(m_vxmImage->image(VxmImage::ORIGINAL_FULLRES));
    } else {
        if (!changes.testFlag(VxmImage::ORIGINAL_LOWRES))
            return;
        m_originalItem->setImage(m_vxmImage->image(VxmImage::ORIGINAL_LOWRES));
    }
    m_originalItem->update();
}

void SingleImageArea::updateEditedImage(VxmImage::ImageTypes changes)
{
    // Done before the model test below, so the clipping overlays follow the document even while no
    // model is set.
    if (m_overlayTarget == OVERLAY_EDITED)
        rebuildOverlays();
    if (!m_vxmImage || !m_imageModel)
        return;
    const VxmImage::ImageTypes available = m_vxmImage->availableImages();
    // Unlike the original, a change with only CORRECTED_LOWRES replaces a full-resolution picture
    // on display, so a new edit shows before its large version arrives.
    if (m_vxmImage->shouldComputeFullRes() && available.testFlag(VxmImage::CORRECTED_FULLRES)
        && changes.testFlag(VxmImage::CORRECTED_FULLRES))
        m_editedItem->setImage(m_vxmImage->image(VxmImage::CORRECTED_FULLRES));
    else if (changes.testFlag(VxmImage::CORRECTED_LOWRES))
        m_editedItem->setImage(m_vxmImage->image(VxmImage::CORRECTED_LOWRES));
    m_editedItem->update();
    emit editedLowResUpdated(m_vxmImage);
}

void SingleImageArea::applyZoomToItems()
{
    if (!m_vxmImage || !m_imageModel)
        return;
    if (m_displayMode == DISPLAY_SPLIT)
        m_splitView->setZoom(m_zoom);
    for (SFBFacesLayer* layer : { m_sfbLayerOriginal, m_sfbLayerEdited })
        if (layer)
            layer->setZoom(m_zoom);
    for (ImagePointSelectionLayer* layer : { m_pointLayerOriginal, m_pointLayerEdited })
        if (layer)
            layer->setZoom(m_zoom);
    // Must come before the two updates, which read the flag to choose the resolution.
    m_vxmImage->setShouldComputeFullRes(useFullResImage());
    const VxmImage::ImageTypes available = m_vxmImage->availableImages();
    // Passing the available kinds as changes makes them count as new, so crossing the zoom
    // threshold swaps the pictures without the document sending a signal.
    updateOriginalImage(available);
    updateEditedImage(available);
}

bool SingleImageArea::useFullResImage() const
{
    if (!m_imageModel)
        return false;
    const QRectF full = m_imageModel->cropRectFullRes();
    const QRectF low = m_imageModel->cropRectLowRes();
    const int wf = qRound(full.x() + full.width()) - qRound(full.x());
    const int wl = qRound(low.x() + low.width()) - qRound(low.x());
    if (wl <= 0)
        return false;
    return m_zoom * (float(wf) / float(wl)) > 1.0f;
}

// ---- Clipping overlays -------------------------------------------------

void SingleImageArea::rebuildOverlays()
{
    const VxmImage::ImageType kind
        = m_overlayTarget == OVERLAY_ORIGINAL ? VxmImage::ORIGINAL_LOWRES : VxmImage::CORRECTED_LOWRES;
    if (!m_vxmImage || !m_vxmImage->availableImages().testFlag(kind)) {
        m_whitesOverlay = QImage();
        m_blacksOverlay = QImage();
        applyOverlays();
        return;
    }
    const QImage source = m_vxmImage->image(kind);
    if (source.isNull()) {
        m_whitesOverlay = QImage();
        m_blacksOverlay = QImage();
        applyOverlays();
        return;
    }
    // The overlays depend on the source's pixels only: a zoom change or an
    // update with the same picture keeps them, and while neither is shown
    // they wait until one is switched on.
    if (!m_showWhitesClipping && !m_showBlacksClipping) {
        // Remembers that the overlays no longer match, so setWhitesBlacksClipping builds them when
        // one is switched on.
        m_overlaysStale = true;
        applyOverlays();
        return;
    }
    // applyZoomToItems leads here on each zoom change; the unchanged cache key then saves scanning
    // the same pixels again.
    if (!m_overlaysStale && source.cacheKey() == m_overlaySourceKey && !m_whitesOverlay.isNull()) {
        applyOverlays();
        return;
    }
    if (m_whitesOverlay.isNull() || m_whitesOverlay.size() != source.size()) {
        m_whitesOverlay = QImage();
        m_blacksOverlay = QImage();
    }
    const int w = source.width();
    const int h = source.height();
    QImage whites(source.size(), QImage::Format_MonoLSB);
    QImage blacks(source.size(), QImage::Format_MonoLSB);
    whites.setColorTable({ qRgba(0, 0, 0, 0), qRgba(255, 255, 255, 255) });
    blacks.setColorTable({ qRgba(0, 0, 0, 0), qRgba(255, 255, 255, 255) });
    whites.fill(0);
    blacks.fill(0);
    // One bit per pixel, lowest bit first: x = 10 lies in byte 1, bit 2.
    auto mark = [](QImage& mask, int x, int y) { mask.scanLine(y)[x >> 3] |= uchar(1u << (x & 7)); };
    auto classify = [&](QRgb p, int x, int y) {
        // One channel at 254 or more is enough to mark white clipping, so a pure red counts too.
        if (qRed(p) >= 254 || qGreen(p) >= 254 || qBlue(p) >= 254)
            mark(whites, x, y);
        // Black clipping needs all three channels at 0 in an opaque pixel: 0, 0, 1 is not marked,
        // nor is a fully transparent pixel.
        if ((p & 0xFFFFFFFFu) == 0xFF000000u)
            mark(blacks, x, y);
    };
    if (source.depth() == 32) {
        // In formats without alpha the top byte carries no meaning, so it is set to FF; otherwise
        // the comparison with opaque black could fail.
        const bool opaque = !source.hasAlphaChannel();
        for (int y = 0; y < h; ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
            for (int x = 0; x < w; ++x)
                classify(opaque ? (line[x] | 0xFF000000u) : line[x], x, y);
        }
    } else {
        // Other depths cannot be read as QRgb rows, so the slower pixel() converts each value.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                classify(source.pixel(x, y), x, y);
    }
    // Turns mask bits into a picture of the source's size. The colours are fully opaque, red for
    // whites and blue for blacks, so their premultiplied and plain values are the same.
    auto overlay = [&](const QImage& mask, QRgb colour) {
        QImage out(source.size(), QImage::Format_ARGB32_Premultiplied);
        const QRgb transparent = 0;
        for (int y = 0; y < h; ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
            const uchar* bits = mask.constScanLine(y);
            for (int x = 0; x < w; ++x)
                line[x] = (bits[x >> 3] >> (x & 7)) & 1 ? colour : transparent;
        }
        return out;
    };
    m_whitesOverlay = overlay(whites, 0xFFFF0000u);
    m_blacksOverlay = overlay(blacks, 0xFF0000FFu);
    // Recorded together with the finished overlays, so the test above compares against the picture
    // they were made from.
    m_overlaySourceKey = source.cacheKey();
    m_overlaysStale = false;
    applyOverlays();
}

void SingleImageArea::applyOverlays()
{
    QList<QImage> overlays;
    if (m_showWhitesClipping && !m_whitesOverlay.isNull())
        overlays << m_whitesOverlay;
    if (m_showBlacksClipping && !m_blacksOverlay.isNull())
        overlays << m_blacksOverlay;
    m_originalItem->setZoomForCheckers(m_zoom);
    m_editedItem->setZoomForCheckers(m_zoom);
    // The other item gets an empty list, which takes away overlays left from an earlier target.
    if (m_overlayTarget == OVERLAY_EDITED) {
        m_editedItem->setImageOverlays(overlays);
        m_originalItem->setImageOverlays({});
    } else if (m_overlayTarget == OVERLAY_ORIGINAL) {
        m_originalItem->setImageOverlays(overlays);
        m_editedItem->setImageOverlays({});
    }
}

void SingleImageArea::setOverlayTarget(OverlayTarget overlayTarget)
{
    if (overlayTarget == m_overlayTarget)
        return;
    m_overlayTarget = overlayTarget;
    m_overlaySourceKey = 0;
    applyOverlays();
}

void SingleImageArea::setWhitesBlacksClipping(bool whites, bool blacks)
{
    if (whites == m_showWhitesClipping && blacks == m_showBlacksClipping)
        return;
    m_showWhitesClipping = whites;
    m_showBlacksClipping = blacks;
    // Building is needed only when the picture changed while both overlays were off. Switching off
    // keeps the finished overlays for the next time.
    if ((whites || blacks) && m_overlaysStale)
        rebuildOverlays();
    else
        applyOverlays();
}

// ---- Mask preview ------------------------------------------------------

void SingleImageArea::showImageMask()
{
    if (m_maskFuture.isCanceled()) {
        m_maskFuture = AsyncFuture::finished();
        return;
    }
    if (!m_maskFuture.isFinished()) {
        // At most one task runs for this view. Requests made meanwhile fold into one flag and lead
        // to a single new run.
        m_maskRequestPending = true;
        return;
    }
    // What the task reads is taken here, on the GUI thread: the document
    // may change its state while the task runs.
    // The task's share keeps the bridge until it ends: the loader may delete
    // the bridge (an upgrade, an unload) while the mask computes.
    QVXMPlatform* bridge = m_vxmImage ? m_vxmImage->platform() : nullptr;
    std::shared_ptr<QVXMPlatform> platform = bridge ? bridge->share() : nullptr;
    const QSize size = m_vxmImage ? m_vxmImage->sizeFullRes() : QSize();
    std::shared_ptr<QVXMParams> stack;
    if (m_vxmImage) {
        const QSharedPointer<Preset> preset = m_vxmImage->preset();
        if (preset && preset->paramsStack())
            stack = std::make_shared<QVXMParams>(preset->paramsStack());
    }
    AsyncFuture::Deferred<void> done;
    // This future stands for the request, not for the task: cancelling it does not stop getMask,
    // but the handler below then drops the masks.
    m_maskFuture = done.future();
    QFuture<Masks> task = Executor::run(0, [platform, size, stack]() mutable {
        Masks masks;
        if (platform)
            platform->getMask(masks.first, masks.second, 1, 2, size, stack.get());
        // Gives up the share on the worker as soon as the masks are ready, rather than when the
        // stored lambda is destroyed.
        platform.reset();
        return masks;
    });
    AsyncFuture::observe(task).subscribe(
        this,
        [this, done](Masks masks) mutable {
            if (!m_maskFuture.isCanceled() && !m_maskFuture.isFinished()) {
                const QList<QImage> list { masks.first, masks.second };
                m_editedItem->setMask(list);
                m_originalItem->setMask(list);
                if (m_maskRequestPending) {
                    m_maskRequestPending = false;
                    // Has to wait for the event loop: done.complete() runs only below, and a
                    // direct call would find the future unfinished and merely set the flag again.
                    QTimer::singleShot(0, this, &SingleImageArea::showImageMask);
                }
            }
            done.complete();
        },
        [done]() mutable { done.cancel(); });
}

void SingleImageArea::hideImageMask()
{
    // The masks stay until control returns to the event loop. With this as context, the call is
    // dropped if the view is destroyed first.
    QTimer::singleShot(0, this, [this] {
        m_maskFuture.cancel();
        m_editedItem->setMask({});
        m_originalItem->setMask({});
    });
}

// ---- Layers ------------------------------------------------------------

void SingleImageArea::addSFBLayer()
{
    // Removing first keeps repeated calls from stacking layers on an item.
    removeSFBLayer();
    if (!m_sfbFacesModel)
        return;
    const QSizeF size = m_vxmImage ? QSizeF(m_vxmImage->sizeFullRes()) : QSizeF();
    auto make = [&](ImageItem* item) {
        // As a child of the picture item the layer follows its transform and is deleted with it.
        auto* layer = new SFBFacesLayer(item);
        layer->setTargetSize(size);
        layer->setZoom(m_zoom);
        layer->setSFBFacesModel(m_sfbFacesModel);
        return layer;
    };
    // The items are chosen for the mode at the time of the call; split mode gets one layer on each
    // picture.
    if (m_displayMode == DISPLAY_ORIGINAL || m_displayMode == DISPLAY_SPLIT)
        m_sfbLayerOriginal = make(m_originalItem);
    if (m_displayMode == DISPLAY_EDITED || m_displayMode == DISPLAY_SPLIT)
        m_sfbLayerEdited = make(m_editedItem);
}

void SingleImageArea::removeSFBLayer()
{
    delete m_sfbLayerOriginal;
    delete m_sfbLayerEdited;
    // The pointers must be cleared, because updateSize, applyZoomToItems and mousePressEvent test
    // or compare them.
    m_sfbLayerOriginal = m_sfbLayerEdited = nullptr;
}

void SingleImageArea::addFDLayer()
{
    removeFDLayer();
    // The layers are built on the document's platform, so without one none are made, and an
    // earlier pair is already gone by then.
    if (!m_vxmImage || !m_vxmImage->platform())
        return;
    QVXMPlatform* platform = m_vxmImage->platform();
    if (m_displayMode == DISPLAY_ORIGINAL || m_displayMode == DISPLAY_SPLIT)
        m_fdLayerOriginal = new FDFacesLayer(platform, m_originalItem);
    if (m_displayMode == DISPLAY_EDITED || m_displayMode == DISPLAY_SPLIT)
        m_fdLayerEdited = new FDFacesLayer(platform, m_editedItem);
}

void SingleImageArea::removeFDLayer()
{
    delete m_fdLayerOriginal;
    delete m_fdLayerEdited;
    m_fdLayerOriginal = m_fdLayerEdited = nullptr;
}

void SingleImageArea::addImagePointSelectionLayer(ImagePointSelectionModel* model)
{
    removeImagePointSelectionLayer();
    if (!model)
        return;
    const QSizeF size = m_vxmImage ? QSizeF(m_vxmImage->sizeFullRes()) : QSizeF();
    auto make = [&](ImageItem* item) {
        auto* layer = new ImagePointSelectionLayer(item);
        // In split mode both layers share this one model, so they work on the same selected point.
        layer->setModel(model);
        layer->setTargetSize(size);
        layer->setZoom(m_zoom);
        return layer;
    };
    if (m_displayMode == DISPLAY_ORIGINAL || m_displayMode == DISPLAY_SPLIT)
        m_pointLayerOriginal = make(m_originalItem);
    if (m_displayMode == DISPLAY_EDITED || m_displayMode == DISPLAY_SPLIT)
        m_pointLayerEdited = make(m_editedItem);
}

void SingleImageArea::removeImagePointSelectionLayer()
{
    delete m_pointLayerOriginal;
    delete m_pointLayerEdited;
    m_pointLayerOriginal = m_pointLayerEdited = nullptr;
}

// ---- Input -------------------------------------------------------------

void SingleImageArea::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    // A fitted view follows the new size, while a kept zoom changes only if the new minimum
    // exceeds it: 0.25 stays with a minimum of 0.2 and becomes 0.3 with 0.3.
    calculateMinimumZoom();
    updateScale();
    updateRegionShown();
}

void SingleImageArea::wheelEvent(QWheelEvent* event)
{
    // Accepted before the tests, so a wheel turn without Ctrl is used up here and does not reach
    // the parent widget.
    event->accept();
    if (!m_wheelEventsEnabled || !(event->modifiers() & Qt::ControlModifier))
        return;
    const QPoint anchor = event->position().toPoint();
    AbstractImageArea* target = this;
    if (parent()) {
        // If the parent is itself an image area, it receives the zoom step and can apply it to the
        // views it holds. qt_metacast returns a void pointer already set to the AbstractImageArea
        // part, or null when the parent does not have that interface.
        if (auto* area = static_cast<AbstractImageArea*>(parent()->qt_metacast("AbstractImageArea")))
            target = area;
    }
    if (event->angleDelta().y() > 0)
        target->zoomIn(anchor);
    else if (event->angleDelta().y() < 0)
        target->zoomOut(anchor);
}

bool SingleImageArea::event(QEvent* event)
{
    if (event->type() == QEvent::Gesture) {
        auto* gesture = static_cast<QGestureEvent*>(event);
        if (auto* pinch = static_cast<QPinchGesture*>(gesture->gesture(Qt::PinchGesture))) {
            if (m_wheelEventsEnabled && (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged)) {
                // The factor is the change since the previous gesture event, so it multiplies the
                // current zoom: 0.5 with 1.1 gives 0.55. The point 0, 0 zooms about the centre.
                setZoom(float(m_zoom * pinch->scaleFactor()), QPoint(0, 0));
                gesture->accept();
            }
            return true;
        }
    }
    return QGraphicsView::event(event);
}

void SingleImageArea::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_leftButtonDown = true;
        emit imageAreaSelected(this);
    }
    if (m_selectiveColorMode) {
        // Picking a colour lasts for one press, of whichever button. The return keeps that press
        // from starting a drag.
        m_selectiveColorMode = false;
        const QColor colour = grabScreenColor(QCursor::pos(), 9, 9);
        emit colorSelected(colour.hslHue(), colour.hslSaturation(), colour.lightness());
        return;
    }
    if (m_sfbFacesModel && !m_sfbFacesModel->isAddingFaces() && m_displayMode == DISPLAY_SPLIT) {
        // Only a press whose topmost item is a picture or one of these layers switches the split
        // off, until the release restores it. Another item on top, such as a slider, leaves it on.
        QGraphicsItem* top = itemAt(event->pos());
        if (top == m_originalItem || top == m_editedItem
            || (top
                && (top == m_fdLayerOriginal || top == m_fdLayerEdited || top == m_sfbLayerOriginal
                    || top == m_sfbLayerEdited)))
            m_splitView->setHasSplit(false);
    }
    QGraphicsView::mousePressEvent(event);
}

void SingleImageArea::mouseReleaseEvent(QMouseEvent* event)
{
    m_leftButtonDown = false;
    if (m_displayMode == DISPLAY_SPLIT)
        m_splitView->setHasSplit(true);
    QGraphicsView::mouseReleaseEvent(event);
}

void SingleImageArea::mouseMoveEvent(QMouseEvent* event)
{
    QGraphicsView::mouseMoveEvent(event);
    // The base class has already scrolled, so the region can be read now. Moving the slider does
    // not scroll the picture and needs no new region.
    if (m_leftButtonDown && !m_splitView->sliderIsMoving())
        updateRegionShown();
}

void SingleImageArea::leaveEvent(QEvent* event)
{
    m_leftButtonDown = false;
    QGraphicsView::leaveEvent(event);
}

void SingleImageArea::keyPressEvent(QKeyEvent* event)
{
    QGraphicsView::keyPressEvent(event);
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
        // The base class scrolls on the arrow keys, so the region is read after it.
        updateRegionShown();
        break;
    default:
        break;
    }
}

// ---- Screen colour -----------------------------------------------------

QColor SingleImageArea::grabScreenColor(const QPoint& globalPos, int width, int height)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QColor(QStringLiteral("red"));
    // Centres the grab on the pointer: for 9 pixels the offset is 4, covering 4 on each side.
    const QPoint topLeft = globalPos - QPoint(width / 2, height / 2);
    const QImage grab = screen->grabWindow(0, topLeft.x(), topLeft.y(), width, height).toImage();
    // Near a screen edge the grab is smaller than asked for, and some
    // platforms give nothing: only the pixels that came back count.
    const int w = grab.width();
    const int h = grab.height();
    if (w <= 0 || h <= 0) {
        qWarning() << "grabScreenColor: the screen grab at" << globalPos << "gave no pixels";
        return QColor(QStringLiteral("red"));
    }
    // Hue is an angle, so it is averaged through sine and cosine: 350 and 10 give 0, where a plain
    // mean would give 180.
    double sinSum = 0;
    double cosSum = 0;
    long long satSum = 0;
    long long lightSum = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const QColor c(grab.pixel(x, y));
            const double hue = c.hslHue() * M_PI / 180.0;
            sinSum += std::sin(hue);
            cosSum += std::cos(hue);
            satSum += c.hslSaturation();
            lightSum += c.lightness();
        }
    }
    const long long n = (long long)w * h;
    // atan2 gives -180 to 180 degrees; adding 360 and taking the remainder turns -10 into 350 and
    // keeps the result within 0 to 359, as fromHsl needs.
    const int hue = (int(std::lround(std::atan2(sinSum, cosSum) * 180.0 / M_PI)) + 360) % 360;
    return QColor::fromHsl(hue, int(satSum / n), int(lightSum / n), 255);
}
