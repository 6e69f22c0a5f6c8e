// Thumbnails of the presets on the current source image.

#include "PresetModel.h"

#include "Preset.h"
#include "PresetGroup.h"
#include "PresetItem.h"
#include "QVXMParams.h"
#include "ThumbnailProcessor.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

// The width of a thumbnail tile.
const int kTileWidth = 132;

} // namespace

QSharedPointer<ThumbnailProcessor> PresetModel::makeThumbnailProcessor(QVXMPlatform* platform)
{
    return ThumbnailProcessor::makeThumbnailProcessor(platform);
}

void PresetModel::setupThumbnailProcessor(QVXMPlatform* platform)
{
    // The model's reference to the previous processor is released here. The constructor already
    // runs this, so the other methods use m_thumbnailProcessor without a null check.
    m_thumbnailProcessor = makeThumbnailProcessor(platform);
    connect(m_thumbnailProcessor.data(), &ThumbnailProcessor::setThumbnailAsync, this, &PresetModel::setThumbnailAsync);
    connect(m_thumbnailProcessor.data(), &ThumbnailProcessor::imageLoaded, this, &PresetModel::imageLoaded);
}

void PresetModel::startThumbnailsProcessing(const QString& filePath, QVXMPlatform* platform)
{
    clearThumbnails();
    m_thumbnailedGroups.clear();
    m_noSource = false;
    // The setup connects the signals before start() runs, so nothing the processor emits from then
    // on is missed.
    setupThumbnailProcessor(platform);
    m_thumbnailProcessor->start(filePath);
}

void PresetModel::clearThumbnails()
{
    for (PresetGroup* group : qAsConst(m_groups))
        for (const QSharedPointer<Preset>& preset : group->presets())
            setThumbnailForPreset(preset, QImage(), true);
}

void PresetModel::dropThumbnails()
{
    m_thumbnailProcessor->stop(false);
    // From here setThumbnailAsync discards results still on their way, which would otherwise fill
    // the tiles emptied below.
    m_noSource = true;
    m_thumbnailedGroups.clear();
    for (PresetGroup* group : qAsConst(m_groups))
        for (const QSharedPointer<Preset>& preset : group->presets())
            setThumbnailForPreset(preset, QImage(), false);
}

void PresetModel::setThumbnailForPreset(QSharedPointer<Preset> preset, const QImage& image, bool loadingIndicator)
{
    // A sub-category preset resolves to its root's row, so loops over all presets of a group may
    // set the same row several times.
    const QModelIndex index = indexFor(preset);
    if (!index.isValid())
        return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int width = qRound(kTileWidth * (screen ? screen->devicePixelRatio() : 1.0));
    QImage stored = image;
    // At a pixel ratio of 2 the tile is 264 pixels wide. An image 6000 wide exceeds 8 x 264 =
    // 2112, so it goes to 1056 and then to 264; one 2000 wide is smoothed straight to 264. A null
    // image has width 0 and is stored as it is.
    if (image.width() > width) {
        // The cache key is the same for copies that share pixel data, so one original given to
        // many presets is scaled only for the first.
        if (image.cacheKey() != m_scaledSourceKey) {
            // A nearest-pixel step to four times the width first: the smooth
            // step then averages 4 x 4 samples per pixel instead of reading
            // the whole render.
            const QImage near
                = image.width() > 8 * width ? image.scaledToWidth(4 * width, Qt::FastTransformation) : image;
            m_scaledThumbnail = near.scaledToWidth(width, Qt::SmoothTransformation);
            m_scaledSourceKey = image.cacheKey();
        }
        stored = m_scaledThumbnail;
    }
    auto* item = static_cast<PresetItem*>(index.internalPointer());
    item->setThumbnail(stored);
    item->setLoadingIndicator(loadingIndicator);
    emit dataChanged(index, index, {});
}

void PresetModel::enqueuePresetForProcessing(QSharedPointer<Preset> preset)
{
    // Without a source the row is emptied and shows no loading indicator, since no result will
    // arrive to end it. Past this point the preset is dereferenced and must not be null;
    // presetAdded checks that.
    if (m_noSource) {
        setThumbnailForPreset(preset, QImage(), false);
        return;
    }
    setThumbnailForPreset(preset, m_thumbnailProcessor->originalThumbnail(), true);
    ThumbnailInfo job;
    job.uid = QVariant::fromValue(preset);
    job.params = QSharedPointer<QVXMParams>::create(preset->params(0));
    m_thumbnailProcessor->enqueue({ job });
}

QList<ThumbnailInfo> PresetModel::computePresetsToApply(QList<PresetGroup*> groups) const
{
    const int sub = m_currentCategoryPreset ? m_currentCategoryPreset->subCategory() : 0;
    QList<ThumbnailInfo> jobs;
    for (PresetGroup* group : qAsConst(groups)) {
        for (const QSharedPointer<Preset>& preset : group->presets()) {
            if (preset->subCategory() != 0)
                continue;
            const QSharedPointer<Preset> source = group->subCategoryPreset(preset, sub);
            ThumbnailInfo job;
            // The job is named after the root preset even when its parameters come from a variant.
            // With current sub-category 3, the variant for 3 is rendered and the result lands in
            // the root's row.
            job.uid = QVariant::fromValue(preset);
            job.params = QSharedPointer<QVXMParams>::create(static_cast<const QVXMParams*>(source->paramsStack()));
            jobs << job;
        }
    }
    return jobs;
}

QList<ThumbnailInfo> PresetModel::imageLoaded()
{
    const QList<PresetGroup*> groups = openPresetGroups();
    const QImage original = m_thumbnailProcessor->originalThumbnail();
    for (PresetGroup* group : groups)
        for (const QSharedPointer<Preset>& preset : group->presets())
            setThumbnailForPreset(preset, original, true);
    return computePresetsToApply(groups);
}

void PresetModel::groupStatusChanged(PresetGroup* group, bool open)
{
    // Closing needs no work. If collapse() below reports its change through statusChanged, the
    // nested call ends here too.
    if (!open)
        return;
    // A scene group stays open: the Smart Presets panel shows it, always
    // open, from the same group object.
    for (PresetGroup* other : qAsConst(m_groups))
        if (other != group && other->isExpanded() && !other->isCategoryGroup())
            other->collapse();
    // Tested after the collapsing, so one group stays expanded even without a source or when the
    // thumbnails are already rendered.
    if (m_noSource || m_thumbnailedGroups.contains(group))
        return;
    const QImage original = m_thumbnailProcessor->originalThumbnail();
    // The uncorrected image stands in, marked as loading, until the rendered one arrives.
    for (const QSharedPointer<Preset>& preset : group->presets())
        setThumbnailForPreset(preset, original, true);
    m_thumbnailProcessor->enqueue(computePresetsToApply({ group }));
    m_thumbnailedGroups.insert(group);
}

void PresetModel::setThumbnailAsync(QVariant uid, QImage thumbnail, QString filePath, bool loadingIndicator)
{
    // Results may arrive after the source has changed; the path tells those of an earlier image
    // apart.
    if (m_noSource || filePath != m_thumbnailProcessor->thumbnailFilePath())
        return;
    // The uid is the preset pointer stored in the job. If the preset has since left the shown
    // groups, indexFor finds no row and the image is dropped.
    setThumbnailForPreset(uid.value<QSharedPointer<Preset>>(), thumbnail, loadingIndicator);
}
