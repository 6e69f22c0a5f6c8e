#pragma once
// Reads the list file handed over with -l: a line that is ignored, the
// preset name, a line that is ignored, a number that is not used, then one
// file path per line. Text is UTF-8 unless a byte-order mark says UTF-16 or
// UTF-32; lines end with "\n" or "\r\n". Nothing of the content is judged.

#include <QString>
#include <QStringList>

class InputFileParser {
public:
    // Stores the path; reads nothing.
    explicit InputFileParser(const QString& inputFilePath);

    // Reads the file into preset() and files() (appending to the list).
    // False, with nothing read, when the file cannot be opened.
    bool parse();

    // In file order, each line as it stands: no trimming, an empty line is
    // an empty path; a final line end adds none.
    QStringList files() const { return m_files; }
    // Line 2, untrimmed; empty for a file of fewer than two lines.
    QString preset() const { return m_preset; }

private:
    QString m_inputFilePath;
    QStringList m_files;
    QString m_preset;
};
