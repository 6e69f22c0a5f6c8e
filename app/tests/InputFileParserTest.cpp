// The -l list file: its lines, line ends and encodings. The locale's codec
// is switched to Latin-1 so that a reader that used it would garble UTF-8.

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <thread>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "InputFileParser.h"

namespace {

QByteArray encoded(const char* codec, const QString& text)
{
    // QTextCodec writes a byte-order mark for UTF-16 and UTF-32.
    return QTextCodec::codecForName(codec)->fromUnicode(text);
}

// A list file of these bytes in folder, named after n; empty when it could
// not be written.
QString writeList(const QTemporaryDir& folder, int n, const QByteArray& bytes)
{
    const QString path = folder.filePath(QStringLiteral("list%1.txt").arg(n));
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() ? path : QString();
}

class LatinLocale {
public:
    LatinLocale()
        : m_previous(QTextCodec::codecForLocale())
    {
        QTextCodec::setCodecForLocale(QTextCodec::codecForName("ISO-8859-1"));
    }
    ~LatinLocale() { QTextCodec::setCodecForLocale(m_previous); }

private:
    QTextCodec* m_previous;
};

TEST(InputFileParser, ReadsThePresetAndOnePathPerLine)
{
    // Characters whose UTF-16 form holds a carriage-return byte (U+010D is
    // 0D 01 in UTF-16LE) besides the non-ASCII ones.
    const QString text = QString::fromUtf8("x\nPortrait Čačak\n\n3\n/Fotos/Ærø/č.jpg\n/日本/写真.png\n");
    const QString preset = QString::fromUtf8("Portrait Čačak");
    const QStringList paths { QString::fromUtf8("/Fotos/Ærø/č.jpg"), QString::fromUtf8("/日本/写真.png") };

    const struct {
        const char* name;
        QByteArray bytes;
        QString preset;
        QStringList files;
    } cases[] = {
        { "four lines: a preset and no paths", "list\nVivid\nx\n0\n", "Vivid", {} },
        { "five lines without a final line end", "list\nVivid\nx\n1\n/a.jpg", "Vivid", { "/a.jpg" } },
        { "more lines", "list\nVivid\nx\n3\n/a.jpg\n/b c.jpg\n/d.tif\n", "Vivid",
            { "/a.jpg", "/b c.jpg", "/d.tif" } },
        { "spaces kept", "list\n Vivid  \nx\n2\n/a.jpg  \n  /b.jpg\n", " Vivid  ", { "/a.jpg  ", "  /b.jpg" } },
        // A blank line names no file, as an empty argument names none.
        { "blank lines between, after and before paths", "list\nVivid\nx\n2\n\n/a.jpg\n\n\n/b.jpg\n\n", "Vivid",
            { "/a.jpg", "/b.jpg" } },
        { "only blank lines", "list\nVivid\nx\n2\n\n\n\n", "Vivid", {} },
        { "Windows line ends", "list\r\nVivid\r\nx\r\n2\r\n/a.jpg\r\n\r\n/b.jpg\r\n\r\n", "Vivid",
            { "/a.jpg", "/b.jpg" } },
        { "line ends of both kinds, a \"\\r\" left over", "list\nVivid\nx\n2\n/a.jpg\r\r\n\r\n\r\r\n\r", "Vivid",
            { "/a.jpg\r" } },
        // Nor does a line of spaces and tabs only.
        { "lines of spaces and tabs", "list\nVivid\nx\n4\n \n\t\n \t \r\n/a.jpg\n  \n", "Vivid", { "/a.jpg" } },
        { "spaces and tabs in UTF-16", encoded("UTF-16LE", QString::fromUtf8("\uFEFFl\nV\nx\n1\n \t\n/č.jpg\n")),
            "V", { QString::fromUtf8("/č.jpg") } },
        { "blank lines in UTF-16",
            encoded("UTF-16LE", QString::fromUtf8("\uFEFFlist\r\nVivid\r\nx\r\n1\r\n\r\n/č.jpg\r\n\r\n")), "Vivid",
            { QString::fromUtf8("/č.jpg") } },
        { "UTF-8 without a byte-order mark", text.toUtf8(), preset, paths },
        { "UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + text.toUtf8(), preset, paths },
        { "UTF-16LE", encoded("UTF-16LE", QChar(QChar::ByteOrderMark) + text), preset, paths },
        { "UTF-16BE", encoded("UTF-16BE", QChar(QChar::ByteOrderMark) + text), preset, paths },
        { "UTF-16 with Windows line ends",
            encoded("UTF-16LE", QChar(QChar::ByteOrderMark) + QString(text).replace("\n", "\r\n")), preset, paths },
        { "UTF-32LE", encoded("UTF-32LE", QChar(QChar::ByteOrderMark) + text), preset, paths },
        { "one line", "list\n", "", {} },
        { "empty file", "", "", {} },
    };

    LatinLocale latin;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeList(folder, ++n, c.bytes);
        ASSERT_FALSE(path.isEmpty());

        InputFileParser parser(path);
        EXPECT_TRUE(parser.files().isEmpty());
        ASSERT_TRUE(parser.parse());
        EXPECT_EQ(parser.preset(), c.preset);
        EXPECT_EQ(parser.files(), c.files);
    }
}

// A path line that is not text in the file's encoding would name another
// file read as text: it is kept apart, as its bytes stand.
TEST(InputFileParser, PathLinesThatAreNotTextAreKeptApartAsTheyStand)
{
    const struct {
        const char* name;
        QByteArray bytes;
        QStringList files;
        QList<QByteArray> undecodable;
    } cases[] = {
        { "a byte that is not UTF-8", "list\nVivid\nx\n2\n/caf\xe9.jpg\n/b.jpg\n", { "/b.jpg" }, { "/caf\xe9.jpg" } },
        { "with Windows line ends", "list\r\nVivid\r\nx\r\n1\r\n/caf\xe9.jpg\r\n", {}, { "/caf\xe9.jpg" } },
        { "a sequence cut short at the line end", "list\nVivid\nx\n2\n/caf\xc3\n\xa9.jpg\n", {},
            { "/caf\xc3", "\xa9.jpg" } },
        { "a sequence cut short at the end of the file", "list\nVivid\nx\n1\n/caf\xc3", {}, { "/caf\xc3" } },
        { "after a UTF-8 byte-order mark", "\xEF\xBB\xBFlist\nVivid\nx\n1\n/\xff.jpg\n", {}, { "/\xff.jpg" } },
        { "U+FFFD itself is text", "list\nVivid\nx\n1\n/caf\xef\xbf\xbd.jpg\n", { QString::fromUtf8("/caf\uFFFD.jpg") },
            {} },
        { "a lone surrogate in UTF-16", QByteArray("\xFF\xFEl\0\n\0V\0\n\0x\0\n\0" "1\0\n\0/\0\x00\xD8\n\0", 24), {},
            { QByteArray("/\0\x00\xD8", 4) } },
        // Only a path is judged: a preset that matches none is no file.
        { "a preset name that is not UTF-8", "list\nCl\xe9\nx\n1\n/a.jpg\n", { "/a.jpg" }, {} },
    };

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeList(folder, ++n, c.bytes);
        ASSERT_FALSE(path.isEmpty());

        InputFileParser parser(path);
        ASSERT_TRUE(parser.parse());
        EXPECT_EQ(parser.files(), c.files);
        EXPECT_EQ(parser.undecodableLines(), c.undecodable);
    }
}

