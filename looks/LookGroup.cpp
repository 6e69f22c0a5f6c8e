/*
 * Builds look groups from XML or from a folder of cube files and writes them back as XML. Both
 * builders add looks through appendLook, so ownership, the look's link to its group and the
 * lookAdded signal are handled in one place. Names are kept as a map that LookNames searches,
 * reads and writes.
 */
#include "LookGroup.h"

#include <QDir>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const int kLookRole = Qt::UserRole + 1;
// Runs during static initialisation and makes the pointer type known to Qt's meta-type system by
// name.
const int kRegisteredType = qRegisterMetaType<LookGroup*>("LookGroup*");

} // namespace

LookGroup::LookGroup(QObject* parent)
    : ExpandableGroup(parent)
{
}

LookGroup::LookGroup(const QString& name, QObject* parent)
    : ExpandableGroup(parent)
{
    // Any earlier entry for "user" would be replaced; here the map is still empty.
    m_names.insert(QStringLiteral("user"), name);
}

LookGroup::~LookGroup()
{
    qDeleteAll(m_looks);
}

QString LookGroup::name(const QString& language) const
{
    return LookNames::lookup(m_names, language);
}

void LookGroup::appendLook(Look* look)
{
    // The look is in the list and knows its group before the signal goes out, so a slot finds both
    // in their final state.
    m_looks.append(look);
    look->setGroup(this);
    emit lookAdded(look);
}

void LookGroup::removeLook(const QModelIndex& index)
{
    // Read before anything changes, because the index may no longer lead to the look after the
    // removal. A role without a Look pointer gives null and ends the call.
    Look* look = index.data(kLookRole).value<Look*>();
    if (!look || !m_looks.removeOne(look))
        return;
    // The list no longer holds the look at this point, but the object still exists for the slots;
    // deleting it earlier would leave them a dangling pointer.
    emit lookRemoved(index);
    delete look;
}

LookGroup* LookGroup::fromXml(QXmlStreamReader& reader, const QString& baseFolder, const QString& relativeFolder,
    const QString& prefix)
{
    auto* group = new LookGroup;
    // Returns false at the end tag of "group". This works because each branch consumes its child
    // element completely.
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("names")) {
            group->readNames(reader);
        } else if (reader.name() == QLatin1String("look")) {
            // A null result adds nothing, and reading goes on with the next child.
            if (Look* look = Look::fromXml(reader, baseFolder, relativeFolder, prefix))
                group->appendLook(look);
        } else {
            reader.skipCurrentElement();
        }
    }
    return group;
}

void LookGroup::readNames(QXmlStreamReader& reader)
{
    LookNames::read(reader, m_names);
}

LookGroup* LookGroup::fromPath(const QString& baseFolder, const QString& relativeFolder, const QString& prefix)
{
    // "looks/Film/Warm" gives the name "Film/Warm"; a relative folder without a slash gives an
    // empty name.
    auto* group = new LookGroup(relativeFolder.section(QLatin1Char('/'), 1), nullptr);
    const QDir folder(baseFolder + QLatin1Char('/') + relativeFolder);
    for (const QFileInfo& file : folder.entryInfoList(QDir::Files, QDir::NoSort)) {
        if (file.suffix().toLower() == QLatin1String("cube"))
            group->appendLook(Look::fromPath(baseFolder, relativeFolder, file.fileName(), prefix));
    }
    return group;
}

void LookGroup::toXml(QXmlStreamWriter& writer) const
{
    writer.writeStartElement(QStringLiteral("group"));
    writeNames(writer);
    for (const Look* look : m_looks)
        look->toXml(writer);
    writer.writeEndElement();
}

void LookGroup::writeNames(QXmlStreamWriter& writer) const
{
    LookNames::write(writer, m_names);
}
