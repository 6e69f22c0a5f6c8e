// Draws the pictures of the noise-preset and lip-type pickers into a
// folder: each base name plain and "__Active" (hovered: a thin highlight
// frame), at 150 x 50 and, as "@2x", at 300 x 100.
//
// Noise pictures show their subject with sensor-like grain, filtered more
// the stronger the preset; lip pictures a lip close-up with fine, medium or
// coarse detail enhancement. The output is the same on every run.

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QLinearGradient>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>

namespace {

const QColor kHighlight(0xE6, 0x93, 0x2E);

// Like the other scene functions, places everything by fractions of w and h, so both sizes show
// the same picture, and paints from back to front: the hair is a larger ellipse that the face then
// partly covers.
void drawFace(QPainter& p, double w, double h)
{
    QLinearGradient wall(0, 0, w, h);
    wall.setColorAt(0, QColor(88, 96, 110));
    wall.setColorAt(1, QColor(52, 58, 70));
    p.fillRect(QRectF(0, 0, w, h), wall);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 44, 36));
    p.drawEllipse(QRectF(w * 0.36, h * 0.02, w * 0.28, h * 0.9));
    p.setBrush(QColor(222, 178, 150));
    p.drawEllipse(QRectF(w * 0.39, h * 0.12, w * 0.22, h * 0.8));
    p.setBrush(QColor(40, 30, 28));
    p.drawEllipse(QRectF(w * 0.44, h * 0.4, w * 0.03, h * 0.07));
    p.drawEllipse(QRectF(w * 0.53, h * 0.4, w * 0.03, h * 0.07));
    p.setBrush(QColor(170, 80, 80));
    p.drawEllipse(QRectF(w * 0.47, h * 0.7, w * 0.06, h * 0.06));
}

void drawNightSky(QPainter& p, double w, double h)
{
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(8, 12, 40));
    sky.setColorAt(1, QColor(40, 36, 80));
    p.fillRect(QRectF(0, 0, w, h), sky);
    // A local generator with a fixed seed gives the same stars on each call. The ranges below grow
    // with w and h, so the larger picture has them at matching places.
    std::mt19937 stars(11);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 40; ++i) {
        const double x = std::uniform_real_distribution<double>(0, w)(stars);
        const double y = std::uniform_real_distribution<double>(0, h * 0.7)(stars);
        // The factor h / 50 keeps the stars in proportion: radii of 0.4 to 1.2 pixels at height 50
        // become 0.8 to 2.4 at height 100.
        const double r = std::uniform_real_distribution<double>(0.4, 1.2)(stars) * h / 50.0;
        p.setBrush(QColor(255, 255, 230));
        p.drawEllipse(QPointF(x, y), r, r);
    }
    // The hills come after the stars and hide those that fall behind them. Filling closes the open
    // path along the bottom edge.
    p.setBrush(QColor(10, 10, 14));
    QPainterPath hills;
    hills.moveTo(0, h);
    hills.lineTo(0, h * 0.8);
    hills.cubicTo(w * 0.3, h * 0.6, w * 0.6, h * 0.95, w, h * 0.72);
    hills.lineTo(w, h);
    p.drawPath(hills);
}

void drawCameraPhone(QPainter& p, double w, double h)
{
    // An indoor snapshot: a lamp-lit room with a table and a cup.
    QRadialGradient lamp(QPointF(w * 0.2, h * 0.2), w * 0.6);
    lamp.setColorAt(0, QColor(250, 214, 150));
    lamp.setColorAt(1, QColor(90, 64, 44));
    p.fillRect(QRectF(0, 0, w, h), lamp);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(110, 70, 40));
    p.drawRect(QRectF(0, h * 0.65, w, h * 0.35));
    p.setBrush(QColor(235, 235, 225));
    p.drawRoundedRect(QRectF(w * 0.55, h * 0.4, w * 0.1, h * 0.3), 2, 2);
    p.setBrush(QColor(50, 90, 140));
    p.drawRect(QRectF(w * 0.75, h * 0.15, w * 0.15, h * 0.35));
}

void drawPlainScene(QPainter& p, double w, double h)
{
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(120, 170, 225));
    sky.setColorAt(0.6, QColor(200, 220, 240));
    // Two stops only 0.01 apart turn the gradient into a sharp horizon: sky down to 0.6 of the
    // height, grass from 0.61.
    sky.setColorAt(0.61, QColor(90, 140, 70));
    sky.setColorAt(1, QColor(60, 100, 50));
    p.fillRect(QRectF(0, 0, w, h), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 240, 200));
    p.drawEllipse(QPointF(w * 0.8, h * 0.25), h * 0.12, h * 0.12);
    p.setBrush(QColor(70, 80, 96));
    QPainterPath hill;
    // The hill's base lies at 0.6 of the height, so it stands on the horizon.
    hill.moveTo(w * 0.1, h * 0.6);
    hill.lineTo(w * 0.35, h * 0.2);
    hill.lineTo(w * 0.6, h * 0.6);
    p.drawPath(hill);
}

