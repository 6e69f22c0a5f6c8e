#pragma once
// An allocator view for the kit's calls over malloc and free.

#include <cstdint>
#include <cstdlib>

#include "LibFaceRecords.h"

namespace mallocview {

inline void* alloc(SfbAllocator*, uint32_t size) { return std::malloc(size); }
inline void release(SfbAllocator*) { }
inline void give(SfbAllocator*, void* b) { std::free(b); }
inline const LfAllocatorOps kOps = { release, alloc, give };

} // namespace mallocview
