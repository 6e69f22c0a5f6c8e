// The preset thumbnail grid over a catalogue of 400 presets (10 groups of
// 40, one open), offscreen, with thumbnails delivered as the processor
// delivers them (1200 pixels wide): building every tile after a model
// reset, one 120-pixel scroll step through the open group with the
// viewport repainted, and one thumbnail arriving with its tile repainted;
// beside QPainter drawing the visible tiles' images, already at tile size.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>

#include <memory>
#include <utility>
#include <vector>

#include "Environment.h"
#include "Preset.h"
#include "PresetGroup.h"
#include "PresetItem.h"
#include "PresetModel.h"
#include "PresetThumbnailCategoryView.h"
#include "ThumbnailWidget.h"

namespace {

const int kGroups = 10;
// Must not exceed 100, or the uids built in Grid's constructor would overlap between groups.
const int kPresetsPerGroup = 40;

QImage render(int width, int height, int seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    // The remainder keeps the hue within the 0 to 359 that fromHsv accepts: seed 40 gives 1480 %
    // 360 = 40. The fill covers the whole image, whose pixels are uninitialised until then.
    gradient.setColorAt(0, QColor::fromHsv(seed * 37 % 360, 160, 220));
    gradient.setColorAt(1, QColor::fromHsv(seed * 53 % 360, 200, 90));
    painter.fillRect(image.rect(), gradient);
    return image;
}

// Model, view and catalogue shared by the benchmarks. They expect to find the first group open,
// its thumbnails delivered and the layout settled, so a benchmark that disturbs this has to put it
// back.
struct Grid {
    QList<PresetGroup*> groups;
    PresetModel model;
    PresetThumbnailCategoryView view;
    QImage first = render(1200, 900, 1);
    QImage second = render(1200, 900, 2);

    Grid()
    {
        Environment::setProductId("Lumvane Photo");
        for (int g = 0; g < kGroups; ++g) {
            auto* group = new PresetGroup(QStringLiteral("Group %1").arg(g));
            for (int p = 0; p < kPresetsPerGroup; ++p) {
                auto preset = QSharedPointer<Preset>::create();
                preset->setName(QStringLiteral("Preset %1-%2").arg(g).arg(p));
                // Unique across groups: preset 7 of group 3 gets 308, and group 4 starts at 401.
                // deliverAll() also uses it as the seed of the picture.
                preset->setUid(g * 100 + p + 1);
                group->appendPreset(preset);
            }
            groups << group;
        }
        // The view is attached before the groups go in, so it builds its tiles through the same
        // model reset that BM_BuildAllTiles measures.
        view.setModel(&model);
        model.setPresetGroups(groups);
        groups.first()->expand();
        deliverAll();
        view.resize(322, 800);
        view.show();
        settle();
    }

    // Layout requests climb one level per turn of the event loop.
    static void settle()
    {
        // A fixed number of turns, not a wait for an idle queue; deeper widget nesting would need
        // more.
        for (int i = 0; i < 6; ++i)
            QApplication::processEvents();
    }

    void deliverAll()
    {
        for (PresetGroup* group : qAsConst(groups))
            for (const QSharedPointer<Preset>& preset : group->presets())
                model.setThumbnailForPreset(preset, render(1200, 900, preset->uid()), false);
    }
};

Grid& grid()
{
    // Never deleted: a static object would be destroyed after main() has returned and the
    // QApplication is gone, which widgets don't survive. For the same reason the first call must
    // come after the application exists.
    static Grid* g = new Grid;
    return *g;
}

void BM_BuildAllTiles(benchmark::State& state)
{
    Grid& g = grid();
    for (auto _ : state) {
        g.model.setPresetGroups(g.groups);
        // No event loop turns inside this loop, so objects given to deleteLater() would pile up.
        // Delivering their events here makes each iteration pay for its own clean-up.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        benchmark::DoNotOptimize(g.view.thumbnailWidgetCount());
    }
    // The reset made new items without thumbnails.
    g.deliverAll();
    // Collapsing first makes expand() a real change even if the group still counts as open.
    g.groups.first()->collapse();
    g.groups.first()->expand();
    Grid::settle();
    state.counters["tiles"] = g.view.thumbnailWidgetCount();
}

void BM_ScrollStep(benchmark::State& state)
{
    Grid& g = grid();
    QScrollBar* bar = g.view.verticalScrollBar();
    bar->setValue(0);
    QImage image(g.view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Wraps before a step would be cut short. With a maximum of 500 the values go 120, 240,
        // 360, 480 and then, by way of 0, 120 again.
        if (bar->value() + 120 > bar->maximum())
            bar->setValue(0);
        bar->setValue(bar->value() + 120);
        g.view.viewport()->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["range"] = bar->maximum();
}

// The tiles visible at the top of the open group, drawn from their images
// already scaled to the tile.
void BM_ScrollStepFloor(benchmark::State& state)
{
    Grid& g = grid();
    QScrollBar* bar = g.view.verticalScrollBar();
    bar->setValue(120);
    Grid::settle();
    // The visible part in the coordinates of the scrolled widget, the same ones the tile positions
    // are mapped to below.
    const QRect visible(QPoint(0, bar->value()), g.view.viewport()->size());
    std::vector<std::pair<QPoint, QImage>> tiles;
    for (const QSharedPointer<Preset>& preset : g.groups.first()->presets()) {
        ThumbnailWidget* tile = g.view.thumbnailWidget(g.model.indexFor(preset));
        const QPoint at = tile->mapTo(g.view.widget(), QPoint(0, 0));
        if (!visible.intersects(QRect(at, tile->size())))
            continue;
        auto* item = static_cast<PresetItem*>(g.model.indexFor(preset).internalPointer());
        // Subtracting the corner turns content into viewport coordinates: a tile at 300 is drawn
        // at 180 when scrolled by 120. Scaling, 1200 by 900 down to 132 by 99, happens here so
        // that the loop measures drawing alone.
        tiles.emplace_back(at - visible.topLeft(), item->thumbnail().scaledToWidth(132, Qt::SmoothTransformation));
    }
    QImage image(g.view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        painter.fillRect(image.rect(), QColor(0x21, 0x23, 0x29));
        for (const auto& tile : tiles)
            painter.drawImage(tile.first, tile.second);
        // The painter has to let go of the image before its pixels are read.
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["tiles"] = double(tiles.size());
}

void BM_ThumbnailArrives(benchmark::State& state)
{
    Grid& g = grid();
    const QSharedPointer<Preset> preset = g.groups.first()->presets().at(3);
    ThumbnailWidget* tile = g.view.thumbnailWidget(g.model.indexFor(preset));
    QImage image(tile->size(), QImage::Format_ARGB32_Premultiplied);
    bool flip = false;
    for (auto _ : state) {
        // Alternates two pictures, so no delivery repeats the one before and could pass as
        // unchanged.
        flip = !flip;
        g.model.setThumbnailForPreset(preset, flip ? g.first : g.second, false);
        tile->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}

BENCHMARK(BM_BuildAllTiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollStepFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThumbnailArrives)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // The environment has to be ready before QApplication reads it. A platform chosen by the
    // caller is respected; otherwise no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings go to a temporary folder, so the user's own are neither read nor changed. Declared
    // before app, it is removed after the application is destroyed.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    // Comes after QApplication, which takes its own options out of argv first.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
