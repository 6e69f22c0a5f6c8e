#pragma once
// The image view that windows and page items hold: forwards the image-view
// interface to one inner view it owns, a single area or the before/after
// dual view, and rebuilds that view when the view mode changes, carrying
// over the image, clipping flags, overlay target, layers and point model.
// Shows a busy spinner while its image loads, and in place of the picture
// the file's name and the reason when the file could not be read.

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include "AbstractImageArea.h"
#include "ImagePointSelectionModel.h"

class WaitingSpinnerWidget;

class ImageArea : public QWidget, public AbstractImageArea {
    Q_OBJECT
    Q_INTERFACES(AbstractImageArea)

public:
    enum ViewMode {
        VIEW_SINGLE = 0,
        VIEW_BEFORE_AFTER = 1,
        VIEW_PAGE = 2,
    };

    explicit ImageArea(QWidget* parent = nullptr);

    // The inner view.
    QWidget* imageArea() const;
    ViewMode viewMode() const { return m_viewMode; }
    WaitingSpinnerWidget* spinner() const { return m_spinner; }
    // The notice over the view for an image whose file could not be read;
    // null or hidden otherwise.
    QLabel* loadErrorLabel() const { return m_loadErrorLabel; }

    QRectF shownRegion() override;
    float zoom() const override;
    void enableWheelEvents(bool enabled) override;
    ZoomMode zoomMode() const override;
    DisplayMode displayMode() const override;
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
    ImageModel* imageModel() const override;
    void setSFBFacesModel(SFBFacesModel* model) override;
    SFBFacesModel* sfbFacesModel() const override;

signals:
    void shownRegionChanged(QRectF imageRegion) override;
    void zoomChanged(float zoom) override;
    void zoomModeChanged(AbstractImageArea::ZoomMode mode) override;
    void viewModeChanged(ImageArea::ViewMode mode);
    void sliderPositionChanged(double pos) override;
    void originalImageChanged(QImage image) override;
    void spinerChangedStatus(bool status);
    // After a view-mode rebuild has finished: connections that owners made
    // to the old inner view are gone and can be made again.
    void innerViewReplaced();

public slots:
    void setShownRegion(const QRectF& imageRegion) override;
    void setZoom(float zoom, QPoint viewAnchor) override;
    void setZoom(float zoom) { setZoom(zoom, QPoint(0, 0)); }
    void zoomIn(QPoint viewAnchor) override;
    void zoomIn() { zoomIn(QPoint(0, 0)); }
    void zoomOut(QPoint viewAnchor) override;
    void zoomOut() { zoomOut(QPoint(0, 0)); }
    void setZoomMode(ZoomMode mode) override;
    void setVxmImage(SharedVxmImage image) override;
    void setWhitesBlacksClipping(bool bShowWhitesClipping, bool bShowBlacksClipping) override;
    void setViewMode(ImageArea::ViewMode mode);
    void setDisplayMode(DisplayMode mode) override;
    void setOverlayTarget(OverlayTarget overlayTarget) override;
    void resetPreviewSlider() override;
    void centerPreviewSlider() override;
    void set_SliderType(bool horizontal) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void onImageLoadStatusChanged(VxmImage::LoadStatus status);
    void updateLoadError();
    void placeLoadError();
    void connectSignals();
    void initSpinner();
    void showLoading(bool loading);

    SharedVxmImage m_vxmImage;
    ViewMode m_viewMode = VIEW_SINGLE;
    OverlayTarget m_overlayTarget = OVERLAY_EDITED;
    AbstractImageArea* m_imageArea = nullptr;
    bool m_showWhitesClipping = false;
    bool m_showBlacksClipping = false;
    bool m_sfbLayerOn = false;
    bool m_fdLayerOn = false;
    bool m_pointLayerOn = false;
    QPointer<ImagePointSelectionModel> m_pointModel;
    WaitingSpinnerWidget* m_spinner = nullptr;
    QPointer<QLabel> m_loadErrorLabel; // a child; gone with a view rebuild
};
