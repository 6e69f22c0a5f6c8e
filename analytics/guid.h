#pragma once
// Identifiers of analytics sessions and installations.
//
// A Guid is a sequence of bytes; generated ones have 16. Its text form is
// defined for 16 bytes: each byte as two lower-case hexadecimal digits,
// grouped 4-2-2-2-6 bytes with "-" between the groups (36 characters).

#include <ostream>
#include <string>
#include <vector>

class Guid {
public:
    // 16 zero bytes.
    Guid();
    // A copy of the bytes, any count.
    Guid(const std::vector<unsigned char>& bytes);
    // A copy of 16 bytes.
    explicit Guid(const unsigned char* bytes);
    // Parses text: every "-" is skipped, the other characters are taken in
    // pairs of hexadecimal digits, one byte a pair; a last character without
    // a partner is dropped. No other check is made ("abc" gives 0xAB).
    explicit Guid(const std::string& text);

    Guid(const Guid& other) = default;
    Guid& operator=(const Guid& other) = default;

    // Equal when both hold the same number of bytes with the same values.
    bool operator==(const Guid& other) const;
    bool operator!=(const Guid& other) const;

    friend std::ostream& operator<<(std::ostream& stream, const Guid& guid);

private:
    std::vector<unsigned char> m_bytes;
};

// Makes new random identifiers; has no state.
class GuidGenerator {
public:
    // A new random (version 4) UUID, its 16 bytes in RFC 4122 order.
    Guid newGuid();
};

// The process-wide generator.
extern GuidGenerator IDGenerator;

// The value of one hexadecimal digit (either case); any other character
// gives 0.
unsigned char hexDigitToChar(char digit);
// high * 16 + low, each digit read as by hexDigitToChar.
unsigned char hexPairToChar(char high, char low);

// True for the text form of a 16-byte Guid as operator<< writes it:
// 8-4-4-4-12 lower-case hexadecimal digits.
bool isGuidText(const std::string& text);