// The system takes a name only up to a zero: such a line is kept apart,
// never read as the name before the zero.
TEST(InputFileParser, PathLinesHoldingAZeroAreKeptApart)
{
    const QByteArray zero("/p/a.jpg\0/../b.jpg", 18);
    const struct {
        const char* name;
        QByteArray bytes;
        QStringList files;
        QList<QByteArray> zeroLines;
    } cases[] = {
        { "a zero inside a line", "list\nVivid\nx\n2\n" + zero + "\n/c.jpg\n", { "/c.jpg" }, { zero } },
        { "a zero at the end of a line", QByteArray("list\nVivid\nx\n1\n/a.jpg\0\n", 23), {},
            { QByteArray("/a.jpg\0", 7) } },
        { "a zero in UTF-16", QByteArray("\xFF\xFEl\0\n\0V\0\n\0x\0\n\0" "1\0\n\0/\0\0\0a\0\n\0", 26), {},
            { QByteArray("/\0\0\0a\0", 6) } },
        { "a zero in the preset line is no file", QByteArray("list\nViv\0id\nx\n1\n/a.jpg\n", 23), { "/a.jpg" }, {} },
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeList(folder, ++n, c.bytes);
        ASSERT_FALSE(path.isEmpty());
        InputFileParser parser(path);
        ASSERT_TRUE(parser.parse());
        EXPECT_EQ(parser.files(), c.files);
        EXPECT_EQ(parser.zeroLines(), c.zeroLines);
        EXPECT_TRUE(parser.undecodableLines().isEmpty());
    }
}

