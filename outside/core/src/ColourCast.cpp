#include "ColourCast.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "CastModel.h"
#include "Color.h"

namespace vxm {

namespace {

// A light's colour as log(red / green), log(blue / green).
struct Chroma {
    float u = 0, v = 0;
};

Chroma chromaOf(const double e[3])
{
    if (!(e[0] > 0 && e[1] > 0 && e[2] > 0))
        return {};
    return {float(std::log(e[0] / e[1])), float(std::log(e[2] / e[1]))};
}

// Log-chroma distance within which two estimates of a light meet.
constexpr float kMeetWidth = 0.18f;

// Log-chroma width within which grey edge alone meets the grey surfaces' light.
constexpr float kEdgeMeetWidth = 0.09f;

// The white a balanced picture aims at: a little toward warm light.
constexpr Chroma kWarmWhite {0.06f, -0.08f};

// Whether every pixel has three equal samples.
bool withoutColour(const uint8_t* src, size_t count)
{
    for (size_t i = 0; i < count; ++i, src += 3)
        if (src[0] != src[1] || src[2] != src[1])
            return false;
    return true;
}

float median3(float a, float b, float c) { return std::max(std::min(a, b), std::min(std::max(a, b), c)); }

// A block left out for a clipped sample that is pale in every channel but
// not white: a pale surface that a cast or the exposure pushed into the top.
// Those are the surfaces that show a cast most (a warm cast clips the warm
// ones), and leaving them out leaves the others' colour: for the estimates
// that go by the brightest surfaces, its samples, too low as some are, say
// more than its absence.
bool paleClipped(const LinearPicture& p, size_t k)
{
    const float* e = &p.rgb[3 * k];
    const float mn = std::min(e[0], std::min(e[1], e[2]));
    return !p.usable[k] && mn > 0.7f && mn < 0.9f;
}

// Mean colour of the brightest 5 % of the usable and pale clipped pixels.
Chroma brightEstimate(const LinearPicture& p)
{
    std::vector<float> ys;
    ys.reserve(p.usable.size());
    for (size_t k = 0; k < p.usable.size(); ++k)
        if (p.usable[k] || paleClipped(p, k))
            ys.push_back(luma(p.rgb[3 * k], p.rgb[3 * k + 1], p.rgb[3 * k + 2]));
    if (ys.size() < 20)
        return {};
    const size_t i = ys.size() * 95 / 100;
    std::nth_element(ys.begin(), ys.begin() + i, ys.end());
    const float limit = ys[i];
    double s[3] = {0, 0, 0};
    for (size_t k = 0; k < p.usable.size(); ++k) {
        const float* e = &p.rgb[3 * k];
        if ((p.usable[k] || paleClipped(p, k)) && luma(e[0], e[1], e[2]) >= limit)
            for (int c = 0; c < 3; ++c)
                s[c] += e[c];
    }
    return chromaOf(s);
}

// Shades of grey and grey edge: Minkowski means (p = 6) of the values
// (pale clipped pixels included) and of the gradients of each channel.
void minkowskiEstimates(const LinearPicture& p, Chroma* values, Chroma* edges)
{
    double sv[3] = {0, 0, 0}, se[3] = {0, 0, 0};
    const int w = p.width, h = p.height;
    auto p6 = [](double v) {
        const double v2 = v * v;
        return v2 * v2 * v2;
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t k = size_t(y) * w + x;
            const float* e = &p.rgb[3 * k];
            if (p.usable[k] || paleClipped(p, k))
                for (int c = 0; c < 3; ++c)
                    sv[c] += p6(e[c]);
            if (!p.usable[k])
                continue;
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
                continue;
            if (!p.usable[k - 1] || !p.usable[k + 1] || !p.usable[k - w] || !p.usable[k + w])
                continue;
            for (int c = 0; c < 3; ++c) {
                const float gx = p.rgb[3 * (k + 1) + c] - p.rgb[3 * (k - 1) + c];
                const float gy = p.rgb[3 * (k + w) + c] - p.rgb[3 * (k - w) + c];
                se[c] += p6(std::sqrt(double(gx) * gx + double(gy) * gy));
            }
        }
    for (int c = 0; c < 3; ++c) {
        sv[c] = std::pow(sv[c], 1.0 / 6.0);
        se[c] = std::pow(se[c], 1.0 / 6.0);
    }
    *values = chromaOf(sv);
    *edges = chromaOf(se);
}

// Chroma (max - min) / max and luminance of a pixel balanced by the light e.
inline void balanced(const float* px, const float inv[3], float* chroma, float* y)
{
    const float r = px[0] * inv[0], g = px[1] * inv[1], b = px[2] * inv[2];
    const float mx = std::max(r, std::max(g, b)), mn = std::min(r, std::min(g, b));
    *chroma = mx > 0 ? (mx - mn) / mx : 1.0f;
    *y = luma(r, g, b);
}

void inverseOf(Chroma e, float inv[3])
{
    inv[0] = std::exp(-e.u);
    inv[1] = 1.0f;
    inv[2] = std::exp(-e.v);
}

// Refines a light estimate from the pixels that are nearly grey once
// balanced by it, brighter ones counting more; the grey band narrows
// from one round to the next.
Chroma refine(const LinearPicture& p, Chroma start)
{
    static const float bands[] = {0.30f, 0.22f, 0.16f, 0.12f, 0.12f};
    Chroma e = start;
    for (float band : bands) {
        float inv[3];
        inverseOf(e, inv);
        double s[3] = {0, 0, 0}, wsum = 0;
        for (size_t k = 0; k < p.usable.size(); ++k) {
            if (!p.usable[k])
                continue;
            const float* px = &p.rgb[3 * k];
            float c, y;
            balanced(px, inv, &c, &y);
            if (c >= band)
                continue;
            const float t = 1.0f - c / band;
            const float w = std::sqrt(y) * t * t;
            s[0] += w * px[0];
            s[1] += w * px[1];
            s[2] += w * px[2];
            wsum += w;
        }
        if (wsum <= 1e-9)
            break;
        e = chromaOf(s);
    }
    return e;
}

float hueDegrees(float r, float g, float b)
{
    const float mx = std::max(r, std::max(g, b)), mn = std::min(r, std::min(g, b));
    const float d = mx - mn;
    if (d <= 0)
        return 0;
    float h;
    if (mx == r)
        h = std::fmod((g - b) / d + 6.0f, 6.0f);
    else if (mx == g)
        h = (b - r) / d + 2.0f;
    else
        h = (r - g) / d + 4.0f;
    return h * 60.0f;
}

// How likely a light of this colour is: warm and cool lights lie along a
// line through neutral, from candle light to open shade, and warm ones
// stray further from white than cool ones (a tungsten lamp lighting a
// scene whose own light is warm is still usual); green and magenta lights are
// rarer, though a fluorescent tube's green is common. Beyond what usual
// lights do, the colour is the scene's own. A strong cool light (deep
// shade) looks like a scene's own blue: it is usual further out as far as
// a second estimate confirms it (reach 0..1).
float plausibility(Chroma e, float reach = 0.0f)
{
    const float along = 0.6f * e.u - 0.8f * e.v; // warm > 0, cool < 0
    const float off = 0.8f * e.u + 0.6f * e.v; // magenta > 0, green < 0
    auto fade = [](float a, float full, float none) { return std::clamp((none - a) / (none - full), 0.0f, 1.0f); };
    const float warmth = along > 0 ? fade(along, 0.9f, 1.4f) : fade(-along, 0.35f + 0.45f * reach, 0.85f + 0.45f * reach);
    return warmth * fade(std::fabs(off), 0.45f, 0.7f);
}

// The learned estimate of the picture's light, when the model is usable.
LearnedCast learnedLight(const LinearPicture& p)
{
    const CastModel* model = shippedCastModel();
    return model ? estimateLearnedCast(*model, castHistograms(p)) : LearnedCast {};
}

// How far the learned estimate agrees with the light e, within its own
// spread: 1 when they meet, 0 far apart or when the learned one is vague.
float learnedAgreement(const LearnedCast& learned, Chroma e)
{
    if (!learned.valid)
        return 0.0f;
    const float d2 = (e.u - learned.u) * (e.u - learned.u) + (e.v - learned.v) * (e.v - learned.v);
    const float s2 = learned.spread * learned.spread + 0.05f * 0.05f;
    return std::exp(-d2 / (2.0f * s2)) * std::clamp((0.3f - learned.spread) / 0.2f, 0.0f, 1.0f);
}

// How far the learned estimate and grey edge both meet the light e: 1 when
// both lie near it (grey edge, noisier, within twice the width), 0 when
// either is far off or the learned one is too vague to say anything.
float estimatesMeet(const LearnedCast& learned, Chroma e, Chroma edges)
{
    if (!learned.valid)
        return 0.0f;
    auto near = [&](float u, float v, float s) {
        const float d2 = (e.u - u) * (e.u - u) + (e.v - v) * (e.v - v);
        return std::exp(-d2 / (2.0f * s * s));
    };
    const float vague = std::clamp((0.45f - learned.spread) / 0.2f, 0.0f, 1.0f);
    return near(learned.u, learned.v, kMeetWidth) * near(edges.u, edges.v, 2.0f * kMeetWidth) * vague;
}

// How far the warm white is aimed at for the light e. A sure estimate is
// removed nearly whole, and the warm white would then be a tint of its
// own: it aims mostly at grey. A deep cool light (open shade), which some
// estimate sees however sure the others are, aims at the warm white still:
// what of it stays is cool, and the warmth offsets it.
float warmthFor(Chroma e, float sure, float coolest)
{
    const float along = std::min(0.6f * e.u - 0.8f * e.v, coolest); // warm > 0, cool < 0
    const float deep = std::clamp((-0.3f - along) / 0.2f, 0.0f, 1.0f);
    return deep + (1.0f - deep) * (1.0f - 0.7f * std::clamp(sure, 0.0f, 1.0f));
}

// Gains that bring the light e to grey or toward a slightly warm white,
// which people prefer to a strict grey, as far as warmthFor says, and keep
// the luminance.
void gainsFor(Chroma e, float gain[3], float sure = 0.0f, float coolest = 1e9f)
{
    const float w = warmthFor(e, sure, coolest);
    const Chroma t {w * kWarmWhite.u, w * kWarmWhite.v};
    const float g[3] = {std::exp(-(e.u - t.u)), 1.0f, std::exp(-(e.v - t.v))};
    const float norm = luma(g[0], g[1], g[2]);
    for (int c = 0; c < 3; ++c)
        gain[c] = g[c] / norm;
}

} // namespace

// Encoded levels of the darkest and brightest samples (0.5 and 99.5 % of
// the smallest and the largest sample of each pixel).
static void levels(const uint8_t* src, size_t count, int* black, int* white)
{
    uint32_t lo[256] = {}, hi[256] = {};
    for (size_t i = 0; i < count; ++i, src += 3) {
        lo[std::min(src[0], std::min(src[1], src[2]))]++;
        hi[std::max(src[0], std::max(src[1], src[2]))]++;
    }
    const size_t tail = count / 200;
    size_t acc = 0;
    *black = 0;
    while (*black < 255 && (acc += lo[*black]) <= tail)
        ++*black;
    acc = 0;
    *white = 255;
    while (*white > 0 && (acc += hi[*white]) <= tail)
        --*white;
}

LinearPicture linearPicture(const uint8_t* src, int width, int height)
{
    LinearPicture p;
    const int f = (width >= 64 && height >= 64) ? 2 : 1;
    p.width = width / f;
    p.height = height / f;
    p.rgb.assign(size_t(p.width) * p.height * 3, 0.0f);
    p.usable.assign(size_t(p.width) * p.height, 0);
    // A veil (haze, flare, a lifted black) or a flattened range greys every
    // colour: the encoded range is stretched to full first, the same for
    // every channel. A photograph that already spans the range, with or
    // without a cast, is left as it is.
    int black = 0, white = 255;
    levels(src, size_t(width) * height, &black, &white);
    if (white - black < 80) {
        black = 0;
        white = 255;
    }
    float lin[256];
    for (int i = 0; i < 256; ++i)
        lin[i] = srgbToLinear(clamp01(float(i - black) / float(white - black)));
    const float norm = 1.0f / float(f * f);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            float s[3] = {0, 0, 0};
            bool clipped = false;
            for (int j = 0; j < f; ++j) {
                const uint8_t* e = src + 3 * (size_t(y * f + j) * width + size_t(x) * f);
                for (int i = 0; i < f; ++i, e += 3) {
                    clipped = clipped || std::max(e[0], std::max(e[1], e[2])) >= 250;
                    s[0] += lin[e[0]];
                    s[1] += lin[e[1]];
                    s[2] += lin[e[2]];
                }
            }
            const size_t k = size_t(y) * p.width + x;
            float* d = &p.rgb[3 * k];
            for (int c = 0; c < 3; ++c)
                d[c] = s[c] * norm;
            p.usable[k] = !clipped && std::min(d[0], std::min(d[1], d[2])) > 0.002f;
        }
    return p;
}

