/*
 * Declares a widget that offers two SingleImageArea children through the AbstractImageArea
 * interface, so its owner can use it like a single view. Commands arrive through the public slots,
 * and changes in the children come back through the private synchronize functions, which keep the
 * two aligned.
 */
#pragma once
// The before/after view: two single areas, the first showing the original
// and the second the edited image, side by side or stacked, kept at the
// same region and zoom.

#include <QWidget>

#include "AbstractImageArea.h"

class SingleImageArea;

class DoubleImageArea : public QWidget, public AbstractImageArea {
    Q_OBJECT
    Q_INTERFACES(AbstractImageArea)

public:
    explicit DoubleImageArea(QWidget* parent = nullptr);

    QRectF shownRegion() override;
    float zoom() const override;
    void enableWheelEvents(bool enabled) override;
    ZoomMode zoomMode() const override;
    // Constant, because each half gets its own fixed mode in the constructor: original on the
    // left, edited on the right.
    DisplayMode displayMode() const override { return DISPLAY_SPLIT; }
    void setCenterOn(const QPointF& imagePoint) override;
    void addSFBLayer() override;
    void removeSFBLayer() override;
    void addFDLayer() override;
    void removeFDLayer() override;
    QRect regionLimitedToMaxZoom(const QRect& imageRegion) override;
    void addImagePointSelectionLayer(ImagePointSelectionModel* model) override;
    void removeImagePointSelectionLayer() override;
    void setImageModel(ImageModel* model) override;
    ImageModel* imageModel() const override;
    void setSFBFacesModel(SFBFacesModel* model) override;
    SFBFacesModel* sfbFacesModel() const override;

    // Gives direct access to one half. A region change made there still reaches the other half
    // through the connected signals.
    SingleImageArea* leftArea() const { return m_leftArea; }
    SingleImageArea* rightArea() const { return m_rightArea; }
    // The halves are one above the other.
    bool isStacked() const;

signals:
    void shownRegionChanged(QRectF imageRegion) override;
    void zoomChanged(float zoom) override;
    void zoomModeChanged(AbstractImageArea::ZoomMode mode) override;
    void sliderPositionChanged(double pos) override;
    void originalImageChanged(QImage image) override;

public slots:
    void setShownRegion(const QRectF& imageRegion) override;
    void setZoom(float zoom, QPoint viewAnchor) override;
    // The short forms of the zoom calls use the view's top left corner as the anchor.
    void setZoom(float zoom) { setZoom(zoom, QPoint(0, 0)); }
    void zoomIn(QPoint viewAnchor) override;
    void zoomIn() { zoomIn(QPoint(0, 0)); }
    void zoomOut(QPoint viewAnchor) override;
    void zoomOut() { zoomOut(QPoint(0, 0)); }
    void setZoomMode(ZoomMode mode) override;
    // Deliberately empty: switching the mode of the pair would break its split into original and
    // edited.
    void setDisplayMode(DisplayMode) override { }
    void setOverlayTarget(OverlayTarget overlayTarget) override;
    void setVxmImage(SharedVxmImage image) override;
    void setWhitesBlacksClipping(bool bShowWhitesClipping, bool bShowBlacksClipping) override;

private:
    void synchronizeFromLeft();
    void synchronizeFromRight();
    void synchronize(SingleImageArea* from, SingleImageArea* to);

    // Both areas are created in the constructor as children of this widget, which deletes them;
    // the pointers do not change in between.
    SingleImageArea* m_leftArea;
    SingleImageArea* m_rightArea;
    // True while one area is being copied to the other, or while both are being given a new image
    // or model. synchronize() does nothing during that time.
    bool m_synchronizing = false;
};
