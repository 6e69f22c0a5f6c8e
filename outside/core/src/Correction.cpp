#include "Correction.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#ifdef __AVX2__
#include <immintrin.h>
#endif

#include <opencv2/imgproc.hpp>

#include "Analysis.h"
#include "Color.h"
#include "ColourCast.h"
#include "Filters.h"
#include "Stats.h"
#include "ThreadPool.h"

namespace vxm {

namespace {

// Everything per channel that a correction does to tones, as parameters of
// one function from an encoded input sample to an encoded output sample.
struct ToneSteps {
    // Image repair.
    bool repair = false;
    float repairGain[3] = {1, 1, 1}; // linear
    float repairLow[3] = {0, 0, 0}, repairHigh[3] = {1, 1, 1}; // encoded levels
    float repairGamma = 1, repairContrast = 0;
    // Tint.
    float wb[3] = {1, 1, 1};
    // Black and white points (encoded) and exposure (linear gain with a shoulder).
    float black = 0, white = 1;
    float gain = 1;
    float knee = 0.9f;
    float darkTop = 1;
    float shadowLift = 0;
    // Per-channel contrast curve.
    float contrast = 0, pivot = 0.5f;
    float toe = 0;

    bool operator==(const ToneSteps& o) const
    {
        auto same3 = [](const float* a, const float* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; };
        return repair == o.repair && same3(repairGain, o.repairGain) && same3(repairLow, o.repairLow)
            && same3(repairHigh, o.repairHigh) && repairGamma == o.repairGamma && repairContrast == o.repairContrast
            && same3(wb, o.wb) && black == o.black && white == o.white && gain == o.gain && knee == o.knee && darkTop == o.darkTop
            && shadowLift == o.shadowLift && contrast == o.contrast && pivot == o.pivot && toe == o.toe;
    }
};

// S-shaped contrast around a pivot that stays where it is (as do black
// and white): a logistic half on each side, with equal slopes where they meet.
float sigmoidCurve(float v, float amount, float pivot)
{
    if (amount <= 0.0f)
        return v;
    constexpr float k = 4.0f;
    auto s = [](float t) { return 1.0f / (1.0f + std::exp(-t)); };
    static const float half = s(k) - 0.5f;
    float c;
    if (v < pivot)
        c = pivot * (1.0f - (0.5f - s(k * (v / pivot - 1.0f))) / half);
    else
        c = pivot + (1.0f - pivot) * (s(k * (v - pivot) / (1.0f - pivot)) - 0.5f) / half;
    return v + amount * (c - v);
}

float exposure(float x, const ToneSteps& t)
{
    if (t.gain < 1.0f) {
        // Darkening: a plain gain, with a shoulder over the top fifth that
        // brings clipped whites down less than the rest.
        const float u = std::max(0.0f, (x - 0.8f) / 0.2f);
        return t.gain * x + (t.darkTop - t.gain) * u * u;
    }
    const float v = t.gain * x;
    if (v <= t.knee)
        return v;
    const float room = 1.0f - t.knee;
    return t.knee + room * (1.0f - std::exp(-(v - t.knee) / room));
}

float toneOf(float v, int c, const ToneSteps& t)
{
    const TransferTables& tf = transfer();
    if (t.repair) {
        v = clamp01((v - t.repairLow[c]) / std::max(0.05f, t.repairHigh[c] - t.repairLow[c]));
        v = tf.encode(clamp01(tf.decode(v) * t.repairGain[c]));
        if (t.repairGamma != 1.0f)
            v = std::pow(v, 1.0f / t.repairGamma);
        if (t.repairContrast != 0.0f)
            v = clamp01(0.5f + (v - 0.5f) * (1.0f + t.repairContrast));
    }
    float x = tf.decode(v);
    {
        // Clipped whites stay white: the gain fades out near the top.
        const float u = clamp01((x - 0.85f) / 0.15f);
        x *= t.wb[c] + (1.0f - t.wb[c]) * u * u * (3.0f - 2.0f * u);
    }
    if (t.black > 0.0f || t.white < 1.0f) {
        const float e = tf.encode(clamp01(x));
        x = tf.decode(clamp01((e - t.black) / (t.white - t.black)));
    }
    x = exposure(x, t);
    v = tf.encode(clamp01(x));
    if (t.shadowLift > 0.0f) {
        const float u = 1.0f - v;
        v = v + t.shadowLift * v * u * u * u * 2.4f;
    }
    v = sigmoidCurve(clamp01(v), t.contrast, t.pivot);
    if (t.toe > 0.0f) {
        const float s = std::max(0.0f, 1.0f - v / 0.25f);
        v = v * (1.0f - t.toe * s * s);
    }
    return clamp01(v);
}

ChannelTables tablesFor(const ToneSteps& t)
{
    ChannelTables ct;
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i)
            ct.t[c][i] = toneOf(i / 255.0f, c, t);
    return ct;
}

struct SelectiveRange {
    float weight[360];
    float dh, ds, dl;
};

struct ColourSteps {
    bool any = false;
    float vibrance = 0; // boost of low-saturation colours
    float saturation = 0; // plain saturation change (image repair)
    float fidelity = 0; // 0..1 keep the input's colour ratios
    bool vivid = false;
    float skinTone = 0; // 0..1
    bool hdContrast = false;
    float hdAmount = 0, hdPivot = 0.5f;
    float hdDelta[1025] = {}; // curve(y) - y, sampled at y * 1024
    std::vector<SelectiveRange> ranges;
};

float hueOf(float r, float g, float b, float* sat, float* val)
{
    const float mx = std::max(r, std::max(g, b)), mn = std::min(r, std::min(g, b));
    *val = mx;
    const float d = mx - mn;
    *sat = mx > 0 ? d / mx : 0;
    if (d <= 1e-6f)
        return 0;
    float h;
    if (mx == r)
        h = (g - b) / d;
    else if (mx == g)
        h = (b - r) / d + 2.0f;
    else
        h = (r - g) / d + 4.0f;
    h *= 60.0f;
    if (h < 0)
        h += 360.0f;
    return h;
}

void hsvToRgb(float h, float s, float v, float* p)
{
    h = std::fmod(h, 360.0f);
    if (h < 0)
        h += 360.0f;
    const float c = v * s, hh = h / 60.0f;
    const float x = c * (1.0f - std::fabs(std::fmod(hh, 2.0f) - 1.0f));
    float r = 0, g = 0, b = 0;
    switch (int(hh)) {
    case 0: r = c, g = x; break;
    case 1: r = x, g = c; break;
    case 2: g = c, b = x; break;
    case 3: g = x, b = c; break;
    case 4: r = x, b = c; break;
    default: r = c, b = x; break;
    }
    const float m = v - c;
    p[0] = r + m;
    p[1] = g + m;
    p[2] = b + m;
}

// Weight of a hue ramp r, a, m, p (degrees, wrapping): rising from r to a,
// full from a to m, falling from m to p.
float rampWeight(int h, int r, int a, int m, int p)
{
    auto off = [](int from, int to) { return ((to - from) % 360 + 360) % 360; };
    const int dh = off(r, h), da = off(r, a), dm = off(r, m), dp = off(r, p);
    if (dh > dp)
        return 0.0f;
    if (dh < da)
        return da > 0 ? float(dh) / float(da) : 1.0f;
    if (dh <= dm)
        return 1.0f;
    return dp > dm ? float(dp - dh) / float(dp - dm) : 0.0f;
}

inline void colourPixel(float* p, const float* in, const ColourSteps& cs)
{
    float r = p[0], g = p[1], b = p[2];
    if (cs.fidelity > 0.0f) {
        // Keep the input's colour ratios at the new luminance.
        const float yi = luma(in[0], in[1], in[2]), yo = luma(r, g, b);
        if (yi > 1e-4f) {
            const float k = yo / yi;
            const float f = cs.fidelity;
            r += f * (in[0] * k - r);
            g += f * (in[1] * k - g);
            b += f * (in[2] * k - b);
        }
    }
    if (cs.hdContrast) {
        const float y = luma(r, g, b);
        const float d = cs.hdDelta[int(clamp01(y) * 1024.0f + 0.5f)];
        r += d;
        g += d;
        b += d;
    }
    if (cs.skinTone > 0.0f) {
        const float w = skinWeight(r, g, b) * cs.skinTone;
        if (w > 0.0f) {
            // Toward the hue of pleasant skin and away from too much red.
            const float span = std::min(r - b, 0.42f * r);
            const float tb = r - span, tg = tb + 0.5f * span;
            const float y0 = luma(r, g, b), y1 = luma(r, tg, tb);
            const float k = 0.5f * w;
            g += k * (tg + (y0 - y1) - g);
            b += k * (tb + (y0 - y1) - b);
            r += k * (y0 - y1);
        }
    }
    if (cs.vibrance != 0.0f || cs.saturation != 0.0f || cs.vivid) {
        const float mx = std::max(r, std::max(g, b)), mn = std::min(r, std::min(g, b));
        const float s = mx - mn;
        const float y = luma(r, g, b);
        float f = 1.0f + cs.saturation;
        if (cs.vibrance != 0.0f) {
            // Skin is spared, and so are near-greys: boosting them would
            // only colour them (or deepen a cast left in them).
            const float protect = 1.0f - 0.8f * skinWeight(r, g, b);
            const float g0 = clamp01((s - 0.02f) / 0.08f);
            const float u = 1.0f - std::min(1.0f, s * 1.6f);
            f += cs.vibrance * u * u * protect * g0 * g0 * (3.0f - 2.0f * g0);
        }
        if (cs.vivid) {
            // Memory colours: foliage and sky.
            const bool foliage = g >= r && g > b, sky = b > r && b >= g;
            if (foliage || sky)
                f += 0.25f * cs.fidelity + 0.08f;
        }
        // Keep inside the gamut.
        float limit = 1e9f;
        const float c[3] = {r - y, g - y, b - y};
        for (float ci : c) {
            if (ci > 1e-6f)
                limit = std::min(limit, (1.0f - y) / ci);
            else if (ci < -1e-6f)
                limit = std::min(limit, -y / ci);
        }
        f = std::min(f, std::max(1.0f, limit));
        r = y + c[0] * f;
        g = y + c[1] * f;
        b = y + c[2] * f;
    }
    if (!cs.ranges.empty()) {
        float s, v;
        float h = hueOf(clamp01(r), clamp01(g), clamp01(b), &s, &v);
        const float sw = clamp01((s - 0.04f) / 0.2f);
        if (sw > 0.0f) {
            const int hi = std::min(359, int(h));
            float dh = 0, ds = 0, dl = 0;
            for (const SelectiveRange& sr : cs.ranges) {
                const float w = sr.weight[hi] * sw;
                dh += w * sr.dh;
                ds += w * sr.ds;
                dl += w * sr.dl;
            }
            if (dh != 0 || ds != 0 || dl != 0) {
                s = clamp01(s * (1.0f + ds));
                v = clamp01(v + dl * (dl > 0 ? (1.0f - v) : v) * 0.6f);
                float out[3];
                hsvToRgb(h + dh, s, v, out);
                r = out[0], g = out[1], b = out[2];
            }
        }
    }
    p[0] = clamp01(r);
    p[1] = clamp01(g);
    p[2] = clamp01(b);
}

float log2f_safe(float v) { return std::log2(std::max(1e-6f, v)); }

// Exposure error in stops from measurements made after tint and black
// point; clipWhite is the share of pixels clipped in every channel,
// clipPartial the share clipped in one or two with the middle one bright
// (neither counting what the tint explains), edgeDrop the mean shortfall
// from the top next to clipped areas (ClipMeasures).
float exposureError(const ImageStats& s, float clipWhite, float clipPartial, float edgeDrop, bool faceAware)
{
    const TransferTables& tf = transfer();
    const float hi = tf.decode(s.maxP995);
    const float key = std::max(0.002f, s.key);
    float e = 0;
    // A cast left in the picture lifts one channel's highlights above the
    // others': the lift goes by the brightest luma, as far as that channel allows.
    // Blue highlights (dawn, dusk, mist, shade) add little to luma: the lift
    // goes by their brightest channel, as far as it allows.
    const float blue = std::clamp((s.chanP[2][1] - s.chanP[0][1]) / 0.25f, 0.0f, 1.0f);
    const float hiLift = std::max(tf.decode(s.lumaP[6]), (0.7f + 0.3f * blue) * hi);
    if (hiLift < 0.62f && hi < 0.9f) {
        // Nothing comes near white: lift the highlights to it, as far as the
        // key allows. Highlights a little short of white are as often the
        // scene's (dusk, a storm, deep foliage) as a fault: the lift fades in.
        const float sure = std::clamp((0.52f - hiLift) / 0.12f, 0.0f, 1.0f);
        // The key holds the lift back where the highlights are nearly
        // there (a dim scene keeps its mood); far below white, a bright
        // scene (a pale building, sand, a white wall) is let back up to a
        // bright key. Highlights under a fifth of white are as often a dim
        // scene's as a bright one's: the key stays usual.
        const float bright = std::clamp((0.45f - hiLift) / 0.1f, 0.0f, 1.0f) * std::clamp((hiLift - 0.15f) / 0.1f, 0.0f, 1.0f);
        const float keyTop = 0.18f + 0.14f * bright;
        e = sure * std::max(0.0f, std::min({log2f_safe(0.96f / hiLift), log2f_safe(0.98f / hi) + 0.3f, log2f_safe(keyTop / key)}));
    } else if (clipWhite > 0.015f || clipPartial > 0.03f) {
        // Far more clipped whites than a well-exposed photograph shows, or
        // many bright colours pushed into the top in one or two channels
        // (saturated colours that clip one channel are the scene's own) in
        // a bright picture.
        const float white = 0.45f * log2f_safe(std::max(1.0f, clipWhite / 0.015f));
        // Colours pushed into the top count in bright-keyed pictures only.
        const float bright = std::clamp((key - 0.1f) / 0.1f, 0.0f, 1.0f);
        const float colour = bright * 0.45f * log2f_safe(std::max(1.0f, clipPartial / 0.03f));
        // A camera rolls bright areas off smoothly into white: next to them
        // the unclipped pixels sit just short of the top (bright skies, white
        // backgrounds, pale water). Light pushed past the top cuts through
        // detail and leaves a steep edge. Only the latter is darkened.
        const float pushed = std::clamp((edgeDrop * 255.0f - 4.0f) / 4.0f, 0.0f, 1.0f);
        e = -std::clamp(std::max(white, colour), 0.0f, 1.0f) * pushed;
        // Clipped lights or sky in a dark-keyed picture are the scene's own:
        // the darkening stops short of a dim key.
        e = std::max(e, std::min(0.0f, log2f_safe(0.08f / key)));
    } else if (s.minP05 < 0.1f && key > 0.3f && s.lumaP[5] - s.lumaP[4] > 0.005f) {
        // Nothing pushed into the top, yet the mid-tones sit far above a
        // usual key in a picture that has its darks: over-exposed short of
        // clipping (a dim scene's highlights pushed up to white). A bright
        // scene's own key comes without darks (sand, snow, a pale wall), and
        // a plain bright background filling the top of the picture (a
        // product on white) is the scene's.
        e = -std::min(1.0f, log2f_safe(key / 0.3f));
    }
    if (faceAware && s.faceLuma > 0.0f) {
        // Faces should end up neither dark nor washed out.
        const float after = s.faceLuma * std::pow(2.0f, e);
        float ef = 0;
        if (after < 0.15f)
            ef = 0.5f * log2f_safe(0.15f / after);
        else if (after > 0.55f)
            ef = 0.5f * log2f_safe(0.55f / after);
        if (ef > 0.0f)
            ef = std::min(ef, std::max(0.0f, log2f_safe(0.98f / hi) - e) + 0.3f);
        e += ef;
    }
    return std::clamp(e, -2.0f, 3.0f);
}

struct Plan {
    ToneSteps tone;
    ColourSteps colour;
    bool toneIdentity = true;
    bool noise = false;
    NoiseSettings noiseSettings;
    float diffusion = 0;
    int exposureStrength = -1; // written back when >= 0
};

// Statistics of the planning copy through the tone steps planned so far;
// measured again only when the steps have changed since the last time.
class PlanStats {
public:
    PlanStats(const Profile& pf, int threads) : m_pf(pf), m_threads(threads) {}
    const ImageStats& of(const ToneSteps& t, bool withFaces)
    {
        if (!m_valid || !(t == m_tone) || (withFaces && !m_faces)) {
            m_stats = measure(m_pf.thumb.data(), m_pf.thumbWidth, m_pf.thumbHeight, tablesFor(t),
                withFaces ? &m_pf.faces : nullptr, m_threads);
            m_tone = t;
            m_faces = withFaces;
            m_valid = true;
        }
        return m_stats;
    }

private:
    const Profile& m_pf;
    int m_threads;
    bool m_valid = false, m_faces = false;
    ToneSteps m_tone;
    ImageStats m_stats;
};

bool makePlan(const Profile& pf, const VXMPARAM& pr, const VXMIMAGE& image, const Format& fmt, int threads, Plan* plan)
{
    ToneSteps& t = plan->tone;
    ColourSteps& cs = plan->colour;
    const bool main = pr.doCorrection != 0;
    const uint8_t* thumb = pf.thumb.data();
    const int tw = pf.thumbWidth, th = pf.thumbHeight;
    if (pf.thumb.empty() || tw <= 0 || th <= 0)
        return false;
    bool toneWork = false;

    // Image repair: density, colour shifts, gamma, contrast and saturation,
    // or, when automatic, faded-colour restoration from the measurements.
    if (pr.repairEnable) {
        t.repair = true;
        toneWork = true;
        if (pr.repairAuto) {
            const ImageStats s = measure(thumb, tw, th, ChannelTables::identity(), nullptr, threads);
            for (int c = 0; c < 3; ++c) {
                t.repairLow[c] = std::min(0.3f, s.chanP[c][0]);
                t.repairHigh[c] = std::max(0.7f, s.chanP[c][1]);
            }
            cs.saturation += std::clamp((0.22f - s.meanSaturation) * 1.5f, 0.0f, 0.4f);
        } else {
            const float density = std::pow(2.0f, -pr.repairDensity / 25.0f);
            const int deltas[3] = {pr.repairDeltaR, pr.repairDeltaG, pr.repairDeltaB};
            for (int c = 0; c < 3; ++c)
                t.repairGain[c] = density * std::clamp(1.0f + deltas[c] / 100.0f, 0.2f, 3.0f);
            t.repairGamma = (pr.repairGamma > 0.05f && pr.repairGamma < 10.0f) ? pr.repairGamma : 1.0f;
            t.repairContrast = std::clamp(pr.repairContrast / 100.0f, -0.9f, 2.0f);
            cs.saturation += std::clamp(pr.repairSaturation / 100.0f, -1.0f, 2.0f);
        }
    }

    if (main) {
        // Tint: the measured cast, by method and scale.
        if (pr.tintOn && pr.tintScale > 0.0f && pf.castMagnitude > 0.0f) {
            // The strongest method trusts any estimate.
            const int m = std::clamp(pr.tintMethod, 0, 3);
            const float trust = m == 3 ? std::max(pf.castConfidence, 0.8f) : pf.castConfidence;
            const float share = m == 3 ? 1.0f : castShare(pf.castMagnitude, pf.castUncertainty, castPrior(m)) * pf.castUsable;
            const float k = std::clamp(pr.tintScale, 0.0f, 1.5f) * share * trust;
            for (int c = 0; c < 3; ++c)
                t.wb[c] = std::pow(pf.castGain[c], k);
            toneWork = true;
        }

        // Black point.
        PlanStats stats(pf, threads);
        ImageStats s = stats.of(t, false);
        float flattened = 0; // how surely a squeezed range was stretched back
        if (pr.blackEnhance > 0 && s.minP05 > 0.02f) {
            // A veil or a flattened range lifts the darkest samples to a
            // fifth or a quarter of the range; darks far above that are a
            // light scene's own (pale wood, snow, a misty view), and taking
            // them for black would darken the whole picture.
            const float share = std::min(1.0f, pr.blackEnhance / 12.0f);
            // Darks lifted while the highlights still reach white are a hazy
            // scene's own (dusk, mist, a pale sky): only a little of them is taken.
            const float reachesWhite = std::clamp((0.96f - s.maxP995) / 0.08f, 0.2f, 1.0f);
            const float own = std::clamp((0.42f - s.minP05) / 0.14f, 0.0f, 1.0f) * reachesWhite;
            // The darks go down to a little above black: a photograph's
            // darkest samples are seldom black.
            t.black = std::clamp((s.minP05 - 0.05f) * share, 0.0f, 0.3f) * own;
            // A flattened range is squeezed from both ends: with the darks
            // clearly lifted, highlights held well short of white come back
            // up by a little more than the darks were lifted (a squeezed range
            // gives up more at the top) and no further (a dim photograph
            // flattened keeps its dim highlights; dusk and storm pictures
            // keep their dark darks and are left alone).
            const float lifted = std::clamp((s.minP05 - 0.08f) / 0.07f, 0.0f, 1.0f) * own;
            if (lifted > 0.0f && s.maxP995 < 0.92f) {
                const float top = std::max({0.7f, s.maxP995 + 0.03f, 1.0f - (s.minP05 + 0.02f)});
                t.white = 1.0f - lifted * share * (1.0f - top);
                flattened = lifted * share;
            }
            toneWork = true;
        }
        if (pr.blackEnhance > 12)
            t.toe = std::min(0.6f, (pr.blackEnhance - 12) / 88.0f * 0.5f);

        // Exposure.
        s = stats.of(t, true);
        float e = 0;
        if (pr.autoExposure || pr.exposureStrength > 0 || pr.skinDepth > 0.0f || pr.skintoneExposure != 0) {
            // Clipping measured with the tint's gains: a channel that a cast
            // pushed into the top is the cast's, not over-exposure.
            ClipMeasures clip = measureClipping(thumb, tw, th, t.wb);
            if (clip.white < 0.004f && clip.partial > 0.0f) {
                // Hardly any white clipped, yet channels pushed into the top:
                // a cast that either estimate sees, even one too unsure to
                // remove, may have pushed them. A channel either sees lifted
                // counts less, hardly at all from a lift of a quarter on.
                const float w = 1.0f - clip.white / 0.004f;
                const bool learned = pf.castLearnedSpread < 0.15f;
                float clipGain[3];
                for (int c = 0; c < 3; ++c) {
                    const float g = std::min(pf.castMagnitude > 0.0f ? pf.castGain[c] : 1.0f, learned ? pf.castLearnedGain[c] : 1.0f);
                    const float lifted = std::clamp((1.0f - g) / 0.2f, 0.0f, 1.0f) * w;
                    clipGain[c] = std::min(t.wb[c], 1.0f - 0.8f * lifted);
                }
                clip = measureClipping(thumb, tw, th, clipGain);
                // Exposure that pushes channels into the top clips pale
                // surfaces white. Pale samples short of white, as many as
                // those pushed into the top, say that the brightest surfaces
                // are tinted, not clipped: a cast's (a white wall or
                // background under a light neither estimate sees).
                const float paleShare = clip.pale / std::max(clip.partial, 1e-4f);
                clip.partial *= 1.0f - w * std::clamp((paleShare - 0.5f) / 0.5f, 0.0f, 1.0f);
            }
            // Noise breaks up a clipped area's edge; what it adds is not detail.
            const float noise = pf.noiseMeasured && pf.sourceWidth > 0 ? pf.noiseSigma * tw / pf.sourceWidth : 0.0f;
            const float drop = std::max(0.0f, clip.edgeDrop - 0.8f * noise / 255.0f);
            e = exposureError(s, clip.white, clip.partial, drop, pr.faceAwareExposure != 0);
        }
        // A range squeezed towards grey keeps its exposure: what is left
        // short of white after the stretch is the scene's, not darkness.
        if (e > 0.0f)
            e *= 1.0f - 0.5f * flattened;
        float strength = 0;
        if (pr.autoExposure) {
            static const float deadZone[3] = {0.3f, 0.12f, 0.0f};
            const float dz = deadZone[std::clamp(pr.aggressive, 0, 2)];
            // Below the dead zone nothing, above twice it the full correction.
            const float a = std::fabs(e);
            const float ramp = dz > 0.0f ? std::clamp((a - dz) / dz, 0.0f, 1.0f) : 1.0f;
            strength = 100.0f * ramp * ramp * (3.0f - 2.0f * ramp);
            const float top = pr.governor > 0 ? float(std::min(pr.governor, 150)) : 100.0f;
            strength = std::min(strength, top);
            strength = std::max(strength, float(std::clamp(pr.minStrength, 0, 150)));
            strength = std::min(strength, std::max(top, float(pr.minStrength)));
            if (e == 0.0f)
                strength = 0;
            plan->exposureStrength = int(std::lround(strength));
        } else if (pr.exposureStrength > 0) {
            strength = float(std::min(pr.exposureStrength, 150));
            plan->exposureStrength = pr.exposureStrength;
        }
        float stops = e * strength / 100.0f;
        // Skin-aware bias toward a preferred skin brightness.
        if (pr.skinDepth > 0.0f && pr.skinDepthBias > 0) {
            const float skin = s.faceLuma > 0 ? s.faceLuma : (s.skinShare > 0.02f ? s.skinLuma : 0.0f);
            if (skin > 0.0f) {
                float target = 0.32f;
                switch (pr.skinDepthBias) {
                case 1: target = 0.38f; break;
                case 2: target = 0.32f; break;
                case 3: target = 0.42f; break;
                default: target = skin < 0.12f ? skin * 1.4f : 0.32f; break;
                }
                const float after = skin * std::pow(2.0f, stops);
                stops += std::clamp(pr.skinDepth, 0.0f, 1.0f) * 0.6f * std::clamp(log2f_safe(target / after), -1.0f, 1.0f);
            }
        }
        if (pr.skintoneExposure != 0)
            stops += std::clamp(pr.skintoneExposure / 200.0f, -1.0f, 1.0f);
        if (stops != 0.0f) {
            t.gain = std::pow(2.0f, stops);
            toneWork = true;
            if (t.gain < 1.0f)
                t.darkTop = t.gain + (1.0f - t.gain) * 0.3f;
        }
        // Highlight preservation: an earlier, softer shoulder.
        if (pr.highlightPreservationOn && pr.highlightPreservation > 0) {
            t.knee = 0.9f - 0.35f * std::clamp(pr.highlightPreservation / 100.0f, 0.0f, 1.0f);
            if (t.gain < 1.0f)
                t.darkTop = std::min(t.darkTop, 1.0f - 0.1f * pr.highlightPreservation / 100.0f);
            toneWork = true;
        }
        // Dynamic range: lift deep shadows of dark-keyed scenes whose highlights are fine.
        if (pr.dynamicRange && (pr.autoExposure || pr.exposureStrength > 0)) {
            s = stats.of(t, false);
            // A night scene with a few lights is dark on purpose: the
            // highlights must cover some of the picture.
            if (s.key < 0.06f && s.maxP995 > 0.9f && s.lumaP[4] > 0.55f) {
                t.shadowLift = std::clamp((0.06f - s.key) / 0.06f, 0.0f, 1.0f) * 0.25f * std::max(strength, 50.0f) / 100.0f;
                toneWork = true;
            }
        }

        // Contrast toward a usual spread of tones.
        if (pr.contrastOn && pr.contrast > 0) {
            s = stats.of(t, false);
            const float target = 0.17f;
            // A narrow spread over a full range of tones (a dusk sky with a
            // few lights, a misty view with a dark tree) is the scene's own;
            // only a compressed range asks for much more contrast.
            const float spread = std::clamp(target / std::max(0.02f, s.lumaStd) - 1.0f, 0.0f, 1.0f);
            const float range = s.lumaP[6] - s.lumaP[0];
            const float compressed = std::clamp((0.9f - range) / 0.3f, 0.0f, 1.0f);
            // And it would push highlights that clip already further up.
            const float clipping = std::clamp((s.clipHigh - 0.005f) / 0.03f, 0.0f, 0.7f);
            const float need = spread * (0.15f + 0.85f * compressed) * (1.0f - clipping);
            const float amount = std::clamp(pr.contrast / 100.0f, 0.0f, 1.0f) * (0.1f + 0.9f * need);
            const float pivot = std::clamp(s.lumaP[3], 0.3f, 0.65f);
            if (pr.contrastMode == 0) {
                t.contrast = amount * 0.6f;
                t.pivot = pivot;
                toneWork = true;
            } else {
                cs.hdContrast = true;
                cs.hdAmount = amount * 0.5f;
                cs.hdPivot = pivot;
                for (int i = 0; i <= 1024; ++i)
                    cs.hdDelta[i] = sigmoidCurve(i / 1024.0f, cs.hdAmount, pivot) - i / 1024.0f;
                cs.any = true;
            }
        }

        if (pr.tccOn && pr.tcc > 0) {
            s = stats.of(t, false);
            // Dull colours need it, not merely dark ones: saturation is
            // judged relative to brightness.
            const float need = std::clamp((0.45f - s.meanChroma) / 0.25f, 0.15f, 1.0f);
            cs.vibrance = std::clamp(pr.tcc / 100.0f, 0.0f, 2.0f) * 0.45f * need;
            cs.any = true;
        }
        if (pr.dcfOn && pr.fidelity > 0.0f) {
            cs.fidelity = std::clamp(pr.fidelity, 0.0f, 1.0f) * 0.6f;
            cs.vivid = pr.dcf != 0;
            cs.any = true;
        }
        if (pr.skinToneCorrectionOn && pr.skinToneScale > 0.0f) {
            cs.skinTone = std::clamp(pr.skinToneScale, 0.0f, 1.0f);
            cs.any = true;
        }
        if (pr.selectiveColorOn) {
            for (int i = 0; i < 8; ++i) {
                const int32_t* e = pr.selectiveColor[i];
                if (e[4] == 0 && e[5] == 0 && e[6] == 0)
                    continue;
                SelectiveRange sr;
                for (int h = 0; h < 360; ++h)
                    sr.weight[h] = rampWeight(h, ((e[0] % 360) + 360) % 360, ((e[1] % 360) + 360) % 360,
                        ((e[2] % 360) + 360) % 360, ((e[3] % 360) + 360) % 360);
                sr.dh = float(std::clamp(e[4], -180, 180));
                sr.ds = std::clamp(e[5], -100, 100) / 100.0f;
                sr.dl = std::clamp(e[6], -100, 100) / 100.0f;
                cs.ranges.push_back(sr);
            }
            cs.any = cs.any || !cs.ranges.empty();
        }
        if (pr.lightDiffusionOn && pr.lightDiffusion > 0.0f)
            plan->diffusion = std::clamp(pr.lightDiffusion, 0.0f, 1.0f);
    }
    if (cs.saturation != 0.0f)
        cs.any = true;

    if (pr.noiseRemovalOn) {
        const NoiseEstimate n = estimateNoise(image, fmt, threads);
        static const float presetStrength[5] = {1.0f, 0.7f, 1.0f, 1.3f, 1.6f};
        NoiseSettings& ns = plan->noiseSettings;
        ns.sigmaLuma = n.valid ? n.luma : pf.noiseSigma;
        ns.sigmaChroma = n.valid ? n.chroma : pf.noiseChroma;
        ns.strength = std::clamp(presetStrength[std::clamp(pr.noisePreset, 0, 4)] * (1.0f + pr.noiseStrength / 60.0f), 0.2f, 2.5f);
        ns.detail = std::clamp(0.15f + pr.noiseDetail * 0.05f, 0.0f, 0.6f);
        plan->noise = true;
    }
    plan->toneIdentity = !toneWork;
    return true;
}

template <typename T>
void applyRowsLut(const VXMIMAGE& image, const Format& fmt, const std::vector<T>* lut, int y0, int y1)
{
    const int n = fmt.channels, ri = fmt.redIndex(), bi = fmt.blueIndex(), w = image.width;
    const T* lr = lut[0].data();
    const T* lg = lut[1].data();
    const T* lb = lut[2].data();
    for (int y = y0; y < y1; ++y) {
        T* p = reinterpret_cast<T*>(rowPtrMut(image, y));
        for (int x = 0; x < w; ++x, p += n) {
            p[ri] = lr[p[ri]];
            p[1] = lg[p[1]];
            p[bi] = lb[p[bi]];
        }
    }
}

void lightDiffusion(const VXMIMAGE& image, const Format& fmt, float amount, int threads)
{
    const int w = image.width, h = image.height;
    const int f = std::max(1, std::max(w, h) / 256);
    const int sw = (w + f - 1) / f, sh = (h + f - 1) / f;
    cv::Mat small(sh, sw, CV_32FC3);
    parallelRows(sh, 4, threads, [&](int r0, int r1) {
        std::vector<float> rgb(size_t(w) * 3);
        std::vector<double> acc(size_t(sw) * 3);
        for (int sy = r0; sy < r1; ++sy) {
            std::fill(acc.begin(), acc.end(), 0.0);
            const int ya = sy * f, yb = std::min(h, ya + f);
            for (int y = ya; y < yb; ++y) {
                readRowRGB(rowPtr(image, y), w, fmt, rgb.data());
                for (int x = 0; x < w; ++x)
                    for (int c = 0; c < 3; ++c)
                        acc[size_t(x / f) * 3 + c] += rgb[size_t(x) * 3 + c];
            }
            float* d = small.ptr<float>(sy);
            for (int sx = 0; sx < sw; ++sx) {
                const double cnt = double(std::min(w, (sx + 1) * f) - sx * f) * (yb - ya);
                for (int c = 0; c < 3; ++c)
                    d[sx * 3 + c] = float(acc[size_t(sx) * 3 + c] / cnt);
            }
        }
    });
    const double sigma = std::max(1.0, std::max(sw, sh) / 60.0);
    cv::GaussianBlur(small, small, cv::Size(0, 0), sigma, sigma, cv::BORDER_REPLICATE);
    parallelRows(h, 32, threads, [&](int y0, int y1) {
        std::vector<float> rgb(size_t(w) * 3);
        for (int y = y0; y < y1; ++y) {
            const int sy = std::min(sh - 1, y / f);
            const float* srow = small.ptr<float>(sy);
            uint8_t* row = rowPtrMut(image, y);
            readRowRGB(row, w, fmt, rgb.data());
            for (int x = 0; x < w; ++x) {
                const float* b = srow + 3 * std::min(sw - 1, x / f);
                float* p = &rgb[size_t(x) * 3];
                const float lb = luma(b[0], b[1], b[2]);
                const float hw = clamp01((lb - 0.35f) / 0.5f);
                const float k = amount * 0.45f * hw;
                for (int c = 0; c < 3; ++c) {
                    // Screen the blurred light over the image.
                    const float screen = 1.0f - (1.0f - p[c]) * (1.0f - b[c]);
                    p[c] += k * (0.5f * (screen + b[c]) - p[c]);
                }
            }
            writeRowRGB(row, w, fmt, rgb.data());
        }
    });
}

constexpr int kGrid = 33;

typedef float Float4 __attribute__((vector_size(16)));
typedef int32_t Int4 __attribute__((vector_size(16)));

// The correction sampled on a kGrid^3 lattice of input colours, each node
// the output red, green, blue (and a pad) already scaled to the output
// range, so that a pixel costs one tetrahedral interpolation.
struct Grid {
    std::vector<Float4> node; // red index slowest
    static constexpr int strideB = 1, strideG = kGrid, strideR = kGrid * kGrid;
};

Grid buildGrid(const Plan& plan, float scale, int threads)
{
    Grid grid;
    grid.node.resize(size_t(kGrid) * kGrid * kGrid);
    parallelFor(kGrid, threads, [&](int r) {
        for (int g = 0; g < kGrid; ++g)
            for (int b = 0; b < kGrid; ++b) {
                const float in[3] = {r / float(kGrid - 1), g / float(kGrid - 1), b / float(kGrid - 1)};
                float out[3];
                for (int c = 0; c < 3; ++c)
                    out[c] = toneOf(in[c], c, plan.tone);
                colourPixel(out, in, plan.colour);
                grid.node[(size_t(r) * kGrid + g) * kGrid + b] = Float4 {out[0] * scale, out[1] * scale, out[2] * scale, 0.0f};
            }
    });
    return grid;
}

typedef float Float8 __attribute__((vector_size(32)));
typedef int32_t Int8 __attribute__((vector_size(32)));

// One loop per sample layout, so that the offsets are constants. A row
// goes in chunks: first the lattice cell, the two middle corners and the
// four weights of every pixel, eight pixels at a time, then the
// interpolation itself.
template <typename T, int N, bool BGR>
void gridRowsOf(const VXMIMAGE& image, const Grid& grid, int y0, int y1)
{
    constexpr int ri = BGR ? 2 : 0, bi = BGR ? 0 : 2;
    constexpr int chunk = 64;
    constexpr int far = Grid::strideR + Grid::strideG + Grid::strideB;
    const Float8 zero = {}, one = zero + 1.0f;
    const Int8 top = Int8 {} + (kGrid - 2);
    // The lattice cell and fraction of levels v along one axis.
    const auto axis = [&](const Int8& v, Int8* cell, Float8* frac) {
        const Float8 f = __builtin_convertvector(v, Float8);
        const Float8 x = sizeof(T) == 1 ? f * float(kGrid - 1) / 255.0f : f * (float(kGrid - 1) / 65535.0f);
        const Int8 i = __builtin_convertvector(x, Int8);
        *cell = i > top ? top : i;
        *frac = x - __builtin_convertvector(*cell, Float8);
    };
    const Float4* nodes = grid.node.data();
    const int w = image.width;
    alignas(32) int32_t level[3][chunk];
    alignas(32) int32_t cell[chunk], cornerA[chunk], cornerB[chunk];
    alignas(32) float w0[chunk], w1[chunk], w2[chunk], w3[chunk];
    for (int y = y0; y < y1; ++y) {
        T* row = reinterpret_cast<T*>(rowPtrMut(image, y));
        for (int x0 = 0; x0 < w; x0 += chunk) {
            const int m = std::min(chunk, w - x0);
            T* __restrict p = row + size_t(x0) * N;
            for (int i = 0; i < m; ++i) {
                level[0][i] = p[N * i + ri];
                level[1][i] = p[N * i + 1];
                level[2][i] = p[N * i + bi];
            }
            for (int i = m; i < chunk; ++i)
                level[0][i] = level[1][i] = level[2][i] = 0;
            for (int i = 0; i < m; i += 8) {
                Int8 ir, ig, ib;
                Float8 fr, fg, fb;
                axis(*reinterpret_cast<const Int8*>(&level[0][i]), &ir, &fr);
                axis(*reinterpret_cast<const Int8*>(&level[1][i]), &ig, &fg);
                axis(*reinterpret_cast<const Int8*>(&level[2][i]), &ib, &fb);
                *reinterpret_cast<Int8*>(&cell[i]) = ir * Grid::strideR + ig * Grid::strideG + ib * Grid::strideB;
                // As std::max and std::min would, lane by lane.
                const Float8 maxGB = fg < fb ? fb : fg, minGB = fb < fg ? fb : fg;
                const Float8 maxRG = fr < fg ? fg : fr, minRG = fg < fr ? fg : fr;
                const Float8 hi = fr < maxGB ? maxGB : fr, lo = minGB < fr ? minGB : fr;
                // The median itself, not the sum less the others: on the grey
                // diagonal the two off-diagonal corners then weigh exactly nothing.
                const Float8 minMax = fb < maxRG ? fb : maxRG;
                const Float8 mid = minRG < minMax ? minMax : minRG;
                // The first middle corner steps along the axis of the largest
                // fraction, the second along all but the smallest's (where
                // fractions tie, the corner's weight is zero).
                const Int8 sR = Int8 {} + Grid::strideR, sG = Int8 {} + Grid::strideG, sB = Int8 {} + Grid::strideB;
                *reinterpret_cast<Int8*>(&cornerA[i]) = (fr >= fg && fr >= fb) ? sR : (fg >= fb ? sG : sB);
                *reinterpret_cast<Int8*>(&cornerB[i]) = far - ((fr < fg && fr < fb) ? sR : (fg < fb ? sG : sB));
                *reinterpret_cast<Float8*>(&w0[i]) = one - hi;
                *reinterpret_cast<Float8*>(&w1[i]) = hi - mid;
                *reinterpret_cast<Float8*>(&w2[i]) = mid - lo;
                *reinterpret_cast<Float8*>(&w3[i]) = lo;
            }
            for (int i = 0; i < m; ++i) {
                const Float4* base = nodes + cell[i];
                const Float4 v = base[0] * w0[i] + base[cornerA[i]] * w1[i] + base[cornerB[i]] * w2[i] + base[far] * w3[i];
                // Rounded all at once (the values are never negative).
                const Int4 o = __builtin_convertvector(v + 0.5f, Int4);
#ifdef __AVX2__
                if constexpr (sizeof(T) == 1 && N == 4) {
                    // The low bytes of the three levels in their places,
                    // written with the fourth sample in one store.
                    const __m128i order = BGR ? _mm_setr_epi8(8, 4, 0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1)
                                              : _mm_setr_epi8(0, 4, 8, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
                    const uint32_t colours = uint32_t(_mm_cvtsi128_si32(_mm_shuffle_epi8(__m128i(o), order)));
                    uint32_t pixel;
                    std::memcpy(&pixel, p + N * i, sizeof(pixel));
                    pixel = (pixel & 0xFF000000u) | colours;
                    std::memcpy(p + N * i, &pixel, sizeof(pixel));
                    continue;
                }
#endif
                p[N * i + ri] = T(o[0]);
                p[N * i + 1] = T(o[1]);
                p[N * i + bi] = T(o[2]);
            }
        }
    }
}

template <typename T>
void gridRows(const VXMIMAGE& image, const Format& fmt, const Grid& grid, int y0, int y1)
{
    if (fmt.channels == 3)
        fmt.bgr ? gridRowsOf<T, 3, true>(image, grid, y0, y1) : gridRowsOf<T, 3, false>(image, grid, y0, y1);
    else
        fmt.bgr ? gridRowsOf<T, 4, true>(image, grid, y0, y1) : gridRowsOf<T, 4, false>(image, grid, y0, y1);
}

void applyGrid(const VXMIMAGE& image, const Format& fmt, const Plan& plan, int threads)
{
    const Grid grid = buildGrid(plan, fmt.is16 ? 65535.0f : 255.0f, threads);
    parallelRows(image.height, 32, threads, [&](int y0, int y1) {
        if (fmt.is16)
            gridRows<uint16_t>(image, fmt, grid, y0, y1);
        else
            gridRows<uint8_t>(image, fmt, grid, y0, y1);
    });
}

} // namespace

int applyCorrection(const VXMIMAGE& image, const Format& fmt, const Profile& profile, VXMPARAM* param, int threads)
{
    Plan plan;
    try {
        if (!makePlan(profile, *param, image, fmt, threads, &plan))
            return 2;

        if (plan.noise)
            removeNoise(image, fmt, plan.noiseSettings, threads);

        const bool colour = plan.colour.any;
        if (!plan.toneIdentity || colour) {
            const int levels = fmt.is16 ? 65536 : 256;
            if (!colour) {
                // Tone only: one table lookup per sample.
                if (fmt.is16) {
                    std::vector<uint16_t> lut[3];
                    std::vector<float> knots(4097);
                    for (int c = 0; c < 3; ++c) {
                        for (int i = 0; i <= 4096; ++i)
                            knots[i] = toneOf(i / 4096.0f, c, plan.tone);
                        lut[c].resize(levels);
                        for (int i = 0; i < levels; ++i) {
                            const float v = i / 65535.0f * 4096.0f;
                            const int k = std::min(4095, int(v));
                            const float o = knots[k] + (knots[k + 1] - knots[k]) * (v - k);
                            lut[c][i] = uint16_t(clamp01(o) * 65535.0f + 0.5f);
                        }
                    }
                    parallelRows(image.height, 64, threads, [&](int y0, int y1) { applyRowsLut(image, fmt, lut, y0, y1); });
                } else {
                    std::vector<uint8_t> lut[3];
                    for (int c = 0; c < 3; ++c) {
                        lut[c].resize(256);
                        for (int i = 0; i < 256; ++i)
                            lut[c][i] = uint8_t(toneOf(i / 255.0f, c, plan.tone) * 255.0f + 0.5f);
                    }
                    parallelRows(image.height, 64, threads, [&](int y0, int y1) { applyRowsLut(image, fmt, lut, y0, y1); });
                }
            } else {
                // Tone and colour steps are functions of the pixel alone:
                // sample them once on a grid and interpolate (tetrahedral).
                applyGrid(image, fmt, plan, threads);
            }
        }
        if (plan.diffusion > 0.0f)
            lightDiffusion(image, fmt, plan.diffusion, threads);
    } catch (const std::bad_alloc&) {
        return 7;
    } catch (const cv::Exception&) {
        return 7;
    }
    if (plan.exposureStrength >= 0)
        param->exposureStrength = plan.exposureStrength;
    return 0;
}

} // namespace vxm
