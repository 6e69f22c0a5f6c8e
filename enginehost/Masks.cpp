#include "Masks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Blend.h"
#include "RowBands.h"

namespace {

// Affine map of the drawing space (y up): x' = a x + c y + tx,
// y' = b x + d y + ty. Each operation applies to points before the ones
// already in the map, as a graphics context's transform does.
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    void translate(double x, double y)
    {
        tx += a * x + c * y;
        ty += b * x + d * y;
    }

    void scale(double sx, double sy)
    {
        a *= sx;
        b *= sx;
        c *= sy;
        d *= sy;
    }

    void rotate(double degrees)
    {
        const double r = degrees * 3.14159265358979323846 / 180.0;
        const double cs = std::cos(r), sn = std::sin(r);
        const double na = a * cs + c * sn, nb = b * cs + d * sn;
        const double nc = -a * sn + c * cs, nd = -b * sn + d * cs;
        a = na, b = nb, c = nc, d = nd;
    }

    void map(double x, double y, double& ox, double& oy) const
    {
        ox = a * x + c * y + tx;
        oy = b * x + d * y + ty;
    }

    bool inverted(Affine& out) const
    {
        const double det = a * d - b * c;
        if (det == 0 || !std::isfinite(det))
            return false;
        out.a = d / det;
        out.b = -b / det;
        out.c = -c / det;
        out.d = a / det;
        out.tx = -(out.a * tx + out.c * ty);
        out.ty = -(out.b * tx + out.d * ty);
        return true;
    }
};

struct Rect {
    double x, y, w, h; // y up: (x, y) is the lower left corner
};

struct Canvas {
    uint8_t* data;
    int width;
    int height;
    int stride; // bytes
    bool is16;
};

struct Grey {
    const uint8_t* data;
    int width;
    int height; // stride = width
};

inline double sampleNearest(const Grey& g, double u, double v)
{
    const int x = std::min(g.width - 1, int(u));
    const int y = std::min(g.height - 1, int(v));
    return g.data[size_t(y) * size_t(g.width) + size_t(x)];
}

inline double sampleBilinear(const Grey& g, double u, double v)
{
    const double fx = u - 0.5, fy = v - 0.5;
    const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    const double ax = fx - x0, ay = fy - y0;
    const int xa = std::min(g.width - 1, std::max(0, x0)), xb = std::min(g.width - 1, std::max(0, x0 + 1));
    const int ya = std::min(g.height - 1, std::max(0, y0)), yb = std::min(g.height - 1, std::max(0, y0 + 1));
    const uint8_t* ra = g.data + size_t(ya) * size_t(g.width);
    const uint8_t* rb = g.data + size_t(yb) * size_t(g.width);
    const double top = ra[xa] + (ra[xb] - ra[xa]) * ax;
    const double bottom = rb[xa] + (rb[xb] - rb[xa]) * ax;
    return top + (bottom - top) * ay;
}

