#pragma once
// A label whose text is turned a quarter turn and reads from bottom to
// top: right alignment puts the text at the top end, left alignment at
// the bottom end. Only the plain text is painted (no frame, pixmap or
// rich text).

#include <QLabel>

class VerticalLabel : public QLabel {
    Q_OBJECT
public:
    explicit VerticalLabel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
