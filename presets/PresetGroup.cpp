/*
 * Holds an ordered list of shared presets under names in several languages and reports changes to
 * the list and to its presets. In a category group the uid carries two numbers, variant times 1000
 * plus root, so 3012 is variant 3 of root 12; the look-ups for roots and variants rest on that
 * arithmetic. List positions come in two kinds: preset(int) and indexOf count visible presets,
 * insertPreset and removePresetAt count the full list. The relay map must follow the list:
 * relayChanges runs after a preset is added, endRelay after it is taken out.
 */
#include "PresetGroup.h"

#include "Environment.h"
#include "Preset.h"

#include <QDebug>

#include <algorithm>

namespace {

const QString kUserKey = QStringLiteral("user");
const QString kEnglishKey = QStringLiteral("en");
const int kVariantStep = 1000;

// The signals' argument types, for queued connections and signal spies.
void registerSignalTypes()
{
    // The initialiser of a local static runs once, so later constructor calls cost only a check.
    static const bool done = [] {
        qRegisterMetaType<QSharedPointer<Preset>>();
        qRegisterMetaType<PresetGroup*>();
        qRegisterMetaType<QList<PresetGroup*>>();
        return true;
    }();
    Q_UNUSED(done);
}

} // namespace

PresetGroup::PresetGroup(const QString& name)
    : ExpandableGroup(nullptr)
{
    registerSignalTypes();
    // An empty name gets no entry, as an entry under "user" would hide every translation in
    // name().
    if (!name.isEmpty())
        m_names[kUserKey] = name;
}

PresetGroup::~PresetGroup() = default;

void PresetGroup::setName(const QString& name, const QString& language)
{
    m_names[language] = name;
}

// Tries the user's name, the language asked for, English, then the first entry. With "de" and "en"
// present, asking for "fr" gives the English name. Only a null language stands for the interface
// language; an empty one that is not null is looked up as it is.
QString PresetGroup::name(const QString& language) const
{
    auto it = m_names.constFind(kUserKey);
    if (it != m_names.constEnd())
        return it.value();
    it = m_names.constFind(language.isNull() ? Environment::languageIsoCode() : language);
    if (it != m_names.constEnd())
        return it.value();
    it = m_names.constFind(kEnglishKey);
    if (it != m_names.constEnd())
        return it.value();
    if (!m_names.isEmpty())
        return m_names.first();
    return QString();
}

QList<QSharedPointer<Preset>> PresetGroup::visiblePresets() const
{
    if (!m_categoryGroup)
        return m_presets;
    QList<QSharedPointer<Preset>> roots;
    for (const QSharedPointer<Preset>& p : m_presets)
        if (p->uid() < kVariantStep)
            roots << p;
    return roots;
}

QSharedPointer<Preset> PresetGroup::preset(int index) const
{
    // value() gives a null pointer for an index out of range.
    return visiblePresets().value(index);
}

// Compares presets by value, so an equal copy is found too. In a category group the result does
// not fit removePresetAt: with uids 1, 1001, 2 the preset 2 has index 1 here but 2 in the full
// list.
int PresetGroup::indexOf(const QSharedPointer<Preset>& preset) const
{
    if (!preset)
        return -1;
    const QList<QSharedPointer<Preset>> visible = visiblePresets();
    for (int i = 0; i < visible.size(); ++i)
        if (*visible[i] == *preset)
            return i;
    return -1;
}

QSharedPointer<Preset> PresetGroup::preset(const QString& name, const QString& language) const
{
    auto find = [this, &language](const QString& wanted) -> QSharedPointer<Preset> {
        for (const QSharedPointer<Preset>& p : m_presets)
            if (p->name(language) == wanted)
                return p;
        return {};
    };
    // The name as given goes first, so a preset that really bears the old name wins over the
    // renamed one.
    if (QSharedPointer<Preset> found = find(name))
        return found;
    // The automatic preset was renamed; files and settings may still use
    // the old name.
    if (name == QLatin1String("Intelligent Auto"))
        return find(QStringLiteral("Kestra Classic"));
    return {};
}

// A label without an entry falls back to the default uid. With the map {3: 7}, label 3 finds uid 7
// and label 4 the preset with the default uid; null when the list holds no such uid.
QSharedPointer<Preset> PresetGroup::presetByGuid(int label) const
{
    const int32_t uid = m_labelsToUid.value(label, m_defaultUid);
    for (const QSharedPointer<Preset>& p : m_presets)
        if (p->uid() == uid)
            return p;
    return {};
}

