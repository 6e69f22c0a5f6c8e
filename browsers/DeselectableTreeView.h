#pragma once
// A tree view in which a click on the selected row deselects it; the row
// stays current.

#include <QTreeView>

class DeselectableTreeView : public QTreeView {
    Q_OBJECT
public:
    using QTreeView::QTreeView;

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
