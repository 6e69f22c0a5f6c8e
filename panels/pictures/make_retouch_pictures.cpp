// Renders the pictures of the face retouch panels' pickers from the SVG
// files given: for each "<dir>/<NAME>.svg" the files
// "VxM_UIDropdown_Images_<NAME>.png" and "..._<NAME>__Active.png" (hovered:
// a thin highlight frame) at 150 x 50 and, as "@2x", at 300 x 100, into the
// output folder.

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

namespace {

// Used as the fill of the bars in frame, so it sets the frame colour of the hovered pictures at
// both scales.
const QColor kHighlight(0x46, 0xd2, 0xf2);

bool save(const QImage& image, const QString& path)
{
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// Paints four filled bars inside the image's edge over what is already there. Without a pen
// nothing is stroked beyond them, so at 150 x 50 and width 1 they cover exactly rows 0 and 49 and
// columns 0 and 149.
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

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR SVG...\n", argv[0]);
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(dir)) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    for (int i = 2; i < argc; ++i) {
        const QString source = QString::fromLocal8Bit(argv[i]);
        QSvgRenderer renderer(source);
        // The run ends at the first source that fails; pictures already written for earlier
        // sources stay in the folder.
        if (!renderer.isValid()) {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            return 1;
        }
        const QString base = dir + QStringLiteral("/VxM_UIDropdown_Images_") + QFileInfo(source).completeBaseName();
        for (int scale : { 1, 2 }) {
            QImage image(150 * scale, 50 * scale, QImage::Format_ARGB32_Premultiplied);
            // A new QImage holds undefined pixels, and the SVG may leave some of them uncovered or
            // half transparent; those come out on black.
            image.fill(Qt::black);
            {
                // The block ends this painter before the image is saved and before frame opens a
                // painter of its own on the same image.
                QPainter p(&image);
                p.setRenderHint(QPainter::Antialiasing);
                renderer.render(&p);
            }
            const QString suffix = scale == 2 ? QStringLiteral("@2x.png") : QStringLiteral(".png");
            if (!save(image, base + suffix))
                return 1;
            // The plain picture has to be saved before this, because the frame is drawn into the
            // same pixels. The scale doubles as the frame width: 1 pixel at 150 x 50, 2 at 300 x
            // 100, which looks equally thin on both kinds of screen.
            frame(image, scale);
            if (!save(image, base + QStringLiteral("__Active") + suffix))
                return 1;
        }
    }
    return 0;
}
