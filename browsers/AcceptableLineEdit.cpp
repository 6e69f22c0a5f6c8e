/*
 * Consumes the release of Qt::Key_Enter and emits accepted(), and hands other key releases on to
 * QLineEdit.
 */
#include "AcceptableLineEdit.h"

#include <QKeyEvent>

AcceptableLineEdit::AcceptableLineEdit(QWidget* parent)
    : QLineEdit(parent)
{
}

void AcceptableLineEdit::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Enter) {
        event->accept();
        emit accepted();
        return;
    }
    QLineEdit::keyReleaseEvent(event);
}
