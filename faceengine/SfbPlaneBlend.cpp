#include "SfbPlaneBlend.h"

#include <algorithm>

SfbResult SfbUpscaleGreyBilinear(const GT_IMAGE* source, GT_IMAGE* destination)
{
    if (!source || !destination)
        return SFB_ERR_INVALID_ARGUMENT;
    if (source->format != GT_GREY8)
        return SFB_ERR_UNSUPPORTED;
    const int64_t a = source->width, c = source->height, n = source->planes[0].stride;
    const int64_t d = destination->width, e = destination->height, m = destination->planes[0].stride;
    const uint8_t* P = source->planes[0].plane;
    uint8_t* out = destination->planes[0].plane;
    if (!P || !out || a < 1 || c < 1 || d < 1 || e < 1 || n < a || m < d)
        return SFB_ERR_INVALID_ARGUMENT;
    const int64_t sx = a * 65536 / d, sy = c * 65536 / e;
    const int64_t gx = std::max<int64_t>(0, std::min<int64_t>(d, int16_t(((d * 65536 / a) * ((a - 1) * 65536)) >> 32)));
    const int64_t gy = std::max<int64_t>(0, std::min<int64_t>(e, int16_t(((e * 65536 / c) * ((c - 1) * 65536)) >> 32)));
    auto px = [&](int64_t row, int64_t col) -> int64_t {
        return P[std::min(row, c - 1) * n + std::min(col, a - 1)];
    };
    const int64_t last = c - 1;
    for (int64_t k = 0; k < e; ++k) {
        uint8_t* o = out + k * m;
        if (k < gy) {
            const int64_t t = k * sy, r = t >> 16, fy = t & 65535;
            if (gx == 0) {
                const uint8_t v = uint8_t(px(r, 0) + (((px(r + 1, 0) - px(r, 0)) * fy) >> 16));
                std::fill(o, o + d, v);
                continue;
            }
            for (int64_t j = 0; j < gx; ++j) {
                const int64_t s = j * sx, q = s >> 16, fx = s & 65535;
                const int64_t A = px(r, q) + (((px(r + 1, q) - px(r, q)) * fy) >> 16);
                const int64_t B = px(r, q + 1) + (((px(r + 1, q + 1) - px(r, q + 1)) * fy) >> 16) - A;
                o[j] = uint8_t(A + ((fx * B) >> 16));
            }
            const uint8_t edge = uint8_t(px(r, a - 1) + (((px(r + 1, a - 1) - px(r, a - 1)) * fy) >> 16));
            std::fill(o + gx, o + d, edge);
        } else {
            if (gx == 0) {
                std::fill(o, o + d, uint8_t(px(last, a - 1)));
                continue;
            }
            for (int64_t j = 0; j < gx; ++j) {
                const int64_t s = j * sx, q = s >> 16, fx = s & 65535;
                o[j] = uint8_t(px(last, q) + ((fx * (px(last, q + 1) - px(last, q))) >> 16));
            }
            std::fill(o + gx, o + d, uint8_t(px(last, a - 1)));
        }
    }
    return SFB_OK;
}

