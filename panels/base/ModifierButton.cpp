/*
 * Replaces the push button's press handling with a signal and renders a stored value through a
 * format.
 */
#include "ModifierButton.h"

#include <QGuiApplication>
#include <QMouseEvent>

ModifierButton::ModifierButton(QWidget* parent)
    : QPushButton(parent)
{
}

void ModifierButton::setTextFormat(const QString& format)
{
    // The shown text stays as it was until the next setValue().
    m_textFormat = format;
}

void ModifierButton::setValue(const QVariant& value)
{
    m_value = value;
    setText(m_textFormat.arg(value.toString()));
}

void ModifierButton::mousePressEvent(QMouseEvent* event)
{
    emit clicked(event->button(), QGuiApplication::keyboardModifiers());
}
