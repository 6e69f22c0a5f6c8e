#pragma once
// The engine's face-detection boxes, read once at construction: per face
// the face box (green when its face flag is set, else red) and two eye
// boxes (red when the eye flag is set, else green). Nothing without a
// detection list. The platform is not owned.

#include <QGraphicsItemGroup>

class QVXMPlatform;

class FDFacesLayer : public QGraphicsItemGroup {
public:
    FDFacesLayer(QVXMPlatform* platform, QGraphicsItem* parent = nullptr);

private:
    QVXMPlatform* m_platform;
};
