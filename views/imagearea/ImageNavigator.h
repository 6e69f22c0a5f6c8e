#pragma once
// The whole cropped, corrected image of the current document in miniature
// with a red frame around the part that the followed image area shows.
// Pressing or dragging centres that area on the point under the pointer.
// GUI thread only.

#include <QPointer>
#include <QRectF>
#include <QTransform>
#include <QWidget>

#include "VxmImage.h"

class ImageArea;
class ImageModel;

class ImageNavigator : public QWidget {
    Q_OBJECT

public:
    explicit ImageNavigator(QWidget* parent = nullptr);

    void setImageArea(ImageArea* area, bool disconnectPrevious);
    ImageArea* imageArea() const { return m_imageArea; }
    void setVxmImage(SharedVxmImage image);
    QPoint mapToImage(const QPoint& widgetPoint) const;
    // Full-resolution coordinates of the untransformed image.
    QRectF shownRegion() const { return m_shownRegion; }

public slots:
    void update();
    void activeImageAreaChanged(ImageArea* newArea, ImageArea* oldArea);

private slots:
    void regionShownChanged(QRectF region);
    void setImageModel(ImageModel* model);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    ImageArea* m_imageArea = nullptr;
    SharedVxmImage m_image;
    ImageModel* m_imageModel = nullptr;
    QTransform m_widgetToImage;
    QRectF m_shownRegion { 0, 0, 0, 0 };
    bool m_mousePressed = false;
};
