// Draws the pictures of the colour panel's look pickers: a scene drawn
// here (a sky with clouds over a horizon, or leaves and grass in green or
// brown) with the built-in look of the picture's name applied, plain and
// with a highlight frame for the hovered row, at 150 x 50 and 300 x 100.
// Writes the PNGs and a resource list naming them into the folder given.
//
// look_pictures <output folder>

#include <cmath>
#include <cstdio>
#include <cstdint>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTextStream>

#include "BuiltinLooks.h"

namespace {

enum class Scene { Sky, Green, Brown };

// One picker's pictures: word goes into the file names, folder is the prefix of the looks' paths,
// and scene is what the looks are applied to.
struct Set {
    const char* word;
    const char* folder;
    Scene scene;
    std::vector<const char*> names;
};

// Folder, name and ".cube" together must equal a built-in look's relativePath, such as
// "sky/Royal.cube"; a name without a match ends the program with an error.
const Set kSets[] = {
    { "SKYENHANCE", "sky/", Scene::Sky, { "Royal", "Cerulean", "Aquamarine", "NightEnhance", "NightSky", "Sunset" } },
    { "GREENFOLIAGE", "foliage/green/", Scene::Green,
      { "MaxGreen", "Goldenrod", "Evergreen", "TropicalJungle", "ForestGreen" } },
    { "BROWNFOLIAGE", "foliage/brown/", Scene::Brown, { "Mahogany", "BurntSienna", "Sepia", "Clay", "Autumn" } },
};

// A small fixed sequence, so every build draws the same pictures.
struct Sequence {
    uint32_t state = 20211221u;
    double next()
    {
        // Unsigned arithmetic wraps at 32 bits, which serves as the modulus of this linear
        // congruential generator.
        state = state * 1664525u + 1013904223u;
        // Drops the low 8 bits, the least random ones in such a generator, and divides the other
        // 24 by 2^24, so the result is at least 0 and below 1.
        return (state >> 8) / double(1u << 24);
    }
};

// Draws in units of 150 x 50 whatever the scale; the painter's transform enlarges them. The
// sequence starts afresh on each call, so both sizes show the same clouds or leaves. Adding or
// removing a next() call shifts everything drawn after it.
QImage drawScene(Scene scene, int scale)
{
    const int w = 150 * scale;
    const int h = 50 * scale;
    QImage image(w, h, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    Sequence random;
    if (scene == Scene::Sky) {
        QLinearGradient sky(0, 0, 0, 38);
        sky.setColorAt(0, QColor(52, 104, 186));
        sky.setColorAt(1, QColor(150, 190, 228));
        // The image starts uninitialised. This fill covers rows 0 to 38 and the land below covers
        // 38 to 50, so no pixel is left undefined.
        painter.fillRect(QRectF(0, 0, 150, 38), sky);
        painter.setPen(Qt::NoPen);
        for (int i = 0; i < 14; ++i) {
            const double x = random.next() * 150;
            const double y = 6 + random.next() * 20;
            const int grey = 225 + int(random.next() * 30);
            painter.setBrush(QColor(grey, grey, grey, 200));
            painter.drawEllipse(QPointF(x, y), 8 + random.next() * 10, 3 + random.next() * 4);
        }
        // Painted after the clouds, so it covers the parts of them that hang below the horizon.
        QLinearGradient land(0, 38, 0, 50);
        land.setColorAt(0, QColor(70, 84, 60));
        land.setColorAt(1, QColor(40, 46, 34));
        painter.fillRect(QRectF(0, 38, 150, 12), land);
    } else {
        const bool green = scene == Scene::Green;
        painter.fillRect(QRectF(0, 0, 150, 50), green ? QColor(34, 62, 28) : QColor(62, 40, 24));
        painter.setPen(Qt::NoPen);
        for (int i = 0; i < 90; ++i) {
            const double x = random.next() * 150;
            const double y = random.next() * 36;
            const double t = random.next();
            // One t drives hue and saturation together, so leaves vary along a single colour
            // range. Either branch takes one number from the sequence, which keeps the green and
            // brown scenes identical in layout.
            const QColor leaf = green ? QColor::fromHsvF(0.22 + 0.1 * t, 0.55 + 0.3 * t, 0.45 + 0.4 * random.next())
                                      : QColor::fromHsvF(0.04 + 0.06 * t, 0.6 + 0.3 * t, 0.4 + 0.4 * random.next());
            painter.setBrush(leaf);
            painter.save();
            painter.translate(x, y);
            // Half a turn is enough, as an ellipse looks the same after 180 degrees.
            painter.rotate(random.next() * 180);
            painter.drawEllipse(QPointF(0, 0), 6, 2.5);
            painter.restore();
        }
        for (int i = 0; i < 160; ++i) {
            const double x = random.next() * 150;
            const double t = random.next();
            painter.setPen(QPen(green ? QColor::fromHsvF(0.25 + 0.06 * t, 0.7, 0.5 + 0.3 * t)
                                      : QColor::fromHsvF(0.08 + 0.04 * t, 0.65, 0.45 + 0.3 * t),
                                0.8));
            // A blade grows from the bottom edge to a tip between y = 36 and 44, leaning up to 3
            // units either way. The lean uses the same t as the colour: t = 0 leans 3 to the left
            // and is the darkest.
            painter.drawLine(QPointF(x, 50), QPointF(x + (t - 0.5) * 6, 36 + random.next() * 8));
        }
    }
    painter.end();
    return image;
}

// Runs map over each pixel in place, with red, green and blue as floats from 0 to 1. The cast to
// QRgb relies on the 32-bit format that drawScene creates.
void applyLook(QImage* image, void (*map)(float[3]))
{
    for (int y = 0; y < image->height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image->scanLine(y));
        for (int x = 0; x < image->width(); ++x) {
            float c[3] = { qRed(line[x]) / 255.0f, qGreen(line[x]) / 255.0f, qBlue(line[x]) / 255.0f };
            map(c);
            // A look may leave the 0 to 1 range, so the result is clamped before it is rounded:
            // 1.2 gives 255, -0.1 gives 0 and 0.5 gives 128. fmax also turns a NaN into 0.
            const auto channel = [](float v) { return int(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255.0f)); };
            line[x] = qRgb(channel(c[0]), channel(c[1]), channel(c[2]));
        }
    }
}

