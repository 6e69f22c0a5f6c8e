// The icon of a preset: drawn from a stored SVG, a built-in SVG resource or
// the initials of its name, and cached.

#include "Preset.h"

#include "PresetIconGenerator.h"
#include "PresetSvgIconGenerator.h"

namespace {

const QString kDefaultHighlight = QStringLiteral("#46D2F2");
const QString kSvgFormat = QStringLiteral("svg");
const QString kBuiltInFormat = QStringLiteral("builtIn");

} // namespace

// Draws on the first call and keeps the result. With automatic generation off, m_icon is returned
// as it stands, null included.
QIcon Preset::icon()
{
    if (m_autoGenerateIcon && m_icon.isNull())
        m_icon = generateIcon(QString());
    return m_icon;
}

QIcon Preset::generateIcon(const QString& highlightColor) const
{
    const QString color = highlightColor.isEmpty() ? kDefaultHighlight : highlightColor;

    const IconRepresentation svg = representationFor(kSvgFormat);
    // A null format is how representationFor reports that nothing was found, so the stored SVG
    // comes first, then the built-in resource, then the initials.
    if (!svg.format.isNull()) {
        PresetSvgIconGenerator generator(svg.data, QSize());
        generator.setHighlightColor(color);
        return generator.icon();
    }

    const IconRepresentation builtIn = representationFor(kBuiltInFormat);
    if (!builtIn.format.isNull()) {
        // Only the bytes before the first zero byte form the path; data without one is used whole.
        const int end = builtIn.data.indexOf('\0');
        const QString path = QString::fromUtf8(end < 0 ? builtIn.data : builtIn.data.left(end));
        PresetSvgIconGenerator generator(path, QSize());
        generator.setHighlightColor(color);
        return generator.icon();
    }

    // QSize() is -1 by -1, which the generator turns into 32 by 32.
    PresetIconGenerator generator(name(QString()), QSize());
    generator.setHighlightColor(color);
    return generator.icon();
}

IconRepresentation Preset::representationFor(const QString& format) const
{
    // With two representations of one format the first wins.
    for (const IconRepresentation& representation : m_iconRepresentations)
        if (representation.format == format)
            return representation;
    return IconRepresentation();
}
