/*
 * Holds the picked point and signals it after storing it, so slots read the new state.
 */
#include "ImagePointSelectionModel.h"

#include <QtGlobal>

ImagePointSelectionModel::ImagePointSelectionModel(QObject* parent)
    : QObject(parent)
{
}

void ImagePointSelectionModel::setPoint(QPointF point, bool moving)
{
    const QPointF clamped(qBound(0.0, point.x(), 1.0), qBound(0.0, point.y(), 1.0));
    // A release at the last drag position still signals, because the moving flag changes.
    if (clamped == m_point && moving == m_moving)
        return;
    m_point = clamped;
    m_moving = moving;
    emit pointSelected(clamped, moving);
}
