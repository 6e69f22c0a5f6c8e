#pragma once
// A scroll area that mirrors a two-level item model as a column of groups,
// each a two-column grid of tiles: top-level rows are groups, their child
// rows the tiles. The view keeps a selection model of its own, made by
// setModel, and marks the tiles of the selected rows. Subclasses make and
// update the tiles. GUI thread only.

#include <QList>
#include <QPersistentModelIndex>
#include <QScrollArea>

class QAbstractItemModel;
class QItemSelectionModel;
class QVBoxLayout;

class ThumbnailCategoryView : public QScrollArea {
    Q_OBJECT
public:
    explicit ThumbnailCategoryView(QWidget* parent = nullptr);
    ~ThumbnailCategoryView() override;

    // Binds the model (not owned) and makes a new selection model for it.
    void setModel(QAbstractItemModel* model);
    QAbstractItemModel* model() const { return m_model; }
    QItemSelectionModel* selectionModel() const { return m_selectionModel; }
    // Whether each group shows its name above its tiles.
    void setShowTitle(bool show);

signals:
    // Each time the view is shown.
    void shown();

protected:
    // A new tile for a child row; the view takes it into its grid.
    virtual QWidget* createTile(const QModelIndex& index) = 0;
    virtual void updateTile(QWidget* tile, const QModelIndex& index) = 0;
    virtual void setTileSelected(QWidget* tile, bool selected) = 0;

    void showEvent(QShowEvent* event) override;

private:
    void recreateWidgets();
    void updateTiles(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void updateSelection();

    struct Tile {
        QPersistentModelIndex index;
        QWidget* widget;
    };

    QAbstractItemModel* m_model = nullptr;
    QItemSelectionModel* m_selectionModel = nullptr;
    QWidget* m_contents;
    QVBoxLayout* m_layout;
    QList<Tile> m_tiles;
    bool m_showTitle = true;
};
