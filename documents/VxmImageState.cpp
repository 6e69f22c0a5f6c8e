/*
 * Builds a state either fresh, with records of its own and the RAW record zeroed, or as a deep
 * copy in which a pointer stays null where the source's is null.
 */
#include "VxmImageState.h"

#include <cstring>

#include "Preset.h"

VxmImageState::VxmImageState()
    : preset(QSharedPointer<Preset>::create())
    , uber(QSharedPointer<UberSettings>::create())
    , rawParams(QSharedPointer<VXMRAWParams>::create())
{
    std::memset(rawParams.data(), 0, sizeof(VXMRAWParams));
}

VxmImageState::VxmImageState(const VxmImageState& other)
    : crop(other.crop)
{
    if (other.preset) {
        preset = QSharedPointer<Preset>::create();
        preset->copyValues(other.preset);
    }
    if (other.uber)
        uber = QSharedPointer<UberSettings>::create(*other.uber);
    if (other.rawParams)
        rawParams = QSharedPointer<VXMRAWParams>::create(*other.rawParams);
}
