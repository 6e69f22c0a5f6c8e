#include "ImageReadProblem.h"

#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <cerrno>
#include <system_error>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "BitmapUtils.h"
#include "ImageFileDecoder.h"
#include "ImageFileLimits.h"
#include "JpegDecoder.h"
#include "SourceFile.h"

namespace {

QString text(const char* source)
{
    return QCoreApplication::translate("ImageReadProblem", source);
}

QString tooManyPixels(qint64 width, qint64 height)
{
    return QCoreApplication::translate(
        "ImageReadProblem", "Its header claims %1 × %2 pixels, more than the file holds.")
        .arg(width)
        .arg(height);
}

// The header's claim against what the file's size allows; empty when it fits
// or the size is not known.
QString checkJpegHeader(const std::vector<uint8_t>& data)
{
    JpegHeader header;
    std::string error;
    if (!JpegDecoder::readHeader(data.data(), data.size(), &header, &error))
        return text("Its JPEG header is damaged.");
    if (!ImageFileLimits::fits(uint64_t(header.width) * uint64_t(header.height), data.size(),
            ImageFileLimits::kJpegPixelsPerByte))
        return tooManyPixels(header.width, header.height);
    if (header.cmyk || header.components == 4)
        return text("A CMYK JPEG: only RGB pictures can be opened.");
    if (header.grayscale || header.components == 1)
        return text("A grayscale JPEG: only RGB pictures can be opened.");
    return QString();
}

QString checkOtherHeader(QFile* file, const std::string& type, qint64 fileSize)
{
    double perByte = 0;
    const char* format = nullptr;
    if (type == "public.png")
        perByte = ImageFileLimits::kDeflateBytesPerByte * 8, format = "png"; // one bit a pixel at least
    else if (type == "com.compuserve.gif")
        perByte = ImageFileLimits::kGifPixelsPerByte, format = "gif";
    else if (type == "com.microsoft.bmp")
        perByte = ImageFileLimits::kBmpPixelsPerByte, format = "bmp";
    else
        return QString();
    file->seek(0);
    const QSize size = QImageReader(file, format).size();
    if (!size.isValid())
        return QString();
    if (!ImageFileLimits::fits(uint64_t(size.width()) * uint64_t(size.height()), uint64_t(fileSize), perByte))
        return tooManyPixels(size.width(), size.height());
    return QString();
}

QString cannotOpen(const QString& why)
{
    return QCoreApplication::translate("ImageReadProblem", "The file cannot be opened: %1.").arg(why);
}

// What is at the name instead of a regular file, as the gate found it.
QString notRegular(const std::string& native)
{
    struct stat st;
    const bool known = ::stat(native.c_str(), &st) == 0;
    if (known && S_ISFIFO(st.st_mode))
        return text("A named pipe, not a regular file: it is not opened.");
    if (known && S_ISSOCK(st.st_mode))
        return text("A socket, not a regular file: it is not opened.");
    if (known && (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)))
        return text("A device, not a regular file: it is not opened.");
    if (known && S_ISDIR(st.st_mode))
        return text("A folder, not an image file.");
    return text("Not a regular file: it is not opened.");
}

} // namespace

QString ImageReadProblem::describe(const QString& path)
{
    if (path.isEmpty())
        return text("No file was given.");
    const std::string native = QFile::encodeName(path).toStdString();
    // Only a name that leads nowhere is missing: a link loop, a name too
    // long or a folder that may not be searched give the system's reason.
    struct stat st;
    if (::stat(native.c_str(), &st) != 0) {
        const int error = errno;
        if (error != ENOENT)
            return cannotOpen(QString::fromLocal8Bit(std::generic_category().message(error).c_str()));
        struct stat link;
        return ::lstat(native.c_str(), &link) == 0 && S_ISLNK(link.st_mode)
            ? text("A link to a file that does not exist.")
            : text("The file does not exist.");
    }
    if (S_ISDIR(st.st_mode))
        return text("A folder, not an image file.");
    std::string refused;
    const int fd = SourceFile::open(native, &refused);
    if (fd < 0 && refused == SourceFile::kNotRegular)
        return notRegular(native);
    QFile file;
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        return cannotOpen(fd < 0 ? QString::fromLocal8Bit(refused.c_str()) : file.errorString());
    }
    if (file.size() == 0)
        return text("The file is empty.");
    if (BitmapUtils::isRaw(native))
        return QString();

    const QByteArray head = file.read(64);
    const std::string type
        = ImageFileDecoder::typeFromSignature(reinterpret_cast<const uint8_t*>(head.constData()), size_t(head.size()));
    if (type.empty())
        return text("Not an image file: its content is not JPEG, PNG, TIFF, BMP or GIF.");

    if (type == "public.jpeg") {
        file.seek(0);
        const QByteArray all = file.readAll();
        const std::vector<uint8_t> data(all.begin(), all.end());
        const QString header = checkJpegHeader(data);
        if (!header.isEmpty())
            return header;
    } else {
        const QString header = checkOtherHeader(&file, type, file.size());
        if (!header.isEmpty())
            return header;
    }
    file.close();

    const DecodedImage decoded = ImageFileDecoder::decode(native);
    if (!decoded.isNull())
        return QString();
    if (decoded.model == DecodedImage::Gray || decoded.model == DecodedImage::CMYK)
        return text("Not an RGB picture: only RGB pictures can be opened.");
    return text("Damaged or incomplete: its picture data ends early or cannot be decoded.");
}

QString ImageReadProblem::describeFailedLoad(const QString& path)
{
    const QString found = describe(path);
    if (!found.isEmpty())
        return found;
    return text("The picture in the file could not be decoded.");
}
