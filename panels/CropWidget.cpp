#include "CropWidget.h"

#include "Histogram.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

CropWidget::CropWidget(QWidget* parent)
    : GenericToolWidget(parent)
    , m_whites(new QCheckBox(this))
    , m_blacks(new QCheckBox(this))
    , m_histogram(new Histogram(this))
{
    m_whites->setObjectName(QStringLiteral("checkBoxWhites"));
    m_blacks->setObjectName(QStringLiteral("checkBoxBlacks"));
    m_histogram->setObjectName(QStringLiteral("histogram"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_histogram);
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(m_blacks);
    boxes->addStretch(1);
    boxes->addWidget(m_whites);
    layout->addLayout(boxes);
    connect(m_whites, &QCheckBox::toggled, this, &CropWidget::announceClipping);
    connect(m_blacks, &QCheckBox::toggled, this, &CropWidget::announceClipping);
}

CropWidget::~CropWidget() = default;

void CropWidget::setGlobalOpsManager(GlobalOperationsManager* manager)
{
    Q_UNUSED(manager);
}

void CropWidget::setClippingButtonsState(bool whites, bool blacks)
{
    m_whites->setChecked(whites);
    m_blacks->setChecked(blacks);
}

void CropWidget::imageWillChange() {}

void CropWidget::imageChanged() {}

void CropWidget::hideFD() {}

void CropWidget::ActivateWidget()
{
    emit requestCropModeChange(true, true);
}

void CropWidget::fill(QVXMPlatform* platform, bool original, VXMCropSettings* crop)
{
    m_histogram->fill(platform, original, crop);
}

void CropWidget::announceClipping()
{
    emit changed(m_whites->isChecked(), m_blacks->isChecked());
}
