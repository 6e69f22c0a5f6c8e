/*
 * Shows one picture document through setters and slots and reports changes of view state through
 * signals. Many getters just return a cached member, so they give the last stored state and
 * compute nothing. The original and the edited picture have parallel sets of members, an item and
 * up to three layers each, so a change to one side usually needs its counterpart on the other. The
 * view also works with no document set and then shows its background.
 */
#pragma once
// One image document in a graphics view: the original and the edited
// image items, one of them under a clipper or both under the before/after
// split. Owns the zoom (fit, fill or a fixed value with steps), the shown
// region, the clipping overlays, the graduated-filter mask preview
// (computed on the thread pool), colour sampling for the selective-colour
// tool, the low/full-resolution switch and the face and point layers.
// GUI thread only.

#include <QFuture>
#include <QGraphicsView>
#include <QImage>
#include <QList>

#include "AbstractImageArea.h"
#include "VxmImage.h"

class FDFacesLayer;
class ImageItem;
class ItemClipper;
class QGraphicsScene;
class SFBFacesLayer;
class SplitView;
class ImagePointSelectionLayer;

// QGraphicsView has to stay the first base, because moc requires the QObject-derived base to come
// first. Q_INTERFACES lets qobject_cast reach the AbstractImageArea side from a plain QObject or
// QWidget pointer.
class SingleImageArea : public QGraphicsView, public AbstractImageArea {
    Q_OBJECT
    Q_INTERFACES(AbstractImageArea)

public:
    // A parent widget takes ownership and deletes the view with itself; without one the caller has
    // to delete it.
    explicit SingleImageArea(QWidget* parent = nullptr);
    ~SingleImageArea() override;

    QRectF shownRegion() override { return m_shownRegion; }
    float zoom() const override { return m_zoom; }
    ZoomMode zoomMode() const override { return m_zoomMode; }
    DisplayMode displayMode() const override { return m_displayMode; }
    void setCenterOn(const QPointF& imagePoint) override;
    double sliderPosition() const override;
    void setSliderPosition(double pos) override;
    void addSFBLayer() override;
    void removeSFBLayer() override;
    void addFDLayer() override;
    void removeFDLayer() override;
    QRect regionLimitedToMaxZoom(const QRect& imageRegion) override;
    void addImagePointSelectionLayer(ImagePointSelectionModel* model) override;
    void removeImagePointSelectionLayer() override;
    void setImageModel(ImageModel* model) override;
    ImageModel* imageModel() const override { return m_imageModel; }
    void setSFBFacesModel(SFBFacesModel* model) override;
    SFBFacesModel* sfbFacesModel() const override { return m_sfbFacesModel; }
    void centerPreviewSlider() override;
    void resetPreviewSlider() override;
    void set_SliderType(bool horizontal) override;

    // Stores the flag only: nothing is repainted and no signal is emitted.
    void setSelectiveColorMode(bool on) { m_selectiveColorMode = on; }
    bool selectiveColorMode() const { return m_selectiveColorMode; }
    bool isSplitHorizontal() const;
    QRectF regionToRelativeCoordinates(QRectF region) const;
    QRectF regionFromRelativeCoordinates(QRectF region) const;
    double devicePixelRatioUsed() const { return m_devicePixelRatio; }

    // The mean colour of a width x height grab of the primary screen
    // centred on globalPos; "red" without a screen or without pixels.
    static QColor grabScreenColor(const QPoint& globalPos, int width, int height);

