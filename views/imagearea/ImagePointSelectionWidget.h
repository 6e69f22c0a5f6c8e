#pragma once
// The push button that starts and ends point picking: owns the point
// model, asks the image area to show or remove the point layer, sets the
// cross cursor while picking and puts a cancel operation on the window's
// operation stack so that Esc ends picking. GUI thread only.

#include <QPointF>
#include <QPointer>
#include <QPushButton>

#include <memory>

#include "GlobalOperationsManager.h"

class ImageArea;
class ImagePointSelectionModel;

class ImagePointSelectionWidget : public QPushButton {
    Q_OBJECT

public:
    explicit ImagePointSelectionWidget(QWidget* parent = nullptr);
    ~ImagePointSelectionWidget() override;

    // Announced as moving: never ends picking.
    void setSelectedPoint(const QPointF& point);
    QPointF selectedPoint() const;
    void setImageArea(ImageArea* area) { m_imageArea = area; }
    void setGlobalOpsManager(GlobalOperationsManager* manager) { m_globalOpsManager = manager; }
    bool isPicking() const { return m_layerVisible; }
    ImagePointSelectionModel* model() const { return m_model; }

    void updateCursor();
    void setupCancelOperation();
    void updateCancelOperation();

signals:
    void selectedPointChanged(QPointF point, bool moving);

private slots:
    void switchLayerVisibility();

private:
    ImageArea* m_imageArea = nullptr;
    ImagePointSelectionModel* m_model;
    bool m_layerVisible = false;
    QPointer<GlobalOperationsManager> m_globalOpsManager;
    std::unique_ptr<GlobalOperationsManager::GlobalOperation> m_cancelOperation;
};
