#pragma once
// The favourites of the looks (LooksModel): a favourite look is copied
// into the model's group named Environment::FavoritesName().

#include "FavoritesManager.h"

#include <QList>

class Look;

class LooksFavoritesManager : public FavoritesManager {
    Q_OBJECT
public:
    explicit LooksFavoritesManager(QObject* parent = nullptr);

    // source: a look row of a LooksModel. The copy has every member of the
    // look until the favourites group takes it.
    QModelIndex addToFavorites(QModelIndex source) override;
    // Removes the copy from its group, which deletes it.
    void removeFavorite(QModelIndex copy) override;

    // The source looks of the favourites whose rows still exist, in no
    // particular order.
    QList<Look*> getFavoriteLooks() const;
};
