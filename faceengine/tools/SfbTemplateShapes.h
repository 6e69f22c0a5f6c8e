#pragma once
// Drawing of the built-in template masks: catchlight shapes, the eye-shadow
// layers, eyelashes, eyeliner and the under-eye weight. Every shape is drawn
// for the first eye (outer corner on the left) in the frame of its set's
// control points. Plain C++ of its own, shared by the generator and its tests.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace sfbtemplates {

enum Set { Catchlights = 0, EyeShadow = 1, Eyeliner = 2, Eyelashes = 3, UnderEye = 4, SetCount = 5 };

inline int EntryCount(int set)
{
    static const int counts[SetCount] = { 5, 12, 6, 12, 1 };
    return counts[set];
}

struct Drawn {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> first; // empty when the entry has no first image
    std::vector<uint8_t> second;
};

struct Pt {
    double x, y;
};

// Eye points 12 .. 17 of each frame: inner corner, lower lid, outer corner, upper lid.
inline const Pt* EyePoints(int set)
{
    static const Pt a[6] = { { 131, 68 }, { 104, 76 }, { 77, 80 }, { 52, 67 }, { 71, 51 }, { 108, 49 } };
    static const Pt b[6] = { { 414, 215 }, { 289, 215 }, { 165, 213 }, { 71, 192 }, { 161, 149 }, { 300, 151 } };
    return set == EyeShadow ? a : b;
}

// Outer corner, upper lid, inner corner.
inline std::vector<Pt> UpperLid(int set)
{
    const Pt* e = EyePoints(set);
    return { e[3], e[4], e[5], e[0] };
}
inline std::vector<Pt> LowerLid(int set)
{
    const Pt* e = EyePoints(set);
    return { e[3], e[2], e[1], e[0] };
}

inline double Clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

inline double SegmentDistance(Pt p, Pt a, Pt b, double* along = nullptr)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
    t = Clamp01(t);
    if (along)
        *along = t;
    const double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
    return std::sqrt(ex * ex + ey * ey);
}

inline double PolylineDistance(Pt p, const std::vector<Pt>& line)
{
    double d = 1e9;
    for (size_t i = 1; i < line.size(); ++i)
        d = std::min(d, SegmentDistance(p, line[i - 1], line[i]));
    return d;
}

// The y of a polyline at x (its end values beyond its ends); x increasing.
inline double PolylineY(const std::vector<Pt>& line, double x)
{
    if (x <= line.front().x)
        return line.front().y;
    for (size_t i = 1; i < line.size(); ++i) {
        if (x <= line[i].x) {
            const double t = (x - line[i - 1].x) / (line[i].x - line[i - 1].x);
            return line[i - 1].y + t * (line[i].y - line[i - 1].y);
        }
    }
    return line.back().y;
}

// Point and unit normal at fraction t of a polyline's length.
inline void PolylineAt(const std::vector<Pt>& line, double t, Pt* p, Pt* normal)
{
    double total = 0;
    for (size_t i = 1; i < line.size(); ++i)
        total += std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y);
    double want = t * total;
    for (size_t i = 1; i < line.size(); ++i) {
        const double dx = line[i].x - line[i - 1].x, dy = line[i].y - line[i - 1].y;
        const double len = std::hypot(dx, dy);
        if (want <= len || i + 1 == line.size()) {
            const double s = len > 0 ? std::min(want / len, 1.0) : 0;
            *p = { line[i - 1].x + s * dx, line[i - 1].y + s * dy };
            *normal = { dy / len, -dx / len };
            return;
        }
        want -= len;
    }
}

inline bool InsideEye(int set, Pt p)
{
    const Pt* e = EyePoints(set);
    bool inside = false;
    for (int i = 0, j = 5; i < 6; j = i++) {
        if ((e[i].y > p.y) != (e[j].y > p.y)
            && p.x < (e[j].x - e[i].x) * (p.y - e[i].y) / (e[j].y - e[i].y) + e[i].x)
            inside = !inside;
    }
    return inside;
}

inline uint8_t ToByte(double v) { return uint8_t(std::lround(255.0 * Clamp01(v))); }

// Scales a float mask so that its largest value becomes peak, and stores it.
inline std::vector<uint8_t> Normalised(const std::vector<double>& v, int peak)
{
    double top = 0;
    for (double x : v)
        top = std::max(top, x);
    std::vector<uint8_t> out(v.size());
    for (size_t i = 0; i < v.size(); ++i)
        out[i] = top > 0 ? uint8_t(std::lround(peak * Clamp01(v[i] / top))) : 0;
    return out;
}

