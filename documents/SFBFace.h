#pragma once
// One face of the editable face list: the working state that the markers
// show beside the state that the engine last accepted. Coordinates are
// integer full-resolution pixels of the untransformed image; an eye at
// exactly (0, 0) counts as unset.

#include <QMetaType>
#include <cstdint>
#include <cstring>

#include "VXMRecords.h"

struct VXM_POINT {
    int32_t x;
    int32_t y;
};

struct SFBFace {
    SFBFace()
    {
        std::memset(&face, 0, sizeof face);
        std::memset(&acceptedFace, 0, sizeof acceptedFace);
    }

    VXM_FACE face;
    VXM_FACE acceptedFace;
    bool editing = false;
    bool inPlatform = false;
    int id = -1;

    bool isEmpty() const { return id == -1; }
    bool isValid() const { return isLeftEyeSet(face) && isRightEyeSet(face); }

    static bool isLeftEyeSet(const VXM_FACE& f) { return f.eye1X != 0 || f.eye1Y != 0; }
    static bool isRightEyeSet(const VXM_FACE& f) { return f.eye2X != 0 || f.eye2Y != 0; }
};

Q_DECLARE_METATYPE(SFBFace)
Q_DECLARE_METATYPE(VXM_POINT)
