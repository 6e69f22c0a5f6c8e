#pragma once
// One crop as the engine host sees it: two mirror flags, a rotation angle
// and a crop rectangle given by its centre and size as fractions of the
// image (origin at the top left). Made from the VXMCropSettings record that
// crosses the engine interface; answers the geometric questions of writing
// a file: the pixel rectangle to cut, the size after cutting and quarter
// turns, and the same crop on the stored pixels of a file whose EXIF
// orientation turns it. A plain value; values are not range-checked.
//
// Sizes and rectangles are in pixels (double); the properties are float.

#include <memory>

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include "VXMRecords.h"

class HostCropSettings {
public:
    // The whole image, no turn, no mirroring.
    HostCropSettings() = default;
    // Converted from a record (null gives the defaults): an odd number of
    // quarter turns with one mirror flag is turned by another 180 degrees,
    // and a mirrored axis mirrors the centre.
    explicit HostCropSettings(const VXMCropSettings* record);

    bool bFlipX() const { return m_flipX; }
    void setBFlipX(bool v) { m_flipX = v; }
    bool bFlipY() const { return m_flipY; }
    void setBFlipY(bool v) { m_flipY = v; }
    float crop_alpha() const { return m_alpha; }
    void setCrop_alpha(float v) { m_alpha = v; }
    float crop_center_x() const { return m_centerX; }
    void setCrop_center_x(float v) { m_centerX = v; }
    float crop_center_y() const { return m_centerY; }
    void setCrop_center_y(float v) { m_centerY = v; }
    float crop_w() const { return m_w; }
    void setCrop_w(float v) { m_w = v; }
    float crop_h() const { return m_h; }
    void setCrop_h(float v) { m_h = v; }

    // Whole quarter turns, 0 to 4 (360 degrees counts 4). Brings the angle
    // into 0 .. 360 first and stores it.
    int getNumber90Rotations();
    bool isFullCrop() const;
    bool needCropRotate();

    // The crop rectangle in pixels of an image of that size, origin top left.
    QRectF getCropRectInImageSize(QSizeF size) const;
    // The same with the origin at the bottom left.
    QRectF getRectInImageSize(QSizeF size) const;
    // Size after cropping and quarter turns.
    QSizeF getCropRotateSizeForImageSize(QSizeF size);
    // A unit point after rotation and mirroring about (0.5, 0.5), y up.
    QPointF flipRotateAroundUnitCenter(QPointF p) const;
    // The crop rectangle after mirroring and rotation, scaled to rect's size.
    QRectF getRectInRotatedImageRect(QRectF rect);
    QRectF getRect(QRectF rect, QPointF rotatedAround);
    QRectF getRectRotatedBack(QRectF rect, QPointF around);

    // The crop made on the upright image of a file, expressed on its stored
    // pixels (stored size) for EXIF orientation o; null when settings is null.
    static std::unique_ptr<HostCropSettings> getCropSettingsForEXIFOrientation(
        int orientation, const HostCropSettings* settings, QSizeF storedSize);

private:
    bool m_flipX = false;
    bool m_flipY = false;
    float m_alpha = 0;
    float m_centerX = 0.5f;
    float m_centerY = 0.5f;
    float m_w = 1;
    float m_h = 1;
};
