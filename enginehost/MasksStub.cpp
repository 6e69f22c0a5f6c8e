// Stand-ins until the mask code lands: every mask is the whole frame (255);
// the crop and angle helpers are complete.
#include "Masks.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Matrix2d.h"

uint8_t* allocPrimitiveMask(VXMMask*, float, float* scale, int base)
{
    if (scale)
        *scale = 1;
    if (base <= 0)
        return nullptr;
    auto* mask = static_cast<uint8_t*>(std::malloc(size_t(base) * size_t(base)));
    if (mask)
        std::memset(mask, 255, size_t(base) * size_t(base));
    return mask;
}

uint8_t* allocUnitMask(VXMMask*, uint8_t*, float aspect, float, VXMCropSettings*, int* width, int* height,
    int base, int)
{
    if (base <= 0 || aspect <= 0 || !width || !height)
        return nullptr;
    *width = aspect > 1 ? int(float(base) * aspect) : base;
    *height = aspect > 1 ? base : int(float(base) / aspect);
    const size_t size = size_t(*width) * size_t(*height);
    auto* mask = static_cast<uint8_t*>(std::malloc(size));
    if (mask)
        std::memset(mask, 255, size);
    return mask;
}

int getNum90Rotations(float angle)
{
    while (angle < 0)
        angle += 360;
    while (angle > 360)
        angle -= 360;
    return int(angle / 90);
}

bool needSwapWH(float angle)
{
    return getNum90Rotations(angle) % 2 == 1;
}

void CropSettings_Init(VXMCropSettings* crop)
{
    crop->bFlipX = false;
    crop->bFlipY = false;
    crop->crop_alpha = 0;
    crop->crop_center_x = 0.5f;
    crop->crop_center_y = 0.5f;
    crop->crop_w = 1;
    crop->crop_h = 1;
}

VXM_RECT CropSettings_GetBoundingRect(const VXMCropSettings* crop, int width, int height)
{
    const Matrix2d identity(width, height);
    const VXM_POINT_F centre { crop->crop_center_x * float(width), crop->crop_center_y * float(height) };
    const float halfW = crop->crop_w * float(width) / 2;
    const float halfH = crop->crop_h * float(height) / 2;
    const VXM_POINT_F corners[4] = {
        { centre.x - halfW, centre.y - halfH },
        { centre.x + halfW, centre.y - halfH },
        { centre.x - halfW, centre.y + halfH },
        { centre.x + halfW, centre.y + halfH },
    };
    float minX = float(width), minY = float(height), maxX = 0, maxY = 0;
    for (const VXM_POINT_F& c : corners) {
        const VXM_POINT_F p = identity.flipRotatePoint(centre, c);
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    return VXM_RECT { int32_t(minX), int32_t(minY), int32_t(maxX - minX), int32_t(maxY - minY) };
}
