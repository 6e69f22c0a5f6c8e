#pragma once
// Reads the list file handed over with -l: a line that is ignored, the
// preset name, a line that is ignored, a number that is not used, then one
// file path per line. Text is UTF-8 unless a byte-order mark says UTF-16 or
// UTF-32; lines end with "\n" or "\r\n". Of the content only whether a
// path line is text is judged.
//
// The file is a regular file or a pipe of at most kMaxSize bytes. A pipe
// is read as long as its writer writes; a named pipe that nobody writes to
// is given up after kPipeWaitMs.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class InputFileParser {
public:
    // Stores the path; reads nothing.
    explicit InputFileParser(const QString& inputFilePath);

    static constexpr qint64 kMaxSize = qint64(16) << 20;
    static constexpr int kPipeWaitMs = 10000;

    // Reads the file into preset(), files(), undecodableLines() and
    // zeroLines() (appending to the lists). False, with nothing read and
    // error() saying why, when the file cannot be read whole.
    bool parse();
    QString error() const { return m_error; }

    // In file order, each line as it stands: no trimming. A line of only
    // spaces, tabs and "\r" (an empty one too) names no file and is
    // dropped, as is a line that is not valid text or holds a zero.
    QStringList files() const { return m_files; }
    // The path lines that are not valid text in the file's encoding, as
    // their bytes stand in the file, without the line end: read as text
    // they would name another file.
    QList<QByteArray> undecodableLines() const { return m_undecodable; }
    // The path lines that are text but hold a zero character, as their
    // bytes stand: the system would take the name only up to it.
    QList<QByteArray> zeroLines() const { return m_zero; }
    // Line 2, untrimmed; empty for a file of fewer than two lines.
    QString preset() const { return m_preset; }

private:
    QString m_inputFilePath;
    QStringList m_files;
    QList<QByteArray> m_undecodable;
    QList<QByteArray> m_zero;
    QString m_preset;
    QString m_error;
};
