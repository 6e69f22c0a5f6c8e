/*
 * Answers the catalogue's questions about one preset: name, tooltip, icon and flags are fetched
 * from the preset on each call, and an item without a preset gives invalid values. The state kept
 * in the item itself arrives as a whole PresetItem through setDisplayData.
 */
#include "PresetItem.h"

#include "Preset.h"
#include "PresetGroup.h"

#include <QIcon>

namespace {

// By name as well, so that the type is known before the first value.
const int kRegisteredType = qRegisterMetaType<PresetItem>("PresetItem");

} // namespace

PresetItem::PresetItem() = default;

PresetItem::PresetItem(const QSharedPointer<Preset>& preset)
    : m_preset(preset)
{
}

PresetItem::PresetItem(const PresetItem& other)
    : PresetCatalogItem()
    , m_preset(other.m_preset)
    , m_thumbnail(other.m_thumbnail)
    , m_loadingIndicator(other.m_loadingIndicator)
    , m_favorite(other.m_favorite)
{
}

void* PresetItem::userData() const
{
    return m_preset.data();
}

QVariant PresetItem::displayData() const
{
    return m_preset ? QVariant(m_preset->name(QString())) : QVariant();
}

QVariant PresetItem::toolTipData() const
{
    if (!m_preset || m_preset->description(QString()).isEmpty())
        return QVariant();
    return QStringLiteral("<p>%1</p>").arg(m_preset->descriptionHTML(QString()));
}

bool PresetItem::setDisplayData(const QVariant& value)
{
    // Any other value compares as an item with no mark, no thumbnail and no indicator, so it
    // clears a favourite and returns true, but returns false on an item that is already empty.
    const PresetItem other = value.canConvert<PresetItem>() ? value.value<PresetItem>() : PresetItem();
    bool changed = false;
    if (other.m_favorite != m_favorite) {
        m_favorite = other.m_favorite;
        changed = true;
    }
    // The key identifies the image data, not its pixels: copies of one image count as equal,
    // separately rendered images as different.
    if (other.m_thumbnail.cacheKey() != m_thumbnail.cacheKey()) {
        m_thumbnail = other.m_thumbnail;
        changed = true;
    }
    if (other.m_loadingIndicator != m_loadingIndicator) {
        m_loadingIndicator = other.m_loadingIndicator;
        changed = true;
    }
    return changed;
}

QVariant PresetItem::icon() const
{
    return m_preset ? QVariant::fromValue(m_preset->icon()) : QVariant();
}

Qt::ItemFlags PresetItem::flags() const
{
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // A preset without a group cannot be dragged.
    PresetGroup* group = m_preset ? m_preset->group() : nullptr;
    if (group && !group->isReadOnly())
        flags |= Qt::ItemIsDragEnabled;
    return flags;
}
