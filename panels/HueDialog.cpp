/*
 * Lets the user pick a hue with a slider and a spin box that copy each other's value, and returns
 * it through hue() once the dialog is closed.
 */
#include "HueDialog.h"


#include "Environment.h"
#include "ui_HueDialog.h"

HueDialog::HueDialog(int hue, QWidget* parent)
    : QDialog(parent)
    , m_ui(new Ui_HueDialog)
{
    // Registers the style resources before the style sheet is set below.
    Q_INIT_RESOURCE(dialogstyles);
    m_ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    setStyleSheet(Environment::dialogStyleSheet());

    m_ui->hueSlider->setColorSpec(QColor::Hsl);
    m_ui->hueSlider->setColorRange(QColor::fromHsl(0, 255, 128), QColor::fromHsl(0, 255, 128));
    m_ui->hueSlider->setVariableComponent(ColorSlider::Hue);
    // Slider and spin box are both set here because the connections that link them are made
    // afterwards.
    m_ui->hueSlider->setValue(hue);
    m_ui->hueSpinBox->setValue(hue);

    connect(m_ui->hueSlider, qOverload<int, bool>(&SliderWrapper::valueChanged), m_ui->hueSpinBox,
            [this](int value, bool) { m_ui->hueSpinBox->setValue(value); });
    connect(m_ui->hueSpinBox, qOverload<int, bool>(&SpinBoxWrapper::valueChanged), m_ui->hueSlider,
            [this](int value, bool) { m_ui->hueSlider->setValue(value); });
    connect(m_ui->okButton, &QAbstractButton::clicked, this, &QDialog::accept);
    connect(m_ui->cancelButton, &QAbstractButton::clicked, this, &QDialog::reject);
}

HueDialog::~HueDialog()
{
    delete m_ui;
}

int HueDialog::hue() const
{
    // Folds the top of the circle onto its start: 360 gives 0, while 359 stays 359.
    return m_ui->hueSlider->value() % 360;
}
