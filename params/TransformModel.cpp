#include "TransformModel.h"

#include "CropSettings.h"

#include <cmath>

TransformModel::TransformModel(const CropSettings& settings)
{
    if (settings.flipH)
        flipH();
    if (settings.flipV)
        flipV();
    rotate(float(settings.angle));
}

namespace {

// An odd number of quarter turns either way (90, 270, -90, -270): the image
// is shown on its side, so the screen's axes are the image's other axes.
bool quarterTurned(float angle)
{
    return std::abs(std::lround(angle / 90.0f)) % 2 == 1;
}

} // namespace

void TransformModel::flipH()
{
    if (quarterTurned(m_rotationAngle))
        m_flipV = !m_flipV;
    else
        m_flipH = !m_flipH;
}

void TransformModel::flipV()
{
    if (quarterTurned(m_rotationAngle))
        m_flipH = !m_flipH;
    else
        m_flipV = !m_flipV;
}

void TransformModel::rotate(float degrees)
{
    float a = m_rotationAngle + degrees;
    if (a >= 360.0f)
        a -= 360.0f;
    if (a <= -360.0f)
        a += 360.0f;
    m_rotationAngle = a;
}

QTransform TransformModel::getTransformation() const
{
    QTransform t;
    if (m_flipH)
        t *= m_flipHTransform;
    if (m_flipV)
        t *= m_flipVTransform;
    return t * getRotationMatrix();
}

QTransform TransformModel::getRotationMatrix() const
{
    QTransform r;
    r.rotate(m_rotationAngle, Qt::ZAxis);
    return r;
}
