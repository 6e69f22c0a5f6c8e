/*
 * Counts the quarter turns of an angle and turns a crop given in fractions of an image into a
 * pixel rectangle. Both counting functions bring the angle into one turn through intoOneTurn, but
 * one takes the angle as it is and the other first cuts it to whole degrees. No state is kept
 * between calls.
 */
#include "CropHelpers.h"

#include <algorithm>
#include <cmath>

#include "Matrix2d.h"

namespace {

// Adds 360 while negative, subtracts 360 while above 360.
double intoOneTurn(double a)
{
    if (!std::isfinite(a))
        return 0.0;
    if (a > 360.0) {
        // fmod leaves 0 for 720, which becomes 360 so that full turns count as four quarters
        // instead of none.
        a = std::fmod(a, 360.0);
        if (a == 0.0)
            a = 360.0;
    } else if (a < 0.0) {
        a = std::fmod(a, 360.0);
        if (a < 0.0)
            a += 360.0;
    }
    return a;
}

} // namespace

int getNum90Rotations(float angle) { return int(std::trunc(intoOneTurn(angle) / 90.0)); }

bool needSwapWH(float angle) { return (getNum90Rotations(angle) & 1) != 0; }

void CropSettings_Init(VXMCropSettings* crop)
{
    if (!crop)
        return;
    crop->bFlipX = false;
    crop->bFlipY = false;
    crop->crop_alpha = 0.0f;
    crop->crop_center_x = 0.5f;
    crop->crop_center_y = 0.5f;
    crop->crop_w = 1.0f;
    crop->crop_h = 1.0f;
}

VXM_RECT CropSettings_GetBoundingRect(const VXMCropSettings* crop, int width, int height)
{
    VXM_RECT r { 0, 0, width, height };
    if (!crop)
        return r;
    const Matrix2d identity(width, height);
    const float cx = crop->crop_center_x * float(width);
    const float cy = crop->crop_center_y * float(height);
    // Half sizes: width 400, centre 0.5 and crop_w 0.5 give cx 200 and hw 100, so the corners lie
    // at x 100 and 300.
    const float hw = crop->crop_w * float(width) / 2.0f;
    const float hh = crop->crop_h * float(height) / 2.0f;
    const VXM_POINT_F centre { cx, cy };
    const VXM_POINT_F corners[4] = { { cx - hw, cy - hh }, { cx + hw, cy - hh }, { cx - hw, cy + hh },
        { cx + hw, cy + hh } };
    float x0 = float(width), y0 = float(height), x1 = 0.0f, y1 = 0.0f;
    for (const VXM_POINT_F& c : corners) {
        const VXM_POINT_F p = identity.flipRotatePoint(centre, c);
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    r.x = int32_t(x0);
    r.y = int32_t(y0);
    r.width = int32_t(x1 - x0);
    r.height = int32_t(y1 - y0);
    return r;
}

int CropSettings_GetNumberOf90Rotations(const VXMCropSettings* crop)
{
    if (!crop || !std::isfinite(crop->crop_alpha))
        return 0;
    // Cutting first matters just below zero: -0.5 becomes 0 here, while getNum90Rotations turns it
    // into 359.5 and returns 3.
    const double degrees = std::trunc(double(crop->crop_alpha));
    return int(intoOneTurn(degrees)) / 90;
}