// Catchlights. The light patch is laid over the iris with the template's
// longer side across the iris, so the iris circle is the circle of radius
// max(w, h) / 2 about the template's centre. Each shape is given in units of
// that radius (u right, v down) as a signed distance, positive inside: a
// small highlight in the upper part of the iris, off towards the same side
// in both eyes as one light source would put it.
inline double EllipseSd(double x, double y, double cx, double cy, double rx, double ry)
{
    const double r = std::hypot((x - cx) / rx, (y - cy) / ry);
    return (1 - r) * std::min(rx, ry);
}
inline double RoundRectSd(double x, double y, double cx, double cy, double hx, double hy, double radius)
{
    const double qx = std::fabs(x - cx) - (hx - radius), qy = std::fabs(y - cy) - (hy - radius);
    const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
    const double inside = std::min(std::max(qx, qy), 0.0);
    return radius - (outside + inside);
}

// Where the highlights sit in the iris, in iris radii from its centre.
constexpr double kCatchlightU = -0.2, kCatchlightV = -0.14;

inline double CatchlightShapeSd(int entry, double u, double v)
{
    const double cu = kCatchlightU, cv = kCatchlightV;
    switch (entry) {
    case 0: // umbrella: a small dome with its flat side down
        return std::min(EllipseSd(u, v, cu, cv + 0.16, 0.24, 0.36), (cv + 0.16) - v);
    case 1: // ringlight: a thin ring round the pupil, dark in the middle
        return 0.04 - std::fabs(std::hypot(u, v) - 0.3);
    case 2: // softbox: a small rounded rectangle, wider than high
        return RoundRectSd(u, v, cu, cv, 0.21, 0.1, 0.04);
    case 3: // beauty dish: a small disc with a shaded centre
        return std::min(EllipseSd(u, v, cu, cv, 0.2, 0.2), -EllipseSd(u, v, cu, cv, 0.05, 0.05));
    default: { // outdoors: a small window of four panes
        const double bars = std::min(std::fabs(u - cu), std::fabs(v - cv)) - 0.022;
        return std::min(RoundRectSd(u, v, cu, cv, 0.18, 0.16, 0.04), bars);
    }
    }
}

// The same distance in template pixels.
inline double CatchlightSd(int entry, double x, double y, int w, int h)
{
    const double radius = std::max(w, h) / 2.0;
    const double u = (x - (w - 1) / 2.0) / radius, v = (y - (h - 1) / 2.0) / radius;
    return CatchlightShapeSd(entry, u, v) * radius;
}

inline Drawn DrawCatchlight(int entry)
{
    static const int sizes[5][2] = { { 81, 50 }, { 180, 130 }, { 206, 100 }, { 66, 97 }, { 137, 129 } };
    Drawn d;
    d.width = sizes[entry][0];
    d.height = sizes[entry][1];
    d.first.resize(size_t(d.width) * d.height);
    d.second.resize(d.first.size());
    // Soft edges: the opacity rises smoothly over an eighth of the iris
    // radius across the shape's outline, so that a light cut down to a few
    // pixels still shows; the light is full wherever the opacity is not 0.
    const double radius = std::max(d.width, d.height) / 2.0, edge = 0.06 * radius;
    for (int y = 0; y < d.height; ++y) {
        for (int x = 0; x < d.width; ++x) {
            const double sd = CatchlightSd(entry, x, y, d.width, d.height);
            const double t = Clamp01((sd + edge) / (2 * edge));
            d.first[size_t(y) * d.width + x] = ToByte((sd + edge) + 0.5);
            d.second[size_t(y) * d.width + x] = ToByte(t * t * (3 - 2 * t));
        }
    }
    return d;
}

// Eye-shadow layers: extent (pixels above 8), peak and kind.
struct ShadowLayer {
    int x0, x1, y0, y1, peak;
    int kind; // 0 patch, 1 lid line round the outer corner, 2 line with a band under the lower lid
};

