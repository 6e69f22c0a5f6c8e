/*
 * Copies a look into the favourites group and records the source and copy indexes in m_favorites,
 * where the base class finds the pair again for removal.
 */
#include "LooksFavoritesManager.h"

#include "Environment.h"
#include "Look.h"
#include "LookGroup.h"
#include "LooksModel.h"

namespace {

const int kObjectRole = Qt::UserRole + 1;

Look* lookOf(const QModelIndex& index)
{
    return index.isValid() ? index.data(kObjectRole).value<Look*>() : nullptr;
}

} // namespace

LooksFavoritesManager::LooksFavoritesManager(QObject* parent)
    : FavoritesManager(parent)
{
}

QModelIndex LooksFavoritesManager::addToFavorites(QModelIndex source)
{
    Look* look = lookOf(source);
    auto* model = qobject_cast<const LooksModel*>(source.model());
    if (!look || !model)
        return QModelIndex();
    const QModelIndex groupIndex = model->findGroup(Environment::FavoritesName());
    auto* favorites = groupIndex.data(kObjectRole).value<LookGroup*>();
    if (!favorites)
        return QModelIndex();

    auto* copy = new Look(*look);
    // The copy must join the group before indexFor runs, because indexFor searches the group's
    // list and gives an invalid index for a look it does not find there.
    favorites->appendLook(copy);

    const QModelIndex copyIndex = model->indexFor(copy, groupIndex);
    m_favorites.insert(QPersistentModelIndex(source), QPersistentModelIndex(copyIndex));
    return copyIndex;
}

void LooksFavoritesManager::removeFavorite(QModelIndex copy)
{
    Look* look = lookOf(copy);
    if (look && look->group())
        look->group()->removeLook(copy);
}

QList<Look*> LooksFavoritesManager::getFavoriteLooks() const
{
    QList<Look*> looks;
    // The keys are the source items, so this gives the original looks and not their copies.
    for (auto it = m_favorites.constBegin(); it != m_favorites.constEnd(); ++it)
        if (Look* look = lookOf(it.key()))
            looks << look;
    return looks;
}
