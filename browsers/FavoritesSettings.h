#pragma once
// The stored favourites of the preset and look browsers, in the settings
// groups "favorite-presets" and "favorite-looks". Each entry is keyed by
// the item's display name; a second preset favourite of a name already
// used is keyed by its whole value:
//   presets: "<group name>\x1F<preset name>"; older entries
//            "<group name>-<preset name>" are read as well;
//   looks:   "<group name>-<look name>", read at each "-" from the left
//            until a pair names a look.
// Reading returns what the entries name and still exists; the browser
// makes those favourites. Entries naming nothing are skipped.

#include <QList>
#include <QSharedPointer>
#include <QString>

class Look;
class LooksModel;
class Preset;
class PresetManager;
class QSettings;

namespace FavoritesSettings {

extern const char* const kPresetsGroup; // "favorite-presets"
extern const char* const kLooksGroup; // "favorite-looks"

// Replaces the group's entries by one per preset.
void savePresets(QSettings& settings, const QList<QSharedPointer<Preset>>& favorites);
// The presets the entries name, in the catalogue.
QList<QSharedPointer<Preset>> loadPresets(QSettings& settings, const PresetManager& catalogue);
// One value: "<group>\x1F<preset>", else the older form tried at each "-"
// from the left until a pair names a preset. Null when nothing is found.
QSharedPointer<Preset> presetForValue(const QString& value, const PresetManager& catalogue);

void saveLooks(QSettings& settings, const QList<Look*>& favorites);
// The looks the entries name, in the model.
QList<Look*> loadLooks(QSettings& settings, const LooksModel& model);
// One value: the first split at a "-", from the left, whose group name and
// look name find a look; the last look of that name in that group. Null
// when nothing is found.
Look* lookForValue(const QString& value, const LooksModel& model);

} // namespace FavoritesSettings
