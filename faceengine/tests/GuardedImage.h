/*
 * Builds an image descriptor over buffers laid out as guard bytes, rows and guard bytes, so that a
 * test can see writes that miss the samples. The constructor picks plane shapes from the format,
 * clears the rows to 0 and points image at them. A test then fills samples through row() or at(),
 * runs the code under test on image and calls intact() last.
 */
#pragma once
// Test images whose planes are surrounded by guard bytes: before the first
// row, after the last and, for padded planes, between the rows (the bytes
// of each stride beyond the row). intact() tells whether anything wrote
// outside the image's samples.

#include <cstdint>
#include <cstring>
#include <vector>

#include "SfbRecords.h"

struct GuardedImage {
    static constexpr uint8_t kGuard = 0x5A;
    static constexpr size_t kGuardBytes = 64;

    // rowBytes holds the samples of a row and stride the distance between rows; bytes also has
    // kGuardBytes at either end, so row 0 starts at index 64.
    struct Plane {
        std::vector<uint8_t> bytes;
        size_t rowBytes = 0;
        size_t rows = 0;
        size_t stride = 0;
    };

    GT_IMAGE image{};
    Plane planes[3];

    // Plane shapes of the formats the kernels read; padRows adds guard
    // bytes between rows (stride > row length).
    GuardedImage(uint32_t format, uint32_t width, uint32_t height, bool padRows = true)
    {
        image.format = format;
        image.width = width;
        image.height = height;
        const size_t w = width, h = height;
        struct Shape {
            size_t row, rows;
        } shapes[3] = {};
        // An unlisted format keeps one plane with no rows, so its buffer is guard bytes alone.
        int count = 1;
        switch (format) {
        case 0x10000001u: case 0x50000001u:
            shapes[0] = { 3 * w, h };
            break;
        case 0x20000001u: case 0x20000002u: case 0x20000003u:
            shapes[0] = { 2 * w, h };
            break;
        case 0x40000001u:
            shapes[0] = { w, h };
            break;
        case 0x10200001u:
            shapes[0] = shapes[1] = shapes[2] = { w, h };
            count = 3;
            break;
        case 0x20200001u:
            shapes[0] = { w, h };
            shapes[1] = shapes[2] = { w / 2, h };
            count = 3;
            break;
        case 0x30100001u: case 0x30100002u:
            shapes[0] = { w, h };
            shapes[1] = { w, h / 2 };
            count = 2;
            break;
        case 0x30200001u:
            shapes[0] = { w, h };
            shapes[1] = shapes[2] = { w / 2, h / 2 };
            count = 3;
            break;
        default:
            break;
        }
        for (int p = 0; p < count; ++p) {
            Plane& pl = planes[p];
            pl.rowBytes = shapes[p].row;
            pl.rows = shapes[p].rows;
            // The odd padding makes code that takes the width for the stride go wrong at once: 320
            // samples per row give a stride of 327.
            pl.stride = pl.rowBytes + (padRows ? 7 : 0);
            pl.bytes.assign(2 * kGuardBytes + pl.stride * pl.rows, kGuard);
            for (size_t r = 0; r < pl.rows; ++r)
                std::memset(row(p, r), 0, pl.rowBytes);
            // The descriptor points into the vector, so bytes must not be resized afterwards. The
            // deleted copy operations prevent a copy whose descriptor would point into another
            // object's buffers.
            image.planes[p] = { int32_t(pl.stride), pl.bytes.data() + kGuardBytes };
        }
    }
    GuardedImage(const GuardedImage&) = delete;
    GuardedImage& operator=(const GuardedImage&) = delete;

    // Nothing is bounds-checked: an x at or past rowBytes lands in guard bytes.
    uint8_t* row(int p, size_t r) { return planes[p].bytes.data() + kGuardBytes + r * planes[p].stride; }
    uint8_t& at(int p, size_t x, size_t y) { return row(p, y)[x]; }

    bool intact() const
    {
        for (const Plane& pl : planes) {
            if (pl.bytes.empty())
                continue;
            for (size_t i = 0; i < pl.bytes.size(); ++i) {
                const size_t off = i < kGuardBytes ? 0 : i - kGuardBytes;
                // With 4 samples per row and stride 11, index 68 gives off 4, which is a guard,
                // and index 75 gives off 11, the first sample of row 1. The range test comes
                // before the modulo, so a plane with stride 0 never divides by zero.
                const bool inside = i >= kGuardBytes && off < pl.stride * pl.rows && off % pl.stride < pl.rowBytes;
                if (!inside && pl.bytes[i] != kGuard)
                    return false;
            }
        }
        return true;
    }
};