int clamp255(double v)
{
    // Rounds first and clamps afterwards: 254.6 gives 255, 300 gives 255 and -3.2 gives 0.
    return std::max(0, std::min(255, int(std::lround(v))));
}

// Adds grain, then smooths it with a box filter of the given passes: the
// more passes, the less high-frequency grain is left.
void addGrain(QImage& image, double amplitude, int smoothing, unsigned seed)
{
    const int w = image.width();
    const int h = image.height();
    std::mt19937 random(seed);
    std::normal_distribution<double> gauss(0.0, amplitude);
    std::vector<double> grain(size_t(w) * h);
    for (double& g : grain)
        g = gauss(random);
    // Each pass reads grain and writes next. Filtering in place would mix neighbours that are
    // already smoothed with ones that are not.
    std::vector<double> next(grain.size());
    for (int pass = 0; pass < smoothing; ++pass) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                double sum = 0;
                int n = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int xx = x + dx, yy = y + dy;
                        // Neighbours outside the image are left out and the sum is divided by
                        // those found: 9 inside, 6 along an edge, 4 in a corner. The pixel itself
                        // counts, so n is never 0.
                        if (xx >= 0 && yy >= 0 && xx < w && yy < h) {
                            sum += grain[size_t(yy) * w + xx];
                            ++n;
                        }
                    }
                next[size_t(y) * w + x] = sum / n;
            }
        }
        // Puts the newest result back into grain, which the next pass and the final loop read.
        // With a smoothing of 0 the raw grain is used.
        grain.swap(next);
    }
    for (int y = 0; y < h; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // One grain value moves all three channels, which makes the noise mostly a change of
            // brightness. A g of 20 adds 22 to red, 20 to green and 24 to blue.
            const double g = grain[size_t(y) * w + x];
            const QRgb c = line[x];
            // Sensor noise: luminance grain with a little colour.
            line[x] = qRgb(clamp255(qRed(c) + g * 1.1), clamp255(qGreen(c) + g), clamp255(qBlue(c) + g * 1.2));
        }
    }
}

// Paints smooth lips first and then changes their pixels directly. The texture pass finds the lips
// by colour, so the fill colours and the threshold further down depend on each other.
void drawLips(QImage& image, double detail, unsigned seed)
{
    const double w = image.width();
    const double h = image.height();
    {
        // The block ends the painter before the pixels are accessed through scanLine below.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(QRectF(0, 0, w, h), QColor(226, 180, 156));
        QPainterPath upper;
        upper.moveTo(w * 0.15, h * 0.52);
        upper.cubicTo(w * 0.3, h * 0.12, w * 0.45, h * 0.18, w * 0.5, h * 0.3);
        upper.cubicTo(w * 0.55, h * 0.18, w * 0.7, h * 0.12, w * 0.85, h * 0.52);
        upper.closeSubpath();
        QPainterPath lower;
        lower.moveTo(w * 0.15, h * 0.52);
        lower.cubicTo(w * 0.35, h * 0.98, w * 0.65, h * 0.98, w * 0.85, h * 0.52);
        lower.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(184, 70, 82));
        p.drawPath(upper);
        p.setBrush(QColor(196, 84, 94));
        p.drawPath(lower);
        p.setPen(QPen(QColor(110, 30, 40), h / 40.0));
        p.drawLine(QPointF(w * 0.15, h * 0.52), QPointF(w * 0.85, h * 0.52));
    }
    // Lip lines: vertical texture inside the lips, sharpened by the
    // detail amount.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> jitter(-1.0, 1.0);
    const int iw = image.width();
    const int ih = image.height();
    for (int y = 0; y < ih; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < iw; ++x) {
            const QRgb c = line[x];
            // The skin colour has red 46 above green and is skipped. The lips, at 114 and 112, and
            // the dark line between them, at 80, get the texture. A new colour has to stay on its
            // side of 70.
            if (qRed(c) - qGreen(c) < 70)
                continue; // skin
            // The sine depends on x alone, which gives vertical stripes, and the jitter roughens
            // them; the sum stays within -1 to 1. Dividing by the height keeps the stripes in
            // proportion: the phase moves 2.1 per pixel at height 50 and 1.05 at height 100.
            const double stripes = std::sin(x * 2.1 * 50.0 / ih) * 0.7 + jitter(random) * 0.3;
            // Red changes by at most 42 times detail: 10.5 for "Fine" at 0.25 and 42 for "Coarse"
            // at 1.0. Green and blue get 0.6 of that, so the stripes keep a reddish tone.
            const double d = stripes * 42.0 * detail;
            line[x] = qRgb(clamp255(qRed(c) + d), clamp255(qGreen(c) + d * 0.6), clamp255(qBlue(c) + d * 0.6));
        }
    }
}

