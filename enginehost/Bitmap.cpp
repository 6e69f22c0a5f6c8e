/*
 * Creates, wraps and copies bitmaps, and recycles their large pixel buffers. The factory methods
 * check the geometry, obtain memory and end in wrap(), which fills in the fields; adoptBlock()
 * adds the shared owner whose deleter calls releaseBlock(). That sends large blocks to a
 * process-wide pool, from which createUninitialized() takes them again. Blocks must come from
 * malloc or a compatible call, since std::free ends their life on every path.
 */
#include "Bitmap.h"

#include <sys/mman.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// 4 MiB: smaller blocks go straight back to the heap.
constexpr size_t kPooledMinimum = size_t(4) << 20;
constexpr size_t kPoolEntries = 4;
constexpr std::chrono::seconds kPoolAge(2);

// Recently released large buffers. Paging in a fresh 100 MB buffer costs
// more than a quarter of decoding a 24-megapixel JPEG, and loading images in
// sequence releases a buffer of the right size just before it is needed.
class BufferPool {
public:
    // Never destroyed: bitmaps may be released during static destruction.
    static BufferPool& instance()
    {
        static BufferPool* pool = new BufferPool();
        return *pool;
    }

    // A parked buffer of at least bytes (and not much more), or null.
    uint8_t* take(size_t bytes, size_t* capacity)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (size_t i = 0; i < m_entries.size(); ++i) {
            const Entry& e = m_entries[i];
            // At most a quarter larger than asked: a request for 100 MB accepts a parked buffer of
            // 100 to 125 MB. The first match is the one parked longest, as entries are appended in
            // order of release.
            if (e.capacity >= bytes && e.capacity <= bytes + bytes / 4) {
                uint8_t* p = e.pixels;
                *capacity = e.capacity;
                m_entries.erase(m_entries.begin() + long(i));
                return p;
            }
        }
        return nullptr;
    }

    void give(uint8_t* pixels, size_t capacity)
    {
        // The oldest buffer makes room for the new one. It is freed after the lock is released, so
        // other threads need not wait for the system to take back a large block.
        uint8_t* evicted = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_entries.size() >= kPoolEntries) {
                evicted = m_entries.front().pixels;
                m_entries.erase(m_entries.begin());
            }
            m_entries.push_back(Entry { pixels, capacity, Clock::now() });
        }
        m_changed.notify_one();
        std::free(evicted);
    }

private:
    using Clock = std::chrono::steady_clock;
    struct Entry {
        uint8_t* pixels;
        size_t capacity;
        Clock::time_point parked;
    };

    BufferPool()
    {
        // The detached thread uses this for the rest of the process, which is possible only
        // because the pool is never destroyed.
        std::thread([this] { reap(); }).detach();
    }

    void reap()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            // A wake-up may come from give(), from the timeout or from neither; the cause does not
            // matter, because the entries are checked by age each time. A buffer not taken again
            // goes roughly two to four seconds after it was parked.
            m_changed.wait_for(lock, kPoolAge);
            std::vector<uint8_t*> expired;
            const Clock::time_point limit = Clock::now() - kPoolAge;
            for (auto it = m_entries.begin(); it != m_entries.end();) {
                if (it->parked <= limit) {
                    expired.push_back(it->pixels);
                    it = m_entries.erase(it);
                } else {
                    ++it;
                }
            }
            // The expired buffers have left m_entries already, so take() cannot hand them out
            // while they are freed without the lock.
            lock.unlock();
            for (uint8_t* p : expired)
                std::free(p);
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Entry> m_entries;
};

void releaseBlock(uint8_t* pixels, size_t capacity)
{
    if (capacity >= kPooledMinimum)
        BufferPool::instance().give(pixels, capacity);
    else
        std::free(pixels);
}

bool validGeometry(int width, int height, int bitsPerSample, int samplesPerPixel, int bytesPerRow)
{
    if (width <= 0 || height <= 0)
        return false;
    if (bitsPerSample != 8 && bitsPerSample != 16)
        return false;
    if (samplesPerPixel != 3 && samplesPerPixel != 4)
        return false;
    // Computed in 64 bits, so a large width cannot wrap around: 6000 pixels of four 16-bit samples
    // need 48000 bytes. Longer rows are accepted as padding, and the whole buffer must stay below
    // 2^40 bytes.
    const int64_t minRow = int64_t(width) * bitsPerSample / 8 * samplesPerPixel;
    return bytesPerRow >= minRow && int64_t(bytesPerRow) * height < (int64_t(1) << 40);
}

} // namespace

