#pragma once
// The head an automatic head crop should frame: crop height as a multiple
// of the face, the crop centre's offset from the face centre and the
// crop's aspect ratio.

#include <cstdint>

struct HeadCropProperties {
    double headSize = 3.0; // crop height as a multiple of the face size
    double horizontalOffset = 0; // percent of the crop width
    double verticalOffset = 0; // percent of the crop height
    int32_t ratioWidth = 4;
    int32_t ratioHeight = 5;
    double headTop = 0; // top of the head within the crop, 0..1; 0 = none
    // Carried with the record, never read.
    bool reservedFlag = false;
    int32_t reservedValue = 12;
    double reservedScaleA = 1.0;
    double reservedScaleB = 1.0;
};
