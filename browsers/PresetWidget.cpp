#include "PresetWidget.h"

#include <QSettings>

PresetWidget::PresetWidget(QWidget* parent)
    : QWidget(parent)
{
}

PresetWidget::~PresetWidget() = default;

void PresetWidget::refreshExpandedState() {}

void PresetWidget::setShowExportToApi(bool show)
{
    Q_UNUSED(show);
}

void PresetWidget::hidePresetActionsMenu() {}

void PresetWidget::setPresetManager(PresetManager* manager)
{
    Q_UNUSED(manager);
}

void PresetWidget::setCurrentPreset(QSharedPointer<Preset> preset)
{
    Q_UNUSED(preset);
}

void PresetWidget::startThumbnailsProcessing(const QString& filePath, QVXMPlatform* platform)
{
    Q_UNUSED(filePath);
    Q_UNUSED(platform);
}

void PresetWidget::saveFavorites() const
{
    // No favourites are kept yet: the stored group is cleared.
    QSettings settings;
    settings.beginGroup(QStringLiteral("favorite-presets"));
    settings.remove(QString());
    settings.endGroup();
}

void PresetWidget::importPreset() {}

void PresetWidget::addEditPreset() {}

void PresetWidget::presetFavorited(QSharedPointer<Preset> preset, bool favorite)
{
    Q_UNUSED(preset);
    Q_UNUSED(favorite);
}

void PresetWidget::exportPreset() {}
