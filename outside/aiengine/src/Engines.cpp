// The engines behind createVXMAIEngine: the scene classifier, its skin-tone
// companion, the colour model, the dynamic tone models and a model kind
// that never classifies.
#include <algorithm>
#include <cmath>
#include <new>

#include <opencv2/imgproc.hpp>

#include "ColourCast.h"
#include "Features.h"
#include "IVXMAIEngine.h"
#include "Pnn.h"

namespace aiengine {
namespace {

const VXMAIDetection kNothing = { -1, 0, 0, 0, 0, 0 };

// Scene classes.
const int kAuto = 60, kLandscape = 51, kNight = 53, kWinter = 52, kPeople = 1, kPeopleNight = 9, kWhiteBg = 8,
          kDarkBg = 4, kLightBg = 5, kGroups = 7, kAnimals = 57, kFood = 58, kFlowers = 59, kUnderwater = 91,
          kBlackWhite = 100;
const int kDarkSkinType = 8;

// Thresholds of the scene model, in the order of its THRS section.
enum SceneThreshold {
    TBwChromaShare,
    TBwMeanChroma,
    TUnusedFaceMinSide, // not read: the portrait size is the face search's (portraitFaces)
    TGroupFaces,
    TDarkSceneP50,
    TWhiteBgL,
    TBgNeutralChroma,
    TDarkBgL,
    TLightBgL,
    TNightP50,
    TNightPoints,
    TSnowBottomL,
    TSnowBottomB,
    TSnowChroma,
    TUnderwaterRed,
    TAutoConfidence,
    TUnderwaterGreen,
    TNightGreenShare,
    TRefineConfidence,
    TCatSearchAnimals,
    TBodySearchSkin,
    TUnderwaterGroundB,
    TSceneThresholdCount
};

class Engine : public IVXMAIEngine {
public:
    explicit Engine(pnn::Model model)
        : m_model(std::move(model))
    {
    }
    virtual ~Engine() = default;

    VXMAIDetection run(const uint8_t*, int, int, int, int, int, int, int32_t*, int32_t*, int32_t*) override
    {
        return kNothing;
    }
    VXMAIDetection runWithDetection(const uint8_t*, int, int, int, int, int, int, const VXMAIDetection*) override
    {
        return kNothing;
    }
    bool accepts(const VXMAIDetection*) override { return false; }
    void reserved3() override { }
    void reserved4() override { }
    VXMAIModelInfo modelInfo(int which) override
    {
        VXMAIModelInfo info = { 0, 0, 0, 0, 0, 0 };
        if (which != 0)
            return info;
        info.kind = m_model.kind;
        info.inputSize = m_model.inputSize;
        info.needsResize = m_model.resize ? 1 : 0;
        info.squareInput = m_model.square ? 1 : 0;
        info.valid = usable() ? 1 : 0;
        info.uid = m_model.uid;
        return info;
    }
    void reserved6() override { }
    void reserved7() override { }
    void release() override { delete this; }

protected:
    virtual bool usable() const { return true; }
    pnn::Model m_model;
};

bool featuresMatch(const pnn::Model& m)
{
    return m.hasFeatures && m.featureSet == kFeatureSet && m.featureVersion == kFeatureVersion;
}

class SceneEngine : public Engine {
public:
    using Engine::Engine;

    VXMAIDetection run(const uint8_t* pixels, int width, int height, int stride, int depth16, int bgr, int alpha,
        int32_t*, int32_t*, int32_t*) override
    {
        if (!usable())
            return kNothing;
        const cv::Mat rgb = rgbFromInput(pixels, width, height, stride, depth16, bgr, alpha);
        if (rgb.empty())
            return kNothing;
        try {
            return classify(rgb);
        } catch (...) {
            return kNothing;
        }
    }

protected:
    bool usable() const override
    {
        const pnn::Model& m = m_model;
        return featuresMatch(m) && m.features == uint32_t(kFeatureCount) && m.mean.size() == size_t(kFeatureCount)
            && m.classes >= 2 && m.labels.size() == m.classes
            && m.thresholds.size() == size_t(TSceneThresholdCount);
    }

private:
    float t(SceneThreshold i) const { return m_model.thresholds[i]; }

