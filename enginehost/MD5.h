#pragma once
// MD5 message digest (RFC 1321). Look identifiers are the MD5 of a look
// file's relative path as 32 lower-case hexadecimal digits.

#include <cstdint>
#include <ostream>
#include <string>

class MD5 {
public:
    MD5();
    explicit MD5(const std::string& text);

    void init();
    void update(const unsigned char* data, unsigned length);
    void update(const char* data, unsigned length);
    MD5& finalize();

    // Empty until finalized.
    std::string hexdigest() const;
    // The raw digest bytes up to the first zero byte; empty until finalized.
    std::string string() const;

private:
    void transform(const uint8_t block[64]);

    uint32_t m_state[4];
    uint32_t m_count[2]; // bit count, low word first
    uint8_t m_buffer[64];
    uint8_t m_digest[16];
    bool m_finalized;
};

std::ostream& operator<<(std::ostream& out, const MD5& md5);

std::string md5(const std::string& text);
