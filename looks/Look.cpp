/*
 * Builds looks from a "look" XML element or from a cube file's path, and writes them back as XML.
 * Both ways of building take the GUID from the same text (prefix, relative folder, slash, file
 * name), so equal arguments give a file the same GUID either way. The LookNames functions do the
 * reading, writing and language choice on a plain map, and Look passes its own map to them.
 */
#include "Look.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "Environment.h"
#include "LookDirectoryLoader.h"

namespace {

// Evaluated during static initialisation, which registers the type name without a call from
// elsewhere.
const int kRegisteredType = qRegisterMetaType<Look*>("Look*");

} // namespace

QString LookNames::lookup(const QMap<QString, QString>& names, const QString& language)
{
    const QString code = language.isNull() ? Environment::languageIsoCode() : language;
    for (const QString& key : { code, QStringLiteral("user"), QStringLiteral("en") }) {
        auto it = names.constFind(key);
        if (it != names.constEnd())
            return it.value();
    }
    // QMap is sorted by key: with only "de" and "fr" stored, asking for "it" gives the "de" name.
    return names.isEmpty() ? QString() : names.first();
}

void LookNames::read(QXmlStreamReader& reader, QMap<QString, QString>& names)
{
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("name") && reader.attributes().hasAttribute(QStringLiteral("lang"))) {
            const QString lang = reader.attributes().value(QStringLiteral("lang")).toString();
            const QString text = reader.readElementText();
            // Text cut short by an error is not stored; names read before it stay. A repeated
            // language replaces the earlier text.
            if (reader.hasError())
                return;
            names.insert(lang, text);
        } else {
            reader.skipCurrentElement();
        }
    }
}

void LookNames::write(QXmlStreamWriter& writer, const QMap<QString, QString>& names)
{
    writer.writeStartElement(QStringLiteral("names"));
    for (auto it = names.constBegin(); it != names.constEnd(); ++it) {
        writer.writeStartElement(QStringLiteral("name"));
        writer.writeAttribute(QStringLiteral("lang"), it.key());
        writer.writeCharacters(it.value());
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

bool LookNames::isBareFileName(const QString& fileName)
{
    // Names are appended to folder paths, so a separator or ".." could lead out of the folder;
    // "a..b.cube" still passes.
    return !fileName.isEmpty() && fileName != QLatin1String(".") && fileName != QLatin1String("..")
        && !fileName.contains(QLatin1Char('/')) && !fileName.contains(QLatin1Char('\\'))
        && !fileName.contains(QChar(0));
}

QString Look::name(const QString& language) const
{
    return LookNames::lookup(m_names, language);
}

QString Look::filePath() const
{
    return Environment::looksLocation() + m_fileName;
}

Look* Look::fromXml(QXmlStreamReader& reader, const QString& baseFolder, const QString& relativeFolder,
    const QString& prefix)
{
    auto* look = new Look;
    bool refused = false;
    while (reader.readNextStartElement()) {
        const auto element = reader.name();
        if (element == QLatin1String("names")) {
            look->readNames(reader);
        } else if (element == QLatin1String("filename")) {
            const QString fileName = reader.readElementText();
            if (reader.hasError())
                break;
            if (!LookNames::isBareFileName(fileName)) {
                qWarning() << "Look file name refused, not a bare file name:" << fileName;
                refused = true;
                // Reading goes on to the look's end tag, so the caller can continue with the next
                // element even when null is returned.
                continue;
            }
            look->m_fileName = fileName;
            if (baseFolder.isEmpty())
                continue;
            const QString path = baseFolder + QLatin1Char('/') + relativeFolder + QLatin1Char('/') + fileName;
            // A missing cube file leaves the GUID empty, but the look is still returned.
            if (QFileInfo::exists(path))
                look->m_guid = LookDirectoryLoader::guidOfText(prefix + relativeFolder + QLatin1Char('/') + fileName);
            else
                qDebug() << "Cube file not found" << path;
        } else if (element == QLatin1String("order")) {
            const QString text = reader.readElementText();
            if (reader.hasError())
                break;
            bool ok = false;
            const int order = text.toInt(&ok, 10);
            // Text that is not a decimal int, such as "3a", leaves the order as it was, -1 by
            // default.
            if (ok)
                look->m_order = order;
        } else {
            reader.skipCurrentElement();
        }
    }
    if (refused) {
        delete look;
        return nullptr;
    }
    // The caller owns the look, which may be partly filled, since a read error only ends the loop.
    return look;
}

void Look::readNames(QXmlStreamReader& reader)
{
    LookNames::read(reader, m_names);
}

Look* Look::fromPath(const QString& /*baseFolder*/, const QString& relativeFolder, const QString& fileName,
    const QString& prefix)
{
    auto* look = new Look;
    look->m_fileName = fileName;
    look->m_guid = LookDirectoryLoader::guidOfText(prefix + relativeFolder + QLatin1Char('/') + fileName);
    QString name = fileName;
    // remove() edits in place, hence the copy: "Warm.cube" is shown as "Warm" while m_fileName
    // keeps the extension.
    look->m_names.insert(QStringLiteral("user"), name.remove(QStringLiteral(".cube")));
    return look;
}

void Look::toXml(QXmlStreamWriter& writer) const
{
    // The GUID is not written; fromXml computes it again from the path.
    writer.writeStartElement(QStringLiteral("look"));
    writeNames(writer);
    writer.writeTextElement(QStringLiteral("filename"), m_fileName);
    writer.writeTextElement(QStringLiteral("order"), QString::number(m_order));
    writer.writeEndElement();
}

void Look::writeNames(QXmlStreamWriter& writer) const
{
    LookNames::write(writer, m_names);
}
