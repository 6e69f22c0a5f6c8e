// Writes before/after sheets of the built-in presets for a person to look
// at: for every photograph and preset group one PNG with the original and
// each preset's correction (the preview, through the engine host and the
// outside libraries of the program's folder), and prints per preset the
// mean brightness, contrast (spread of brightness), colourfulness and the
// mean change from the original.
//   lumvane_preset_before_after <photo folder> <output folder> [photo names...]
// Without names every PNG and JPEG of the folder is used.

#include <QGuiApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <memory>

#include "BuiltInPresets.h"
#include "Environment.h"
#include "IVXMAIEngine.h"
#include "Preset.h"
#include "PresetFile.h"
#include "PresetGroup.h"
#include "QVXMPlatform.h"

namespace {

// Scene groups are read only while some scene-detection engine is
// installed; this one is never run.
class NoSceneEngine : public IVXMAIEngine {
public:
    // Both run calls give the same fixed answer without reading the pixels, so the engine can
    // stand installed without doing any work.
    VXMAIDetection run(const uint8_t*, int, int, int, int, int, int, int32_t*, int32_t*, int32_t*) override
    {
        return none();
    }
    VXMAIDetection runWithDetection(const uint8_t*, int, int, int, int, int, int, const VXMAIDetection*) override
    {
        return none();
    }
    bool accepts(const VXMAIDetection*) override { return false; }
    void reserved3() override { }
    void reserved4() override { }
    VXMAIModelInfo modelInfo(int) override { return {}; }
    void reserved6() override { }
    void reserved7() override { }
    // Nothing to free: the engine is a local object of main() and ends with it.
    void release() override { }

private:
    static VXMAIDetection none() { return { -1, 0, 0, 0, 0, 0 }; }
};

// The fields are averages over all pixels of one image, so photographs of different sizes can be
// compared.
struct Measures {
    double brightness = 0; // mean luma, 0..255
    double contrast = 0; // standard deviation of luma
    double colour = 0; // mean of max - min of the three samples
    double change = 0; // mean absolute sample difference to the reference
};

// Gathers all sums in one pass and divides at the end. The image must have at least one pixel, and
// the reference must cover the same width and height, as both are read at the same positions.
Measures measure(const QImage& image, const QImage& reference)
{
    Measures m;
    double sum = 0, sumSquares = 0, colour = 0, change = 0;
    const int n = image.width() * image.height();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // The Rec. 709 weights add up to 1, so white gives 255 and a grey pixel its own sample
            // value.
            const double luma = 0.2126 * qRed(p) + 0.7152 * qGreen(p) + 0.0722 * qBlue(p);
            sum += luma;
            sumSquares += luma * luma;
            // Zero for any grey; a pixel of 200, 100, 50 gives 150.
            colour += std::max({ qRed(p), qGreen(p), qBlue(p) }) - std::min({ qRed(p), qGreen(p), qBlue(p) });
            const QRgb r = reference.pixel(x, y);
            // Absolute differences, so that a brighter red does not cancel a darker green: +10,
            // -10 and 0 give 20 / 3, about 6.7.
            change += (std::abs(qRed(p) - qRed(r)) + std::abs(qGreen(p) - qGreen(r)) + std::abs(qBlue(p) - qBlue(r)))
                / 3.0;
        }
    }
    m.brightness = sum / n;
    // The spread is the root of the mean square less the squared mean: lumas 0 and 200 give 20000
    // - 10000, so 100. For a flat image rounding can push the difference just below zero, where
    // the root would be NaN; max() prevents that.
    m.contrast = std::sqrt(std::max(0.0, sumSquares / n - m.brightness * m.brightness));
    m.colour = colour / n;
    m.change = change / n;
    return m;
}

// Lays the tiles out row by row, four to a row, each with its caption below.
QImage sheet(const QList<QPair<QString, QImage>>& tiles)
{
    const int columns = 4;
    const int width = 360;
    // The first tile sets the height for all: 1200 x 800 gives 360 * 800 / 1200 = 240. Multiplying
    // first keeps the whole-number division from dropping the ratio. Tiles of another shape are
    // stretched to fit.
    const int height = tiles.isEmpty() ? 0 : width * tiles.first().second.height() / tiles.first().second.width();
    const int caption = 22;
    // Rounds up, so a last row that is not full still gets its place: 5 tiles give (5 + 3) / 4 = 2
    // rows.
    const int rows = (tiles.size() + columns - 1) / columns;
    QImage out(columns * width, rows * (height + caption), QImage::Format_RGB888);
    out.fill(Qt::white);
    QPainter painter(&out);
    for (int i = 0; i < tiles.size(); ++i) {
        // With a height of 240, tile 5 goes to column 1 of row 1, at x 360 and y 262.
        const QRect cell((i % columns) * width, (i / columns) * (height + caption), width, height + caption);
        painter.drawImage(QRect(cell.x(), cell.y(), width, height), tiles[i].second);
        painter.drawText(QRect(cell.x() + 4, cell.y() + height, width - 8, caption), Qt::AlignVCenter,
            tiles[i].first);
    }
    return out;
}

} // namespace

