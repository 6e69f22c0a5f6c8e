#pragma once
// An engine allocator for tests: counts live blocks, can refuse the n-th
// request (counting from 1), and puts guard bytes before and after every
// block, checked when the block is freed. Safe to call from several
// threads at once. With endAtProtectedPage set, later blocks end exactly at
// a page that cannot be read or written (no guard bytes after them), so a
// read past a block's end crashes the test.

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

#include "SfbAllocator.h"

struct CountingAllocator {
    static constexpr uint8_t kGuard = 0xA5;
    static constexpr size_t kGuardBytes = 32;
    static constexpr size_t kHeader = 16; // holds the block size

    SfbAllocator base;
    std::atomic<int> live{ 0 };
    std::atomic<int> requests{ 0 };
    std::atomic<int> releases{ 0 };
    std::atomic<int> damaged{ 0 }; // blocks whose guard bytes were overwritten
    std::atomic<int> refuseAt{ 0 }; // 0: never refuse
    std::atomic<bool> endAtProtectedPage{ false };

    CountingAllocator()
        : base{ &kOps }
    {
    }
    SfbAllocator* get() { return &base; }

    static CountingAllocator* self(SfbAllocator* a) { return reinterpret_cast<CountingAllocator*>(a); }
    static void release(SfbAllocator* a) { ++self(a)->releases; }
    static void* alloc(SfbAllocator* a, uint32_t size)
    {
        CountingAllocator* c = self(a);
        const int n = ++c->requests;
        const int refuse = c->refuseAt.load();
        if (size == 0 || (refuse && n == refuse))
            return nullptr;
        if (c->endAtProtectedPage.load()) {
            const size_t page = size_t(sysconf(_SC_PAGESIZE));
            const size_t total = (kHeader + kGuardBytes + size + page - 1) / page * page + page;
            void* map = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (map == MAP_FAILED)
                return nullptr;
            auto* base = static_cast<uint8_t*>(map);
            mprotect(base + total - page, page, PROT_NONE);
            uint8_t* user = base + total - page - size;
            uint8_t* raw = user - kGuardBytes - kHeader;
            const uint32_t mapped = 1;
            std::memcpy(raw, &size, sizeof(size));
            std::memcpy(raw + 4, &mapped, sizeof(mapped));
            std::memset(raw + kHeader, kGuard, kGuardBytes);
            ++c->live;
            return user;
        }
        auto* raw = static_cast<uint8_t*>(std::malloc(kHeader + 2 * kGuardBytes + size));
        if (!raw)
            return nullptr;
        std::memset(raw, 0, kHeader);
        std::memcpy(raw, &size, sizeof(size));
        std::memset(raw + kHeader, kGuard, kGuardBytes);
        std::memset(raw + kHeader + kGuardBytes + size, kGuard, kGuardBytes);
        ++c->live;
        return raw + kHeader + kGuardBytes;
    }
    static bool guardIntact(const uint8_t* p)
    {
        for (size_t i = 0; i < kGuardBytes; ++i) {
            if (p[i] != kGuard)
                return false;
        }
        return true;
    }
    static void free(SfbAllocator* a, void* block)
    {
        if (!block)
            return;
        CountingAllocator* c = self(a);
        uint8_t* user = static_cast<uint8_t*>(block);
        uint8_t* raw = user - kGuardBytes - kHeader;
        uint32_t size = 0, mapped = 0;
        std::memcpy(&size, raw, sizeof(size));
        std::memcpy(&mapped, raw + 4, sizeof(mapped));
        if (mapped) {
            if (!guardIntact(raw + kHeader))
                ++c->damaged;
            --c->live;
            const size_t page = size_t(sysconf(_SC_PAGESIZE));
            const size_t total = (kHeader + kGuardBytes + size + page - 1) / page * page + page;
            munmap(user + size + page - total, total);
            return;
        }
        if (!guardIntact(raw + kHeader) || !guardIntact(user + size))
            ++c->damaged;
        --c->live;
        std::free(raw);
    }
    static constexpr SfbAllocatorOps kOps = { release, alloc, free };
};
