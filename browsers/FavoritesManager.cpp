/*
 * Undoes a favourite given its source item or its copy, trying a hash lookup by source first and
 * then a scan of the stored copies.
 */
#include "FavoritesManager.h"

FavoritesManager::FavoritesManager(QObject* parent)
    : QObject(parent)
{
}

QModelIndex FavoritesManager::removeFromFavorites(QModelIndex index)
{
    if (!index.isValid())
        return QModelIndex();
    // Persistent, so that the answer follows rows the removal moves.
    const QPersistentModelIndex given(index);
    auto it = m_favorites.find(given);
    if (it != m_favorites.end() && it.value().isValid()) {
        const QModelIndex copy = it.value();
        // The pair leaves the map before removeFavorite runs, so nothing called during the removal
        // finds a half-removed favourite.
        m_favorites.erase(it);
        removeFavorite(copy);
        return given;
    }
    for (it = m_favorites.begin(); it != m_favorites.end(); ++it) {
        if (it.value() == given) {
            const QPersistentModelIndex source = it.key();
            m_favorites.erase(it);
            removeFavorite(index);
            return source;
        }
    }
    return QModelIndex();
}
