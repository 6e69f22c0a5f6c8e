#include "LookGroup.h"

namespace {

const int kLookRole = Qt::UserRole + 1;

} // namespace

LookGroup::LookGroup(QObject* parent)
    : ExpandableGroup(parent)
{
}

LookGroup::LookGroup(const QString& name, QObject* parent)
    : ExpandableGroup(parent)
{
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
    m_looks.append(look);
    look->setGroup(this);
    emit lookAdded(look);
}

void LookGroup::removeLook(const QModelIndex& index)
{
    Look* look = index.data(kLookRole).value<Look*>();
    if (!look || !m_looks.removeOne(look))
        return;
    emit lookRemoved(index);
    delete look;
}
