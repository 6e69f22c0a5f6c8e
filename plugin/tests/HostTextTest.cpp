/*
 * Checks that host text is read and written strictly inside the fixed-size buffer. The buffer ends
 * right before an inaccessible page, so one byte too many crashes the test instead of passing
 * unnoticed. Reading covers a buffer without a terminator, Latin-1 bytes and null; writing covers
 * cuts at character borders, the zero fill and null.
 */
#include "HostText.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// 255 bytes that end against a page no one may read.
class GuardedBuffer {
public:
    GuardedBuffer()
    {
        m_page = size_t(sysconf(_SC_PAGESIZE));
        m_base = static_cast<char*>(mmap(nullptr, 2 * m_page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        mprotect(m_base + m_page, m_page, PROT_NONE);
    }
    ~GuardedBuffer() { munmap(m_base, 2 * m_page); }
    // With 4096-byte pages and 255 bytes the buffer starts at offset 3841, so its last byte is at
    // 4095 and the next access faults.
    char* data() { return m_base + m_page - hosttext::kBufferSize; }

private:
    size_t m_page = 0;
    char* m_base = nullptr;
};

TEST(HostText, ReadsAtMostTheBufferAsLatin1)
{
    GuardedBuffer guarded;
    char* buffer = guarded.data();
    std::memset(buffer, 'a', hosttext::kBufferSize);
    EXPECT_EQ(hosttext::read(buffer), QString(hosttext::kBufferSize, QLatin1Char('a')));

    std::strcpy(buffer, "Caf\xe9");
    EXPECT_EQ(hosttext::read(buffer), QString::fromUtf8("Café"));
    EXPECT_TRUE(hosttext::read(nullptr).isEmpty());
}

TEST(HostText, WritesWholeCharactersWithinTheBufferAndAZero)
{
    const QString euro = QString::fromUtf8("€"); // 3 bytes
    const struct {
        QString text;
        int bytes; // written before the zeros
    } cases[] = {
        { QString(), 0 },
        { QStringLiteral("Landscape"), 9 },
        { QString(254, QLatin1Char('b')), 254 },
        { QString(300, QLatin1Char('b')), 254 },
        { euro.repeated(100), 252 }, // 84 whole characters
        { QString(253, QLatin1Char('b')) + euro, 253 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        GuardedBuffer guarded;
        char* buffer = guarded.data();
        std::memset(buffer, 'x', hosttext::kBufferSize);
        hosttext::write(buffer, c.text);
        // The expected size is given per case: 85 euro signs would fill 255 bytes and leave no
        // zero, so 84 of them, 252 bytes, are kept.
        const QByteArray written(buffer, c.bytes);
        EXPECT_EQ(written, c.text.toUtf8().left(c.bytes));
        EXPECT_TRUE(QString::fromUtf8(written).toUtf8() == written) << "a character was cut";
        EXPECT_EQ(std::vector<char>(buffer + c.bytes, buffer + hosttext::kBufferSize),
            std::vector<char>(size_t(hosttext::kBufferSize - c.bytes), 0));
    }
    hosttext::write(nullptr, QStringLiteral("ignored"));
}

} // namespace
