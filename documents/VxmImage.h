#pragma once
// One open image file: the document that the open-file list, the loader,
// the views, the panels and batch saving share, always through a
// SharedVxmImage and never copied.
//
// It holds the path, the engine platform that has the pixels (created and
// released by the loader, a QObject child of the document), up to four
// images taken from that platform (with deep copies once the loader
// unloads it but keeps the platform), the load and visibility states, the
// engine's detection record and the AI scene detection, the visible faces,
// the undoable state (preset, overall strength, RAW settings, crop) and
// its film-strip thumbnail, which it renders into the process pixmap
// cache. It does no engine work of its own beyond fetching images.
//
// Threads: a GUI-thread object. Only the detector pointer and the AI
// detection are also written by the loader's pool tasks; the mutex guards
// exactly those and the record of the file's reads and writes. Signals
// emitted from a pool thread reach GUI receivers through queued
// connections.

#include <functional>
#include <memory>

#include <QFlags>
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QMutex>
#include <QObject>
#include <QRectF>
#include <QSharedPointer>
#include <QSize>
#include <QString>

#include "FileUtils.h"
#include "HeadCropProperties.h"
#include "QVXMAIDetection.h"
#include "Undoable.h"
#include "UndoState.h"
#include "VXMRecords.h"
#include "VxmImageState.h"

#include "IVXMAIEngine.h"

class ImageModel;
class Preset;
class PresetManager;
class QTemporaryDir;
class QUndoStack;
class QVXMParams;
class QVXMPlatform;
class SFBFacesModel;
class StackManager;

class VxmImage : public Undoable, public UndoState<VxmImageState> {
    Q_OBJECT
public:
    enum ImageType {
        ORIGINAL_LOWRES = 1,
        ORIGINAL_FULLRES = 2,
        CORRECTED_LOWRES = 4,
        CORRECTED_FULLRES = 8,
    };
    Q_DECLARE_FLAGS(ImageTypes, ImageType)
    Q_FLAG(ImageTypes)

    enum LoadStatus {
        NOT_LOADED = 0,
        LOADED = 1,
        READY = 2,
        UNLOADED = 3,
        LOAD_FAILED = 4,
    };
    Q_ENUM(LoadStatus)

    enum VisibilityStatus {
        PRELOADED = 1,
        VISIBLE = 2,
        HIDDEN = 3,
    };
    Q_ENUM(VisibilityStatus)

    // The parts of a state that a change touched.
    enum StateProperty {
        RAW = 1,
        UBER = 2,
        CORRECTIONS = 4,
        CROP = 8,
        ORIGINAL = 16, // declared, never set
    };
    Q_DECLARE_FLAGS(StateProperties, StateProperty)
    Q_FLAG(StateProperties)

    explicit VxmImage(const QString& filePath, QObject* parent = nullptr);
    ~VxmImage() override;

    // ---- Plain values ------------------------------------------------------