CastEstimate estimateCast(const uint8_t* rgb, int width, int height)
{
    CastEstimate out;
    if (!rgb || width < 4 || height < 4)
        return out;
    // A picture without colour has no cast to remove, and the warm white
    // would tint it.
    if (withoutColour(rgb, size_t(width) * height))
        return out;
    const LinearPicture p = linearPicture(rgb, width, height);
    size_t usable = 0;
    for (uint8_t u : p.usable)
        usable += u;
    if (usable < 64)
        return out;

    // The light of the grey surfaces, found from the median of three
    // simple estimates.
    Chroma bright, values, edges;
    bright = brightEstimate(p);
    minkowskiEstimates(p, &values, &edges);
    const Chroma start {median3(bright.u, values.u, edges.u), median3(bright.v, values.v, edges.v)};
    Chroma e = refine(p, start);
    e.u = std::clamp(e.u, -1.2f, 1.2f);
    e.v = std::clamp(e.v, -1.2f, 1.2f);

    // Support and ruling colour of the balanced picture: the share of grey
    // pixels, and the share of clearly coloured ones in one 60-degree band
    // of hue.
    float inv[3];
    inverseOf(e, inv);
    double grey = 0;
    double hues[12] = {};
    for (size_t k = 0; k < p.usable.size(); ++k) {
        if (!p.usable[k])
            continue;
        const float* px = &p.rgb[3 * k];
        float c, y;
        balanced(px, inv, &c, &y);
        if (c < 0.1f)
            grey += 1.0;
        else if (c > 0.35f)
            hues[std::min(11, int(hueDegrees(px[0] * inv[0], px[1] * inv[1], px[2] * inv[2]) / 30.0f))] += 1.0;
    }
    double best = 0;
    for (int i = 0; i < 12; ++i)
        best = std::max(best, hues[i] + hues[(i + 1) % 12]);
    out.support = float(grey / double(usable));
    out.dominant = float(best / double(usable));

    // The estimate is less sure when few surfaces are grey or when one
    // colour still rules the balanced picture (its paler parts pass for
    // grey and pull the estimate toward it).
    const float fewGrey = 1.0f - std::clamp((out.support - 0.005f) / 0.06f, 0.0f, 1.0f);
    const float ruled = std::clamp((out.dominant - 0.35f) / 0.4f, 0.0f, 1.0f);
    out.uncertainty = 0.04f + 0.1f * fewGrey + 0.2f * ruled;
    // With hardly any grey and one colour ruling, the estimate says nothing.
    out.usable = 1.0f - fewGrey * ruled;
    // The learned estimate reads other cues of the same picture: where it
    // meets this one, this one is surer and needs fewer grey surfaces.
    const LearnedCast learned = learnedLight(p);
    const float agreement = learnedAgreement(learned, e);
    if (learned.valid) {
        gainsFor({learned.u, learned.v}, out.learnedGain);
        out.learnedSpread = learned.spread;
    }
    // Independent estimates that meet the grey surfaces' light make it sure
    // however few grey surfaces there are: the learned one (even where it
    // is vague of itself) and grey edge, which goes by the edges alone.
    const float meets = estimatesMeet(learned, e, edges);
    // Grey edge alone meeting the grey surfaces' light counts for less: a
    // scene ruled by its own colour can lead both to it.
    const float edgeMeets = [&] {
        const float d2 = (e.u - edges.u) * (e.u - edges.u) + (e.v - edges.v) * (e.v - edges.v);
        return std::exp(-d2 / (2.0f * kEdgeMeetWidth * kEdgeMeetWidth));
    }();
    const float surer = std::max({agreement, meets, 0.7f * edgeMeets});
    if (out.uncertainty > 0.06f) {
        out.uncertainty -= (out.uncertainty - 0.04f) * 0.8f * surer;
        out.usable += (1.0f - out.usable) * 0.6f * surer;
    }
    // Where the learned estimate is sure of itself and names a usual light,
    // the light lies up to halfway toward it; a light the grey surfaces
    // alone make unlikely stays as unlikely (a wooden wall's own orange,
    // half removed, is still no light).
    const Chroma fromGrey = e;
    {
        const Chroma l = learned.valid ? Chroma {learned.u, learned.v} : e;
        out.greyLight[0] = e.u, out.greyLight[1] = e.v;
        out.edgeLight[0] = edges.u, out.edgeLight[1] = edges.v;
        out.learnedLight[0] = l.u, out.learnedLight[1] = l.v;
        const float cu = (e.u + edges.u + l.u) / 3, cv = (e.v + edges.v + l.v) / 3;
        auto d2 = [&](Chroma a) { return (a.u - cu) * (a.u - cu) + (a.v - cv) * (a.v - cv); };
        out.disagreement = std::sqrt((d2(e) + d2(edges) + d2(l)) / 3);
    }
    if (learned.valid) {
        const float toward = 0.5f * std::clamp((0.2f - learned.spread) / 0.1f, 0.0f, 1.0f)
            * plausibility({learned.u, learned.v});
        e.u += toward * (learned.u - e.u);
        e.v += toward * (learned.v - e.v);
    }
    // A cool light the learned estimate meets is usual further out.
    out.plausibility = std::min(plausibility(e, agreement), plausibility(fromGrey, agreement));
    // An unlikely light counts in full only where the estimate is unsure: a
    // precise one, from plenty of grey surfaces and confirmed by the learned
    // estimate, is a real light however strong.
    const float sure = 1.0f - std::clamp((out.uncertainty - 0.03f) / 0.12f, 0.0f, 1.0f);
    out.confidence = out.plausibility;
    if (out.plausibility < 1.0f)
        out.confidence += (1.0f - out.plausibility) * std::max(0.9f * sure * agreement, meets);

    out.light[0] = e.u;
    out.light[1] = e.v;
    // The warm white is where a balanced picture is taken, not what makes a
    // cast slight: a light on the line from candle light to shade counts
    // as a cast as far out as it lies from grey. Lights off that line
    // (a warm scene's own magenta or orange) count from the warm white.
    out.magnitude = std::hypot(e.u - kWarmWhite.u, e.v - kWarmWhite.v);
    const float onLine = std::clamp((0.15f - std::fabs(0.8f * e.u + 0.6f * e.v)) / 0.1f, 0.0f, 1.0f);
    out.magnitude = std::max(out.magnitude, onLine * std::hypot(e.u, e.v));
    // Where the grey surfaces, grey edge and the learned estimate lie close
    // together, their spread says how sure the light is, though few
    // surfaces are grey: for a cast beyond a slight one (a slight one,
    // however sure, is as often the photographer's), with some grey left
    // once balanced (with none, the three agree as well on a scene's own
    // colour), and not for a light on the magenta side of the line of
    // usual lights (a scene ruled by its own orange or red: fur, wood).
    if (learned.valid) {
        const float magenta = 0.8f * e.u + 0.6f * e.v;
        const float lightLike = std::clamp((0.15f - magenta) / 0.1f, 0.0f, 1.0f)
            * std::clamp((out.magnitude - 0.2f) / 0.1f, 0.0f, 1.0f)
            * std::clamp((out.support - 0.005f) / 0.015f, 0.0f, 1.0f);
        // The learned estimate is often far off where grey edge and the
        // grey surfaces meet (a strong light beyond what it learned): their
        // pair's spread, a little widened, says as much as the three's.
        const float pair = 0.75f * std::hypot(fromGrey.u - edges.u, fromGrey.v - edges.v);
        const float fromSpread = std::min(out.uncertainty, 0.02f + 0.4f * std::min(out.disagreement, pair));
        out.uncertainty += lightLike * (fromSpread - out.uncertainty);
    }
    // How sure the light is, for the white it is brought to: sure where the
    // three estimates lie closest together.
    const float settled = 1.0f - std::clamp((out.uncertainty - 0.03f) / 0.02f, 0.0f, 1.0f);
    auto along = [](float u, float v) { return 0.6f * u - 0.8f * v; };
    const float coolest = learned.valid ? std::min(along(learned.u, learned.v), along(edges.u, edges.v)) : 1e9f;
    gainsFor(e, out.gain, settled, coolest);
    return out;
}