    // The People class of one or two people by the scene: a dark scene, else
    // the brightness and neutrality of the border around the faces.
    int peopleByScene(const Measurement& m) const
    {
        if (m.features[FP50] < t(TDarkSceneP50))
            return kPeopleNight;
        if (m.faces.empty())
            return kPeople;
        if (m.borderChroma < t(TBgNeutralChroma) && m.borderL > t(TWhiteBgL))
            return kWhiteBg;
        if (m.borderL < t(TDarkBgL))
            return kDarkBg;
        if (m.borderChroma < t(TBgNeutralChroma) && m.borderL > t(TLightBgL))
            return kLightBg;
        return kPeople;
    }

    VXMAIDetection classify(const cv::Mat& rgb) const
    {
        Measurement m = measure(rgb);
        std::vector<float>& f = m.features;
        VXMAIDetection d = kNothing;
        d.done = 1;
        d.skinValue = -1;

        // Every face found counts towards a group; the skin tone is read
        // from faces large enough to make a portrait only.
        const std::vector<cv::Rect> portraits = portraitFaces(m.faces, rgb.size());
        d.value4 = int32_t(m.faces.size());
        if (!portraits.empty()) {
            const int type = skinType(rgb, portraits, defaultSkinThresholds());
            d.skinValue = type;
            d.darkSkin = type >= kDarkSkinType ? 1 : 0;
        }

        if (m.chromaShare < t(TBwChromaShare) && m.meanChroma < t(TBwMeanChroma)) {
            d.sceneClass = kBlackWhite;
            d.value2 = 100;
            return d;
        }
        if (!m.faces.empty()) {
            d.value2 = 100;
            d.sceneClass = int(m.faces.size()) >= int(t(TGroupFaces)) ? kGroups : peopleByScene(m);
            return d;
        }

        // Softmax over the standardised features.
        const uint32_t nf = m_model.features, nc = m_model.classes;
        std::vector<double> z(nc, 0.0);
        for (uint32_t c = 0; c < nc; ++c) {
            const float* w = &m_model.weights[size_t(c) * (nf + 1)];
            double s = w[nf];
            for (uint32_t i = 0; i < nf; ++i)
                s += w[i] * (f[i] - m_model.mean[i]) * m_model.scale[i];
            z[c] = s;
        }
        const double top = *std::max_element(z.begin(), z.end());
        double total = 0;
        for (double& v : z) {
            v = std::exp(v - top);
            total += v;
        }
        size_t best = 0;
        for (size_t c = 1; c < z.size(); ++c)
            if (z[c] > z[best])
                best = c;
        double confidence = z[best] / total;
        int scene = m_model.labels[best];
        if (confidence < t(TAutoConfidence))
            scene = kAuto;
        // The cat-face search is costly: only where the model leaves animals open.
        double animals = 0;
        for (size_t c = 0; c < z.size(); ++c)
            if (m_model.labels[c] == kAnimals)
                animals = z[c] / total;
        if (scene != kAnimals && animals >= t(TCatSearchAnimals) && countCatFaces(rgb) > 0) {
            scene = kAnimals;
            confidence = 1.0;
        }
        d.value2 = int32_t(confidence * 100.0 + 0.5);

        // Measured refinements of a landscape-like answer: Landscape, Auto,
        // or any answer the model is not sure of; -1 where none applies.
        int refined = -1;
        {
            const float r = m.meanRgb[0], g = m.meanRgb[1], b = m.meanRgb[2];
            // Blue-green water, not the pure blue of a sky; a dark scene
            // with lights, not the shade of a forest.
            const float greenShare = f[FHue0 + 3] + f[FHue0 + 4];
            // Blue sky over a yellowish ground (hills, a field) is no water.
            if (r < t(TUnderwaterRed) * g && r < t(TUnderwaterRed) * b && (g + b) * 0.5f > 50.f
                && g > t(TUnderwaterGreen) * b && m.bottomB < t(TUnderwaterGroundB))
                refined = kUnderwater;
            else if (f[FP50] < t(TNightP50) && f[FBrightPoints] > t(TNightPoints) && greenShare < t(TNightGreenShare))
                refined = kNight;
            else if (m.bottomL > t(TSnowBottomL) && m.bottomB < t(TSnowBottomB) && m.bottomChroma < t(TSnowChroma)
                && f[FBand0 + 4 * 0 + 2] * 100.f < m.bottomB + 5.f)
                refined = kWinter;
        }
        const bool unsure = confidence < t(TRefineConfidence);

        // The small-face and body searches are costly: only for these answers,
        // where some skin shows and where a refinement does not decide anyway.
        // People found by them are never animals, food or flowers.
        if ((scene == kAnimals || scene == kFood || scene == kFlowers) && !(unsure && refined >= 0)
            && f[FSkinShare] >= t(TBodySearchSkin)
            && (countSmallFaces(rgb, &m.proposals) > 0 || countBodies(rgb) > 0 || countSkinPatchFaces(rgb) > 0)) {
            d.sceneClass = peopleByScene(m);
            return d;
        }
        if ((scene == kLandscape || scene == kAuto || unsure) && refined >= 0)
            scene = refined;
        d.sceneClass = scene;
        return d;
    }
};

class SkintoneEngine : public Engine {
public:
    using Engine::Engine;

