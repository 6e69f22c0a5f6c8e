// QVXMPlatform: images handed out as QImage, the diagnostic dump and the
// resize helper.
#include "QVXMPlatform.h"

#include <algorithm>
#include <cstring>

#include <QColorSpace>
#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTransform>
#include <QtGlobal>

#include "Environment.h"
#include "QVXMParams.h"

namespace {

const QString kOwned = QStringLiteral("owned");
const QString kOwnedByPlatform = QStringLiteral("platform");
const QString kOwnedByApp = QStringLiteral("app");

// Frees the transfer record that described a shared image; the pixels stay
// the engine host's.
void imageCleanup(void* info)
{
    // QImage calls this when the last image sharing the wrapped pixels goes away.
    delete static_cast<VXMImageTransfer*>(info);
}

// QTransform puts each new step in front of the earlier ones, so the call written last acts on a
// point first. Orientation 6, for example, is a clockwise quarter turn. Orientation 1 and unknown
// values give the identity.
QTransform orientationTransform(int orientation, int width, int height)
{
    QTransform t;
    const qreal w = width;
    const qreal h = height;
    if (orientation == 2) {
        t.translate(w, 0);
        t.scale(-1, 1);
    } else if (orientation == 3) {
        t.translate(w, 0);
        t.scale(-1, 1);
        t.translate(0, h);
        t.scale(1, -1);
    } else if (orientation == 4) {
        t.translate(0, h);
        t.scale(1, -1);
    } else if (orientation == 7) {
        t.rotate(90);
        t.translate(-h, 0);
        t.translate(0, w);
        t.scale(1, -1);
    } else if (orientation == 6) {
        t.rotate(90);
        t.translate(-h, 0);
    } else if (orientation == 5) {
        t.rotate(90);
        t.translate(-h, 0);
        t.translate(h, 0);
        t.scale(-1, 1);
    } else if (orientation == 8) {
        t.rotate(-90);
        t.translate(0, -w);
    }
    return t;
}

// A copy of an image the engine host allocated; null for a bad record.
QImage copyOf(const VXMImageTransfer& image, QImage::Format format)
{
    if (!image.data)
        return QImage();
    // The wrapper only borrows the pixels. The deep copy is what lets callers release the engine
    // host's record straight afterwards.
    const QImage wrapped(image.data, image.width, image.height, image.stride, format);
    return wrapped.copy();
}

} // namespace

int QVXMPlatform::getImage(QImage& out, bool original, bool fullSize)
{
    // On the heap because the wrapping QImage keeps this pointer for its clean-up function and may
    // outlive this call. Until that image exists, each failing path has to delete the record
    // itself.
    auto* record = new VXMImageTransfer;
    std::memset(record, 0, sizeof(*record));
    int status = m_platform ? m_platform->GetImage(record, original, fullSize) : -1;
    if (status != 0 || !record->data) {
        qInfo("GetImage failed status: %d", status);
        qInfo("transfer->data[0]: %p", static_cast<void*>(record->data));
        delete record;
        // An engine host without an image describes a zero-size image and
        // still answers 0; that is no image to hand out.
        return status != 0 ? status : -3;
    }

    // Rows are taken at the record's stride: three-sample rows are often
    // not padded to four bytes.
    const bool bgr = record->isBGR;
    QImage image(record->data, record->width, record->height, record->stride,
        record->hasAlpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888, imageCleanup, record);
    if (image.isNull()) {
        delete record; // a null image never calls its clean-up function
        qInfo("imageBGR.isNull");
        return -1;
    }
    // The text is set while the wrapper is the only reference, so the
    // pixels are not copied for it.
    if (bgr) {
        // The swap makes a new image, and the assignment drops the wrapper, which deletes the
        // record. From here on the record must not be read, which is why its channel order was
        // saved beforehand.
        image = image.rgbSwapped();
        image.setText(kOwned, kOwnedByApp);
    } else {
        image.setText(kOwned, kOwnedByPlatform);
    }

    const QColorSpace display = Environment::displayColorSpace();
    if (display.isValid()) {
        // This only labels the pixels as sRGB, without changing them; the conversion needs a
        // source colour space to start from.
        image.setColorSpace(QColorSpace(QColorSpace::SRgb));
        // convertedToColorSpace converts a copy; the engine host's pixels
        // are never changed.
        image = image.convertedToColorSpace(display);
        image.setText(kOwned, bgr ? kOwnedByApp : kOwnedByPlatform);
    }
    out = image;
    return 0;
}

