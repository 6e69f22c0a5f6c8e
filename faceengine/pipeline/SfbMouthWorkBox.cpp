/*
 * Supplies the geometry and colour maths that the lip passes share. Mouth landmarks become an
 * image-clipped bounding box and a wider even-aligned work box, the upper lip alone gives the
 * extent that picks the mask reduction, and strength and colour become three lookup tables.
 */
#include "SfbMouthWorkBox.h"

#include <algorithm>

const uint8_t kSfbMouthLandmarks[12] = { 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43 };

SfbMouthBounds SfbMouthWorkBox(const int32_t* p, int32_t width, int32_t height)
{
    int32_t lx = p[2 * 32], hx = lx, ly = p[2 * 32 + 1], hy = ly;
    for (uint8_t i : kSfbMouthLandmarks) {
        lx = std::min(lx, p[2 * i]);
        hx = std::max(hx, p[2 * i]);
        ly = std::min(ly, p[2 * i + 1]);
        hy = std::max(hy, p[2 * i + 1]);
    }
    SfbMouthBounds b;
    b.x0 = std::max(lx, 0);
    b.y0 = std::max(ly, 0);
    // Inclusive bounds, hence the 1: x from 100 to 299 is 200 wide. A mouth left of the image
    // yields 0 or less here.
    b.width = int32_t(std::min<int64_t>(width, hx) - b.x0 + 1);
    b.height = int32_t(std::min<int64_t>(height, hy) - b.y0 + 1);
    // A width of 200 at x0 100 grows by 40 on each side to x 60 and width 280.
    const int32_t dx = b.width / 5, dy = b.height / 5;
    const int32_t x = std::max(0, b.x0 - dx), y = std::max(0, b.y0 - dy);
    const int32_t w = int32_t(std::min<int64_t>(int64_t(width) - x, int64_t(b.width) + 2 * dx));
    const int32_t h = int32_t(std::min<int64_t>(int64_t(height) - y, int64_t(b.height) + 2 * dy));
    b.work = { x & ~1, y & ~1, w & ~1, h & ~1 };
    return b;
}

uint32_t SfbUpperLipExtent(const int32_t* p)
{
    int64_t lx = p[2 * 32], hx = lx, ly = p[2 * 32 + 1], hy = ly;
    for (int i = 33; i <= 38; ++i) {
        lx = std::min<int64_t>(lx, p[2 * i]);
        hx = std::max<int64_t>(hx, p[2 * i]);
        ly = std::min<int64_t>(ly, p[2 * i + 1]);
        hy = std::max<int64_t>(hy, p[2 * i + 1]);
    }
    return uint32_t(std::min<int64_t>(std::max(hx - lx, hy - ly), UINT32_MAX));
}

void SfbBuildLipColourTables(int32_t strength, const uint8_t colour[3], uint8_t* tableY, uint8_t* tableCb,
    uint8_t* tableCr)
{
    // Strength 255 gives 3730 of 4096, so even the strongest setting keeps about 9 percent of the
    // original chroma.
    const int32_t a = std::min(std::max(strength, 0), 255) * 4096 / 280;
    const int32_t aY = a / 2;
    for (int32_t i = 0; i < 256; ++i) {
        tableY[i] = uint8_t((aY * colour[0] + (4096 - aY) * i) / 4096);
        tableCb[i] = uint8_t((a * colour[1] + (4096 - a) * i) / 4096);
        tableCr[i] = uint8_t((a * colour[2] + (4096 - a) * i) / 4096);
    }
}

bool SfbLipFaceEligible(const SfbFaceRegions& r, bool withEyes)
{
    const SfbCoreFace& f = r.coreFace;
    if (!r.valid || !r.shapeOk || !f.landmarkCapacity || !f.landmarks)
        return false;
    return !withEyes || (f.eyeBox1.width && f.eyeBox1.height && f.eyeBox2.width && f.eyeBox2.height);
}
