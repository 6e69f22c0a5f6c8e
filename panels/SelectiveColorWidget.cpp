#include "SelectiveColorWidget.h"

SelectiveColorWidget::SelectiveColorWidget(QWidget* parent)
    : GenericToolWidget(parent)
    , m_hue(0)
    , m_saturation(0)
    , m_lightness(0)
{
}

SelectiveColorWidget::~SelectiveColorWidget() = default;

void SelectiveColorWidget::fillParams(QVXMParams* params)
{
    Q_UNUSED(params);
}

void SelectiveColorWidget::readParams(const QVXMParams* params)
{
    Q_UNUSED(params);
}

void SelectiveColorWidget::setColorHue(int hue, int saturation, int lightness)
{
    m_hue = hue;
    m_saturation = saturation;
    m_lightness = lightness;
    emit changed(false);
}
