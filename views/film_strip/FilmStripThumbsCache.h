#pragma once
// Makes the film strip's thumbnails in the background and relays the
// film-strip items' button signals to the film strip.
//
// It keeps no pixels: a thumbnail lives in the process pixmap cache under
// the file path, its width/height ratio in Environment::aspectsCache. A row
// asks through cacheImageAsync; at most one request per row is in flight.
// When its turn comes on the global thread pool (priority 1050) and the row
// is still there and visible, an open image of the same path renders its
// own thumbnail; otherwise a temporary engine platform reads one from the
// file, at the screen's pixel size, and it is stored with a small warning
// mark. A row that ends without a thumbnail is asked for again when it is
// painted next, unless its file cannot be read: then the reason is kept
// (see unreadableReason) and the row is not asked for again.
//
// Threads: a GUI-thread object. Everything that touches the pixmap cache,
// the aspect store, the model index or an open image runs on the cache's
// thread; only the engine's thumbnail is made on the pool. Pool work holds
// weak references only: a cache destroyed meanwhile makes it end unused.
//
// Ownership: made only by create(), held by shared pointers whose deleter
// calls deleteLater.

#include <QEnableSharedFromThis>
#include <QHash>
#include <QImage>
#include <QModelIndex>
#include <QObject>
#include <QPersistentModelIndex>
#include <QSet>
#include <QSharedPointer>
#include <QString>

class OpenFileManager;

class FilmStripThumbsCache : public QObject, public QEnableSharedFromThis<FilmStripThumbsCache> {
    Q_OBJECT
public:
    static QSharedPointer<FilmStripThumbsCache> create();

    FilmStripThumbsCache();
    ~FilmStripThumbsCache() override;

    // Not owned; nothing is made before one is set.
    void setFileManager(OpenFileManager* fileManager) { m_fileManager = fileManager; }
    OpenFileManager* getFileManager() const { return m_fileManager; }

    // Starts the row's thumbnail unless one is in flight for it.
    void cacheImageAsync(QString filePath, const QModelIndex& index);

    // Why the file of the row cannot be read, empty when it can or nothing
    // is known yet: the open image's own load error, else what a failed
    // thumbnail found. An image that has loaded is readable.
    QString unreadableReason(const QString& filePath, int row) const;

signals:
    // A thumbnail made from the file was stored for the row.
    void imageCached(const QModelIndex& index);
    // Asked of the film strip: whether the row is in view with no
    // thumbnail yet.
    bool shouldProcess(QString filePath, int index);
    void close_film_strip_item(int row);
    void download_film_strip_item(int row);
    void changeImage(int row);
    void open_by_image_path(int row);
    // A thumbnail read from the file, emitted on a pool thread.
    void thumbObtained(QString filepath, QImage img, const QModelIndex& index);
    // The file could not be read for a thumbnail, emitted on a pool thread.
    void thumbFailed(QString filepath, QString reason, const QModelIndex& index);

private slots:
    void onThumbObtained(QString filepath, QImage thumb, const QModelIndex& index);
    void onThumbFailed(QString filepath, QString reason, const QModelIndex& index);

private:
    QSet<QPersistentModelIndex> m_pendingIndexes;
    QHash<QString, QString> m_unreadable; // file path -> reason
    OpenFileManager* m_fileManager = nullptr;
};
