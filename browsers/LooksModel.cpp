/*
 * Keeps a two-level tree, groups on top and their looks below, in step with a list of LookGroup
 * objects, and fills the looks with thumbnails. Rows carry the group or look pointer under
 * kObjectRole, and signals from the groups add and remove look rows. startThumbnailsProcessing
 * starts a processor, whose imageLoaded signal leads to jobs for the open groups;
 * groupStatusChanged queues a group opened later. Results come back through setThumbnailAsync,
 * which matches them by file path and look GUID.
 */
#include "LooksModel.h"

#include "Look.h"
#include "LookGroup.h"
#include "ParamHelpers.h"
#include "QVXMParams.h"
#include "QVXMPlatform.h"
#include "ThumbnailProcessor.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStandardItem>

#include <algorithm>

namespace {

const int kNameRole = Qt::UserRole;
const int kObjectRole = Qt::UserRole + 1;
// The width of a thumbnail tile.
const int kTileWidth = 132;

QStandardItem* makeRow(const QString& name, const QVariant& object)
{
    auto* item = new QStandardItem(name);
    item->setToolTip(name);
    item->setData(name, kNameRole);
    item->setData(object, kObjectRole);
    // This leaves out editing and drag and drop, which a QStandardItem allows by default.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

} // namespace

LooksModel::LooksModel(QObject* parent)
    : QStandardItemModel(parent)
{
    // Set up at once, because dropThumbnails and groupStatusChanged use the processor without a
    // null check.
    setupThumbnailProcessor(nullptr);
}

LooksModel::~LooksModel()
{
    if (m_thumbnailProcessor)
        m_thumbnailProcessor->stop(true);
}

void LooksModel::setGroups(QList<LookGroup*> groups)
{
    clear();
    // The old groups must still exist at this point, since disconnect works on the objects
    // themselves. The model drops its pointers and deletes none of them.
    for (LookGroup* old : qAsConst(m_groups))
        disconnect(old, nullptr, this, nullptr);
    m_groups.clear();
    // QString's comparison goes by character code, so "Zoo" sorts before "apple".
    std::sort(groups.begin(), groups.end(),
        [](const LookGroup* a, const LookGroup* b) { return a->name(QString()) < b->name(QString()); });
    for (LookGroup* group : qAsConst(groups))
        insertGroup(group, m_groups.size());
}

void LooksModel::insertGroup(LookGroup* group, int row)
{
    if (!group)
        return;
    // Out-of-range rows go to the nearest end: 9 among 3 groups becomes 3. List and model get the
    // same row, and groupStatusChanged relies on that match.
    row = std::clamp(row, 0, int(m_groups.size()));
    m_groups.insert(row, group);
    QStandardItem* item = makeRow(group->name(QString()), QVariant::fromValue(group));
    insertRow(row, item);

    // A group inserted a second time would otherwise deliver its signals twice.
    disconnect(group, nullptr, this, nullptr);
    // Persistent, so the lambda still names the right row after other groups come or go: a group
    // at row 2 reports row 1 once row 0 is removed.
    const QPersistentModelIndex groupIndex(indexFromItem(item));
    connect(group, &ExpandableGroup::statusChanged, this,
        [this, groupIndex](bool open) { groupStatusChanged(groupIndex, open); });
    connect(group, &LookGroup::lookAdded, this, &LooksModel::addLook);
    connect(group, &LookGroup::lookRemoved, this, &LooksModel::removeLook);

    // The looks the group already has get their rows here; lookAdded brings in later ones.
    for (Look* look : group->looks())
        addLookItem(look, item);
}

void LooksModel::appendGroup(LookGroup* group)
{
    insertGroup(group, m_groups.size());
}

void LooksModel::removeGroup(LookGroup* group)
{
    const int row = m_groups.indexOf(group);
    if (row < 0)
        return;
    // The list and the rows lose the same position, which keeps them aligned.
    m_groups.removeAt(row);
    removeRow(row);
    disconnect(group, nullptr, this, nullptr);
}

void LooksModel::addLookItem(Look* look, QStandardItem* parentItem)
{
    if (!look || !parentItem)
        return;
    parentItem->appendRow(makeRow(look->name(QString()), QVariant::fromValue(look)));
}

QModelIndex LooksModel::findGroup(const QString& name) const
{
    for (int row = 0; row < rowCount(); ++row) {
        const QModelIndex groupIndex = index(row, 0);
        const LookGroup* group = groupIndex.data(kObjectRole).value<LookGroup*>();
        if (group && group->name(QString()) == name)
            return groupIndex;
    }
    return QModelIndex();
}

QModelIndex LooksModel::indexFor(Look* look, const QModelIndex& parent) const
{
    const LookGroup* group = parent.data(kObjectRole).value<LookGroup*>();
    if (!group || parent.model() != this)
        return QModelIndex();
    // The look's place in the group's list is taken as its row, so both must keep the same order.
    // If the row does not exist yet, index() gives an invalid index.
    const int row = group->looks().indexOf(look);
    return row >= 0 ? index(row, 0, parent) : QModelIndex();
}

void LooksModel::removeLook(QModelIndex index)
{
    if (index.isValid() && index.model() == this)
        removeRow(index.row(), index.parent());
}

QModelIndex LooksModel::addLook(Look* look)
{
    if (!look)
        return QModelIndex();
    for (int row = 0; row < rowCount(); ++row) {
        QStandardItem* groupItem = item(row);
        // The group is matched by pointer, not by name, so look->group() must already be set when
        // the look arrives here.
        if (groupItem->data(kObjectRole).value<LookGroup*>() == look->group()) {
            addLookItem(look, groupItem);
            return indexFromItem(groupItem->child(groupItem->rowCount() - 1));
        }
    }
    return QModelIndex();
}

QList<QModelIndex> LooksModel::openGroups() const
{
    QList<QModelIndex> open;
    for (int row = 0; row < rowCount(); ++row) {
        const QModelIndex groupIndex = index(row, 0);
        const LookGroup* group = groupIndex.data(kObjectRole).value<LookGroup*>();
        if (group && group->isExpanded())
            open << groupIndex;
    }
    return open;
}

// Several rows can share a GUID: a favourite's copy has that of its source, so both are returned
// and both receive the thumbnail.
QList<QModelIndex> LooksModel::indexForGuid(const QString& guid) const
{
    QList<QModelIndex> found;
    for (int row = 0; row < rowCount(); ++row) {
        const QModelIndex groupIndex = index(row, 0);
        for (int child = 0; child < rowCount(groupIndex); ++child) {
            const QModelIndex lookIndex = index(child, 0, groupIndex);
            const Look* look = lookIndex.data(kObjectRole).value<Look*>();
            if (look && look->guid() == guid)
                found << lookIndex;
        }
    }
    return found;
}

QModelIndex LooksModel::indexForLook(Look* look) const
{
    if (!look)
        return QModelIndex();
    for (int row = 0; row < rowCount(); ++row) {
        const QModelIndex groupIndex = index(row, 0);
        for (int child = 0; child < rowCount(groupIndex); ++child) {
            const QModelIndex lookIndex = index(child, 0, groupIndex);
            if (lookIndex.data(kObjectRole).value<Look*>() == look)
                return lookIndex;
        }
    }
    return QModelIndex();
}

void LooksModel::setCurrentLook(const QModelIndex& index)
{
    m_currentLook = index;
    emit currentLookChanged();
}

void LooksModel::setFavorite(const QModelIndex& index, bool favorite)
{
    if (!index.isValid() || index.model() != this)
        return;
    Look* look = index.data(kObjectRole).value<Look*>();
    // An unchanged flag ends here, so no needless dataChanged reaches the views.
    if (!look || look->isFavorite() == favorite)
        return;
    look->setFavorite(favorite);
    emit dataChanged(index, index, {});
}

void LooksModel::setThumbnail(const QModelIndex& index, const QImage& image, bool loadingIndicator)
{
    if (!index.isValid() || index.model() != this)
        return;
    Look* look = index.data(kObjectRole).value<Look*>();
    if (!look)
        return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The tile is measured in device pixels: at a ratio of 1.5, 132 becomes 198. Narrower images
    // are stored as they are and not enlarged.
    const int width = qRound(kTileWidth * (screen ? screen->devicePixelRatio() : 1.0));
    QImage stored = image;
    if (image.width() > width) {
        // Callers pass one source image to every look of a group in turn. Copies of a QImage share
        // their cache key, so the scaling is done once and its result reused until another image
        // comes.
        if (image.cacheKey() != m_scaledSourceKey) {
            // A nearest-pixel step to four times the width first, so the
            // smooth step averages a few samples per pixel instead of
            // reading the whole render.
            const QImage near
                = image.width() > 8 * width ? image.scaledToWidth(4 * width, Qt::FastTransformation) : image;
            // At a width of 132, a 6000-pixel image goes to 528 and then to 132, while one of 1000
            // pixels takes the smooth step alone.
            m_scaledThumbnail = near.scaledToWidth(width, Qt::SmoothTransformation);
            m_scaledSourceKey = image.cacheKey();
        }
        stored = m_scaledThumbnail;
    }
    look->setThumbnail(stored);
    look->setLoadingIndicator(loadingIndicator);
    // An empty role list tells views that any role may have changed.
    emit dataChanged(index, index, {});
}

QSharedPointer<ThumbnailProcessor> LooksModel::makeThumbnailProcessor(QVXMPlatform* platform)
{
    return ThumbnailProcessor::makeThumbnailProcessor(platform);
}

void LooksModel::setupThumbnailProcessor(QVXMPlatform* platform)
{
    // After this the old processor can no longer ask for jobs here. A late thumbnail from it still
    // has to pass the path check in setThumbnailAsync.
    if (m_thumbnailProcessor)
        disconnect(m_thumbnailProcessor.data(), &ThumbnailProcessor::imageLoaded, this, nullptr);
    m_thumbnailProcessor = makeThumbnailProcessor(platform);
    connect(m_thumbnailProcessor.data(), &ThumbnailProcessor::setThumbnailAsync, this, &LooksModel::setThumbnailAsync);
    connect(m_thumbnailProcessor.data(), &ThumbnailProcessor::imageLoaded, this, &LooksModel::imageLoaded);
}

void LooksModel::startThumbnailsProcessing(const QString& path, QVXMPlatform* platform)
{
    // The old state is reset before start(), so that imageLoaded and later openings of groups
    // begin with no group marked as rendered.
    clearThumbnails();
    m_renderedGroups.clear();
    m_noSource = false;
    setupThumbnailProcessor(platform);
    m_thumbnailProcessor->start(path);
}

void LooksModel::clearThumbnails()
{
    for (int row = 0; row < rowCount(); ++row) {
        const QModelIndex groupIndex = index(row, 0);
        for (int child = 0; child < rowCount(groupIndex); ++child)
            setThumbnail(index(child, 0, groupIndex), QImage(), true);
    }
}

void LooksModel::dropThumbnails()
{
    m_thumbnailProcessor->stop(false);
    // While this is set, setThumbnailAsync discards late results and opening a group queues
    // nothing. startThumbnailsProcessing clears it.
    m_noSource = true;
    m_renderedGroups.clear();
    for (int row = 0; row < rowCount(); ++row) {
        const QModelIndex groupIndex = index(row, 0);
        for (int child = 0; child < rowCount(groupIndex); ++child)
            setThumbnail(index(child, 0, groupIndex), QImage(), false);
    }
}

void LooksModel::showSourceThumbnail(const QModelIndex& groupIndex)
{
    const QImage original = m_thumbnailProcessor->originalThumbnail();
    // The unprocessed picture stands in for the look, with the loading indicator on, until the
    // rendered thumbnail replaces it.
    for (int child = 0; child < rowCount(groupIndex); ++child)
        setThumbnail(index(child, 0, groupIndex), original, true);
}

QList<ThumbnailInfo> LooksModel::computeParamsToApply(const QList<QModelIndex>& groupIndexes) const
{
    QList<ThumbnailInfo> jobs;
    for (const QModelIndex& groupIndex : groupIndexes) {
        const LookGroup* group = groupIndex.data(kObjectRole).value<LookGroup*>();
        if (!group)
            continue;
        for (const Look* look : group->looks()) {
            VXMParams record;
            QVXMPlatform::initializeEmptyParams(&record);
            // These fields are set on top of the empty parameters: the look goes in by its GUID as
            // the output LUT, at strength 100.
            record.bGroupLooks = true;
            record.boutLUT = true;
            record.iOutLUTstrength = 100;
            record.outLUT = guidFromString(look->guid().toStdString());
            ThumbnailInfo job;
            // The GUID travels with the job and comes back to setThumbnailAsync, which finds the
            // rows by it.
            job.uid = QVariant(look->guid());
            job.params = QSharedPointer<QVXMParams>::create(&record);
            jobs << job;
        }
    }
    return jobs;
}

QList<ThumbnailInfo> LooksModel::imageLoaded()
{
    const QList<QModelIndex> open = openGroups();
    for (const QModelIndex& groupIndex : open) {
        showSourceThumbnail(groupIndex);
        // Marked here because the returned jobs cover these groups; reopening one later must not
        // queue it again.
        m_renderedGroups.insert(groupIndex);
    }
    return computeParamsToApply(open);
}

void LooksModel::groupStatusChanged(QModelIndex groupIndex, bool open)
{
    if (!open || !groupIndex.isValid())
        return;
    // Copied first: collapsing emits statusChanged into this model again.
    const QList<LookGroup*> groups = m_groups;
    // Opening one group closes the others. A nested call with open false returns at the first
    // test.
    for (int row = 0; row < groups.size(); ++row)
        if (row != groupIndex.row() && groups.at(row)->isExpanded())
            groups.at(row)->collapse();
    const QPersistentModelIndex key(groupIndex);
    if (m_noSource || m_renderedGroups.contains(key))
        return;
    // The source picture goes in before the jobs are queued, so a finished render replaces it and
    // is not overwritten by it.
    showSourceThumbnail(groupIndex);
    m_thumbnailProcessor->enqueue(computeParamsToApply({ groupIndex }));
    m_renderedGroups.insert(key);
}

void LooksModel::setThumbnailAsync(QVariant uid, QImage thumbnail, QString filePath, bool loadingIndicator)
{
    // A result for a file other than the processor's current one belongs to an earlier picture and
    // is dropped.
    if (m_noSource || !m_thumbnailProcessor || filePath != m_thumbnailProcessor->thumbnailFilePath())
        return;
    for (const QModelIndex& lookIndex : indexForGuid(uid.toString()))
        setThumbnail(lookIndex, thumbnail, loadingIndicator);
}