    QString filePath() const { return m_filePath; }
    int index() const { return m_index; }
    QVXMPlatform* platform() const { return m_platform; }
    QSize sizeFullRes() const { return m_sizeFullRes; }
    QSize sizeLowRes() const { return m_sizeLowRes; }
    LoadStatus loadStatus() const { return m_loadStatus; }
    // Why the file could not be read: set with LOAD_FAILED when the engine
    // refused the file, empty otherwise (also for a load that was stopped).
    QString loadError() const { return m_loadError; }
    void setLoadError(const QString& reason) { m_loadError = reason; }
    // The file could not be read (not merely a stopped load).
    bool isUnreadable() const { return m_loadStatus == LOAD_FAILED && !m_loadError.isEmpty(); }
    // A new read of the file (when the document is made, and when the
    // window reloads it after another program edited it): its bytes are
    // the picture from then on. A copy kept of an earlier read is dropped.
    void rememberFileAsRead();
    // The RAW settings changed: the picture is read again from where it
    // is kept, a new read of the file only while the window has not
    // written over it.
    void rememberSourceAsRead();
    // Where the picture is read from: the file, or, once the window has
    // written over it, the copy kept of the bytes it last read.
    QString sourcePath() const;
    // Counts the new reads of the file; any thread.
    int readGeneration() const;
    // Any thread: what a read of sourcePath() found, begun at the given
    // read generation (a read begun before a newer one is ignored). Other
    // bytes than those read make the document's file count as changed
    // until its next read (the window now shows another picture than it
    // was read with).
    void noteSourceRead(const FileUtils::Content& found, int generation);
    // The same for a read of source that just ended: its bytes are read
    // again only where they may differ (source is the file itself).
    void noteSourceRead(const QString& source, int generation);
    // Why the photograph must not be written now: its file holds other
    // bytes than the window read (or, after its own write, wrote) there,
    // or the picture it was read with can no longer be had. Empty while it
    // is as expected, and when it was not there then or is not there now
    // (its reading fails on its own).
    QString fileChangedSinceRead() const;
    // Before a write to destination: where that is the file itself, a copy
    // of the bytes read is kept for later writes (once). Why it must not
    // be written, or empty.
    QString prepareWrite(const QString& destination);
    // Whether path names the document's file (links followed).
    bool isItsFile(const QString& path) const;
    // The check made just before a written file takes destination's name,
    // on any thread: given the file then being replaced (empty: none) and
    // the file written, why the write must not go ahead, or empty; the
    // bytes written are noted in written.
    std::function<QString(const QString& replaced, const QString& writtenFile)> writeCheck(
        const QString& destination, std::shared_ptr<FileUtils::Content> written) const;
    // After the window wrote destination with these bytes.
    void rememberWrite(const QString& destination, const FileUtils::Content& written);
    // The file the window last wrote beside the file (a format not kept),
    // while it holds what was written; else empty.
    QString ownOutputBeside() const;
    VXMDetector* detector() const;
    // The flag given with the detector: the analysis is asked to measure
    // the background for background balancing.
    bool needsPostprocessBGinDetector() const;
    ImageModel* imageModel() const { return m_imageModel; }
    SFBFacesModel* sfbFacesModel() const { return m_sfbFacesModel; }
    bool shouldComputeFullRes() const { return m_shouldComputeFullRes; }
    ImageTypes availableImages() const { return m_availableImages; }
    VisibilityStatus visibilityStatus() const { return m_visibilityStatus; }
    int loadPriority() const { return m_loadPriority; }
    QList<VXM_FACE> sfbFaces() const { return m_sfbFaces; }
    QUndoStack* undoStack() const;

    // The cached copy of the kind when there is one, else the image taken
    // from the platform; a null image for anything but a single kind.
    QImage image(ImageType kind) const;
    // The image's pixels stay in engine memory (text "owned" is "platform").
    static bool isPlatformOwned(const QImage& image);

    // ---- Undoable state ----------------------------------------------------

    QSharedPointer<Preset> preset() const;
    QSharedPointer<UberSettings> uber() const;
    QSharedPointer<VXMRAWParams> rawParams() const;
    CropSettings cropSettings() const;
    QSharedPointer<Preset> latestPersistentPreset() const { return m_latestPersistentPreset; }
    // A new deep copy of the current state.
    SharedVxmImageState cloneState() const;
    // bSkip of layer 0; false without a preset.
    bool isSkipped() const;
    void setSkipped(bool skip);
    void togleSkipped();

    // Installs the state: records an undo command (pushed unless NO_PUSH),
    // rebases the strength unless cmdId is "uber", and emits
    // requestStateChange with the parts that differ from the old state
    // (also when none do).
    void setState(SharedVxmImageState state, QString cmdId, PushOption opt) override;

    // ---- Detection ---------------------------------------------------------

    // Under the mutex; any thread. Sets the detector's isDarkSkin and
    // sceneLabel, creating a zeroed detector when there is none.
    QVXMAIDetection detectedClass();
    bool getDetectorBG(uint* rgb) const;
    // The strength the view shows (see exposureStrength in the .cpp).
    int exposureStrength() const;
    // Writes exposureStrength() into the strength of layer 0 in place, and
    // into the overall-strength base once after each detector or state
    // change.
    void updateParamsFromDetector();

    // ---- Head crop ---------------------------------------------------------

    // The largest centred rectangle of the record's aspect, 0..1 units.
    QRectF getDefaultRegion(const HeadCropProperties& p) const;
    // The record's crop around the primary face; the default region
    // without one. adjustHeadTop false also honours a requested head top.
    QRectF getHeadCropRect(HeadCropProperties p, bool adjustHeadTop) const;
    // Adapts the record to the primary face; unchanged without one.
    void fitHeadCropProperties(HeadCropProperties* p) const;

public slots:
    void setIndex(int index);
    void setPlatform(QVXMPlatform* platform);

