/*
 * Forwards histogram calls to the embedded view and reports strength and clipping changes as
 * signals. Both check boxes lead to clippingChanged(), which reads the two states afresh, so
 * listeners receive the full pair whichever box was toggled.
 */
#include "ColorGradeWidget.h"

#include "Histogram.h"
#include "StrengthWidget.h"
#include "ui_ColorGradeWidget.h"

ColorGradeWidget::ColorGradeWidget(QWidget* parent)
    : QWidget(parent)
    , m_ui(new Ui_ColorGradeWidget)
{
    m_ui->setupUi(this);
    m_ui->strengthWidget->setLabel(tr("Develop"));
    connect(m_ui->checkBoxWhites, &QCheckBox::toggled, this, &ColorGradeWidget::clippingChanged);
    connect(m_ui->checkBoxBlacks, &QCheckBox::toggled, this, &ColorGradeWidget::clippingChanged);
    m_ui->HistoContent->clear();
}

ColorGradeWidget::~ColorGradeWidget()
{
    delete m_ui;
}

void ColorGradeWidget::fill(QVXMPlatform* platform, bool original, VXMCropSettings* crop)
{
    m_ui->HistoContent->fill(platform, original, crop);
}

void ColorGradeWidget::clear()
{
    m_ui->HistoContent->clear();
}

StrengthWidget* ColorGradeWidget::getStrengthWidget() const
{
    return m_ui->strengthWidget;
}

// The signal goes out even when the value equals the current strength, as nothing is compared.
void ColorGradeWidget::setDevelop(int value)
{
    m_ui->strengthWidget->setValue(value);
    emit uberChanged(value);
}

// Going from both off to both on emits changed(true, false) and then changed(true, true), so
// listeners see the state in between.
void ColorGradeWidget::setClippingButtonsState(bool whites, bool blacks)
{
    m_ui->checkBoxWhites->setChecked(whites);
    m_ui->checkBoxBlacks->setChecked(blacks);
}

void ColorGradeWidget::clippingChanged()
{
    emit changed(m_ui->checkBoxWhites->isChecked(), m_ui->checkBoxBlacks->isChecked());
}
