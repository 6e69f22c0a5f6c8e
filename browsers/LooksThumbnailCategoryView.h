#pragma once
// The thumbnail grid of the looks (LooksModel): a tile per look with its
// name, rendered thumbnail, loading state, tool tip and star. A click on a
// tile makes its row current and its look the model's current look; a
// click on the current tile clears the current row and the selection but
// leaves the model's current look. GUI thread only.

#include "ThumbnailCategoryView.h"

#include <QString>

class Look;

class LooksThumbnailCategoryView : public ThumbnailCategoryView {
    Q_OBJECT
public:
    explicit LooksThumbnailCategoryView(QWidget* parent = nullptr);

    // "<p>name</p>"; empty for no look.
    static QString generateToolTip(Look* look);

signals:
    void lookFavorited(Look* look, bool favorite);

protected:
    void createThumbnailWidget(QModelIndex index) override;
    void updateThumbnailWidget(const QModelIndex& index) override;
    void setupSelectionModelConnections() override;
};
