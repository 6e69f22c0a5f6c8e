/*
 * Builds a core whose image is a flat-coloured guarded buffer and whose face records point at
 * synthetic landmark arrays. A test constructs the scene, calls addFace for each face, then
 * makeRegions once to hand the records to the core. The core only borrows those records: the
 * landmarks stay in faces and the records in regions, so both vectors must remain unchanged in
 * size while the core uses them.
 */
#pragma once
// Hand-placed eyes for the eye make-up positions: a core over a guarded
// image and region records whose landmarks hold both eyes' six points.

#include <array>
#include <cstdint>
#include <vector>

#include "CountingAllocator.h"
#include "GuardedImage.h"
#include "SfbCore.h"

struct EyeFaceScene {
    struct Face {
        std::array<int32_t, 2 * 251> points{};
        int32_t x(int i) const { return points[size_t(2 * i)]; }
        int32_t y(int i) const { return points[size_t(2 * i + 1)]; }
        void set(int i, int32_t px, int32_t py)
        {
            points[size_t(2 * i)] = px;
            points[size_t(2 * i + 1)] = py;
        }
    };

    CountingAllocator allocator;
    GuardedImage image;
    SfbCore* core = nullptr;
    std::vector<Face> faces;
    std::vector<SfbFaceRegions> regions;

    EyeFaceScene(uint32_t format, uint32_t width, uint32_t height, uint8_t luma = 150)
        : image(format, width, height)
    {
        // addFace returns a reference into this vector, so the reserve keeps earlier references
        // valid for up to 16 faces.
        faces.reserve(16);
        SfbCoreCreate(allocator.get(), &core);
        core->image = image.image;
        fill(luma, 140, 120);
    }
    // Detaches the borrowed records before releasing the core. The allocator and image members are
    // destroyed after this body, so they still exist during Release.
    ~EyeFaceScene()
    {
        if (core) {
            core->faceRegions = nullptr;
            core->faceRegionCount = 0;
            core->ops->Release(core);
        }
    }

    // Every luma sample l, chroma cb and cr.
    void fill(uint8_t l, uint8_t cb, uint8_t cr)
    {
        const uint32_t f = image.image.format;
        for (int p = 0; p < 3; ++p) {
            GuardedImage::Plane& pl = image.planes[p];
            for (size_t r = 0; r < pl.rows; ++r) {
                uint8_t* row = image.row(p, r);
                for (size_t i = 0; i < pl.rowBytes; ++i) {
                    // Packed layout: bytes 0 to 3 become l, cb, l, cr, and the pattern repeats
                    // every two pixels.
                    if (f == 0x20000001u)
                        row[i] = i % 2 == 0 ? l : (i % 4 == 1 ? cb : cr);
                    else if (f == 0x30100001u && p == 1)
                        row[i] = i % 2 == 0 ? cb : cr;
                    else
                        row[i] = p == 0 ? l : p == 1 ? cb : cr;
                }
            }
        }
    }
    uint8_t luma(int32_t x, int32_t y)
    {
        return image.image.format == 0x20000001u ? image.at(0, size_t(2 * x), size_t(y))
                                                 : image.at(0, size_t(x), size_t(y));
    }

    // Both eyes level: the first eye's outer corner 15 at (x, y), corner
    // distance d1; the second eye's inner corner gap beyond, distance d2.
    Face& addFace(int32_t x, int32_t y, int32_t d1 = 80, int32_t d2 = 80, int32_t gap = 80)
    {
        Face f;
        // Lid height is 3/20 of the corner distance in integer arithmetic. With d1 = 80 the upper
        // lid lies 12 above the corners, the lower lid 8 below, and the lid points 25 and 55
        // along.
        const int32_t lid1 = d1 * 3 / 20, lid2 = d2 * 3 / 20;
        f.set(15, x, y);
        f.set(16, x + d1 * 5 / 16, y - lid1);
        f.set(17, x + d1 * 11 / 16, y - lid1);
        f.set(12, x + d1, y);
        f.set(13, x + d1 * 11 / 16, y + lid1 * 2 / 3);
        f.set(14, x + d1 * 5 / 16, y + lid1 * 2 / 3);
        const int32_t i = x + d1 + gap;
        f.set(18, i, y);
        f.set(19, i + d2 * 5 / 16, y - lid2);
        f.set(20, i + d2 * 11 / 16, y - lid2);
        f.set(21, i + d2, y);
        f.set(22, i + d2 * 11 / 16, y + lid2 * 2 / 3);
        f.set(23, i + d2 * 5 / 16, y + lid2 * 2 / 3);
        faces.push_back(f);
        return faces.back();
    }
    // Region records over the faces (call after the last addFace).
    void makeRegions()
    {
        regions.assign(faces.size(), SfbFaceRegions{});
        for (size_t k = 0; k < faces.size(); ++k) {
            SfbFaceRegions& r = regions[k];
            r.valid = 1;
            r.shapeOk = 1;
            r.coreFace.eyeBox1 = { 1, 1, 20, 20 };
            r.coreFace.eyeBox2 = { 30, 1, 20, 20 };
            // Points into the stored face, so moving a point through addFace's reference
            // afterwards is seen by the core. The eye boxes above are fixed and don't follow the
            // landmarks.
            r.coreFace.landmarks = faces[k].points.data();
            r.coreFace.landmarkCapacity = 250;
        }
        core->faceRegions = regions.data();
        core->faceRegionCount = int32_t(regions.size());
    }
};
