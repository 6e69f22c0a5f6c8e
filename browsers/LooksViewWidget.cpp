#include "LooksViewWidget.h"

#include <QSettings>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const char kShowKey[] = "ShowLooksPanel";
}

LooksViewWidget::LooksViewWidget(QWidget* parent)
    : QWidget(parent)
    , m_showButton(new QToolButton(this))
    , m_strength(0)
{
    m_showButton->setObjectName(QStringLiteral("showButton"));
    m_showButton->setCheckable(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_showButton);
    const bool shown = QSettings().value(QLatin1String(kShowKey), true).toBool();
    m_showButton->setChecked(shown);
    m_showButton->setArrowType(shown ? Qt::DownArrow : Qt::RightArrow);
    connect(m_showButton, &QToolButton::toggled, this, &LooksViewWidget::showToggled);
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

void LooksViewWidget::pressOnKeyboard()
{
    m_showButton->toggle();
}

void LooksViewWidget::showToggled(bool shown)
{
    m_showButton->setArrowType(shown ? Qt::DownArrow : Qt::RightArrow);
    QSettings().setValue(QLatin1String(kShowKey), shown);
}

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
