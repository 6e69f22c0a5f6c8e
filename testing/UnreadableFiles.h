#pragma once
// The kinds of input that look like photographs by name but cannot be
// read, written into a folder for a test: a text file named .jpg, a JPEG cut
// off after a third of its bytes, a JPEG whose header claims 65000 × 65000
// pixels, a folder named .jpg, a path to nothing and a named pipe (watched:
// see WatchedPipes.h). Header-only; needs QtGui.

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <vector>

#include "WatchedPipes.h"

namespace unreadable {

struct Kind {
    const char* what;
    const char* fileName;
    // Words of the reason a person is given.
    const char* reason;
};

inline std::vector<Kind> kinds()
{
    return {
        { "a text file named .jpg", "notes.jpg", "Not an image file" },
        { "a truncated JPEG", "cut.jpg", "Damaged or incomplete" },
        { "a header claiming 65000 x 65000 pixels", "huge.jpg", "65000 × 65000" },
        { "a folder", "folder.jpg", "A folder, not an image file" },
        { "a missing path", "gone.jpg", "does not exist" },
        { "a named pipe", "pipe.jpg", "not a regular file" },
    };
}

// A JPEG of a picture with detail, so that a third of it stops in the scan.
inline QByteArray jpegBytes(int width = 160, int height = 120)
{
    QImage picture(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgb((x * 7 + y * 3) % 256, (x * y) % 256, (x * 13) % 256));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG", 95);
    return bytes;
}

inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The path of the kind's input in folder, made there (the missing path is
// only named). Empty when it could not be made.
inline QString write(const QDir& folder, const Kind& kind)
{
    const QString path = folder.filePath(QString::fromUtf8(kind.fileName));
    const QString name = QString::fromUtf8(kind.fileName);
    if (name == QLatin1String("notes.jpg"))
        return writeBytes(path, "Shopping: bread, milk, two lemons.\n") ? path : QString();
    if (name == QLatin1String("cut.jpg")) {
        const QByteArray bytes = jpegBytes();
        return writeBytes(path, bytes.left(bytes.size() / 3)) ? path : QString();
    }
    if (name == QLatin1String("huge.jpg")) {
        QByteArray bytes = jpegBytes();
        const int sof = bytes.indexOf(QByteArray("\xFF\xC0", 2));
        if (sof < 0 || sof + 9 > bytes.size())
            return QString();
        // Height then width, big-endian, after the marker, length and precision.
        for (int at : { sof + 5, sof + 7 }) {
            bytes[at] = char(65000 >> 8);
            bytes[at + 1] = char(65000 & 0xFF);
        }
        return writeBytes(path, bytes) ? path : QString();
    }
    if (name == QLatin1String("folder.jpg"))
        return folder.mkpath(name) ? path : QString();
    if (name == QLatin1String("pipe.jpg"))
        return watchedpipes::make(QFile::encodeName(path).toStdString()) ? path : QString();
    QFile::remove(path);
    return path;
}

// Readers met on the pipes so far: any is a read that would have waited.
inline int pipeReaders()
{
    return watchedpipes::readers();
}

} // namespace unreadable
