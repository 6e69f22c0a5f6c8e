/*
 * Wraps a generated form with two strength controls: values pass down to them through the setters,
 * and their change signals are forwarded unchanged as this widget's own. The look control starts
 * hidden until setLooksVisible() shows it and adapts the height.
 */
#include "FloatingWidget.h"

#include "Environment.h"
#include "StrengthWidget.h"
#include "ui_FloatingWidget.h"

FloatingWidget::FloatingWidget(QWidget* parent)
    : QWidget(parent)
    , m_ui(new Ui_FloatingWidget)
{
    m_ui->setupUi(this);
    connect(m_ui->uberStrength, &StrengthWidget::valueChanged, this, &FloatingWidget::uberChanged);
    connect(m_ui->looksStrength, &StrengthWidget::valueChanged, this, &FloatingWidget::looksChanged);
    m_ui->looksStrength->setLabel(tr("LOOKS"));
    if (Environment::isLumvane()) {
        m_ui->looksStrength->setLabel(tr("Color Grade"));
        m_ui->uberStrength->setLabel(tr("Develop"));
    }
    m_ui->looksStrength->hide();
}

FloatingWidget::~FloatingWidget()
{
    // The form object is not a QObject, so parent ownership does not cover it; the controls are
    // child widgets and go with this one.
    delete m_ui;
}

void FloatingWidget::setUber(int value)
{
    m_ui->uberStrength->setValue(value);
}

void FloatingWidget::setLooks(int value)
{
    m_ui->looksStrength->setValue(value);
}

void FloatingWidget::setLooksDefault(int value)
{
    m_ui->looksStrength->setDefault(value);
}

void FloatingWidget::setLooksVisible(bool visible)
{
    m_ui->looksStrength->setVisible(visible);
    resize(width(), visible ? 88 : 44);
}