// Draws the grey image into rect (drawing space, y up) under the transform,
// replacing what lies below it; the image's first row is the rect's top.
void drawGrey(const Canvas& dst, const Grey& src, Rect rect, const Affine& ctm, bool bilinear)
{
    Affine inv;
    if (!ctm.inverted(inv) || rect.w <= 0 || rect.h <= 0 || src.width <= 0 || src.height <= 0)
        return;
    // Rows the drawn rect can reach.
    double minY = 1e300, maxY = -1e300;
    const double cx[4] = { rect.x, rect.x + rect.w, rect.x, rect.x + rect.w };
    const double cy[4] = { rect.y, rect.y, rect.y + rect.h, rect.y + rect.h };
    for (int i = 0; i < 4; ++i) {
        double ox, oy;
        ctm.map(cx[i], cy[i], ox, oy);
        minY = std::min(minY, oy);
        maxY = std::max(maxY, oy);
    }
    const int firstRow = int(std::max(0.0, std::floor(dst.height - maxY)));
    const int endRow = int(std::min(double(dst.height), std::ceil(dst.height - minY) + 1));
    if (firstRow >= endRow)
        return;

    const double su = src.width / rect.w, sv = src.height / rect.h;
    const int threads = pixelThreadCount((long long)dst.width * (endRow - firstRow));
    forEachRowBand(endRow - firstRow, threads, [&](int first, int end) {
        for (int row = firstRow + first; row < firstRow + end; ++row) {
            const double py = dst.height - row - 0.5;
            double qx, qy;
            inv.map(0.5, py, qx, qy);
            double u = (qx - rect.x) * su, v = (rect.y + rect.h - qy) * sv;
            const double du = inv.a * su, dv = -inv.b * sv;
            uint8_t* out = dst.data + size_t(row) * size_t(dst.stride);
            for (int col = 0; col < dst.width; ++col, u += du, v += dv) {
                if (u < 0 || v < 0 || u >= src.width || v >= src.height)
                    continue;
                const double g = bilinear ? sampleBilinear(src, u, v) : sampleNearest(src, u, v);
                if (dst.is16)
                    reinterpret_cast<uint16_t*>(out)[col] = uint16_t(std::min(65535.0, g * 257.0 + 0.5));
                else
                    out[col] = uint8_t(std::min(255.0, g + 0.5));
            }
        }
    });
}

uint8_t* allocFilled(size_t bytes, uint8_t value)
{
    auto* p = static_cast<uint8_t*>(std::malloc(bytes ? bytes : 1));
    if (p)
        std::memset(p, value, bytes);
    return p;
}

// Aspects are kept within a range whose buffers stay of sensible size.
float saneAspect(float aspect)
{
    if (!std::isfinite(aspect) || aspect <= 0)
        return 1.0f;
    return std::min(64.0f, std::max(1.0f / 64.0f, aspect));
}

// Geometry far outside the frame draws the same as geometry at its edge;
// the bound keeps pixel arithmetic within int range.
float finiteOr0(float v) { return std::isfinite(v) ? std::min(1.0e4f, std::max(-1.0e4f, v)) : 0.0f; }

VXMMask saneMask(const VXMMask& in)
{
    VXMMask m = in;
    m.centerX = finiteOr0(m.centerX);
    m.centerY = finiteOr0(m.centerY);
    m.width = finiteOr0(m.width);
    m.height = finiteOr0(m.height);
    m.radius = finiteOr0(m.radius);
    m.feather = finiteOr0(m.feather);
    m.angle = finiteOr0(m.angle);
    m.transparency = finiteOr0(m.transparency);
    return m;
}

void drawRadial(uint8_t* buf, int B, const VXMMask& m)
{
    const double w = m.width, h = m.height, f = m.feather;
    if (w <= 0 || h <= 0)
        return;
    const double rho = std::max(w, h) * B / 2.0;
    const double ax = w * B / 2.0, ay = h * B / 2.0;
    const double inner = (1.0 - f) * rho;
    for (int y = 0; y < B; ++y) {
        const double dy = (y + 0.5 - B / 2.0) / ay;
        uint8_t* row = buf + size_t(y) * size_t(B);
        for (int x = 0; x < B; ++x) {
            const double dx = (x + 0.5 - B / 2.0) / ax;
            const double delta = rho * std::sqrt(dx * dx + dy * dy);
            if (delta >= rho)
                row[x] = 255;
            else if (delta <= inner)
                row[x] = 0;
            else
                row[x] = uint8_t(std::trunc(255.0 - (rho - delta) * 255.0 / (f * rho)));
        }
    }
}

void fillRow(uint8_t* buf, int B, int row, uint8_t v) { std::memset(buf + size_t(row) * size_t(B), v, size_t(B)); }

