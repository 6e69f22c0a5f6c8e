#pragma once
// Everything a user can undo about one image, as one value: its preset
// (with the four-layer parameter stack), the overall strength, the RAW
// development settings and the crop. Held through SharedVxmImageState and
// not changed once current (apart from the strength rebase a document
// applies when it installs a state). Copies are deep.

#include <QMetaType>
#include <QSharedPointer>

#include "CropSettings.h"
#include "ParamHelpers.h"
#include "VXMRecords.h"

class Preset;

struct VxmImageState {
    // A new empty preset, strength 100 over an all-zero base, a zeroed RAW
    // record (the document fills it with the RAW defaults) and the default
    // crop.
    VxmImageState();
    // A new preset with every value of the source's (owning group
    // included), new strength and RAW records with the same members, and
    // the crop.
    VxmImageState(const VxmImageState& other);
    VxmImageState& operator=(const VxmImageState&) = delete;

    QSharedPointer<Preset> preset;
    QSharedPointer<UberSettings> uber;
    QSharedPointer<VXMRAWParams> rawParams;
    CropSettings crop;
};

using SharedVxmImageState = QSharedPointer<VxmImageState>;
Q_DECLARE_METATYPE(SharedVxmImageState)
