#pragma once
// The item model of the look groups: one top-level row per group, one child
// row per look, each row holding its name (display, tool tip and
// Qt::UserRole) and its LookGroup* or Look* (Qt::UserRole + 1). Follows the
// looks added to and removed from the groups shown, holds the current look
// and renders, for the current source image, a thumbnail of every look of
// each opened group with that look applied. The model owns neither groups
// nor looks. GUI thread only.

#include <QImage>
#include <QList>
#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QSet>
#include <QSharedPointer>
#include <QStandardItemModel>
#include <QString>
#include <QVariant>

#include "ThumbnailInfo.h"

class Look;
class LookGroup;
class QVXMPlatform;
class ThumbnailProcessor;

class LooksModel : public QStandardItemModel {
    Q_OBJECT
public:
    explicit LooksModel(QObject* parent = nullptr);
    // Stops the processor and waits for the work it has in hand.
    ~LooksModel() override;

    // Replaces the rows and groups by the groups sorted by name (plain
    // text order, case-sensitive).
    void setGroups(QList<LookGroup*> groups);
    // Adds the group's row, with a row per look, at row of the group list
    // and the top level.
    void insertGroup(LookGroup* group, int row);
    void appendGroup(LookGroup* group);
    // Removes the group's row and stops following it; the group is not
    // deleted.
    void removeGroup(LookGroup* group);
    // Appends a look row under a group row.
    void addLookItem(Look* look, QStandardItem* parentItem);

    QList<LookGroup*> groups() const { return m_groups; }
    // The top-level rows whose group is expanded, in row order.
    QList<QModelIndex> openGroups() const;
    // The first top-level row whose group's name is exactly name.
    QModelIndex findGroup(const QString& name) const;
    // The row of look below a group row; invalid when the group does not
    // hold it.
    QModelIndex indexFor(Look* look, const QModelIndex& parent) const;
    // Every look row whose look has that GUID text, in model order (the
    // favourites copy, at the top, first).
    QList<QModelIndex> indexForGuid(const QString& guid) const;
    // The first row, in model order, holding that very look.
    QModelIndex indexForLook(Look* look) const;

    // Invalid when none is current or its row went away.
    QModelIndex currentLook() const { return m_currentLook; }
    // Emits currentLookChanged, also for the index already current.
    void setCurrentLook(const QModelIndex& index);
    // Marks or unmarks the look of a row; announces only a change. Rows
    // without a look are ignored.
    void setFavorite(const QModelIndex& index, bool favorite);
    // Gives the look of a row its thumbnail, kept at the tile's width (132
    // pixels times the primary screen's pixel ratio), and its loading
    // flag. Rows without a look are ignored.
    void setThumbnail(const QModelIndex& index, const QImage& image, bool loadingIndicator);

    // ---- Thumbnails --------------------------------------------------------------

    // A new processor on the platform (not owned; null for one of its own)
    // replaces the current one.
    void setupThumbnailProcessor(QVXMPlatform* platform);
    // Starts a cycle for a new source image: every thumbnail cleared, no
    // group rendered yet, a new processor loading path.
    void startThumbnailsProcessing(const QString& path, QVXMPlatform* platform);
    // Every look of every group: no thumbnail, loading.
    void clearThumbnails();
    // No source image (the current one cannot be read): the processor
    // stopped, every thumbnail dropped without a loading indicator, and
    // nothing rendered until the next start.
    void dropThumbnails();
    // One job per look of the groups of the indexes, in group and look
    // order: a record holding only that look at strength 100, uid the
    // look's GUID text.
    QList<ThumbnailInfo> computeParamsToApply(const QList<QModelIndex>& groupIndexes) const;

signals:
    void currentLookChanged();

public slots:
    // Keeps one group open and renders an opened group's looks once per
    // source image.
    void groupStatusChanged(QModelIndex groupIndex, bool open);
    // A rendered thumbnail for every row of the uid's GUID; dropped unless
    // it is of the current processor's source.
    void setThumbnailAsync(QVariant uid, QImage thumbnail, QString filePath, bool loadingIndicator);
    // The source image is loaded: the open groups show it and their jobs
    // are returned (and count as rendered for this image).
    QList<ThumbnailInfo> imageLoaded();

protected:
    // ThumbnailProcessor::makeThumbnailProcessor; tests render on doubles.
    virtual QSharedPointer<ThumbnailProcessor> makeThumbnailProcessor(QVXMPlatform* platform);

private slots:
    // The row of a look its group is removing.
    void removeLook(QModelIndex index);
    // A row for a look its group gained; invalid when its group has no row.
    QModelIndex addLook(Look* look);

private:
    void showSourceThumbnail(const QModelIndex& groupIndex);

    QList<LookGroup*> m_groups;
    QSharedPointer<ThumbnailProcessor> m_thumbnailProcessor;
    QSet<QPersistentModelIndex> m_renderedGroups;
    // Set by dropThumbnails, cleared by the next start.
    bool m_noSource = false;
    QPersistentModelIndex m_currentLook;
    // The last image scaled for the tiles, shared by the looks given the
    // same source image.
    qint64 m_scaledSourceKey = 0;
    QImage m_scaledThumbnail;
};
