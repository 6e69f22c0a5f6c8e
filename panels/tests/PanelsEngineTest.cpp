// Stacks filled by the finishing-tools and graduated-filter panels, edited
// as a user does, corrected by the engine host with our correction core on
// skimage's coffee photograph (Debian's python3-skimage, fetched by
// scripts/fetch-test-photos.sh), against the same image corrected without
// the panels' layers.
#include "FinishingToolsWidget.h"
#include "GraduatedFilterWidget.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <QCheckBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "Environment.h"
#include "IVXMPlatform.h"
#include "ImagePointSelectionModel.h"
#include "ImagePointSelectionWidget.h"
#include "SliderWrapper.h"
#include "TestPhotos.h"

namespace {

struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;

    double luma(int x, int y) const
    {
        const uint8_t* p = &rgba[(size_t(y) * w + size_t(x)) * 4];
        return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
    }
    // Mean luma of the square of half-size r around the relative point.
    double around(double fx, double fy, int r = 6) const
    {
        const int cx = int(fx * (w - 1)), cy = int(fy * (h - 1));
        double sum = 0;
        int n = 0;
        for (int y = std::max(0, cy - r); y <= std::min(h - 1, cy + r); ++y)
            for (int x = std::max(0, cx - r); x <= std::min(w - 1, cx + r); ++x) {
                sum += luma(x, y);
                ++n;
            }
        return sum / n;
    }
};

// Drags a slider to value as a user does.
void drag(SliderWrapper* slider, int value)
{
    slider->setSliderDown(true);
    slider->setSliderPosition(value);
    slider->setSliderDown(false);
    QCoreApplication::processEvents();
}

template <typename T>
T* find(QWidget* panel, const char* name)
{
    T* found = panel->findChild<T*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

class PanelsEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        const std::string folder = vxmtest::testPhotoFolder(&why);
        VXM_NEED_TEST_PHOTOS(folder, why);
        Environment::initApp(QStringLiteral("Orbeline"), QStringLiteral("Panels Engine Test"), QStringLiteral("1"));
        QSettings().clear();
        platform = VxmPlatformCreate("Lumvane", LUMVANE_BIN_DIR, dir.path().toUtf8().constData(),
                                     dir.path().toUtf8().constData(), true, false, 0);
        ASSERT_NE(platform, nullptr);
        ASSERT_EQ(platform->LoadImageFromPath((folder + "/coffee.png").c_str(), nullptr, 2400, nullptr, nullptr,
                                              nullptr, nullptr),
                  0);
        QVXMParams plain(4);
        base = corrected(&plain);
    }
    void TearDown() override
    {
        if (platform)
            platform->Release();
    }
    Picture corrected(QVXMParams* stack)
    {
        VXMParamsStack out;
        std::memset(&out, 0, sizeof(out));
        stack->ToVXMParamsStack(&out);
        VXMDetector detector;
        std::memset(&detector, 0, sizeof(detector));
        EXPECT_EQ(platform->ApplyCorrection(&out, &detector, false), 0);
        VXMImageTransfer t;
        std::memset(&t, 0, sizeof(t));
        platform->GetImage(&t, false, false);
        Picture p;
        p.w = t.width;
        p.h = t.height;
        p.rgba.resize(size_t(p.w) * p.h * 4);
        for (int y = 0; y < p.h; ++y)
            std::memcpy(&p.rgba[size_t(y) * p.w * 4], t.data + size_t(y) * t.stride, size_t(p.w) * 4);
        return p;
    }
    // The graduated filter switched on, exposure +60 inside or top and -60
    // outside or bottom, with the geometry of the kind.
    Picture graduated(bool radial)
    {
        GraduatedFilterWidget panel;
        find<QRadioButton>(&panel, "graduatedFilterRadioButton")->click();
        find<QPushButton>(&panel, radial ? "radialGradientButton" : "linearGradientButton")->click();
        find<ImagePointSelectionWidget>(&panel, "centerButton")->model()->setPoint(QPointF(0.3, 0.4), false);
        drag(find<SliderWrapper>(&panel, "sizeSlider"), radial ? 40 : 100);
        drag(find<SliderWrapper>(&panel, "featherSlider"), 50);
        for (const char* side : { "insideButton", "outsideButton" }) {
            find<QPushButton>(&panel, side)->click();
            find<QCheckBox>(&panel, "exposureCheckbox")->click();
            drag(find<SliderWrapper>(&panel, "exposureSlider"),
                 QLatin1String(side) == QLatin1String("insideButton") ? 60 : -60);
        }
        QVXMParams stack(4);
        panel.fillParams(&stack);
        EXPECT_TRUE(stack.gradFiltersEnabled());
        return corrected(&stack);
    }
    Picture finishing(int blend)
    {
        FinishingToolsWidget panel;
        find<QRadioButton>(&panel, "finishingToolsRadioButton")->click();
        find<QCheckBox>(&panel, "exposureCheckbox")->click();
        drag(find<SliderWrapper>(&panel, "exposureSlider"), 80);
        find<QCheckBox>(&panel, "saturationCheckbox")->click();
        drag(find<SliderWrapper>(&panel, "saturationSlider"), -70);
        drag(find<SliderWrapper>(&panel, "strengthSlider"), blend);
        QVXMParams stack(4);
        panel.fillParams(&stack);
        return corrected(&stack);
    }

    QTemporaryDir dir;
    IVXMPlatform* platform = nullptr;
    Picture base;
};

