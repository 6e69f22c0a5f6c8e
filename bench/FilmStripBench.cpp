// The film strip with 200 open documents whose thumbnails are in the
// process pixmap cache, 1280 pixels wide, offscreen: the model rebuild, a
// paint of the visible part, one page step of the scroll bar with its
// repaint and the measurement of the visible range, beside QPainter
// drawing the same visible pixmaps into an image of the same size.
#include <benchmark/benchmark.h>

#include <memory>

#include <QApplication>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QScrollBar>
#include <QTemporaryDir>

#include "Environment.h"
#include "FilmStripWidget.h"
#include "OpenFileManager.h"
#include "VxmImage.h"

namespace {

const int kDocuments = 200;

struct Strip {
    QTemporaryDir home;
    OpenFileManager files { nullptr, 1 };
    std::unique_ptr<FilmStripWidget> widget;
    QListView* list = nullptr;

    Strip()
    {
        Environment::setProductId("Vexmoor Editor");
        Environment::setWorkDirectory(home.path());
        widget.reset(new FilmStripWidget);
        widget->setFileManager(&files);
        widget->toggle(true);
        QList<SharedVxmImage> images;
        for (int i = 0; i < kDocuments; ++i) {
            const QString path = QStringLiteral("/photos/bench-%1.jpg").arg(i);
            images << SharedVxmImage(new VxmImage(path), &QObject::deleteLater);
            QPixmap pixmap(Environment::thumbnailSize());
            pixmap.fill(QColor::fromHsv(i * 37 % 360, 180, 200));
            QPixmapCache::insert(path, pixmap);
        }
        files.addImages(images, false);
        files.setCurrentFileIndex(3);
        widget->resize(1280, 159);
        widget->show();
        QApplication::processEvents();
        list = widget->findChild<QListView*>("filmStrip");
    }
};

Strip& strip()
{
    static Strip* s = new Strip;
    return *s;
}

void paintVisible(QImage& image)
{
    strip().list->viewport()->render(&image);
}

void BM_ModelRebuild(benchmark::State& state)
{
    Strip& s = strip();
    const QList<SharedVxmImage> images = s.files.images();
    for (auto _ : state) {
        emit s.files.openImagesChanged(images);
        // The replaced model goes with the next turn of the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        benchmark::DoNotOptimize(s.list->model());
    }
}

void BM_VisiblePaint(benchmark::State& state)
{
    Strip& s = strip();
    s.list->horizontalScrollBar()->setValue(0);
    QApplication::processEvents();
    QImage image(s.list->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        paintVisible(image);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_VisiblePaintFloor(benchmark::State& state)
{
    Strip& s = strip();
    s.list->horizontalScrollBar()->setValue(0);
    QApplication::processEvents();
    QImage image(s.list->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<std::pair<QPoint, QPixmap>> visible;
    for (int row = 0; row < s.list->model()->rowCount(); ++row) {
        const QRect rect = s.list->visualRect(s.list->model()->index(row, 0));
        if (!rect.intersects(s.list->viewport()->rect()))
            continue;
        QPixmap pixmap;
        QPixmapCache::find(s.list->model()->index(row, 0).data().toString(), &pixmap);
        visible.emplace_back(QPoint(rect.left() + 1, 1), pixmap);
    }
    for (auto _ : state) {
        QPainter painter(&image);
        for (const auto& item : visible)
            painter.drawPixmap(item.first, item.second);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["items"] = double(visible.size());
}

void BM_ScrollPageStep(benchmark::State& state)
{
    Strip& s = strip();
    QScrollBar* bar = s.list->horizontalScrollBar();
    bar->setValue(0);
    QImage image(s.list->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        if (bar->value() >= bar->maximum())
            bar->setValue(0);
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        paintVisible(image);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_VisibleRange(benchmark::State& state)
{
    Strip& s = strip();
    s.list->horizontalScrollBar()->setValue(40);
    for (auto _ : state)
        benchmark::DoNotOptimize(s.widget->visibleRange());
}

BENCHMARK(BM_ModelRebuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VisiblePaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VisiblePaintFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollPageStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VisibleRange)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The strip's fold state goes into a settings folder of this run.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