inline const ShadowLayer& EyeShadowLayer(int entry)
{
    static const ShadowLayer layers[12] = {
        { 18, 66, 22, 73, 217, 0 }, { 55, 135, 21, 65, 183, 0 }, { 34, 130, 41, 81, 255, 1 },
        { 86, 140, 21, 82, 128, 0 }, { 24, 93, 21, 72, 142, 0 }, { 23, 97, 40, 89, 183, 0 },
        { 79, 137, 24, 78, 154, 0 }, { 24, 83, 24, 69, 211, 0 }, { 23, 131, 38, 89, 255, 2 },
        { 99, 135, 28, 64, 120, 0 }, { 32, 108, 20, 64, 220, 0 }, { 28, 132, 34, 82, 209, 2 },
    };
    return layers[entry];
}

inline Drawn DrawEyeShadow(int entry)
{
    const ShadowLayer& l = EyeShadowLayer(entry);
    Drawn d;
    d.width = 150;
    d.height = 102;
    std::vector<double> v(size_t(d.width) * d.height, 0.0);
    const double cx = (l.x0 + l.x1) / 2.0, cy = (l.y0 + l.y1) / 2.0;
    const double rx = (l.x1 - l.x0) / 2.0, ry = (l.y1 - l.y0) / 2.0;
    // Upper lid from the inner corner round the outer corner onto the lower lid.
    const Pt* e = EyePoints(EyeShadow);
    const std::vector<Pt> lidLine = { e[0], e[5], e[4], e[3], { (e[3].x + e[2].x) / 2, (e[3].y + e[2].y) / 2 } };
    const std::vector<Pt> lower = { { e[3].x - 4, e[3].y + 6 }, e[2], { (e[2].x + e[1].x) / 2, e[2].y + 2 } };
    for (int y = l.y0; y <= l.y1; ++y) {
        for (int x = l.x0; x <= l.x1; ++x) {
            const Pt p{ double(x), double(y) };
            if (InsideEye(EyeShadow, p))
                continue;
            const double r2 = std::pow((x - cx) / (rx + 0.5), 2) + std::pow((y - cy) / (ry + 0.5), 2);
            if (r2 >= 1 && l.kind == 0)
                continue;
            double w;
            if (l.kind == 0) {
                w = (1 - r2) * (1 - r2);
            } else {
                const double line = Clamp01(4.5 - PolylineDistance(p, lidLine));
                w = line;
                if (l.kind == 2)
                    w = std::max(w, 0.45 * Clamp01(1 - PolylineDistance(p, lower) / 7));
                // Fade out toward the inner end and the edges of the extent.
                w *= Clamp01((l.x1 - x) / 6.0) * Clamp01((x - l.x0) / 4.0) * Clamp01((l.y1 - y) / 3.0)
                    * Clamp01((y - l.y0) / 3.0);
            }
            v[size_t(y) * d.width + x] = w;
        }
    }
    d.second = Normalised(v, l.peak);
    return d;
}

// Adds a stroke from a to b, width w0 at a tapering to w1 at b.
inline void Stroke(std::vector<double>& v, int width, int height, Pt a, Pt b, double w0, double w1)
{
    const int xa = std::max(0, int(std::floor(std::min(a.x, b.x) - w0 - 2)));
    const int xb = std::min(width - 1, int(std::ceil(std::max(a.x, b.x) + w0 + 2)));
    const int ya = std::max(0, int(std::floor(std::min(a.y, b.y) - w0 - 2)));
    const int yb = std::min(height - 1, int(std::ceil(std::max(a.y, b.y) + w0 + 2)));
    for (int y = ya; y <= yb; ++y) {
        for (int x = xa; x <= xb; ++x) {
            double t;
            const double dist = SegmentDistance({ double(x), double(y) }, a, b, &t);
            const double half = (w0 + (w1 - w0) * t) / 2;
            double& out = v[size_t(y) * width + x];
            out = std::max(out, Clamp01(half + 0.5 - dist));
        }
    }
}

