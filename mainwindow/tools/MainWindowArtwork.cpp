// Draws the window icon and the about box's pictures at build time and
// writes them with the resource file that names them:
//   main_window_artwork <output folder>
// The pictures are plain shapes of our own, drawn without text.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextStream>

#include <cstdio>

namespace {

const QColor kAccent(0x3d, 0x9d, 0xf2);
const QColor kDark(0x2b, 0x2d, 0x33);

// A rounded square with a lens ring and an aperture stroke.
void drawMark(QPainter& painter, const QRectF& box)
{
    const qreal s = box.width();
    painter.setPen(Qt::NoPen);
    painter.setBrush(kDark);
    painter.drawRoundedRect(box, s * 0.16, s * 0.16);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(kAccent, s * 0.055, Qt::SolidLine, Qt::RoundCap));
    painter.drawEllipse(box.center(), s * 0.27, s * 0.27);
    painter.setPen(QPen(QColor(0xe8, 0xe8, 0xe8), s * 0.04, Qt::SolidLine, Qt::RoundCap));
    // y grows downwards, so the stroke rises from lower left to upper right. Its ends lie about
    // 0.17 of the width from the centre, inside the ring at 0.27.
    painter.drawLine(QPointF(box.left() + s * 0.38, box.top() + s * 0.62),
        QPointF(box.left() + s * 0.62, box.top() + s * 0.38));
}

QImage icon()
{
    QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Leaves a margin of 8 pixels on every side of the 256.
    drawMark(painter, QRectF(8, 8, 240, 240));
    return image;
}

QImage background()
{
    // No alpha channel, since this picture is saved as JPEG, which has none. The gradient covers
    // the whole image and so replaces its undefined starting pixels.
    QImage image(700, 500, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 500);
    sky.setColorAt(0, QColor(0xf4, 0xf6, 0xf9));
    sky.setColorAt(1, QColor(0xdc, 0xe4, 0xee));
    painter.fillRect(image.rect(), sky);
    QRadialGradient glow(QPointF(560, 120), 260);
    glow.setColorAt(0, QColor(0x3d, 0x9d, 0xf2, 70));
    // The same colour at zero alpha, so the glow fades without an edge. Beyond the radius of 260
    // this last stop continues, which is why filling the whole picture is harmless.
    glow.setColorAt(1, QColor(0x3d, 0x9d, 0xf2, 0));
    painter.fillRect(image.rect(), glow);
    QPainterPath hills;
    hills.moveTo(0, 400);
    hills.cubicTo(180, 330, 320, 430, 480, 370);
    // Starts where the first curve ended, at (480, 370). The control points on both sides lie on
    // nearly the same slope, about -0.37 and -0.35, so no kink shows.
    hills.cubicTo(580, 335, 650, 350, 700, 360);
    hills.lineTo(700, 500);
    hills.lineTo(0, 500);
    hills.closeSubpath();
    painter.fillPath(hills, QColor(0xc9, 0xd3, 0xdf));
    return image;
}

QImage logo()
{
    QImage image(320, 90, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The mark fills 80 of the 90 pixels in height and ends at x = 85, 20 short of the bars. The
    // corner radii of the bars are half their height, giving round ends.
    drawMark(painter, QRectF(5, 5, 80, 80));
    painter.setPen(Qt::NoPen);
    painter.setBrush(kDark);
    // Three bars stand for the product name.
    painter.drawRoundedRect(QRectF(105, 22, 200, 14), 7, 7);
    painter.setBrush(kAccent);
    painter.drawRoundedRect(QRectF(105, 46, 140, 10), 5, 5);
    painter.setBrush(QColor(0x8c, 0x8c, 0x8c));
    painter.drawRoundedRect(QRectF(105, 64, 90, 8), 4, 4);
    return image;
}

QImage partnerLogo()
{
    QImage image(180, 44, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x44, 0x44, 0x44), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Four points joined by three strokes make a zigzag; the round joins soften its corners.
    painter.drawPolyline(QPolygonF({ QPointF(6, 10), QPointF(30, 10), QPointF(6, 34), QPointF(30, 34) }));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x44, 0x44, 0x44));
    painter.drawRoundedRect(QRectF(44, 12, 120, 8), 4, 4);
    painter.drawRoundedRect(QRectF(44, 26, 80, 6), 3, 3);
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    // Painting shapes on a QImage needs no GUI application. Drawing text would, because fonts
    // depend on one.
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(out.path()))
        return 1;
    // The initialiser paints the pictures at once, before the resource file is opened. The suffix
    // of each name later decides the format.
    const struct {
        const char* name;
        QImage image;
    } pictures[] = {
        { "lumvane-icon.png", icon() },
        { "AboutBG.jpg", background() },
        { "AboutLogo.png", logo() },
        { "zurorarovi-logo.png", partnerLogo() },
    };
    QFile qrc(out.filePath(QStringLiteral("mainwindow_artwork.qrc")));
    if (!qrc.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    QTextStream text(&qrc);
    text << "<RCC>\n  <qresource prefix=\"/images\">\n";
    for (const auto& picture : pictures) {
        const QString name = QString::fromLatin1(picture.name);
        // 92 is the JPEG quality out of 100. For the PNG files it affects only the compression, as
        // they stay lossless.
        if (!picture.image.save(out.filePath(name), nullptr, 92)) {
            std::fprintf(stderr, "could not write %s\n", picture.name);
            return 1;
        }
        // The name alone is enough because the pictures lie beside the resource file; the second
        // is reached as :/images/AboutBG.jpg.
        text << "    <file>" << name << "</file>\n";
    }
    text << "  </qresource>\n</RCC>\n";
    // Pushes the buffered text into the file first, so that error() also covers the last write.
    text.flush();
    return qrc.error() == QFile::NoError ? 0 : 1;
}
