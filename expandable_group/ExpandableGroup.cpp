/*
 * Stores the expanded flag before signalling, so receivers read the new state.
 */
#include "ExpandableGroup.h"

ExpandableGroup::ExpandableGroup(QObject* parent)
    : QObject(parent)
{
}

void ExpandableGroup::setExpanded(bool expanded)
{
    if (m_expanded == expanded)
        return;
    m_expanded = expanded;
    emit statusChanged(expanded);
}
