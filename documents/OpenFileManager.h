#pragma once
// The images open in an editor window: turns paths into documents, keeps
// them in display order and by path, knows the current one, pages the list
// for the single and multi-image views, remembers the film strip's visible
// range for preloading, closes images, and copies settings from the
// current image to others (presets, crops, RAW settings, background
// balancing).
//
// A GUI-thread object. The one exception is isIndexVisibleOnFilmstrip,
// which the film strip's thumbnail task calls from a pool thread: the
// current index and the film-strip range are atomic for it.

#include <QHash>
#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include <atomic>

#include "CropSettings.h"
#include "HeadCropProperties.h"
#include "VxmImage.h"

class Preset;
class PresetManager;
class QVXMParams;

class OpenFileManager : public QObject {
    Q_OBJECT
public:
    // pageSize at least 1.
    OpenFileManager(QObject* parent, int pageSize);
    ~OpenFileManager() override;

    void setDefaultPreset(QSharedPointer<Preset> preset) { m_defaultPreset = preset; }
    QSharedPointer<Preset> defaultPreset() const { return m_defaultPreset; }
    void setPresetManager(PresetManager* manager) { m_presetManager = manager; }
    int currentFileIndex() const { return m_currentIndex.load(); }
    int pageSize() const { return m_pageSize; }

    // Every plain file of the folder (hidden files left out), recursively
    // on request; absolute paths, no type filter.
    static QStringList getFilesFromPath(const QString& path, bool recursive);
    // The paths whose suffix is a supported extension, in order.
    static QStringList supportedFileList(const QStringList& paths);

    // ---- Opening ---------------------------------------------------------------

    // Replaces the list unless it holds exactly these paths; the first
    // accepted file becomes current.
    void setFiles(const QStringList& files);
    // Opens the JPEG and TIFF files (by content) and the files with a
    // supported suffix that are not open yet under any name (FileUtils::
    // identityOf), each as a new document with the default preset and a new
    // detector record.
    void addFiles(const QStringList& files, bool selectFirstAdded, bool needsPostprocessBGinDetector);
    void addImages(const QList<SharedVxmImage>& images, bool selectFirstAdded);

    // ---- Queries ---------------------------------------------------------------

    QList<SharedVxmImage> images() const { return m_images; }
    QStringList files() const;
    SharedVxmImage currentImage() const;
    QString currentFile() const;
    QList<SharedVxmImage> rawImages() const;
    QList<SharedVxmImage> imagesOnCurrentPage() const;
    QStringList filesOnCurrentPage() const;
    // The index must be valid.
    QList<SharedVxmImage> getFileByIndex(int index) const;
    QList<SharedVxmImage> imagesVisibleOnFilmstrip() const;
    // Any thread.
    bool isIndexVisibleOnFilmstrip(int index) const;

    int pageNumber(int index) const;
    int indexOnPage(int index) const;
    int currentPageNumber() const;
    int lastPageNumber() const;

    // ---- Closing ---------------------------------------------------------------

    // Requires a current image.
    void removeCurrentImage();
    void removeImages(const QList<SharedVxmImage>& images);
    void removeFiles(const QStringList& paths);
    // The index must be valid.
    void removeByIndex(int index);
    void removeAllImages();

    // ---- Navigation ------------------------------------------------------------

    // Changes to the target after 100 ms (nothing for fewer than two images
    // or the current index).
    void selectFileByIndex(int index);
    void setFilmstripVisibleRange(int indexLeft, int indexRight);

    // ---- Background balancing ----------------------------------------------------

    // The mean plus x standard deviations of the measured backgrounds, per
    // channel; 0 with fewer than two measured images.
    uint initialBG(double x) const;
    void setJobBGMaskParam(const QVXMParams* params);
    const QVXMParams* jobBGMaskParams() const { return m_jobBGMaskParams; }
    bool bgApplied() const { return m_bgApplied; }
    uint bgRgb() const { return m_bgRgb; }

public slots:
    void setPageSize(int pageSize);
    void setCurrentFileIndex(int index);
    void selectNextFile();
    void selectPreviousFile();
    void selectFirstFile();
    void selectLastFile();
    void selectNextPage();
    void selectPreviousPage();
    void selectFirstPage();
    void selectLastPage();
    void selectFileByIndexOnCurrentPage(int idxOnPage);

    // ---- Apply to all ----------------------------------------------------------

    // The current image's preset to the images after it, or to all; nothing
    // while the current image could not be read.
    void synchronizeCurrentPresetForward();
    void synchronizeCurrentPresetToAll();
    void setCategoryPresetToAll();
    void setCropToAll(CropSettings cs);
    void setHeadCropToAll(HeadCropProperties cp);
    void resetCropToAll();
    void synchronizeCurrentRawSettingsForward();
    void synchronizePostprocessingBG(bool bDoBG, uint rgb, QList<SharedVxmImage> images,
        const QVXMParams* bgmaskParams, bool perImageParams = false);

signals:
    void currentFileWillChange();
    void openFilesChanged(QStringList files, bool bAppend);
    void currentFileIndexChanged(int index, int pageNumber, int idxOnPage);
    void currentPageChanged(QList<SharedVxmImage> images);
    void requestPreloadImages(QList<SharedVxmImage> images);
    void openImagesChanged(QList<SharedVxmImage> images);
    void nextFileSelected(int index);
    void previousFileSelected(int index);
    void imagesClosed();

private:
    QList<SharedVxmImage> pageImages(int index) const;
    static bool sameImages(const QList<SharedVxmImage>& a, const QList<SharedVxmImage>& b);
    void forgetPath(const QString& path);
    void emitCurrentIndex();
    QSharedPointer<Preset> categoryPreset(const SharedVxmImage& image) const;
    // Gives each target its category preset (category mode) or the
    // current image's preset.
    void synchronizePresetTo(const QList<SharedVxmImage>& targets, bool categoryMode,
        const QSharedPointer<Preset>& currentPreset);

    int m_pageSize;
    std::atomic<int> m_currentIndex { -1 };
    QSharedPointer<Preset> m_defaultPreset;
    PresetManager* m_presetManager = nullptr;
    QList<SharedVxmImage> m_images;
    QHash<QString, SharedVxmImage> m_imagesByPath;
    std::atomic<int> m_filmstripLeft { -1 };
    std::atomic<int> m_filmstripRight { -1 };
    bool m_bgApplied = false;
    uint m_bgRgb = 0;
    QVXMParams* m_jobBGMaskParams;
};