bool PresetGroup::isRootCategoryPreset(const QSharedPointer<Preset>& preset) const
{
    // In a category group the preset must not be null.
    return !m_categoryGroup || preset->uid() < kVariantStep;
}

QSharedPointer<Preset> PresetGroup::rootCategoryPreset(const QSharedPointer<Preset>& preset) const
{
    if (!m_categoryGroup || !preset)
        return preset;
    // 3012 % 1000 gives root 12; a root gives itself. When the list lacks the root, the preset
    // passed in is returned.
    const int32_t root = preset->uid() % kVariantStep;
    for (const QSharedPointer<Preset>& p : m_presets)
        if (p->uid() == root)
            return p;
    return preset;
}

QSharedPointer<Preset> PresetGroup::subCategoryPreset(const QSharedPointer<Preset>& preset, int n) const
{
    if (!m_categoryGroup || !preset)
        return preset;
    const int32_t uid = preset->uid();
    const int32_t root = uid < kVariantStep ? uid : uid % kVariantStep;
    // For n = 2 and uid 3012 the root is 12 and the uid wanted 2012; n = 0 leads to the root
    // itself. Computed in 64 bits, since a large n times 1000 would overflow 32.
    const int64_t wanted = int64_t(n) * kVariantStep + root;
    for (const QSharedPointer<Preset>& p : m_presets)
        if (p->uid() == wanted)
            return p;
    return preset;
}

// Gives variant numbers in list order, not sorted: with 3012 before 1012 in the list, root 12
// yields 3, 1. Empty when the preset passed is itself a variant.
QList<int32_t> PresetGroup::presetSubcategories(const QSharedPointer<Preset>& root) const
{
    QList<int32_t> variants;
    if (!m_categoryGroup || !root || root->uid() >= kVariantStep)
        return variants;
    for (const QSharedPointer<Preset>& p : m_presets)
        if (p->uid() > kVariantStep && p->uid() % kVariantStep == root->uid())
            variants << p->uid() / kVariantStep;
    return variants;
}

void PresetGroup::insertPreset(const QSharedPointer<Preset>& preset, int index)
{
    if (!preset)
        return;
    // -1 appends; other values are clamped. In a list of three, 99 becomes 3 and -5 becomes 0.
    const int position = index == -1 ? m_presets.size() : std::clamp(index, 0, int(m_presets.size()));
    // A preset shared with another group keeps that group as its own.
    if (!preset->group())
        preset->setGroup(this);
    m_presets.insert(position, preset);
    // Connected before the signal, so that a change made by a slot of presetAdded is relayed
    // already.
    relayChanges(preset);
    emit presetAdded(preset);
}

void PresetGroup::appendPreset(const QSharedPointer<Preset>& preset)
{
    insertPreset(preset, m_presets.size());
}

void PresetGroup::removePresetAt(int index)
{
    if (index < 0 || index >= m_presets.size())
        return;
    // This copy keeps the preset alive until presetRemoved has been delivered, even if the list
    // held the last reference.
    const QSharedPointer<Preset> preset = m_presets.at(index);
    emit presetAboutToBeRemoved(preset);
    // A slot may have changed the list meanwhile; remove this very entry.
    const int at = m_presets.indexOf(preset);
    if (at < 0)
        return;
    m_presets.removeAt(at);
    endRelay(preset.data());
    emit presetRemoved(preset);
}

void PresetGroup::removePreset(const QSharedPointer<Preset>& preset)
{
    // Searches by pointer, unlike indexOf of this class: an equal copy removes nothing.
    const int index = m_presets.indexOf(preset);
    if (index >= 0)
        removePresetAt(index);
}

// Removes without any signal and clears the preset's group, so that the next group it is inserted
// into becomes its own.
void PresetGroup::takePreset(const QSharedPointer<Preset>& preset)
{
    const int index = m_presets.indexOf(preset);
    if (index < 0)
        return;
    m_presets.removeAt(index);
    preset->setGroup(nullptr);
    endRelay(preset.data());
}