void drawTop(uint8_t* buf, int B, const VXMMask& m)
{
    const int s = std::min(std::max(int(std::trunc((0.5 - m.height) * B)), 0), B - 1);
    int l = std::max(int(std::trunc(m.feather * B)), 0);
    if (s + l >= B)
        l = B - 1 - s;
    for (int row = s; row < B; ++row) {
        const int v = row < s + l ? int(std::trunc(255.0 - double(row - s) * 255.0 / l)) : 0;
        fillRow(buf, B, row, uint8_t(v));
    }
}

void drawBottom(uint8_t* buf, int B, const VXMMask& m)
{
    const int e = std::min(int(std::trunc((m.height + 0.5) * B)), B - 1);
    const int l = std::min(std::max(int(std::trunc(m.feather * B)), 0), std::max(e, 0));
    const int s = e - l;
    for (int row = 0; row < std::max(0, e); ++row) {
        const int v = row < s ? 0 : int(std::trunc(double(row - s) * 255.0 / l));
        fillRow(buf, B, row, uint8_t(v));
    }
}

void drawRoundRect(uint8_t* square, int B, const VXMMask& m, float aspect)
{
    const int W5 = aspect > 1 ? int(std::trunc(B * aspect)) : B;
    const int H5 = aspect > 1 ? B : int(std::trunc(B / aspect));
    if (W5 <= 0 || H5 <= 0)
        return;
    uint8_t* buf = allocFilled(size_t(W5) * size_t(H5), 255);
    if (!buf)
        return;
    const int E = aspect > 1 ? W5 : B;
    const int top = int(std::trunc((0.5 - m.height / 2.0) * H5));
    const int bottom = int(std::trunc((0.5 + m.height / 2.0) * H5));
    const int left = int(std::trunc((0.5 - m.width / 2.0) * W5));
    const int right = int(std::trunc((0.5 + m.width / 2.0) * W5));
    if (top < bottom && left < right) {
        const double v = std::min({ (bottom - top) / 2.0, (right - left) / 2.0, std::trunc(double(m.feather) * E) });
        const double rho = std::max(0.0, double(m.radius) * E);
        const double cl = left + rho, cr = right - rho, ct = top + rho, cb = bottom - rho;
        const auto ramp = [&](double dist) -> uint8_t {
            if (dist >= v)
                return 0;
            return uint8_t(std::trunc(255.0 - dist * 255.0 / v));
        };
        for (int row = std::max(0, top); row < std::min(H5, bottom); ++row) {
            uint8_t* out = buf + size_t(row) * size_t(W5);
            for (int col = std::max(0, left); col < std::min(W5, right); ++col) {
                const bool cornerX = col < cl || col >= cr;
                const bool cornerY = row < ct || row >= cb;
                if (cornerX && cornerY) {
                    const double dx = col - (col < cl ? cl : cr);
                    const double dy = row - (row < ct ? ct : cb);
                    const double delta = std::sqrt(dx * dx + dy * dy);
                    if (delta >= rho)
                        out[col] = 255;
                    else if (delta <= rho - v)
                        out[col] = 0;
                    else
                        out[col] = uint8_t(std::trunc(255.0 - (rho - delta) * 255.0 / v));
                } else {
                    const double edge = std::min({ double(row - top), double(bottom - row), double(col - left),
                        double(right - col) });
                    out[col] = ramp(edge);
                }
            }
        }
    }
    resizeToUnitMask(square, buf, W5, H5, B);
    std::free(buf);
}

} // namespace

bool maskBlendInverted(const VXMMask* mask)
{
    if (!mask)
        return false;
    return mask->type == MASK_RADIAL ? !mask->invert : mask->invert;
}

