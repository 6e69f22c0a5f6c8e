/*
 * Builds one fixed set of presets and looks on first use and hands out the same objects
 * afterwards. Presets are reached through a manager and its groups, looks through a single film
 * group. allFavoriteLooks() reads that group directly while favoritesLooks() puts it into a model,
 * so both lead to the same Look objects. The accessors need no set order, since whichever comes
 * first builds what it needs.
 */
#include "FavoritesCatalogue.h"

#include "Look.h"
#include "LookGroup.h"
#include "LooksModel.h"
#include "Preset.h"
#include "PresetGroup.h"
#include "PresetManager.h"

namespace fuzz {
namespace {

void addPreset(PresetGroup* group, const QString& name, int uid)
{
    auto preset = QSharedPointer<Preset>::create();
    preset->setName(name, QStringLiteral("en"));
    preset->setUid(uid);
    group->appendPreset(preset);
}

Look* makeLook(const QString& name, const QString& guid)
{
    auto* look = new Look;
    look->setNames({ { QStringLiteral("user"), name } });
    look->setGuid(guid);
    return look;
}

LookGroup* filmGroup()
{
    static LookGroup* const film = [] {
        auto* group = new LookGroup(QStringLiteral("Film"), nullptr);
        group->appendLook(makeLook(QStringLiteral("Warm"), QStringLiteral("01")));
        group->appendLook(makeLook(QStringLiteral("Cold"), QStringLiteral("02")));
        return group;
    }();
    return film;
}

} // namespace

PresetManager& favoritesPresets()
{
    static PresetManager* const catalogue = [] {
        auto* manager = new PresetManager;
        auto* core = new PresetGroup(QStringLiteral("Core"));
        addPreset(core, QStringLiteral("Portrait"), 1);
        addPreset(core, QStringLiteral("Black/White"), 2);
        manager->appendGroup(core);
        // The dash in the group name gives a joined "My-Group-Portrait" two places to split, so
        // the text alone does not tell group from preset.
        auto* dashed = new PresetGroup(QStringLiteral("My-Group"));
        addPreset(dashed, QStringLiteral("Portrait"), 3);
        manager->appendGroup(dashed);
        return manager;
    }();
    return *catalogue;
}

LooksModel& favoritesLooks()
{
    static LooksModel* const model = [] {
        auto* looks = new LooksModel;
        looks->setGroups({ filmGroup() });
        return looks;
    }();
    return *model;
}

QList<QSharedPointer<Preset>> allFavoritePresets()
{
    QList<QSharedPointer<Preset>> presets;
    for (PresetGroup* group : favoritesPresets().groups())
        presets << group->presets();
    return presets;
}

QList<Look*> allFavoriteLooks()
{
    return filmGroup()->looks();
}

} // namespace fuzz