// The picked point's y runs up from the bottom edge; Picture's rows run
// down.
TEST_F(PanelsEngine, RadialFilterBrightensTheCentreAndDarkensTheCorners)
{
    const Picture out = graduated(true);
    ASSERT_EQ(out.w, base.w);
    const auto change = [&](double fx, double fyUp) { return out.around(fx, 1 - fyUp) - base.around(fx, 1 - fyUp); };
    EXPECT_GT(change(0.3, 0.4), 15);
    for (const auto& corner : { std::make_pair(0.0, 0.0), std::make_pair(1.0, 0.0), std::make_pair(0.0, 1.0),
                                std::make_pair(1.0, 1.0) })
        EXPECT_LT(change(corner.first, corner.second), -15) << corner.first << "," << corner.second;

    // Along the row of the centre, the exposure change (as a log ratio, so
    // that the photograph's content counts less) fades across the feather.
    const int cx = int(0.3 * (out.w - 1)), cy = int(0.6 * (out.h - 1));
    const auto ratio = [&](int x) {
        double sum = 0;
        int n = 0;
        for (int y = cy - 4; y <= cy + 4; ++y)
            for (int xx = x - 2; xx <= x + 2; ++xx) {
                sum += std::log((out.luma(xx, y) + 4) / (base.luma(xx, y) + 4));
                ++n;
            }
        return sum / n;
    };
    std::vector<double> profile;
    for (int dx = 0; dx <= out.h / 4; dx += 4)
        profile.push_back(ratio(cx + dx));
    const double inside = profile.front(), outside = profile.back();
    EXPECT_GT(inside, 0.1);
    EXPECT_LT(outside, -0.1);
    int between = 0;
    for (size_t i = 1; i < profile.size(); ++i) {
        EXPECT_LE(profile[i], profile[i - 1] + 0.08) << i;
        between += profile[i] < inside * 0.8 && profile[i] > outside * 0.8;
    }
    EXPECT_GE(between, 3) << "a gradual change, not a step";
}

TEST_F(PanelsEngine, LinearFilterSplitsAtTheBand)
{
    const Picture out = graduated(false);
    const auto change = [&](double fx, double fy) { return out.around(fx, fy) - base.around(fx, fy); };
    // Rows run down: the top of the picture is the TOP layer's.
    for (double fx : { 0.1, 0.5, 0.9 }) {
        EXPECT_GT(change(fx, 0.05), 15) << fx;
        EXPECT_LT(change(fx, 0.95), -15) << fx;
    }
    // Row by row (as a log ratio over the whole width, so that the
    // photograph's content counts less) the change goes from the top's to
    // the bottom's once, around the centre's row (0.4 from the bottom).
    const auto row = [&](int y) {
        double sum = 0;
        for (int x = 0; x < out.w; ++x)
            sum += std::log((out.luma(x, y) + 4) / (base.luma(x, y) + 4));
        return sum / out.w;
    };
    int flips = 0;
    int flipAt = -1;
    double last = row(0);
    for (int y = 1; y < out.h; ++y) {
        const double now = row(y);
        if ((now < 0) != (last < 0)) {
            ++flips;
            flipAt = y;
        }
        last = now;
    }
    EXPECT_EQ(flips, 1);
    EXPECT_NEAR(double(flipAt) / out.h, 0.6, 0.2);
}

TEST_F(PanelsEngine, FinishingBlendMixesTheLayerIn)
{
    const Picture none = finishing(0);
    const Picture full = finishing(100);
    const Picture half = finishing(50);
    ASSERT_EQ(none.rgba.size(), base.rgba.size());
    double offNone = 0, offFull = 0, offHalf = 0;
    for (size_t i = 0; i < base.rgba.size(); ++i) {
        if (i % 4 == 3)
            continue;
        offNone = std::max(offNone, std::fabs(double(none.rgba[i]) - base.rgba[i]));
        offFull += std::fabs(double(full.rgba[i]) - base.rgba[i]);
        offHalf += std::fabs(double(half.rgba[i]) - (double(base.rgba[i]) + full.rgba[i]) / 2.0);
    }
    const double samples = base.rgba.size() * 3.0 / 4.0;
    EXPECT_LE(offNone, 1.0) << "blend 0 leaves the correction as it was";
    EXPECT_GT(offFull / samples, 10.0) << "blend 100 changes it";
    EXPECT_LT(offHalf / samples, 1.5) << "blend 50 lands halfway";
}

} // namespace
