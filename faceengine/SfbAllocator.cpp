#include "SfbAllocator.h"

#include <cstdlib>

namespace {

constexpr uint32_t kFrontSpare = 32;
constexpr uint32_t kSlack = 67; // 32 in front, at least 32 behind, rounded down to 4

void defaultRelease(SfbAllocator*) { }

void* defaultAlloc(SfbAllocator*, uint32_t size)
{
    // A request so large that the slack would wrap around gets nothing
    // rather than a block smaller than asked for.
    if (size == 0 || size > UINT32_MAX - kSlack)
        return nullptr;
    const uint32_t total = (size + kSlack) & ~3u;
    auto* block = static_cast<uint8_t*>(std::malloc(total));
    return block ? block + kFrontSpare : nullptr;
}

void defaultFree(SfbAllocator*, void* block)
{
    if (block)
        std::free(static_cast<uint8_t*>(block) - kFrontSpare);
}

const SfbAllocatorOps kDefaultOps = { defaultRelease, defaultAlloc, defaultFree };
SfbAllocator gDefaultAllocator = { &kDefaultOps };

} // namespace

SfbAllocator* SfbDefaultAllocator()
{
    return &gDefaultAllocator;
}
