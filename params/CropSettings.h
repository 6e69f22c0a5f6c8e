#pragma once
// The crop of one image as the user interface keeps it: flips, rotation in
// degrees and the crop rectangle in 0..1 coordinates of the flipped and
// rotated image, plus the head-crop request that produced it, if any.

#include <QRectF>

#include "HeadCropProperties.h"
#include "VXMRecords.h"

struct CropSettings {
    bool flipH = false;
    bool flipV = false;
    double angle = 0;
    QRectF rect = QRectF(0, 0, 1, 1);
    bool headCrop = false; // headCropProperties is meaningful only when set
    HeadCropProperties headCropProperties;

    // The engine's crop record: the rectangle taken back into the
    // unrotated image and clipped to it.
    VXMCropSettings toVXMSettings() const;

    // Doubles compare with the relative tolerance |a - b| * 1e12 <= min(|a|, |b|).
    bool operator==(const CropSettings& other) const;
    bool operator!=(const CropSettings& other) const { return !(*this == other); }
};
