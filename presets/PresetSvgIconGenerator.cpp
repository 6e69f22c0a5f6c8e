/*
 * Turns an SVG document, passed in as bytes or loaded from a resource, into a two-state icon. The
 * constructors only settle the size and the document; drawing waits for the first call of icon(),
 * which renders the document once per state and keeps the result. Each rendering first scans the
 * document for links and hands it to the SVG renderer only if it has none to the outside.
 */
#include "PresetSvgIconGenerator.h"

#include "PresetXmlValues.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <QXmlStreamReader>

namespace {

const QSize kDefaultSize(64, 64);
const QColor kTransparent(42, 42, 42, 0);

// One negative side replaces both: -1 by 32 becomes 64 by 64. Zero is kept.
QSize validSize(const QSize& size)
{
    return size.width() < 0 || size.height() < 0 ? kDefaultSize : size;
}

QByteArray readBuiltInFile(const QString& path)
{
    // Only the program's own resources: a path stored in a preset file must
    // not make the program read any other file.
    if (!path.startsWith(QLatin1String(":/"))) {
        if (!path.isEmpty())
            qCWarning(lcPresetFile) << "Icon path outside the built-in resources ignored:" << path;
        return QByteArray();
    }
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > PresetSvgIconGenerator::kMaxFileBytes)
        return QByteArray();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    // Asks for one byte more than allowed, so that data longer than the reported size shows up as
    // too large and is dropped instead of being cut off.
    const QByteArray bytes = file.read(PresetSvgIconGenerator::kMaxFileBytes + 1);
    return bytes.size() > PresetSvgIconGenerator::kMaxFileBytes ? QByteArray() : bytes;
}

// True when the document links anything but itself or inline data: the
// SVG renderer would read linked image files, and icon documents come from
// preset files.
bool referencesOutside(const QByteArray& document)
{
    QXmlStreamReader reader(document);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        for (const QXmlStreamAttribute& attribute : reader.attributes()) {
            // name() is the local part without the prefix, so both "href" and "xlink:href" are
            // caught.
            if (attribute.name() != QLatin1String("href"))
                continue;
            const QStringRef value = attribute.value().trimmed();
            if (!value.startsWith(QLatin1String("data:")) && !value.startsWith(QLatin1Char('#')))
                return true;
        }
    }
    return false;
}

QPixmap render(const QByteArray& document, const QSize& size)
{
    QPixmap pixmap(size);
    // A new pixmap has undefined content, and the early return and the invalid document below hand
    // it out without drawing on it.
    pixmap.fill(kTransparent);
    if (referencesOutside(document)) {
        qCWarning(lcPresetFile) << "Icon that links outside files ignored";
        return pixmap;
    }
    QSvgRenderer renderer(document);
    if (renderer.isValid()) {
        QPainter painter(&pixmap);
        renderer.render(&painter);
    }
    return pixmap;
}

} // namespace

PresetSvgIconGenerator::PresetSvgIconGenerator(const QString& path, const QSize& size)
    : m_size(validSize(size))
    , m_file(readBuiltInFile(path))
{
}

PresetSvgIconGenerator::PresetSvgIconGenerator(const QByteArray& document, const QSize& size)
    : m_size(validSize(size))
    , m_file(document)
{
}

QIcon PresetSvgIconGenerator::icon() const
{
    if (m_file.isEmpty())
        return QIcon();
    if (m_icon.isNull()) {
        m_icon.addPixmap(render(m_file, m_size), QIcon::Normal, QIcon::Off);
        // Recolours a copy, so file() still gives the document as it was set.
        QByteArray highlighted = m_file;
        highlighted.replace(QByteArrayLiteral("#FFFFFF"), m_highlightColor.toUtf8());
        m_icon.addPixmap(render(highlighted, m_size), QIcon::Normal, QIcon::On);
    }
    return m_icon;
}