uint8_t* allocPrimitiveMask(const VXMMask* maskIn, float aspect, float* scale, int base)
{
    const int B = std::max(1, base);
    if (scale)
        *scale = 1.0f;
    uint8_t* buf = allocFilled(size_t(B) * size_t(B), 255);
    if (!buf || !maskIn)
        return buf;
    VXMMask m = saneMask(*maskIn);
    aspect = saneAspect(aspect);
    const bool sized = m.type == MASK_RADIAL || m.type == MASK_ROUNDRECT;
    const float d = 1.5f * (sized ? std::max(m.width, m.height) : std::max(aspect, 1.0f / aspect));
    if (d > 1.0f) {
        m.width /= d;
        m.height /= d;
        m.radius /= d;
        m.feather /= d;
        if (scale)
            *scale = d;
    }
    switch (m.type) {
    case MASK_RADIAL:
        drawRadial(buf, B, m);
        break;
    case MASK_TOP:
        drawTop(buf, B, m);
        break;
    case MASK_BOTTOM:
        drawBottom(buf, B, m);
        break;
    case MASK_ROUNDRECT:
        drawRoundRect(buf, B, m, aspect);
        break;
    default:
        break;
    }
    const float t = std::max(1.0f - m.transparency, 0.0f);
    if (t < 1.0f) {
        const bool towardWhite = m.type == MASK_RADIAL && !m.invert;
        for (size_t i = 0; i < size_t(B) * size_t(B); ++i)
            buf[i] = towardWhite ? uint8_t(std::trunc(255.0f - t * float(255 - buf[i])))
                                 : uint8_t(std::trunc(t * float(buf[i])));
    }
    return buf;
}

void resizeToUnitMask(uint8_t* destination, const uint8_t* source, int sourceWidth, int sourceHeight, int base)
{
    if (!destination || !source || base <= 0)
        return;
    const Canvas dst { destination, base, base, base, false };
    const Grey src { source, sourceWidth, sourceHeight };
    drawGrey(dst, src, { 0, 0, double(base), double(base) }, Affine(), true);
}

uint8_t* allocUnitMask(const VXMMask* maskIn, const uint8_t* primitive, float aspect, float scale,
    const VXMCropSettings* crop, int* width, int* height, int base, int interpolation)
{
    if (!maskIn || !primitive || base <= 0)
        return nullptr;
    const VXMMask m = saneMask(*maskIn);
    aspect = saneAspect(aspect);
    const int B = base;
    const int W = aspect > 1 ? int(std::trunc(B * aspect)) : B;
    const int H = aspect > 1 ? B : int(std::trunc(B / aspect));
    uint8_t* unit = allocFilled(size_t(W) * size_t(H), m.type == MASK_BOTTOM ? 0 : 255);
    if (!unit)
        return nullptr;

    Affine ctm;
    ctm.translate((m.centerX - 0.5) * W, (m.centerY - 0.5) * H);
    ctm.translate(W / 2.0, H / 2.0);
    const double s = std::isfinite(scale) && scale > 0 ? scale : 1.0;
    ctm.scale(s, s);
    ctm.rotate(-m.angle);
    ctm.translate(-W / 2.0, -H / 2.0);
    const bool band = m.type == MASK_TOP || m.type == MASK_BOTTOM;
    const Rect rect = band ? Rect { -std::trunc(W / 8.0), 0, 4.0 * W, double(H) } : Rect { 0, 0, double(W), double(H) };
    drawGrey({ unit, W, H, W, false }, { primitive, B, B }, rect, ctm, interpolation == 1 || interpolation == 2);

    int outW = W, outH = H;
    if (crop && (crop->bFlipX || crop->bFlipY || crop->crop_alpha != 0.0f)) {
        const bool swap = needSwapWH(crop->crop_alpha);
        const int C = swap ? H : W, A = swap ? W : H;
        uint8_t* turned = allocFilled(size_t(C) * size_t(A), 255);
        if (!turned) {
            std::free(unit);
            return nullptr;
        }
        Affine t;
        if (crop->bFlipX) {
            t.translate(C, 0);
            t.scale(-1, 1);
        }
        if (crop->bFlipY) {
            t.translate(0, A);
            t.scale(1, -1);
        }
        switch (getNum90Rotations(crop->crop_alpha)) {
        case 1:
            t.rotate(90);
            t.translate(0, -C);
            break;
        case 2:
            t.translate(C, 0);
            t.scale(-1, 1);
            t.translate(0, A);
            t.scale(1, -1);
            break;
        case 3:
            t.rotate(-90);
            t.translate(-A, 0);
            break;
        default:
            break;
        }
        drawGrey({ turned, C, A, C, false }, { unit, W, H }, { 0, 0, double(W), double(H) }, t, false);
        std::free(unit);
        unit = turned;
        outW = C;
        outH = A;
    }
    if (width)
        *width = outW;
    if (height)
        *height = outH;
    return unit;
}

