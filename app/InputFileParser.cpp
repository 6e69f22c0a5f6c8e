#include "InputFileParser.h"

#include <QDebug>
#include <QFile>
#include <QTextStream>

InputFileParser::InputFileParser(const QString& inputFilePath)
    : m_inputFilePath(inputFilePath)
{
}

bool InputFileParser::parse()
{
    qDebug() << "m_inputFilePath= " << m_inputFilePath;
    QFile file(m_inputFilePath);
    // readLine takes "\r\n" off by itself.
    if (!file.open(QIODevice::ReadOnly))
        return false;

    QTextStream in(&file);
    // UTF-8, never the locale's encoding; a byte-order mark of UTF-16 or
    // UTF-32 switches the codec.
    in.setCodec("UTF-8");
    in.setAutoDetectUnicode(true);

    in.readLine();
    m_preset = in.readLine();
    in.readLine();
    in.readLine(); // a count, not used
    while (!in.atEnd())
        m_files << in.readLine();
    file.close();
    return true;
}
