#pragma once
// 2 x 2 matrix that maps image points through a flip and a rotation about a
// centre; results are clamped to the image.

#include "VXMRecords.h"

class Matrix2d {
public:
    Matrix2d(int width, int height);

    // horizontal true mirrors x, false mirrors y.
    void flip(bool horizontal);
    // Multiplies from the left by the rotation of the given angle in degrees.
    void rotate(float degrees);
    VXM_POINT_F flipRotatePoint(VXM_POINT_F centre, VXM_POINT_F point) const;

    float a, b, c, d;
    int width;
    int height;
};
