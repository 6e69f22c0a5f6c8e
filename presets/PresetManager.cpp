/*
 * Owns the list of preset groups and answers lookups by scanning it in order, so the first match
 * wins and the order of the groups matters. Changes go through setPresetGroups, insertGroup and
 * removeGroup; appendGroup and sortedAddGroup only choose a position for insertGroup. Groups
 * coming in are classified by their uuid and have their preset signals passed on by the manager.
 * The scene group is a second pointer that owns nothing and has to be cleared before its group is
 * deleted.
 */
#include "PresetManager.h"

#include "Environment.h"
#include "Preset.h"
#include "PresetGroup.h"
#include "PresetGroupDeleter.h"
#include "PresetXmlValues.h"

#include <QSettings>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

const char kLastSdGroupNameKey[] = "lastSdGroupName";
const char kLastSdModelUidKey[] = "lastSdModelUid";

struct ProductDefault {
    const char* productId;
    const char* group;
    const char* preset;
};

const ProductDefault kProductDefaults[] = {
    { "Vexmoor Summit v3", "Vexmoor Basis", "Kestra '21" },
    { "Vexmoor Benchline v3", "Vexmoor Basis", "Kestra '21" },
    { "Vexmoor Deskline v3", "Vexmoor Basis", "Kestra '21" },
};

} // namespace

PresetManager::PresetManager(QObject* parent)
    : QObject(parent)
{
}

PresetManager::~PresetManager()
{
    qDeleteAll(m_groups);
}

PresetGroup* PresetManager::group(const QString& name) const
{
    for (PresetGroup* g : m_groups)
        if (g->name(QString()) == name)
            return g;
    return nullptr;
}

PresetGroup* PresetManager::groupByUuid(const QString& uuid) const
{
    for (PresetGroup* g : m_groups)
        if (g->uuid() == uuid)
            return g;
    return nullptr;
}

QSharedPointer<Preset> PresetManager::preset(const QString& name) const
{
    for (const PresetGroup* g : m_groups)
        if (QSharedPointer<Preset> found = g->preset(name, QString()))
            return found;
    return {};
}

QSharedPointer<Preset> PresetManager::presetInGroup(const QString& groupName, const QString& presetName) const
{
    const PresetGroup* g = findGroup(groupName);
    return g ? g->preset(presetName, QString()) : QSharedPointer<Preset>();
}

QSharedPointer<Preset> PresetManager::theVeryFirstPreset() const
{
    if (m_groups.isEmpty())
        return {};
    // Only the first group is looked at: if it is empty the result is null, even when later groups
    // hold presets.
    return m_groups.first()->presets().value(0);
}

QSharedPointer<Preset> PresetManager::findMatchingToParams(const QVXMParams* params) const
{
    if (!params)
        return {};
    for (const PresetGroup* g : m_groups)
        for (const QSharedPointer<Preset>& p : g->presets())
            if (p->paramsStack()->IsEqual(params))
                return p;
    return {};
}

QSharedPointer<Preset> PresetManager::defaultPresetForProduct(const char* productId) const
{
    if (productId) {
        for (const ProductDefault& entry : kProductDefaults) {
            if (std::strcmp(productId, entry.productId) != 0)
                continue;
            // The table holds English names, so the preset is looked up in "en" whatever the
            // interface language is. A missing group or preset ends in the very first preset, as
            // an unknown product does.
            if (const PresetGroup* g = findGroup(QString::fromUtf8(entry.group)))
                if (QSharedPointer<Preset> found = g->preset(QString::fromUtf8(entry.preset), QStringLiteral("en")))
                    return found;
            break;
        }
    }
    return theVeryFirstPreset();
}

QSharedPointer<Preset> PresetManager::presetForCategory(int label) const
{
    // Three steps: the scene group's preset for the label, then the product's default, then the
    // very first preset, which may be null.
    if (m_categoryPresetGroup)
        if (QSharedPointer<Preset> found = m_categoryPresetGroup->presetByGuid(label))
            return found;
    return defaultPresetForProduct(Environment::productId());
}

bool PresetManager::hasUserCategoryGroup() const
{
    return std::any_of(m_groups.begin(), m_groups.end(),
                       [](const PresetGroup* g) { return g->isCategoryGroup() && !g->isReadOnly(); });
}

int PresetManager::generatePresetUid() const
{
    // Starting at 0 makes the first uid 1 when there are no presets; with uids 4 and 17 the result
    // is 18. The sum is done in 64 bits because adding 1 to the largest int would overflow.
    int64_t largest = 0;
    for (const PresetGroup* g : m_groups)
        for (const QSharedPointer<Preset>& p : g->presets())
            largest = std::max<int64_t>(largest, p->uid());
    // Kept within int at the very top of the range.
    return int(std::min<int64_t>(largest + 1, std::numeric_limits<int>::max()));
}

