/*
 * Shares one set of sRGB lookup tables between all callers.
 */
#include "Color.h"

namespace vxm {

const TransferTables& transfer()
{
    // Filled on the first call; concurrent callers wait for it.
    static const TransferTables tables;
    return tables;
}

} // namespace vxm
