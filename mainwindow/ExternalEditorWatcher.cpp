#include "ExternalEditorWatcher.h"

ExternalEditorWatcher::ExternalEditorWatcher(QObject* parent)
    : QObject(parent)
{
}

ExternalEditorWatcher::~ExternalEditorWatcher() = default;

void ExternalEditorWatcher::startEditing(SharedVxmImage image)
{
    m_image = image;
}
