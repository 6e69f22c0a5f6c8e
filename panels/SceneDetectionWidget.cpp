#include "SceneDetectionWidget.h"

SceneDetectionWidget::SceneDetectionWidget(QWidget* parent)
    : QWidget(parent)
{
}

SceneDetectionWidget::~SceneDetectionWidget() = default;

void SceneDetectionWidget::refreshExpandedState() {}

void SceneDetectionWidget::setShowExportToApi(bool show)
{
    Q_UNUSED(show);
}

void SceneDetectionWidget::setPresetManager(PresetManager* manager)
{
    Q_UNUSED(manager);
}

void SceneDetectionWidget::setCurrentPreset(QSharedPointer<Preset> preset)
{
    Q_UNUSED(preset);
}

void SceneDetectionWidget::startThumbnailsProcessing(const QString& filePath, QVXMPlatform* platform)
{
    Q_UNUSED(filePath);
    Q_UNUSED(platform);
}

QString SceneDetectionWidget::getCategoryGroupNameIfDetectedState()
{
    return QString();
}
