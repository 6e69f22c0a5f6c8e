// The -l list file: its lines, line ends and encodings. The locale's codec
// is switched to Latin-1 so that a reader that used it would garble UTF-8.

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextCodec>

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
        { "a line of spaces is a name", "list\nVivid\nx\n2\n \n/a.jpg\n", "Vivid", { " ", "/a.jpg" } },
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

TEST(InputFileParser, FileThatCannotBeOpenedReadsNothing)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A folder stands for an unreadable file, which the superuser could read.
    for (const QString& path : { folder.filePath(QStringLiteral("missing.txt")), folder.path() }) {
        SCOPED_TRACE(path.toStdString());
        InputFileParser parser(path);
        EXPECT_FALSE(parser.parse());
        EXPECT_TRUE(parser.preset().isEmpty());
        EXPECT_TRUE(parser.files().isEmpty());
    }
}

} // namespace
