/*
 * Stores the split state and signals its changes after storing them, so slots read the new values.
 * The two positions are kept apart, and m_splitHorizontal decides which one setSplitterPos()
 * writes and setSplitRect() rescales.
 */
#include "SplitViewModel.h"

#include <QtGlobal>

SplitViewModel::SplitViewModel(QObject* parent)
    : QObject(parent)
{
}

void SplitViewModel::setNeedsCenterSplit(bool needsCenter)
{
    if (m_rect.width() <= 0)
        m_needsCenter = needsCenter;
}

void SplitViewModel::setSplitterPos(double newPos)
{
    if (m_splitHorizontal) {
        setHorizontalSplitterPos(newPos);
        return;
    }
    if (qFuzzyCompare(newPos, m_pos))
        return;
    m_pos = newPos;
    emit requestPosChange(newPos);
}

void SplitViewModel::setHorizontalSplitterPos(double newPos)
{
    if (qFuzzyCompare(newPos, m_posHorizontal))
        return;
    m_posHorizontal = newPos;
    emit requestHorizontalPosChange(newPos);
}

void SplitViewModel::setHasSplit(bool hasSplit)
{
    if (hasSplit == m_hasSplit)
        return;
    m_hasSplit = hasSplit;
    emit requestHasSplitChange(hasSplit);
}

void SplitViewModel::setZoom(double zoom)
{
    if (qFuzzyCompare(zoom, m_zoom))
        return;
    m_zoom = zoom;
    emit requestZoomChange(zoom);
}

void SplitViewModel::setSplitRect(QRectF rect)
{
    if (qFuzzyCompare(rect.x(), m_rect.x()) && qFuzzyCompare(rect.y(), m_rect.y())
        && qFuzzyCompare(rect.width(), m_rect.width()) && qFuzzyCompare(rect.height(), m_rect.height()))
        return;
    const QRectF old = m_rect;
    m_rect = rect;
    // Sent before the position, so that the clips and the slider clamp the new position to the new
    // rectangle.
    emit requestRectChange(rect);

    const bool oldEmpty = old.width() <= 0 || old.height() <= 0;
    if (!m_splitHorizontal) {
        // With an old region from 0 to 1000 and the split at 250, a new width of 2000 gives offset
        // 500. An empty old region has no ratio to keep and could divide by zero; -1 puts the
        // split just before the left edge.
        double offset = oldEmpty ? -1.0 : (m_pos - old.left()) * (rect.width() / old.width());
        // The first rectangle with a width uses up the centring request; an empty one leaves it
        // pending.
        if (rect.width() > 0 && m_needsCenter) {
            m_needsCenter = false;
            offset = rect.width() / 2;
        }
        setSplitterPos(rect.left() + offset);
    } else {
        double offset = oldEmpty ? -1.0 : (m_posHorizontal - old.top()) * (rect.height() / old.height());
        if (rect.height() > 0 && m_needsCenter) {
            m_needsCenter = false;
            offset = rect.height() / 2;
        }
        setHorizontalSplitterPos(rect.top() + offset);
    }
}
