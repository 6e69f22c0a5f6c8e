#include "InputFileParser.h"

#include <QDebug>
#include <QFile>
#include <QStringView>
#include <QTextCodec>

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

} // namespace

InputFileParser::InputFileParser(const QString& inputFilePath)
    : m_inputFilePath(inputFilePath)
{
}

bool InputFileParser::parse()
{
    qDebug() << "m_inputFilePath= " << m_inputFilePath;
    QFile file(m_inputFilePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray content = file.readAll();
    file.close();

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
        // An empty line, or one of only "\r", names no file.
        if (text.count(QLatin1Char('\r')) != text.size())
            m_files << text;
    }
    return true;
}
