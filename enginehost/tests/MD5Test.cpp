/*
 * Checks MD5 against published digests and then the behaviour of the class itself: feeding text in
 * pieces, asking for a digest before and after finalize, the raw form and stream output. Digests
 * are compared as lowercase hex text.
 */
#include "MD5.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

struct Vector {
    const char* text;
    const char* digest;
};

// The test suite of RFC 1321, appendix A.5.
const Vector kRfcVectors[] = {
    { "", "d41d8cd98f00b204e9800998ecf8427e" },
    { "a", "0cc175b9c0f1b6a831c399e269772661" },
    { "abc", "900150983cd24fb0d6963f7d28e17f72" },
    { "message digest", "f96b697d7cb7938d525a2f31aaf161d0" },
    { "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b" },
    { "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f" },
    { "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
        "57edf4a22be3c955ac49da2e2107b67a" },
};

TEST(MD5, RfcTestSuite)
{
    for (const Vector& v : kRfcVectors)
        EXPECT_EQ(md5(v.text), v.digest) << '"' << v.text << '"';
}

TEST(MD5, IncrementalUpdatesAcrossBlockBoundaries)
{
    const std::string text(1000, 'x');
    // 63, 64 and 65 lie around the 64-byte block of MD5, so input is left over, fits exactly or
    // spills into the next block. With 999 the second update holds a single byte, which std::min
    // works out.
    for (unsigned chunk : { 1u, 7u, 63u, 64u, 65u, 999u }) {
        MD5 m;
        for (unsigned i = 0; i < text.size(); i += chunk)
            m.update(text.data() + i, unsigned(std::min<size_t>(chunk, text.size() - i)));
        EXPECT_EQ(m.finalize().hexdigest(), md5(text)) << "chunk " << chunk;
    }
}

TEST(MD5, UnfinalizedObjectHasNoDigest)
{
    MD5 m;
    m.update("abc", 3);
    // Both forms stay empty until finalize has run.
    EXPECT_EQ(m.hexdigest(), "");
    EXPECT_EQ(m.string(), "");
    m.finalize();
    EXPECT_EQ(m.hexdigest(), "900150983cd24fb0d6963f7d28e17f72");
    // A second finalize changes nothing.
    EXPECT_EQ(m.finalize().hexdigest(), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(MD5, RawStringStopsAtFirstZeroByte)
{
    // md5("") = d4 1d 8c d9 8f 00 ...: the raw form holds the five bytes before the zero.
    MD5 m("");
    // No finalize call is needed here, because the constructor that takes the text completes the
    // digest.
    EXPECT_EQ(m.string(), std::string("\xd4\x1d\x8c\xd9\x8f", 5));
}

TEST(MD5, StreamsItsHexDigest)
{
    std::ostringstream out;
    out << MD5("abc");
    EXPECT_EQ(out.str(), "900150983cd24fb0d6963f7d28e17f72");
}

} // namespace
