/*
 * Turns the interface's crop into the engine's single-precision record, and compares two crops
 * with a tolerance that scales with their values.
 */
#include "CropSettings.h"

#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

// Zero matches only zero, because the smaller magnitude sets the tolerance: 0 against 1e-15 gives
// 1e-3 <= 0, which is false.
bool close(double a, double b)
{
    return std::fabs(a - b) * 1e12 <= std::min(std::fabs(a), std::fabs(b));
}

} // namespace

VXMCropSettings CropSettings::toVXMSettings() const
{
    VXMCropSettings r;
    r.bFlipX = flipH;
    r.bFlipY = flipV;
    r.crop_alpha = float(angle);

    // QTransform applies the last added step first, so a point is moved by -0.5, rotated, then
    // moved back: a turn about the image centre.
    QTransform t = QTransform::fromTranslate(0.5, 0.5);
    t.rotate(-angle, Qt::ZAxis);
    t.translate(-0.5, -0.5);
    const QRectF mapped = t.mapRect(rect);
    // mapRect returns the upright bounding box of the turned rectangle, which can reach past the
    // image before this clip.
    const QRectF c = mapped & QRectF(0, 0, 1, 1);

    r.crop_center_x = float(c.x() + c.width() * 0.5);
    r.crop_center_y = float(c.y() + c.height() * 0.5);
    r.crop_w = float(c.width());
    r.crop_h = float(c.height());
    return r;
}

bool CropSettings::operator==(const CropSettings& o) const
{
    if (headCrop != o.headCrop)
        return false;
    const bool base = flipH == o.flipH && flipV == o.flipV && close(angle, o.angle) && close(rect.x(), o.rect.x())
        && close(rect.y(), o.rect.y()) && close(rect.width(), o.rect.width())
        && close(rect.height(), o.rect.height());
    if (!base || !headCrop)
        return base;
    const HeadCropProperties& a = headCropProperties;
    const HeadCropProperties& b = o.headCropProperties;
    // Aspect ratios compare as quotients, so 4:5 equals 8:10.
    return close(a.headSize, b.headSize) && close(a.horizontalOffset, b.horizontalOffset)
        && close(a.verticalOffset, b.verticalOffset)
        && close(double(a.ratioWidth) / double(a.ratioHeight), double(b.ratioWidth) / double(b.ratioHeight))
        && close(a.headTop, b.headTop);
}
