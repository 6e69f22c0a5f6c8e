#pragma once
// The Qt-side owner of one engine host object (IVXMPlatform). Windows,
// panels, loader tasks and thumbnail renderers reach pixels, analysis and
// corrections through it; it holds no image of its own and forwards every
// call to one slot of the engine host, turning Qt types into the engine
// records and back.
//
// Results: engine statuses pass through unchanged (0 success, -1 failure);
// -3 means the operation needs an image and the engine host holds none.
//
// Images: every QImage it returns carries the text key "owned":
// - "platform": taken from the engine host's pixel memory by getImage. With
//   a valid display colour space (the default) it is a converted copy;
//   without one it shares the engine host's pixels, which change or go away
//   at the next load or correction, so callers that keep it copy it first.
// - "app": the image owns a copy (red/blue-swapped images, thumbnails,
//   masks). Images the engine host allocates for a call are released
//   through it before the call returns.
//
// Threads: called from the GUI thread and from pool tasks; adds no lock of
// its own beyond the scene-engine lock of detectClass. progress is emitted
// on the engine host's apply-queue thread; connect with queued connections.

#include <functional>
#include <memory>
#include <string>

#include <QFlags>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSharedPointer>
#include <QSize>
#include <QString>
#include <QStringList>

#include "IVXMAIEngine.h"
#include "IVXMPlatform.h"
#include "QVXMAIDetection.h"
#include "VXMRecords.h"

class QVXMParams;

// An interleaved 8- or 16-bit image for QVXM_Resize.
struct QVXMIMAGE {
    int32_t width;
    int32_t height;
    int32_t bytesPerLine;
    int32_t format; // images are resized only between equal formats
    int32_t depth; // 0: 8 bits per sample; other depths are not resized
    int32_t alpha; // non-zero: four samples per pixel, else three
    uint8_t* pixels;
};

class QVXMPlatform : public QObject {
    Q_OBJECT
public:
    enum Mode {
        // Keep and correct the preview only.
        LOWRES_ONLY = 2,
        // Analyse the preview only, with no full-size original.
        LOWRES_PRECALC = 4,
        // The outside core runs on one thread.
        SINGLETHREADED_VXM = 8,
        // Loaded images are not analysed (implies preview-only work).
        NO_PRECALC = 16,
    };
    Q_DECLARE_FLAGS(Modes, Mode)
    Q_FLAG(Modes)

    // ---- Construction and lifetime ---------------------------------------

    // A new engine host object from the environment's product id, bin,
    // work and looks folders, with the environment's processing delegate.
    explicit QVXMPlatform(Modes modes = Modes(), QObject* parent = nullptr);
    QVXMPlatform(const char* productId, const QString& binDir, const QString& workDir, const QString& looksDir,
        Modes modes, QObject* parent = nullptr);
    // Wraps an existing object; sets no delegate and no mode. With external
    // true the object is never released here (a plug-in host's object).
    QVXMPlatform(IVXMPlatform* platform, bool external, QObject* parent = nullptr);
    // Waits until every share (see share()) has ended, then releases the
    // engine host object unless it is external.
    ~QVXMPlatform() override;

    // A share in the bridge's life for a task that runs on another thread:
    // taken where the bridge is known to be alive (the GUI thread), it keeps
    // the destructor waiting until the returned pointer and its copies are
    // gone. The pointer never deletes the bridge.
    std::shared_ptr<QVXMPlatform> share();

    // A new bridge (no parent; the caller deletes it) owning a copy of this
    // engine host object's original images, analysed again with preview
    // size 1200. Only LOWRES_ONLY and LOWRES_PRECALC are used; no delegate.
    QVXMPlatform* createCopy(Modes modes) const;

    // ---- Loading and processing ------------------------------------------