SfbResult SfbBlendPlaneByMask4x(int plane, GT_IMAGE* image, const GT_IMAGE* map, const GT_IMAGE* weights, int32_t x0,
    int32_t y0, const SfbBox* mapBox, const SfbBox* region, int32_t value)
{
    if (!image || !mapBox || !map || !weights || !region)
        return SFB_ERR_INVALID_ARGUMENT;
    const int64_t iw = image->width, ih = image->height;
    if (ih < mapBox->height || mapBox->width == 0 || mapBox->height == 0 || iw < mapBox->width)
        return SFB_ERR_INVALID_ARGUMENT;
    int K, I, o;
    int64_t px0 = x0, py0 = y0, pw = iw, ph = ih;
    const uint32_t f = image->format;
    if (plane == 0 && (f == 0x10200001u || f == 0x20200001u || f == 0x30200001u || f == 0x30100001u)) {
        K = 1, I = 1, o = 4;
    } else if ((plane == 1 || plane == 2) && f == 0x10200001u) {
        K = 1, I = 1, o = 4;
    } else if ((plane == 1 || plane == 2) && f == 0x20200001u) {
        K = 2, I = 1, o = 2;
        px0 = x0 / 2, pw = iw / 2;
    } else if ((plane == 1 || plane == 2) && f == 0x30200001u) {
        K = 2, I = 2, o = 2;
        px0 = x0 / 2, py0 = y0 / 2, pw = iw / 2, ph = ih / 2;
    } else {
        return SFB_ERR_UNSUPPORTED;
    }
    GT_PLANE& pl = image->planes[plane];
    if (!pl.plane || !pl.stride || !map->planes[0].plane || !weights->planes[0].plane)
        return SFB_ERR_INVALID_ARGUMENT;

    const int64_t M = region->width / K;
    const int64_t cellsX = M >= 2 ? M : 1;
    const int64_t cellsY = std::max<int64_t>(1, region->height / I - 1);
    const int64_t mx0 = (int64_t(region->x) - mapBox->x) / K, my0 = (int64_t(region->y) - mapBox->y) / I;
    // Everything the walk reads or writes must lie inside its image.
    const int64_t ww = weights->width, wh = weights->height, mw = map->width, mh = map->height;
    const int64_t lastRight = M >= 2 ? 0 : 1;
    if (region->x < 0 || region->y < 0 || region->x + (cellsX - 1 + lastRight) * K >= ww
        || region->y + cellsY * I >= wh || mx0 < 0 || my0 < 0 || mx0 + cellsX - 1 + lastRight >= mw
        || my0 + cellsY >= mh || px0 < 0 || py0 < 0 || px0 + 4 * cellsX > pw || py0 + 4 * cellsY > ph)
        return SFB_ERR_INVALID_ARGUMENT;

    const uint8_t* W8 = weights->planes[0].plane;
    const uint8_t* M8 = map->planes[0].plane;
    const bool luma = plane == 0;
    for (int64_t cy = 0; cy < cellsY; ++cy) {
        const int64_t Y = region->y + cy * I, my = my0 + cy;
        for (int64_t cx = 0; cx < cellsX; ++cx) {
            const int64_t X = region->x + cx * K, mxc = mx0 + cx;
            const bool right = M < 2 || cx < M - 1;
            const int64_t U = W8[Y * ww + X], D = W8[(Y + I) * ww + X];
            const int64_t Ur = right ? W8[Y * ww + X + K] : U, Dr = right ? W8[(Y + I) * ww + X + K] : D;
            if (U == 0 && Ur == 0 && D == 0 && Dr == 0)
                continue;
            const int64_t V = M8[my * mw + mxc], E = M8[(my + 1) * mw + mxc];
            const int64_t Vr = right ? M8[my * mw + mxc + 1] : V, Er = right ? M8[(my + 1) * mw + mxc + 1] : E;
            const int64_t Wd = Ur - U, Xd = Dr - D, Fm = Vr - V, Em = Er - E;
            int64_t u = 16 * U, h = 16 * V, t = 4 * Wd, s = 4 * Fm;
            int64_t m = o * (D - U) - o * t, g = 4 * (E - V) - 16 * Fm;
            uint8_t* base = pl.plane + (py0 + 4 * cy) * pl.stride + px0 + 4 * cx;
            for (int row = 0; row < 4; ++row) {
                uint8_t* p = base + row * pl.stride;
                int k = 0;
                for (; k < 4; ++k) {
                    const int64_t weight = u + k * t;
                    if (weight < 16)
                        break;
                    const int64_t w = weight >> 4, T = (h + k * s) >> 4;
                    const int64_t P = p[k];
                    if (luma) {
                        if (T < P) {
                            const int64_t next = (T * w + P * (255 - w)) >> 8;
                            if (next < P)
                                p[k] = uint8_t(next);
                        }
                    } else {
                        p[k] = uint8_t(std::min<int64_t>(255, std::max<int64_t>(0,
                            ((((value + T) >> 1) * w + P * (255 - w)) >> 8))));
                    }
                }
                u += k * t;
                h += k * s;
                u += m;
                h += g;
                t += Xd - Wd;
                s += Em - Fm;
                m -= o * (Xd - Wd);
                g -= 4 * (Em - Fm);
            }
        }
    }
    return SFB_OK;
}
