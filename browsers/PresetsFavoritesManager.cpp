/*
 * Copies a preset from its catalogue row into the model's favourites group and notes which source
 * row the copy came from. Both ends of that note are persistent indexes: they follow their rows as
 * the model changes and turn invalid when a row goes, which is how getFavoritePresets() passes
 * over sources that no longer exist.
 */
#include "PresetsFavoritesManager.h"

#include "Environment.h"
#include "Preset.h"
#include "PresetGroup.h"
#include "PresetGroupItem.h"
#include "PresetItem.h"
#include "PresetModel.h"

namespace {

// The preset item of a row of a PresetModel; null for any other index.
PresetItem* presetItem(const QModelIndex& index)
{
    // The model is checked before internalPointer() is cast, because another model, such as a
    // proxy, keeps something else in that pointer.
    if (!index.isValid() || !qobject_cast<const PresetModel*>(index.model()))
        return nullptr;
    return dynamic_cast<PresetItem*>(static_cast<PresetCatalogItem*>(index.internalPointer()));
}

} // namespace

PresetsFavoritesManager::PresetsFavoritesManager(QObject* parent)
    : FavoritesManager(parent)
{
}

QModelIndex PresetsFavoritesManager::addToFavorites(QModelIndex source)
{
    PresetItem* item = presetItem(source);
    if (!item || !item->preset())
        return QModelIndex();
    auto* model = qobject_cast<const PresetModel*>(source.model());
    const QModelIndex favoritesIndex = model->findGroup(Environment::FavoritesName());
    auto* favoritesItem = favoritesIndex.isValid()
        ? dynamic_cast<PresetGroupItem*>(static_cast<PresetCatalogItem*>(favoritesIndex.internalPointer()))
        : nullptr;
    PresetGroup* favorites = favoritesItem ? favoritesItem->group() : nullptr;
    if (!favorites)
        return QModelIndex();

    auto copy = QSharedPointer<Preset>::create();
    copy->copyValues(item->preset());
    copy->setGroup(nullptr);
    copy->setReadOnly(true);
    favorites->appendPreset(copy);

    // Can be looked up only now: the copy has no row until it has been appended.
    const QModelIndex copyIndex = model->indexFor(copy);
    m_favorites.insert(QPersistentModelIndex(source), QPersistentModelIndex(copyIndex));
    return copyIndex;
}

void PresetsFavoritesManager::removeFavorite(QModelIndex copy)
{
    PresetItem* item = presetItem(copy);
    if (!item || !item->preset())
        return;
    // Holds a reference of its own, so the preset stays alive while the group lets go of it.
    const QSharedPointer<Preset> preset = item->preset();
    if (PresetGroup* group = preset->group())
        group->removePreset(preset);
}

QList<QSharedPointer<Preset>> PresetsFavoritesManager::getFavoritePresets() const
{
    QList<QSharedPointer<Preset>> presets;
    for (auto it = m_favorites.constBegin(); it != m_favorites.constEnd(); ++it)
        if (PresetItem* item = presetItem(it.key()))
            if (item->preset())
                presets << item->preset();
    return presets;
}