Bitmap Bitmap::create(int width, int height, int bitsPerSample, int samplesPerPixel, ColorSpace space,
    int bytesPerRow)
{
    // A packed row too long for an int is cut to INT32_MAX, and validGeometry then refuses it as
    // too short. A width of 300,000,000 with four 16-bit samples needs 2,400,000,000 bytes and
    // ends that way.
    if (bytesPerRow == 0 && width > 0)
        bytesPerRow = int(std::min<int64_t>(int64_t(width) * bitsPerSample / 8 * samplesPerPixel, INT32_MAX));
    if (!validGeometry(width, height, bitsPerSample, samplesPerPixel, bytesPerRow))
        return Bitmap();
    const size_t bytes = size_t(bytesPerRow) * size_t(height);
    // The pool is not asked here, since a parked buffer still holds the pixels of an earlier
    // image.
    auto* pixels = static_cast<uint8_t*>(std::calloc(bytes, 1));
    if (!pixels)
        return Bitmap();
    return adoptBlock(pixels, bytes, width, height, bitsPerSample, samplesPerPixel, bytesPerRow, space);
}

uint8_t* Bitmap::allocateLargeBlock(size_t bytes)
{
    constexpr size_t kHugePage = size_t(2) << 20;
    if (bytes < 2 * kHugePage)
        return static_cast<uint8_t*>(std::malloc(bytes));
    void* block = nullptr;
    if (posix_memalign(&block, kHugePage, bytes) != 0)
        return nullptr;
    // Only whole 2 MiB pages are named: for a block of 5 MiB the advice covers the first 4. It is
    // a hint, so its result is ignored and the block is usable either way.
    madvise(block, bytes & ~(kHugePage - 1), MADV_HUGEPAGE);
    return static_cast<uint8_t*>(block);
}

Bitmap Bitmap::createUninitialized(int width, int height, int bitsPerSample, int samplesPerPixel, ColorSpace space,
    int bytesPerRow)
{
    if (bytesPerRow == 0 && width > 0)
        bytesPerRow = int(std::min<int64_t>(int64_t(width) * bitsPerSample / 8 * samplesPerPixel, INT32_MAX));
    if (!validGeometry(width, height, bitsPerSample, samplesPerPixel, bytesPerRow))
        return Bitmap();
    const size_t bytes = size_t(bytesPerRow) * size_t(height);
    size_t capacity = bytes;
    // take() sets capacity to the real size of the buffer, which may exceed bytes. That size goes
    // on to the deleter, so the pool later files the buffer under what it truly holds.
    uint8_t* pixels = bytes >= kPooledMinimum ? BufferPool::instance().take(bytes, &capacity) : nullptr;
    if (!pixels) {
        capacity = bytes;
        pixels = bytes >= kPooledMinimum ? Bitmap::allocateLargeBlock(bytes) : static_cast<uint8_t*>(std::malloc(bytes));
    }
    if (!pixels)
        return Bitmap();
    return adoptBlock(pixels, capacity, width, height, bitsPerSample, samplesPerPixel, bytesPerRow, space);
}

Bitmap Bitmap::adopt(uint8_t* pixels, int width, int height, int bitsPerSample, int samplesPerPixel,
    int bytesPerRow, ColorSpace space)
{
    // Negative values become 0 before the conversion to size_t, where they would turn into huge
    // numbers; wrap() then refuses the geometry.
    return adoptBlock(pixels, size_t(std::max(bytesPerRow, 0)) * size_t(std::max(height, 0)), width, height,
        bitsPerSample, samplesPerPixel, bytesPerRow, space);
}

Bitmap Bitmap::adoptBlock(uint8_t* pixels, size_t capacity, int width, int height, int bitsPerSample,
    int samplesPerPixel, int bytesPerRow, ColorSpace space)
{
    Bitmap b = wrap(pixels, width, height, bitsPerSample, samplesPerPixel, bytesPerRow, space);
    // The block is freed on refusal too, so ownership passes to this call whatever the result, and
    // the caller must not free it after getting a null bitmap.
    if (b.isNull()) {
        std::free(pixels);
        return b;
    }
    b.m_owner = std::shared_ptr<uint8_t>(pixels, [capacity](uint8_t* p) { releaseBlock(p, capacity); });
    return b;
}

Bitmap Bitmap::wrap(uint8_t* pixels, int width, int height, int bitsPerSample, int samplesPerPixel,
    int bytesPerRow, ColorSpace space)
{
    Bitmap b;
    // Nothing is set before this test, so a refused bitmap is a plain null one with default
    // fields.
    if (!pixels || !validGeometry(width, height, bitsPerSample, samplesPerPixel, bytesPerRow))
        return b;
    b.m_pixels = pixels;
    b.m_width = width;
    b.m_height = height;
    b.m_bitsPerSample = bitsPerSample;
    b.m_samplesPerPixel = samplesPerPixel;
    b.m_bytesPerRow = bytesPerRow;
    b.m_colorSpace = space;
    return b;
}

Bitmap Bitmap::deepCopy() const
{
    if (isNull())
        return Bitmap();
    // Passing the source's row length keeps any padding, so both buffers have the same layout and
    // a single memcpy of byteCount() covers them. A wrapped bitmap gains a buffer of its own this
    // way.
    Bitmap copy = createUninitialized(m_width, m_height, m_bitsPerSample, m_samplesPerPixel, m_colorSpace, m_bytesPerRow);
    if (!copy.isNull())
        std::memcpy(copy.m_pixels, m_pixels, byteCount());
    return copy;
}
