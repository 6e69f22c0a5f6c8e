// The "group" element of a preset file.

#include "PresetGroup.h"

#include "Preset.h"
#include "PresetXmlValues.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

using namespace PresetXml;

void PresetGroup::toXml(QXmlStreamWriter& writer, bool asEditable) const
{
    const bool markedReadOnly = !asEditable && (m_readOnly || m_savedAsReadOnly);
    // The wider flag starts from the group's own and turns true for one read-only or version 5
    // preset. A group with neither flag set that holds a version 5 preset gets readonly and
    // readonly4 true but readonly5 false.
    bool holdsReadOnly = markedReadOnly;
    for (const QSharedPointer<Preset>& p : m_presets)
        holdsReadOnly = holdsReadOnly || p->isReadOnly() || p->version() == 5;

    writer.writeStartElement(QStringLiteral("group"));
    if (!m_uuid.isEmpty())
        writer.writeAttribute(QStringLiteral("uuid"), m_uuid);
    // -1 is also the initial value of the field, so leaving the element out reads back as the same
    // uid.
    if (m_defaultUid != -1)
        writeText(writer, QStringLiteral("default_uid"), intText(m_defaultUid));
    writeNames(writer);
    for (const QSharedPointer<Preset>& p : m_presets)
        p->toXml(writer, asEditable);
    // The map entries must follow the presets: fromXml enters uid to uid for each preset it reads,
    // and the later entry wins. Preset 3 first gives 3 -> 3, then an entry with uid 3 and mapto 7
    // turns it into 3 -> 7.
    for (auto it = m_labelsToUid.constBegin(); it != m_labelsToUid.constEnd(); ++it) {
        writer.writeStartElement(QStringLiteral("profile"));
        writeText(writer, QStringLiteral("uid"), intText(it.key()));
        writeText(writer, QStringLiteral("mapto"), intText(it.value()));
        writer.writeEndElement();
    }
    writeText(writer, QStringLiteral("readonly"), boolText(holdsReadOnly));
    writeText(writer, QStringLiteral("readonly4"), boolText(holdsReadOnly));
    // The one marker of the three that fromXml evaluates; it skips the other two as unknown
    // elements.
    writeText(writer, QStringLiteral("readonly5"), boolText(markedReadOnly));
    writer.writeEndElement();
}

PresetGroup* PresetGroup::fromXml(QXmlStreamReader& reader, bool builtIn, bool withIcons)
{
    auto* group = new PresetGroup();
    group->m_builtIn = builtIn;
    if (reader.attributes().hasAttribute(QLatin1String("uuid")))
        group->m_uuid = reader.attributes().value(QLatin1String("uuid")).toString();

    // Every branch has to consume its element to the end tag. Otherwise the next call would meet
    // that end tag, return false and end the loop before the rest of the group is read.
    while (reader.readNextStartElement()) {
        const QString name = reader.name().toString().toLower();
        if (name == QLatin1String("names")) {
            group->m_names = readNames(reader);
        } else if (name == QLatin1String("profile")) {
            // Presets and map entries share the element name, so both are parsed as a preset and
            // told apart by mapto, which is negative for a real preset.
            const QSharedPointer<Preset> preset = Preset::fromXml(reader, builtIn, withIcons ? 1.0 : 0.0);
            if (reader.hasError())
                break;
            if (preset->mapto() < 0) {
                group->m_labelsToUid[preset->uid()] = preset->uid();
                group->appendPreset(preset);
            } else {
                // Not a preset: one entry of the label map.
                group->m_labelsToUid[preset->uid()] = preset->mapto();
            }
        } else if (name == QLatin1String("readonly5")) {
            group->m_readOnly = toBool(readText(reader));
        } else if (name == QLatin1String("default_uid")) {
            group->m_defaultUid = toInt(readText(reader));
        } else {
            reader.skipCurrentElement();
        }
    }
    // Only built-in files yield read-only groups.
    if (!builtIn)
        group->m_readOnly = false;
    return group;
}

void PresetGroup::writeNames(QXmlStreamWriter& writer) const
{
    writer.writeStartElement(QStringLiteral("names"));
    for (auto it = m_names.constBegin(); it != m_names.constEnd(); ++it) {
        writer.writeStartElement(QStringLiteral("name"));
        writer.writeAttribute(QStringLiteral("lang"), it.key());
        writer.writeCharacters(it.value());
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

QMap<QString, QString> PresetGroup::readNames(QXmlStreamReader& reader)
{
    QMap<QString, QString> names;
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("name") && reader.attributes().hasAttribute(QLatin1String("lang"))) {
            const QString language = reader.attributes().value(QLatin1String("lang")).toString();
            // A language that occurs twice keeps its last text.
            names[language] = readText(reader);
        } else {
            reader.skipCurrentElement();
        }
    }
    return names;
}