// Eyelashes: entries 0-5 upper styles (strokes up from the upper lid),
// 6-11 lower styles (strokes down from the lower lid).
inline Drawn DrawEyelashes(int entry)
{
    Drawn d;
    d.width = 415;
    d.height = 310;
    std::vector<double> v(size_t(d.width) * d.height, 0.0);
    const bool upper = entry < 6;
    const int style = entry % 6;
    const std::vector<Pt> lid = upper ? UpperLid(Eyelashes) : LowerLid(Eyelashes);
    const int count = (upper ? 22 : 16) + 4 * style;
    const double length = upper ? 38 + 8 * style : 16 + 4 * style;
    const double thick = upper ? 3.2 + 0.3 * style : 2.2 + 0.2 * style;
    for (int i = 0; i < count; ++i) {
        const double t = 0.06 + 0.88 * (i + 0.5) / count;
        Pt base{}, n{};
        PolylineAt(lid, t, &base, &n);
        if ((upper && n.y > 0) || (!upper && n.y < 0))
            n = { -n.x, -n.y };
        // Lashes lean toward the outer corner, more so near it.
        const double lean = 0.55 * (1 - t);
        Pt dir{ n.x - lean, n.y };
        const double norm = std::hypot(dir.x, dir.y);
        dir = { dir.x / norm, dir.y / norm };
        const double len = length * (0.55 + 0.45 * std::sin(3.14159265 * std::min(1.0, t * 1.15)));
        const Pt a{ base.x + 2.5 * dir.x, base.y + 2.5 * dir.y };
        const Pt b{ base.x + (2.5 + len) * dir.x, base.y + (2.5 + len) * dir.y };
        Stroke(v, d.width, d.height, a, b, thick, 0.8);
    }
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x)
            if (InsideEye(Eyelashes, { double(x), double(y) }))
                v[size_t(y) * d.width + x] = 0;
    d.second = Normalised(v, 255);
    return d;
}

// Eyeliner: a line above the upper lid, thicker toward the outer corner,
// ending in a wing beyond it.
inline Drawn DrawEyeliner(int entry)
{
    Drawn d;
    d.width = 415;
    d.height = 310;
    std::vector<double> v(size_t(d.width) * d.height, 0.0);
    const std::vector<Pt> lid = UpperLid(Eyeliner);
    const Pt corner = lid.front();
    const double thin = 2.5 + 0.5 * entry, thick = 5 + 1.2 * entry;
    const double wing = 26 + 9 * entry;
    for (int y = 0; y < d.height; ++y) {
        for (int x = 0; x < d.width; ++x) {
            const Pt p{ double(x), double(y) };
            if (x < corner.x || InsideEye(Eyeliner, p))
                continue;
            const double along = Clamp01((x - corner.x) / (lid.back().x - corner.x));
            if (along > 0.93)
                continue;
            const double th = thick + (thin - thick) * along;
            v[size_t(y) * d.width + x] = Clamp01(th + 0.5 - PolylineDistance(p, lid));
        }
    }
    const Pt tip{ corner.x - wing, corner.y - 0.5 * wing };
    Stroke(v, d.width, d.height, { corner.x, corner.y - thick / 2 }, tip, thick, 1.2);
    d.second = Normalised(v, 255);
    return d;
}

// The under-eye weight: a soft crescent, full just under the top middle.
inline Drawn DrawUnderEye()
{
    Drawn d;
    d.width = 150;
    d.height = 100;
    std::vector<double> v(size_t(d.width) * d.height, 0.0);
    const double cx = (d.width - 1) / 2.0;
    for (int y = 0; y < d.height; ++y) {
        for (int x = 0; x < d.width; ++x) {
            const double u = (x - cx) / cx;
            const double across = std::pow(Clamp01(1 - u * u), 1.5);
            const double bottom = 12 + 68 * (1 - u * u);
            const double top = Clamp01(y / 10.0);
            const double fall = y <= 12 ? 1 : Clamp01(1 - (y - 12) / std::max(1.0, bottom - 12));
            v[size_t(y) * d.width + x] = across * top * fall * fall;
        }
    }
    d.second = Normalised(v, 255);
    return d;
}

inline Drawn Draw(int set, int entry)
{
    switch (set) {
    case Catchlights:
        return DrawCatchlight(entry);
    case EyeShadow:
        return DrawEyeShadow(entry);
    case Eyeliner:
        return DrawEyeliner(entry);
    case Eyelashes:
        return DrawEyelashes(entry);
    default:
        return DrawUnderEye();
    }
}

// The decoded form of an entry: width, height, has-first, has-second, images.
inline std::vector<uint8_t> Payload(const Drawn& d)
{
    std::vector<uint8_t> out(16);
    const int32_t head[4] = { d.width, d.height, d.first.empty() ? 0 : 1, d.second.empty() ? 0 : 1 };
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 4; ++i)
            out[4 * k + i] = uint8_t(uint32_t(head[k]) >> (8 * i));
    out.insert(out.end(), d.first.begin(), d.first.end());
    out.insert(out.end(), d.second.begin(), d.second.end());
    return out;
}

} // namespace sfbtemplates
