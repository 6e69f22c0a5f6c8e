/*
 * Writes favourites to QSettings as pairs of key and value, and turns stored values back into
 * presets or looks. Both save functions build the pairs and hand them to replaceEntries, which
 * empties the settings group before writing. Both load functions ignore the keys and look up each
 * value, so the key serves just to keep entries apart. Results follow the order in which QSettings
 * lists its keys, not the order of saving.
 */
#include "FavoritesSettings.h"

#include "Look.h"
#include "LookGroup.h"
#include "LooksModel.h"
#include "Preset.h"
#include "PresetGroup.h"
#include "PresetManager.h"

#include <QSet>
#include <QSettings>
#include <QStringList>

namespace {

const QChar kSeparator(0x1F);
const int kObjectRole = Qt::UserRole + 1;

// Every entry of the current group. Keys holding "/" are entries of
// subgroups; the value alone names the favourite, so they count too.
QStringList allValues(QSettings& settings)
{
    QStringList values;
    for (const QString& key : settings.allKeys())
        values << settings.value(key).toString();
    return values;
}

void replaceEntries(QSettings& settings, const char* group, const QList<QPair<QString, QString>>& entries)
{
    settings.beginGroup(QLatin1String(group));
    // Removing the empty key deletes everything in the current group, so favourites dropped since
    // the last save do not linger.
    settings.remove(QString());
    // QSettings does not accept an empty key, so such an entry is left out.
    for (const auto& entry : entries)
        if (!entry.first.isEmpty())
            settings.setValue(entry.first, entry.second);
    settings.endGroup();
}

} // namespace

const char* const FavoritesSettings::kPresetsGroup = "favorite-presets";
const char* const FavoritesSettings::kLooksGroup = "favorite-looks";

void FavoritesSettings::savePresets(QSettings& settings, const QList<QSharedPointer<Preset>>& favorites)
{
    QList<QPair<QString, QString>> entries;
    QSet<QString> keys;
    for (const QSharedPointer<Preset>& preset : favorites) {
        if (!preset)
            continue;
        const QString groupName = preset->group() ? preset->group()->name(QString()) : QString();
        const QString name = preset->name(QString());
        // All parts go in through one arg() call, so a "%2" inside a group name is not taken for a
        // placeholder.
        const QString value = QStringLiteral("%1%2%3").arg(groupName, kSeparator, name);
        // A second favourite of the same name would overwrite the first
        // under the name's key; it is stored under its whole value.
        const QString key = keys.contains(name) ? value : name;
        // With "Soft" from group "Film" and then "Soft" from "Mono", the first is keyed "Soft" and
        // the second "Mono", separator, "Soft".
        keys.insert(key);
        entries.append({ key, value });
    }
    replaceEntries(settings, kPresetsGroup, entries);
}

QSharedPointer<Preset> FavoritesSettings::presetForValue(const QString& value, const PresetManager& catalogue)
{
    const int separator = value.indexOf(kSeparator);
    // A value with the separator is settled here even when the preset is gone; its dashes are
    // never tried as split points.
    if (separator >= 0)
        return catalogue.presetInGroup(value.left(separator), value.mid(separator + 1));
    // "Black-White-Soft" is tried as "Black" with "White-Soft", then as "Black-White" with "Soft",
    // since either name may hold a dash.
    for (int dash = value.indexOf(QLatin1Char('-')); dash >= 0; dash = value.indexOf(QLatin1Char('-'), dash + 1))
        if (QSharedPointer<Preset> preset = catalogue.presetInGroup(value.left(dash), value.mid(dash + 1)))
            return preset;
    return QSharedPointer<Preset>();
}

QList<QSharedPointer<Preset>> FavoritesSettings::loadPresets(QSettings& settings, const PresetManager& catalogue)
{
    settings.beginGroup(QLatin1String(kPresetsGroup));
    const QStringList values = allValues(settings);
    settings.endGroup();
    QList<QSharedPointer<Preset>> presets;
    for (const QString& value : values)
        if (QSharedPointer<Preset> preset = presetForValue(value, catalogue))
            presets << preset;
    return presets;
}

void FavoritesSettings::saveLooks(QSettings& settings, const QList<Look*>& favorites)
{
    QList<QPair<QString, QString>> entries;
    QSet<QString> keys;
    for (const Look* look : favorites) {
        if (!look)
            continue;
        const QString groupName = look->group() ? look->group()->name(QString()) : QString();
        const QString name = look->name(QString());
        const QString value = QStringLiteral("%1-%2").arg(groupName, name);
        // A second favourite of the same name is stored under its value.
        const QString key = keys.contains(name) ? value : name;
        keys.insert(key);
        entries.append({ key, value });
    }
    replaceEntries(settings, kLooksGroup, entries);
}

Look* FavoritesSettings::lookForValue(const QString& value, const LooksModel& model)
{
    for (int dash = value.indexOf(QLatin1Char('-')); dash >= 0; dash = value.indexOf(QLatin1Char('-'), dash + 1)) {
        // An unknown group gives an invalid index, whose data is an empty QVariant and so a null
        // pointer.
        const LookGroup* group = model.findGroup(value.left(dash)).data(kObjectRole).value<LookGroup*>();
        if (!group)
            continue;
        const QString name = value.mid(dash + 1);
        Look* found = nullptr;
        for (Look* look : group->looks())
            if (look->name(QString()) == name)
                found = look;
        // A group that exists but lacks the look does not end the search; the next dash is tried.
        if (found)
            return found;
    }
    return nullptr;
}

QList<Look*> FavoritesSettings::loadLooks(QSettings& settings, const LooksModel& model)
{
    settings.beginGroup(QLatin1String(kLooksGroup));
    const QStringList values = allValues(settings);
    settings.endGroup();
    QList<Look*> looks;
    for (const QString& value : values)
        if (Look* look = lookForValue(value, model))
            looks << look;
    return looks;
}
