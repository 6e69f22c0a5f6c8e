// Loading the five look trees as the main window does at start, beside a
// bare directory walk that lists the same files (the floor).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include "LookDirectoryLoader.h"
#include "LookFile.h"
#include "LookGroup.h"

namespace {

const char* const kTrees[] = { "looks/Input", "looks/Output", "bin/lut/sky", "bin/lut/foliage/green",
    "bin/lut/foliage/brown" };
const char* const kPrefixes[] = { "", "", "", "foliage/", "foliage/" };

// 2,000 cube files in 100 folders over the five trees; every second folder
// is described by a localize.xml.
struct Fixture {
    Fixture()
    {
        for (int folder = 0; folder < 100; ++folder) {
            const QString path = dir.filePath(QStringLiteral("%1/Group%2").arg(kTrees[folder % 5]).arg(folder));
            QDir().mkpath(path);
            QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><looks><group><names>"
                             "<name lang=\"en\">Group</name><name lang=\"de\">Gruppe</name></names>";
            for (int i = 0; i < 20; ++i) {
                const QString name = QStringLiteral("Look%1.cube").arg(i);
                QFile cube(path + "/" + name);
                cube.open(QIODevice::WriteOnly);
                cube.write("LUT_3D_SIZE 2\n");
                xml += "<look><names><name lang=\"en\">" + name.toUtf8() + "</name></names><filename>"
                    + name.toUtf8() + "</filename><order>" + QByteArray::number(i) + "</order></look>";
            }
            if (folder % 2 == 0) {
                QFile file(path + "/localize.xml");
                file.open(QIODevice::WriteOnly);
                file.write(xml + "</group></looks>");
            }
        }
    }
    QTemporaryDir dir;
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

void BM_LoadFiveTrees(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        int looks = 0;
        for (int t = 0; t < 5; ++t) {
            LookDirectoryLoader loader(f.dir.filePath(kTrees[t]));
            loader.load(QString::fromLatin1(kPrefixes[t]));
            for (LookGroup* group : loader.groups())
                looks += group->looks().size();
            state.PauseTiming();
            qDeleteAll(loader.groups());
            qDeleteAll(loader.files());
            state.ResumeTiming();
        }
        if (looks != 2000)
            state.SkipWithError("wrong look count");
    }
}
BENCHMARK(BM_LoadFiveTrees)->Unit(benchmark::kMillisecond);

void BM_BareWalkFloor(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        int files = 0;
        for (const char* tree : kTrees) {
            QDirIterator it(f.dir.filePath(tree), QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                it.next();
                files += it.fileName().endsWith(QLatin1String(".cube"));
            }
        }
        benchmark::DoNotOptimize(files);
    }
}
BENCHMARK(BM_BareWalkFloor)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
