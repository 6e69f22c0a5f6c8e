#pragma once
// The frame of one message between instances: a 16-byte header of four
// big-endian 32-bit words (magic, version, sender's instance id, payload
// length) before the payload. One frame per connection; whatever the
// primary writes back on that connection afterwards is the answer.

#include <QByteArray>
#include <QtEndian>

namespace SingleApplicationFrame {

constexpr quint32 kMagic = 0x4c534131; // "LSA1"
constexpr quint32 kVersion = 1;
constexpr int kHeaderSize = 16;
// Larger payloads (and answers) are refused.
constexpr quint32 kMaxPayload = 16u * 1024u * 1024u;

struct Header {
    quint32 magic = 0;
    quint32 version = 0;
    quint32 instanceId = 0;
    quint32 length = 0;
};

inline QByteArray encodeHeader(const Header& header)
{
    QByteArray bytes(kHeaderSize, Qt::Uninitialized);
    uchar* out = reinterpret_cast<uchar*>(bytes.data());
    qToBigEndian(header.magic, out);
    qToBigEndian(header.version, out + 4);
    qToBigEndian(header.instanceId, out + 8);
    qToBigEndian(header.length, out + 12);
    return bytes;
}

inline QByteArray encodeHeader(quint32 instanceId, quint32 length)
{
    return encodeHeader(Header { kMagic, kVersion, instanceId, length });
}

// Reads a header from kHeaderSize bytes; does not judge it.
inline Header decodeHeader(const char* bytes)
{
    const uchar* in = reinterpret_cast<const uchar*>(bytes);
    return Header { qFromBigEndian<quint32>(in), qFromBigEndian<quint32>(in + 4),
        qFromBigEndian<quint32>(in + 8), qFromBigEndian<quint32>(in + 12) };
}

} // namespace SingleApplicationFrame
