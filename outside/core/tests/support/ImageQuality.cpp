/*
 * Damages a good picture in a known way and measures how far another picture is from it. degrade()
 * does casts and exposure errors as gains in linear light through underLight(), while flat
 * contrast and noise work on the encoded values. levelsStretch() gives a simple correction to
 * compare with. meanDeltaE2000() judges colour as seen, by way of Lab, and psnr() compares raw
 * samples. Pixels are taken as interleaved red, green, blue without row padding, and both pictures
 * in a comparison must have the same size.
 */
#include "ImageQuality.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace vxmtest {

double srgbToLinear(double v)
{
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double linearToSrgb(double v)
{
    // The clamp is what lets callers round 255 times the result straight into a byte.
    v = std::clamp(v, 0.0, 1.0);
    return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
}

Rgb8 underLight(const Rgb8& in, const double gain[3])
{
    Rgb8 out = in;
    // The result depends on nothing but channel and code value, so 768 table entries replace a
    // power calculation for each sample. With a gain of 2, code 187 becomes 254, and codes from
    // 188 up clip to 255.
    uint8_t lut[3][256];
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i)
            lut[c][i] = uint8_t(std::lround(linearToSrgb(srgbToLinear(i / 255.0) * gain[c]) * 255.0));
    for (size_t i = 0; i < out.pixels.size(); ++i)
        out.pixels[i] = lut[i % 3][in.pixels[i]];
    return out;
}

