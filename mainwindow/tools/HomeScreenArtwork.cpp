// Draws the home screen's drop pictures at build time, one per UI language,
// and writes them with the resource file that names them:
//   home_screen_artwork <output folder>
// Each picture is a photograph with an arrow falling into it, inside a
// dashed frame, and a short caption in its language. Drawn at twice the
// size they are shown at.

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

#include <cstdio>

namespace {

const QColor kAccent(0x3d, 0x9d, 0xf2);
const QColor kFrame(0x6a, 0x6c, 0x74);
const QColor kCaption(0x9a, 0x9c, 0xa4);
// In pixels; shown at half size, the picture takes 360 by 220.
const QSize kSize(720, 440);

struct Caption {
    // Becomes the suffix of the file name: "de" gives drop-image_de.png.
    const char* language;
    const char* text; // UTF-8
};

// Each row yields one picture and one entry in the resource file, so a new language needs only a
// new row.
const Caption kCaptions[] = {
    { "en", "Drop photos here or click to open" },
    { "de", "Fotos hierher ziehen oder zum Öffnen klicken" },
    { "fr", "Déposez vos photos ici ou cliquez pour ouvrir" },
    { "es", "Suelta las fotos aquí o haz clic para abrir" },
    { "zh", "将照片拖放到此处，或点击打开" },
    { "ru", "Перетащите фото сюда или нажмите, чтобы открыть" },
    { "ko", "사진을 여기에 놓거나 클릭하여 여세요" },
    { "ja", "ここに写真をドロップするか、クリックして開きます" },
    { "nl", "Sleep foto's hierheen of klik om te openen" },
    { "pt", "Solte as fotos aqui ou clique para abrir" },
};

// A framed landscape: sky, sun and two hills.
void drawPhoto(QPainter& painter, const QRectF& box)
{
    QPainterPath frame;
    frame.addRoundedRect(box, 14, 14);
    painter.fillPath(frame, QColor(0x2b, 0x2d, 0x33));
    // The clip, pen and brush set below are undone by restore; a clip left in place would cut off
    // the arrow and the caption drawn later.
    painter.save();
    painter.setClipPath(frame);
    // Leaves a 10-pixel dark border. The 260 by 170 box used here gives a sky of 240 by 150, and
    // the hills are placed by shares of that.
    const QRectF sky = box.adjusted(10, 10, -10, -10);
    painter.fillRect(sky, QColor(0x4a, 0x6f, 0x93));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xf2, 0xc1, 0x4e));
    painter.drawEllipse(QPointF(sky.right() - 48, sky.top() + 42), 20, 20);
    QPainterPath far;
    far.moveTo(sky.left(), sky.bottom() - 40);
    far.lineTo(sky.left() + sky.width() * 0.38, sky.top() + sky.height() * 0.35);
    far.lineTo(sky.left() + sky.width() * 0.7, sky.bottom() - 30);
    far.lineTo(sky.left(), sky.bottom());
    far.closeSubpath();
    painter.fillPath(far, QColor(0x6f, 0x8f, 0x6a));
    // Painted after the far hill so that it covers the far one's right foot.
    QPainterPath near;
    near.moveTo(sky.left() + sky.width() * 0.3, sky.bottom());
    near.lineTo(sky.left() + sky.width() * 0.68, sky.top() + sky.height() * 0.5);
    near.lineTo(sky.right(), sky.bottom() - 20);
    near.lineTo(sky.right(), sky.bottom());
    near.closeSubpath();
    painter.fillPath(near, QColor(0x4e, 0x72, 0x4f));
    painter.restore();
}

void drawArrow(QPainter& painter, const QPointF& tip, qreal length)
{
    painter.setPen(QPen(kAccent, 12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The round cap of the 12-pixel pen reaches 6 pixels past the end, so a shaft that stops 6
    // above the tip ends right on it.
    painter.drawLine(QPointF(tip.x(), tip.y() - length), QPointF(tip.x(), tip.y() - 6));
    painter.drawPolyline(QPolygonF(
        { QPointF(tip.x() - 26, tip.y() - 30), QPointF(tip.x(), tip.y() - 4), QPointF(tip.x() + 26, tip.y() - 30) }));
}

QImage dropPicture(const QString& caption)
{
    QImage image(kSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before painting.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    QPen dashed(kFrame, 4, Qt::DashLine, Qt::RoundCap);
    // Dashes are measured in pen widths: at width 4 this means 16 pixels on and 12 off, with the
    // round caps taking 2 more from each side of a gap.
    dashed.setDashPattern({ 4, 3 });
    painter.setPen(dashed);
    painter.setBrush(Qt::NoBrush);
    // The inset of 6 leaves room for the half of the stroke that lies outside the rectangle.
    painter.drawRoundedRect(QRectF(QPointF(0, 0), kSize).adjusted(6, 6, -6, -6), 28, 28);

    const QRectF photo(kSize.width() / 2.0 - 130, 110, 260, 170);
    drawPhoto(painter, photo);
    // The tip lies at (360, 166) and the shaft starts at y = 46, above the photo's top edge at
    // 110, so the arrow enters from outside.
    drawArrow(painter, QPointF(photo.center().x(), photo.top() + 56), 120);

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(30);
    // Shrink long captions until they fit the frame.
    const qreal room = kSize.width() - 80;
    // The room is 640 pixels. The size drops from 30 one pixel at a time and stops at 16 even if
    // the caption is still wider, which keeps it readable and ends the loop.
    while (font.pixelSize() > 16 && QFontMetricsF(font).horizontalAdvance(caption) > room)
        font.setPixelSize(font.pixelSize() - 1);
    painter.setFont(font);
    painter.setPen(kCaption);
    painter.drawText(QRectF(40, photo.bottom() + 30, room, 70), Qt::AlignHCenter | Qt::AlignVCenter, caption);
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    // Text needs a GUI application; no display is needed for it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Checked after the application object is built, because Qt removes the options it knows from
    // argc and argv.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(out.path()))
        return 1;
    QFile qrc(out.filePath(QStringLiteral("home_screen_artwork.qrc")));
    if (!qrc.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    QTextStream text(&qrc);
    text << "<RCC>\n  <qresource prefix=\"/Style/Images\">\n";
    for (const Caption& caption : kCaptions) {
        const QString name = QStringLiteral("drop-image_%1.png").arg(QLatin1String(caption.language));
        // The .png suffix selects the format. A failure ends the run with a non-zero code, so the
        // build can notice it.
        if (!dropPicture(QString::fromUtf8(caption.text)).save(out.filePath(name))) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(name));
            return 1;
        }
        // rcc looks names up relative to the resource file, so the pictures must lie beside it.
        // The first becomes :/Style/Images/drop-image_en.png.
        text << "    <file>" << name << "</file>\n";
    }
    text << "  </qresource>\n</RCC>\n";
    // The stream buffers its text; without the flush a failed write could go unseen by the error
    // check below.
    text.flush();
    return qrc.error() == QFile::NoError ? 0 : 1;
}
