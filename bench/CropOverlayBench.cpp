// One repaint of a 2560 x 1440 crop overlay for each guide style while the
// frame moves (the work of one mouse move during a drag), offscreen, beside
// the floor: filling the dimmed region alone with one QPainter.

#include "CropOverlay.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <benchmark/benchmark.h>

namespace {

constexpr int kWidth = 2560;
constexpr int kHeight = 1440;

// The frame's relative place for step i: a slow walk inside the image.
QRectF frameAt(int i)
{
    const double t = (i % 100) / 100.0;
    return QRectF(0.05 + 0.3 * t, 0.1 + 0.2 * t, 0.5, 0.5);
}

void BM_OverlayRepaint(benchmark::State& state)
{
    QWidget parent;
    parent.resize(kWidth, kHeight);
    auto* overlay = new CropOverlay(&parent);
    overlay->setMaxCropSize(QSizeF(6000, 4000));
    overlay->setFreeResizeMode();
    overlay->setFrameStyle(CropOverlay::FrameStyle(state.range(0)));
    QImage target(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    int i = 0;
    for (auto _ : state) {
        overlay->setCropRect(RectFrame(frameAt(i++)));
        target.fill(Qt::transparent);
        overlay->render(&target, QPoint(), QRegion(), QWidget::RenderFlags());
        benchmark::DoNotOptimize(target.bits());
    }
    static const char* names[] = { "Grid", "Thirds", "GoldenRatio", "GoldenSpiral" };
    state.SetLabel(names[state.range(0)]);
}
BENCHMARK(BM_OverlayRepaint)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_DimmedRegionFloor(benchmark::State& state)
{
    QWidget parent;
    parent.resize(kWidth, kHeight);
    CropOverlay overlay(&parent);
    overlay.setMaxCropSize(QSizeF(6000, 4000));
    const QRectF image = overlay.imageFrame();
    QImage target(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    int i = 0;
    for (auto _ : state) {
        const QRectF rel = frameAt(i++);
        const QRectF crop(image.x() + rel.x() * image.width(), image.y() + rel.y() * image.height(),
                          rel.width() * image.width(), rel.height() * image.height());
        target.fill(Qt::transparent);
        QPainter painter(&target);
        QPainterPath outer;
        outer.addRect(image);
        QPainterPath inner;
        inner.addRect(crop);
        painter.fillPath(outer.subtracted(inner), QColor(0, 0, 0, 127));
        painter.end();
        benchmark::DoNotOptimize(target.bits());
    }
}
BENCHMARK(BM_DimmedRegionFloor)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
