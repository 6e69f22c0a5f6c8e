/*
 * Derives the view transform and the pixel crop rectangles of both resolutions from two sizes, an
 * image transform and a unit-space crop. Each setter stores its input, recomputes what depends on
 * it and ends with requestCropChange. applyCrop runs through both setters, so it can emit that
 * signal twice.
 */
#include "ImageModel.h"

#include <QRect>

#include "CropSettings.h"
#include "TransformModel.h"

ImageModel::ImageModel(QObject* parent)
    : QObject(parent)
{
}

bool ImageModel::hasCrop() const
{
    return m_crop.width() > 0 && m_crop.height() > 0;
}

void ImageModel::applyCrop(const CropSettings& settings)
{
    setTransform(TransformModel(settings).getTransformation());
    setCrop(settings.rect);
}

void ImageModel::setCrop(QRectF cropRect)
{
    m_crop = cropRect;
    calcCroppedSizes();
    emit requestCropChange();
}

void ImageModel::setTransform(QTransform transform)
{
    if (transform == m_transform)
        return;
    m_transform = transform;
    calcViewTransform();
    // Slots called here see the new view transform but still the old crop rectangles, which are
    // recomputed just below.
    emit requestTransformChange();
    calcCroppedSizes();
    emit requestCropChange();
}

void ImageModel::setSize(QSize lowRes, QSize fullRes)
{
    if (lowRes == m_sizeLowRes && fullRes == m_sizeFullRes)
        return;
    m_sizeLowRes = lowRes;
    m_sizeFullRes = fullRes;
    calcViewTransform();
    emit requestTransformChange();
    calcCroppedSizes();
    emit requestCropChange();
}

void ImageModel::calcViewTransform()
{
    // A transform mapping (x, y) to (-y, x) puts a 4000 x 3000 image at left -3000, so 3000 is
    // added to x after the transform.
    const QRectF bounds = m_transform.mapRect(QRectF(0, 0, m_sizeFullRes.width(), m_sizeFullRes.height()));
    m_viewTransform = m_transform * QTransform::fromTranslate(-bounds.left(), -bounds.top());
}

void ImageModel::calcCroppedSizes()
{
    if (m_sizeFullRes.width() < 1 || m_sizeFullRes.height() < 1 || m_sizeLowRes.width() < 1
        || m_sizeLowRes.height() < 1)
        return;
    // Only the mapped width and height are used; the crop fractions count from the transformed
    // image's own corner.
    const QRect full = m_transform.mapRect(QRect(QPoint(0, 0), m_sizeFullRes));
    const QRect low = m_transform.mapRect(QRect(QPoint(0, 0), m_sizeLowRes));
    const double wf = full.width(), hf = full.height();
    const double wl = low.width(), hl = low.height();
    if (hasCrop()) {
        m_cropRectFullRes = QRectF(m_crop.x() * wf, m_crop.y() * hf, m_crop.width() * wf, m_crop.height() * hf);
        m_cropRectLowRes = QRectF(m_crop.x() * wl, m_crop.y() * hl, m_crop.width() * wl, m_crop.height() * hl);
    } else {
        m_cropRectFullRes = QRectF(0, 0, wf, hf);
        m_cropRectLowRes = QRectF(0, 0, wl, hl);
    }
}
