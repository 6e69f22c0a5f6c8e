// The pictures of the noise-preset and lip-type pickers: every one exists
// plain and hovered at both resolutions, and each shows what its name says.

#include <QImage>
#include <QString>

#include <cmath>

#include <gtest/gtest.h>

#include "PickerImages.h"
#include "PickerPictures.h"

namespace {

const char* const kNames[] = {
    "NOISE_Default", "NOISE_Face", "NOISE_NightSky", "NOISE_CameraPhone", "NOISE_Strongest",
    "LIPS_Fine", "LIPS_Medium", "LIPS_Coarse",
};

QImage picture(const char* name, bool active = false, bool doubleSize = false)
{
    return QImage(PickerImages::path(QStringLiteral("VxM_UIDropdown_Images_") + QLatin1String(name), active,
                                     doubleSize));
}

// Mean absolute difference between a pixel's grey and the mean of its four
// neighbours, inside the frame's border: grain and fine detail raise it.
double highFrequencyEnergy(const QImage& image)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    double sum = 0;
    int n = 0;
    for (int y = 3; y < grey.height() - 3; ++y) {
        const uchar* up = grey.constScanLine(y - 1);
        const uchar* line = grey.constScanLine(y);
        const uchar* down = grey.constScanLine(y + 1);
        for (int x = 3; x < grey.width() - 3; ++x) {
            sum += std::abs(line[x] - (up[x] + down[x] + line[x - 1] + line[x + 1]) / 4.0);
            ++n;
        }
    }
    return sum / n;
}

TEST(PickerPicturesTest, EveryPictureExistsPlainAndHoveredAtBothResolutions)
{
    initPickerPictures();
    for (const char* name : kNames) {
        for (bool doubleSize : { false, true }) {
            SCOPED_TRACE(testing::Message() << name << (doubleSize ? " @2x" : ""));
            const QImage plain = picture(name, false, doubleSize);
            const QImage active = picture(name, true, doubleSize);
            const QSize size = doubleSize ? QSize(300, 100) : QSize(150, 50);
            EXPECT_EQ(plain.size(), size);
            EXPECT_EQ(active.size(), size);
            EXPECT_NE(plain, active) << "the hovered picture carries a frame";
            // The frame is thin: the middle is the same picture.
            EXPECT_EQ(plain.pixel(size.width() / 2, size.height() / 2),
                      active.pixel(size.width() / 2, size.height() / 2));
        }
    }
}

TEST(PickerPicturesTest, PicturesShowWhatTheirNamesSay)
{
    initPickerPictures();
    for (bool doubleSize : { false, true }) {
        SCOPED_TRACE(doubleSize ? "@2x" : "1x");
        const double defaultGrain = highFrequencyEnergy(picture("NOISE_Default", false, doubleSize));
        const double strongestGrain = highFrequencyEnergy(picture("NOISE_Strongest", false, doubleSize));
        EXPECT_LT(strongestGrain * 2, defaultGrain) << "the strongest preset filters most";
        const double fine = highFrequencyEnergy(picture("LIPS_Fine", false, doubleSize));
        const double medium = highFrequencyEnergy(picture("LIPS_Medium", false, doubleSize));
        const double coarse = highFrequencyEnergy(picture("LIPS_Coarse", false, doubleSize));
        EXPECT_LT(fine, medium);
        EXPECT_LT(medium, coarse);
    }
}

} // namespace
