#pragma once
// Reads the list file handed over with -l: a line that is ignored, the
// preset name, a line that is ignored, a number that is not used, then one
// file path per line. Text is UTF-8 unless a byte-order mark says UTF-16 or
// UTF-32; lines end with "\n" or "\r\n". Of the content only whether a
// path line is text is judged.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class InputFileParser {
public:
    // Stores the path; reads nothing.
    explicit InputFileParser(const QString& inputFilePath);

    // Reads the file into preset(), files() and undecodableLines()
    // (appending to the lists). False, with nothing read, when the file
    // cannot be opened.
    bool parse();

    // In file order, each line as it stands: no trimming, a line of only
    // spaces is a path. An empty line (or one of only "\r") names no file
    // and is dropped, as is a line that is not valid text.
    QStringList files() const { return m_files; }
    // The path lines that are not valid text in the file's encoding, as
    // their bytes stand in the file, without the line end: read as text
    // they would name another file.
    QList<QByteArray> undecodableLines() const { return m_undecodable; }
    // Line 2, untrimmed; empty for a file of fewer than two lines.
    QString preset() const { return m_preset; }

private:
    QString m_inputFilePath;
    QStringList m_files;
    QList<QByteArray> m_undecodable;
    QString m_preset;
};