// Returns 2 for missing arguments, 1 at the first preset file, photograph or correction that
// fails, and 0 when every photograph has been worked through. Sheets saved before a failure stay
// in the output folder.
int main(int argc, char** argv)
{
    // Captions need fonts, so a GUI application, but no window is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks its platform plugin here, so the variable has to be set before. A value given by
    // the caller is kept.
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <photo folder> <output folder> [photo names...]\n", argv[0]);
        return 2;
    }
    const QDir photos(QString::fromLocal8Bit(argv[1]));
    const QDir out(QString::fromLocal8Bit(argv[2]));
    // Makes missing parent folders too, and is content with a folder that is already there.
    QDir().mkpath(out.path());
    QStringList names;
    for (int i = 3; i < argc; ++i)
        names << QString::fromLocal8Bit(argv[i]);
    // Sorted by name, and only files directly in the folder; subfolders are not searched.
    if (names.isEmpty())
        names = photos.entryList({ "*.png", "*.jpg", "*.jpeg" }, QDir::Files, QDir::Name);

    // Removed with its content when main() returns.
    QTemporaryDir work;
    Environment::setProductId("Lumvane Photo");
    Environment::setBinDirectory(QGuiApplication::applicationDirPath());
    Environment::setWorkDirectory(work.path());
    NoSceneEngine engine;
    // Must be in place before the first preset file is read, or the scene groups would be left
    // out.
    Environment::setAiEngine(&engine);

    // The groups taken from the files belong to main() from here on and are deleted at its end.
    QList<PresetGroup*> groups;
    for (const QString& file : BuiltInPresets::files()) {
        const PresetFile read = PresetFile::fromFile(file, true, true);
        if (read.hasError() || read.groups().isEmpty()) {
            std::fprintf(stderr, "cannot read %s\n", qUtf8Printable(file));
            return 1;
        }
        groups << read.groups();
    }
    // Reading is over, so the engine is taken out again before any correction runs.
    Environment::setAiEngine(nullptr);

    for (const QString& name : names) {
        QVXMPlatform bridge(QVXMPlatform::LOWRES_ONLY);
        if (bridge.loadImageFromFile(photos.filePath(name), nullptr, 1200) != 0) {
            std::fprintf(stderr, "cannot load %s\n", qUtf8Printable(name));
            return 1;
        }
        QImage original;
        bridge.getImage(original, true, false);
        original = original.convertToFormat(QImage::Format_RGB888);
        // Measured against itself the change is 0, so it is not printed.
        const Measures before = measure(original, original);
        std::printf("%s  original: brightness %5.1f contrast %5.1f colour %5.1f\n", qUtf8Printable(name),
            before.brightness, before.contrast, before.colour);

        for (PresetGroup* group : qAsConst(groups)) {
            // The original comes first, and so also sets the tile height of the sheet.
            QList<QPair<QString, QImage>> tiles { { QStringLiteral("original"), original } };
            for (const QSharedPointer<Preset>& preset : group->presets()) {
                QVXMParams stack(preset->paramsStack());
                // Each preset gets a detector of its own, which the pointer frees at the end of
                // the round.
                std::unique_ptr<VXMDetector> detector(QVXMPlatform::defaultDetector());
                if (bridge.applyCorrection(&stack, detector.get(), QVXMAIDetection(), false) != 0) {
                    std::fprintf(stderr, "%s: %s failed\n", qUtf8Printable(name), qUtf8Printable(preset->name()));
                    return 1;
                }
                QImage corrected;
                // The first flag chooses the picture: true gave the original above, false gives
                // the corrected one.
                bridge.getImage(corrected, false, false);
                corrected = corrected.convertToFormat(QImage::Format_RGB888);
                // Compared with the original and not with the preset before, so the printed
                // changes do not depend on the order of the presets.
                const Measures m = measure(corrected, original);
                std::printf("  %-24s %-28s brightness %5.1f contrast %5.1f colour %5.1f change %5.1f\n",
                    qUtf8Printable(group->name(QStringLiteral("en"))), qUtf8Printable(preset->name()), m.brightness,
                    m.contrast, m.colour, m.change);
                tiles << qMakePair(preset->name(), corrected);
            }
            // The group's place in the list serves as its file's place in files(), which holds
            // while each file gives exactly one group. A photograph beach.jpg and a preset file
            // warm.xyz give beach_warm.png.
            const QString stem = QFileInfo(name).completeBaseName() + QLatin1Char('_')
                + QFileInfo(BuiltInPresets::files().at(groups.indexOf(group))).completeBaseName();
            sheet(tiles).save(out.filePath(stem + QStringLiteral(".png")));
        }
    }
    qDeleteAll(groups);
    return 0;
}
