#pragma once
// The favourites of the preset catalogue (PresetModel): a favourite preset
// is copied, read-only, into the model's group named
// Environment::FavoritesName().

#include "FavoritesManager.h"

#include <QList>
#include <QSharedPointer>

class Preset;

class PresetsFavoritesManager : public FavoritesManager {
    Q_OBJECT
public:
    explicit PresetsFavoritesManager(QObject* parent = nullptr);

    // source: a preset row of a PresetModel. The copy gets the preset's
    // values, no group of its own before it is appended, and is read-only.
    QModelIndex addToFavorites(QModelIndex source) override;
    // Removes the copy's preset from its group.
    void removeFavorite(QModelIndex copy) override;

    // The source presets of the favourites whose rows still exist, in no
    // particular order.
    QList<QSharedPointer<Preset>> getFavoritePresets() const;
};
