#pragma once
// Schedules all engine work on open images: loading a file into an engine
// platform with the scene and AI colour detection that follow, the
// category preset, corrections kept in step with each image's state, and
// unloading.
//
// A GUI-thread object. Its heavy work runs as tasks on the global thread
// pool; every result is applied back on the loader's thread through future
// continuations bound to the loader (none runs once the loader is gone).
// The maps are touched only on the loader's thread.
//
// Stages for display: load, then (when LOADED) startRawSync and
// startCorrectionsSync; loadForDisplay chains them with the image models.
// Futures returned here may be dropped; the work goes on.

#include <QFuture>
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QMultiHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "AsyncFuture.h"
#include "AsyncTaskManager.h"
#include "QVXMPlatform.h"
#include "VxmImage.h"

class PresetManager;
class QVXMParams;

class ImageLoader : public QObject {
    Q_OBJECT
public:
    // One correction in flight: its future, the deferred that finishes a
    // full-resolution one, and the stack it applies (owned).
    struct CorrectionsApplication {
        QFuture<void> future;
        AsyncFuture::Deferred<void> deferred;
        QVXMParams* params = nullptr;
    };

    // Makes the engine platform of a load or of an upgrade to full
    // resolution, with the given modes and parent.
    using PlatformFactory = std::function<QVXMPlatform*(QVXMPlatform::Modes modes, QObject* parent)>;

    // lowResOnly: platforms keep and correct the preview only.
    explicit ImageLoader(bool lowResOnly, QObject* parent = nullptr);
    ~ImageLoader() override;

    void setMaxPendingUndloads(uint count) { m_maxPendingUnloads = count; }
    // The catalogue that picks category presets; null switches them off.
    void setPresetManager(PresetManager* manager) { m_presetManager = manager; }
    // Replaces how platforms are made (tests give engine host doubles); an
    // empty factory restores the engine host of the environment.
    void setPlatformFactory(PlatformFactory factory) { m_platformFactory = std::move(factory); }

    // ---- Stages ------------------------------------------------------------

    // Loads the file into a platform and detects its scene unless the image
    // is LOADED or READY already. Finishes once the result is applied: the
    // image is then LOADED or LOAD_FAILED. Cancelled when the task was
    // stopped before it ran (the image is LOAD_FAILED then).
    QFuture<void> load(SharedVxmImage image);
    // Starts reading the file of path on the pool now (decoding, analysis,
    // scene and colour detection), before its document exists. The first
    // load() of a new image of that path (no platform, RAW settings or
    // faces yet) takes this work over instead of reading the file again.
    // Once per path; a read nobody takes is dropped with the loader.
    void prefetch(const QString& path, int priority);
    // Unloads the image (keeping its platform) and loads it for display
    // again with the default crop, after any reload of it in progress.
    QFuture<void> reload(SharedVxmImage image);
    // From now on a RAW change of the image's state re-processes the file.
    void startRawSync(SharedVxmImage image);
    // Ties the image's state, faces and full-resolution wish to new
    // corrections and starts the first ones; finishes when the first
    // low-resolution correction is done, with the image READY.
    QFuture<void> startCorrectionsSync(SharedVxmImage image);

    // ---- Display loading, corrections, unloading ---------------------------

    // Load, synchronisation and models, once per image at a time (a second
    // call returns the running chain's future). Starts after a display
    // unload in progress; a chain that ended cancelled is never reused.
    QFuture<void> loadForDisplay(SharedVxmImage image);
    // A finished future when a low-resolution correction of the image is in
    // flight (its end re-runs it when the stack changed meanwhile).
    QFuture<void> applyLowResCorrections(SharedVxmImage image);
    void applyFullResCorrections(SharedVxmImage image);
    // Stops the image's correction handlers at once, waits for its
    // corrections in flight, then marks it UNLOADED and releases its
    // platform (cleanPlatform) or copies its images out of engine memory.
    // Corrections started meanwhile are forgotten.
    QFuture<void> unload(SharedVxmImage image, bool cleanPlatform);
    // Stops a load that has not begun, waits for the display load and
    // reload, removes the models and unloads with the platform. Once its
    // future has ended the image can be loaded for display again.
    QFuture<void> unloadForDisplay(SharedVxmImage image);
    // Queues the image for unloading; the oldest queued images are
    // unloaded for display while more than the limit wait.
    void unloadLater(SharedVxmImage image);
    void reloadRaw(SharedVxmImage image);

    void createImageModel(SharedVxmImage image);
    // The image's face list model, bound to its image model; once.
    void createSfbFacesModel(SharedVxmImage image);
    // Deletes the face list model and the image model (later).
    void removeModels(SharedVxmImage image);
    // Releases the image's platform, images and detector record at once.
    static void cleanImagePlatform(SharedVxmImage image);

    int numPendingLoads() const { return m_pendingLoads.size(); }
    // The highest load priority among pending loads; 0 when none is above 0.
    int maxPendingPriority() const;
    // Images displayed, being loaded for display or reloaded, each once,
    // leaving out the images queued for unloading.
    QList<SharedVxmImage> imagesInCache() const;

signals:
    void lowResApplicationCountChanged(int numPending);
    // The last pending load has ended (finished, failed or stopped).
    void pendingLoadsEnded();

private:
    struct Prefetch;

    void onLoadFinished(SharedVxmImage image, int result, std::optional<int> sceneClass);
    void onLoadCanceled(SharedVxmImage image);
    // own: the deferred of the record that the ended task belongs to.
    QFuture<void> onLowResApplied(SharedVxmImage image, AsyncFuture::Deferred<void> own);
    void onFullResProgress(SharedVxmImage image, int current, int total);
    void onShouldComputeFullResChanged(SharedVxmImage image, bool shouldCompute);
    void upgradePlatformToFullRes(SharedVxmImage image);
    void startImageModelSync(SharedVxmImage image);
    QVXMPlatform* makePlatform(QVXMPlatform::Modes modes, QObject* parent) const;
    // Settles once the image has no preview correction in flight, also one
    // started while waiting.
    QFuture<void> lowResSettled(SharedVxmImage image);
    // Forgets the image's correction records and its progress connection;
    // whoever waits on a record is released.
    void dropCorrections(SharedVxmImage image);
    void disconnectCorrectionsSync(SharedVxmImage image);

    QHash<SharedVxmImage, QMetaObject::Connection> m_rawSyncConnections;
    QMultiHash<SharedVxmImage, QMetaObject::Connection> m_correctionsSyncConnections;
    QHash<SharedVxmImage, CorrectionsApplication> m_fullResApplications;
    QHash<SharedVxmImage, CorrectionsApplication> m_lowResApplications;
    QHash<SharedVxmImage, QMetaObject::Connection> m_fullResProgressConnections;
    QSet<SharedVxmImage> m_displayedImages;
    QHash<SharedVxmImage, QMetaObject::Connection> m_imageModelSyncConnections;
    QHash<SharedVxmImage, AsyncFuture::Observable<void>> m_displayLoads;
    QHash<SharedVxmImage, AsyncFuture::Observable<void>> m_displayUnloads;
    QHash<SharedVxmImage, AsyncFuture::Observable<void>> m_displayReloads;
    QList<SharedVxmImage> m_unloadQueue;
    uint m_maxPendingUnloads = 0;
    AsyncTaskManager<int> m_taskManager;
    QHash<SharedVxmImage, QString> m_pendingLoads;
    QHash<QString, std::shared_ptr<Prefetch>> m_prefetches;
    bool m_lowResOnly;
    PresetManager* m_presetManager = nullptr;
    PlatformFactory m_platformFactory;
};
