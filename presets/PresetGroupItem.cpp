/*
 * Gives the catalogue a view of one group, reading its name and flags at call time so that nothing
 * is cached here.
 */
#include "PresetGroupItem.h"

#include "PresetGroup.h"

namespace {

const QString kUserKey = QStringLiteral("user");

} // namespace

PresetGroupItem::PresetGroupItem(PresetGroup* group)
    : m_group(group)
{
}

void* PresetGroupItem::userData() const
{
    return m_group;
}

QVariant PresetGroupItem::displayData() const
{
    return m_group ? QVariant(m_group->name(QString())) : QVariant();
}

bool PresetGroupItem::setDisplayData(const QVariant& value)
{
    // A user name hides every translation in PresetGroup::name, so a group without one is refused.
    if (!m_group || !m_group->names().contains(kUserKey))
        return false;
    m_group->setName(value.toString(), kUserKey);
    return true;
}

Qt::ItemFlags PresetGroupItem::flags() const
{
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (m_group && !m_group->isReadOnly())
        flags |= Qt::ItemIsEditable | Qt::ItemIsDropEnabled;
    return flags;
}