// What is not a list file, or too large for one, is refused with the
// reason and reads nothing; a pipe is read to its end while it is written.
TEST(InputFileParser, OnlyRegularFilesAndPipesOfBoundedSizeAreRead)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString large = folder.filePath(QStringLiteral("large.txt"));
    {
        QFile file(large);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(InputFileParser::kMaxSize + 1));
    }
    // The first line is ignored: it takes the rest.
    const QByteArray rest("\nVivid\nx\n1\n/a.jpg\n");
    const QString atLimit
        = writeList(folder, 1, QByteArray(int(InputFileParser::kMaxSize) - rest.size(), 'l') + rest);
    ASSERT_FALSE(atLimit.isEmpty());
    // Bound through a descriptor of its folder, whatever the folder's
    // name's length.
    const QString socketName = folder.filePath(QStringLiteral("socket.txt"));
    const int folderFd = ::open(QFile::encodeName(folder.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folderFd, 0);
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof(address.sun_path), "/proc/self/fd/%d/socket.txt", folderFd);
    ASSERT_EQ(::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(folderFd);
    const QString loop = folder.filePath(QStringLiteral("loop.txt"));
    ASSERT_EQ(::symlink("loop.txt", QFile::encodeName(loop).constData()), 0);

    const struct {
        const char* name;
        QString path;
        const char* error; // empty: read
        QStringList files;
    } cases[] = {
        { "missing", folder.filePath(QStringLiteral("missing.txt")), "No such file or directory", {} },
        { "a link loop", loop, "Too many levels of symbolic links", {} },
        { "a folder", folder.path(), "it is a folder, not a list file", {} },
        { "a device", QStringLiteral("/dev/zero"), "it is a device, not a list file", {} },
        { "a socket", socketName, "it is a socket, not a list file", {} },
        { "a file larger than the limit", large, "it is larger than 16 MiB, more than a list of names", {} },
        { "a file at the limit", atLimit, "", { "/a.jpg" } },
        { "no name", QString(), "no list file was named", {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InputFileParser parser(c.path);
        EXPECT_EQ(parser.parse(), !*c.error);
        EXPECT_EQ(parser.error(), QLatin1String(c.error));
        EXPECT_EQ(parser.files(), c.files);
    }
    ::close(socket);
}

// A pipe: the shell's for a command's output, and a named one whose writer
// comes late, are read to their end; one that never ends is refused at the
// limit.
TEST(InputFileParser, PipesAreReadWhileTheirWriterWrites)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray list("list\nVivid\nx\n2\n/a.jpg\n/b.jpg\n");
    const auto writeSlowly = [](int fd, const QByteArray& bytes, qint64 repeat) {
        return std::thread([fd, bytes, repeat] {
            QThread::msleep(200);
            for (qint64 n = 0; n < repeat; ++n)
                if (::write(fd, bytes.constData(), size_t(bytes.size())) != ssize_t(bytes.size()))
                    break;
            ::close(fd);
        });
    };
    {
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        std::thread writer = writeSlowly(ends[1], list, 1);
        InputFileParser parser(QStringLiteral("/proc/self/fd/%1").arg(ends[0]));
        EXPECT_TRUE(parser.parse()) << parser.error().toStdString();
        EXPECT_EQ(parser.files(), QStringList({ "/a.jpg", "/b.jpg" }));
        writer.join();
        ::close(ends[0]);
    }
    {
        const QString named = folder.filePath(QStringLiteral("named.txt"));
        ASSERT_EQ(::mkfifo(QFile::encodeName(named).constData(), 0600), 0);
        std::thread writer([named, list] {
            QThread::msleep(300);
            QFile file(named);
            if (file.open(QIODevice::WriteOnly)) {
                file.write(list.left(10));
                file.flush();
                QThread::msleep(300);
                file.write(list.mid(10));
            }
        });
        InputFileParser parser(named);
        EXPECT_TRUE(parser.parse()) << parser.error().toStdString();
        EXPECT_EQ(parser.files(), QStringList({ "/a.jpg", "/b.jpg" }));
        writer.join();
    }
    {
        // The writer learns from its write that nobody reads any longer.
        struct IgnoredSignal {
            IgnoredSignal() { m_previous = std::signal(SIGPIPE, SIG_IGN); }
            ~IgnoredSignal() { std::signal(SIGPIPE, m_previous); }
            void (*m_previous)(int);
        } ignored;
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        const QByteArray line = "/endless.jpg\n";
        std::thread writer = writeSlowly(ends[1], line, 2 * InputFileParser::kMaxSize / line.size());
        InputFileParser parser(QStringLiteral("/proc/self/fd/%1").arg(ends[0]));
        EXPECT_FALSE(parser.parse());
        EXPECT_EQ(parser.error(), QStringLiteral("it is larger than 16 MiB, more than a list of names"));
        EXPECT_TRUE(parser.files().isEmpty());
        // The writer ends once nobody reads.
        ::close(ends[0]);
        writer.join();
    }
}

} // namespace
