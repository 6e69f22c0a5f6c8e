/*
 * Converts identifiers between bytes and text and draws random ones from QUuid. isGuidText accepts
 * just what operator<< prints for 16 bytes, while the parsing constructor takes nearly anything.
 * Printing and check must change together, or ATApp would replace its stored client id at every
 * start.
 */
#include "guid.h"

#include <QByteArray>
#include <QUuid>

GuidGenerator IDGenerator;

namespace {

const int kGuidSize = 16;

bool isGroupEnd(size_t byteIndex)
{
    // Zero-based indices of the bytes that close a group: dashes follow the 4th, 6th, 8th and 10th
    // byte.
    return byteIndex == 3 || byteIndex == 5 || byteIndex == 7 || byteIndex == 9;
}

} // namespace

Guid::Guid()
    : m_bytes(kGuidSize, 0)
{
}

Guid::Guid(const std::vector<unsigned char>& bytes)
    : m_bytes(bytes)
{
}

// The pointer must lead to at least 16 readable bytes.
Guid::Guid(const unsigned char* bytes)
    : m_bytes(bytes, bytes + kGuidSize)
{
}

Guid::Guid(const std::string& text)
{
    bool haveHigh = false;
    char high = 0;
    for (const char c : text) {
        if (c == '-')
            continue;
        if (!haveHigh) {
            high = c;
            // The first digit waits for its partner even across a dash, so "a-b" gives the single
            // byte 0xAB.
            haveHigh = true;
        } else {
            m_bytes.push_back(hexPairToChar(high, c));
            haveHigh = false;
        }
    }
}

bool Guid::operator==(const Guid& other) const
{
    return m_bytes == other.m_bytes;
}

bool Guid::operator!=(const Guid& other) const
{
    return !(*this == other);
}

std::ostream& operator<<(std::ostream& stream, const Guid& guid)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(guid.m_bytes.size() * 2 + 4);
    for (size_t i = 0; i < guid.m_bytes.size(); ++i) {
        text += kDigits[guid.m_bytes[i] >> 4];
        text += kDigits[guid.m_bytes[i] & 0x0f];
        // The second condition keeps a dash off the end: 4 bytes print as 8 digits without one.
        if (isGroupEnd(i) && i + 1 < guid.m_bytes.size())
            text += '-';
    }
    return stream << text;
}

Guid GuidGenerator::newGuid()
{
    const QByteArray bytes = QUuid::createUuid().toRfc4122();
    return Guid(std::vector<unsigned char>(bytes.begin(), bytes.end()));
}

unsigned char hexDigitToChar(char digit)
{
    if (digit >= '0' && digit <= '9')
        return static_cast<unsigned char>(digit - '0');
    if (digit >= 'a' && digit <= 'f')
        return static_cast<unsigned char>(digit - 'a' + 10);
    if (digit >= 'A' && digit <= 'F')
        return static_cast<unsigned char>(digit - 'A' + 10);
    return 0;
}

unsigned char hexPairToChar(char high, char low)
{
    // 'a' and '5' give 10 * 16 + 5 = 165; the largest pair gives 255, which still fits.
    return static_cast<unsigned char>(hexDigitToChar(high) * 16 + hexDigitToChar(low));
}

bool isGuidText(const std::string& text)
{
    if (text.size() != 36)
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Positions of the dashes in the text, after 8, 12, 16 and 20 digits.
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-')
                return false;
        } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            // Upper-case digits are refused here, although hexDigitToChar reads them.
            return false;
        }
    }
    return true;
}