    // A "crop" command when the crop differs.
    void setCropSettings(CropSettings settings, PushOption opt);
    void setCropSettings(CropSettings settings) { setCropSettings(settings, PUSH); }
    // Clears the needs-category-preset flag; a new state holding this very
    // preset object when it is not current (strength 100 for a preset of a
    // group). A null preset changes nothing more.
    void setPreset(QSharedPointer<Preset> preset, QString cmdId, PushOption opt);
    void setPreset(QSharedPointer<Preset> preset, QString cmdId) { setPreset(preset, cmdId, PUSH); }
    // Layer 0 of the preset; the preset leaves its group.
    void setCorrectionParams(VXMParams params, QString cmdId, PushOption opt);
    void setCorrectionParams(VXMParams params, QString cmdId) { setCorrectionParams(params, cmdId, PUSH); }
    // The whole stack; the preset leaves its group.
    void setCorrectionParamsGF(const QVXMParams* paramsStack, QString cmdId, PushOption opt);
    void setCorrectionParamsGF(const QVXMParams* paramsStack, QString cmdId)
    {
        setCorrectionParamsGF(paramsStack, cmdId, PUSH);
    }
    // A "RAWParams" command holding the given record itself.
    void setCorrectionParamsRaw(QSharedPointer<VXMRAWParams> params);
    // An "uber" command when the scaled layer 0 changes.
    void setUberValue(int value, PushOption opt, bool reset);
    void setUberValue(int value, PushOption opt) { setUberValue(value, opt, false); }
    void setUberValue(int value) { setUberValue(value, PUSH, false); }

    // Fetches the given kinds from the platform (null images without one).
    void setImages(VxmImage::ImageTypes changed);
    void setImageSizes(QSize fullRes, QSize lowRes);
    void setLoadStatus(VxmImage::LoadStatus status);
    // Under the mutex; the earlier record is not freed here.
    void setDetector(VXMDetector* detector, bool needsPostprocessBGinDetector);
    void setDetector(VXMDetector* detector) { setDetector(detector, false); }
    void setImageModel(ImageModel* model);
    void setSFBFacesModel(SFBFacesModel* model);
    // Ignored while the crop panel edits the image.
    void setShouldComputeFullRes(bool shouldCompute);
    void setAvailableImages(VxmImage::ImageTypes images);
    void setVisibilityStatus(VxmImage::VisibilityStatus status);
    // Deep copies of the images whose pixels lie in engine memory.
    void cacheImages();
    void deleteCachedImages(VxmImage::ImageTypes kinds);
    void setSFBFaces(QList<VXM_FACE> faces);
    bool createAndCacheThumbnail();
    void setLoadPriority(int priority) { m_loadPriority = priority; }
    QString clipartDetectorSpecimen() const;
    void setDetectedClass(VXMAIDetection detection);
    void setNeedsCategoryPreset(bool needs) { m_needsCategoryPreset = needs; }
    bool needsCategoryPreset() const { return m_needsCategoryPreset; }
    void setDetectedAicolorParams(VXMParams params);
    bool fillWithDetectedAicolorParams(VXMParams* params);
    // The colour-cast values that later fills hand out, as the user left them.
    void keepAicolorDeltas(int32_t red, int32_t green, int32_t blue);
    void setPresetManager(PresetManager* manager) { m_presetManager = manager; }
    PresetManager* presetManager() const { return m_presetManager; }
    // An undoable "crop" marked as a head crop with the record.
    void setHeadCropSettings(HeadCropProperties p);
    // Derives the record from a crop around the primary face; unchanged
    // without one.
    void updateHeadCropPropertiesForCropRect(HeadCropProperties* p, QRectF crop) const;
    void setIsInCropWidget(bool inCropWidget) { m_isInCropWidget = inCropWidget; }
    bool isInCropWidget() const { return m_isInCropWidget; }
    // Full-resolution pixels; empty without a platform or a detected face.
    QRectF getLargestFDFaceRect() const;
    QRectF getPrimaryFaceRect() const;

signals:
    void requestIndexChange(int newIndex);
    void requestStateChange(SharedVxmImageState state, VxmImage::StateProperties props);
    void requestLatestPersistentPresetChange(QSharedPointer<Preset> preset);
    void requestImageChange(VxmImage::ImageTypes changes);
    void requestLoadStatusChange(VxmImage::LoadStatus status);
    void requestImageModelChange(ImageModel* model);
    void requestSFBFacesModelChange(SFBFacesModel* model);
    void requestShouldComputeFullResChange(bool shouldCompute);
    void requestAvailableImagesChange(VxmImage::ImageTypes availableImages);
    void requestVisibilityStatusChange(VxmImage::VisibilityStatus status);
    void requestSfbFacesChange(QList<VXM_FACE> faces);
    void requestImageSizeChange();
    // Relayed for the mask overlay; never emitted by the document itself.
    void showMask();
    void hideMask();
    void requestThumbChanged(QString filepath, bool bAspectChanged);
    void requestImageReadyForPrint();

private:
    // Where the primary face of a head crop comes from.
    enum FaceSource {
        FACE_FROM_DETECTION = 0,
        FACE_FROM_FACE_MODEL = 1,
        NO_FACE_SOURCE = 2,
    };

