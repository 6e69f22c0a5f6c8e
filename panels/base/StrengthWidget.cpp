/*
 * Keeps a slider and a spin box in step and forwards their edits as one pair of signals. Mirroring
 * between the controls is immediate, while reports to the outside are queued, so a receiver finds
 * both controls already updated.
 */
#include "StrengthWidget.h"

#include "ui_StrengthWidget.h"

StrengthWidget::StrengthWidget(QWidget* parent)
    : QWidget(parent)
    , m_ui(new Ui_StrengthWidget)
{
    m_ui->setupUi(this);
    SliderWrapper* slider = m_ui->strengthSlider;
    SpinBoxWrapper* spinBox = m_ui->strengthSpinBox;
    // Aligns the controls by hand, since the connections below carry later changes, not the
    // starting values.
    spinBox->setValue(slider->value());

    connect(slider, qOverload<int, bool>(&SliderWrapper::valueChanged), this, &StrengthWidget::valueChanged,
            Qt::QueuedConnection);
    connect(spinBox, qOverload<int, bool>(&SpinBoxWrapper::valueChanged), this, &StrengthWidget::valueChanged,
            Qt::QueuedConnection);
    // The wrappers' setValue slots are silent, so mirroring yields one
    // notification per user edit.
    connect(slider, qOverload<int>(&QAbstractSlider::valueChanged), spinBox, &SpinBoxWrapper::setValue);
    connect(spinBox, qOverload<int>(&QSpinBox::valueChanged), slider, &SliderWrapper::setValue);
    // Queued like the value, so that the return to the default arrives first.
    connect(slider, &SliderWrapper::sliderDoubleClicked, this, &StrengthWidget::strengthReset,
            Qt::QueuedConnection);
}

StrengthWidget::~StrengthWidget()
{
    delete m_ui;
}

int StrengthWidget::value() const
{
    return m_ui->strengthSlider->value();
}

void StrengthWidget::setLabel(const QString& text)
{
    m_ui->strengthLabel->setText(text);
}

void StrengthWidget::setDefault(int value)
{
    m_ui->strengthSlider->setDefault(value);
}

void StrengthWidget::setValue(int value)
{
    // Blocks this widget's own signals, not those of the two controls. Restoring the earlier state
    // instead of passing false keeps a block set by the caller in force.
    const bool wasBlocked = blockSignals(true);
    m_ui->strengthSlider->setValue(value);
    m_ui->strengthSpinBox->setValue(value);
    blockSignals(wasBlocked);
}
