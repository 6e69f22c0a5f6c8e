#pragma once
// The small catalogue the favourites harness reads against and the seed
// writer writes favourites of: presets "Core"/"Portrait", "Core"/
// "Black/White" and "My-Group"/"Portrait"; looks "Film"/"Warm" and
// "Film"/"Cold". Made once; lives for the process.

#include <QList>
#include <QSharedPointer>

class Look;
class LooksModel;
class Preset;
class PresetManager;

namespace fuzz {

PresetManager& favoritesPresets();
LooksModel& favoritesLooks();
QList<QSharedPointer<Preset>> allFavoritePresets();
QList<Look*> allFavoriteLooks();

} // namespace fuzz
