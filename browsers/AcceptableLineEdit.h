#pragma once
// A line edit that reports the release of the keypad Enter key through
// accepted(); Return stays with QLineEdit's own returnPressed().

#include <QLineEdit>

class AcceptableLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit AcceptableLineEdit(QWidget* parent = nullptr);

signals:
    void accepted();

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
};