float castShare(float magnitude, float uncertainty, float prior)
{
    constexpr float kUsualCast = 0.3f; // log-chroma size of a usual wrong white balance
    if (!(magnitude > 0.0f) || !(prior > 0.0f))
        return 0.0f;
    if (prior >= 1.0f)
        prior = 0.999f;
    const float s2 = std::max(0.02f, uncertainty) * std::max(0.02f, uncertainty);
    const float t2 = kUsualCast * kUsualCast, m2 = magnitude * magnitude;
    // Likelihood ratio of "a cast" to "balanced" for the measured cast
    // (two-dimensional normal errors), then the posterior share of the
    // cast and the shrinkage of its estimate.
    const float logRatio = m2 / (2.0f * s2) - m2 / (2.0f * (t2 + s2)) + std::log(s2 / (t2 + s2));
    const float odds = prior / (1.0f - prior) * std::exp(std::min(60.0f, logRatio));
    const float posterior = odds / (1.0f + odds);
    // A slight cast is as often the scene's light or the photographer's
    // choice as a fault: none below 0.1, in full from 0.25.
    const float slight = std::clamp((magnitude - 0.1f) / 0.15f, 0.0f, 1.0f);
    return posterior * t2 / (t2 + s2) * slight;
}

float castPrior(int method)
{
    static const float prior[4] = {0.6f, 0.4f, 0.25f, 1.0f};
    return prior[std::clamp(method, 0, 3)];
}

} // namespace vxm