int QVXMPlatform::getThumbnail(QImage& out, const QString& path, const QSize& size)
{
    if (!m_platform)
        return -1;
    VXMImageTransfer thumb;
    std::memset(&thumb, 0, sizeof(thumb));
    int orientation = 1;
    const QByteArray file = path.toUtf8();
    // The engine host is given one edge length, the longer side of the wanted size: 128 for 128 x
    // 96. The exact fit is made further down.
    const int status = m_platform->CreateThumbnail(
        file.constData(), std::max(size.width(), size.height()), &thumb, &orientation, Environment::rawLibHandle());
    if (status != 0)
        return status;

    QImage image = copyOf(thumb, thumb.hasAlpha ? QImage::Format_RGBA8888_Premultiplied : QImage::Format_RGB888);
    // What is needed later is read before the record is released. The check for a null copy comes
    // after the release, so that a bad record is released too.
    const bool bgr = thumb.isBGR;
    const int width = thumb.width;
    const int height = thumb.height;
    m_platform->ReleaseThumbnail(&thumb);
    if (image.isNull())
        return -1;
    if (bgr)
        image = image.rgbSwapped();

    const bool product = Environment::isLumvane();
    // transformed() shifts its result back into view, so only the turn and mirroring of the matrix
    // count, not its translations. A quarter turn swaps the sides: 128 x 96 becomes 96 x 128.
    image = image.transformed(orientationTransform(orientation, width, height), Qt::FastTransformation);
    // Lumvane fills the wanted size and crops the excess evenly from both sides; otherwise the
    // image fits inside it. For a 400 x 300 image and a size of 100 x 100, fitting gives 100 x 75,
    // while filling gives 133 x 100 and then cuts from left = 16.
    image = image.scaled(
        size, product ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (product && (image.width() > size.width() || image.height() > size.height())) {
        const int left = (image.width() - size.width()) / 2;
        const int top = (image.height() - size.height()) / 2;
        image = image.copy(left, top, size.width(), size.height());
    }
    image.setText(kOwned, kOwnedByApp);
    out = image;
    return status;
}

int QVXMPlatform::getMask(
    QImage& mask, QImage& overlay, int firstLayer, int secondLayer, const QSize& size, QVXMParams* params)
{
    if (!m_platform || !params)
        return -1;
    VXMParamsStack stack;
    params->ToVXMParamsStack(&stack);
    VXMImageTransfer first;
    VXMImageTransfer second;
    std::memset(&first, 0, sizeof(first));
    std::memset(&second, 0, sizeof(second));
    // Width over height, so 200 x 100 gives 2.0; a size without height falls back to a square
    // instead of dividing by zero.
    const float aspect = size.height() > 0 ? float(size.width()) / float(size.height()) : 1.0f;
    const int status = m_platform->CreateMask(&first, &second, &stack, firstLayer, secondLayer, aspect, 128, 1);
    // On failure both output images keep what they held before.
    if (status != 0)
        return status;
    // Both copies must be made before the two releases below, after which the transfer records'
    // pixels are no longer used.
    mask = copyOf(first, QImage::Format_ARGB32_Premultiplied);
    overlay = copyOf(second, QImage::Format_ARGB32_Premultiplied);
    mask.setText(kOwned, kOwnedByApp);
    overlay.setText(kOwned, kOwnedByApp);
    m_platform->ReleaseThumbnail(&first);
    m_platform->ReleaseThumbnail(&second);
    return 0;
}

bool QVXMPlatform::dumpRaw(bool fullSize, bool alsoTiff)
{
    VXMImageTransfer image;
    if (!describeImage(&image, false, fullSize) || !image.data)
        return false;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Dornak/Vexmoor Shared/");
    QDir().mkpath(folder);
    // The raw rows have no header, so the name carries what is needed to read them, as in
    // low_1200x800_stride=3600_noalpha_RGB.raw. A later dump with the same properties replaces the
    // file.
    const QString name = QStringLiteral("%1%2x%3_stride=%4%5%6.raw")
                             .arg(fullSize ? QStringLiteral("full_") : QStringLiteral("low_"))
                             .arg(image.width)
                             .arg(image.height)
                             .arg(image.stride)
                             .arg(image.hasAlpha ? QStringLiteral("_alpha") : QStringLiteral("_noalpha"))
                             .arg(image.isBGR ? QStringLiteral("_BGR") : QStringLiteral("_RGB"));
    // Unbuffered, so that a short write on a full disk is seen here.
    QSaveFile file(folder + name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    // Computed in 64 bits, because a large image can pass the int range: 20000 rows of 120000
    // bytes are 2.4 billion. Rows are written with their padding, as the stride in the name
    // implies.
    const qint64 size = qint64(image.height) * image.stride;
    // QSaveFile writes to a temporary file until commit, so cancelling leaves an earlier dump of
    // the same name in place.
    if (file.write(reinterpret_cast<const char*>(image.data), size) != size) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return false;

    if (alsoTiff) {
        const QImage wrapped(image.data, image.width, image.height, image.stride,
            image.hasAlpha ? QImage::Format_RGBA8888_Premultiplied : QImage::Format_RGB888);
        const QImage picture = image.isBGR ? wrapped.rgbSwapped() : wrapped;
        // The return value reports on the raw file only, not on this picture. Its fixed name means
        // that each new TIFF replaces the last one.
        picture.save(folder + QStringLiteral("qimage.tif"), "TIFF");
    }
    return true;
}

bool QVXMPlatform::QVXM_Resize(QVXMIMAGE* from, QVXMIMAGE* to)
{
    if (!from || !to || from->alpha != to->alpha || from->format != to->format || from->depth != 0
        || to->depth != 0 || !from->pixels || !to->pixels)
        return false;
    const QImage::Format format = from->alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888;
    // Wrapping const pixels makes the image read-only, so the source buffer cannot be changed
    // through it.
    const QImage source(
        static_cast<const uchar*>(from->pixels), from->width, from->height, from->bytesPerLine, format);
    if (source.isNull() || to->width <= 0 || to->height <= 0)
        return false;
    // Smooth scaling may return another pixel format, so the result is converted back before its
    // bytes are copied.
    const QImage scaled = source.scaled(to->width, to->height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(format);
    const int rowLength = scaled.width() * (from->alpha ? 4 : 3);
    // A target row shorter than its samples would be overrun by the copy below. Ten RGB pixels
    // need 30 bytes.
    if (to->bytesPerLine < rowLength)
        return false;
    // Copied row by row because the strides can differ: QImage pads those 30 bytes to 32, while
    // the target may use any stride from 30 up. Padding bytes in the target are left untouched.
    for (int i = 0; i < to->height && i < scaled.height(); ++i)
        std::memcpy(to->pixels + qint64(i) * to->bytesPerLine, scaled.constScanLine(i), size_t(rowLength));
    return true;
}
