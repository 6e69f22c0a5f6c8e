#include "HueDialog.h"

#include <QFile>

#include "Environment.h"
#include "ui_HueDialog.h"

HueDialog::HueDialog(int hue, QWidget* parent)
    : QDialog(parent)
    , m_ui(new Ui_HueDialog)
{
    Q_INIT_RESOURCE(dialogstyles);
    m_ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    QFile sheet(Environment::isLumvane() ? QStringLiteral(":/Style/lumvane-dialog-styles.css")
                                         : QStringLiteral(":/Style/dialog-styles.css"));
    QString text;
    if (sheet.open(QIODevice::ReadOnly)) {
        text = QString::fromUtf8(sheet.readAll());
        const int nul = text.indexOf(QChar(0));
        if (nul >= 0)
            text.truncate(nul);
    }
    setStyleSheet(text);

    m_ui->hueSlider->setColorSpec(QColor::Hsl);
    m_ui->hueSlider->setColorRange(QColor::fromHsl(0, 255, 128), QColor::fromHsl(0, 255, 128));
    m_ui->hueSlider->setVariableComponent(ColorSlider::Hue);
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
    return m_ui->hueSlider->value() % 360;
}