void PresetGroup::setPresets(const QList<QSharedPointer<Preset>>& presets)
{
    const QList<QSharedPointer<Preset>> old = m_presets;
    m_presets.clear();
    for (const QSharedPointer<Preset>& p : presets)
        if (p)
            m_presets << p;
    // Runs once the new list is filled: endRelay then sees which presets stay and leaves their
    // connections in place.
    for (const QSharedPointer<Preset>& p : old)
        endRelay(p.data());
    for (const QSharedPointer<Preset>& p : qAsConst(m_presets)) {
        p->setGroup(this);
        relayChanges(p);
    }
}

void PresetGroup::setCategoryGroup(bool on)
{
    m_categoryGroup = on;
    if (!on)
        return;
    // 3012 gets subcategory 3, root 12 gets 0. insertPreset does not do this, so the presets
    // should be in the list before the group is switched on.
    for (const QSharedPointer<Preset>& p : qAsConst(m_presets))
        p->setSubCategory(p->uid() / kVariantStep);
}

void PresetGroup::resetMap(int uid)
{
    m_labelsToUid[uid] = uid;
}

void PresetGroup::printMap() const
{
    qDebug() << "m_labelsToUid" << m_labelsToUid;
}

bool PresetGroup::matchesUUIDs(const PresetGroup& other) const
{
    if (m_uuid != other.m_uuid)
        return false;
    // A default uid answers every label, so the label sets need not agree.
    if (m_defaultUid >= 0)
        return true;
    QList<int32_t> labels = m_labelsToUid.keys(); // distinct and ascending
    if (labels.size() != other.m_presets.size())
        return false;
    QList<int32_t> uids;
    for (const QSharedPointer<Preset>& p : other.m_presets)
        uids << p->uid();
    std::sort(uids.begin(), uids.end());
    // Labels 1, 2, 5 match presets with uids 5, 1, 2. A uid occurring twice cannot match, since
    // map keys are distinct.
    return labels == uids;
}

// Copies the presets themselves instead of sharing them. The file name is not carried over, so
// saving the copy does not write over the original's file.
PresetGroup* PresetGroup::clone() const
{
    auto* copy = new PresetGroup();
    copy->m_names = m_names;
    copy->m_readOnly = m_readOnly;
    copy->m_uuid = m_uuid;
    copy->m_defaultUid = m_defaultUid;
    copy->m_labelsToUid = m_labelsToUid;
    for (const QSharedPointer<Preset>& source : m_presets) {
        auto p = QSharedPointer<Preset>::create();
        p->copyValues(source);
        // Ensures that appendPreset finds no group and enters the copy.
        p->setGroup(nullptr);
        copy->appendPreset(p);
    }
    return copy;
}

void PresetGroup::relayChanges(const QSharedPointer<Preset>& preset)
{
    Preset* const key = preset.data();
    // A preset listed twice gets one connection, so each change is reported once.
    if (m_relays.contains(key))
        return;
    // A weak reference: the connection must not keep the preset alive.
    const QWeakPointer<Preset> weak = preset;
    m_relays.insert(key, connect(key, &Preset::changed, this, [this, weak] {
        if (const QSharedPointer<Preset> strong = weak.toStrongRef())
            emit presetChanged(strong);
    }));
}

void PresetGroup::endRelay(Preset* preset)
{
    // Still listed through a duplicate entry: the relay has to stay. Callers therefore change the
    // list first.
    for (const QSharedPointer<Preset>& p : qAsConst(m_presets))
        if (p.data() == preset)
            return;
    const auto it = m_relays.find(preset);
    if (it == m_relays.end())
        return;
    disconnect(it.value());
    m_relays.erase(it);
}

bool PresetGroup::holdsUnwritablePresets() const
{
    return std::any_of(m_presets.cbegin(), m_presets.cend(),
        [](const QSharedPointer<Preset>& p) { return !p->isWritable(); });
}

// Presets are compared by value and in order, so the same presets in another order make the groups
// differ. The uuid and the label map do not count.
bool operator==(const PresetGroup& a, const PresetGroup& b)
{
    const QList<QSharedPointer<Preset>> pa = a.presets();
    const QList<QSharedPointer<Preset>> pb = b.presets();
    if (a.names() != b.names() || pa.size() != pb.size() || a.isReadOnly() != b.isReadOnly())
        return false;
    for (int i = 0; i < pa.size(); ++i)
        if (*pa[i] != *pb[i])
            return false;
    return true;
}
