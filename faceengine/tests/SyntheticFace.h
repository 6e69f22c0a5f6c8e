/*
 * The constructor walks the image's pixels, maps each one back into the upright drawing, asks a
 * pure colour function what lies there and writes the answer to the planes. Working backwards this
 * way gives each pixel exactly one value at any turn. Geometry is stated once, upright and
 * unshifted; the record built for a stage moves it by the shift first and then turns it, so boxes
 * and pixels agree.
 */
#pragma once
// A drawn face in a three-plane 4:2:0 image: a skin ellipse on a grey
// ground, two eyes (white with a dark iris) and a mouth (lips around a dark
// opening), drawn upright or turned by 90, -90 or 180 degrees.

#include <cstdint>
#include <vector>

#include "SfbFaceRecords.h"

struct SyntheticFace {
    static constexpr int32_t kSize = 256;
    static constexpr int32_t kIrisRadius = 8;
    int32_t turn; // 0, 90, -90 or 180: where the face's top points
    int32_t offsetX = 0; // the face's shift in the upright drawing
    std::vector<uint8_t> y, cb, cr;
    // Its planes point into the three vectors above, so it is usable only while they live and are
    // not resized.
    GT_IMAGE image{};

    explicit SyntheticFace(int32_t turnBy = 0, int32_t shiftX = 0, int32_t secondShiftX = -1)
        : turn(turnBy)
        , offsetX(shiftX)
        , y(size_t(kSize) * kSize)
        , cb(size_t(kSize / 2) * (kSize / 2))
        , cr(size_t(kSize / 2) * (kSize / 2))
    {
        for (int32_t py = 0; py < kSize; ++py)
            for (int32_t px = 0; px < kSize; ++px) {
                const SfbPoint u = upright(px, py);
                int32_t v[3];
                sample(u.x - offsetX, u.y, v);
                // A second face only fills pixels the first left as ground, so the first wins
                // where they overlap. No face part has the ground's 60, 128, 128, which makes the
                // colour test sufficient. A negative second shift means no second face.
                if (secondShiftX >= 0 && v[1] == 128 && v[2] == 128 && v[0] == 60)
                    sample(u.x - secondShiftX, u.y, v);
                y[size_t(py) * kSize + size_t(px)] = uint8_t(v[0]);
                // Chroma is taken from the even pixel of each 2 x 2 block, not averaged.
                if (px % 2 == 0 && py % 2 == 0) {
                    cb[size_t(py / 2) * (kSize / 2) + size_t(px / 2)] = uint8_t(v[1]);
                    cr[size_t(py / 2) * (kSize / 2) + size_t(px / 2)] = uint8_t(v[2]);
                }
            }
        image.format = 0x30200001u;
        image.width = kSize;
        image.height = kSize;
        image.planes[0] = { kSize, y.data() };
        image.planes[1] = { kSize / 2, cb.data() };
        image.planes[2] = { kSize / 2, cr.data() };
    }

    // The upright drawing's point behind image pixel (x, y).
    SfbPoint upright(int32_t x, int32_t yy) const
    {
        switch (turn) {
        case 90:
            return { yy, kSize - 1 - x };
        case -90:
            return { kSize - 1 - yy, x };
        case 180:
            return { kSize - 1 - x, kSize - 1 - yy };
        default:
            return { x, yy };
        }
    }
    // An upright point in the image.
    SfbPoint toImage(SfbPoint u) const
    {
        switch (turn) {
        case 90:
            return { kSize - 1 - u.y, u.x };
        case -90:
            return { u.y, kSize - 1 - u.x };
        case 180:
            return { kSize - 1 - u.x, kSize - 1 - u.y };
        default:
            return u;
        }
    }
    // Turning swaps which corners are least, so the box is rebuilt from its two inclusive corners.
    // At 90, { 70, 90, 48, 32 } gives corners (165, 70) and (134, 117), hence { 134, 70, 32, 48 }.
    SfbBox toImage(SfbBox b) const
    {
        const SfbPoint a = toImage(SfbPoint{ b.x, b.y });
        const SfbPoint c = toImage(SfbPoint{ b.x + b.width - 1, b.y + b.height - 1 });
        const int32_t x0 = a.x < c.x ? a.x : c.x, y0 = a.y < c.y ? a.y : c.y;
        const int32_t x1 = a.x < c.x ? c.x : a.x, y1 = a.y < c.y ? c.y : a.y;
        return { x0, y0, x1 - x0 + 1, y1 - y0 + 1 };
    }

    // Upright geometry (before the shift).
    static SfbPoint irisCentre(int eye) { return eye == 0 ? SfbPoint{ 94, 106 } : SfbPoint{ 162, 106 }; }
    static SfbBox eyeBox(int eye) { return eye == 0 ? SfbBox{ 70, 90, 48, 32 } : SfbBox{ 138, 90, 48, 32 }; }
    static SfbBox faceBox() { return { 58, 38, 140, 180 }; }
    static SfbPoint mouthCentre() { return { 128, 182 }; }

    // Describes the first face only, in image pixels; the second shift is not kept.
    SfbCoreFace face(int32_t id = 1) const
    {
        SfbCoreFace f{};
        f.sizeTag = 104;
        f.faceId = id;
        const auto shifted = [&](SfbBox b) { return toImage(SfbBox{ b.x + offsetX, b.y, b.width, b.height }); };
        f.faceBox = shifted(faceBox());
        f.eyeBox1 = shifted(eyeBox(0));
        f.eyeBox2 = shifted(eyeBox(1));
        f.rollAngle = turn;
        return f;
    }

private:
    // The ellipse equation multiplied out, so no division rounds the edge; points on the edge
    // count as inside. 64 bits hold the fourth-degree products.
    static bool inEllipse(int32_t x, int32_t yy, int32_t cx, int32_t cy, int32_t rx, int32_t ry)
    {
        const int64_t dx = x - cx, dy = yy - cy;
        return dx * dx * ry * ry + dy * dy * rx * rx <= int64_t(rx) * rx * ry * ry;
    }
    // Later parts paint over earlier ones, so the order matters: the iris covers the lashes at
    // rows 98 and 99.
    static void sample(int32_t x, int32_t yy, int32_t v[3])
    {
        v[0] = 60, v[1] = 128, v[2] = 128; // ground
        if (!inEllipse(x, yy, 128, 128, 70, 90))
            return;
        v[0] = 150, v[1] = 110, v[2] = 150; // skin
        for (int eye = 0; eye < 2; ++eye) {
            const SfbPoint c = irisCentre(eye);
            if (inEllipse(x, yy, c.x, c.y - 9, 20, 2))
                v[0] = 50, v[1] = 128, v[2] = 128; // the upper lid's lashes
            else if (inEllipse(x, yy, c.x, c.y, 20, 9))
                v[0] = 225, v[1] = 128, v[2] = 128;
            if (inEllipse(x, yy, c.x, c.y, kIrisRadius, kIrisRadius))
                v[0] = 40, v[1] = 128, v[2] = 128;
        }
        const SfbPoint m = mouthCentre();
        if (inEllipse(x, yy, m.x, m.y, 30, 11))
            v[0] = 110, v[1] = 120, v[2] = 170;
        if (inEllipse(x, yy, m.x, m.y, 22, 3))
            v[0] = 35, v[1] = 128, v[2] = 128;
    }
};