    // For tests and owners that inspect the scene.
    ImageItem* originalItem() const { return m_originalItem; }
    ImageItem* editedItem() const { return m_editedItem; }
    SplitView* splitView() const { return m_splitView; }
    ItemClipper* clipper() const { return m_clipper; }
    // The six layer getters can return null, since the layer pointers start out null; check before
    // use.
    SFBFacesLayer* sfbLayerOriginal() const { return m_sfbLayerOriginal; }
    SFBFacesLayer* sfbLayerEdited() const { return m_sfbLayerEdited; }
    FDFacesLayer* fdLayerOriginal() const { return m_fdLayerOriginal; }
    FDFacesLayer* fdLayerEdited() const { return m_fdLayerEdited; }
    ImagePointSelectionLayer* pointLayerOriginal() const { return m_pointLayerOriginal; }
    ImagePointSelectionLayer* pointLayerEdited() const { return m_pointLayerEdited; }
    // QImage is implicitly shared, so returning it by value copies no pixels, and a caller that
    // paints on the result detaches its own copy and leaves the view's overlay as it was.
    QImage whitesOverlay() const { return m_whitesOverlay; }
    QImage blacksOverlay() const { return m_blacksOverlay; }
    OverlayTarget overlayTarget() const { return m_overlayTarget; }
    float minimumZoom() const { return m_minimumZoom; }
    SharedVxmImage vxmImage() const { return m_vxmImage; }

signals:
    void shownRegionChanged(QRectF imageRegion) override;
    void zoomChanged(float zoom) override;
    // The enum is written with its class name because string-based connections compare signatures
    // as text.
    void zoomModeChanged(AbstractImageArea::ZoomMode mode) override;
    void sliderPositionChanged(double pos) override;
    void originalImageChanged(QImage image) override;
    void imageAreaSelected(SingleImageArea* selection);
    void editedLowResUpdated(SharedVxmImage image);
    void colorSelected(int hue, int saturation, int lightness);

public slots:
    void setShownRegion(const QRectF& imageRegion) override;
    void setShownRegionParams(QRectF sceneRegion);
    void setZoom(float zoom, QPoint viewAnchor) override;
    // Forwards with a fixed anchor, so setZoom(2.0f) runs as setZoom(2.0f, QPoint(0, 0)). With two
    // overloads, a connection by member pointer needs qOverload to choose one.
    void setZoom(float zoom) { setZoom(zoom, QPoint(0, 0)); }
    void enableWheelEvents(bool enabled) override { m_wheelEventsEnabled = enabled; }
    // Can only switch wheel events on; switching them off takes the overload with the argument.
    void enableWheelEvents() { enableWheelEvents(true); }
    void zoomIn(QPoint viewAnchor) override;
    void zoomIn() { zoomIn(QPoint(0, 0)); }
    void zoomOut(QPoint viewAnchor) override;
    void zoomOut() { zoomOut(QPoint(0, 0)); }
    void setZoomMode(ZoomMode mode) override;
    // Also accepts a document whose loading failed; the view then shows the background alone, with
    // nothing left of the previous picture.
    void setVxmImage(SharedVxmImage image) override;
    void setDisplayMode(DisplayMode mode) override;
    void setOverlayTarget(OverlayTarget overlayTarget) override;
    void setWhitesBlacksClipping(bool bShowWhitesClipping, bool bShowBlacksClipping) override;

private slots:
    void cropChange();
    void imageTransformChange();
    void updateImages(VxmImage::ImageTypes changes);
    void hideImageMask();
    void showImageMask();
    void updateSize();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    // Has to fill each device pixel whose centre lies in the view, also at fractional ratios. At
    // 1.25, a view from x = 1 to 163 spans 1.25 to 203.75 in device pixels, so columns 1 to 203
    // belong to it although 162 * 1.25 is 202.5.
    void drawBackground(QPainter* painter, const QRectF& rect) override;

private:
    void applyDisplayMode();
    void calculateMinimumZoom();
    void updateScale();
    void updateRegionShown();
    void applyZoomToItems();
    void updateOriginalImage(VxmImage::ImageTypes changes);
    void updateEditedImage(VxmImage::ImageTypes changes);
    void rebuildOverlays();
    void applyOverlays();
    bool useFullResImage() const;
    void toggleVisibility(bool visible);
    bool hasGeometry() const;

    // Null until setImageModel() supplies a model, so imageModel() can return null.
    ImageModel* m_imageModel = nullptr;
    QRectF m_shownRegion { 0, 0, 0, 0 };
    // A starting value, not a computed fit: zoom() returns 1.0 beside ZOOM_FIT until a zoom is
    // worked out.
    float m_zoom = 1.0f;
    bool m_wheelEventsEnabled = true;
    SharedVxmImage m_vxmImage;
    SFBFacesModel* m_sfbFacesModel = nullptr;
    QImage m_whitesOverlay;
    QImage m_blacksOverlay;
    ZoomMode m_zoomMode = ZOOM_FIT;
    DisplayMode m_displayMode = DISPLAY_SPLIT;
    float m_minimumZoom = 0;
    bool m_leftButtonDown = false;
    // This pointer and the next four have no default value, so they are indeterminate until the
    // constructor assigns them; no handler may read them earlier.
    QGraphicsScene* m_scene;
    SplitView* m_splitView;
    ItemClipper* m_clipper;
    ImageItem* m_originalItem;
    ImageItem* m_editedItem;
    OverlayTarget m_overlayTarget = OVERLAY_EDITED;
    bool m_showWhitesClipping = false;
    bool m_showBlacksClipping = false;
    double m_devicePixelRatio = 1.0;
    FDFacesLayer* m_fdLayerOriginal = nullptr;
    FDFacesLayer* m_fdLayerEdited = nullptr;
    SFBFacesLayer* m_sfbLayerOriginal = nullptr;
    SFBFacesLayer* m_sfbLayerEdited = nullptr;
    ImagePointSelectionLayer* m_pointLayerOriginal = nullptr;
    ImagePointSelectionLayer* m_pointLayerEdited = nullptr;
    // Carries completion but no result. Destroying a QFuture neither cancels nor waits for its
    // task, so whatever the task uses has to outlive it.
    QFuture<void> m_maskFuture;
    bool m_maskRequestPending = false;
    bool m_selectiveColorMode = false;
    // The overlays were not rebuilt for the last source, because neither
    // was shown; the source picture they were built from.
    bool m_overlaysStale = true;
    // A plain number, so remembering the source keeps no picture data alive. The stale flag starts
    // true, so the initial 0 need not be told apart from a real key.
    qint64 m_overlaySourceKey = 0;
};
