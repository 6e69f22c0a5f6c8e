/*
 * Turns a preset file into lists of groups and ungrouped presets and back. Reading is one loop
 * over start elements that hands each group or profile element to its own fromXml on the shared
 * reader; an error raised there ends the loop and is kept in the result. Writing builds the
 * document in memory first, so that save() and a caller comparing content() work from the same
 * bytes. Look-ups and removals by name try the ungrouped presets before the groups.
 */
#include "PresetFile.h"

#include "Environment.h"
#include "Preset.h"
#include "PresetGroup.h"
#include "PresetXmlValues.h"

#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

void logReaderState(const QXmlStreamReader& reader)
{
    qCDebug(lcPresetFile).noquote() << "   Error Type:" << int(reader.error());
    qCDebug(lcPresetFile).noquote() << " Error String:" << reader.errorString();
    qCDebug(lcPresetFile).noquote() << "  Line Number:" << reader.lineNumber();
    qCDebug(lcPresetFile).noquote() << "Column Number:" << reader.columnNumber();
    qCDebug(lcPresetFile).noquote() << " Char. Offset:" << reader.characterOffset();
}

} // namespace

QString PresetFile::profilesElementName()
{
    return Environment::isLumvane() ? QStringLiteral("lumvaneProfiles") : QStringLiteral("profiles");
}

bool PresetFile::save(const QString& path, bool asEditable) const
{
    // Written aside and renamed over the old file, so that a failed or
    // interrupted write never leaves a truncated preset file. Unbuffered:
    // a short write on a full disk is then seen by write(); through the
    // buffer, commit() would report it as success.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Unbuffered))
        return false;
    const QByteArray bytes = content(asEditable);
    if (file.write(bytes) != bytes.size()) {
        // Drops the temporary file; without commit() the old file is never replaced.
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QByteArray PresetFile::content(bool asEditable) const
{
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    writer.writeStartDocument();
    writer.writeStartElement(profilesElementName());
    for (const PresetGroup* group : m_groups)
        group->toXml(writer, asEditable);
    for (const QSharedPointer<Preset>& preset : m_ungroupedPresets)
        preset->toXml(writer, asEditable);
    writer.writeEndElement();
    writer.writeEndDocument();
    return bytes;
}

PresetFile PresetFile::fromFile(const QString& path, bool builtIn, bool withIcons)
{
    PresetFile result;
    QFile file(path);
    // hasError() stays false here: it reports only errors of the XML reader.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return result;

    const QString root = profilesElementName();
    QXmlStreamReader reader(&file);
    bool atDocumentElement = true;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue; // end elements, text, the end of the document
        const QStringRef name = reader.name();
        if (atDocumentElement) {
            atDocumentElement = false;
            if (name != root)
                qCInfo(lcPresetFile).noquote() << "Preset file" << path << "has the root element" << name
                                               << "of another edition, not" << root << "; read as empty";
        }
        if (name == root)
            continue; // descend
        if (name == QLatin1String("group")) {
            PresetGroup* group = PresetGroup::fromXml(reader, builtIn, withIcons);
            // The half-read group is not in the result yet, so it has to be deleted here. Groups
            // read before it stay in the result.
            if (reader.hasError()) {
                logReaderState(reader);
                delete group;
                break;
            }
            if (!Environment::aiEngine() && !group->uuid().isEmpty()) {
                // Scene groups are of use only while a scene-detection
                // engine is installed.
                logReaderState(reader);
                delete group;
                continue;
            }
            result.m_groups << group;
        } else if (name == QLatin1String("profile")) {
            const QSharedPointer<Preset> preset = Preset::fromXml(reader, builtIn, withIcons ? 1.0 : 0.0);
            if (reader.hasError())
                break;
            result.m_ungroupedPresets << preset;
        } else {
            // Skipping the whole element keeps a group or profile nested in an unknown element
            // from being picked up. With a foreign root this skips the entire document, which is
            // why such a file reads as empty.
            reader.skipCurrentElement();
        }
    }
    // Reached after a break and also when the loop ends by itself, since atEnd() is true after an
    // error too; truncated XML arrives this way.
    if (reader.hasError()) {
        result.m_hasError = true;
        result.m_errorString = reader.errorString();
        qCWarning(lcPresetFile).noquote() << "Preset file" << path << "stops at line" << reader.lineNumber()
                                          << "column" << reader.columnNumber() << ":" << reader.errorString();
    }
    return result;
}

PresetGroup* PresetFile::ungroupedAsGroup(const QString& name) const
{
    auto* group = new PresetGroup();
    group->setName(name, QStringLiteral("user"));
    // appendPreset sets the group of a preset that has none, so the shared presets may point to
    // the new group afterwards. One that belongs to a group already keeps it.
    for (const QSharedPointer<Preset>& preset : m_ungroupedPresets)
        group->appendPreset(preset);
    return group;
}

QSharedPointer<Preset> PresetFile::preset(const QString& name) const
{
    for (const QSharedPointer<Preset>& preset : m_ungroupedPresets)
        if (preset->name() == name)
            return preset;
    // The group look-up also accepts the old name of the automatic preset; the ungrouped presets
    // above match the exact name only.
    for (const PresetGroup* group : m_groups)
        if (QSharedPointer<Preset> found = group->preset(name, QString()))
            return found;
    return {};
}

void PresetFile::removeUngroupedPreset(const QString& name)
{
    for (int i = 0; i < m_ungroupedPresets.size(); ++i) {
        if (m_ungroupedPresets[i]->name() == name) {
            m_ungroupedPresets.removeAt(i);
            return;
        }
    }
}

// With an ungrouped "Night" and another in a group, the first call removes the ungrouped one and a
// second call the one in the group. In each group at most one match is removed per call.
void PresetFile::removePreset(const QString& name)
{
    for (int i = 0; i < m_ungroupedPresets.size(); ++i) {
        if (m_ungroupedPresets[i]->name() == name) {
            m_ungroupedPresets.removeAt(i);
            return;
        }
    }
    for (PresetGroup* group : qAsConst(m_groups))
        if (const QSharedPointer<Preset> found = group->preset(name, QString()))
            group->removePreset(found);
}
