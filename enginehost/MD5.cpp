#include "MD5.h"

#include <cstring>

namespace {

inline uint32_t rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

const uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

const int kShift[64] = {
    7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
    5, 9, 14, 20, 5, 9, 14, 20, 5, 9, 14, 20, 5, 9, 14, 20,
    4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
    6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21,
};

} // namespace

MD5::MD5() { init(); }

MD5::MD5(const std::string& text)
{
    init();
    update(text.data(), unsigned(text.size()));
    finalize();
}

void MD5::init()
{
    m_finalized = false;
    m_count[0] = m_count[1] = 0;
    m_state[0] = 0x67452301;
    m_state[1] = 0xefcdab89;
    m_state[2] = 0x98badcfe;
    m_state[3] = 0x10325476;
    std::memset(m_buffer, 0, sizeof(m_buffer));
    std::memset(m_digest, 0, sizeof(m_digest));
}

void MD5::transform(const uint8_t block[64])
{
    uint32_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = uint32_t(block[4 * i]) | (uint32_t(block[4 * i + 1]) << 8) | (uint32_t(block[4 * i + 2]) << 16)
            | (uint32_t(block[4 * i + 3]) << 24);

    uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (b & d) | (c & ~d);
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        const uint32_t t = d;
        d = c;
        c = b;
        b = b + rotl(a + f + kSine[i] + x[g], kShift[i]);
        a = t;
    }
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
    std::memset(x, 0, sizeof(x));
}

void MD5::update(const unsigned char* data, unsigned length)
{
    if (m_finalized || (!data && length))
        return;
    unsigned index = (m_count[0] >> 3) & 0x3f;
    const uint32_t bits = uint32_t(length) << 3;
    m_count[0] += bits;
    if (m_count[0] < bits)
        ++m_count[1];
    m_count[1] += uint32_t(length) >> 29;

    const unsigned partLen = 64 - index;
    unsigned i = 0;
    if (length >= partLen) {
        std::memcpy(&m_buffer[index], data, partLen);
        transform(m_buffer);
        for (i = partLen; i + 63 < length; i += 64)
            transform(&data[i]);
        index = 0;
    }
    if (length > i)
        std::memcpy(&m_buffer[index], &data[i], length - i);
}

void MD5::update(const char* data, unsigned length)
{
    update(reinterpret_cast<const unsigned char*>(data), length);
}

MD5& MD5::finalize()
{
    if (m_finalized)
        return *this;
    static const uint8_t padding[64] = { 0x80 };

    uint8_t bits[8];
    for (int i = 0; i < 4; ++i) {
        bits[i] = uint8_t(m_count[0] >> (8 * i));
        bits[4 + i] = uint8_t(m_count[1] >> (8 * i));
    }
    const unsigned index = (m_count[0] >> 3) & 0x3f;
    const unsigned padLen = index < 56 ? 56 - index : 120 - index;
    update(padding, padLen);
    update(bits, 8);

    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m_digest[4 * i + j] = uint8_t(m_state[i] >> (8 * j));

    std::memset(m_buffer, 0, sizeof(m_buffer));
    m_count[0] = m_count[1] = 0;
    m_finalized = true;
    return *this;
}

std::string MD5::hexdigest() const
{
    if (!m_finalized)
        return std::string();
    static const char hex[] = "0123456789abcdef";
    std::string out(32, '0');
    for (int i = 0; i < 16; ++i) {
        out[size_t(2 * i)] = hex[m_digest[i] >> 4];
        out[size_t(2 * i + 1)] = hex[m_digest[i] & 0xf];
    }
    return out;
}

std::string MD5::string() const
{
    if (!m_finalized)
        return std::string();
    size_t n = 0;
    while (n < 16 && m_digest[n] != 0)
        ++n;
    return std::string(reinterpret_cast<const char*>(m_digest), n);
}

std::ostream& operator<<(std::ostream& out, const MD5& md5) { return out << md5.hexdigest(); }

std::string md5(const std::string& text) { return MD5(text).hexdigest(); }
