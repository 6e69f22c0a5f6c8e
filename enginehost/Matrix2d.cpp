#include "Matrix2d.h"

#include <algorithm>
#include <cmath>

Matrix2d::Matrix2d(int w, int h)
    : a(1)
    , b(0)
    , c(0)
    , d(1)
    , width(w)
    , height(h)
{
}

void Matrix2d::flip(bool horizontal)
{
    if (horizontal) {
        a = -a;
        c = -c;
    } else {
        b = -b;
        d = -d;
    }
}

void Matrix2d::rotate(float degrees)
{
    while (degrees < 0)
        degrees += 360;
    while (degrees > 360)
        degrees -= 360;
    const double rad = double(degrees) * 3.141592653589793 / 180.0;
    const float cs = float(std::cos(rad));
    const float sn = float(std::sin(rad));
    const float na = a * cs - c * sn;
    const float nb = b * cs - d * sn;
    const float nc = c * cs + a * sn;
    const float nd = d * cs + b * sn;
    a = na;
    b = nb;
    c = nc;
    d = nd;
}

VXM_POINT_F Matrix2d::flipRotatePoint(VXM_POINT_F centre, VXM_POINT_F point) const
{
    const float dx = point.x - centre.x;
    const float dy = point.y - centre.y;
    VXM_POINT_F r;
    r.x = centre.x + a * dx + b * dy;
    r.y = centre.y + c * dx + d * dy;
    r.x = std::min(std::max(r.x, 0.0f), float(width));
    r.y = std::min(std::max(r.y, 0.0f), float(height));
    return r;
}
