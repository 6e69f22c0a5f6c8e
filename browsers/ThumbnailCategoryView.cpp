#include "ThumbnailCategoryView.h"

#include <QAbstractItemModel>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QVBoxLayout>

ThumbnailCategoryView::ThumbnailCategoryView(QWidget* parent)
    : QScrollArea(parent)
    , m_contents(new QWidget)
    , m_layout(new QVBoxLayout(m_contents))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(8);
    m_layout->addStretch(1);
    setWidget(m_contents);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

ThumbnailCategoryView::~ThumbnailCategoryView() = default;

void ThumbnailCategoryView::setModel(QAbstractItemModel* model)
{
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    delete m_selectionModel;
    m_selectionModel = nullptr;
    m_model = model;
    if (m_model) {
        m_selectionModel = new QItemSelectionModel(m_model, this);
        connect(m_selectionModel, &QItemSelectionModel::selectionChanged, this,
            [this] { updateSelection(); });
        connect(m_model, &QAbstractItemModel::modelReset, this, [this] { recreateWidgets(); });
        connect(m_model, &QAbstractItemModel::layoutChanged, this, [this] { recreateWidgets(); });
        connect(m_model, &QAbstractItemModel::rowsInserted, this, [this] { recreateWidgets(); });
        connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this] { recreateWidgets(); });
        connect(m_model, &QAbstractItemModel::rowsMoved, this, [this] { recreateWidgets(); });
        connect(m_model, &QAbstractItemModel::dataChanged, this, &ThumbnailCategoryView::updateTiles);
    }
    recreateWidgets();
}

void ThumbnailCategoryView::setShowTitle(bool show)
{
    m_showTitle = show;
}

void ThumbnailCategoryView::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    emit shown();
}

void ThumbnailCategoryView::recreateWidgets()
{
    m_tiles.clear();
    while (m_layout->count() > 0) {
        QLayoutItem* item = m_layout->takeAt(0);
        delete item->widget();
        delete item;
    }
    if (m_model) {
        for (int g = 0; g < m_model->rowCount(); ++g) {
            const QModelIndex group = m_model->index(g, 0);
            auto* groupWidget = new QWidget(m_contents);
            auto* groupLayout = new QVBoxLayout(groupWidget);
            groupLayout->setContentsMargins(0, 0, 0, 0);
            if (m_showTitle)
                groupLayout->addWidget(new QLabel(group.data(Qt::DisplayRole).toString(), groupWidget));
            auto* grid = new QGridLayout;
            grid->setContentsMargins(0, 0, 0, 0);
            grid->setSpacing(8);
            groupLayout->addLayout(grid);
            for (int r = 0; r < m_model->rowCount(group); ++r) {
                const QModelIndex index = m_model->index(r, 0, group);
                QWidget* tile = createTile(index);
                grid->addWidget(tile, r / 2, r % 2);
                m_tiles.append({ QPersistentModelIndex(index), tile });
            }
            m_layout->addWidget(groupWidget);
        }
    }
    m_layout->addStretch(1);
    updateSelection();
}

void ThumbnailCategoryView::updateTiles(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    for (const Tile& tile : qAsConst(m_tiles)) {
        if (tile.index.parent() == topLeft.parent() && tile.index.row() >= topLeft.row()
            && tile.index.row() <= bottomRight.row())
            updateTile(tile.widget, tile.index);
    }
}

void ThumbnailCategoryView::updateSelection()
{
    for (const Tile& tile : qAsConst(m_tiles))
        setTileSelected(tile.widget, m_selectionModel && m_selectionModel->isSelected(tile.index));
}
