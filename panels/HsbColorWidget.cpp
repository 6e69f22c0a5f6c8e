/*
 * Turns three slider positions into an HSV colour and a given colour back into positions. Edits
 * pass through calculateColor, which reads the sliders and emits the result; setCurrentColor goes
 * the other way through updateSliders, which also repaints the slider gradients.
 */
#include "HsbColorWidget.h"

#include "ui_HsbColorWidget.h"

HsbColorWidget::HsbColorWidget(QWidget* parent)
    : QWidget(parent)
    , m_ui(new Ui_HsbColorWidget)
{
    m_ui->setupUi(this);
    for (ColorSlider* slider : { m_ui->hSlider, m_ui->sSlider, m_ui->bSlider })
        connect(slider, qOverload<int, bool>(&SliderWrapper::valueChanged), this, &HsbColorWidget::calculateColor);
    // The form moves a slider silently when its spin box is edited; the
    // edit still makes a colour, once the slider holds the value.
    for (SpinBoxWrapper* spin : { m_ui->hSpinBox, m_ui->sSpinBox, m_ui->bSpinBox })
        connect(spin, qOverload<int>(&QSpinBox::valueChanged), this, [this](int value) { calculateColor(value, true); });
}

HsbColorWidget::~HsbColorWidget()
{
    delete m_ui;
}

void HsbColorWidget::calculateColor(int value, bool moving)
{
    Q_UNUSED(value);
    // Reads the three sliders afresh, so it does not matter which control changed or what value it
    // sent. The colour is always fully opaque.
    m_currentColor = QColor::fromHsv(m_ui->hSlider->value(), m_ui->sSlider->value(), m_ui->bSlider->value(), 255);
    emit currentColorChanged(m_currentColor, moving);
}

void HsbColorWidget::setCurrentColor(QColor color)
{
    // rgb() leaves alpha out, so two colours that differ only in transparency count as equal.
    if (m_currentColor.rgb() == color.rgb())
        return;
    m_currentColor = color;
    updateSliders(color);
}

void HsbColorWidget::updateSliders(QColor color)
{
    // Qt reports hue -1 for greys, which have none; the slider then goes to 0.
    const int h = std::max(0, color.hue());
    const int s = color.saturation();
    const int v = color.value();
    m_ui->hSlider->setValue(h);
    m_ui->hSpinBox->setValue(h);
    m_ui->sSlider->setValue(s);
    m_ui->sSpinBox->setValue(s);
    m_ui->bSlider->setValue(v);
    m_ui->bSpinBox->setValue(v);
    for (ColorSlider* slider : { m_ui->hSlider, m_ui->sSlider, m_ui->bSlider })
        slider->setColorSpec(QColor::Hsl);
    // Both ends are the same colour since hue is the component that varies; the range only fixes
    // saturation and lightness. The gradients use HSL, although the values are HSV.
    m_ui->hSlider->setColorRange(QColor::fromHsl(0, s, 178), QColor::fromHsl(0, s, 178));
    m_ui->hSlider->setVariableComponent(ColorSlider::Hue);
    m_ui->sSlider->setColorRange(QColor::fromHsl(h, 0, 178), QColor::fromHsl(h, 255, 178));
    m_ui->sSlider->setVariableComponent(ColorSlider::Saturation);
    m_ui->bSlider->setColorRange(QColor::fromHsl(h, 255, 0), QColor::fromHsl(h, 255, 255));
    m_ui->bSlider->setVariableComponent(ColorSlider::Lightness);
}
