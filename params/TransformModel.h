#pragma once
// The crop tool's working copy of an image's flips and rotation: turns a
// flip asked for on screen into the flag of the image axis it mirrors, and
// gives the transform from image coordinates into the oriented image (the
// flips first, then the rotation). A plain value type.

#include <QTransform>

struct CropSettings;

class TransformModel {
public:
    TransformModel() = default;
    // flipH(), flipV() as the settings ask, then rotate(angle).
    explicit TransformModel(const CropSettings& settings);

    // Mirror the image as it is shown, left to right / top to bottom: while
    // the angle is an odd number of quarter turns (90, 270, -90, ...) each
    // toggles the other axis' flag.
    void flipH();
    void flipV();
    // Adds to the angle, kept within (-360, 360).
    void rotate(float degrees);

    QTransform getTransformation() const;
    QTransform getRotationMatrix() const;

    bool isFlipH() const { return m_flipH; }
    bool isFlipV() const { return m_flipV; }
    float rotationAngle() const { return m_rotationAngle; }

private:
    bool m_flipH = false;
    bool m_flipV = false;
    float m_rotationAngle = 0.0f;
    QTransform m_flipHTransform = QTransform::fromScale(-1, 1);
    QTransform m_flipVTransform = QTransform::fromScale(1, -1);
};
