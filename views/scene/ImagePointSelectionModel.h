#pragma once
// One point picked on the image, in relative coordinates: x from the left
// edge, y from the bottom edge, each in [0, 1].

#include <QObject>
#include <QPointF>

class ImagePointSelectionModel : public QObject {
    Q_OBJECT

public:
    explicit ImagePointSelectionModel(QObject* parent = nullptr);

    QPointF selectedPoint() const { return m_point; }
    bool isMoving() const { return m_moving; }

signals:
    void pointSelected(QPointF point, bool moving);

public slots:
    // Clamped to [0, 1]; an equal point with the same moving flag is no
    // change.
    void setPoint(QPointF point, bool moving);

private:
    QPointF m_point { 0, 0 };
    bool m_moving = false;
};
