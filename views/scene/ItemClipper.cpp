/*
 * Clips child items through Qt's ItemClipsChildrenToShape flag; the shape is the default one made
 * from boundingRect(), so setClipRect() alone moves the clip.
 */
#include "ItemClipper.h"

ItemClipper::ItemClipper(QGraphicsItem* parent)
    : QGraphicsItem(parent)
{
    setFlag(ItemClipsChildrenToShape);
    setFlag(ItemHasNoContents);
}

void ItemClipper::setClipRect(QRectF rect)
{
    prepareGeometryChange();
    m_clipRect = rect;
}

void ItemClipper::paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) { }
