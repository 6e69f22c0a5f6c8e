#pragma once
// The interface of every image view: the single view, the before/after
// dual view and the facade that windows hold. Plain abstract class; each
// implementing QObject lists it in Q_INTERFACES so that a child view can
// ask its parent through qt_metacast("AbstractImageArea"). The signals are
// pure virtual here and implemented by each subclass's moc code.

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QRectF>

#include "VxmImage.h"

class ImageModel;
class ImagePointSelectionModel;
class SFBFacesModel;

class AbstractImageArea {
public:
    enum ZoomMode {
        ZOOM_KEEP = 0,
        ZOOM_FIT = 1,
        ZOOM_FILL = 2,
    };
    enum DisplayMode {
        DISPLAY_ORIGINAL = 0,
        DISPLAY_EDITED = 1,
        DISPLAY_SPLIT = 2,
    };
    enum OverlayTarget {
        OVERLAY_ORIGINAL = 0,
        OVERLAY_EDITED = 1,
    };

    virtual ~AbstractImageArea() = default;

    // A scene (view-space) region, unlike the image region of
    // shownRegionChanged.
    virtual QRectF shownRegion() = 0;
    virtual float zoom() const = 0;
    virtual void enableWheelEvents(bool enabled) = 0;
    virtual ZoomMode zoomMode() const = 0;
    virtual DisplayMode displayMode() const = 0;
    virtual void setCenterOn(const QPointF& imagePoint) = 0;
    virtual double sliderPosition() const { return -1; }
    virtual void setSliderPosition(double) { }
    virtual void addSFBLayer() = 0;
    virtual void removeSFBLayer() = 0;
    virtual void addFDLayer() = 0;
    virtual void removeFDLayer() = 0;
    virtual QRect regionLimitedToMaxZoom(const QRect& imageRegion) = 0;
    virtual void addImagePointSelectionLayer(ImagePointSelectionModel* model) = 0;
    virtual void removeImagePointSelectionLayer() = 0;
    virtual void setImageModel(ImageModel* model) = 0;
    virtual ImageModel* imageModel() const = 0;
    virtual void setSFBFacesModel(SFBFacesModel* model) = 0;
    virtual SFBFacesModel* sfbFacesModel() const = 0;

    // signals
    virtual void shownRegionChanged(QRectF imageRegion) = 0;
    virtual void zoomChanged(float zoom) = 0;
    virtual void zoomModeChanged(AbstractImageArea::ZoomMode mode) = 0;
    virtual void sliderPositionChanged(double pos) = 0;
    virtual void originalImageChanged(QImage image) = 0;

    virtual void setShownRegion(const QRectF& imageRegion) = 0;
    virtual void setZoom(float zoom, QPoint viewAnchor) = 0;
    virtual void zoomIn(QPoint viewAnchor) = 0;
    virtual void zoomOut(QPoint viewAnchor) = 0;
    virtual void setZoomMode(ZoomMode mode) = 0;
    virtual void setDisplayMode(DisplayMode mode) = 0;
    virtual void setOverlayTarget(OverlayTarget overlayTarget) = 0;
    virtual void setVxmImage(SharedVxmImage image) = 0;
    virtual void centerPreviewSlider() { }
    virtual void resetPreviewSlider() { }
    virtual void set_SliderType(bool) { }
    virtual void setWhitesBlacksClipping(bool bShowWhitesClipping, bool bShowBlacksClipping) = 0;
};

Q_DECLARE_INTERFACE(AbstractImageArea, "AbstractImageArea")
Q_DECLARE_METATYPE(AbstractImageArea::ZoomMode)