    bool accepts(const VXMAIDetection* detection) override
    {
        return usable() && detection && detection->done != 0 && detection->value4 > 0;
    }

    VXMAIDetection runWithDetection(const uint8_t* pixels, int width, int height, int stride, int depth16, int bgr,
        int alpha, const VXMAIDetection* earlier) override
    {
        if (!accepts(earlier))
            return kNothing;
        const cv::Mat rgb = rgbFromInput(pixels, width, height, stride, depth16, bgr, alpha);
        if (rgb.empty())
            return kNothing;
        try {
            // The skin tone of the faces large enough for a portrait, as the
            // scene engine reads it; none without such a face.
            const std::vector<cv::Rect> faces = findFaces(rgb);
            const std::vector<cv::Rect> portraits = portraitFaces(faces, rgb.size());
            if (portraits.empty())
                return kNothing;
            const int type = skinType(rgb, portraits, m_model.thresholds);
            if (type < 0)
                return kNothing;
            VXMAIDetection d = kNothing;
            d.sceneClass = type;
            d.skinValue = type;
            d.value4 = int32_t(faces.size());
            d.done = 1;
            d.darkSkin = type >= kDarkSkinType ? 1 : 0;
            return d;
        } catch (...) {
            return kNothing;
        }
    }

protected:
    bool usable() const override
    {
        if (m_model.thresholds.size() != 11)
            return false;
        for (size_t i = 1; i < m_model.thresholds.size(); ++i)
            if (!(m_model.thresholds[i] < m_model.thresholds[i - 1]))
                return false;
        return true;
    }
};

// The picture's cast as the two linear gains, red and blue over green, that
// remove the part of it worth removing; fixed point with 65025 for 1.
class ColourEngine : public Engine {
public:
    using Engine::Engine;

    VXMAIDetection run(const uint8_t* pixels, int width, int height, int stride, int depth16, int bgr, int alpha,
        int32_t*, int32_t*, int32_t*) override
    {
        if (!usable())
            return kNothing;
        const cv::Mat rgb = rgbFromInput(pixels, width, height, stride, depth16, bgr, alpha);
        if (rgb.empty() || !rgb.isContinuous())
            return kNothing;
        try {
            const vxm::CastEstimate cast = vxm::estimateCast(rgb.data, rgb.cols, rgb.rows);
            const float share = vxm::castShare(cast.magnitude, cast.uncertainty, m_model.thresholds[0]);
            const float limit = m_model.thresholds[1];
            VXMAIDetection d = kNothing;
            for (int c : { 0, 2 }) {
                float logGain = 0.f;
                if (cast.gain[c] > 0 && cast.gain[1] > 0)
                    logGain = std::clamp(share * std::log(cast.gain[c] / cast.gain[1]), -limit, limit);
                (c == 0 ? d.sceneClass : d.skinValue) = int32_t(std::lround(65025.0 * std::exp(logGain)));
            }
            d.value2 = int32_t(std::lround(cast.confidence * 100.f));
            d.done = 1;
            return d;
        } catch (...) {
            return kNothing;
        }
    }

protected:
    bool usable() const override
    {
        return m_model.thresholds.size() == 2 && m_model.thresholds[0] >= 0 && m_model.thresholds[0] <= 1
            && m_model.thresholds[1] > 0 && m_model.thresholds[1] < 2;
    }
};

// The dynamic tone step's models: per-cell tone curves that bring each
// region of a 16 x 16 grid toward a well-exposed key, smoothed between the
// cells, a global curve of the same kind for the whole picture, and weights
// that favour the local curve where a region's key departs from the whole
// picture's. Curves are powers of the tone, sampled at the nine bins as a
// gain (offset 0); all three channels alike. A picture without contrast
// gets identity models.
class DynamicEngine : public Engine {
public:
    using Engine::Engine;

    static const int kGrid = 16;
    static const int kBins = 9;
    static const int kCell = kBins * 3 * 2;

