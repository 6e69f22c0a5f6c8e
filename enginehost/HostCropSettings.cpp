/*
 * Converts a crop record into the host's own form and computes rectangles, sizes and EXIF-adjusted
 * crops from it. The quarter-turn count drives most of the geometry, and getNumber90Rotations also
 * rewrites the stored angle, which is why several of the queries are not const. Instances share
 * nothing, and getCropSettingsForEXIFOrientation works on a copy of its input.
 */
#include "HostCropSettings.h"

#include <cmath>

HostCropSettings::HostCropSettings(const VXMCropSettings* r)
{
    if (!r)
        return;
    m_flipX = r->bFlipX;
    m_flipY = r->bFlipY;
    m_alpha = r->crop_alpha;
    m_centerX = r->crop_center_x;
    m_centerY = r->crop_center_y;
    m_w = r->crop_w;
    m_h = r->crop_h;
    // Called first because it also normalises m_alpha, so a single subtraction is enough after
    // adding 180.
    const int n = getNumber90Rotations();
    // Swapping the order of a mirror and a turn reverses the turn, and for a quarter turn that
    // equals adding 180: 90 becomes 270.
    if ((n & 1) && m_flipX != m_flipY) {
        m_alpha += 180;
        if (m_alpha > 360)
            m_alpha -= 360;
    }
    if (m_flipX)
        m_centerX = 1 - m_centerX;
    if (m_flipY)
        m_centerY = 1 - m_centerY;
}

int HostCropSettings::getNumber90Rotations()
{
    float a = m_alpha;
    // Subtracting 360 from infinity never ends the loops below, and NaN has no int value.
    if (!std::isfinite(a))
        return 0;
    while (a < 0)
        a += 360;
    while (a > 360)
        a -= 360;
    m_alpha = a;
    return int(a / 90);
}

bool HostCropSettings::isFullCrop() const
{
    // Exact comparison: a size of 0.9999 already counts as a crop.
    return m_centerX == 0.5f && m_centerY == 0.5f && m_w == 1.0f && m_h == 1.0f;
}

bool HostCropSettings::needCropRotate()
{
    // An angle of 45 alone needs nothing here, as it holds no whole quarter turn, while 360 counts
    // four and does.
    return !isFullCrop() || getNumber90Rotations() > 0 || m_flipX || m_flipY;
}

QRectF HostCropSettings::getCropRectInImageSize(QSizeF s) const
{
    const double W = s.width(), H = s.height();
    return QRectF(W * (double(m_centerX) - double(m_w) / 2), H * (double(m_centerY) - double(m_h) / 2),
        W * double(m_w), H * double(m_h));
}

QRectF HostCropSettings::getRectInImageSize(QSizeF s) const
{
    const double W = s.width(), H = s.height();
    // Flips the top edge: height 100, m_h 0.5 and m_centerY 0.3 put the top at 5, so y is 100 - 50
    // - 5 = 45.
    const double y = H - H * double(m_h) - H * (double(m_centerY) - double(m_h) / 2);
    return QRectF(W * (double(m_centerX) - double(m_w) / 2), y, W * double(m_w), H * double(m_h));
}

QSizeF HostCropSettings::getCropRotateSizeForImageSize(QSizeF s)
{
    const double w = s.width() * double(m_w), h = s.height() * double(m_h);
    if (getNumber90Rotations() & 1)
        return QSizeF(s.height() * double(m_h), s.width() * double(m_w));
    return QSizeF(w, h);
}

QPointF HostCropSettings::flipRotateAroundUnitCenter(QPointF p) const
{
    const double a = double(m_alpha) * M_PI / 180.0;
    const double x = p.x() - 0.5, y = p.y() - 0.5;
    // Rotation comes before mirroring; the other order would give a different point. At 90 degrees
    // without flips (1, 0.5) goes to (0.5, 1).
    double rx = x * std::cos(a) - y * std::sin(a);
    double ry = x * std::sin(a) + y * std::cos(a);
    if (m_flipY)
        ry = -ry;
    if (m_flipX)
        rx = -rx;
    return QPointF(rx + 0.5, ry + 0.5);
}