uint8_t* allocFullMask(int imageWidth, int imageHeight, const VXMCropSettings* crop, const VXMMask*,
    const uint8_t* unitMask, int unitWidth, int unitHeight, int* stride, const VXM_RECT*, bool is16Bit)
{
    if (imageWidth <= 0 || imageHeight <= 0)
        return nullptr;
    const int bps = is16Bit ? 2 : 1;
    const int rowBytes = imageWidth * bps;
    auto* mask = static_cast<uint8_t*>(std::calloc(size_t(rowBytes) * size_t(imageHeight), 1));
    if (!mask)
        return nullptr;
    if (stride)
        *stride = rowBytes;
    if (!unitMask || unitWidth <= 0 || unitHeight <= 0)
        return mask;
    Rect rect { 0, 0, double(imageWidth), double(imageHeight) };
    if (crop) {
        rect.w = double(crop->crop_w) * imageWidth;
        rect.h = double(crop->crop_h) * imageHeight;
        const double cx = crop->bFlipX ? 1.0 - crop->crop_center_x : crop->crop_center_x;
        const double cy = crop->bFlipY ? 1.0 - crop->crop_center_y : crop->crop_center_y;
        rect.x = cx * imageWidth - rect.w / 2.0;
        rect.y = imageHeight - cy * imageHeight - rect.h / 2.0;
    }
    drawGrey({ mask, imageWidth, imageHeight, rowBytes, is16Bit }, { unitMask, unitWidth, unitHeight }, rect, Affine(),
        true);
    return mask;
}

uint8_t* allocMask(int width, int height, const VXMUTILSMask* mask, int* stride)
{
    if (!mask || width <= 0 || height <= 0)
        return nullptr;
    const float aspect = float(width) / float(height);
    float scale = 1.0f;
    uint8_t* primitive = allocPrimitiveMask(&mask->mask, aspect, &scale, kMaskBase);
    int w = kMaskBase, h = kMaskBase;
    uint8_t* unit = allocUnitMask(&mask->mask, primitive, aspect, scale, nullptr, &w, &h, kMaskBase, 2);
    uint8_t* full = unit ? allocFullMask(width, height, nullptr, &mask->mask, unit, w, h, stride, nullptr, false) : nullptr;
    std::free(unit);
    std::free(primitive);
    return full;
}

bool blendWithMask(const uint8_t* source, uint8_t* target, int stride, int width, int height, bool is16Bit, int,
    bool hasAlpha, const VXMUTILSMask* mask)
{
    int maskStride = 0;
    uint8_t* m = allocMask(width, height, mask, &maskStride);
    if (!m)
        return true;
    const int bpc = is16Bit ? 2 : 1;
    VexmoorImageTransfer src, dst, md;
    std::memset(&src, 0, sizeof(src));
    src.depth = is16Bit ? 1 : 0;
    src.width = width;
    src.height = height;
    src.stride = stride;
    src.bytesPerPixel = (hasAlpha ? 4 : 3) * bpc;
    src.hasAlpha = hasAlpha;
    dst = src;
    src.data = const_cast<uint8_t*>(source);
    dst.data = target;
    std::memset(&md, 0, sizeof(md));
    md.width = width;
    md.height = height;
    md.stride = maskStride;
    md.bytesPerPixel = 1;
    md.data = m;
    DoBlend(&src, &dst, 100, &md, maskBlendInverted(&mask->mask));
    std::free(m);
    return true;
}
