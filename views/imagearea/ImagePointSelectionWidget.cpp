/*
 * Turns point picking on and off through one toggle, switchLayerVisibility. A click on the button,
 * a final point from the model and the cancel operation lead there, and it brings the layer, the
 * cursor and the operation stack in line with m_layerVisible. Without an image area the toggle
 * does nothing.
 */
#include "ImagePointSelectionWidget.h"

#include <QApplication>
#include <QCursor>

#include "ImageArea.h"
#include "ImagePointSelectionModel.h"

ImagePointSelectionWidget::ImagePointSelectionWidget(QWidget* parent)
    : QPushButton(parent)
    , m_model(new ImagePointSelectionModel(this))
    , m_cancelOperation(std::make_unique<GlobalOperationsManager::GlobalOperation>())
{
    // Set before the connections below exist, so this start value is not announced.
    m_model->setPoint(QPointF(0.5, 0.5), true);
    setupCancelOperation();
    connect(this, &QPushButton::clicked, this, &ImagePointSelectionWidget::switchLayerVisibility);
    connect(m_model, &ImagePointSelectionModel::pointSelected, this, [this](QPointF point, bool moving) {
        // A final point toggles, which ends picking only while the layer is on; setSelectedPoint
        // therefore passes moving as true. The toggle comes before the signal, so receivers
        // already see isPicking() as false.
        if (!moving)
            switchLayerVisibility();
        emit selectedPointChanged(point, moving);
        setupCancelOperation();
    });
}

ImagePointSelectionWidget::~ImagePointSelectionWidget()
{
    // The stack holds a bare pointer, so the operation must leave it before the unique_ptr frees
    // the object.
    if (m_globalOpsManager)
        m_globalOpsManager->removeOperation(m_cancelOperation.get());
    if (m_layerVisible) {
        // Cleared first, because updateCursor reads the flag to decide whether to restore the
        // cursor.
        m_layerVisible = false;
        updateCursor();
    }
}

void ImagePointSelectionWidget::setupCancelOperation()
{
    // The operation object stays the same: it may be on the stack, which
    // keeps its pointer.
    *m_cancelOperation = GlobalOperationsManager::GlobalOperation();
    m_cancelOperation->cancel = [this] { switchLayerVisibility(); };
}

void ImagePointSelectionWidget::switchLayerVisibility()
{
    if (!m_imageArea)
        return;
    if (m_layerVisible)
        m_imageArea->removeImagePointSelectionLayer();
    else
        m_imageArea->addImagePointSelectionLayer(m_model);
    m_layerVisible = !m_layerVisible;
    updateCursor();
    updateCancelOperation();
}

void ImagePointSelectionWidget::updateCancelOperation()
{
    if (!m_globalOpsManager)
        return;
    if (m_layerVisible)
        m_globalOpsManager->addOperation(m_cancelOperation.get());
    else
        m_globalOpsManager->removeOperation(m_cancelOperation.get());
}

void ImagePointSelectionWidget::updateCursor()
{
    // Override cursors form a stack. The shape test avoids pushing a second cross and avoids
    // popping a cursor of another shape set on top.
    const QCursor* current = QApplication::overrideCursor();
    if (m_layerVisible) {
        if (!current || current->shape() != Qt::CrossCursor)
            QApplication::setOverrideCursor(QCursor(Qt::CrossCursor));
    } else if (current && current->shape() == Qt::CrossCursor) {
        QApplication::restoreOverrideCursor();
    }
}

void ImagePointSelectionWidget::setSelectedPoint(const QPointF& point)
{
    m_model->setPoint(point, true);
}

QPointF ImagePointSelectionWidget::selectedPoint() const
{
    return m_model->selectedPoint();
}
