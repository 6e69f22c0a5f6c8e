// The page grid offscreen: nine 24-megapixel documents with 2400-pixel
// previews in a 3 x 3 grid of 1600 x 1000 pixels. Display into a built
// grid, a shape change with its rebuild, a full repaint, and a zoom-locked
// pan step of the active item with the eight others following; beside the
// nine single areas painted one by one. The documents keep preview-sized
// full-resolution pixels (the views stretch them) to spare memory.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTest>

#include <memory>
#include <vector>

#include "BenchPictures.h"
#include "FakeEngineHost.h"
#include "ImageArea.h"
#include "ImageModel.h"
#include "PageGridView.h"
#include "PageItemWidget.h"
#include "QVXMPlatform.h"
#include "SingleImageArea.h"
#include "VxmImage.h"

namespace {

// The platform keeps using the host by pointer, so the host is declared first and destroyed last.
struct Doc {
    FakeEngineHost host;
    SharedVxmImage image;

    explicit Doc(uint8_t base)
    {
        const QSize full(6000, 4000);
        const QSize low(2400, 1600);
        host.original = rampPicture(low.width(), low.height(), base);
        // The corrected picture differs from the original by 50 levels at its base. The largest
        // base is 20 * 8 = 160, and 210 still fits into a byte.
        host.corrected = rampPicture(low.width(), low.height(), uint8_t(base + 50));
        host.originalFull = host.original;
        host.correctedFull = host.corrected;
        image = SharedVxmImage::create(QStringLiteral("/bench/page.jpg"));
        image->setPlatform(new QVXMPlatform(&host, true, image.data()));
        image->setImageSizes(full, low);
        auto* model = new ImageModel(image.data());
        // Takes the preview size first, the other way round from setImageSizes() above.
        model->setSize(low, full);
        image->setImageModel(model);
        const VxmImage::ImageTypes all = VxmImage::ORIGINAL_LOWRES | VxmImage::CORRECTED_LOWRES
            | VxmImage::ORIGINAL_FULLRES | VxmImage::CORRECTED_FULLRES;
        image->setAvailableImages(all);
        image->setImages(all);
        // Set last, when sizes, model and pictures are in place.
        image->setLoadStatus(VxmImage::READY);
    }
    // The image is shared and may outlive this object, so it has to let go of the platform while
    // the host still exists.
    ~Doc() { image->setPlatform(nullptr); }
};

struct Page {
    std::vector<std::unique_ptr<Doc>> docs;
    QList<SharedVxmImage> images;
    // Declared last, so the grid is destroyed before the images and documents it shows.
    std::unique_ptr<PageGridView> grid;

    Page()
    {
        for (int i = 0; i < 9; ++i) {
            docs.push_back(std::make_unique<Doc>(uint8_t(20 * i)));
            images.append(docs.back()->image);
        }
        grid = std::make_unique<PageGridView>();
        grid->resize(1600, 1000);
        grid->show();
        // repaint() does nothing for a widget that is not visible, so the window has to be up
        // before anything is measured.
        QTest::qWaitForWindowExposed(grid.get());
        grid->displayImages(images, 3, 3);
        grid->setCurrentImage(images[0]);
        // Delivers the pending layout and paint events, which would otherwise fall into the first
        // measurement.
        QApplication::processEvents();
    }
};

Page& page()
{
    static Page p;
    return p;
}

void BM_DisplayIntoBuiltGrid(benchmark::State& state)
{
    Page& p = page();
    for (auto _ : state) {
        // Same images and same shape as the grid already has.
        p.grid->displayImages(p.images, 3, 3);
        p.grid->setCurrentImage(p.images[0]);
        p.grid->repaint();
    }
}

void BM_ShapeChangeRebuild(benchmark::State& state)
{
    Page& p = page();
    bool wide = false;
    for (auto _ : state) {
        // The grid starts as 3 x 3, so the first pass goes to 9 x 1 and each later one changes the
        // shape again. Both shapes hold nine images.
        wide = !wide;
        p.grid->displayImages(p.images.mid(0, 9), wide ? 9 : 3, wide ? 1 : 3);
        p.grid->setCurrentImage(p.images[0]);
        p.grid->repaint();
        // No event loop runs between iterations, so widgets released with deleteLater() would pile
        // up. Deleting them is part of the measured rebuild.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // An odd number of iterations ends in the wide shape; the other benchmarks share this grid and
    // expect 3 x 3.
    p.grid->displayImages(p.images, 3, 3);
    p.grid->setCurrentImage(p.images[0]);
}

void BM_FullRepaint(benchmark::State& state)
{
    Page& p = page();
    for (auto _ : state)
        p.grid->repaint();
}

void BM_LockedPanStep(benchmark::State& state)
{
    Page& p = page();
    // Locked before the zoom is set, so that the other areas can follow it too.
    p.grid->toggleZoomLock(true);
    ImageArea* active = p.grid->imageAreas()[0];
    active->setZoom(1.0f);
    int step = 0;
    for (auto _ : state) {
        step = (step + 1) % 20;
        // The step runs from 0 to 19, so x goes from 2000 to 2760 and then jumps back, well inside
        // the width of 6000. Two successive centres always differ, so no step is empty.
        active->setCenterOn(QPointF(2000 + 40 * step, 2000));
        p.grid->repaint();
    }
    // The grid is shared, so the lock must not stay on for later benchmarks.
    p.grid->toggleZoomLock(false);
}

void BM_NineAreasFloor(benchmark::State& state)
{
    Page& p = page();
    // Each viewport is repainted by a call of its own, without the grid around it, for comparison
    // with BM_FullRepaint.
    for (auto _ : state)
        for (ImageArea* area : p.grid->imageAreas())
            if (auto* inner = qobject_cast<SingleImageArea*>(area->imageArea()))
                inner->viewport()->repaint();
}

} // namespace

BENCHMARK(BM_DisplayIntoBuiltGrid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShapeChangeRebuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LockedPanStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NineAreasFloor)->Unit(benchmark::kMillisecond);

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
