/*
 * Paints test pictures from formulas: a scene function hands render() a lambda that gives linear
 * light for one pixel, and render() encodes it to 8-bit sRGB and adds grain. Texture comes from
 * noise(), which blends hashed lattice points. Since the hash depends on nothing but position and
 * seed, equal sizes give equal pictures, and changing a seed or constant changes what tests
 * measure. colouredScenes() lists the scenes for callers that loop over them.
 */
#include "ColouredScenes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vxmtest {

namespace {

double toSrgb(double v)
{
    // Keeps the power below off negative values, whose fractional power would be NaN, and clips
    // light above 1.
    v = std::clamp(v, 0.0, 1.0);
    return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
}

uint32_t hash(int x, int y, int seed)
{
    // The casts to uint32_t make the products wrap modulo 2^32, which is defined for unsigned
    // types where signed overflow is not. Negative coordinates wrap in the same way.
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Keeps the low 24 bits, so the result runs from 0 to 1 with both ends possible.
double lattice(int x, int y, int seed) { return (hash(x, y, seed) & 0xFFFFFF) / double(0xFFFFFF); }

// Smooth value noise in 0..1 with a few octaves; `scale` is the size of
// the largest features in pixels.
double noise(double x, double y, double scale, int seed)
{
    double sum = 0, norm = 0, amp = 1;
    for (int o = 0; o < 4; ++o) {
        const double fx = x / scale, fy = y / scale;
        const int ix = int(std::floor(fx)), iy = int(std::floor(fy));
        double tx = fx - ix, ty = fy - iy;
        // Smoothstep: the slope is zero at both cell edges, so neighbouring cells join without
        // creases. At 0.25 it gives 0.15625.
        tx = tx * tx * (3 - 2 * tx);
        ty = ty * ty * (3 - 2 * ty);
        const double a = lattice(ix, iy, seed + o), b = lattice(ix + 1, iy, seed + o);
        const double c = lattice(ix, iy + 1, seed + o), d = lattice(ix + 1, iy + 1, seed + o);
        sum += amp * ((a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty);
        // The amplitudes 1, 0.5, 0.25 and 0.125 add up to 1.875; dividing by that sum brings the
        // result back to 0..1.
        norm += amp;
        amp *= 0.5;
        scale *= 0.5;
    }
    return sum / norm;
}

// Fills an image from a function giving linear red, green, blue, adding
// light grain after encoding.
template <typename F>
Rgb8 render(int width, int height, int seed, F linearAt)
{
    Rgb8 img;
    img.width = width;
    img.height = height;
    img.pixels.resize(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double rgb[3];
            linearAt(double(x) / width, double(y) / height, x, y, rgb);
            for (int c = 0; c < 3; ++c) {
                // Grain is at most 1.5 code values either way. Using x * 3 + c as the column gives
                // each channel its own grain, so it is coloured rather than grey.
                const double grain = (lattice(x * 3 + c, y, seed + 99) - 0.5) * 3.0;
                img.pixels[(size_t(y) * width + x) * 3 + c] =
                    uint8_t(std::clamp(std::lround(toSrgb(rgb[c]) * 255.0 + grain), 0L, 255L));
            }
        }
    return img;
}

void mix(const double a[3], const double b[3], double t, double* out)
{
    for (int c = 0; c < 3; ++c)
        out[c] = a[c] + (b[c] - a[c]) * t;
}

} // namespace

Rgb8 sunsetScene(int width, int height)
{
    return render(width, height, 11, [&](double u, double v, int x, int y, double* rgb) {
        const double horizon = 0.62;
        const double top[3] = {0.10, 0.05, 0.22}, middle[3] = {0.75, 0.22, 0.07}, low[3] = {1.0, 0.50, 0.12};
        const double hill = horizon - 0.06 - 0.05 * std::sin(u * 7.0) - 0.03 * std::sin(u * 17.0 + 1.0);
        if (v < hill) {
            // The hill line can dip slightly below the horizon, so t can pass 1 by a little; mix()
            // then extrapolates beyond the low colour.
            const double t = v / horizon;
            double sky[3];
            if (t < 0.5)
                mix(top, middle, t / 0.5, sky);
            else
                mix(middle, low, (t - 0.5) / 0.5, sky);
            // Streaks of cloud, darker and redder.
            const double cloud = std::max(0.0, noise(x, y * 4.0, 90.0, 3) - 0.55) * 2.0;
            // Cloud reaches at most (1 - 0.55) * 2 = 0.9. That leaves 0.73 of the red but 0.46 of
            // the green and blue, hence the redder streaks.
            for (int c = 0; c < 3; ++c)
                rgb[c] = sky[c] * (1.0 - 0.6 * cloud * (c == 0 ? 0.5 : 1.0));
            // The sun and its glow.
            const double dx = (u - 0.63) * width / height, dy = v - 0.50;
            // Distance in units of the image height, with dx scaled by the aspect ratio so that
            // the disc stays round in a wide picture.
            const double d = std::sqrt(dx * dx + dy * dy);
            const double sun = d < 0.035 ? 1.0 : std::exp(-(d - 0.035) * 18.0);
            const double disc[3] = {1.0, 0.85, 0.45};
            for (int c = 0; c < 3; ++c)
                rgb[c] = rgb[c] + (disc[c] - rgb[c]) * sun;
        } else {
            // Dark land in silhouette, a little warm from the sky.
            const double n = noise(x, y, 40.0, 5);
            rgb[0] = 0.002 + 0.010 * n;
            rgb[1] = 0.0015 + 0.006 * n;
            rgb[2] = 0.001 + 0.004 * n;
        }
    });
}

Rgb8 forestScene(int width, int height)
{
    return render(width, height, 21, [&](double u, double v, int x, int y, double* rgb) {
        (void)u;
        const double leaf = noise(x, y, 28.0, 7);
        const double hue = noise(x, y, 120.0, 8); // yellow-green .. blue-green
        // The power deepens the shadows between leaves: noise of 0.5 gives about 0.22, not 0.5.
        const double light = 0.002 + 0.32 * std::pow(leaf, 2.2) * (1.1 - 0.5 * v);
        // Red stays within 0.30 to 0.55 of the green and blue within 0.10 to 0.32, so green leads
        // in the foliage at any hue.
        rgb[0] = light * (0.30 + 0.25 * hue);
        rgb[1] = light;
        rgb[2] = light * (0.10 + 0.22 * (1.0 - hue));
        // Trunks.
        const double trunk = std::fabs(std::sin(u * 23.0 + 2.0 * noise(x, y, 60.0, 9)));
        // The sine is near zero at regular steps across the width, giving narrow upright bands;
        // the noise in its phase bends them.
        if (trunk < 0.08 && v > 0.25) {
            rgb[0] = 0.012;
            rgb[1] = 0.008;
            rgb[2] = 0.005;
        }
        // A few bright gaps of sky between the leaves near the top.
        if (v < 0.3 && noise(x, y, 16.0, 10) > 0.78) {
            rgb[0] = 0.55;
            rgb[1] = 0.70;
            rgb[2] = 0.90;
        }
    });
}

Rgb8 blueSkyScene(int width, int height)
{
    return render(width, height, 31, [&](double u, double v, int x, int y, double* rgb) {
        (void)u;
        const double horizon = 0.68 + 0.02 * std::sin(u * 5.0);
        if (v < horizon) {
            const double top[3] = {0.04, 0.12, 0.55}, low[3] = {0.30, 0.50, 0.85};
            // The exponent holds the deep blue for longer: halfway to the horizon the blend is
            // 0.35, not 0.5.
            mix(top, low, std::pow(v / horizon, 1.5), rgb);
        } else {
            const double grass = noise(x, y * 2.0, 20.0, 12);
            const double light = 0.003 + 0.30 * grass * grass;
            rgb[0] = light * 0.45;
            rgb[1] = light;
            rgb[2] = light * 0.15;
        }
    });
}

const std::vector<ColouredScene>& colouredScenes()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const std::vector<ColouredScene> list = {
        {"sunset", sunsetScene},
        {"forest", forestScene},
        {"blue sky", blueSkyScene},
    };
    return list;
}

} // namespace vxmtest