QRectF HostCropSettings::getRectInRotatedImageRect(QRectF rect)
{
    const QPointF c = flipRotateAroundUnitCenter(QPointF(m_centerX, m_centerY));
    const bool odd = getNumber90Rotations() & 1;
    const double w = odd ? m_h : m_w, h = odd ? m_w : m_h;
    const double W = rect.width(), H = rect.height();
    return QRectF(W * (c.x() - w / 2), H * (c.y() - h / 2), W * w, H * h);
}

// Each pass is one quarter turn around a, in which the old right edge gives the new y. Around (0,
// 0) the rectangle (0, 0, 4, 2) becomes (0, -4, 2, 4) after one pass.
QRectF HostCropSettings::getRect(QRectF r, QPointF a)
{
    double x = r.x(), y = r.y(), w = r.width(), h = r.height();
    const int n = getNumber90Rotations();
    for (int i = 0; i < n; ++i) {
        const double nx = a.x() - a.y() + y, ny = a.x() + a.y() - x - w;
        x = nx;
        y = ny;
        std::swap(w, h);
    }
    return QRectF(x, y, w, h);
}

// Undoes getRect for the same angle and point: (0, -4, 2, 4) returns to (0, 0, 4, 2).
QRectF HostCropSettings::getRectRotatedBack(QRectF r, QPointF a)
{
    double x = r.x(), y = r.y(), w = r.width(), h = r.height();
    const int n = getNumber90Rotations();
    for (int i = 0; i < n; ++i) {
        const double nx = a.x() + a.y() - y - h, ny = a.y() - a.x() + x;
        x = nx;
        y = ny;
        std::swap(w, h);
    }
    return QRectF(x, y, w, h);
}

std::unique_ptr<HostCropSettings> HostCropSettings::getCropSettingsForEXIFOrientation(
    int o, const HostCropSettings* c, QSizeF stored)
{
    if (!c)
        return nullptr;
    auto out = std::make_unique<HostCropSettings>(*c);
    const double W = stored.width(), H = stored.height();
    const double w = std::trunc(W), h = std::trunc(H);
    if (o < 2 || o > 8)
        o = 1;
    const bool mirrored = o == 2 || o == 4 || o == 5 || o == 7;
    const bool quarter = o >= 5;
    if (mirrored) {
        // A mirror reverses the sense of rotation, so 90 and 270 trade places; other angles are
        // kept.
        if (out->m_alpha == 90.0f)
            out->m_alpha = 270.0f;
        else if (out->m_alpha == 270.0f)
            out->m_alpha = 90.0f;
    }
    // F: a point of the upright image to the stored image.
    const auto F = [&](double x, double y) -> QPointF {
        switch (o) {
        case 2: return QPointF(w - x, y);
        case 3: return QPointF(w - x, h - y);
        case 4: return QPointF(x, h - y);
        case 5: return QPointF(y, x);
        case 6: return QPointF(y, h - x);
        case 7: return QPointF(w - y, h - x);
        case 8: return QPointF(w - y, x);
        default: return QPointF(x, y);
        }
    };
    const double uprightW = quarter ? H : W, uprightH = quarter ? W : H;
    // Orientation 6, stored 400 x 300: the upright image is 300 x 400, centre (0.25, 0.5) is the
    // point (75, 200), F gives (200, 225), and the stored centre is (0.5, 0.75).
    const QPointF centre = F(uprightW * double(c->m_centerX), uprightH * double(c->m_centerY));
    double sw = std::fabs(uprightW * double(c->m_w)), sh = std::fabs(uprightH * double(c->m_h));
    if (quarter)
        std::swap(sw, sh);
    // Back to fractions of the stored size, which must not be zero in either direction.
    out->m_centerX = float(centre.x() / W);
    out->m_centerY = float(centre.y() / H);
    out->m_w = float(sw / W);
    out->m_h = float(sh / H);
    return out;
}
