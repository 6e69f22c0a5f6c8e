#pragma once
// The warp's band routines: each resamples rows [firstRow, endRow) and
// columns [firstColumn, endColumn) of an image in place through a warp
// filter's grid, reading the source from the filter's band buffer. Luma is
// bilinear at the mapped position, chroma the nearest source sample.
//
// Luma columns, rule A: the two columns are ix limited to 0 .. W - 2 and
// the one after it. Rule B: ix limited to 0 .. W - 1 and the one after it,
// or the last column twice when max(ix, 0) is not below W - 1. Rows: iy
// from 0 on and the one below it, or the last row twice at or below the
// last row. W and H are the band buffer's size.
//
// The routines run on worker or pool threads over disjoint row ranges;
// they read the grid and the band buffer and write only their own rows
// (4:2:0 jobs start on even rows, so their chroma rows are their own too).

#include <cstdint>

#include "SfbRecords.h"

struct SfbWarpFilter;

struct SfbWarpBandJob {
    int32_t firstRow;
    int32_t endRow;
    const SfbWarpFilter* filter;
    const GT_IMAGE* source; // the filter's band buffer
    GT_IMAGE* output;
    int32_t firstColumn; // even
    int32_t endColumn;
};

void SfbWarpBandYuv420P3(void* job);
void SfbWarpBandYuv420P2(void* job);
void SfbWarpBandYuv422P3(void* job);
void SfbWarpBandYuyv(void* job);
void SfbWarpBandUyvy(void* job);

// Luma of image row y with rule A into outputRow (the image's row y).
void SfbWarpLumaRow(const SfbWarpFilter* filter, const GT_IMAGE* source, int32_t y, int32_t firstColumn,
    int32_t endColumn, uint8_t* outputRow);

// Source positions (1/256 pixel) of columns [firstColumn, endColumn) of
// image row y, walked as the band routines walk them: exact at the first
// pixel of each grid cell, then advanced by the cell's increments.
void SfbWarpRowPositions(const SfbWarpFilter* filter, int32_t y, int32_t firstColumn, int32_t endColumn,
    int32_t* outX, int32_t* outY);
