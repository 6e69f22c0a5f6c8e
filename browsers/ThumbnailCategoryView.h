#pragma once
// A scroll area that mirrors a two-level item model as a column of group
// boxes (ThumbnailGroup), each with a two-column grid of tiles
// (ThumbnailWidget). Top-level rows are groups: role Qt::UserRole + 1
// holds their ExpandableGroup as a QObject pointer. Child rows are items;
// subclasses make and refresh their tiles. The view keeps the widgets in
// step with the model's insertions, removals, resets and data changes
// (every row of a range), keeps a selection model of its own and moves the
// current row with the arrow keys. Rows already in the model when it is
// bound appear with its next reset or insertion.
//
// Ownership: the model is not owned; the selection model, group boxes and
// tiles are children of the view. A group box taken away takes the entries
// of its tiles with it; lookups skip widgets that are gone. GUI thread
// only.

#include <QHash>
#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QScrollArea>

class ExpandableGroup;
class QAbstractItemModel;
class QItemSelection;
class QItemSelectionModel;
class ThumbnailGroup;
class ThumbnailWidget;
class Ui_ThumbnailCategoryView;

class ThumbnailCategoryView : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kObjectRole = Qt::UserRole + 1;

    explicit ThumbnailCategoryView(QWidget* parent = nullptr);
    ~ThumbnailCategoryView() override;

    // Binds the model once and makes a new selection model on it.
    void setModel(QAbstractItemModel* model);
    QAbstractItemModel* model() const { return m_model; }
    QItemSelectionModel* selectionModel() const { return m_selectionModel; }

    // Both act on group boxes made afterwards only.
    void setShowCategoryGroup(bool show) { m_showCategoryGroup = show; }
    void setShowTitle(bool show) { m_showTitle = show; }

    // The live widget of a row; null when it has none.
    ThumbnailGroup* groupWidget(const QModelIndex& groupRow) const;
    ThumbnailWidget* thumbnailWidget(const QModelIndex& itemRow) const;
    int groupWidgetCount() const;
    int thumbnailWidgetCount() const;
    // With true, a model reset while the view is explicitly hidden makes
    // its tiles when the view is next shown. Off by default.
    void setTilesWaitForShowing(bool wait) { m_tilesWaitForShowing = wait; }
    // True while the tiles of a model reset wait for the view to be shown.
    bool tilesPending() const { return m_tilesPending; }

    // The group object of a top-level row; null when it holds none.
    static ExpandableGroup* groupObject(const QModelIndex& groupRow);

public slots:
    void clearWidgets();
    void recreateWidgets();
    void createWidget(const QModelIndex& parent, int first);
    void removeWidget(const QModelIndex& parent, int first);
    // Every row from first to last.
    void createWidgets(const QModelIndex& parent, int first, int last);
    void removeWidgets(const QModelIndex& parent, int first, int last);

signals:
    void shown();
    void requestCategoryPreset();

protected:
    virtual void createGroupWidget(QModelIndex index);
    virtual void createThumbnailWidget(QModelIndex index) = 0;
    virtual void updateThumbnailWidget(const QModelIndex& index) = 0;
    virtual void setupSelectionModelConnections();

    // Records a tile made by a subclass under its row, in its group box.
    void addThumbnailWidget(const QModelIndex& index, ThumbnailWidget* tile, ThumbnailGroup* group);

    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void removeOneWidget(const QModelIndex& parent, int row);
    // Lays the group's tiles out again in row order.
    void relayTiles(const QModelIndex& parent);
    // Drops the entries of the group box's tiles and of tiles that are gone.
    void forgetTilesOf(const ThumbnailGroup* group);
    // Tiles are made when the view is shown while it is explicitly hidden.
    bool explicitlyHidden() const;
    void buildTiles();
    void moveBy(const QModelIndex& from, int delta);
    void makeCurrent(const QModelIndex& index);

    Ui_ThumbnailCategoryView* m_ui;
    QHash<QPersistentModelIndex, QPointer<ThumbnailGroup>> m_groupWidgets;
    QHash<QPersistentModelIndex, QPointer<ThumbnailWidget>> m_thumbnailWidgets;
    QAbstractItemModel* m_model = nullptr;
    QItemSelectionModel* m_selectionModel = nullptr;
    bool m_showCategoryGroup = true;
    bool m_showTitle = true;
    // The model was reset while the view was hidden; its tiles wait for the
    // view's first showing.
    bool m_tilesWaitForShowing = false;
    bool m_tilesPending = false;
    bool m_replayingSelection = false;
};
