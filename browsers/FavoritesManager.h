#pragma once
// Keeps the favourites of a catalogue model: for each favourite the index
// of the source item and of its copy in the read-only favourites group,
// as persistent indexes (an index whose row goes away becomes invalid).
// Subclasses make and delete the copies; the groups own them. The browser
// creates the favourites group before the first favourite, marks the
// returned indexes in its model and stores the list in its settings. GUI
// thread only.

#include <QHash>
#include <QModelIndex>
#include <QObject>
#include <QPersistentModelIndex>

class FavoritesManager : public QObject {
    Q_OBJECT
public:
    explicit FavoritesManager(QObject* parent = nullptr);

    // Copies the source item into the favourites group and returns the
    // copy's index; invalid (and nothing changes) when the index is not an
    // item of the right kind or the model has no favourites group.
    virtual QModelIndex addToFavorites(QModelIndex source) = 0;
    // Deletes a copy from the favourites group.
    virtual void removeFavorite(QModelIndex copy) = 0;

    // Takes a source item or a copy; removes the favourite and returns the
    // source item's index, or an invalid index when the index is neither.
    QModelIndex removeFromFavorites(QModelIndex index);

protected:
    // Source item -> copy.
    QHash<QPersistentModelIndex, QPersistentModelIndex> m_favorites;
};
