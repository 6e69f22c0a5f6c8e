#pragma once
// The strip of thumbnails of all open files: one item per open image in the
// open-file list's order, the current file selected, hover buttons to save,
// close or reveal a file, a "+" button for the open dialog and a toggle
// that folds the strip away (kept in the settings). Thumbnails come from
// the thumbnail cache through the process pixmap cache; the visible rows
// are reported to the open-file list once scrolling settles. GUI thread.

#include <functional>
#include <utility>

#include <QList>
#include <QModelIndex>
#include <QSharedPointer>
#include <QString>
#include <QWidget>

#include "VxmImage.h"

class FilmStripThumbsCache;
class OpenFileManager;
class QListView;
class QStandardItem;
class QStandardItemModel;
class QTimer;
class Ui_FilmStripWidget;

class FilmStripWidget : public QWidget {
    Q_OBJECT
public:
    explicit FilmStripWidget(QWidget* parent = nullptr);
    ~FilmStripWidget() override;

    // Called once by the owner after the form is built.
    void setFileManager(OpenFileManager* fileManager);

    // Unfolded.
    bool toggled() const;
    void toggle(bool on);

    // The first and last row in view of a list of width w and height h,
    // with rowAt answering the row under a point or -1.
    static std::pair<int, int> visibleRange(int w, int h, const std::function<int(const QPoint&)>& rowAt);
    // The same, measured on the strip's list now.
    std::pair<int, int> visibleRange() const;
    // Whether row lies in the range; a last row of -1 leaves it open.
    static bool rangeContains(const std::pair<int, int>& range, int row)
    {
        return range.first <= row && (row <= range.second || range.second == -1);
    }

public slots:
    void centerScrollList(int index);
    bool isIndexVisible(int index);
    bool shouldProcess(QString filePath, int index);
    void onThumbUpdated(QString filePath, bool aspectChanged);
    void onFilmStripUpdated(QModelIndex index);
    void closeFile(int row);
    void downloadFile(int row);
    void changeImage(int row);
    void openByImage(int row);

signals:
    void requestOpenDialog();
    void downloadFilebyIndex(int row);
    void openByImagePath(int row);

private slots:
    void onFilmStripToggleChecked(bool checked);
    void onVisiblePartChanged();

private:
    void rebuildModel(const QList<SharedVxmImage>& images);
    // The file name, and why the file cannot be read when it cannot.
    void updateToolTip(QStandardItem* item);
    void reportVisibleRange();
    void touchPixmapCache();

    Ui_FilmStripWidget* m_ui;
    QSharedPointer<FilmStripThumbsCache> m_cache;
    QTimer* m_visibleRangeTimer;
    QTimer* m_cacheTouchTimer;
    QStandardItemModel* m_model = nullptr;
};