    static int slotOf(ImageType kind);
    void storeDetection(const VXMAIDetection& detection);
    QRectF largestDetectedFace(double eyeSquareFactor) const;
    // With the mutex held: what the file should hold now, the window's own
    // output once it wrote over it, else the bytes read.
    const FileUtils::Content& expectedContent() const;
    bool wroteOverFile() const { return m_writtenPath == m_filePath; }

    QString m_filePath;
    // The window's last read of the file and what it has written since;
    // guarded by m_mutex (loads note their reads from the pool).
    FileUtils::Content m_read;
    int m_readGeneration = 0;
    std::unique_ptr<QTemporaryDir> m_readCopyFolder;
    QString m_readCopy;
    // Why no copy could be kept, once that failed.
    QString m_readCopyLost;
    QString m_changedOnRead;
    QString m_writtenPath;
    FileUtils::Content m_written;
    int m_index = -1;
    QSharedPointer<Preset> m_latestPersistentPreset;
    QVXMPlatform* m_platform = nullptr;
    QSize m_sizeFullRes { -1, -1 };
    QSize m_sizeLowRes { -1, -1 };
    LoadStatus m_loadStatus = NOT_LOADED;
    QString m_loadError;
    QImage m_images[4]; // by slotOf: ORIGINAL_LOWRES, ORIGINAL_FULLRES, CORRECTED_LOWRES, CORRECTED_FULLRES
    VXMDetector* m_detector = nullptr;
    ImageModel* m_imageModel = nullptr;
    SFBFacesModel* m_sfbFacesModel = nullptr;
    ImageTypes m_availableImages;
    VisibilityStatus m_visibilityStatus = PRELOADED;
    int m_loadPriority = 0;
    StackManager* m_stackManager;
    SharedVxmImageState m_currentState;
    QList<VXM_FACE> m_sfbFaces;
    bool m_strengthBaseUpdated = false;
    mutable QMutex m_mutex;
    bool m_shouldComputeFullRes = false;
    QImage* m_cachedImages[4] = { nullptr, nullptr, nullptr, nullptr };
    bool m_needsPostprocessBGinDetector = false;
    QVXMAIDetection m_aiDetection;
    bool m_needsCategoryPreset = true;
    PresetManager* m_presetManager = nullptr;
    bool m_aiColorFilled = false;
    int32_t m_aiColorRed = 0;
    int32_t m_aiColorGreen = 0;
    int32_t m_aiColorBlue = 0;
    bool m_isInCropWidget = false;
    FaceSource m_faceSource = NO_FACE_SOURCE;
    float m_headTop = -1.0f; // top of the head as a fraction of the image height; -1 = unknown
};

Q_DECLARE_OPERATORS_FOR_FLAGS(VxmImage::ImageTypes)
Q_DECLARE_OPERATORS_FOR_FLAGS(VxmImage::StateProperties)

using SharedVxmImage = QSharedPointer<VxmImage>;
Q_DECLARE_METATYPE(SharedVxmImage)
Q_DECLARE_METATYPE(VXM_FACE)