// Fills four bars without a pen or antialiasing, so the border is exactly width pixels and sharp.
// It overwrites the image it is given.
void frame(QImage& image, int width)
{
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    p.setBrush(kHighlight);
    const int w = image.width();
    const int h = image.height();
    p.drawRect(0, 0, w, width);
    p.drawRect(0, h - width, w, width);
    p.drawRect(0, 0, width, h);
    p.drawRect(w - width, 0, width, h);
}

bool save(const QImage& image, const QString& dir, const QString& name)
{
    const QString path = dir + QLatin1Char('/') + name;
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

using Painter = std::function<void(QImage&)>;

// Calls paint anew for each size instead of enlarging one picture, so paint must take its measures
// from the image. Stops at the first file that cannot be written; earlier ones stay in the folder.
bool writeSet(const QString& dir, const QString& base, const Painter& paint)
{
    for (int scale : { 1, 2 }) {
        QImage image(150 * scale, 50 * scale, QImage::Format_RGB32);
        // A new QImage holds undefined pixels, so this gives paint a known background.
        image.fill(Qt::black);
        paint(image);
        const QString suffix = scale == 2 ? QStringLiteral("@2x.png") : QStringLiteral(".png");
        if (!save(image, dir, base + suffix))
            return false;
        // Has to follow the saving of the plain picture, as it draws into the same image. The
        // border is 1 pixel wide, or 2 in the double size.
        frame(image, scale);
        if (!save(image, dir, base + QStringLiteral("__Active") + suffix))
            return false;
    }
    return true;
}

} // namespace

// Returns 2 for wrong usage and 1 as soon as the folder or a picture cannot be written.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(dir)) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }

    using Scene = void (*)(QPainter&, double, double);
    struct Noise {
        const char* name;
        Scene scene;
        int smoothing; // grain filter passes: the preset's strength
    };
    const Noise noise[] = {
        { "Default", drawPlainScene, 0 },
        { "Face", drawFace, 1 },
        { "NightSky", drawNightSky, 1 },
        { "CameraPhone", drawCameraPhone, 2 },
        { "Strongest", drawPlainScene, 4 },
    };
    // Counts on through both loops: the noise presets get seeds 1 to 5 and the lips 6 to 8.
    // Inserting a preset therefore changes the random texture of those after it.
    unsigned seed = 1;
    for (const Noise& n : noise) {
        const Scene scene = n.scene;
        const int smoothing = n.smoothing;
        const unsigned s = seed++;
        const bool ok = writeSet(dir, QStringLiteral("VxM_UIDropdown_Images_NOISE_") + QLatin1String(n.name),
                                 [scene, smoothing, s](QImage& image) {
                                     {
                                         // The painter must be gone before addGrain writes to the
                                         // pixels, hence the block.
                                         QPainter p(&image);
                                         p.setRenderHint(QPainter::Antialiasing);
                                         scene(p, image.width(), image.height());
                                     }
                                     // The passes grow with the height because each one reaches a
                                     // single pixel further. "Strongest" gets 4 passes at height
                                     // 50 and 8 at height 100, while "Default" keeps its grain
                                     // unfiltered in both.
                                     addGrain(image, 26.0, smoothing * image.height() / 50, s);
                                 });
        if (!ok)
            return 1;
    }

    struct Lips {
        const char* name;
        double detail;
    };
    // The three share one drawing and differ in the detail amount and the seed of the jitter.
    for (const Lips& l : { Lips { "Fine", 0.25 }, Lips { "Medium", 0.6 }, Lips { "Coarse", 1.0 } }) {
        const double detail = l.detail;
        const unsigned s = seed++;
        if (!writeSet(dir, QStringLiteral("VxM_UIDropdown_Images_LIPS_") + QLatin1String(l.name),
                      [detail, s](QImage& image) { drawLips(image, detail, s); }))
            return 1;
    }
    return 0;
}
