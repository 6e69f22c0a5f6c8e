#include "InputFileParser.h"

#include <QDebug>
#include <QFile>
#include <QStringView>
#include <QTextCodec>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <linux/magic.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

// The encoding a byte-order mark names, UTF-8 without one.
struct Encoding {
    const char* codec;
    QByteArray mark;
    int unit;
    bool bigEndian;
};

Encoding encodingOf(const QByteArray& content)
{
    // UTF-32LE's mark starts with UTF-16LE's.
    const Encoding marked[] = {
        { "UTF-32LE", QByteArray("\xFF\xFE\x00\x00", 4), 4, false },
        { "UTF-32BE", QByteArray("\x00\x00\xFE\xFF", 4), 4, true },
        { "UTF-16LE", QByteArray("\xFF\xFE"), 2, false },
        { "UTF-16BE", QByteArray("\xFE\xFF"), 2, true },
        { "UTF-8", QByteArray("\xEF\xBB\xBF"), 1, false },
    };
    for (const Encoding& encoding : marked)
        if (content.startsWith(encoding.mark))
            return encoding;
    return { "UTF-8", QByteArray(), 1, false };
}

// The code unit at offset.
quint32 unitAt(const QByteArray& content, int offset, const Encoding& encoding)
{
    quint32 value = 0;
    for (int i = 0; i < encoding.unit; ++i) {
        const int byte = encoding.bigEndian ? i : encoding.unit - 1 - i;
        value = (value << 8) | quint8(content.at(offset + byte));
    }
    return value;
}

// The lines after the mark, each without "\n" and one "\r" before it; a
// final line end adds none. Split at code units, so that a byte of a
// UTF-16 character never ends a line.
QList<QByteArray> linesOf(const QByteArray& content, const Encoding& encoding)
{
    QList<QByteArray> lines;
    const int unit = encoding.unit;
    int start = encoding.mark.size();
    const auto take = [&](int end) {
        if (end - start >= unit && unitAt(content, end - unit, encoding) == '\r')
            lines << content.mid(start, end - unit - start);
        else
            lines << content.mid(start, end - start);
    };
    for (int at = start; at + unit <= content.size(); at += unit) {
        if (unitAt(content, at, encoding) == '\n') {
            take(at);
            start = at + unit;
        }
    }
    if (start < content.size())
        take(content.size());
    return lines;
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Why a file of this type is no list file; empty for a regular file or a
// pipe.
QString notAList(mode_t mode)
{
    if (S_ISREG(mode) || S_ISFIFO(mode))
        return QString();
    if (S_ISDIR(mode))
        return QStringLiteral("it is a folder, not a list file");
    if (S_ISSOCK(mode))
        return QStringLiteral("it is a socket, not a list file");
    return QStringLiteral("it is a device, not a list file");
}

QString tooLarge()
{
    return QStringLiteral("it is larger than %1 MiB, more than a list of names").arg(InputFileParser::kMaxSize >> 20);
}

class Descriptor {
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// The bytes of the file at name. Opening never waits: a named pipe is
// opened without its writer and given kPipeWaitMs to start writing; a pipe
// made by the shell for a command's output (-l <(...)) is read while the
// command runs.
bool readList(const QByteArray& name, QByteArray* content, QString* error)
{
    struct stat st;
    if (::stat(name.constData(), &st) != 0) {
        *error = systemError(errno);
        return false;
    }
    *error = notAList(st.st_mode);
    if (!error->isEmpty())
        return false;
    if (S_ISREG(st.st_mode) && st.st_size > InputFileParser::kMaxSize) {
        *error = tooLarge();
        return false;
    }
    const Descriptor fd(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0) {
        *error = systemError(errno);
        return false;
    }
    // Replaced between the two looks.
    *error = notAList(st.st_mode);
    if (!error->isEmpty())
        return false;
    if (S_ISFIFO(st.st_mode)) {
        struct statfs fs;
        const bool named = ::fstatfs(fd.get(), &fs) != 0 || fs.f_type != PIPEFS_MAGIC;
        if (named) {
            // Before a writer has come, nothing wakes the wait but bytes.
            pollfd wait { fd.get(), POLLIN, 0 };
            int ready = 0;
            do
                ready = ::poll(&wait, 1, InputFileParser::kPipeWaitMs);
            while (ready < 0 && errno == EINTR);
            if (ready < 0) {
                *error = systemError(errno);
                return false;
            }
            if (ready == 0) {
                *error = QStringLiteral("it is a pipe that nothing was written to within %1 s")
                             .arg(InputFileParser::kPipeWaitMs / 1000);
                return false;
            }
        }
        const int flags = ::fcntl(fd.get(), F_GETFL);
        if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
            *error = systemError(errno);
            return false;
        }
    }
    content->clear();
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            *error = systemError(errno);
            return false;
        }
        if (got == 0)
            return true;
        if (content->size() + got > InputFileParser::kMaxSize) {
            content->clear();
            *error = tooLarge();
            return false;
        }
        content->append(buffer, int(got));
    }
}

// A line of spaces, tabs and carriage returns only, or none.
bool blank(const QString& text)
{
    for (const QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\r'))
            return false;
    return true;
}

} // namespace

InputFileParser::InputFileParser(const QString& inputFilePath)
    : m_inputFilePath(inputFilePath)
{
}

bool InputFileParser::parse()
{
    qDebug() << "m_inputFilePath= " << m_inputFilePath;
    m_error.clear();
    QByteArray content;
    if (m_inputFilePath.isEmpty()) {
        m_error = QStringLiteral("no list file was named");
        return false;
    }
    if (!readList(QFile::encodeName(m_inputFilePath), &content, &m_error))
        return false;

    // UTF-8, never the locale's encoding; a byte-order mark of UTF-16 or
    // UTF-32 switches the codec.
    const Encoding encoding = encodingOf(content);
    QTextCodec* codec = QTextCodec::codecForName(encoding.codec);
    const QList<QByteArray> lines = linesOf(content, encoding);
    for (int i = 0; i < lines.size(); ++i) {
        // Each line on its own: a sequence cut short at a line end is
        // invalid, and a mark inside the text is kept.
        QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
        const QString text = codec->toUnicode(lines.at(i).constData(), lines.at(i).size(), &state);
        if (i == 1)
            m_preset = text;
        if (i < 4)
            continue; // ignored, and a count that is not used
        if (state.invalidChars > 0 || state.remainingChars > 0 || !QStringView(text).isValidUtf16()) {
            m_undecodable << lines.at(i);
            continue;
        }
        // The system ends a name at a zero: the line would name another
        // file.
        if (text.contains(QChar(0))) {
            m_zero << lines.at(i);
            continue;
        }
        if (!blank(text))
            m_files << text;
    }
    return true;
}