QImage highlighted(const QImage& image, int scale)
{
    // QImage shares its pixels until one copy is painted on, so the caller's plain image stays
    // unframed.
    QImage framed = image;
    QPainter painter(&framed);
    QPen pen(QColor(255, 178, 60), 1.5 * scale);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    // Half the pen width, since a pen is centred on its line: the frame's outer edge then meets
    // the image's edge. At scale 2 the pen is 3 wide, the inset 1.5 and the rectangle 297 x 97.
    const double inset = 0.75 * scale;
    painter.drawRect(QRectF(inset, inset, framed.width() - 2 * inset, framed.height() - 2 * inset));
    painter.end();
    return framed;
}

} // namespace

// Returns 2 for wrong usage and 1 for a failure. The first failure ends the run, leaving the
// pictures written so far in the folder.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: look_pictures <output folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "look_pictures: cannot make %s\n", argv[1]);
        return 1;
    }
    QStringList files;
    for (const Set& set : kSets) {
        for (const char* name : set.names) {
            const std::string path = std::string(set.folder) + name + ".cube";
            void (*map)(float[3]) = nullptr;
            // Goes through the whole list without stopping, so the last of several equal paths
            // would win.
            for (const BuiltinLook& look : builtinLooks())
                if (look.relativePath == path)
                    map = look.map;
            if (!map) {
                std::fprintf(stderr, "look_pictures: no built-in look %s\n", path.c_str());
                return 1;
            }
            for (int scale : { 1, 2 }) {
                QImage plain = drawScene(set.scene, scale);
                applyLook(&plain, map);
                const QString base = QStringLiteral("VxM_UIDropdown_Images_%1_%2").arg(QLatin1String(set.word),
                                                                                     QLatin1String(name));
                const QString suffix = scale == 2 ? QStringLiteral("@2x.png") : QStringLiteral(".png");
                const QString plainFile = base + suffix;
                const QString activeFile = base + QStringLiteral("__Active") + suffix;
                if (!plain.save(out.filePath(plainFile), "PNG")
                    || !highlighted(plain, scale).save(out.filePath(activeFile), "PNG")) {
                    std::fprintf(stderr, "look_pictures: cannot write %s\n", qPrintable(plainFile));
                    return 1;
                }
                // Names are added once both files are written. The 16 looks give 64 entries: two
                // sizes, each plain and framed.
                files << plainFile << activeFile;
            }
        }
    }
    // Written last, so a run that fails on a picture does not touch the list. The names in it have
    // no folder, as the pictures lie beside it.
    QFile list(out.filePath(QStringLiteral("lookpictures.qrc")));
    if (!list.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "look_pictures: cannot write the resource list\n");
        return 1;
    }
    QTextStream stream(&list);
    stream << "<RCC>\n  <qresource prefix=\"/Style/Images\">\n";
    for (const QString& file : files)
        stream << "    <file>" << file << "</file>\n";
    stream << "  </qresource>\n</RCC>\n";
    // The stream buffers its text; without the flush, a write error could come after error() has
    // been asked.
    stream.flush();
    return list.error() == QFile::NoError ? 0 : 1;
}
