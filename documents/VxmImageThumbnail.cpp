// The film-strip thumbnail of an image document: the corrected preview,
// cropped and turned as the image's crop says, rendered into the process
// pixmap cache under the file path.
#include "VxmImage.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QScreen>

#include <cmath>
#include <memory>

#include "Environment.h"
#include "ImageModel.h"

namespace {

// The tolerance is relative: 1.5 and 1.5 + 1e-13 match, as the difference times 1e12 is only about
// 0.1. Zero matches nothing but zero.
bool sameAspect(double a, double b)
{
    return std::fabs(a - b) * 1e12 <= std::min(std::fabs(a), std::fabs(b));
}

QRect roundedRect(const QRectF& r)
{
    return QRect(qRound(r.x()), qRound(r.y()), qRound(r.width()), qRound(r.height()));
}

} // namespace

bool VxmImage::createAndCacheThumbnail()
{
    const QImage& corrected = m_images[slotOf(CORRECTED_LOWRES)];
    if (corrected.width() < 1 || corrected.height() < 1 || !m_imageModel || m_filePath.isEmpty())
        return false;

    // A model of its own, so that a head crop can be framed without
    // touching the views' model.
    std::unique_ptr<ImageModel> model(new ImageModel);
    model->setSize(m_sizeLowRes, m_sizeFullRes);
    CropSettings crop = cropSettings();
    // The stored rectangle may date from before a face was known, so a head crop is framed anew
    // from the present face.
    if (crop.headCrop && !getPrimaryFaceRect().isEmpty())
        crop.rect = getHeadCropRect(crop.headCropProperties, false);
    model->applyCrop(crop);

    const QImage copy = corrected.copy();
    const QPointF origin = model->viewTransform().mapRect(QRectF(copy.rect())).topLeft();
    const QRectF c = model->cropRectLowRes();
    if (c.width() <= 0 || c.height() <= 0)
        return false;

    const QScreen* screen = QGuiApplication::primaryScreen();
    // Sizes from here on are device pixels: a base of 160 x 120 at ratio 2 makes a 320 x 240
    // pixmap.
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    const QSize base = Environment::thumbnailSize();
    int tw = qRound(base.width() * ratio);
    int th = qRound(base.height() * ratio);
    // Here the box shrinks to the shape of the crop: 320 x 240 with a square crop becomes 240 x
    // 240. In the other case the box keeps its size and the crop is scaled to cover it.
    if (!Environment::isLumvane()) {
        const float aspect = float(c.width()) / float(c.height());
        if (float(tw) / float(th) > aspect)
            tw = int(aspect * th);
        else
            th = int(tw / aspect);
    }
    if (tw < 1 || th < 1)
        return false;

    QPixmap pixmap(tw, th);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);

        const Qt::AspectRatioMode mode = Environment::isLumvane() ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio;
        const double s = c.size().scaled(QSizeF(tw, th), mode).width() / c.width();
        const QRectF m(c.x() * s, c.y() * s, c.width() * s, c.height() * s);
        // Scales the crop, then moves its centre to the centre of the pixmap.
        const QTransform t0 = QTransform::fromScale(s, s)
            * QTransform::fromTranslate(tw / 2.0 - (m.x() + m.width() / 2), th / 2.0 - (m.y() + m.height() / 2));
        painter.setClipRect(roundedRect(t0.mapRect(c)));

        // Subtracting origin brings the turned preview back to (0, 0) before t0 places it.
        const QTransform t = m_imageModel->viewTransform() * QTransform::fromTranslate(-origin.x(), -origin.y()) * t0;
        const QRectF target = t.mapRect(QRectF(copy.rect()));
        const QSize drawSize(qRound(target.width()), qRound(target.height()));
        const QImage turned = copy.transformed(m_imageModel->transform(), Qt::FastTransformation)
                                  .scaled(drawSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        painter.drawImage(target.topLeft(), turned);
    }
    // Set after painting, because a painter on a pixmap with a ratio would take its coordinates as
    // logical units and draw too large.
    pixmap.setDevicePixelRatio(ratio);
    const double newAspect = double(pixmap.width()) / double(pixmap.height());

    // Readers of either cache need this same native form of the path.
    const QString key = QDir::toNativeSeparators(m_filePath);
    // With no earlier entry the new aspect is its own default, so a first thumbnail reports no
    // change of shape.
    const double oldAspect = Environment::aspectsCache.value(key, newAspect);
    Environment::aspectsCache.insert(key, newAspect);
    // The insert fails for a pixmap larger than the cache allows; no signal is sent then, though
    // the method still returns true.
    if (QPixmapCache::insert(key, pixmap))
        emit requestThumbChanged(m_filePath, !sameAspect(oldAspect, newAspect));
    return true;
}
