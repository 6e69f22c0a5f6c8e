#pragma once
// In-place neighbourhood filters over bands of rows. Each band is handed the
// unmodified rows it needs, including `halo` rows above and below that
// belong to its neighbours, although the neighbours write their own rows at
// the same time: the rows around every band boundary are saved before any
// band starts, and each band copies its own rows before it writes them.
// Extra memory: the saved boundary rows plus one band per running thread.

#include <cstdint>
#include <functional>

#include "VexmoorCore.h"

namespace vxm {

class BandRows {
public:
    virtual ~BandRows() = default;
    // The unmodified row y, clamped to the image.
    virtual const uint8_t* row(int y) const = 0;
};

void processBands(const VXMIMAGE& image, int halo, int threads,
    const std::function<void(int y0, int y1, const BandRows& rows)>& body);

} // namespace vxm