    VXMAIDetection run(const uint8_t* pixels, int width, int height, int stride, int depth16, int bgr, int alpha,
        int32_t* globalModel, int32_t* localModel, int32_t* fusionWeights) override
    {
        if (!usable() || !globalModel || !localModel || !fusionWeights)
            return kNothing;
        const cv::Mat rgb = rgbFromInput(pixels, width, height, stride, depth16, bgr, alpha);
        if (rgb.empty())
            return kNothing;
        try {
            fill(rgb, globalModel, localModel, fusionWeights);
        } catch (...) {
            return kNothing;
        }
        VXMAIDetection d = kNothing;
        d.done = 1;
        return d;
    }

protected:
    enum { TKey, TGlobalStrength, TLocalStrength, TSpread, TDeparture, TGammaMin, TGammaMax, TWeightMax, TCount };

    bool usable() const override
    {
        const std::vector<float>& t = m_model.thresholds;
        return t.size() == size_t(TCount) && t[TKey] > 0.05f && t[TKey] < 0.95f && t[TSpread] > 0
            && t[TDeparture] > 0 && t[TGammaMin] > 0 && t[TGammaMin] <= 1 && t[TGammaMax] >= 1 && t[TWeightMax] >= 0
            && t[TWeightMax] <= 1;
    }

private:
    float t(int i) const { return m_model.thresholds[size_t(i)]; }

    // The power that moves a key `from` by `share` of the way to the target.
    float gammaFor(float from, float share) const
    {
        from = std::clamp(from, 0.02f, 0.98f);
        const float to = std::clamp(from + share * (t(TKey) - from), 0.02f, 0.98f);
        return std::clamp(std::log(to) / std::log(from), t(TGammaMin), t(TGammaMax));
    }

    static void writeCurve(float gamma, int32_t* cell)
    {
        for (int b = 0; b < kBins; ++b) {
            // Bin 0 takes bin 1's gain, so that the curve leaves 0 at 0
            // with the slope it has just above.
            const float tone = float(std::max(b, 1)) / 8.f;
            const float gain = std::pow(tone, gamma - 1.f);
            for (int c = 0; c < 3; ++c) {
                cell[(b * 3 + c) * 2] = int32_t(std::lround(gain * 65025.f));
                cell[(b * 3 + c) * 2 + 1] = 0;
            }
        }
    }

    void fill(const cv::Mat& rgb, int32_t* global, int32_t* local, int32_t* weights) const
    {
        cv::Mat grey, f;
        cv::cvtColor(rgb, grey, cv::COLOR_RGB2GRAY);
        grey.convertTo(f, CV_32F, 1.0 / 255.0);
        cv::Scalar mean, spread;
        cv::meanStdDev(f, mean, spread);
        const float key = float(mean[0]);
        const float contrast = std::min(1.f, float(spread[0]) / t(TSpread));

        writeCurve(gammaFor(key, t(TGlobalStrength) * contrast), global);

        // Cell keys, smoothed across the grid for gentle transitions.
        cv::Mat cells;
        cv::resize(f, cells, cv::Size(kGrid, kGrid), 0, 0, cv::INTER_AREA);
        cv::GaussianBlur(cells, cells, cv::Size(3, 3), 0.8, 0.8, cv::BORDER_REPLICATE);
        for (int y = 0; y < kGrid; ++y)
            for (int x = 0; x < kGrid; ++x) {
                const float k = cells.at<float>(y, x);
                const float departure = std::min(1.f, std::fabs(k - key) / t(TDeparture));
                const float need = std::max(departure, contrast);
                writeCurve(gammaFor(k, t(TLocalStrength) * need * contrast), local + (y * kGrid + x) * kCell);
                weights[y * kGrid + x] = int32_t(std::lround(departure * t(TWeightMax) * 65025.f));
            }
    }
};

} // namespace
} // namespace aiengine

extern "C" __attribute__((visibility("default"))) IVXMAIEngine* createVXMAIEngine(const char* modelPath)
{
    using namespace aiengine;
    if (!modelPath)
        return nullptr;
    try {
        pnn::Model model;
        if (!pnn::load(modelPath, &model))
            return nullptr;
        startLabTables();
        switch (model.kind) {
        case pnn::KindScene:
            return new SceneEngine(std::move(model));
        case pnn::KindSkintone:
            return new SkintoneEngine(std::move(model));
        case pnn::KindColour:
            return new ColourEngine(std::move(model));
        case pnn::KindDynamic:
            return new DynamicEngine(std::move(model));
        case pnn::KindNoScene:
            return new Engine(std::move(model));
        default:
            return nullptr;
        }
    } catch (...) {
        return nullptr;
    }
}
