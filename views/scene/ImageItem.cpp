/*
 * Draws an image stretched over a target rectangle, with a checkerboard beneath it and overlays,
 * then masks, on top. The item's geometry comes from the target size alone, so images of any
 * resolution fill the same place in the scene. The zoom passed in does not scale the item: it
 * sizes the checkerboard and decides whether a smaller cached copy is drawn instead of the full
 * image.
 */
#include "ImageItem.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QtMath>

ImageItem::ImageItem(QGraphicsItem* parent)
    : QGraphicsItem(parent)
{
}

QRectF ImageItem::boundingRect() const
{
    return QRectF(0, 0, m_targetSize.width(), m_targetSize.height());
}

// Divides by the zoom so that squares stay about 4 view pixels wide: 8 item units at zoom 0.5, 2
// at zoom 2.
int ImageItem::checkerSquareSize() const
{
    // At zooms above 8 the rounded square would be 0 and its tile empty.
    return qMax(1, qRound(4.0 / m_zoomForCheckers));
}

void ImageItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);

    const QRectF bounds = boundingRect();
    const int s = checkerSquareSize();
    QImage tile(2 * s, 2 * s, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter tilePainter(&tile);
        tilePainter.fillRect(0, 0, s, s, Qt::darkGray);
        tilePainter.fillRect(s, s, s, s, Qt::darkGray);
        tilePainter.fillRect(s, 0, s, s, Qt::lightGray);
        tilePainter.fillRect(0, s, s, s, Qt::lightGray);
    }
    const float z = float(m_zoomForCheckers);
    // The checkerboard is inset by one view pixel, 2 units at zoom 0.5, so that it does not show
    // along the smoothed edge of the image.
    const qreal p = z > 0 ? qreal(1.0f / z) : 1.0;
    painter->fillRect(bounds.adjusted(p, p, -p, -p), QBrush(tile));

    const QImage& shown = m_cachedScaledImage.isNull() ? m_image : m_cachedScaledImage;
    if (!shown.isNull())
        painter->drawImage(bounds, shown, QRectF(shown.rect()));

    const QRectF whole(bounds.toRect());
    for (const QImage& overlay : m_overlays)
        painter->drawImage(whole, overlay, QRectF(overlay.rect()));
    for (const QImage& mask : m_masks)
        painter->drawImage(whole, mask, QRectF(mask.rect()));
}

void ImageItem::updateCachedScaledImage()
{
    if (m_image.isNull() || m_zoomForCheckers > 0.5) {
        m_cachedScaledImage = QImage();
        return;
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double r = screen ? screen->devicePixelRatio() : 1.0;
    const double z = m_zoomForCheckers;
    // At zoom 0.25 and pixel ratio 2, a target width of 6000 gives 1500 view pixels and a copy
    // 3000 pixels wide.
    const int width = qRound(r * qRound(z * qRound(m_targetSize.width())));
    const int height = qRound(r * qRound(z * qRound(m_targetSize.height())));
    m_cachedScaledImage = m_image.scaled(width, height, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_cachedScaledImage.setDevicePixelRatio(r * z);
}

void ImageItem::setImage(QImage image)
{
    // Equal keys mean the same pixel data, so the costly rescale is skipped.
    if (image.cacheKey() == m_image.cacheKey())
        return;
    m_image = image;
    updateCachedScaledImage();
    update();
}

void ImageItem::setTargetSize(QSizeF size)
{
    auto same = [](double a, double b) { return qAbs(a - b) <= 1e-12 * qMax(qAbs(a), qAbs(b)); };
    if (same(size.width(), m_targetSize.width()) && same(size.height(), m_targetSize.height()))
        return;
    // Has to run before the size changes, because the scene still needs the old bounds.
    prepareGeometryChange();
    m_targetSize = size;
}

void ImageItem::setImageOverlays(const QList<QImage>& overlays)
{
    m_overlays = overlays;
    update();
}

void ImageItem::setMask(QList<QImage> masks)
{
    if (!masks.isSharedWith(m_masks))
        m_masks = masks;
    update();
}

void ImageItem::setZoomForCheckers(double zoom)
{
    // Written as a negation so that NaN is refused too. A refused zoom leaves the previous one and
    // its cache in place.
    if (!(zoom > 0.05 && zoom < 10))
        return;
    m_zoomForCheckers = zoom;
    updateCachedScaledImage();
}