    // Loads a file and starts its analysis. params (may be null) replaces
    // the default layer 0 of the detection stack; faces are the user's
    // faces (their boxes follow from the eye centres). scale (may be null)
    // receives the original's scaling.
    int loadImageFromFile(const QString& path, VXMParams* params, int previewSize, float* scale = nullptr,
        void* rawLib = nullptr, VXMRAWParams* raw = nullptr, const QList<VXM_FACE>& faces = QList<VXM_FACE>());
    // Corrects inputPath and writes outputPath. An output name whose
    // extension is none of jpg, jpeg, tif, tiff, png (any case) gets ".jpg"
    // in place of it, or appended when it has none.
    int processImageFromPath(const QString& inputPath, const QString& outputPath, QVXMParams* params,
        bool doAnalysis, VXMSaveSettings* saveSettings, VXMCropSettings* crop, bool fixExifOrientation,
        const QString& comment, VXMImageTransfer* watermark, int fileNumber, int filesTotal, void* rawLib,
        VXMRAWParams* raw, const QList<VXM_FACE>& faces, VXMDetector* detector);
    // Why the last processImageFromPath did not write its file, when writing
    // it failed; empty when it wrote it or failed before writing.
    QString writeFailure() const { return m_writeFailure; }
    // Asked as each output of processImageFromPath takes its name, with the
    // name then holding the file replaced (empty: none) and the name
    // holding the output; a text refuses the write and becomes its
    // failure. An empty function: none.
    using ReplaceCheck = std::function<QString(const QString& replaced, const QString& written)>;
    void setReplaceCheck(ReplaceCheck check) { m_replaceCheck = std::move(check); }
    // Both apply operations change the stack they are given (layer 0 takes
    // the resolved automatic values, see updateVxmParamsForApply): pass a
    // working copy. detector is required by the engine host.
    int applyCorrection(QVXMParams* params, VXMDetector* detector, const QVXMAIDetection& detection, bool fullSize);
    // Queues the full-size correction and returns at once; progress
    // follows.
    int applyCorrectionFullAsync(QVXMParams* params, VXMDetector* detector, const QVXMAIDetection& detection);
    int applyPhotoshopColorCorrection(bool fullSize);
    int toLowRes();

    // The progress callback of applyCorrectionFullAsync: emits progress on
    // the bridge given as user data while it lives; never asks to stop.
    static bool correctionCallBack(int done, int total, void* userData);

    // ---- Images ----------------------------------------------------------

    // The original or corrected, preview or full-size image ("platform",
    // or "app" when the engine host holds blue-green-red pixels). Formats:
    // RGB888, or RGBA8888 when the image has a fourth sample.
    int getImage(QImage& out, bool original, bool fullSize);
    // A small image of any file, turned upright by its EXIF orientation and
    // scaled to size ("app").
    int getThumbnail(QImage& out, const QString& path, const QSize& size);
    // The masks of two layers as premultiplied ARGB32 overlays ("app").
    int getMask(QImage& mask, QImage& overlay, int firstLayer, int secondLayer, const QSize& size, QVXMParams* params);
    // -3 without an image.
    int getHistogram(VXM_HISTOGRAM* out, VXMCropSettings* crop, bool original);
    // Sizes of the original preview and full-size image; (0, 0) without one.
    QSize lowResImageSize() const;
    QSize fullResImageSize() const;
    // Whether the engine host holds a full-size original.
    bool hasImage() const;
    // Why the face search of the image failed; empty when it ran, found
    // nothing or was not run.
    QString faceSearchFailure() const;
    // The original full-size pixels without copying (valid until the next
    // load); null and width 0 when there is none. Null outputs are skipped.
    uint8_t* getOriginalFullBuffer8(int* width, int* height, int* stride, int* bgr, int* alpha) const;
    // Scales between preview and full-size pixels of the original.
    QPoint transformPoint(const QPoint& point, bool toFullSize) const;
    QRect transformRect(const QRect& rect, bool toFullSize) const;

    // ---- Faces -----------------------------------------------------------

    // -3 without an image; the list belongs to the engine host.
    int getFaceList(VXM_FACE** faces, int* count);
    int getFaceListFD(VXM_FACE_FD** faces, int* count);
    int replaceFace(const VXM_FACE* face);
    // Adds exactly one face (-1 otherwise) with a new id: one more than the
    // largest of 1 and every id in the current list; 1 when there is no
    // list. The face's box and angle are recomputed from its eyes.
    int addFaces(VXM_FACE* face, int count);
    int ResetFaces();
    static void updateFaceRectAndAngle(VXM_FACE* face);
    // A malloc array (the caller frees it) of id, roll and eye centres of
    // each face with its box recomputed; null for an empty list.
    static VXM_FACE* fromVXMQList(const QList<VXM_FACE>& faces);

