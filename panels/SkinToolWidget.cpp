#include "SkinToolWidget.h"

SkinToolWidget::SkinToolWidget(QWidget* parent)
    : GenericToolWidget(parent)
{
}

SkinToolWidget::~SkinToolWidget() = default;

void SkinToolWidget::fillParams(QVXMParams* params)
{
    Q_UNUSED(params);
}

void SkinToolWidget::readParams(const QVXMParams* params)
{
    Q_UNUSED(params);
}
