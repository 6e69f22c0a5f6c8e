#pragma once
// The transparent widget laid over the image view in crop mode: it shows
// where the oriented image lies, dims what lies outside the crop frame,
// draws guides and handles, and lets the user move and resize the frame
// (freely or at a fixed ratio) by mouse and wheel, always inside the image.
// Crops cross its interface relative to the image (fractions 0..1). It
// always covers its parent. GUI thread.

#include "RectFrame.h"

#include <QSizeF>
#include <QWidget>

class CropOverlay : public QWidget {
    Q_OBJECT
public:
    enum FrameStyle { Grid = 0, Thirds = 1, GoldenRatio = 2, GoldenSpiral = 3 };

    explicit CropOverlay(QWidget* parent);

    // The crop frame relative to the image frame.
    QRectF getCropRect() const;
    // Aspect-ratio mode with ratio; a ratio that is not finite and above 0
    // keeps the previous one.
    void setAspectRatioMode(double ratio);
    void setFreeResizeMode();
    bool isFreeResizeMode() const { return !m_aspectRatioMode; }
    bool isAspectResizeMode() const { return m_aspectRatioMode; }
    void setFrameStyle(FrameStyle style);
    FrameStyle frameStyle() const { return m_frameStyle; }
    double aspectRatio() const { return m_aspectRatio; }
    bool hasMaxCropSizeChanged() const;
    void setCropRectMinLen(double len);
    void resetCropFrame();
    // In overlay pixels.
    QRectF imageFrame() const { return m_imageFrame; }
    QRectF cropFrame() const { return m_cropFrame; }

signals:
    void resizeFinished();

public slots:
    void resetCrop();
    void setMaxCropSize(QSizeF maxSize);
    // rect is relative to the image frame.
    void setCropRect(RectFrame newCropRect);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void resize();
    void moveCropFrameInsideImageFrame();
    void shrinkCropFrameToAspectRatio();
    void setRatio(double ratio);
    QRectF centredFrame(Qt::AspectRatioMode mode) const;
    void repairEmptyFrame();

    void startResize(QPointF p);
    void startPan(QPointF p);
    void pan(QPointF p);
    void startFreeResize(QPointF p);
    void freeResize(QPointF p);
    void startCornerResize(QPointF p);
    void cornerResize(QPointF p);
    void finishCornerResize();
    void startSideResize(QPointF p);
    void sideResize(QPointF p);

    void drawBackground();
    void drawFrameContent();
    void drawOutline();
    void drawHandles();

    QSizeF m_maxCropSize { 1, 1 };
    QRectF m_widgetRect { 0, 0, 1, 1 };
    RectFrame m_imageFrame { 0, 0, 1, 1 };
    RectFrame m_cropFrame { 0, 0, 1, 1 };
    FrameStyle m_frameStyle = Thirds;
    bool m_mousePressed = false;
    bool m_panning = false;
    QPointF m_pressPos;
    QRectF m_savedCropFrame;
    QRectF m_panBounds;
    bool m_freeResizing = false;
    bool m_resizeLeft = false;
    bool m_resizeRight = false;
    bool m_resizeTop = false;
    bool m_resizeBottom = false;
    bool m_aspectRatioMode = false;
    bool m_sideResizing = false;
    double m_aspectRatio = 1.0;
    bool m_sideHorizontal = false;
    bool m_cornerResizing = false;
    QPointF m_anchor;
};
