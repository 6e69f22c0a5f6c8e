/*
 * Builds the marker as an ellipse centred on the item's origin, so setPos() places its centre and
 * scaling leaves the centre in place.
 */
#include "SFBEyeItem.h"

#include <QBrush>
#include <QPen>

SFBEyeItem::SFBEyeItem(QGraphicsItem* parent)
    : QGraphicsEllipseItem(-10, -10, 20, 20, parent)
{
    setPen(QPen(Qt::yellow, 1));
    setBrush(QBrush(Qt::yellow));
    setOpacity(0.8);
}

SFBEyeItem::~SFBEyeItem() = default;
