// The histogram of a known image in a real window: the real engine host
// with the outside libraries of build/bin, a screen grab of the block.
// Runs on a private virtual display; with LUMVANE_SCREENSHOT_DIR set the
// grab is also written there.
#include "ColorGradeWidget.h"
#include "Histogram.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include "Environment.h"
#include "QVXMPlatform.h"

namespace {

const QRgb kBackground = qRgb(61, 61, 61);

// Accepts 57 to 65 in each channel.
bool nearBackground(QRgb c)
{
    return std::abs(qRed(c) - 61) <= 4 && std::abs(qGreen(c) - 61) <= 4 && std::abs(qBlue(c) - 61) <= 4;
}

// Left half (64, 128, 192), right half white.
QImage twoColourPicture()
{
    QImage image(64, 48, QImage::Format_RGB888);
    // Columns 0 to 31 get the colour and 32 to 63 white, so each channel of the picture holds
    // exactly two values, and so two bins.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, x < 32 ? qRgb(64, 128, 192) : qRgb(255, 255, 255));
    return image;
}

// The pointer must lead to at least 256 entries. Bins come back in ascending order, which the
// comparisons and the luma[0] and luma[1] checks below rely on.
std::vector<int> nonZeroBins(const uint8_t* bins)
{
    std::vector<int> found;
    for (int i = 0; i < 256; ++i)
        if (bins[i])
            found.push_back(i);
    return found;
}

} // namespace

TEST(HistogramWindow, KnownImageShowsSpikesOnlyInItsBins)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Environment::setProductId("Lumvane Photo");
    Environment::setBinDirectory(QStringLiteral(LUMVANE_BIN_DIR));
    Environment::setWorkDirectory(dir.path());
    const QString path = dir.filePath("two-colours.png");
    // PNG is lossless, so the channel values reach the engine unchanged and the bins can be
    // checked exactly.
    ASSERT_TRUE(twoColourPicture().save(path, "PNG"));

    QVXMPlatform platform;
    ASSERT_EQ(platform.loadImageFromFile(path, nullptr, 2400), 0);

    ColorGradeWidget block;
    block.setWindowFlag(Qt::FramelessWindowHint);
    block.resize(420, 200);
    block.move(40, 40);
    block.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&block));
    block.fill(&platform, true, nullptr);

    auto* histogram = block.findChild<Histogram*>("HistoContent");
    ASSERT_TRUE(histogram);
    const VXM_HISTOGRAM& record = histogram->histogram();
    EXPECT_EQ(nonZeroBins(record.histRed), (std::vector<int> { 64, 255 }));
    EXPECT_EQ(nonZeroBins(record.histGreen), (std::vector<int> { 128, 255 }));
    EXPECT_EQ(nonZeroBins(record.histBlue), (std::vector<int> { 192, 255 }));
    const std::vector<int> luma = nonZeroBins(record.histLuma);
    ASSERT_EQ(luma.size(), 2u);
    // The luma of (64, 128, 192) depends on the weights used: the Rec. 601 weights give about 116
    // and the Rec. 709 weights about 119. The range leaves room for both, while white must be
    // exactly 255.
    EXPECT_GE(luma[0], 100);
    EXPECT_LE(luma[0], 130);
    EXPECT_EQ(luma[1], 255);

    // The grab below reads the screen and not the widget, so the window needs time to get there.
    QTest::qWait(200);
    QApplication::processEvents();
    const QPoint origin = histogram->mapToGlobal(QPoint(0, 0));
    const int w = histogram->width();
    const int h = histogram->height();
    // From 256 pixels on, each bin has a column of its own, which the column checks need.
    ASSERT_GE(w, 256);
    const QImage shot = QGuiApplication::primaryScreen()
                            ->grabWindow(0, origin.x(), origin.y(), w, h)
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
    // Equal sizes mean that one pixel of the shot is one widget pixel, so widget coordinates can
    // index it directly.
    ASSERT_EQ(shot.size(), QSize(w, h));
    const QByteArray shots = qgetenv("LUMVANE_SCREENSHOT_DIR");
    if (!shots.isEmpty())
        block.grab().save(QDir(QString::fromLocal8Bit(shots)).filePath("histogram-window.png"));

    // Columns a spike may touch: from the previous bin's column to the next.
    std::vector<int> bins;
    for (const uint8_t* channel : { record.histRed, record.histGreen, record.histBlue, record.histLuma })
        for (int bin : nonZeroBins(channel))
            bins.push_back(bin);
    // The result is truncated: at width 400, bin 64 gives column 100 and bin 255 gives 398.
    auto column = [w](int bin) { return int(float(w) / 256.0f * float(bin)); };
    std::vector<bool> spike(size_t(w), false);
    for (int bin : bins)
        for (int x = column(std::max(bin - 1, 0)); x <= std::min(column(bin + 1), w - 1); ++x)
            spike[size_t(x)] = true;

    // Below the clipping boxes and above the baseline.
    const int top = 22;
    const int bottom = h - 3;
    for (int bin : bins) {
        // The probe sits just above the baseline, where even a low spike shows.
        const QRgb c = shot.pixel(column(bin), bottom - 1);
        EXPECT_FALSE(nearBackground(c)) << "bin " << bin;
    }
    for (int x = 1; x < w - 1; ++x) {
        if (spike[size_t(x)])
            continue;
        for (int y = top; y < bottom; ++y)
            ASSERT_TRUE(nearBackground(shot.pixel(x, y))) << "column " << x << " row " << y;
    }
    // Just right of the middle the exact colour is required. At width 400 this is column 203, past
    // column 201, the last one that the spike of bin 128 may touch.
    EXPECT_EQ(shot.pixel(w / 2 + 3, h / 2), kBackground);
}