    // ---- Queries ---------------------------------------------------------

    // Whether the RAW library (Environment::rawLibHandle) opens the file;
    // appends the camera make and model. False without a RAW library.
    static bool isRaw(const QString& path, std::string* make, std::string* model);
    int getImageProperties(bool* isRaw, std::string* make, std::string* model, int* width, int* height);
    QStringList getListOfLutGuids();
    // Sets both outputs to 0 before asking the engine host.
    void GetAutoSkintoneParameters(int skintoneType, int* lutStrength, int* exposureStrength);

    // A new zeroed detector; the caller deletes it.
    static VXMDetector* defaultDetector();
    // Zeroes the detector except isDarkSkin and sceneLabel, then sets
    // bDoBGDetection.
    static void resetDetector(VXMDetector* detector, bool doBGDetection);

    void setTopHeadGap(float gap) { m_topHeadGap = gap; }
    float topHeadGap() const { return m_topHeadGap; }

    // Diagnosis: writes the corrected image's raw rows (and with alsoTiff a
    // TIFF) into "Dornak/Vexmoor Shared" of the generic data folder.
    bool dumpRaw(bool fullSize, bool alsoTiff);

    // Resizes between two 8-bit images of the same format and alpha flag,
    // ignoring the aspect ratio; false for anything else.
    static bool QVXM_Resize(QVXMIMAGE* from, QVXMIMAGE* to);

    // ---- AI detection and automatic values -------------------------------

    // Scene class of the original preview through Environment::aiEngine(),
    // refined by the skin-tone model where wanted. Holds
    // Environment::m_sdEngineReloadLock for reading; must not be called
    // with that lock held. Never fails: (-1, 0, 0, 0, 0, 0) when nothing was
    // detected.
    VXMAIDetection detectClass();
    // A zero record but for the image-repair colour shifts of the AI colour
    // model (dp2_bEnable, dp2_fGamma, dp2_iDeltaR/G/B); all zero without a
    // result.
    VXMParams detectAicolorParams();
    // Resolves the automatic skin-tone strengths and AI colour shifts in
    // the main layer record just before a correction, consuming
    // bSkintoneAuto and dp2_bAuto.
    void updateVxmParamsForApply(VXMParams* params, const QVXMAIDetection& detection);

    // ---- Default parameter sets (see DefaultParams) ----------------------

    static void initializeDefaultParams(VXMParams* params);
    static void initializeDefaultLumvaneParams(VXMParams* params);
    static void initializeEmptyParams(VXMParams* params);
    static VXMParams* defaultParams();
    static void initializeDefaultRawParams(QSharedPointer<VXMRAWParams> raw);
    static QSharedPointer<VXMRAWParams> defaultRawParams();

signals:
    void progress(int current, int total);

private:
    void create(const char* productId, const QString& binDir, const QString& workDir, const QString& looksDir,
        Modes modes);
    bool describeImage(VXMImageTransfer* out, bool original, bool fullSize) const;
    // Runs a model (runWithDetection when earlier is given) on the original
    // preview, or on a copy resized to the model's input when resize is
    // true. False when no input could be made.
    bool runModel(IVXMAIEngine* engine, const VXMAIModelInfo& info, const VXMImageTransfer& preview, bool resize,
        const VXMAIDetection* earlier, VXMAIDetection* result);

    IVXMPlatform* m_platform = nullptr;
    bool m_external = false;
    QString m_writeFailure;
    ReplaceCheck m_replaceCheck;
    QByteArray m_replaceRefusal;
    float m_topHeadGap = 0.0f;
    int m_shares = 0; // guarded by the bridges' shared lock
};

Q_DECLARE_OPERATORS_FOR_FLAGS(QVXMPlatform::Modes)