namespace {

double toLinear(double v) { return srgbToLinear(v); }

uint8_t q(double v) { return uint8_t(std::clamp(std::lround(v * 255.0), 0L, 255L)); }

Rgb8 perLinear(const Rgb8& in, const double gain[3]) { return underLight(in, gain); }

struct Lab {
    double L, a, b;
};

Lab toLab(const uint8_t* p)
{
    const double r = toLinear(p[0] / 255.0), g = toLinear(p[1] / 255.0), b = toLinear(p[2] / 255.0);
    // Dividing by the white point, which equals the sum of the row's coefficients, makes equal
    // red, green and blue come out neutral, with a and b at practically zero.
    const double X = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
    const double Y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double Z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
    // Near black the cube root becomes too steep, so a straight line takes over below about
    // 0.00886, where the two meet.
    auto f = [](double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; };
    const double fx = f(X), fy = f(Y), fz = f(Z);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

double ciede2000(const Lab& c1, const Lab& c2)
{
    const double pi = 3.14159265358979323846;
    const double C1 = std::hypot(c1.a, c1.b), C2 = std::hypot(c2.a, c2.b);
    const double Cm = 0.5 * (C1 + C2);
    // Stretches a for weak colours: G is 0.5 at zero chroma and falls towards 0 for strong ones.
    // The constant 25^7 also keeps the divisor above zero for greys.
    const double G = 0.5 * (1 - std::sqrt(std::pow(Cm, 7) / (std::pow(Cm, 7) + std::pow(25.0, 7))));
    const double a1 = (1 + G) * c1.a, a2 = (1 + G) * c2.a;
    const double C1p = std::hypot(a1, c1.b), C2p = std::hypot(a2, c2.b);
    auto hue = [&](double b, double a) {
        if (a == 0 && b == 0)
            return 0.0;
        double h = std::atan2(b, a) * 180.0 / pi;
        return h < 0 ? h + 360.0 : h;
    };
    const double h1 = hue(c1.b, a1), h2 = hue(c2.b, a2);
    const double dL = c2.L - c1.L, dC = C2p - C1p;
    double dh = 0;
    // Takes the short way round the hue circle: from 350 to 10 degrees the raw difference is -340,
    // which becomes 20. A grey has no hue, so the difference then stays 0.
    if (C1p * C2p != 0) {
        dh = h2 - h1;
        if (dh > 180)
            dh -= 360;
        else if (dh < -180)
            dh += 360;
    }
    const double dH = 2 * std::sqrt(C1p * C2p) * std::sin(dh * pi / 360.0);
    const double Lm = 0.5 * (c1.L + c2.L), Cmp = 0.5 * (C1p + C2p);
    // This plain sum remains when one colour is grey: the grey's hue is 0, so the sum is the other
    // colour's hue.
    double hm = h1 + h2;
    if (C1p * C2p != 0) {
        // The mean must lie on the same short arc: 300 and 20 degrees give (320 + 360) / 2 = 340,
        // where a plain average would give 160, on the opposite side.
        if (std::fabs(h1 - h2) > 180)
            hm = (h1 + h2 < 360) ? (h1 + h2 + 360) / 2 : (h1 + h2 - 360) / 2;
        else
            hm = (h1 + h2) / 2;
    }
    const double T = 1 - 0.17 * std::cos((hm - 30) * pi / 180) + 0.24 * std::cos(2 * hm * pi / 180)
        + 0.32 * std::cos((3 * hm + 6) * pi / 180) - 0.20 * std::cos((4 * hm - 63) * pi / 180);
    // A bump centred on hue 275, in the blues. Through Rt it ties chroma and hue differences
    // together there and fades out elsewhere.
    const double dTheta = 30 * std::exp(-std::pow((hm - 275) / 25, 2));
    const double Rc = 2 * std::sqrt(std::pow(Cmp, 7) / (std::pow(Cmp, 7) + std::pow(25.0, 7)));
    // Lightness differences count fully at a mean L of 50 and less towards both ends: at 100 the
    // divisor is about 1.75.
    const double Sl = 1 + 0.015 * std::pow(Lm - 50, 2) / std::sqrt(20 + std::pow(Lm - 50, 2));
    const double Sc = 1 + 0.045 * Cmp, Sh = 1 + 0.015 * Cmp * T;
    const double Rt = -std::sin(2 * dTheta * pi / 180) * Rc;
    return std::sqrt(std::pow(dL / Sl, 2) + std::pow(dC / Sc, 2) + std::pow(dH / Sh, 2) + Rt * (dC / Sc) * (dH / Sh));
}

} // namespace

const std::vector<DegradationInfo>& allDegradations()
{
    static const std::vector<DegradationInfo> list = {
        {Degradation::Under, "under-exposed"},
        {Degradation::Over, "over-exposed"},
        {Degradation::Flat, "flat contrast"},
        {Degradation::Warm, "warm cast"},
        {Degradation::Cool, "cool cast"},
        {Degradation::Green, "green cast"},
        {Degradation::Noise, "noise"},
    };
    return list;
}

const std::vector<DegradationInfo>& widerDegradations()
{
    static const std::vector<DegradationInfo> list = [] {
        // Starts from a copy of the basic list, so an addition there appears here too, ahead of
        // the extra kinds.
        std::vector<DegradationInfo> l = allDegradations();
        l.push_back({Degradation::OverMild, "mildly over-exposed"});
        l.push_back({Degradation::Tungsten, "tungsten cast"});
        l.push_back({Degradation::Shade, "shade cast"});
        l.push_back({Degradation::Fluorescent, "fluorescent cast"});
        l.push_back({Degradation::UnderWarm, "under-exposed warm"});
        return l;
    }();
    return list;
}

Rgb8 degrade(const Rgb8& original, Degradation kind)
{
    switch (kind) {
    case Degradation::None:
        return original;
    case Degradation::Under: {
        const double g[3] = {0.35, 0.35, 0.35}; // -1.5 stops
        return perLinear(original, g);
    }
    case Degradation::Over: {
        const double g[3] = {2.0, 2.0, 2.0}; // +1 stop, clipped
        return perLinear(original, g);
    }
    case Degradation::Flat: {
        // Levels squeezed to 40..200.
        Rgb8 out = original;
        // Done on encoded values, so the squeeze is linear in code values: 0 goes to 40 and 255 to
        // 200. The outer division is there because q() expects 0..1.
        for (uint8_t& v : out.pixels)
            v = q((40.0 + v * 160.0 / 255.0) / 255.0);
        return out;
    }
    case Degradation::Warm: {
        const double g[3] = {1.18, 1.0, 0.78};
        return perLinear(original, g);
    }
    case Degradation::Cool: {
        const double g[3] = {0.84, 1.0, 1.24};
        return perLinear(original, g);
    }
    case Degradation::Green: {
        const double g[3] = {0.88, 1.14, 0.86};
        return perLinear(original, g);
    }
    case Degradation::OverMild: {
        const double g[3] = {1.625, 1.625, 1.625}; // +0.7 stop
        return perLinear(original, g);
    }
    case Degradation::Tungsten: {
        const double g[3] = {1.45, 1.0, 0.58};
        return perLinear(original, g);
    }
    case Degradation::Shade: {
        const double g[3] = {0.66, 1.0, 1.65};
        return perLinear(original, g);
    }
    case Degradation::Fluorescent: {
        const double g[3] = {0.78, 1.1, 0.8};
        return perLinear(original, g);
    }
    case Degradation::UnderWarm: {
        // Both faults in one gain: the common 0.41 darkens, while 1.3 and 0.72 put red about 1.8
        // times too high against blue.
        const double g[3] = {0.41 * 1.3, 0.41, 0.41 * 0.72}; // -1.3 stops
        return perLinear(original, g);
    }
    case Degradation::Noise: {
        Rgb8 out = original;
        // The fixed seed repeats the same noise on each run. The standard leaves the method of
        // normal_distribution open, so another standard library may give different samples.
        std::mt19937 rng(1234);
        std::normal_distribution<double> n(0.0, 10.0);
        // Each sample draws its own value, so the noise is coloured; clamping before the cast
        // stops dark samples from wrapping round to bright ones.
        for (uint8_t& v : out.pixels)
            v = uint8_t(std::clamp(std::lround(v + n(rng)), 0L, 255L));
        return out;
    }
    }
    return original;
}

Rgb8 levelsStretch(const Rgb8& image)
{
    Rgb8 out = image;
    const size_t n = size_t(image.width) * image.height;
    for (int c = 0; c < 3; ++c) {
        size_t hist[256] = {};
        for (size_t i = 0; i < n; ++i)
            hist[image.pixels[3 * i + c]]++;
        // Smallest code value at which the running count reaches the fraction f. With 1000 pixels,
        // 0.01 needs 10 of them and 0.99 needs 990.
        auto pct = [&](double f) {
            size_t acc = 0;
            for (int v = 0; v < 256; ++v) {
                acc += hist[v];
                if (double(acc) >= f * n)
                    return v;
            }
            return 255;
        };
        const int lo = pct(0.01), hi = pct(0.99);
        // A channel with practically one value has no range to stretch and keeps its copied
        // samples, which also avoids dividing by zero. An empty picture ends up here as well.
        if (hi <= lo)
            continue;
        // With lo 40 and hi 200, a sample of 120 becomes 0.5 and is stored as 128. Samples outside
        // lo..hi are clipped by q().
        for (size_t i = 0; i < n; ++i)
            out.pixels[3 * i + c] = q((image.pixels[3 * i + c] - lo) / double(hi - lo));
    }
    return out;
}

double meanDeltaE2000(const Rgb8& a, const Rgb8& b)
{
    const size_t n = size_t(a.width) * a.height;
    double sum = 0;
    for (size_t i = 0; i < n; ++i)
        sum += ciede2000(toLab(&a.pixels[3 * i]), toLab(&b.pixels[3 * i]));
    // An empty picture gives 0 instead of a division by zero.
    return n ? sum / n : 0.0;
}

double psnr(const Rgb8& a, const Rgb8& b)
{
    double se = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        const double d = double(a.pixels[i]) - b.pixels[i];
        se += d * d;
    }
    const double mse = se / std::max<size_t>(1, a.pixels.size());
    // Identical pictures would give infinity, so 99 dB stands for no difference; empty ones get it
    // too. If every sample is off by 10, the mean square is 100 and the result about 28.1 dB.
    return mse <= 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

} // namespace vxmtest
