#include "RAWAdjustmentsWidget.h"

#include "VXMRecords.h"

#include <QCheckBox>
#include <QSignalBlocker>
#include <QVBoxLayout>

RAWAdjustmentsWidget::RAWAdjustmentsWidget(QWidget* parent)
    : GenericToolWidget(parent)
    , m_useRaw(new QCheckBox(this))
    , m_lensCorrection(new QCheckBox(this))
{
    m_useRaw->setObjectName(QStringLiteral("useRawCheckBox"));
    m_lensCorrection->setObjectName(QStringLiteral("lensCorrectionCheckBox"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_useRaw);
    layout->addWidget(m_lensCorrection);
    connect(m_useRaw, &QCheckBox::toggled, this, [this] { emit changed(); });
    connect(m_lensCorrection, &QCheckBox::toggled, this, [this] { emit changed(); });
}

RAWAdjustmentsWidget::~RAWAdjustmentsWidget() = default;

void RAWAdjustmentsWidget::fillParamsRaw(QSharedPointer<VXMRAWParams> params)
{
    if (!params)
        return;
    params->bUseRawParams = m_useRaw->isChecked();
    params->bLensCorrection = m_lensCorrection->isChecked();
}

void RAWAdjustmentsWidget::readParamsRaw(QSharedPointer<VXMRAWParams> params)
{
    if (!params)
        return;
    const QSignalBlocker blockUseRaw(m_useRaw);
    const QSignalBlocker blockLens(m_lensCorrection);
    const QSignalBlocker blockSelf(this);
    m_useRaw->setChecked(params->bUseRawParams);
    m_lensCorrection->setChecked(params->bLensCorrection);
}
