#pragma once
// An engine allocator for tests: counts live blocks and can refuse the n-th
// request (counting from 1), so every failure path of a caller is reached.

#include <atomic>
#include <cstdlib>

#include "SfbAllocator.h"

struct CountingAllocator {
    SfbAllocator base;
    std::atomic<int> live{ 0 };
    std::atomic<int> requests{ 0 };
    int refuseAt = 0; // 0: never refuse

    CountingAllocator()
        : base{ &kOps }
    {
    }
    SfbAllocator* get() { return &base; }

    static CountingAllocator* self(SfbAllocator* a) { return reinterpret_cast<CountingAllocator*>(a); }
    static void release(SfbAllocator*) { }
    static void* alloc(SfbAllocator* a, uint32_t size)
    {
        CountingAllocator* c = self(a);
        const int n = ++c->requests;
        if (size == 0 || (c->refuseAt && n == c->refuseAt))
            return nullptr;
        void* block = std::malloc(size);
        if (block)
            ++c->live;
        return block;
    }
    static void free(SfbAllocator* a, void* block)
    {
        if (!block)
            return;
        --self(a)->live;
        std::free(block);
    }
    static constexpr SfbAllocatorOps kOps = { release, alloc, free };
};