void PresetManager::setCategoryPresetGroup(PresetGroup* group)
{
    m_categoryPresetGroup = group;
    bool needSkintone = false;
    if (group) {
        // Clearing the scene group leaves the stored name and uuid as they were.
        QSettings settings;
        settings.setValue(QLatin1String(kLastSdGroupNameKey), group->name(QString()));
        settings.setValue(QLatin1String(kLastSdModelUidKey), group->uuid());
        // A group without presets has none that would use the detection.
        const QSharedPointer<Preset> first = group->presets().value(0);
        needSkintone = first && first->version() > 5;
    }
    // Set before the signal, so that listeners already find the new state.
    Environment::setNeedSkintoneDetection(needSkintone);
    emit categoryPresetGroupChanged(m_categoryPresetGroup);
}

void PresetManager::applyGroupKind(PresetGroup* group)
{
    const QString uuid = group->uuid();
    // A group with a uuid takes no further presets. It is a scene group only if the uuid, read as
    // a decimal number, belongs to a model that Environment has.
    group->setAppendable(uuid.isEmpty());
    group->setCategoryGroup(!uuid.isEmpty() && Environment::hasModelForSDuid(uuid.toInt(nullptr, 10)));
}

void PresetManager::setPresetGroups(QList<PresetGroup*> groups)
{
    const QList<PresetGroup*> old = m_groups;
    groups.removeAll(nullptr);
    // The kind is set before the transformation runs, so the transformation can rely on it.
    for (PresetGroup* g : qAsConst(groups))
        applyGroupKind(g);
    if (m_groupTransformation)
        groups = m_groupTransformation(groups);
    m_groups = groups;
    // The old scene group is deleted below: nobody may reach it through
    // categoryPresetGroup() from here on, listeners of the signal included.
    if (m_categoryPresetGroup && !m_groups.contains(m_categoryPresetGroup))
        m_categoryPresetGroup = nullptr;
    for (PresetGroup* g : qAsConst(m_groups))
        relayPresetSignals(g);
    emit presetGroupsChanged(m_groups);

    // Deleting comes after the signal, so listeners can let go of the old groups while these still
    // exist. Groups present in both lists are kept.
    for (PresetGroup* g : old)
        if (!m_groups.contains(g))
            delete g;
}

void PresetManager::relayPresetSignals(PresetGroup* group)
{
    connect(group, &PresetGroup::presetAboutToBeRemoved, this, &PresetManager::presetAboutToBeRemoved);
    connect(group, &PresetGroup::presetRemoved, this, &PresetManager::presetRemoved);
    connect(group, &PresetGroup::presetAdded, this, &PresetManager::presetAdded);
    connect(group, &PresetGroup::presetChanged, this, &PresetManager::presetChanged);
}

void PresetManager::insertGroup(PresetGroup* group, int position)
{
    if (!group || m_groups.contains(group))
        return;
    // With three groups, position 9 becomes 3 and -1 becomes 0.
    position = std::clamp(position, 0, int(m_groups.size()));
    m_groups.insert(position, group);
    relayPresetSignals(group);
    // Done before the signal, so that listeners see the group with its final kind.
    applyGroupKind(group);
    emit presetGroupAdded(group, position);
}

void PresetManager::appendGroup(PresetGroup* group)
{
    insertGroup(group, m_groups.size());
}

void PresetManager::sortedAddGroup(PresetGroup* group)
{
    if (!group)
        return;
    const QString favorites = Environment::FavoritesName();
    int start = 0;
    // Skips the leading block of favourites, scene group and read-only groups; the groups after it
    // are expected in name order, which the binary search below needs.
    while (start < m_groups.size()) {
        const PresetGroup* g = m_groups.at(start);
        if (g->name(QString()) != favorites && g != m_categoryPresetGroup && !g->isReadOnly())
            break;
        ++start;
    }

    int position = start;
    // A read-only group goes to the end of the leading block. With favourites, one read-only
    // group, "Alpha" and "Delta", start is 2: a read-only group lands at 2, a writable "Beta" at
    // 3. A name already present goes after its equal.
    if (!group->isReadOnly()) {
        const QString name = group->name(QString());
        const auto first = m_groups.begin() + start;
        const auto it = std::upper_bound(first, m_groups.end(), name, [](const QString& n, const PresetGroup* g) {
            return n < g->name(QString());
        });
        position = int(it - m_groups.begin());
    }
    qCDebug(lcPresetFile).noquote() << "  inserting group" << group->name(QString()) << "at position" << position;
    insertGroup(group, position);
}

void PresetManager::removeGroup(PresetGroup* group)
{
    if (!group || !m_groups.contains(group))
        return;
    // Listeners are told while the group is still listed and its file not yet touched.
    emit presetGroupAboutToBeRemoved(group);
    // Has to run before the delete below, because the deleter reads the file name from the group.
    PresetGroupDeleter(group).deleteGroup(QString());
    m_groups.removeAll(group);
    if (m_categoryPresetGroup == group)
        m_categoryPresetGroup = nullptr;
    delete group;
}
