/*
 * Reads and writes the host's fixed-size text buffer without going past its end.
 */
#include "HostText.h"

#include <cstring>

namespace hosttext {

QString read(const char* buffer)
{
    if (!buffer)
        return QString();
    const void* zero = std::memchr(buffer, 0, kBufferSize);
    const int length = zero ? int(static_cast<const char*>(zero) - buffer) : kBufferSize;
    return QString::fromLatin1(buffer, length);
}

void write(char* buffer, const QString& text)
{
    if (!buffer)
        return;
    std::memset(buffer, 0, kBufferSize);
    const QByteArray utf8 = text.toUtf8();
    // With 253 ASCII characters and one two-byte character, the limit of 254 falls on the second
    // byte of the pair, so 253 bytes are written.
    int length = qMin(utf8.size(), kBufferSize - 1);
    // Back off continuation bytes so no character is split.
    if (length < utf8.size()) {
        while (length > 0 && (static_cast<unsigned char>(utf8[length]) & 0xC0) == 0x80)
            --length;
    }
    std::memcpy(buffer, utf8.constData(), size_t(length));
}

} // namespace hosttext
