#pragma once
// One picture of an image (the original or the edited one) over a grey
// checkerboard, with clipping overlays and mask previews drawn over it.
// The item is targetSize() scene units large whatever the pixel size of
// its images; overlays and masks are stretched over it. Owned by the
// image area that creates it.

#include <QGraphicsItem>
#include <QImage>
#include <QList>

class ImageItem : public QGraphicsItem {
public:
    explicit ImageItem(QGraphicsItem* parent = nullptr);

    // An image with the cache key of the current one changes nothing.
    void setImage(QImage image);
    QImage getImage() const { return m_image; }
    // Scene units, normally the full-resolution image size.
    void setTargetSize(QSizeF size);
    QSizeF targetSize() const { return m_targetSize; }
    void setImageOverlays(const QList<QImage>& overlays);
    void setMask(QList<QImage> masks);
    // The view zoom (screen pixels per scene unit); only 0.05 < zoom < 10
    // is taken.
    void setZoomForCheckers(double zoom);
    double zoomForCheckers() const { return m_zoomForCheckers; }
    // A smooth pre-scaled copy for zooms up to 0.5, else none.
    void updateCachedScaledImage();
    QImage cachedScaledImage() const { return m_cachedScaledImage; }
    // Side of one checker square in scene units at the current zoom.
    int checkerSquareSize() const;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QImage m_image;
    QImage m_cachedScaledImage;
    QSizeF m_targetSize { -1, -1 };
    QList<QImage> m_overlays;
    QList<QImage> m_masks;
    double m_zoomForCheckers = 1.0;
};
