#pragma once
// A core with faces written by the test for the warp tests: region records
// (face box, eye boxes, roll) in the work frame and analysis records with a
// slimming quad made for the same face box, plus an independent
// floating-point model of the slimming field at a node.

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "SfbCore.h"
#include "SfbKernels.h"
#include "SfbTables.h"
#include "SfbWarpFilter.h"

struct WarpFace {
    SfbBox face;
    SfbBox eye1;
    SfbBox eye2;
    int32_t leftReach; // negative: left of the axis
    int32_t rightReach;
    int32_t roll = 0;
};

struct WarpScene {
    std::unique_ptr<SfbCore> core{ new SfbCore() };
    std::vector<SfbFaceRegions> regions;
    std::vector<SfbFaceAnalysis> analyses;
    int32_t width, height;

    WarpScene(int32_t w, int32_t h, int32_t strength)
        : width(w)
        , height(h)
    {
        core->workWidth = w; // the faces are given at image scale
        core->workHeight = h;
        core->sourceWidth = w;
        core->sourceHeight = h;
        core->faceSlimmingStrength = strength;
    }

    // The quad's corners are the face box's corners, clockwise from the top
    // left.
    void add(const WarpFace& f)
    {
        SfbFaceRegions r{};
        r.coreFace.faceId = int32_t(regions.size()) + 1;
        r.coreFace.faceBox = f.face;
        r.coreFace.eyeBox1 = f.eye1;
        r.coreFace.eyeBox2 = f.eye2;
        r.coreFace.rollAngle = f.roll;
        r.valid = 1;
        regions.push_back(r);
        SfbFaceAnalysis a{};
        a.faceId = uint32_t(r.coreFace.faceId);
        SfbFaceQuad& q = a.slimQuad;
        q.extentX = f.leftReach;
        q.extentY = f.rightReach;
        q.referenceWidth = f.face.width;
        q.referenceHeight = f.face.height;
        q.centreX = f.face.x + f.face.width / 2;
        q.centreY = f.face.y + f.face.height / 2;
        const int32_t x0 = f.face.x, y0 = f.face.y, x1 = f.face.x + f.face.width, y1 = f.face.y + f.face.height;
        const int32_t corners[4][2] = { { x0, y0 }, { x1, y0 }, { x1, y1 }, { x0, y1 } };
        std::memcpy(q.corners, corners, sizeof(corners));
        q.valid = 1;
        analyses.push_back(a);
        core->faceRegions = regions.data();
        core->faceRegionCount = int32_t(regions.size());
        core->faceAnalyses = analyses.data();
        core->faceAnalysisCount = int32_t(analyses.size());
    }
};

// The slimming field of one face at node (n, m) in floating point, from
// the formulas as written: turned positions on whole pixels, the rest
// without fixed-point steps. inside: the node is in
// the quad and below the eye line; margin: its distance in pixels from the
// nearest of those boundaries.
struct WarpModel {
    double x, y;
    bool inside;
    double margin;
};

inline WarpModel warpModel(const WarpFace& f, int32_t strength, int32_t angle, double n, double m)
{
    const int k = SfbAngleIndex(angle);
    const int kb = (angle + 362) % 360 / 5;
    // The engine's 5-degree tables hold the turns (16.16).
    const double c = SfbCos16[k] / 65536.0, s = SfbSin16[k] / 65536.0;
    const double cb = SfbCos16[kb] / 65536.0, sb = SfbSin16[kb] / 65536.0;
    const double cx = f.face.x + f.face.width / 2, cy = f.face.y + f.face.height / 2;
    auto centre = [](const SfbBox& b, double& x, double& y) {
        x = b.x + b.width / 2;
        y = b.y + b.height / 2;
    };
    double e1x, e1y, e2x, e2y;
    centre(f.eye1, e1x, e1y);
    centre(f.eye2, e2x, e2y);
    // Turned positions are whole pixels, as the field keeps them.
    const double ux1 = cx + std::round(c * (e1x - cx) - s * (e1y - cy)), uy1 = std::round(c * (e1y - cy) + s * (e1x - cx));
    const double ux2 = cx + std::round(c * (e2x - cx) - s * (e2y - cy)), uy2 = std::round(c * (e2y - cy) + s * (e2x - cx));
    const double D = std::hypot(ux2 - ux1, uy2 - uy1);
    const double E = (ux1 + ux2) / 2, U = uy1;
    const double v = std::round(s * (n - cx) + c * (m - cy));
    double u = cx + std::round(c * (n - cx) - s * (m - cy));
    const double x0 = f.face.x, x1 = f.face.x + f.face.width, y0 = f.face.y, y1 = f.face.y + f.face.height;
    WarpModel out{ n, m, false, 0 };
    out.margin = std::min({ n - x0, x1 - n, m - y0, y1 - m, v - U });
    out.inside = out.margin > 0;
    if (!out.inside) {
        out.margin = -out.margin;
        return out;
    }
    const double q = 0.75 * D;
    const double lx = E - std::min(E + f.leftReach, E - q), rx = std::max<double>(f.rightReach, q);
    const double peak = D * strength * 5 / 8 / 1024; // pixels
    static const double shape[17] = { 0, 102, 184, 256, 358, 512, 666, 799, 881, 973, 1024, 942, 870, 758, 481, 256, 0 };
    auto profile = [&](double len, double d) {
        const double g = std::min(peak, len / 3);
        const double p = d * std::floor(16384 / len) / 1024;
        const int i = std::min(int(p), 15);
        return g * (shape[i] + (shape[i + 1] - shape[i]) * (p - i)) / 1024;
    };
    static const double ease[16] = { 0, 61, 123, 184, 246, 358, 492, 645, 768, 840, 891, 942, 983, 1004, 1014, 1024 };
    double bl = (lx + 1) / (rx + 1), br = 1;
    if (bl > 1) {
        bl = 1;
        br = (rx + 1) / (lx + 1);
    }
    const double t = D > 0 ? (v - U) / (2.5 * D) : 0;
    const double w = std::min(1.0, std::max(0.0, t < 2.0 / 3 ? 1.5 * t : 3 * (1 - t)));
    const double ep = w * 255 * 60 / 1024;
    const int ei = std::min(int(ep), 14);
    const double e = (ease[ei] + (ease[ei + 1] - ease[ei]) * (ep - ei)) / 1024;
    const double d = u - E;
    if (d < 0 && -d <= lx)
        u -= profile(lx + 1, -d) * bl * e;
    else if (d > 0 && d <= rx)
        u += profile(rx + 1, d) * br * e;
    u = std::round(u);
    out.x = cx + std::round(cb * (u - cx) - sb * v);
    out.y = cy + std::round(cb * v + sb * (u - cx));
    return out;
}
