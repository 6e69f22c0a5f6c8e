#pragma once
// The LZW encoder of the built-in templates: 9-bit codes growing to 16,
// most significant bit first, 256 clears, 257 ends, first free code 258.
// It mirrors the engine's decoder: the width grows when the next free code
// reaches the width's limit, counted after every data code, and a clear is
// sent before the dictionary would pass 65,535 entries.

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace sfbtemplates {

class LzwWriter {
public:
    void put(uint32_t code, int width)
    {
        m_bits = (m_bits << width) | code;
        m_count += width;
        while (m_count >= 8) {
            m_count -= 8;
            m_out.push_back(uint8_t(m_bits >> m_count));
        }
        m_bits &= (uint64_t(1) << m_count) - 1;
    }
    std::vector<uint8_t> finish()
    {
        if (m_count > 0)
            m_out.push_back(uint8_t(m_bits << (8 - m_count)));
        m_count = 0;
        m_bits = 0;
        return std::move(m_out);
    }

private:
    std::vector<uint8_t> m_out;
    uint64_t m_bits = 0;
    int m_count = 0;
};

struct LzwStats {
    int widest = 9;
    int clears = 0;
};

inline std::vector<uint8_t> LzwEncode(const std::vector<uint8_t>& data, LzwStats* stats = nullptr)
{
    LzwWriter writer;
    std::unordered_map<uint32_t, uint32_t> dictionary;
    int width = 9;
    uint32_t limit = 512;
    uint32_t next = 258;
    auto reset = [&] {
        dictionary.clear();
        width = 9;
        limit = 512;
        next = 258;
    };
    // Counts one data code the way the decoder does.
    auto sent = [&] {
        ++next;
        if (next == limit && width < 16) {
            ++width;
            limit *= 2;
            if (stats && width > stats->widest)
                stats->widest = width;
        }
    };
    if (data.empty()) {
        writer.put(257, 9);
        return writer.finish();
    }
    uint32_t current = data[0];
    for (size_t i = 1; i < data.size(); ++i) {
        const uint32_t key = (current << 8) | data[i];
        const auto found = dictionary.find(key);
        if (found != dictionary.end()) {
            current = found->second;
            continue;
        }
        writer.put(current, width);
        dictionary.emplace(key, next);
        sent();
        if (next >= 65536) {
            writer.put(256, width);
            reset();
            if (stats)
                ++stats->clears;
        }
        current = data[i];
    }
    writer.put(current, width);
    sent();
    writer.put(257, width);
    return writer.finish();
}

// A stored entry: int32 2, int32 code byte count, the codes.
inline std::vector<uint8_t> TemplateBlob(const std::vector<uint8_t>& codes)
{
    std::vector<uint8_t> blob(8);
    const uint32_t tag = 2, n = uint32_t(codes.size());
    for (int i = 0; i < 4; ++i) {
        blob[i] = uint8_t(tag >> (8 * i));
        blob[4 + i] = uint8_t(n >> (8 * i));
    }
    blob.insert(blob.end(), codes.begin(), codes.end());
    return blob;
}

} // namespace sfbtemplates
