// The "profile" element of a preset file: one preset with its names,
// flags, correction layers and icons.

#include "Preset.h"

#include "Environment.h"
#include "PresetXmlValues.h"

#include <QCoreApplication>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

using namespace PresetXml;

namespace {

// Lowest version that can be written. It also selects the writer in toXml: a preset of exactly
// this version gets the short layout of writeVersion2, later ones share writeVersion3Plus.
const int kOldestVersion = 2;

// A preset's own flags are "true" only in lower case.
bool isTrue(const QString& text)
{
    return text == QLatin1String("true");
}

// The map is walked in key order, so the same entries give the same output whatever order they
// were added in. An empty map still writes the outer element, with nothing inside.
void writeLanguageMap(QXmlStreamWriter& writer, const QString& element, const QString& entry,
                      const QMap<QString, QString>& map)
{
    writer.writeStartElement(element);
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        writer.writeStartElement(entry);
        writer.writeAttribute(QStringLiteral("lang"), it.key());
        writer.writeCharacters(it.value());
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

// Entries with a "lang" attribute; everything else is skipped.
void readLanguageMap(QXmlStreamReader& reader, const QString& entry, QMap<QString, QString>& map)
{
    // Each child must be consumed up to its end tag in both branches. Otherwise the next
    // readNextStartElement would step into the child instead of on to its sibling.
    while (reader.readNextStartElement()) {
        if (reader.name() == entry && reader.attributes().hasAttribute(QLatin1String("lang"))) {
            // Copied out before the text is read, because the attributes belong to the start tag
            // and are gone once the reader moves on. If a language occurs twice, the later entry
            // replaces the earlier one.
            const QString language = reader.attributes().value(QLatin1String("lang")).toString();
            map[language] = readText(reader);
        } else {
            reader.skipCurrentElement();
        }
    }
}

} // namespace

// True for versions 2 to 6, exactly those for which toXml writes anything. Both ranges have to be
// changed together.
bool Preset::isWritable() const
{
    return m_version >= kOldestVersion && m_version <= 6;
}

// The layout follows the preset's own version, so saving does not upgrade a preset. A version
// outside 2 to 6 writes nothing and reports nothing; isWritable tells beforehand. With asEditable
// the last read-only flag is written as false, while the preset itself stays as it is.
void Preset::toXml(QXmlStreamWriter& writer, bool asEditable) const
{
    if (m_version == kOldestVersion)
        writeVersion2(writer, asEditable);
    else if (m_version >= 3 && m_version <= 6)
        writeVersion3Plus(writer, asEditable, m_version);
}

// This layout has room for one name and one description instead of the language maps. It holds no
// further layers, no icons and no "pristine" flag, so these are lost when a version 2 preset is
// saved. Reading it back files the name and description under "user".
void Preset::writeVersion2(QXmlStreamWriter& writer, bool asEditable) const
{
    const VXMParams& p = m_params->params[0];
    writer.writeStartElement(QStringLiteral("profile"));
    writeText(writer, QStringLiteral("name"), name());
    writeText(writer, QStringLiteral("description"), description());
    writeText(writer, QStringLiteral("uid"), intText(m_uid));
    writeText(writer, QStringLiteral("current"), boolText(m_current));
    // Here red-eye is a plain 1 or 0 that already takes the eye group into account: redeye 2 with
    // bGroupEyes on gives "1", with it off "0". Later versions write the number itself.
    writeText(writer, QStringLiteral("redeye"), (p.redeye != 0 && p.bGroupEyes) ? QStringLiteral("1") : QStringLiteral("0"));
    writeText(writer, QStringLiteral("readonly"), boolText(!asEditable && m_readOnly));
    writeText(writer, QStringLiteral("PCVersion"), intText(kOldestVersion));
    writeCorrectionVersion2(writer);
    writer.writeEndElement();
}

// Versions 3 to 6 differ only in their read-only flags and in the number in "PCVersion"; all the
// rest is common to them.
void Preset::writeVersion3Plus(QXmlStreamWriter& writer, bool asEditable, int version) const
{
    const QString lastReadOnly = boolText(!asEditable && m_readOnly5);
    const QString yes = boolText(true);
    writer.writeStartElement(QStringLiteral("profile"));
    writeNames(writer);
    writeDescriptions(writer);
    writeText(writer, QStringLiteral("uid"), intText(m_uid));
    writeText(writer, QStringLiteral("current"), boolText(m_current));
    writeText(writer, QStringLiteral("redeye"), intText(m_params->params[0].redeye));
    writeText(writer, QStringLiteral("pristine"), boolText(m_pristine));
    // Versions 4 and 5 fix the older flags at true and put the real state in the newest one. A
    // version 5 preset written with asEditable gets "readonly" true, "readonly4" true and
    // "readonly5" false.
    switch (version) {
    case 3:
        writeText(writer, QStringLiteral("readonly"), lastReadOnly);
        break;
    case 4:
        writeText(writer, QStringLiteral("readonly"), yes);
        writeText(writer, QStringLiteral("readonly4"), lastReadOnly);
        break;
    case 5:
        writeText(writer, QStringLiteral("readonly"), yes);
        writeText(writer, QStringLiteral("readonly4"), yes);
        writeText(writer, QStringLiteral("readonly5"), lastReadOnly);
        break;
    // Version 6 has no read-only element at all.
    default:
        break;
    }
    writeText(writer, QStringLiteral("PCVersion"), intText(version));
    writeCorrection(writer);
    // Starts at 1 because layer 0 has no "correctionLayer" element.
    for (int layer = 1; layer < m_params->count(); ++layer)
        writeCorrectionLayer(writer, layer);
    writeIcons(writer);
    writer.writeEndElement();
}

void Preset::writeNames(QXmlStreamWriter& writer) const
{
    writeLanguageMap(writer, QStringLiteral("names"), QStringLiteral("name"), m_names);
}

void Preset::writeDescriptions(QXmlStreamWriter& writer) const
{
    writeLanguageMap(writer, QStringLiteral("descriptions"), QStringLiteral("description"), m_descriptions);
}

// A layer whose mask type is 0 counts as switched off and is left out entirely, its finishing
// values included. The number in the element name keeps the other layers in place: with layer 1
// off, layer 2 is still written as "correctionLayer2".
void Preset::writeCorrectionLayer(QXmlStreamWriter& writer, int index) const
{
    // The index is tested before masks is touched; the order of the conditions keeps the access in
    // range.
    if (index < 1 || index >= m_params->count() || m_params->masks[index].type == 0)
        return;
    writer.writeStartElement(QStringLiteral("correctionLayer%1").arg(index));
    writeFinishingTools(m_params, writer, index);
    // Looks are written for layer 1 only, although readCorrectionLayer accepts them in whichever
    // layer it reads.
    if (index == 1)
        writeLut(m_params, writer, index);
    writeMask(m_params, writer, index);
    writeText(writer, QStringLiteral("bGroupFinishing"), boolText(m_params->params[index].bGroupFinishing));
    writer.writeEndElement();
}

// Image bytes are stored as base64, which is pure ASCII and so survives as XML text. The "icons"
// element is written even when there are no icons.
void Preset::writeIcons(QXmlStreamWriter& writer) const
{
    writer.writeStartElement(QStringLiteral("icons"));
    for (const IconRepresentation& icon : m_iconRepresentations) {
        writer.writeStartElement(QStringLiteral("icon"));
        writer.writeAttribute(QStringLiteral("format"), icon.format);
        writer.writeCharacters(QString::fromLatin1(icon.data.toBase64()));
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

void Preset::readNames(QXmlStreamReader& reader)
{
    readLanguageMap(reader, QStringLiteral("name"), m_names);
}

void Preset::readDescriptions(QXmlStreamReader& reader)
{
    readLanguageMap(reader, QStringLiteral("description"), m_descriptions);
}

// Each helper returns true once it has consumed the element and false with the reader still on it,
// so the same element can be offered to the next helper. A new helper in this chain must keep to
// that, or the name test below would look at the wrong element.
void Preset::readCorrectionLayer(QXmlStreamReader& reader, int index)
{
    while (reader.readNextStartElement()) {
        if (readFinishingTools(m_params, reader, index) || readLut(m_params, reader, index)
            || readMask(m_params, reader, index))
            continue;
        if (reader.name() == QLatin1String("bGroupFinishing"))
            m_params->params[index].bGroupFinishing = toBool(readText(reader));
        else
            reader.skipCurrentElement();
    }
}

// Without withIcons the elements are still skipped one by one, which leaves the reader at the end
// of "icons" but decodes nothing.
void Preset::readIcons(QXmlStreamReader& reader, bool withIcons)
{
    while (reader.readNextStartElement()) {
        if (withIcons && reader.name() == QLatin1String("icon")
            && reader.attributes().hasAttribute(QLatin1String("format"))) {
            IconRepresentation icon;
            icon.format = reader.attributes().value(QLatin1String("format")).toString();
            icon.data = QByteArray::fromBase64(readText(reader).toUtf8());
            m_iconRepresentations << icon;
        } else {
            reader.skipCurrentElement();
        }
    }
}

QSharedPointer<Preset> Preset::fromXml(QXmlStreamReader& reader, bool /*builtIn*/, double withIcons)
{
    auto preset = QSharedPointer<Preset>::create();
    Preset& p = *preset;
    VXMParams& layer0 = p.m_params->params[0];

    while (reader.readNextStartElement()) {
        // Refers to the reader's own data and is valid only until the reader advances. That holds
        // here because a branch reads on only after its comparison has matched, and no comparison
        // follows.
        const QStringRef name = reader.name();
        if (name == QLatin1String("name"))
            p.m_names[QStringLiteral("user")] = readText(reader);
        else if (name == QLatin1String("names"))
            p.readNames(reader);
        else if (name == QLatin1String("description"))
            p.m_descriptions[QStringLiteral("user")] = readText(reader);
        else if (name == QLatin1String("descriptions"))
            p.readDescriptions(reader);
        else if (name == QLatin1String("uid"))
            p.m_uid = toInt(readText(reader));
        else if (name == QLatin1String("current"))
            p.m_current = isTrue(readText(reader));
        else if (name == QLatin1String("redeye"))
            layer0.redeye = toInt(readText(reader));
        else if (name == QLatin1String("readonly"))
            p.m_readOnly = isTrue(readText(reader));
        else if (name == QLatin1String("readonly4"))
            p.m_readOnly4 = isTrue(readText(reader));
        else if (name == QLatin1String("readonly5"))
            p.m_readOnly5 = isTrue(readText(reader));
        else if (name == QLatin1String("PCVersion"))
            p.m_version = toInt(readText(reader));
        else if (name == QLatin1String("correction"))
            p.readCorrection(reader);
        else if (name == QLatin1String("pristine"))
            p.m_pristine = isTrue(readText(reader));
        else if (name == QLatin1String("correctionLayer1"))
            p.readCorrectionLayer(reader, 1);
        else if (name == QLatin1String("correctionLayer2"))
            p.readCorrectionLayer(reader, 2);
        else if (name == QLatin1String("correctionLayer3"))
            p.readCorrectionLayer(reader, 3);
        else if (name == QLatin1String("icons"))
            p.readIcons(reader, withIcons != 0.0);
        else if (name == QLatin1String("mapto"))
            p.m_mapto = toInt(readText(reader));
        else
            reader.skipCurrentElement();
    }

    // Before version 6 the skin-tone switches lived in the skin and tone
    // groups; they move to the skin-tone group.
    if (p.m_version <= 5) {
        // Presets up to version 5 end up read-only whatever their "readonly" element said.
        p.m_readOnly = true;
        layer0.skinToneCorrectionOn = layer0.skinToneCorrectionOn && layer0.bGroupSkin;
        // Keeps the value from the file, because skinDepthOn may be overwritten before the group
        // switch is worked out. Example: correction on, bGroupSkin off, depth on, bGroupTone on
        // gives correction off, depth on and the skin-tone group on. With bGroupTone off as well,
        // all three end up off.
        const bool skinDepth = layer0.skinDepthOn;
        if (skinDepth)
            layer0.skinDepthOn = layer0.bGroupTone;
        layer0.bGroupSkintone = layer0.skinToneCorrectionOn || (skinDepth && layer0.bGroupTone);
    }

    // The error is raised on the reader, so the caller has to check the reader's error state: the
    // preset is returned all the same, not null.
    if (p.m_version > Environment::pcversion())
        reader.raiseError(QCoreApplication::translate("Preset", "Skipping Too New Preset"));
    return preset;
}
