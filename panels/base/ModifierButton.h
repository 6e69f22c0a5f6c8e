#pragma once
// A push button that reports which mouse button and keyboard modifiers a
// press carried, and shows a value through a text format (the
// quick-correct buttons). A press is not handed to the push button, so it
// never looks pressed and never emits its own clicked().

#include <QPushButton>
#include <QString>
#include <QVariant>

class ModifierButton : public QPushButton {
    Q_OBJECT
public:
    explicit ModifierButton(QWidget* parent = nullptr);

    void setTextFormat(const QString& format);
    // Stores the value and shows the format with its lowest-numbered
    // placeholder replaced by the value's text ("%1: %2" with %1 already
    // filled in shows "S: 12").
    void setValue(const QVariant& value);
    QVariant value() const { return m_value; }

signals:
    void clicked(Qt::MouseButton buttonClicked, Qt::KeyboardModifiers modifiersHeld);

private slots:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString m_textFormat;
    QVariant m_value;
};
