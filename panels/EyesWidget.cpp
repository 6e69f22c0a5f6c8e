#include "EyesWidget.h"

#include <QSettings>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const char kShowKey[] = "ShowEyesTool";
}

EyesWidget::EyesWidget(QWidget* parent)
    : GenericToolWidget(parent)
    , m_showButton(new QToolButton(this))
{
    m_showButton->setObjectName(QStringLiteral("showButton"));
    m_showButton->setCheckable(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_showButton);
    m_toolShown = QSettings().value(QLatin1String(kShowKey), false).toBool();
    m_showButton->setChecked(m_toolShown);
    m_showButton->setArrowType(m_toolShown ? Qt::DownArrow : Qt::RightArrow);
}

EyesWidget::~EyesWidget() = default;

void EyesWidget::fillParams(QVXMParams* params)
{
    Q_UNUSED(params);
}

void EyesWidget::readParams(const QVXMParams* params)
{
    Q_UNUSED(params);
}

void EyesWidget::pressOnKeyboard()
{
    m_toolShown = !m_toolShown;
    m_showButton->setChecked(m_toolShown);
    m_showButton->setArrowType(m_toolShown ? Qt::DownArrow : Qt::RightArrow);
    QSettings().setValue(QLatin1String(kShowKey), m_toolShown);
}
