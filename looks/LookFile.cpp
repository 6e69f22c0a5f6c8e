/*
 * Reads a localize.xml file into a LookFile and writes its groups back as XML. The "looks" root is
 * handled here, while each "group" element goes to LookGroup::fromXml or LookGroup::toXml, which
 * share the same reader or writer.
 */
#include "LookFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "LookGroup.h"

LookFile* LookFile::fromFile(const QString& path, const QString& baseFolder, const QString& prefix)
{
    auto* file = new LookFile;
    file->m_filePath = path;
    QFile device(path);
    if (!device.open(QIODevice::ReadOnly | QIODevice::Text))
        return file;
    // A file /a/looks/Film/localize.xml with baseFolder /a gives "looks/Film".
    const QString relativeFolder = QDir(baseFolder).relativeFilePath(QFileInfo(path).absolutePath());
    QXmlStreamReader reader(&device);
    while (!reader.atEnd()) {
        reader.readNext();
        // The root is stepped into rather than skipped, so its children come up in later rounds of
        // the loop.
        if (!reader.isStartElement() || reader.name() == QLatin1String("looks"))
            continue;
        // fromXml consumes the element up to its end tag, so the loop goes on behind it. An
        // unknown element is skipped whole, which keeps a "group" nested inside it from being
        // read.
        if (reader.name() == QLatin1String("group"))
            file->m_groups.append(LookGroup::fromXml(reader, baseFolder, relativeFolder, prefix));
        else
            reader.skipCurrentElement();
    }
    return file;
}

bool LookFile::save(const QString& path) const
{
    QFile device(path);
    if (!device.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    QXmlStreamWriter writer(&device);
    writer.writeStartDocument(QStringLiteral("1.0"));
    writer.writeStartElement(QStringLiteral("looks"));
    for (const LookGroup* group : m_groups)
        group->toXml(writer);
    writer.writeEndElement();
    writer.writeEndDocument();
    return true;
}
