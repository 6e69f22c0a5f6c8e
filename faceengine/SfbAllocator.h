#pragma once
// The face engine's allocator interface. Every engine object allocates
// through the allocator it was created with; the built-in one serves the
// C heap and may be shared by any number of engines on any threads.

#include <cstdint>

struct SfbAllocator;

struct SfbAllocatorOps {
    // Ends the allocator's life; the engine calls it only for an allocator it owns.
    void (*Release)(SfbAllocator* self);
    // A block of at least size bytes, or null (always null for 0).
    void* (*Alloc)(SfbAllocator* self, uint32_t size);
    // Gives back a block from Alloc; null is ignored.
    void (*Free)(SfbAllocator* self, void* block);
};

struct SfbAllocator {
    const SfbAllocatorOps* ops;
};

// The process-wide built-in allocator. Its blocks have at least 32 spare
// bytes in front and behind; releasing it does nothing.
SfbAllocator* SfbDefaultAllocator();

inline void* SfbAlloc(SfbAllocator* a, uint32_t size) { return a->ops->Alloc(a, size); }
inline void SfbFree(SfbAllocator* a, void* block) { a->ops->Free(a, block); }
