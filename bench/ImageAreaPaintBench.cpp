// Repaints of a single image area, offscreen: a 6000 x 4000 document with
// its 2400-pixel preview in a 1600 x 1000 area, at fit, 50 %, 100 % and
// 200 %, in one-image and split display; a 40-pixel pan step at 100 % and
// a zoom step, each with its repaint. The floor of each repaint case is
// QPainter drawing the same source region into an image of the area's
// size at the same scale and smoothing.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 0-7 build/bin/image_area_paint_bench

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPainter>
#include <QTest>

#include <memory>

#include "BenchPictures.h"
#include "FakeEngineHost.h"
#include "ImageItem.h"
#include "ImageModel.h"
#include "QVXMPlatform.h"
#include "SingleImageArea.h"
#include "VxmImage.h"

namespace {

struct Scene {
    FakeEngineHost host;
    SharedVxmImage image;
    std::unique_ptr<SingleImageArea> area;

    Scene()
    {
        const QSize full(6000, 4000);
        const QSize low(2400, 1600);
        host.original = rampPicture(low.width(), low.height(), 40);
        host.corrected = rampPicture(low.width(), low.height(), 90);
        host.originalFull = rampPicture(full.width(), full.height(), 40);
        host.correctedFull = rampPicture(full.width(), full.height(), 90);
        image = SharedVxmImage::create(QStringLiteral("/bench/area.jpg"));
        image->setPlatform(new QVXMPlatform(&host, true, image.data()));
        image->setImageSizes(full, low);
        auto* model = new ImageModel(image.data());
        model->setSize(low, full);
        image->setImageModel(model);
        const VxmImage::ImageTypes all = VxmImage::ORIGINAL_LOWRES | VxmImage::CORRECTED_LOWRES
            | VxmImage::ORIGINAL_FULLRES | VxmImage::CORRECTED_FULLRES;
        image->setAvailableImages(all);
        image->setImages(all);
        image->setLoadStatus(VxmImage::READY);
        area = std::make_unique<SingleImageArea>();
        area->resize(1600, 1000);
        area->show();
        QTest::qWaitForWindowExposed(area.get());
        area->setVxmImage(image);
    }
    ~Scene()
    {
        area.reset();
        image->setPlatform(nullptr);
    }

    // zoom <= 0: fit.
    void show(double zoom, bool split)
    {
        area->setDisplayMode(split ? AbstractImageArea::DISPLAY_SPLIT : AbstractImageArea::DISPLAY_EDITED);
        if (zoom <= 0)
            area->setZoomMode(AbstractImageArea::ZOOM_FIT);
        else
            area->setZoom(float(zoom));
        area->setCenterOn(QPointF(3000, 2000));
        if (split)
            area->setSliderPosition(area->shownRegion().center().x());
        area->viewport()->repaint();
    }
};

Scene& scene()
{
    static Scene s;
    return s;
}

const double kZooms[] = { 0, 0.5, 1.0, 2.0 };

void BM_Repaint(benchmark::State& state)
{
    Scene& s = scene();
    s.show(kZooms[state.range(0)], state.range(1) != 0);
    for (auto _ : state)
        s.area->viewport()->repaint();
    state.SetLabel(QStringLiteral("zoom %1%2").arg(s.area->zoom()).arg(state.range(1) ? " split" : "").toStdString());
}

// The same source region drawn by QPainter into an image of the area's size.
void BM_RepaintFloor(benchmark::State& state)
{
    Scene& s = scene();
    s.show(kZooms[state.range(0)], false);
    const QImage source = s.area->editedItem()->getImage();
    const QRectF region = s.area->shownRegion(); // full-resolution scene units
    const double toSource = double(source.width()) / 6000.0;
    const QRectF sourceRect(region.x() * toSource, region.y() * toSource, region.width() * toSource,
        region.height() * toSource);
    const QRectF target = s.area->mapFromScene(region).boundingRect();
    QImage out(s.area->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&out);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter.drawImage(target, source, sourceRect);
        painter.end();
        benchmark::DoNotOptimize(out.constBits());
    }
    state.SetLabel(QStringLiteral("zoom %1, source %2 px wide").arg(s.area->zoom()).arg(source.width()).toStdString());
}

void BM_PanStep(benchmark::State& state)
{
    Scene& s = scene();
    s.show(1.0, false);
    int direction = 1;
    int steps = 0;
    for (auto _ : state) {
        QTest::keyClick(s.area.get(), direction > 0 ? Qt::Key_Right : Qt::Key_Left);
        s.area->viewport()->repaint();
        if (++steps % 20 == 0)
            direction = -direction;
    }
}

void BM_ZoomStep(benchmark::State& state)
{
    Scene& s = scene();
    for (auto _ : state) {
        state.PauseTiming();
        s.show(0.5, false);
        state.ResumeTiming();
        s.area->zoomIn();
        s.area->viewport()->repaint();
    }
}

} // namespace

BENCHMARK(BM_Repaint)
    ->ArgsProduct({ { 0, 1, 2, 3 }, { 0, 1 } })
    ->ArgNames({ "zoom", "split" })
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintFloor)->DenseRange(0, 3)->ArgName("zoom")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoomStep)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
