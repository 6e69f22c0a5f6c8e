#include "LooksViewWidget.h"

#include <QSettings>

LooksViewWidget::LooksViewWidget(QWidget* parent)
    : QWidget(parent)
    , m_strength(0)
{
}

LooksViewWidget::~LooksViewWidget() = default;

void LooksViewWidget::fillParams(QVXMParams* params)
{
    Q_UNUSED(params);
}

void LooksViewWidget::readParams(const QVXMParams* params)
{
    Q_UNUSED(params);
}

void LooksViewWidget::refreshExpandedState() {}

void LooksViewWidget::setOutputLooks(QList<LookGroup*> groups)
{
    Q_UNUSED(groups);
}

void LooksViewWidget::startThumbnailsProcessing(const QString& filePath, QVXMPlatform* platform)
{
    Q_UNUSED(filePath);
    Q_UNUSED(platform);
}

void LooksViewWidget::pressOnKeyboard() {}

void LooksViewWidget::saveFavorites() const
{
    // No favourites are kept yet: the stored group is cleared.
    QSettings settings;
    settings.beginGroup(QStringLiteral("favorite-looks"));
    settings.remove(QString());
    settings.endGroup();
}

void LooksViewWidget::setStrength(int value, bool moving)
{
    m_strength = value;
    emit changed(moving);
}
